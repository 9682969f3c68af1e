// The export dialog "EXPORT_DIALOG", the text options "EXPORT_TOPTIONS", the HTML options
// "EXPORT_HOPTIONS", the export file dialog and the export itself, as "Export..." runs them.
// The rules (which scopes are offered, what OK stores, the list, the writing) are the engine's
// (export/export_list.h, text_export.h, html_export.h); the dialogs show, ask and store.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros ("slots") must not reach them.
#include "export/export_list.h"
#include "store/document.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qm {

// The filter of the file dialogs of HTML files (the export file and the template).
inline constexpr std::string_view kHtmlFilesFilter = "HTML Files(*.HTM)|*.htm|All Files(*.*)|*.*||";

// The file dialogs of an export: the export file of either format, and the HTML template.
enum class ExportFile { Text, Html, Template };
// Answers a file dialog: the path chosen, empty when cancelled. `initial` is the proposed name
// (the template dialog: the directory it starts in).
using ExportFileChooser = std::function<QString(ExportFile kind, const QString& initial)>;

// Item numbers of the export dialog (the scopes are kScopeEntireDocument and its kin).
inline constexpr int kExportOkButton = 1;
inline constexpr int kExportCancelButton = 2;
inline constexpr int kExportPathCombo = 687;
inline constexpr int kExportTextButton = 692;
inline constexpr int kExportHtmlButton = 693;
inline constexpr int kExportOptionsButton = 694;

// Item numbers of the text options dialog.
inline constexpr int kTextOptionExportText = 101;
inline constexpr int kTextOptionExportTitles = 102;
inline constexpr int kTextOptionNumberTitles = 103;
inline constexpr int kTextOptionIndent = 104;
inline constexpr int kTextOptionAfterEachSpace = 105;

// Item numbers of the HTML options dialog.
inline constexpr int kHtmlOptionUrl = 201;
inline constexpr int kHtmlOptionTemplate = 202;
inline constexpr int kHtmlOptionBrowse = 203;
inline constexpr int kHtmlOptionTextLinks = 204;
inline constexpr int kHtmlOptionBasicLinks = 205;
inline constexpr int kHtmlOptionHierarchicalLinks = 206;
inline constexpr int kHtmlOptionHeadings = 207;
inline constexpr int kHtmlOptionStandardText = 208;
inline constexpr int kHtmlOptionPoetry = 209;
inline constexpr int kHtmlOptionGif = 210;
inline constexpr int kHtmlOptionJpg = 211;
inline constexpr int kHtmlOptionNoImages = 212;

// True when `chosen` is the open document's own file or the options file beside it, which no
// export may write over; the refusal's text.
bool is_documents_own_file(const Document& document, const QString& chosen);
inline constexpr const char* kOwnFileRefusal = "This is the document's own file; choose another name for the export.";

// "EXPORT_DIALOG" for the current writing space (-1 or the top space: none). Its result code
// is 0 for "Cancel", else the format chosen (kExportText, kExportHtml); OK has stored the scope
// and path name in that format's record.
class ExportDialog : public QDialog {
  Q_OBJECT
 public:
  ExportDialog(QWidget* owner, Document& document, int16_t current_space, ExportFileChooser chooser);

  int result_kind() const { return result_kind_; }
  // The path chosen in the combo, in the stored set as its links hold it (the empty name for
  // the entry shown "(---)" that stands for it; a path named "(---)" keeps its name).
  const std::string& chosen_stored_path() const { return chosen_stored_path_; }
  QComboBox* path_combo() const { return combo_; }

 private:
  void item(int number);
  void redraw();

  Document& document_;
  ExportFileChooser chooser_;
  ExportDialogState state_;
  std::vector<std::string> stored_paths_;  // the combo's entries carry their index here
  std::string chosen_stored_path_;
  int result_kind_ = 0;
  QComboBox* combo_ = nullptr;
};

// "EXPORT_TOPTIONS" on a copy of the text record; OK copies it back.
class ExportTextOptions : public QDialog {
  Q_OBJECT
 public:
  ExportTextOptions(QWidget* owner, ExportOptions& record);
  QLineEdit* after_each_space_field() const { return field_; }

 private:
  void item(int number);
  void redraw();

  ExportOptions& record_;
  ExportOptions copy_;
  QLineEdit* field_ = nullptr;
};

// "EXPORT_HOPTIONS" on a copy of an HTML record (the document's); OK copies it back.
class ExportHtmlOptions : public QDialog {
  Q_OBJECT
 public:
  ExportHtmlOptions(QWidget* owner, ExportOptions& record, Services& services, ExportFileChooser chooser);
  QLineEdit* url_field() const { return url_; }
  QLabel* template_text() const { return template_; }

 private:
  void item(int number);
  void redraw();

  ExportOptions& record_;
  ExportOptions copy_;
  Services& services_;
  ExportFileChooser chooser_;
  QLineEdit* url_ = nullptr;
  QLabel* template_ = nullptr;
};

// Each runs its dialog modally; true when closed with OK.
bool run_text_options(QWidget* owner, ExportOptions& record);
bool run_html_options(QWidget* owner, ExportOptions& record, Services& services, const ExportFileChooser& chooser);

// The export file dialog of a format: proposes the document's path with the format's
// extension, adds that extension to a name without one, refuses the document's own file and
// its options file (an "Export" Advice, and the dialog again), and asks before replacing a
// file that exists. Empty when cancelled.
QString choose_export_file(Document& document, int16_t kind, const ExportFileChooser& chooser);

// "Export...": the dialog, the file dialog, then the export of the list with the placard.
void run_export(QWidget* owner, Document& document, int16_t current_space, const ExportFileChooser& chooser);

}  // namespace qm

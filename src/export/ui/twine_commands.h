// Twine stories from the desktop: reading the story files the user chose into one story, the
// Twee file written from the document, and the report box that shows what either did (its
// text can be selected and copied whole). The reading, the import and the export are the
// engine's (export/twee_reader.h, twine_html.h, twee_import.h, twee_export.h).
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros must not reach them.
#include "export/twee_export.h"
#include "export/twee_import.h"
#include "export/twee_reader.h"
#include "store/document.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace qm {

// The alert titles and the report boxes' captions.
inline constexpr const char* kImportTwineTitle = "Import Twine story";
inline constexpr const char* kExportTweeTitle = "Export as Twee";

// A box with the report in a read-only text field, "Copy" (the whole report to the
// clipboard) and "OK".
class TwineReportBox : public QDialog {
  Q_OBJECT
 public:
  TwineReportBox(QWidget* owner, const QString& caption, const QString& report);
  QPlainTextEdit* report() const { return report_; }
  QPushButton* copy_button() const { return copy_; }
  QPushButton* ok_button() const { return ok_; }

 private:
  QPlainTextEdit* report_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Shows the box; replaced in tests by one that looks at it.
using ReportShow = std::function<void(TwineReportBox& box)>;
void show_report_modal(TwineReportBox& box);

// Reads the files in the order given into one story (Twee files and published Twine pages
// alike). A file that cannot be read is refused with an Advice alert naming it; false then,
// and the story is to be dropped.
bool read_story_files(Services& services, const QStringList& paths, TweeStory& story);

// Writes the document as Twee to the path; the report, or nullopt after a Warning alert when
// the file could not be written.
std::optional<TweeExportReport> write_twee_file(Document& document, const QString& path);

}  // namespace qm

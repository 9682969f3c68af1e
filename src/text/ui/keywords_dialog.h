// The keywords dialog KEYLIST: every keyword of the document in an editable combo box, the
// keywords of one writing space in a list, and the buttons that make, assign and remove
// keywords and export the list. It is modal and has no OK or Cancel: every change goes to the
// keyword table at once, and the close box ends it. Its place is remembered, relative to the
// workspace, for as long as the workspace lives.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros must not reach them.
#include "store/document.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QListWidget;
class QMdiArea;

namespace qm {

// The dialog's item numbers.
inline constexpr int kKeywordsLabel = 245;
inline constexpr int kKeywordsCombo = 243;
inline constexpr int kKeywordsForLabel = 246;
inline constexpr int kKeywordsSpaceTitle = 247;
inline constexpr int kKeywordsSpaceList = 244;
inline constexpr int kKeywordsSpacesLabel = 259;
inline constexpr int kKeywordsCount = 258;
inline constexpr int kKeywordsNew = 256;
inline constexpr int kKeywordsAssign = 248;
inline constexpr int kKeywordsRemove = 257;
inline constexpr int kKeywordsExport = 650;

// The save file dialog of EXPORT...: the chosen path, empty when cancelled.
using KeywordsFileChooser = std::function<QString(QWidget* owner)>;
// The program's: "Save keywords", "keys.txt", the text file filter, extension "txt", asking
// before a file is replaced.
QString choose_keywords_file(QWidget* owner);

class KeywordsDialog : public QDialog {
  Q_OBJECT
 public:
  KeywordsDialog(QWidget* owner, Document& document, int16_t space, KeywordsFileChooser choose_file);

  // Fills the lists again; with a keyword, it is chosen in the combo box and its count shown.
  void fill(std::optional<int16_t> chosen = std::nullopt);

 protected:
  void done(int result) override;

 private:
  void control(int number, int notification);
  // The keyword chosen in the combo box: an entry whose text is the field's.
  std::optional<int16_t> chosen_keyword() const;
  void combo_changed();
  void list_changed();
  void make_new();
  void assign();
  void remove();
  void export_list();
  void show_count(std::optional<int16_t> keyword);

  Document& document_;
  SpaceIdentity space_;
  KeywordsFileChooser choose_file_;
  QComboBox* combo_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* count_ = nullptr;
  QAbstractButton* new_ = nullptr;
  QAbstractButton* assign_ = nullptr;
  QAbstractButton* remove_ = nullptr;
  bool filling_ = false;
};

// Runs the dialog for the space at index to its end, in the workspace's window: at its
// remembered place, else beside the workspace's active window. Nothing for a bad index.
void run_keywords_dialog(QMdiArea* workspace, Document& document, int16_t space,
                         KeywordsFileChooser choose_file = choose_keywords_file);

}  // namespace qm

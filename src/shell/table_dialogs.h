// The two table dialogs of the document options: font substitution "OPTL" (the font table's
// entries that did not come from the installed families) and graphics options "OPTWL" (the
// wallpaper, the graphics directory and the picture files assigned to writing spaces). Both
// edit a list of two-part lines with two fields and "ADD", "CHANGE" and "DELETE", and change
// the document only on OK.
#pragma once

#include "platform/services.h"
#include "store/document.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QListWidget;

namespace qm {

// Dialog items of both dialogs.
inline constexpr int kTableFirstField = 627;
inline constexpr int kTableSecondField = 631;
inline constexpr int kTableAddButton = 625;
inline constexpr int kTableChangeButton = 626;
inline constexpr int kTableDeleteButton = 628;
inline constexpr int kTableList = 640;
inline constexpr int kWallpaperField = 634;
inline constexpr int kGraphicsDirectoryField = 629;
inline constexpr int kUnassignedList = 656;

// The font numbers a user may give: below those of the installed families (4096 up).
inline constexpr int kLargestUserFontNumber = 4095;

// The list of "first\tsecond" lines with its fields and buttons. Selecting a line copies its
// two parts into the fields; ADD appends the fields' line (when `may_add` allows it) and
// selects it; CHANGE deletes the selected line and then adds; DELETE deletes it.
class PairList : public QObject {
  Q_OBJECT
 public:
  // `may_add(first, second, replacing)` checks a line before it is entered (and reports a
  // refusal); replacing is true for CHANGE, which does not lengthen the list.
  PairList(QDialog* dialog, int first_length, int second_length,
           std::function<bool(const QString&, const QString&, bool)> may_add);

  QListWidget* list() const { return list_; }
  QLineEdit* first() const { return first_; }
  QLineEdit* second() const { return second_; }
  QWidget* buttons() const { return buttons_; }
  void append(const QString& first, const QString& second);
  // The lines' two parts, in list order.
  std::vector<std::pair<QString, QString>> lines() const;

 private:
  void add(bool replacing);
  void remove_selected();

  QListWidget* list_ = nullptr;
  QLineEdit* first_ = nullptr;
  QLineEdit* second_ = nullptr;
  QWidget* buttons_ = nullptr;
  std::function<bool(const QString&, const QString&, bool)> may_add_;
};

// "OPTL" on a font table. OK removes the entries it showed and enters every line.
class FontSubstitutionDialog : public QDialog {
  Q_OBJECT
 public:
  FontSubstitutionDialog(QWidget* owner, FontTable& fonts, Services& services);
  PairList& lines() { return *lines_; }
  void accept() override;

 private:
  bool may_add(const QString& number, bool replacing);

  FontTable& fonts_;
  Services& services_;
  PairList* lines_ = nullptr;
  std::size_t system_entries_ = 0;
};

// "OPTWL" on the document. Opening scans every writing space's pictures under the placard
// and lists the titles of those whose file cannot be opened. OK stores the wallpaper and the
// graphics directory and enters every assignment line.
class GraphicsOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  GraphicsOptionsDialog(QWidget* owner, Document& document);
  PairList& lines() { return *lines_; }
  QListWidget* unassigned() const { return unassigned_; }
  QLineEdit* wallpaper() const { return wallpaper_; }
  QLineEdit* graphics_directory() const { return graphics_; }
  void accept() override;

 private:
  void scan_for_pictures();

  Document& document_;
  PairList* lines_ = nullptr;
  QListWidget* unassigned_ = nullptr;
  QLineEdit* wallpaper_ = nullptr;
  QLineEdit* graphics_ = nullptr;
};

// The titles of the writing spaces, one per picture, whose picture file cannot be opened, in
// the order of the spaces; the placard "Scanning for pictures" counts through them.
std::vector<std::string> unassigned_pictures(const Document& document, const PictureFileTable& table,
                                             std::string_view graphics_directory, Services& services);

}  // namespace qm

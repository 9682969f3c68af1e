// The link browser "LinkListBox" and the link editor "LINK_EDITOR": the Qt dialogs over the
// browser rows and editor rules of navigation/link_browser.h. They are used by the map (the
// links of a space, the link menu, a newly drawn link) and by link following when several
// links qualify. Every change goes through the link table; the dialogs only show and ask.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros ("slots") must not reach them.
#include "navigation/reading.h"
#include "store/document.h"

#include <QDialog>
#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qm {

// Dialog item numbers, kept as the buttons' object names ("1", "609", ...) so that tests and
// the status bar can find them.
inline constexpr int kLinkFollowButton = 1;
inline constexpr int kLinkDoneButton = 2;
inline constexpr int kLinkEditButton = 609;
inline constexpr int kLinkPromoteButton = 610;
inline constexpr int kLinkDemoteButton = 611;
inline constexpr int kLinkDeleteButton = 438;
inline constexpr int kLinkRenamePathButton = 661;
inline constexpr int kLinkPathField = 430;
inline constexpr int kLinkGuardField = 431;

// The link browser (template "LinkListBox", procedure LINKLISTPROC). Lists the links leaving
// the source space in link order, at most 255; with marks (one byte per link) only the marked
// candidates. The dialog keeps references to the document and the reading for its life.
class LinkListBox : public QDialog {
  Q_OBJECT
 public:
  LinkListBox(QWidget* owner, Document& document, Reading& reading, int16_t source,
              const std::vector<uint8_t>* marks);

  // The link chosen by "Follow link" or a double click; -1 when closed with "Done".
  int16_t chosen_link() const { return chosen_; }
  // The rows as shown (for the tests and the status bar).
  QListWidget* list() const { return list_; }
  QPushButton* button(int item) const;

 private:
  void fill(int select_row);
  void update_buttons();
  void LINKLISTPROC(int item);

  Document& document_;
  Reading& reading_;
  int16_t source_;
  bool has_marks_ = false;
  std::vector<uint8_t> marks_;
  std::vector<int16_t> row_links_;
  int16_t chosen_ = -1;
  QListWidget* list_ = nullptr;
};

// Runs the link browser modally. Returns the chosen link index, or -1. Nothing is shown, and
// -1 returned, for a source outside the document.
int16_t run_link_browser(QWidget* owner, Document& document, Reading& reading, int16_t source,
                         const std::vector<uint8_t>* marks = nullptr);

// The link editor's results.
inline constexpr int kLinkEditorChanged = 1;
inline constexpr int kLinkEditorCancelled = 0;
inline constexpr int kLinkEditorDelete = -1;

// The link editor (template "LINK_EDITOR", caption "Link") on one link. Its result code is
// one of the three above.
class LinkEditor : public QDialog {
  Q_OBJECT
 public:
  LinkEditor(QWidget* owner, Document& document, int16_t link, bool with_delete);

  QLineEdit* path_field() const { return path_; }
  QLineEdit* guard_field() const { return guard_; }
  QPushButton* button(int item) const;
  int result_code() const { return result_code_; }

 private:
  void update_rename();
  void accept_edit();
  void rename_path();

  Document& document_;
  int16_t link_;
  std::string stored_path_;  // stored character set
  int result_code_ = kLinkEditorCancelled;
  QLineEdit* path_ = nullptr;
  QLineEdit* guard_ = nullptr;
  QPushButton* rename_ = nullptr;
};

// Runs the link editor modally: 1 when the link was changed or its path renamed, 0 when
// cancelled (or the link index is outside the table: nothing is shown), -1 when Delete was
// pressed (the caller deletes the link).
int run_link_editor(QWidget* owner, Document& document, int16_t link, bool with_delete);

}  // namespace qm

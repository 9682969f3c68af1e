// The link browser and link editor dialogs. The rows, the enabled buttons, Promote and Demote,
// Replace and the rename-path question come from the engine (navigation/link_browser.h); the
// dialogs list, ask and refill. Buttons carry their item numbers as object names.
#include "navigation/ui/link_dialogs.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "navigation/link_browser.h"
#include "widgets/display_text.h"
#include "store/character_sets.h"

namespace qm {

namespace {

// The item number, in decimal, becomes the object name that both dialogs' button() searches by. Qt
// makes push buttons inside a QDialog auto-default, so Enter would press whichever of them had the
// focus; turning that off leaves Enter to the one button given setDefault.
QPushButton* make_button(QWidget* parent, int item, const char* text) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::number(item));
  button->setAutoDefault(false);
  return button;
}

// The row text with its tabs opened to the columns of the headings, in a fixed-pitch face,
// so that names, destinations and guards line up as the tab stops put them.
QString shown_row(const std::string& row_text) {
  QString text = display_to_qstring(row_text);
  text.replace(QLatin1Char('\t'), QLatin1String("  "));
  return text;
}

}  // namespace

LinkListBox::LinkListBox(QWidget* owner, Document& document, Reading& reading, int16_t source,
                         const std::vector<uint8_t>* marks)
    : QDialog(owner), document_(document), reading_(reading), source_(source) {
  setObjectName(QStringLiteral("LinkListBox"));
  // The marks are copied because each fill() reads them again for as long as the dialog runs. A
  // null pointer means no filter, while a vector that is given but empty still counts as marks.
  if (marks) {
    has_marks_ = true;
    marks_ = *marks;
  }
  setWindowTitle(QStringLiteral("Links from \"%1\":").arg(display_to_qstring(document.spaces.title_of(source))));

  auto* layout = new QVBoxLayout(this);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A width of -28 pads on the right: after the four leading spaces "Destination" starts at column
  // 32 and "Guard Field" at column 60. This holds only in the fixed-pitch font that the list
  // shares.
  auto* headings = new QLabel(QStringLiteral("    %1%2%3")
                                  .arg(QStringLiteral("Link Name"), -28)
                                  .arg(QStringLiteral("Destination"), -28)
                                  .arg(QStringLiteral("Guard Field")),
                              this);
  headings->setFont(fixed);
  layout->addWidget(headings);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("list"));
  list_->setFont(fixed);
  list_->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QLatin1Char('x')) * 96);
  layout->addWidget(list_);

  auto* buttons = new QHBoxLayout;
  struct ButtonText {
    int item;
    const char* text;
  };
  for (const ButtonText& b : {ButtonText{kLinkFollowButton, "Follow link"}, ButtonText{kLinkEditButton, "Edit link..."},
                              ButtonText{kLinkPromoteButton, "Promote"}, ButtonText{kLinkDemoteButton, "Demote"},
                              ButtonText{kLinkDeleteButton, "Delete link"}, ButtonText{kLinkDoneButton, "Done"}}) {
    QPushButton* button = make_button(this, b.item, b.text);
    // The item number is captured by value, since `b` is gone once the loop ends and the click
    // comes later.
    connect(button, &QPushButton::clicked, this, [this, item = b.item] { LINKLISTPROC(item); });
    buttons->addWidget(button);
  }
  button(kLinkFollowButton)->setDefault(true);
  layout->addLayout(buttons);

  connect(list_, &QListWidget::currentRowChanged, this, [this] { update_buttons(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { LINKLISTPROC(kLinkFollowButton); });
  // This comes last because fill() ends in update_buttons(), which uses the list and five of the
  // buttons without a null check.
  fill(-1);
}

// Only direct children are searched because an open link editor is itself a child of this dialog
// and has buttons named "1", "2" and "438" too. A deeper search could return one of those. The
// result is null for a number no button carries.
QPushButton* LinkListBox::button(int item) const {
  return findChild<QPushButton*>(QString::number(item), Qt::FindDirectChildrenOnly);
}

// Rebuilds the rows from the document after a change, rather than patching them, so that no row
// keeps an outdated link index. Row n of the list and row_links_[n] must name the same link, which
// is why both are cleared and filled together.
void LinkListBox::fill(int select_row) {
  std::vector<LinkRow> rows = link_browser_rows(document_, source_, has_marks_ ? &marks_ : nullptr,
                                                reading_.history, document_.services());
  // Clearing and adding rows can move the current row, and each such signal would run
  // update_buttons() while row_links_ is only partly filled. The signals stay blocked until both
  // are complete, and the buttons are then updated once, by hand.
  list_->blockSignals(true);
  list_->clear();
  row_links_.clear();
  for (const LinkRow& row : rows) {
    auto* item = new QListWidgetItem(shown_row(row.text), list_);
    item->setData(Qt::UserRole, row.link);
    row_links_.push_back(row.link);
  }
  // A row beyond the new end selects nothing. If row 2 of three was deleted through the editor,
  // fill(2) finds two rows and leaves the list without a selection.
  if (select_row >= 0 && select_row < list_->count()) list_->setCurrentRow(select_row);
  else list_->setCurrentRow(-1);
  list_->blockSignals(false);
  update_buttons();
}

void LinkListBox::update_buttons() {
  LinkBrowserButtons enabled = link_browser_buttons(static_cast<int>(row_links_.size()), list_->currentRow());
  button(kLinkFollowButton)->setEnabled(enabled.follow);
  button(kLinkEditButton)->setEnabled(enabled.edit);
  button(kLinkDeleteButton)->setEnabled(enabled.remove);
  button(kLinkPromoteButton)->setEnabled(enabled.promote);
  button(kLinkDemoteButton)->setEnabled(enabled.demote);
}

// Every button and the double click end up here. The row is checked against row_links_ again, so
// an action that needs a selected link does nothing without one, whatever state its button is in.
void LinkListBox::LINKLISTPROC(int item) {
  int row = list_->currentRow();
  bool has_row = row >= 0 && row < static_cast<int>(row_links_.size());
  switch (item) {
    case kLinkFollowButton:
      if (!has_row) return;
      chosen_ = row_links_[row];
      accept();
      return;
    case kLinkDoneButton:
      // Escape does not pass through here, but it gives the same answer: chosen_ starts at -1 and
      // is set to a link only just before accept().
      chosen_ = -1;
      reject();
      return;
    case kLinkDeleteButton:
      if (!has_row) return;
      document_.links.remove(row_links_[row]);
      // No row stays selected, so a second press of Delete cannot take the link that moved up into
      // this place.
      fill(-1);
      return;
    case kLinkEditButton: {
      if (!has_row) return;
      int16_t link = row_links_[row];
      // The editor only reports that Delete was pressed; the removal is done here, after it has
      // closed. The link index is read beforehand, and the list is refilled even after a cancel,
      // with the same row number selected.
      if (run_link_editor(this, document_, link, true) == kLinkEditorDelete) document_.links.remove(link);
      fill(row);
      return;
    }
    case kLinkPromoteButton:
    case kLinkDemoteButton: {
      if (!has_row) return;
      std::vector<LinkRow> rows;
      // Only the link indexes are handed over, with empty texts, since these rows are never shown.
      // A negative result leaves the list as it stands; otherwise the list is refilled and the
      // returned row selected.
      for (int16_t link : row_links_) rows.push_back({link, {}});
      int next = item == kLinkPromoteButton ? promote_link(document_.links, rows, row)
                                            : demote_link(document_.links, rows, row);
      if (next >= 0) fill(next);
      return;
    }
    default:
      return;
  }
}

int16_t run_link_browser(QWidget* owner, Document& document, Reading& reading, int16_t source,
                         const std::vector<uint8_t>* marks) {
  // The check comes before the dialog is built, because its constructor already asks for the title
  // of the source.
  if (!document.spaces.valid(source)) return -1;
  LinkListBox box(owner, document, reading, source, marks);
  box.exec();
  return box.chosen_link();
}

// Reads the link without checking its index, so the caller must pass one inside the table, as
// run_link_editor() makes sure. The path is also kept as read, in stored_path_, for
// update_rename() to compare with the field.
LinkEditor::LinkEditor(QWidget* owner, Document& document, int16_t link, bool with_delete)
    : QDialog(owner), document_(document), link_(link) {
  setObjectName(QStringLiteral("LINK_EDITOR"));
  setWindowTitle(QStringLiteral("Link"));
  LinkRecord record;
  std::string guard;
  document.links.read(link, &record, &stored_path_, &guard);
  const CharacterSets& sets = CharacterSets::standard();

  auto* layout = new QGridLayout(this);
  // The two ends are looked up by id and creator, not by a space index.
  auto title_of = [&](const SpaceIdentity& identity) {
    return display_to_qstring(document.spaces.title_of(identity.id, identity.creator));
  };
  layout->addWidget(new QLabel(QStringLiteral("Link from:"), this), 0, 0);
  auto* from = new QLabel(title_of(record.source()), this);
  from->setObjectName(QStringLiteral("433"));
  layout->addWidget(from, 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("to:"), this), 1, 0);
  auto* to = new QLabel(title_of(record.destination()), this);
  to->setObjectName(QStringLiteral("434"));
  layout->addWidget(to, 1, 1);

  layout->addWidget(new QLabel(QStringLiteral("Path name:"), this), 2, 0);
  path_ = new QLineEdit(display_to_qstring(sets.to_display(stored_path_)), this);
  path_->setObjectName(QString::number(kLinkPathField));
  // The limit also applies to the text already in the field: QLineEdit cuts a longer one.
  path_->setMaxLength(static_cast<int>(kMaxPathName));
  path_->setValidator(new DisplaySetValidator(path_));
  layout->addWidget(path_, 2, 1);
  layout->addWidget(new QLabel(QStringLiteral("Guard field:"), this), 3, 0);
  guard_ = new QLineEdit(display_to_qstring(sets.to_display(guard)), this);
  guard_->setObjectName(QString::number(kLinkGuardField));
  guard_->setMaxLength(static_cast<int>(kMaxGuardField));
  guard_->setValidator(new DisplaySetValidator(guard_));
  layout->addWidget(guard_, 3, 1);

  auto* buttons = new QHBoxLayout;
  QPushButton* ok = make_button(this, 1, "OK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { accept_edit(); });
  buttons->addWidget(ok);
  QPushButton* cancel = make_button(this, 2, "Cancel");
  connect(cancel, &QPushButton::clicked, this, [this] {
    result_code_ = kLinkEditorCancelled;
    reject();
  });
  buttons->addWidget(cancel);
  if (with_delete) {
    QPushButton* remove = make_button(this, kLinkDeleteButton, "Delete");
    connect(remove, &QPushButton::clicked, this, [this] {
      // The dialog closes as Accepted, just as for a change, so only result_code_ tells the two
      // apart.
      result_code_ = kLinkEditorDelete;
      done(QDialog::Accepted);
    });
    buttons->addWidget(remove);
  }
  rename_ = make_button(this, kLinkRenamePathButton, "Rename Path");
  connect(rename_, &QPushButton::clicked, this, [this] { rename_path(); });
  buttons->addWidget(rename_);
  layout->addLayout(buttons, 4, 0, 1, 2);

  // The name field is checked when it loses the focus (or takes Enter), not at each keystroke.
  connect(path_, &QLineEdit::editingFinished, this, [this] { update_rename(); });
  update_rename();
}

QPushButton* LinkEditor::button(int item) const {
  return findChild<QPushButton*>(QString::number(item), Qt::FindDirectChildrenOnly);
}

// The two texts are in different character sets, the field's in the display set and stored_path_
// in the stored one, so they must not be compared directly here.
void LinkEditor::update_rename() {
  rename_->setEnabled(rename_path_enabled(qstring_to_display(path_->text()), stored_path_));
}

// The dialog closes in either case. When replace_link() reports that nothing was replaced, the
// caller gets the same code as for Cancel.
void LinkEditor::accept_edit() {
  bool replaced = replace_link(document_.links, document_.services(), link_, qstring_to_display(path_->text()),
                               qstring_to_display(guard_->text()));
  result_code_ = replaced ? kLinkEditorChanged : kLinkEditorCancelled;
  if (replaced) accept();
  else reject();
}

// Only the path name is passed on; what was typed in the guard field is not applied by this
// button.
void LinkEditor::rename_path() {
  rename_link_path(document_.links, document_.services(), link_, qstring_to_display(path_->text()));
  result_code_ = kLinkEditorChanged;
  accept();
}

int run_link_editor(QWidget* owner, Document& document, int16_t link, bool with_delete) {
  // With five links, 0 to 4 open the editor, while 5 or -1 returns the cancelled code at once.
  if (link < 0 || link >= document.links.count()) return kLinkEditorCancelled;
  LinkEditor editor(owner, document, link, with_delete);
  editor.exec();
  return editor.result_code();
}

}  // namespace qm

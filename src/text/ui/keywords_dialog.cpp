/*
 * Turns clicks and typing into changes of the document's keyword table and shows the table again
 * after each one. Notifications come in through control(), typing through the line edit's own
 * signal. Making, assigning and removing each change the table and then call fill(), which
 * rebuilds both lists from it, so the widgets carry no state of their own except the table index
 * stored with each entry. Such an index is good for the table as it was at the last fill, which is
 * why a change must be followed by a refill. While filling_ is set, control() ignores what the
 * code itself does to the widgets.
 */
#include "text/ui/keywords_dialog.h"

#include "store/character_sets.h"
#include "text/keywords_dialog_rules.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <fstream>

#include "widgets/control_text.h"
#include "widgets/display_text.h"
#include "widgets/named_pictures.h"

namespace qm {

namespace {

constexpr int kDialogWidthUnits = 213;
constexpr int kDialogHeightUnits = 188;

// Where the workspace keeps the dialog's last place (a point in its own coordinates).
constexpr const char* kRememberedPlace = "qm_keywords_dialog_place";

// The template's controls and their places in dialog units.
const std::vector<ControlTemplate>& keylist_controls() {
  // The four numbers at the end are left, top, width and height in dialog units. The list, for
  // instance, starts at 48 and is 134 high, so it ends at 182, level with the bottom of EXPORT
  // (168 + 14) and inside the dialog's 188.
  static const std::vector<ControlTemplate> kControls = {
      {"HStat", "Keywords", kKeywordsLabel, 6, 4, 100, 10},
      {"HComb", "%120%ss%ni", kKeywordsCombo, 6, 15, 120, 14},
      {"HStat", "Keywords for", kKeywordsForLabel, 6, 36, 50, 10},
      {"HStat", "", kKeywordsSpaceTitle, 56, 36, 150, 10},
      {"HList", "%ss%ni", kKeywordsSpaceList, 6, 48, 120, 134},
      {"HStat", "Writing Spaces:", kKeywordsSpacesLabel, 132, 90, 75, 10},
      {"HStat", "", kKeywordsCount, 132, 101, 75, 10},
      {"HButt", "441;NEW;", kKeywordsNew, 132, 15, 75, 14},
      {"HButt", "441;>> ASSIGN;", kKeywordsAssign, 132, 48, 75, 14},
      {"HButt", "441;REMOVE;", kKeywordsRemove, 132, 66, 75, 14},
      {"HButt", "441;EXPORT...;", kKeywordsExport, 132, 168, 75, 14},
  };
  return kControls;
}

// The cut comes before the conversion to the stored set and counts display bytes, one for each
// character of the field. make_new() uses the same result to look up and to create, so both see
// the same name.
std::string stored_name(const QString& field) {
  return CharacterSets::standard().to_stored(qstring_to_display(field).substr(0, kKeywordNameLength));
}

}  // namespace

QString choose_keywords_file(QWidget* owner) {
  QFileDialog dialog(owner, QStringLiteral("Save keywords"), QStringLiteral("keys.txt"),
                     QStringLiteral("Text Files(*.TXT) (*.txt);;All Files(*.*) (*)"));
  // Save mode also makes Qt ask before an existing file is replaced; export_list() truncates the
  // file without asking.
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  dialog.selectFile(QStringLiteral("keys.txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

KeywordsDialog::KeywordsDialog(QWidget* owner, Document& document, int16_t space, KeywordsFileChooser choose_file)
    : QDialog(owner), document_(document), choose_file_(std::move(choose_file)) {
  setObjectName(QStringLiteral("KEYLIST"));
  setWindowTitle(QStringLiteral("Keywords"));
  setWindowIcon(QIcon(picture_file("QuillmarchIcon")));
  setModal(true);
  setFont(QFont(QStringLiteral("Liberation Sans"), 8));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  // The space is held by identity, not by index, since the keyword table's calls take the
  // identity. A bad index leaves space_ as it was default-made.
  if (document.spaces.valid(space)) space_ = document.spaces.record_at(space).identity();

  const DialogUnits units = bar_dialog_units();
  const ControlSink sink = [this](int number, int notification) { control(number, notification); };
  make_dialog_controls(keylist_controls(), this, sink);
  // The controls are found by object name, which is the item number as text ("243" for the combo
  // box). The pointers are used from here on, so a number or control kind changed in the template
  // must be changed here too.
  combo_ = findChild<QComboBox*>(QString::number(kKeywordsCombo));
  list_ = findChild<QListWidget*>(QString::number(kKeywordsSpaceList));
  title_ = findChild<QLabel*>(QString::number(kKeywordsSpaceTitle));
  count_ = findChild<QLabel*>(QString::number(kKeywordsCount));
  new_ = findChild<QAbstractButton*>(QString::number(kKeywordsNew));
  assign_ = findChild<QAbstractButton*>(QString::number(kKeywordsAssign));
  remove_ = findChild<QAbstractButton*>(QString::number(kKeywordsRemove));
  // Push buttons in a dialog are auto-default in Qt, so Enter in the name field would otherwise
  // press one of them.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  // This has to come first: a combo box has no line edit until it is editable.
  combo_->setEditable(true);
  // Otherwise Enter would add the typed text as an entry that has no keyword index behind it.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->lineEdit()->setMaxLength(static_cast<int>(kKeywordNameLength));
  combo_->lineEdit()->setValidator(new DisplaySetValidator(combo_));
  // textEdited reports the user's typing but not text set by code, so fill() does not set it off.
  connect(combo_->lineEdit(), &QLineEdit::textEdited, this, [this] { combo_changed(); });
  setFixedSize(units.to_pixels(0, 0, kDialogWidthUnits, kDialogHeightUnits).size());
  fill();
}

void KeywordsDialog::control(int number, int notification) {
  if (filling_) return;
  switch (number) {
    case kKeywordsCombo: combo_changed(); break;
    case kKeywordsSpaceList:
      // A double click on a keyword removes it from the space; other notifications of the list
      // count as a change of choice.
      if (notification == kNotifyDoubleChoice) {
        remove();
      } else {
        list_changed();
      }
      break;
    case kKeywordsNew: make_new(); break;
    case kKeywordsAssign: assign(); break;
    case kKeywordsRemove: remove(); break;
    case kKeywordsExport: export_list(); break;
    default: break;
  }
}

// No path may leave this method between setting and clearing filling_, or the dialog would stop
// answering its controls.
void KeywordsDialog::fill(std::optional<int16_t> chosen) {
  filling_ = true;
  const KeywordTable& keywords = document_.keywords;
  const CharacterSets& sets = CharacterSets::standard();
  combo_->clear();
  list_->clear();
  title_->setText(display_to_qstring(document_.spaces.title_of(space_.id, space_.creator)));
  assign_->setEnabled(false);
  remove_->setEnabled(false);
  for (int16_t i = 0; i < keywords.count(); ++i) {
    const std::optional<KeywordEntry> entry = keywords.keyword(i);
    // Empty slots are skipped, so a row is not a table index: with slot 1 empty, keyword 2 stands
    // in row 1. That is why the index is stored with the entry.
    if (!entry) continue;
    const QString name = display_to_qstring(sets.to_display(entry->name));
    append_entry(combo_, name, i);
    if (keywords.holds(i, space_)) append_entry(list_, name, i);
  }
  // Qt makes the first entry added to an empty combo box current, so the choice and the field's
  // text are cleared again.
  combo_->setCurrentIndex(-1);
  combo_->clearEditText();
  new_->setEnabled(false);
  count_->clear();
  // The buttons and the count are set by hand, because control() is muted and combo_changed() does
  // not run from here.
  if (chosen && select_entry_by_value(combo_, *chosen)) {
    assign_->setEnabled(true);
    new_->setEnabled(true);
    show_count(chosen);
  }
  combo_->setFocus();
  filling_ = false;
}

// The current index stays put while the user types, so the texts are compared too. With "Alpha"
// chosen and "Alphabet" typed, the index still points to "Alpha", but no keyword counts as chosen.
std::optional<int16_t> KeywordsDialog::chosen_keyword() const {
  const int at = combo_->currentIndex();
  if (at < 0 || combo_->itemText(at) != combo_->currentText()) return std::nullopt;
  return static_cast<int16_t>(combo_->itemData(at).toInt());
}

void KeywordsDialog::show_count(std::optional<int16_t> keyword) {
  const std::optional<KeywordEntry> entry = keyword ? document_.keywords.keyword(*keyword) : std::nullopt;
  count_->setText(entry ? QString::number(entry->assignment_count) : QString());
}

void KeywordsDialog::combo_changed() {
  const std::optional<int16_t> chosen = chosen_keyword();
  assign_->setEnabled(chosen.has_value());
  // NEW is enabled for the name of an existing keyword as well; make_new() then assigns that one.
  new_->setEnabled(!combo_->currentText().isEmpty());
  show_count(chosen);
}

void KeywordsDialog::list_changed() {
  const std::optional<int32_t> chosen = current_entry_value(list_);
  remove_->setEnabled(chosen.has_value());
  if (!chosen) return;
  // The combo box follows the list with control() muted, and combo_changed() then runs once for
  // the finished choice.
  filling_ = true;
  select_entry_by_value(combo_, *chosen);
  filling_ = false;
  combo_changed();
}

void KeywordsDialog::make_new() {
  const QString field = combo_->currentText();
  if (field.isEmpty()) return;
  const std::string name = stored_name(field);
  int16_t keyword = document_.keywords.find(name);
  // A negative index means there is no such keyword. A known name is assigned to the space instead
  // of being made twice; if creating also gives a negative index, the refill chooses nothing.
  if (keyword < 0) {
    keyword = document_.keywords.create(name, space_);
  } else {
    document_.keywords.assign(keyword, space_);
  }
  fill(keyword >= 0 ? std::optional<int16_t>(keyword) : std::nullopt);
}

void KeywordsDialog::assign() {
  const std::optional<int16_t> chosen = chosen_keyword();
  if (!chosen) return;
  document_.keywords.assign(*chosen, space_);
  // The refill uses the same index again, which relies on assigning not to renumber the keywords.
  fill(chosen);
}

void KeywordsDialog::remove() {
  const std::optional<int32_t> chosen = current_entry_value(list_);
  if (!chosen) return;
  const auto keyword = static_cast<int16_t>(*chosen);
  // The name is read before unassigning, because afterwards the index may stand for another
  // keyword or for none. The search by name below finds where the keyword is now.
  const std::string name = document_.keywords.keyword(keyword).value_or(KeywordEntry{}).name;
  document_.keywords.unassign(keyword, space_);
  // The keyword goes when its last space leaves it; its count is shown while it stays.
  const int16_t still = document_.keywords.find(name);
  fill(still >= 0 ? std::optional<int16_t>(still) : std::nullopt);
}

void KeywordsDialog::export_list() {
  const QString path = choose_file_ ? choose_file_(this) : QString();
  if (path.isEmpty()) return;
  const std::string text = keyword_list_text(document_.keywords);
  // Binary mode writes the line ends just as keyword_list_text() made them.
  std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The stream is closed before it is tested, so that a failure while the last buffered bytes are
  // written is reported as well as a failed open.
  out.close();
  if (!out) {
    document_.services().show_alert(AlertLevel::Warning, "Save keywords", "The keyword list could not be written.");
  }
}

// Closing the box and Escape both end up here through QDialog. With the workspace's corner at
// (100, 50) on the screen and the dialog at (400, 250), the place kept is (300, 200).
void KeywordsDialog::done(int result) {
  if (auto* workspace = qobject_cast<QMdiArea*>(parentWidget())) {
    workspace->setProperty(kRememberedPlace, workspace->mapFromGlobal(pos()));
  }
  QDialog::done(result);
}

void run_keywords_dialog(QMdiArea* workspace, Document& document, int16_t space, KeywordsFileChooser choose_file) {
  if (workspace == nullptr || !document.spaces.valid(space)) return;
  KeywordsDialog dialog(workspace, document, space, std::move(choose_file));
  const QVariant remembered = workspace->property(kRememberedPlace);
  QPoint place;
  if (remembered.isValid()) {
    place = remembered.toPoint();
  } else {
    // Stays empty when no window is active, and the placing rule then gets a null pointer.
    std::optional<PlaceRect> active;
    if (const QMdiSubWindow* window = workspace->activeSubWindow()) {
      const QRect r = window->geometry();
      active = PlaceRect{r.left(), r.top(), r.width(), r.height()};
    }
    const DialogPlace at = keywords_dialog_place(workspace->width(), workspace->height(), active ? &*active : nullptr,
                                                 dialog.width(), dialog.height());
    place = QPoint(at.x, at.y);
  }
  // Both ways give a place in workspace coordinates, while the dialog is a window of its own and
  // moves in screen coordinates.
  dialog.move(workspace->mapToGlobal(place));
  dialog.exec();
}

}  // namespace qm

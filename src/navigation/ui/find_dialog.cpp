// The dialog's controls come from the control-text adapter at their places in dialog units;
// the search itself is the engine's find_text, with the meter moved by its callbacks.
#include "navigation/ui/find_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QIcon>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "store/character_sets.h"
#include "widgets/control_text.h"
#include "widgets/display_text.h"
#include "widgets/named_pictures.h"

namespace qm {

namespace {

// Applied twice: as the edit's length limit and again to the converted query in options().
constexpr int kMaxQuery = 255;
constexpr const char* kAnyKeyword = "--any keyword--";

}  // namespace

FindDialog::FindDialog(QWidget* owner, Document& document, Reading& reading)
    : QDialog(owner), document_(document), reading_(reading) {
  setObjectName(QStringLiteral("FIND_DIALOG"));
  setWindowTitle(QStringLiteral("Find Text"));
  setWindowIcon(QIcon(picture_file("FindIcon")));
  setModal(false);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  const ControlSink sink = [this](int number, int notification) { control_notified(number, notification); };
  const std::vector<ControlTemplate> controls{
      {"HStat", "Search For:", 407, 6, 7, 48, 10},
      {"HEdit", "%ss ", kFindQuery, 56, 5, 144, 13},
      {"HButt", "441;Find;", kFindButton, 206, 4, 52, 15},
      {"HStat", "Keyword:", 245, 6, 23, 48, 10},
      {"HComb", "%120%ss%ni", kFindKeyword, 56, 21, 144, 13},
      {"HButt", "Done", kFindDone, 206, 21, 52, 15},
      {"HButt", "333w;Ignore case;HC1:HC2:HC3:HC4", kFindIgnoreCase, 6, 39, 72, 10},
      {"HButt", "333w;Search titles;HC1:HC2:HC3:HC4", kFindTitles, 82, 39, 76, 10},
      {"HButt", "333w;Search margin notes;HC1:HC2:HC3:HC4", kFindMarginNotes, 162, 39, 96, 10},
      {"HList", "%ss%ni", kFindResults, 6, 53, 252, 60},
  };
  // The lookups below find each control by its number as object name and use the pointer
  // unchecked, so the controls must exist first.
  make_dialog_controls(controls, this, sink);
  const DialogUnits units = bar_dialog_units();
  query_ = findChild<QLineEdit*>(QString::number(kFindQuery));
  query_->setMaxLength(kMaxQuery);
  keywords_ = findChild<QComboBox*>(QString::number(kFindKeyword));
  results_ = findChild<QListWidget*>(QString::number(kFindResults));
  results_->setUniformItemSizes(true);
  meter_ = new QProgressBar(this);
  meter_->setObjectName(QString::number(kFindMeter));
  meter_->setTextVisible(false);
  // A range of 0 to 0 would make QProgressBar show its busy animation; 0 to 1 keeps it empty while
  // idle.
  meter_->setRange(0, 1);
  meter_->setValue(0);
  meter_->setGeometry(units.to_pixels(6, 117, 252, 8));
  if (auto* find_button = qobject_cast<QPushButton*>(button(kFindButton))) find_button->setDefault(true);
  setFixedSize(units.to_pixels(0, 0, 264, 130).size());
  fill_keywords();
  document_.context.notifier.add_observer(this);
  query_->setFocus();
}

// Pairs with add_observer in the constructor, so that the notifier isn't left with a pointer to a
// destroyed dialog.
FindDialog::~FindDialog() { document_.context.notifier.remove_observer(this); }

QCheckBox* FindDialog::check(int number) const { return findChild<QCheckBox*>(QString::number(number)); }

QAbstractButton* FindDialog::button(int number) const {
  return findChild<QAbstractButton*>(QString::number(number));
}

// Rebuilds the list from the document and selects the earlier choice again by name, so it is found
// even when its number has changed.
void FindDialog::fill_keywords() {
  // Clearing, filling and selecting can notify a selection change; the flag keeps control_notified
  // from overwriting chosen_keyword_ meanwhile.
  filling_keywords_ = true;
  keywords_->clear();
  append_entry(keywords_, QString::fromLatin1(kAnyKeyword), -1);
  // Row 0 is the any-keyword row, so 0 also means that the chosen name has not been found yet.
  int chosen_row = 0;
  const CharacterSets& sets = CharacterSets::standard();
  for (int16_t k = 0; k < document_.keywords.count(); ++k) {
    const std::optional<KeywordEntry> entry = document_.keywords.keyword(k);
    // Skipped numbers make rows and keyword numbers differ: with keywords 0 and 2 but no 1, rows 1
    // and 2 carry the values 0 and 2.
    if (!entry) continue;
    // The count before appending is the row this keyword is about to get; the first of equal names
    // wins.
    if (chosen_keyword_ && entry->name == *chosen_keyword_ && chosen_row == 0) chosen_row = keywords_->count();
    append_entry(keywords_, display_to_qstring(sets.to_display(entry->name)), k);
  }
  if (chosen_row == 0) chosen_keyword_.reset();
  keywords_->setCurrentIndex(chosen_row);
  filling_keywords_ = false;
}

FindOptions FindDialog::options() const {
  FindOptions options;
  // The edit limits UTF-16 units, while this cut limits the bytes of the converted text.
  options.query = qstring_to_display(query_->text()).substr(0, kMaxQuery);
  options.keyword = static_cast<int16_t>(current_entry_value(keywords_).value_or(-1));
  options.ignore_case = check(kFindIgnoreCase)->isChecked();
  options.search_titles = check(kFindTitles)->isChecked();
  options.search_margin_notes = check(kFindMarginNotes)->isChecked();
  return options;
}

void FindDialog::find() {
  const FindOptions how = options();
  // No text and no keyword leaves nothing to look for; the earlier results stay listed.
  if (how.query.empty() && how.keyword == -1) return;
  if (before_search) before_search();
  // Holds until the function returns, so clearing and refilling the list can't reach choose()
  // while rows and listed_ disagree.
  const QSignalBlocker quiet(results_);
  results_->clear();
  listed_.clear();
  FindMeter meter;
  meter.range = [this](int count) { meter_->setRange(0, std::max(1, count)); };
  meter.position = [this](int position) { meter_->setValue(position); };
  const std::optional<std::vector<FindMatch>> matches = find_text(document_, &reading_.notes, how, &meter);
  // The list is already empty here; listed_query_ keeps its old value, but choose() refuses every
  // row while listed_ is empty.
  if (!matches) return;
  // Tens of thousands of rows go in as one insertion; each row then gets its index.
  QStringList titles;
  titles.reserve(static_cast<qsizetype>(matches->size()));
  listed_.reserve(matches->size());
  for (const FindMatch& match : *matches) {
    titles.push_back(display_to_qstring(match.title));
    // Row n of the list belongs to listed_[n]. The identity is kept because an index may no longer
    // fit once the document changes.
    listed_.push_back(document_.spaces.record_at(match.index).identity());
  }
  results_->setUpdatesEnabled(false);
  results_->addItems(titles);
  for (std::size_t row = 0; row < matches->size(); ++row) {
    results_->item(static_cast<int>(row))->setData(Qt::UserRole, QVariant((*matches)[row].index));
  }
  results_->setUpdatesEnabled(true);
  // Kept from the search itself, so that editing the query afterwards doesn't alter what a chosen
  // row passes on.
  listed_query_ = how.query;
  listed_ignore_case_ = how.ignore_case;
}

// Looks the row's identity up in the document as it is now; a space that is no longer there is
// passed over silently. Row -1, no selection, is refused too.
void FindDialog::choose(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= listed_.size()) return;
  const int16_t space = document_.spaces.index_of(listed_[static_cast<std::size_t>(row)]);
  if (!document_.spaces.valid(space)) return;
  if (space_chosen) space_chosen(space, listed_query_, listed_ignore_case_);
}

void FindDialog::control_notified(int number, int notification) {
  switch (number) {
    case kFindButton:
      if (notification == kNotifyClicked) find();
      break;
    case kFindDone:
      if (notification == kNotifyClicked) end();
      break;
    case kFindKeyword:
      if (notification == kNotifySelectionChanged && !filling_keywords_) {
        const int16_t keyword = static_cast<int16_t>(current_entry_value(keywords_).value_or(-1));
        const std::optional<KeywordEntry> entry = document_.keywords.keyword(keyword);
        chosen_keyword_ = entry ? std::optional<std::string>(entry->name) : std::nullopt;
      }
      break;
    case kFindResults:
      if (notification == kNotifySelectionChanged) choose(results_->currentRow());
      break;
    default: break;
  }
}

// Done, closing the window and reject() all end here. The flag is set before hide() and the
// callback, so a nested call returns at once. Without end_dialog the dialog deletes itself, later,
// because one of its own event handlers may still be running.
void FindDialog::end() {
  if (ended_) return;
  ended_ = true;
  hide();
  if (end_dialog) end_dialog(this);
  else deleteLater();
}

void FindDialog::closeEvent(QCloseEvent* event) {
  event->accept();
  end();
}

// QDialog calls this for Escape; its own version would only hide the dialog and skip end_dialog.
void FindDialog::reject() { end(); }

HitFrame::HitFrame(QWidget* viewport, const QRect& rect) : QWidget(viewport) {
  setObjectName(QStringLiteral("HitFrame"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(rect);
  // Painted at once, before the frame shows, so that the frame appears over up-to-date contents
  // without waiting for the event loop.
  viewport->repaint();
  show();
  repaint();
  QPointer<HitFrame> self(this);
  // With the viewport as context the timer lapses if the viewport is destroyed; the QPointer
  // covers a frame deleted earlier by other means.
  QTimer::singleShot(kHitFrameMilliseconds, viewport, [self] {
    if (self) self->deleteLater();
  });
}

void HitFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(Qt::gray, 1));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size: for a 10 by 10
  // frame, 9 by 9 puts the far edges on pixel 9, inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace qm

// The margin note dialog over the reading's note table. Its buttons come from their control
// texts through the control-text adapter; the note's edit is multi-line, which the adapter's
// edits are not, so it is made here. The note is kept with the carriage-return line ends the
// reading file has always held; the edit shows plain line ends.
#include "text/ui/margin_note_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>

#include "widgets/control_text.h"
#include "widgets/display_text.h"
#include "widgets/named_pictures.h"

namespace qm {

namespace {

// The template's size in dialog units, and the margins of the layout in pixels.
constexpr int kDialogWidthUnits = 194;
constexpr int kDialogHeightUnits = 82;
constexpr int kMargin = 5;
constexpr int kEditGap = 10;

// The paragraph separator (U+2029) is not in the display set, yet it must pass, since
// edit_text_to_note() turns it into a line end.
bool holds_all(const QString& text) {
  for (QChar c : text) {
    if (c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar::ParagraphSeparator && !display_set_holds(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void MarginNoteEdit::keyPressEvent(QKeyEvent* event) {
  // Keys without text, such as the arrows, go straight on to the edit. Control characters lie
  // below 0x80 and pass the test.
  if (!event->text().isEmpty() && !holds_all(event->text())) {
    QApplication::beep();
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

// One character outside the set refuses the whole paste; nothing is inserted in part. Dropped text
// comes through here too.
void MarginNoteEdit::insertFromMimeData(const QMimeData* source) {
  if (source != nullptr && source->hasText() && !holds_all(source->text())) {
    QApplication::beep();
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

QString note_to_edit_text(const std::string& display_note) {
  QString text = display_to_qstring(display_note);
  // The pairs go first: if single returns were replaced before them, "a\r\nb" would become
  // "a\n\nb" and gain an empty line.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// Separators become "\n" first so that the second step catches them too. The text must not hold
// "\r\n" already, which would come out as "\r\r\n"; the edit's plain text uses "\n".
std::string edit_text_to_note(const QString& edit_text) {
  QString text = edit_text;
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return qstring_to_display(text);
}

MarginNoteDialog::MarginNoteDialog(QWidget* owner, Document& document, Reading& reading)
    : QDialog(owner), document_(document), reading_(reading) {
  setObjectName(QStringLiteral("MARGIN_NOTE"));
  setWindowTitle(QStringLiteral("Margin Note"));
  setWindowIcon(QIcon(picture_file("QuillmarchIcon")));
  setModal(false);
  setFont(QFont(QStringLiteral("Liberation Sans"), 8));
  edit_ = new MarginNoteEdit(this);
  edit_->setObjectName(QString::number(kMarginNoteEdit));
  edit_->setProperty(kControlProperty, kMarginNoteEdit);
  // filling_ tells the text set by fill_for() from the user's typing; without it every refill
  // would count as a change to save.
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
    if (!filling_) modified_ = true;
  });
  const ControlSink sink = [this](int number, int notification) {
    if (notification != kNotifyClicked) return;
    if (number == kMarginNoteOk) {
      // Saving comes first, because end() drops whatever is unsaved.
      save_note();
      end();
    } else if (number == kMarginNoteCancel) {
      end();
    }
  };
  const DialogUnits units = bar_dialog_units();
  ok_ = qobject_cast<QAbstractButton*>(make_control({"HButt", "OK", kMarginNoteOk, 0, 0, 40, 14}, this, sink));
  cancel_ = qobject_cast<QAbstractButton*>(make_control({"HButt", "Cancel", kMarginNoteCancel, 0, 0, 40, 14}, this, sink));
  for (QAbstractButton* b : {ok_, cancel_}) b->resize(units.to_pixels(0, 0, 40, 14).size());
  if (auto* ok = qobject_cast<QPushButton*>(ok_)) ok->setAutoDefault(false);
  resize(units.to_pixels(0, 0, kDialogWidthUnits, kDialogHeightUnits).size());
  // A hidden widget gets its resize event when it is shown, so the first layout is made here
  // directly.
  lay_out();
}

QAbstractButton* MarginNoteDialog::button(int number) const {
  if (number == kMarginNoteOk) return ok_;
  if (number == kMarginNoteCancel) return cancel_;
  return nullptr;
}

void MarginNoteDialog::fill_for(int16_t space) {
  const SpaceStore& spaces = document_.spaces;
  if (!spaces.valid(space)) return;
  // This must run while filled_for_ and the edit still belong to the old space, as save_note()
  // reads both.
  if (modified_) save_note();
  const SpaceIdentity identity = spaces.record_at(space).identity();
  // Looked up after the save, so that refilling for the same space shows what was just typed.
  const MarginNote* note = reading_.notes.note_of(identity);
  filling_ = true;
  edit_->setPlainText(note != nullptr ? note_to_edit_text(note->text) : QString());
  filling_ = false;
  filled_for_ = identity;
  modified_ = false;
  setWindowTitle(QStringLiteral("Margin Note for %1").arg(display_to_qstring(spaces.title_of(space))));
  update();
}

void MarginNoteDialog::follow(int16_t space) {
  const SpaceStore& spaces = document_.spaces;
  if (!spaces.valid(space)) return;
  // Without this test, each call for the same space would set the text anew and lose the cursor's
  // place.
  if (filled_for_ && *filled_for_ == spaces.record_at(space).identity()) return;
  fill_for(space);
}

void MarginNoteDialog::reload() {
  // Cleared before the refill, or fill_for() would save the old typing into the new reading's
  // notes.
  modified_ = false;
  if (filled_for_) fill_for(document_.spaces.index_of(*filled_for_));
}

void MarginNoteDialog::save_note() {
  if (!modified_ || !filled_for_) return;
  reading_.notes.save_note(document_.services(), *filled_for_, edit_text_to_note(edit_->toPlainText()));
  modified_ = false;
  if (notes_changed) notes_changed();
}

// Runs once, however many ways of closing arrive. ended_ also hides the dialog from
// margin_note_dialog_of() until it is destroyed. The default is deleteLater() because this can run
// inside a handler of the dialog's own button.
void MarginNoteDialog::end() {
  if (ended_) return;
  ended_ = true;
  hide();
  if (end_dialog) {
    end_dialog(this);
  } else {
    deleteLater();
  }
}

void MarginNoteDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  lay_out();
}

void MarginNoteDialog::closeEvent(QCloseEvent* event) {
  // The event is refused so that Qt's own closing does not run beside end(), which hides the
  // dialog itself.
  event->ignore();
  end();
}

// Escape arrives here. QDialog's own version would hide the dialog but leave ended_ false.
void MarginNoteDialog::reject() { end(); }

void MarginNoteDialog::lay_out() {
  // A resize event can come before the constructor has made all three controls.
  if (edit_ == nullptr || ok_ == nullptr || cancel_ == nullptr) return;
  const QRect area = rect();
  ok_->move(kMargin, area.height() - kMargin - ok_->height());
  cancel_->move(area.width() - kMargin - cancel_->width(), area.height() - kMargin - cancel_->height());
  // The edit takes what is left above the higher button. In an area 120 high with buttons of 25,
  // they stand at 90, and the edit gets 90 - 10 - 5 = 75, from 5 down to 80. In a very small
  // window the size stops at 0.
  const int buttons_top = std::min(ok_->y(), cancel_->y());
  edit_->setGeometry(kMargin, kMargin, std::max(0, area.width() - 2 * kMargin),
                     std::max(0, buttons_top - kEditGap - kMargin));
}

MarginNoteDialog* margin_note_dialog_of(QWidget* owner) {
  if (owner == nullptr) return nullptr;
  for (MarginNoteDialog* dialog : owner->findChildren<MarginNoteDialog*>(Qt::FindDirectChildrenOnly)) {
    // A closed dialog may still be a child while it waits to be deleted, so it is passed over and
    // a new one can be opened.
    if (!dialog->ended()) return dialog;
  }
  return nullptr;
}

}  // namespace qm

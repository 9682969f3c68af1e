// Alerts and questions are modal and return when closed; the placard is modeless and painted
// at once on every change, because long operations run to their end inside one command
// without returning to the event loop.
#include "shell/qt_services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include "platform/system_clock.h"
#include "widgets/display_text.h"
#include "shell/meter.h"

namespace qm {

namespace {

// Dialogs of the shell paint their background in the button face colour.
void use_button_face(QWidget* dialog) {
  QPalette palette = dialog->palette();
  // An automatic background fill paints with the palette's Window role, so giving that role the
  // Button colour is what changes the ground of the dialog.
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  dialog->setPalette(palette);
  dialog->setAutoFillBackground(true);
}

// The number becomes the object name, which is how AlertDialog::control finds the label again.
// Plain text format keeps markup characters in a title, a message or a document's own words from
// being read as rich text.
QLabel* numbered_label(QWidget* parent, int number, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::number(number));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Repainting alone leaves the window system's pending events waiting, so they are handled here
// too. User input is held back in the queue: a click or key handled now could start a second
// command inside the running one. Timers and other queued events can still run during this call.
void paint_now(QWidget* widget) {
  widget->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The step text and the meter, which change as the work goes on.
void paint_placard_progress(Placard& placard) {
  // The label is painted first, so that the event pass at the end of paint_now serves both
  // widgets.
  placard.step_text()->repaint();
  paint_now(placard.meter());
}

}  // namespace

// The views point at string literals and stay valid for the whole run. An empty view tells
// AlertDialog to hide that paragraph.
std::array<std::string_view, 3> alert_paragraphs(AlertLevel level) {
  switch (level) {
    case AlertLevel::Alert:
      return {"Quillmarch has detected a serious error. It is possible that Quillmarch will not be able to continue, "
              "or to save your document correctly.",
              "You should save your work under a new name and Exit. Be careful not to destroy your backup files.",
              "For help, call Quillmarch Technical Support; contact information is located in your manual."};
    case AlertLevel::Advice:
      return {"Quillmarch has encountered an unexpected situation.", "", ""};
    case AlertLevel::Warning:
      return {"Quillmarch has encountered an unexpected situation and cannot do what you requested.",
              "You may be short of memory or disk space, or the task may be impossible for another reason.",
              "You can proceed, but you might want to save your work IN A NEW FILE in case further problems "
              "develop."};
    case AlertLevel::Note:
      return {"", "", ""};
  }
  // Reached only by a value outside the enumeration, which then shows no paragraphs.
  return {"", "", ""};
}

AlertDialog::AlertDialog(QWidget* owner, AlertLevel level, const QString& title, const QString& message)
    : QDialog(owner) {
  setObjectName("ALERT");
  // The length is passed along because a view need not end in a null character.
  setWindowTitle(QString::fromLatin1(alert_caption(level).data(), static_cast<int>(alert_caption(level).size())));
  use_button_face(this);
  auto* layout = new QVBoxLayout(this);
  auto* from_row = new QHBoxLayout;
  from_row->addWidget(new QLabel("Alert from:", this), 0, Qt::AlignTop);
  from_row->addWidget(numbered_label(this, 671, title), 1);
  layout->addLayout(from_row);
  auto* message_row = new QHBoxLayout;
  message_row->addWidget(new QLabel("Message:", this), 0, Qt::AlignTop);
  message_row->addWidget(numbered_label(this, 673, message), 1);
  layout->addLayout(message_row);
  const auto paragraphs = alert_paragraphs(level);
  // These pair with the paragraphs by position, not by size: paragraph 0 goes to control 678, 1 to
  // 675 and 2 to 677. For Advice only 678 has text.
  const int numbers[3] = {678, 675, 677};
  for (int i = 0; i < 3; ++i) {
    QLabel* paragraph = numbered_label(
        this, numbers[i], QString::fromLatin1(paragraphs[i].data(), static_cast<int>(paragraphs[i].size())));
    // An empty paragraph is still created, so control() finds it, but while hidden it takes no
    // room in the layout.
    paragraph->setVisible(!paragraphs[i].empty());
    layout->addWidget(paragraph);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("1");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(ok);
  buttons->addStretch();
  layout->addLayout(buttons);
  setMinimumWidth(360);
  ok->setFocus();
}

// Searching direct children is enough because every numbered label has the dialog as its parent,
// even those placed in a nested row layout. The result is nullptr for a number no label carries;
// "1" is the OK button, not a label, so it gives nullptr too.
QLabel* AlertDialog::control(int number) const {
  return findChild<QLabel*>(QString::number(number), Qt::FindDirectChildrenOnly);
}

Placard::Placard() : QDialog(nullptr, Qt::Dialog) {
  setObjectName("PLACARD");
  setModal(false);
  use_button_face(this);
  auto* layout = new QVBoxLayout(this);
  main_text_ = numbered_label(this, 227, QString());
  main_text_->setAlignment(Qt::AlignCenter);
  meter_ = new MeterClass(this);
  meter_->setObjectName("228");
  meter_->setFixedHeight(20);
  step_text_ = numbered_label(this, 240, QString());
  step_text_->setAlignment(Qt::AlignCenter);
  layout->addWidget(main_text_);
  layout->addWidget(meter_);
  layout->addWidget(step_text_);
  // The fixed size keeps the window from jumping as step texts of different lengths come and go.
  setFixedSize(260, 110);
}

// Deletion is put off because the placard is still handling its own event. QtServices holds it by
// QPointer, which turns null once the deletion happens; from then on the step, range and position
// calls do nothing.
void Placard::closeEvent(QCloseEvent* event) {
  event->accept();
  deleteLater();
}

// The placard has no parent widget, so it must be deleted here. If it is already gone the pointer
// is null and the delete does nothing.
QtServices::~QtServices() { delete placard_.data(); }

void QtServices::show_alert(AlertLevel level, std::string_view title, std::string_view message) {
  // The owner is held by QPointer, so an alert raised after the workspace is destroyed opens
  // without an owner.
  AlertDialog dialog(alert_owner_, level, display_to_qstring(title), display_to_qstring(message));
  dialog.exec();
}

bool QtServices::ask_yes_no(std::string_view question) {
  QMessageBox box(QMessageBox::Question, QString(), display_to_qstring(question),
                  QMessageBox::Yes | QMessageBox::No);
  // Only Yes gives true; ending the box in any other way counts as no.
  return box.exec() == QMessageBox::Yes;
}

SaveAnswer QtServices::ask_save() {
  QMessageBox box(QMessageBox::Warning, QString(),
                  "This document has changed. Do you want to save current changes?",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes: return SaveAnswer::Yes;
    case QMessageBox::No: return SaveAnswer::No;
    // Escape and the close box end here as well, so dismissing the question never counts as leave
    // to drop the changes.
    default: return SaveAnswer::Cancel;
  }
}

void QtServices::placard_show(std::string_view text) {
  // A placard still open is reused: only its main text is replaced, while step text and meter keep
  // what they had.
  if (!placard_) placard_ = new Placard;
  placard_->main_text()->setText(display_to_qstring(text));
  placard_->show();
  paint_now(placard_);
  // This first painting does not wait for placard_due, but it starts the interval that the
  // following steps are measured against.
  placard_painted_ = system_tick_count();
}

// A true answer also restarts the interval, so ask only when painting follows at once. With the
// last painting at tick 1000, tick 1020 gives false (20 is under 33) and tick 1033 gives true.
bool QtServices::placard_due() {
  constexpr uint64_t kFrameMilliseconds = 33;
  const uint64_t now = system_tick_count();
  if (now - placard_painted_ < kFrameMilliseconds) return false;
  placard_painted_ = now;
  return true;
}

void QtServices::placard_step(std::string_view text) {
  if (!placard_) return;
  // The text is set even when no painting is due, so the next painting shows the latest step and
  // not the one that happened to be due.
  placard_->step_text()->setText(display_to_qstring(text));
  if (placard_due()) paint_placard_progress(*placard_);
}

void QtServices::placard_range(int range) {
  if (placard_) placard_->meter()->set_range(range);
}

void QtServices::placard_position(int position) {
  if (!placard_) return;
  const int before = placard_->meter()->value();
  placard_->meter()->set_value(position);
  // The meter's own value is compared, not the position asked for, so a call that leaves it
  // unchanged paints nothing. That test stands before placard_due, which would otherwise use up
  // the interval without a painting.
  if (placard_->meter()->value() != before && placard_due()) paint_placard_progress(*placard_);
}

// Deleting at once clears the QPointer, so the next placard_show starts with a fresh placard, with
// no old step text or meter value.
void QtServices::placard_close() { delete placard_.data(); }

uint32_t QtServices::now() { return system_now(); }

LocalTime QtServices::local_time(uint32_t timestamp) { return system_local_time(timestamp); }

uint64_t QtServices::tick_count() { return system_tick_count(); }

// The bound is exclusive: results run from 0 to 32767.
int QtServices::random() { return static_cast<int>(QRandomGenerator::global()->bounded(32768u)); }

void QtServices::beep() { QApplication::beep(); }

void QtServices::play_page_sound(const std::string&) {}

std::optional<uint32_t> QtServices::file_modified_time(const std::string& path) {
  return system_file_modified_time(path);
}

bool QtServices::shift_key_down() {
  // This asks for the keys' state at the moment of the call, not the state recorded with the last
  // event handled.
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

std::string QtServices::application_directory() { return QCoreApplication::applicationDirPath().toStdString(); }

std::vector<std::string> QtServices::installed_font_families() {
  std::vector<std::string> families;
  for (const QString& family : QFontDatabase::families()) families.push_back(qstring_to_display(family));
  return families;
}

}  // namespace qm

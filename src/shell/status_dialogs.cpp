// The status boxes: their templates in dialog units, filled from the engine's figures. Labels
// carry no item number; every field does, so that tests and the status bar can find it.
#include "shell/status_dialogs.h"

#include "commands/command_target.h"
#include "files/options_file.h"
#include "store/character_sets.h"
#include "store/status_figures.h"
#include "store/timestamp_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/frame.h"
#include "widgets/control_text.h"
#include "widgets/display_text.h"
#include "widgets/named_pictures.h"
#include "widgets/wait_cursor.h"

namespace qm {

namespace {

// Builds two modal boxes from static templates and fills them with figures taken once, on opening.
// Each constructor first makes the body, then writes its fields by item number through set_field
// or edit(), so the numbers in a template and in its constructor must agree. Clicks come back
// through the sink given to make_body, which closes the box or, for OK in the writing space box,
// runs store() first. The two command functions at the end check that there is something to show
// before they open a box.
constexpr int kLabel = -1;
// The read-only fields' light grey.
constexpr std::string_view kGreyField = "[];[192,192,192];";

// Built on the first call and shared by later ones. An item with empty text stays blank until the
// constructor fills it; a number that matches no item is passed over by set_field without a
// message.
const BarTemplate& document_status_template() {
  static const BarTemplate kTemplate{
      "STATUSX",
      240,
      196,
      {
          {"HStat", "DOCUMENT IN MEMORY", kLabel, 6, 6, 96, 10},
          {"HStat", "", kStatusDocumentMemory, 108, 6, 80, 10},
          {"HStat", "MEMORY POOL", kLabel, 6, 22, 96, 10},
          {"HStat", "IN USE", kLabel, 18, 34, 84, 10},
          {"HStat", "", kStatusPoolInUse, 108, 34, 80, 10},
          {"HStat", "SIZE", kLabel, 18, 46, 84, 10},
          {"HStat", "", kStatusPoolSize, 108, 46, 80, 10},
          {"HStat", "BLOCKS", kLabel, 18, 58, 84, 10},
          {"HStat", "", kStatusPoolBlocks, 108, 58, 80, 10},
          {"HStat", "WRITING SPACES", kLabel, 6, 76, 96, 10},
          {"HStat", "", kStatusWritingSpaces, 108, 76, 80, 10},
          {"HStat", "LINKS", kLabel, 6, 88, 96, 10},
          {"HStat", "", kStatusLinks, 108, 88, 80, 10},
          {"HStat", "KEYWORDS", kLabel, 6, 100, 96, 10},
          {"HStat", "", kStatusKeywords, 108, 100, 80, 10},
          {"HStat", "DOCUMENT FILE", kLabel, 6, 118, 96, 10},
          {"HStat", "", kStatusDocumentSize, 108, 118, 80, 10},
          {"HStat", "", kStatusDocumentFile, 6, 130, 228, 10},
          {"HStat", "SETTINGS", kLabel, 6, 146, 96, 10},
          {"HStat", "", kStatusSettings, 6, 158, 228, 10},
          {"HButt", "OK", kStatusOk, 98, 176, 44, 14},
      }};
  return kTemplate;
}

// The two edit items are filled through edit() in the constructor, because set_field writes to
// labels only.
const BarTemplate& space_status_template() {
  static const BarTemplate kTemplate{
      "WSTATUS",
      224,
      178,
      {
          {"HStat", "CREATED:", kLabel, 6, 8, 66, 10},
          {"HStat", kGreyField, kStatusCreated, 76, 6, 110, 12},
          {"HStat", "MODIFIED:", kLabel, 6, 24, 66, 10},
          {"HStat", kGreyField, kStatusModified, 76, 22, 110, 12},
          {"HStat", "CREATOR:", kLabel, 6, 40, 66, 10},
          {"HEdit", "%ss", kStatusCreator, 76, 38, 50, 12},
          {"HStat", "ENTRY SCRIPT", kLabel, 6, 56, 66, 10},
          {"HEdit", "%ss", kStatusEntryScript, 76, 54, 110, 12},
          {"HStat", "IMMEDIATE:", kLabel, 76, 74, 66, 10},
          {"HStat", "TOTAL:", kLabel, 148, 74, 66, 10},
          {"HStat", "SPACES", kLabel, 6, 86, 66, 10},
          {"HStat", "", kStatusSpacesImmediate, 76, 86, 66, 10},
          {"HStat", "", kStatusSpacesTotal, 148, 86, 70, 10},
          {"HStat", "CHARACTERS", kLabel, 6, 98, 66, 10},
          {"HStat", "", kStatusCharactersImmediate, 76, 98, 66, 10},
          {"HStat", "", kStatusCharactersTotal, 148, 98, 70, 10},
          {"HStat", "WORDS", kLabel, 6, 110, 66, 10},
          {"HStat", kGreyField, kStatusWordsImmediate, 76, 110, 66, 10},
          {"HStat", kGreyField, kStatusWordsTotal, 148, 110, 70, 10},
          {"HStat", "INCOMING LINKS", kLabel, 6, 128, 66, 10},
          {"HStat", "", kStatusIncomingLinks, 76, 128, 66, 10},
          {"HStat", "OUTGOING LINKS", kLabel, 6, 140, 66, 10},
          {"HStat", "", kStatusOutgoingLinks, 76, 140, 66, 10},
          {"HButt", "OK", kStatusOk, 62, 158, 44, 14},
          {"HButt", "Cancel", kStatusCancel, 118, 158, 44, 14},
      }};
  return kTemplate;
}

QString text_of(const std::string& text) { return QString::fromStdString(text); }

// Decodes the bytes as Qt decodes a local file name, where text_of reads them as UTF-8.
QString file_path_text(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Finds a control of the box by number; labels (no number) are never asked for.
QWidget* control_of(const QDialog& box, int number) {
  // The search goes through all descendants, so it reaches controls inside the body, and the first
  // match wins: a number must be used once per box. Asking for -1 would not pick out one
  // particular label, as they share that number.
  for (QWidget* widget : box.findChildren<QWidget*>()) {
    if (control_number(widget) == number) return widget;
  }
  return nullptr;
}

QString field_of(const QDialog& box, int number) {
  // A number without a control gives a null widget; both casts then give null too, and the result
  // is the empty text. A button ends there as well, being neither label nor line edit.
  QWidget* widget = control_of(box, number);
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  return QString();
}

// Does nothing when the number is missing or belongs to something other than a label. The box can
// be const because only its child is changed.
void set_field(const QDialog& box, int number, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(control_of(box, number))) label->setText(text);
}

// The box's body from its template; the box takes the body's size and the program's icon.
QWidget* make_body(QDialog& box, const BarTemplate& layout, const ControlSink& sink) {
  box.setObjectName(QString::fromLatin1(layout.name.data(), static_cast<int>(layout.name.size())));
  QWidget* body = make_bar(layout, &box, sink);
  // The size is taken from the finished body, so a change of the template's measures carries over
  // to the box, which the user cannot resize.
  box.setFixedSize(body->size());
  box.setWindowIcon(QIcon(picture_file("QuillmarchIcon")));
  return body;
}

}  // namespace

STATUSX::STATUSX(QWidget* owner, const Document& document, const QString& document_title) : QDialog(owner) {
  // Other notifications, and clicks on other numbers, are ignored.
  make_body(*this, document_status_template(), [this](int number, int notification) {
    if (number == kStatusOk && notification == kNotifyClicked) accept();
  });
  setWindowTitle(QStringLiteral("Status: %1").arg(document_title));
  if (auto* ok = qobject_cast<QPushButton*>(button(kStatusOk))) ok->setDefault(true);

  // The figures are read once here; the box does not follow later changes to the document.
  const DocumentFigures figures = document_figures(document);
  set_field(*this, kStatusDocumentMemory, text_of(megabytes_text(figures.bytes_in_memory)));
  set_field(*this, kStatusPoolInUse, text_of(percent_text(percent_of(figures.pool_bytes_used, figures.pool_bytes))));
  set_field(*this, kStatusPoolSize, text_of(megabytes_text(figures.pool_bytes)));
  set_field(*this, kStatusPoolBlocks, QString::number(figures.pool_blocks));
  set_field(*this, kStatusWritingSpaces, QString::number(figures.writing_spaces));
  set_field(*this, kStatusLinks, QString::number(figures.links));
  set_field(*this, kStatusKeywords, QString::number(figures.keywords));
  // A document without a path leaves the file, size and settings fields blank. With a path, the
  // name is shown even if the file is no longer there, and then just the size stays blank.
  if (!document.path.empty()) {
    const QFileInfo file(file_path_text(document.path));
    set_field(*this, kStatusDocumentFile, file_path_text(document.path));
    if (file.isFile()) set_field(*this, kStatusDocumentSize, text_of(kilobytes_text(static_cast<uint64_t>(file.size()))));
    // The options file read for the document is the one beside it, when there is one.
    const QString settings = file_path_text(options_path_for(document.path));
    if (QFileInfo(settings).isFile()) set_field(*this, kStatusSettings, settings);
  }
}

QString STATUSX::field(int number) const { return field_of(*this, number); }

QAbstractButton* STATUSX::button(int number) const { return qobject_cast<QAbstractButton*>(control_of(*this, number)); }

WSTATUS::WSTATUS(QWidget* owner, Document& document, int16_t space) : QDialog(owner), document_(document) {
  // Lives to the end of the constructor, so it also spans the counting of the space's figures
  // below, and it ends on the early return too.
  WaitCursor wait;
  make_body(*this, space_status_template(), [this](int number, int notification) {
    if (notification != kNotifyClicked) return;
    if (number == kStatusOk) store();
    if (number == kStatusCancel) reject();
  });
  if (auto* ok = qobject_cast<QPushButton*>(button(kStatusOk))) ok->setDefault(true);
  const std::optional<WritingSpace> record = document.spaces.space(space);
  // Without a record the box stays blank and identity_ keeps its default. space_status_command
  // avoids this by testing the index before it makes the box.
  if (!record) return;
  // The identity is kept instead of the index, and store() turns it back into an index when OK is
  // clicked, so it does not rely on the position passed in at opening.
  identity_ = record->identity();
  setWindowTitle(QStringLiteral("Information about: %1").arg(display_to_qstring(document.spaces.title_of(space))));

  const CharacterSets& sets = CharacterSets::standard();
  // The id doubles as the creation time: it goes through the same timestamp_text as the
  // modification time.
  set_field(*this, kStatusCreated, text_of(timestamp_text(record->id)));
  set_field(*this, kStatusModified, text_of(timestamp_text(record->modified)));
  // The creator is half of the space's identity: shown, never edited.
  if (QLineEdit* creator = edit(kStatusCreator)) {
    // The limit is set before the text, as a QLineEdit cuts whatever exceeds its maximum length.
    // The grey base colour below matches the read-only labels of the template.
    creator->setMaxLength(static_cast<int>(Creator::kCapacity));
    creator->setText(display_to_qstring(sets.to_display(record->creator.view())));
    creator->setReadOnly(true);
    QPalette palette = creator->palette();
    palette.setColor(QPalette::Base, QColor(192, 192, 192));
    creator->setPalette(palette);
  }
  if (QLineEdit* script = edit(kStatusEntryScript)) {
    // Typing stops at the record's own capacity, so the script edited here has no more characters
    // than that field's limit.
    script->setMaxLength(static_cast<int>(record->entry_script.kCapacity));
    script->setText(display_to_qstring(sets.to_display(record->entry_script.view())));
  }

  const SpaceFigures figures = space_figures(document, space);
  set_field(*this, kStatusSpacesImmediate, QString::number(figures.immediate_spaces));
  set_field(*this, kStatusSpacesTotal, QString::number(figures.total_spaces));
  set_field(*this, kStatusCharactersImmediate, QString::number(figures.characters));
  // The total is shown in kilobytes, while the immediate count above is a plain number of
  // characters.
  set_field(*this, kStatusCharactersTotal, text_of(kilobytes_text(static_cast<uint64_t>(figures.total_characters))));
  set_field(*this, kStatusWordsImmediate, QString::number(figures.words));
  set_field(*this, kStatusWordsTotal, QString::number(figures.total_words));
  set_field(*this, kStatusIncomingLinks, QString::number(figures.incoming_links));
  set_field(*this, kStatusOutgoingLinks, QString::number(figures.outgoing_links));
}

QString WSTATUS::field(int number) const { return field_of(*this, number); }

QLineEdit* WSTATUS::edit(int number) const { return qobject_cast<QLineEdit*>(control_of(*this, number)); }

QAbstractButton* WSTATUS::button(int number) const { return qobject_cast<QAbstractButton*>(control_of(*this, number)); }

// Only the entry script is stored: the creator cannot change, and the modification time
// stays the count of seconds the space holds.
void WSTATUS::store() {
  // A negative index means the identity was not found; the script is then not stored, but the box
  // still closes as accepted.
  const int16_t index = document_.spaces.index_of(identity_);
  if (QLineEdit* script = edit(kStatusEntryScript); script != nullptr && index >= 0) {
    store_entry_script(document_, index, qstring_to_display(script->text()));
  }
  accept();
}

void document_status_command(QuillmarchMDIFrame& frame) {
  if (!frame.document_loaded()) return;
  // The box lives on the stack and exec() blocks until it closes, so the document reference it
  // holds is needed no longer than this call.
  STATUSX box(&frame, frame.document(), frame.document_title());
  box.exec();
}

void space_status_command(QuillmarchMDIFrame& frame) {
  if (!frame.document_loaded()) return;
  const int16_t space = commands::current_writing_space(frame.target_state());
  Document& document = frame.document();
  // The order matters: is_root is asked only about an index already found valid. The current space
  // can be none, and the top space has no box.
  if (!document.spaces.valid(space) || document.spaces.is_root(space)) return;
  WSTATUS box(&frame, document, space);
  box.exec();
}

}  // namespace qm

// The margin note dialog over a reading: filling for a space, saving only what was typed and
// only for the space it was typed for, an empty note deleting the note, the line ends the
// reading file keeps, and the layout of its three controls.
#include "text/ui/margin_note_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "store/structure_edits.h"
#include "support/qt_application.h"
#include "support/recording_services.h"

namespace qm {
namespace {

struct NoteDialogTest : ::testing::Test {
  void SetUp() override {
    testing::qt_application();
    document.make_new();
    reading.start(services);
    quay = make_space(document, "Quay", {PlaceKind::LastChild, 0});
    tower = make_space(document, "Tower", {PlaceKind::LastChild, 0});
  }
  SpaceIdentity identity(int16_t space) const { return document.spaces.record_at(space).identity(); }
  std::string note(int16_t space) const {
    const MarginNote* n = reading.notes.note_of(identity(space));
    return n ? n->text : "(none)";
  }
  // Types as a keyboard does, one key event per character ("\n" is Return).
  void type(MarginNoteDialog& dialog, const QString& text) {
    dialog.edit()->moveCursor(QTextCursor::End);
    for (QChar c : text) {
      if (c == QLatin1Char('\n')) {
        QTest::keyClick(dialog.edit(), Qt::Key_Return);
        continue;
      }
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(dialog.edit(), &press);
    }
  }
  testing::RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  Reading reading;
  int16_t quay = -1, tower = -1;
};

TEST_F(NoteDialogTest, SavesWhatWasTypedForTheSpaceItWasFilledFor) {
  reading.notes.save_note(services, identity(tower), "Tower's\r\nnote");
  const uint32_t saved_at = reading.notes.note_of(identity(tower))->saved;
  MarginNoteDialog dialog(nullptr, document, reading);
  int changes = 0;
  dialog.notes_changed = [&changes] { ++changes; };
  dialog.fill_for(tower);
  EXPECT_EQ(dialog.windowTitle(), "Margin Note for Tower");
  EXPECT_EQ(dialog.edit()->toPlainText(), "Tower's\nnote");
  EXPECT_FALSE(dialog.modified());

  // Unchanged, saving stores nothing and keeps the times.
  services.clock += 100;
  dialog.save_note();
  EXPECT_EQ(reading.notes.note_of(identity(tower))->saved, saved_at);
  EXPECT_EQ(changes, 0);

  // Typing, then following another space: the typing goes to Tower, with its line ends.
  type(dialog, "\nmore");
  EXPECT_TRUE(dialog.modified());
  dialog.follow(quay);
  EXPECT_EQ(note(tower), "Tower's\r\nnote\r\nmore");
  EXPECT_EQ(note(quay), "(none)");
  EXPECT_EQ(dialog.windowTitle(), "Margin Note for Quay");
  EXPECT_EQ(dialog.edit()->toPlainText(), "");
  EXPECT_EQ(changes, 1);

  // Following the space it shows changes nothing; an emptied note is deleted.
  type(dialog, "x");
  dialog.follow(quay);
  EXPECT_TRUE(dialog.modified());
  dialog.save_note();
  EXPECT_EQ(note(quay), "x");
  dialog.fill_for(tower);
  dialog.edit()->selectAll();
  QTest::keyClick(dialog.edit(), Qt::Key_Delete);
  dialog.save_note();
  EXPECT_EQ(note(tower), "(none)");
  EXPECT_EQ(services.alert_dump(), "");
}

TEST_F(NoteDialogTest, ACharacterTheSetCannotHoldIsRefused) {
  MarginNoteDialog dialog(nullptr, document, reading);
  dialog.fill_for(quay);
  type(dialog, QString::fromUtf8("a\u4e2db\u00e9"));
  EXPECT_EQ(dialog.edit()->toPlainText(), QString::fromUtf8("ab\u00e9"));
  dialog.save_note();
  EXPECT_EQ(note(quay), "ab\xe9");
}

TEST_F(NoteDialogTest, ButtonsSitFivePixelsFromTheCornersUnderTheEdit) {
  MarginNoteDialog dialog(nullptr, document, reading);
  dialog.show();
  for (QSize size : {dialog.size(), QSize(420, 260)}) {
    SCOPED_TRACE(size.width());
    dialog.resize(size);
    QAbstractButton* ok = dialog.button(kMarginNoteOk);
    QAbstractButton* cancel = dialog.button(kMarginNoteCancel);
    EXPECT_EQ(ok->geometry().left(), 5);
    EXPECT_EQ(ok->geometry().bottom(), size.height() - 6);
    EXPECT_EQ(cancel->geometry().right(), size.width() - 6);
    EXPECT_EQ(cancel->geometry().bottom(), size.height() - 6);
    EXPECT_EQ(dialog.edit()->geometry(), QRect(5, 5, size.width() - 10, ok->y() - 15));
  }
  EXPECT_EQ(dialog.objectName(), "MARGIN_NOTE");
  EXPECT_EQ(dialog.button(kMarginNoteOk)->text(), "OK");
}

}  // namespace
}  // namespace qm

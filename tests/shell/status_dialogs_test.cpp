// The two status boxes opened from the Help menu's commands and filled as a user would: the
// document box's figures for a new and a saved document, and the writing space box's facts,
// with the entry script typed and stored, the creator that cannot be edited, and the
// modification time that OK leaves to its second.
#include "shell/status_dialogs.h"
#include "files/options_file.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "commands/command_numbers.h"
#include "shell/file_commands.h"
#include "shell_fixture.h"
#include "support/document_bytes.h"
#include "store/structure_edits.h"
#include "store/timestamp_text.h"

namespace qm::testing {
namespace {

// Runs the command; once its modal box is up, `inside` sees it (and must close it). Gives
// false when no box came up.
template <typename Box>
bool with_box(QuillmarchMDIFrame& frame, int command, const std::function<void(Box&)>& inside) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<Box*>(modal)) {
      seen = true;
      inside(*box);
    } else if (modal != nullptr) {
      modal->close();
    }
  });
  frame.command(command);
  QApplication::processEvents();  // the timer, when no box came up
  return seen;
}

struct StatusTest : ShellTest {
  StatusTest() {
    qt_application();
    frame.show();
    document.make_new();
    frame.document_ready();
    root = document.spaces.root_index();
  }
  ~StatusTest() { qDeleteAll(frame.workspace()->subWindowList()); }

  // A map view whose selection is the space: the current writing space.
  void select(int16_t space) { open_fake(frame, commands::ViewKind::kMap, space); }

  int16_t root = -1;
};

TEST(StatusDialogs, TheDocumentBoxOfANewAndOfASavedDocument) {
  StatusTest t;
  const bool shown = with_box<STATUSX>(t.frame, commands::kDocumentStatus, [](STATUSX& box) {
    EXPECT_EQ(box.windowTitle(), "Status: Untitled");
    EXPECT_EQ(box.field(kStatusWritingSpaces), "0");
    EXPECT_EQ(box.field(kStatusLinks), "0");
    EXPECT_EQ(box.field(kStatusKeywords), "0");
    EXPECT_EQ(box.field(kStatusDocumentFile), "");
    EXPECT_EQ(box.field(kStatusDocumentSize), "");
    EXPECT_EQ(box.field(kStatusSettings), "");
    EXPECT_EQ(box.field(kStatusPoolInUse), "0%");
    EXPECT_EQ(box.field(kStatusPoolBlocks), "0");
    EXPECT_TRUE(box.field(kStatusDocumentMemory).endsWith(" meg"));
    box.button(kStatusOk)->click();
  });
  EXPECT_TRUE(shown);

  const int16_t quay = make_space(t.document, "Quay", {PlaceKind::LastChild, t.root});
  const int16_t tower = make_space(t.document, "Tower", {PlaceKind::LastChild, t.root});
  give_contents(t.document, quay, "Ropes and nets");
  ASSERT_TRUE(make_link(t.document, quay, tower, "Climb", "", -1, 0, 0, std::nullopt));
  ASSERT_TRUE(recolour_space(t.document, tower, 3));
  t.dialog_answers.push_back(t.path("harbour.qmw"));
  ASSERT_TRUE(save_as_command(t.frame));
  ASSERT_TRUE(write_options(options_path_for(t.document.path), t.document.options, t.document.html_export));

  const QString size = QString::asprintf("%.2f K", QFileInfo(t.path("harbour.qmw")).size() / 1024.0);
  EXPECT_TRUE(with_box<STATUSX>(t.frame, commands::kDocumentStatus, [&](STATUSX& box) {
    EXPECT_EQ(box.windowTitle(), "Status: harbour");
    EXPECT_EQ(box.field(kStatusWritingSpaces), "2");
    EXPECT_EQ(box.field(kStatusLinks), "1");
    EXPECT_EQ(box.field(kStatusKeywords), "1");
    EXPECT_EQ(box.field(kStatusDocumentFile), t.path("harbour.qmw"));
    EXPECT_EQ(box.field(kStatusDocumentSize), size);
    EXPECT_EQ(box.field(kStatusSettings), t.path("harbour.sni"));
    EXPECT_EQ(box.field(kStatusPoolBlocks), "1");
    save_grab(box, "status_document");
    box.button(kStatusOk)->click();
  }));
}

TEST(StatusDialogs, TheWritingSpaceBoxShowsItsFactsAndStoresOnlyTheEntryScript) {
  StatusTest t;
  const int16_t harbour = make_space(t.document, "Harbour", {PlaceKind::LastChild, t.root});
  const int16_t quay = make_space(t.document, "Quay", {PlaceKind::LastChild, harbour});
  const int16_t boat = make_space(t.document, "Boat", {PlaceKind::LastChild, quay});
  const int16_t field = make_space(t.document, "Field", {PlaceKind::LastChild, t.root});
  give_contents(t.document, harbour, "The harbour at dawn");
  give_contents(t.document, quay, "Ropes\tand nets");
  give_contents(t.document, boat, std::string(2048, 'o'));
  // Created (before anything refers to it) on the last second of 1999, modified at 14:07:09 on 6 May 2031.
  WritingSpace record = *t.document.spaces.space(harbour);
  record.id = *timestamp_of(1999, 12, 31, 23, 59, 59);
  record.modified = *timestamp_of(2031, 5, 6, 14, 7, 9);
  record.entry_script.set("go");
  t.document.spaces.put_space(harbour, record);
  ASSERT_TRUE(make_link(t.document, harbour, field, "Walk", "", -1, 0, 0, std::nullopt));
  ASSERT_TRUE(make_link(t.document, field, harbour, "Back", "", -1, 0, 0, std::nullopt));
  t.document.context.notifier.clear_changed();
  const WritingSpace before = *t.document.spaces.space(harbour);
  t.select(harbour);

  // Cancel, after typing, changes nothing.
  EXPECT_TRUE(with_box<WSTATUS>(t.frame, commands::kSpaceStatus, [](WSTATUS& box) {
    EXPECT_EQ(box.windowTitle(), "Information about: Harbour");
    EXPECT_EQ(box.field(kStatusCreated), "12/31/1999 11:59 pm");
    EXPECT_EQ(box.field(kStatusModified), "5/6/2031 2:07 pm");
    EXPECT_EQ(box.field(kStatusCreator), "SYSTEM");
    EXPECT_EQ(box.field(kStatusEntryScript), "go");
    EXPECT_EQ(box.field(kStatusSpacesImmediate), "1");
    EXPECT_EQ(box.field(kStatusSpacesTotal), "2");
    EXPECT_EQ(box.field(kStatusCharactersImmediate), "19");
    EXPECT_EQ(box.field(kStatusCharactersTotal), "2.03 K");  // (19 + 14 + 2048) / 1024
    EXPECT_EQ(box.field(kStatusWordsImmediate), "4");
    EXPECT_EQ(box.field(kStatusWordsTotal), "8");
    EXPECT_EQ(box.field(kStatusIncomingLinks), "1");
    EXPECT_EQ(box.field(kStatusOutgoingLinks), "1");
    save_grab(box, "status_writing_space");
    QLineEdit* script = box.edit(kStatusEntryScript);
    script->selectAll();
    type_text(script, "elsewhere");
    box.button(kStatusCancel)->click();
  }));
  EXPECT_EQ(*t.document.spaces.space(harbour), before);
  EXPECT_FALSE(t.document.changed());

  // OK without a change: the modification time keeps its seconds, nothing is marked changed.
  EXPECT_TRUE(with_box<WSTATUS>(t.frame, commands::kSpaceStatus, [](WSTATUS& box) { box.button(kStatusOk)->click(); }));
  EXPECT_EQ(*t.document.spaces.space(harbour), before);
  EXPECT_FALSE(t.document.changed());

  // The creator cannot be typed into; the entry script takes 21 characters.
  EXPECT_TRUE(with_box<WSTATUS>(t.frame, commands::kSpaceStatus, [](WSTATUS& box) {
    QLineEdit* creator = box.edit(kStatusCreator);
    EXPECT_TRUE(creator->isReadOnly());
    creator->setFocus();
    creator->selectAll();
    type_text(creator, "ME");
    EXPECT_EQ(creator->text(), "SYSTEM");
    QLineEdit* script = box.edit(kStatusEntryScript);
    script->setFocus();
    script->selectAll();
    type_text(script, "Into the harbour at dawn");
    EXPECT_EQ(script->text(), "Into the harbour at d");
    box.button(kStatusOk)->click();
  }));
  const WritingSpace after = *t.document.spaces.space(harbour);
  EXPECT_EQ(after.entry_script.str(), "Into the harbour at d");
  WritingSpace expected = before;
  expected.entry_script = after.entry_script;
  EXPECT_EQ(after, expected);  // identity, modification time and contents as they were
  EXPECT_EQ(t.document.spaces.index_of(before.identity()), harbour);
  EXPECT_TRUE(t.document.changed());
}

TEST(StatusDialogs, TheWritingSpaceBoxOpensForNoSpaceAndNotForTheTopSpace) {
  StatusTest t;
  const int16_t empty = make_space(t.document, "Empty", {PlaceKind::LastChild, t.root});
  t.select(t.root);
  EXPECT_FALSE(with_box<WSTATUS>(t.frame, commands::kSpaceStatus, [](WSTATUS& box) { box.reject(); }));
  t.select(empty);
  EXPECT_TRUE(with_box<WSTATUS>(t.frame, commands::kSpaceStatus, [](WSTATUS& box) {
    EXPECT_EQ(box.field(kStatusCharactersImmediate), "0");
    EXPECT_EQ(box.field(kStatusCharactersTotal), "0.00 K");
    EXPECT_EQ(box.field(kStatusWordsImmediate), "0");
    EXPECT_EQ(box.field(kStatusSpacesTotal), "0");
    box.button(kStatusOk)->click();
  }));
  close_document(t.frame);
  EXPECT_FALSE(with_box<WSTATUS>(t.frame, commands::kSpaceStatus, [](WSTATUS& box) { box.reject(); }));
  EXPECT_FALSE(with_box<STATUSX>(t.frame, commands::kDocumentStatus, [](STATUSX& box) { box.reject(); }));
}

}  // namespace
}  // namespace qm::testing

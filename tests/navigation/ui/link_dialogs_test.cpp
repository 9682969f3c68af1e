// The link browser and the link editor as a user drives them: the rows they list, Promote
// across another space's link, Follow, Delete, and the editor's OK, Cancel, Delete and
// Rename Path with its question.
#include "navigation/reading.h"
#include "store/document.h"
#include "store/structure_edits.h"
#include "navigation/ui/link_dialogs.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>

#include "support/qt_application.h"
#include "support/recording_services.h"

namespace qm {
namespace {

// Drives the link browser and the link editor by clicking their buttons directly, without running
// them modally, against a real document whose root holds four spaces. Each test puts its links in
// through link(), opens a dialog on a space or on a link's table index, works its controls, then
// compares the dialog's answer and the whole link table, flattened to one string by table(). The
// document is shared between a test's steps, so a second dialog sees the links the first one left
// behind.
class LinkDialogsTest : public ::testing::Test {
 protected:
  testing::RecordingServices services;
  Preferences preferences;
  // Built from references to the two members above, so it has to be declared after them.
  Document document{services, preferences};
  Reading reading;
  // Space indexes, filled by SetUp. They stay valid for a whole test because no test here adds or
  // deletes a space afterwards.
  int16_t source = -1, harbour = -1, tower = -1, other = -1;

  void SetUp() override {
    testing::qt_application();
    document.make_new();
    reading.start(services);
    int16_t root = document.spaces.root_index();
    source = make_space(document, "Quay", {PlaceKind::LastChild, root});
    harbour = make_space(document, "Harbour", {PlaceKind::LastChild, root});
    tower = make_space(document, "Tower", {PlaceKind::LastChild, root});
    other = make_space(document, "Field", {PlaceKind::LastChild, root});
  }
  void link(int16_t from, int16_t to, const std::string& path, const std::string& guard = "") {
    // A failed assertion leaves only this helper; the calling test goes on and then shows a
    // mismatch in its list or table.
    ASSERT_TRUE(make_link(document, from, to, path, guard, -1, 0, 0, std::nullopt));
  }
  // "source>destination path [guard]" per link in table order.
  std::string table() const {
    std::string out;
    for (int16_t i = 0; i < document.links.count(); ++i) {
      LinkRecord record;
      std::string path, guard;
      document.links.read(i, &record, &path, &guard);
      if (!out.empty()) out += ", ";
      // A link record names its ends by identity, so each is resolved to a current index before
      // its title can be read.
      out += document.spaces.title_of(document.spaces.index_of(record.source())) + ">" +
             document.spaces.title_of(document.spaces.index_of(record.destination())) + " " + path;
      if (!guard.empty()) out += " [" + guard + "]";
    }
    return out;
  }
};

TEST_F(LinkDialogsTest, BrowserListsTheSpacesLinksAndPromotesPastOtherSpacesLinks) {
  link(source, harbour, "Walk", "yes");
  // Placed between the two Quay links on purpose: Promote must then exchange table entries 0 and
  // 2, not two neighbours.
  link(other, tower, "Elsewhere");
  link(source, tower, "Climb", "~yes");
  LinkListBox box(nullptr, document, reading, source, nullptr);
  EXPECT_EQ(box.windowTitle(), QStringLiteral("Links from \"Quay\":"));
  ASSERT_EQ(box.list()->count(), 2);
  // The ">" mark: a plain word is true with the response "*", its negation is not.
  EXPECT_TRUE(box.list()->item(0)->text().startsWith(QStringLiteral(" >  Walk")));
  EXPECT_TRUE(box.list()->item(1)->text().startsWith(QStringLiteral("    Climb")));
  EXPECT_TRUE(box.list()->item(0)->text().contains(QStringLiteral("Harbour")));

  struct Buttons {
    int row;
    bool follow, promote, demote;
  };
  // Row -1 is no selection, which grays everything. With two rows, the first cannot go up and the
  // last cannot go down; Edit and Delete share Follow's expected state.
  for (const Buttons& b : {Buttons{-1, false, false, false}, Buttons{0, true, false, true}, Buttons{1, true, true, false}}) {
    SCOPED_TRACE(b.row);
    box.list()->setCurrentRow(b.row);
    EXPECT_EQ(box.button(kLinkFollowButton)->isEnabled(), b.follow);
    EXPECT_EQ(box.button(kLinkEditButton)->isEnabled(), b.follow);
    EXPECT_EQ(box.button(kLinkDeleteButton)->isEnabled(), b.follow);
    EXPECT_EQ(box.button(kLinkPromoteButton)->isEnabled(), b.promote);
    EXPECT_EQ(box.button(kLinkDemoteButton)->isEnabled(), b.demote);
  }

  box.list()->setCurrentRow(1);
  box.button(kLinkPromoteButton)->click();
  // Climb moves from entry 2 to 0 and Walk from 0 to 2, while Field's link keeps entry 1. The
  // selection goes along with the moved link, to row 0.
  EXPECT_EQ(table(), "Quay>Tower Climb [~yes], Field>Tower Elsewhere, Quay>Harbour Walk [yes]");
  EXPECT_EQ(box.list()->currentRow(), 0);
  EXPECT_TRUE(box.list()->item(0)->text().contains(QStringLiteral("Climb")));
  testing::save_grab(box, QStringLiteral("link_list_box"));

  box.button(kLinkFollowButton)->click();
  EXPECT_EQ(box.chosen_link(), 0);
  EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST_F(LinkDialogsTest, BrowserDeletesAndListsOnlyCandidatesWhenMarked) {
  link(source, harbour, "Walk");
  link(source, tower, "Climb");
  link(source, other, "Stroll");
  // One mark per link: Walk and Stroll are candidates, Climb is not, so row 1 of the marked list
  // is Stroll, the link at index 2.
  std::vector<uint8_t> marks = {1, 0, 1};
  {
    LinkListBox candidates(nullptr, document, reading, source, &marks);
    ASSERT_EQ(candidates.list()->count(), 2);
    EXPECT_TRUE(candidates.list()->item(1)->text().contains(QStringLiteral("Stroll")));
    candidates.button(kLinkDoneButton)->click();
    EXPECT_EQ(candidates.chosen_link(), -1);
  }
  LinkListBox box(nullptr, document, reading, source, nullptr);
  box.list()->setCurrentRow(1);
  box.button(kLinkDeleteButton)->click();
  EXPECT_EQ(table(), "Quay>Harbour Walk, Quay>Field Stroll");
  EXPECT_EQ(box.list()->count(), 2);
  // No space has index 999, so the call has to return at once; nothing in the test would close a
  // modal box.
  EXPECT_EQ(run_link_browser(nullptr, document, reading, 999), -1);
}

// The name field as a user leaves it: the text typed, then the focus gone.
void leave_with(QLineEdit* field, const QString& text) {
  // Setting the text from code does not emit editingFinished, so the signal is sent by hand.
  field->setText(text);
  emit field->editingFinished();
}

TEST_F(LinkDialogsTest, EditorButtons) {
  struct Row {
    const char* name;
    int button;
    bool yes;  // the answer to the rename question
    int result;
    const char* table;
    std::vector<std::string> questions;
  };
  // Delete leaves the table as it was: the editor only reports the wish and its caller removes the
  // link. A rename reports a change even when the question is answered no, and in neither rename
  // row does the typed guard reach the link.
  const std::vector<Row> rows = {
      {"ok", 1, false, kLinkEditorChanged, "Quay>Harbour Stroll [later], Quay>Tower Walk, Field>Tower Walk", {}},
      {"cancel", 2, false, kLinkEditorCancelled, "Quay>Harbour Walk, Quay>Tower Walk, Field>Tower Walk", {}},
      {"delete", kLinkDeleteButton, false, kLinkEditorDelete, "Quay>Harbour Walk, Quay>Tower Walk, Field>Tower Walk",
       {}},
      {"rename_yes", kLinkRenamePathButton, true, kLinkEditorChanged,
       "Quay>Harbour Stroll, Quay>Tower Stroll, Field>Tower Stroll", {"Rename path <Walk> to <Stroll> (3 links)?"}},
      {"rename_no", kLinkRenamePathButton, false, kLinkEditorChanged,
       "Quay>Harbour Walk, Quay>Tower Walk, Field>Tower Walk", {"Rename path <Walk> to <Stroll> (3 links)?"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row starts from the same three links, so index 0 is again Quay to Harbour. Recorded
    // questions would otherwise pile up from row to row.
    document.links.clear();
    services.questions.clear();
    link(source, harbour, "Walk");
    link(source, tower, "Walk");
    link(other, tower, "Walk");
    // The answer must be in place before the click, since the question is asked during it.
    services.yes_no_answers = {row.yes};
    LinkEditor editor(nullptr, document, 0, true);
    EXPECT_EQ(editor.findChild<QWidget*>(QStringLiteral("433"))->property("text").toString(), QStringLiteral("Quay"));
    EXPECT_EQ(editor.findChild<QWidget*>(QStringLiteral("434"))->property("text").toString(), QStringLiteral("Harbour"));
    EXPECT_FALSE(editor.button(kLinkRenamePathButton)->isEnabled());
    leave_with(editor.path_field(), QStringLiteral("walk"));
    // Letter case alone does not make another path.
    EXPECT_FALSE(editor.button(kLinkRenamePathButton)->isEnabled());
    editor.path_field()->setText(QStringLiteral("Stroll"));
    // The name is checked when the field loses the focus, not while it is typed.
    EXPECT_FALSE(editor.button(kLinkRenamePathButton)->isEnabled());
    emit editor.path_field()->editingFinished();
    EXPECT_TRUE(editor.button(kLinkRenamePathButton)->isEnabled());
    // Only the OK row expects this guard in the table, as "[later]".
    editor.guard_field()->setText(QStringLiteral("later"));
    // The rename question counts 3 links because the path is shared across spaces: two links leave
    // Quay and one leaves Field.
    editor.button(row.button)->click();
    EXPECT_EQ(editor.result_code(), row.result);
    EXPECT_EQ(table(), row.table);
    EXPECT_EQ(services.questions, row.questions);
  }
  // Opens on what the last row left, where the refused rename kept all three links named Walk.
  LinkEditor without_delete(nullptr, document, 0, false);
  // A character the display set cannot hold is refused; the set's own (here "é") go in.
  struct Typed {
    QString keys;
    QString field;
  };
  // Refusal is per character: omega is dropped while the "Ab" typed before it stays.
  for (const Typed& typed : {Typed{QStringLiteral("Ab\u03A9"), QStringLiteral("WalkAb")},
                             Typed{QStringLiteral("\u00E9\u20AC"), QStringLiteral("Walk\u00E9\u20AC")}}) {
    without_delete.path_field()->setText(QStringLiteral("Walk"));
    without_delete.path_field()->setCursorPosition(4);
    testing::type_text(without_delete.path_field(), typed.keys);
    EXPECT_EQ(without_delete.path_field()->text(), typed.field);
  }
  without_delete.guard_field()->clear();
  testing::type_text(without_delete.guard_field(), QStringLiteral("yes \u2192 no"));
  // The arrow alone is dropped, so the spaces on both sides of it remain and stand together.
  EXPECT_EQ(without_delete.guard_field()->text(), QStringLiteral("yes  no"));
  EXPECT_EQ(without_delete.button(kLinkDeleteButton), nullptr);
  // Index 50 is past the three links, and the answer is the same as for a cancelled editor.
  EXPECT_EQ(run_link_editor(nullptr, document, 50, true), kLinkEditorCancelled);
}

}  // namespace
}  // namespace qm

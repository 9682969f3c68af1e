// Deleting writing spaces from the desktop with text windows and maps open: the question asked
// only for a space with children, each of its answers, the root refused, the windows on the
// deleted spaces closed and every other window keeping the space it showed, by Clear, by the
// Delete key in a map and through the real dialog.
#include "shell/delete_commands.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "commands/command_numbers.h"
#include "desk_fixture.h"
#include "dialog_driving.h"

namespace qm::testing {
namespace {

namespace c = commands;

// Root > A, P (X (X1), Y), Q; links A -> P and X -> Q; text windows on A, X and Q; a map on Q
// (focus the root) and one on X1 (focus X).
struct DeleteTest : DeskTest {
  DeleteTest() {
    const int16_t a = space("A");
    const int16_t p = space("P");
    const int16_t x = space("X", p);
    space("X1", x);
    space("Y", p);
    const int16_t q = space("Q");
    give_text(a, "Alpha text");
    give_text(x, "Ex text");
    give_text(q, "Queen's own text");
    EXPECT_TRUE(make_link(document, a, p, "walk", "", -1, -1, 0, std::nullopt));
    EXPECT_TRUE(make_link(document, x, q, "walk", "", -1, -1, 0, std::nullopt));
    for (const char* title : {"A", "X", "Q"}) open_text(index_of(title));
    open_map(index_of("Q"));
    open_map(index_of("X1"));
  }
  // "source>destination" per link.
  std::string links() const {
    std::string out;
    for (int16_t i = 0; i < document.links.count(); ++i) {
      LinkRecord record;
      document.links.read(i, &record, nullptr, nullptr);
      if (!out.empty()) out += ", ";
      out += document.spaces.title_of(document.spaces.index_of(record.source())) + ">" +
             document.spaces.title_of(document.spaces.index_of(record.destination()));
    }
    return out;
  }
  // The tree as titles: "A P(X(X1) Y) Q" below the root.
  std::string tree(int16_t at = -1) const {
    if (at < 0) at = document.spaces.root_index();
    std::string out;
    for (int16_t child : document.spaces.children(at)) {
      if (!out.empty()) out += " ";
      out += document.spaces.title_of(child);
      if (!document.spaces.children(child).empty()) out += "(" + tree(child) + ")";
    }
    return out;
  }
};

const std::string kAllWindows = "T:A, T:X, T:Q, M:Untitled/Q, M:X/X1";

TEST(DeleteCommand, AsksOnlyForASpaceWithChildrenAndRepairsEveryWindow) {
  struct Case {
    const char* space;
    int answer;
    const char* asked;  // the title the question was asked for, "" when none was asked
    bool deleted;
    const char* tree;
    const char* links;
    std::string windows;
  };
  const Case cases[] = {
      // A leaf goes without a question; the windows after it keep their spaces, renumbered.
      {"A", kDeleteCancel, "", true, "P(X(X1) Y) Q", "X>Q", "T:X, T:Q, M:Untitled/Q, M:X/X1"},
      {"P", kDeleteCancel, "P", false, "A P(X(X1) Y) Q", "A>P, X>Q", kAllWindows},
      // The children go, in order, to the end of the parent's list; their link is kept. The
      // windows inside the space close.
      {"P", kDeleteSpaceOnly, "P", true, "A Q X(X1) Y", "X>Q", "T:A, T:Q, M:Untitled/Q"},
      {"P", kDeleteWithContents, "P", true, "A Q", "", "T:A, T:Q, M:Untitled/Q"},
      {"X1", kDeleteCancel, "", true, "A P(X Y) Q", "A>P, X>Q", "T:A, T:X, T:Q, M:Untitled/Q, M:X/-"},
      {"Untitled", kDeleteWithContents, "", false, "A P(X(X1) Y) Q", "A>P, X>Q", kAllWindows},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.space) + " answered " + std::to_string(row.answer));
    DeleteTest t;
    std::string asked;
    const bool deleted = delete_space_command(t.frame, t.index_of(row.space), [&](QWidget*, const QString& title) {
      asked = title.toStdString();
      return row.answer;
    });
    DeskTest::settle();
    EXPECT_EQ(deleted, row.deleted);
    EXPECT_EQ(asked, row.asked);
    EXPECT_EQ(t.tree(), row.tree);
    EXPECT_EQ(t.links(), row.links);
    EXPECT_EQ(t.shown_windows(), row.windows);
    EXPECT_EQ(t.document.spaces.check_invariants(), "");
    // The text window on Q shows Q's own text whatever moved around it.
    if (BookFrameClass* on_q = as_text_window(t.frame.text_window_for(t.index_of("Q")))) {
      const TextPaneState shown = on_q->pane()->state();
      ASSERT_FALSE(shown.text.empty());
      EXPECT_EQ(std::string(shown.text.begin(), shown.text.end() - 1), "Queen's own text");
    } else {
      ADD_FAILURE() << "the window on Q closed";
    }
  }
}

TEST(DeleteCommand, TheAnsweredSpaceIsDeletedEvenWhenIndexesShiftedDuringTheQuestion) {
  DeleteTest t;
  delete_space_command(t.frame, t.index_of("P"), [&](QWidget*, const QString&) {
    EXPECT_TRUE(delete_space(t.document, t.index_of("A"), false).done);  // A space before P goes
    return kDeleteWithContents;
  });
  DeskTest::settle();
  EXPECT_EQ(t.tree(), "Q");
  EXPECT_EQ(t.document.spaces.check_invariants(), "");
}

TEST(DeleteCommand, TheRootIsRefusedWithoutAQuestion) {
  DeleteTest t;
  bool asked = false;
  delete_space_command(t.frame, t.document.spaces.root_index(), [&](QWidget*, const QString&) {
    asked = true;
    return kDeleteWithContents;
  });
  EXPECT_FALSE(asked);
  EXPECT_NE(t.services.alert_dump().find("cannot be deleted"), std::string::npos) << t.services.alert_dump();
}

TEST(DeleteCommand, ClearInAMapAsksThroughTheDialogAndTheMapKeepsItsSpaces) {
  DeleteTest t;
  MapFrameClass* map = t.open_map(t.index_of("P"));
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(t.frame.current_view(), map->window());
  ASSERT_EQ(map->selected(), t.index_of("P"));
  QString caption;
  std::vector<QString> buttons;
  when_modal([&](QWidget* dialog) {
    caption = dialog->windowTitle();
    for (int number : {kDeleteSpaceOnly, kDeleteWithContents, kDeleteCancel}) {
      if (auto* button = dialog->findChild<QAbstractButton*>(QString::number(number))) buttons.push_back(button->text());
    }
    save_grab(*dialog, "delete_dialog");
    click(dialog, kDeleteSpaceOnly);
  });
  t.frame.command(c::kClear);
  DeskTest::settle();
  EXPECT_EQ(caption, "Delete: P");
  EXPECT_EQ(buttons, (std::vector<QString>{"Delete writing space", "Delete space and spaces it contains", "Cancel"}));
  EXPECT_EQ(t.tree(), "A Q X(X1) Y");
  // The map's selection is gone with P; its focus is still the root.
  EXPECT_EQ(t.shown_windows(), "T:A, T:Q, M:Untitled/Q, M:Untitled/-");
}

TEST(DeleteCommand, TheDeleteKeyInAMapDeletesItsSelectedLeafAtOnce) {
  DeleteTest t;
  MapFrameClass* map = t.open_map(t.index_of("A"));
  ASSERT_NE(map, nullptr);
  map->pane()->setFocus();
  QTest::keyClick(map->pane(), Qt::Key_Delete);
  DeskTest::settle();
  EXPECT_EQ(t.tree(), "P(X(X1) Y) Q");
  EXPECT_EQ(t.shown_windows(), "T:X, T:Q, M:Untitled/Q, M:X/X1, M:Untitled/-");
}

TEST(DeleteCommand, ClearWithATextWindowAsTheTargetNeverDeletesItsSpace) {
  DeleteTest t;
  t.frame.workspace()->setActiveSubWindow(t.frame.text_window_for(t.index_of("A")));
  QApplication::processEvents();
  ASSERT_EQ(t.frame.current_view(), nullptr);
  t.frame.command(c::kClear);
  DeskTest::settle();
  EXPECT_EQ(t.tree(), "A P(X(X1) Y) Q");
  EXPECT_EQ(t.shown_windows(), kAllWindows);
}

}  // namespace
}  // namespace qm::testing

/*
 * Checks the decisions made before a view or text window opens: its caption, its focus and
 * selected space, whether the command is allowed, and whether links are shown at first. The
 * functions take the document and indices and return plain values, so no window is needed. The
 * tests build a small tree and compare results row by row.
 */
#include "views/view_opening.h"

#include <gtest/gtest.h>

#include "views/map_fixture.h"

namespace qm {
namespace {

TEST_F(ViewDocumentTest, CaptionsAndWhereAViewOpens) {
  const int16_t a = child("A", root());
  const int16_t a1 = child("A1", a);
  EXPECT_EQ(initial_view_caption(ViewKind::kMap, "Story"), "Quillmarch Map");
  EXPECT_EQ(initial_view_caption(ViewKind::kChart, "Story"), "Chart: Story");
  EXPECT_EQ(initial_view_caption(ViewKind::kOutline, "Story"), "Outline: Story");
  EXPECT_EQ(initial_view_caption(ViewKind::kTreemap, "Story"), "Treemap of Story");
  EXPECT_EQ(view_caption(ViewKind::kMap, document.spaces, root()), "Quillmarch Map: Story");
  EXPECT_EQ(view_caption(ViewKind::kTreemap, document.spaces, a1), "Treemap: A1");
  // No space has index 99, so there is no caption at all rather than an empty one.
  EXPECT_EQ(view_caption(ViewKind::kChart, document.spaces, 99), std::nullopt);

  struct Row {
    ViewKind kind;
    int16_t given, current;
    int16_t focus, selected;
  };
  const Row rows[] = {
      {ViewKind::kMap, a, -1, root(), a},
      {ViewKind::kMap, a1, root(), a, a1},
      {ViewKind::kMap, -1, a1, a, a1},
      {ViewKind::kMap, -1, -1, root(), root()},    // the root is its own parent
      {ViewKind::kChart, -1, -1, 0, 0},            // space 0
      {ViewKind::kOutline, 77, a, root(), a},      // a bad index counts as none
      {ViewKind::kTreemap, a, -1, a, a},
  };
  for (const Row& row : rows) {
    // A valid given space wins over the current one. A map focuses on the parent and selects the
    // space: given A1 with the root current, the focus is A and the selection A1. A treemap
    // focuses on the space itself.
    const ViewSpaces spaces = opening_spaces(row.kind, document.spaces, row.given, row.current);
    EXPECT_EQ(spaces.focus, row.focus) << static_cast<int>(row.kind) << " " << row.given;
    EXPECT_EQ(spaces.selected, row.selected) << static_cast<int>(row.kind) << " " << row.given;
  }
}

// The answer depends on both the view and the command: 501 is refused in a chart but allowed in a
// map, and 303 the other way round. With views on, every row is allowed.
TEST_F(ViewDocumentTest, OpenCommandsWhileViewsIsOffAndTextWindows) {
  struct Row {
    ViewKind in;
    int command;
    bool allowed;
  };
  const Row rows[] = {
      {ViewKind::kMap, 220, false},     {ViewKind::kTreemap, 220, false}, {ViewKind::kChart, 501, false},
      {ViewKind::kOutline, 501, false}, {ViewKind::kMap, 501, true},      {ViewKind::kMap, 303, false},
      {ViewKind::kChart, 303, true},    {ViewKind::kMap, 302, true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(open_command_allowed(row.in, row.command, false), row.allowed) << row.command;
    EXPECT_TRUE(open_command_allowed(row.in, row.command, true));
  }

  // This must run before A is made: while the root stands alone the user is asked to create a
  // space. Afterwards the same call gives no alert and no space.
  EXPECT_EQ(text_window_opening(document.spaces, root()).alert, "Please create a writing space.");
  const int16_t a = child("A", root());
  EXPECT_EQ(text_window_opening(document.spaces, -1).alert, "Please select a writing space.");
  const TextWindowOpening on_root = text_window_opening(document.spaces, root());
  EXPECT_EQ(on_root.space, -1);
  EXPECT_EQ(on_root.alert, std::nullopt);
  EXPECT_EQ(text_window_opening(document.spaces, a).space, a);
}

TEST_F(ViewDocumentTest, ShowLinksUnlessMoreThan75JoinChildren) {
  const int16_t focus = child("F", root());
  const int16_t a = child("A", focus);
  const int16_t b = child("B", focus);
  const int16_t outside = child("X", root());
  // Repeated links between the same pair count one by one, giving 75, which is still shown. The
  // ten links to X do not count because X is not a child of F. One more, in the other direction,
  // makes 76 and hides them.
  for (int i = 0; i < 75; ++i) link(a, b);
  for (int i = 0; i < 10; ++i) link(a, outside);
  EXPECT_EQ(links_between_children(document, focus), 75);
  EXPECT_TRUE(show_links_for_focus(document, focus));
  link(b, a);
  EXPECT_FALSE(show_links_for_focus(document, focus));
  EXPECT_TRUE(show_links_for_focus(document, root()));  // in the root's map none joins two of its children
}

}  // namespace
}  // namespace qm

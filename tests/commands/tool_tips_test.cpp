// The status texts: tips by control number (none below 100 or for numbers the table lacks)
// and the views' hints.
#include "commands/tool_tips.h"

#include <gtest/gtest.h>

namespace qm::commands {
namespace {

// Looks up tips by control number and composes the views' hints, comparing whole strings. A number
// without a tip gives an empty text and no error, be it negative, below 100 or in a gap such as
// 423.
TEST(ToolTips, TipsByControlNumber) {
  struct Row {
    int control;
    std::string_view tip;
  };
  const Row rows[] = {
      {102, "Return to the previous writing space"},
      {142, "Hide the ruler"},
      {205, "Texture meter"},
      {268, "Select text color"},
      {270, "Create tool: create new writing spaces"},
      {313, "Select first writing space inside this space"},
      {415, "Place (or remove) a bookmark"},
      {429, "Color tool: set the color of the selected writing space"},
      {502, "Broaden focus"},
      {1, ""},
      {99, ""},
      {100, ""},
      {423, ""},
      {503, ""},
      {-5, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(tool_tip(row.control), row.tip) << row.control;
}

// The title comes first, then a colon, a blank and the action.
TEST(ToolTips, ViewHintsCarryTheTitle) {
  EXPECT_EQ(view_hint(ViewHint::kOpenTextWindow, "Hall"), "Hall: Double-click to open text window");
  EXPECT_EQ(view_hint(ViewHint::kFocusInside, "Hall"), "Hall: Double-click to focus inside this space");
  EXPECT_EQ(view_hint(ViewHint::kViewLinks, "Hall"), "Hall: Click to view links");
  // This kind has no action to name, so the title stands alone, without the colon.
  EXPECT_EQ(view_hint(ViewHint::kTitle, "Hall"), "Hall");
}

}  // namespace
}  // namespace qm::commands

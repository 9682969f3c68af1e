// The command target and the current writing space over the shell's window states, and the
// colour range of the command numbers.
#include "commands/command_target.h"

#include <gtest/gtest.h>

#include "commands/command_numbers.h"

namespace qm::commands {
namespace {

// Runs tables of window states through the three target functions, then checks the navigate tool's
// modifier steps and the colour command numbers. Each row of the first table holds one TargetState
// and three expected answers, so target, space and below-top flag are judged on the same state.
// The target can stay kCurrentView while the space is -1, because the choice of window does not
// depend on a usable selection.
TEST(CommandTarget, ViewFirstThenTextWindowAndOnlyRealIndexes) {
  struct Row {
    const char* name;
    TargetState state;
    CommandTarget target;
    int16_t space;
    bool below_top;
  };
  auto loaded = [](ViewKind view, int16_t selection, bool text, int16_t text_space) {
    TargetState state;
    state.document_loaded = true;
    // Four spaces make 0 to 3 the real indexes: a selection of 3 comes back as it is, 4 comes back
    // as -1.
    state.space_count = 4;
    state.current_view = view;
    state.view_selection = selection;
    state.has_text_window = text;
    state.text_window_space = text_space;
    return state;
  };
  TargetState unloaded = loaded(ViewKind::kMap, 2, false, -1);
  // The selection stays at 2, so the expected -1 comes from the loaded flag alone.
  unloaded.document_loaded = false;
  TargetState other_top = loaded(ViewKind::kOutline, 0, false, -1);
  // With the top at index 1, a selection of 0 is an ordinary space and counts as below the top.
  other_top.top_space = 1;
  const Row rows[] = {
      {"nothing open", TargetState{}, CommandTarget::kNone, -1, false},
      {"map view", loaded(ViewKind::kMap, 2, false, -1), CommandTarget::kCurrentView, 2, true},
      {"view before text window", loaded(ViewKind::kTreemap, 1, true, 3),
       CommandTarget::kCurrentView, 1, true},
      {"text window alone", loaded(ViewKind::kNone, 1, true, 3), CommandTarget::kTextWindow, 3,
       true},
      {"a text window kind is no current view", loaded(ViewKind::kTextWindow, 1, true, 3),
       CommandTarget::kTextWindow, 3, true},
      {"view without selection", loaded(ViewKind::kChart, -1, true, 3),
       CommandTarget::kCurrentView, -1, false},
      {"last index", loaded(ViewKind::kMap, 3, false, -1), CommandTarget::kCurrentView, 3, true},
      {"one past the last index", loaded(ViewKind::kMap, 4, false, -1),
       CommandTarget::kCurrentView, -1, false},
      {"top space", loaded(ViewKind::kMap, 0, false, -1), CommandTarget::kCurrentView, 0, false},
      {"the top space is the tree's, not index 0", other_top, CommandTarget::kCurrentView, 0,
       true},
      {"no document loaded", unloaded, CommandTarget::kCurrentView, -1, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(command_target(row.state), row.target) << row.name;
    EXPECT_EQ(current_writing_space(row.state), row.space) << row.name;
    EXPECT_EQ(has_current_space_below_top(row.state), row.below_top) << row.name;
  }
}

TEST(CommandTarget, NavigateToolStepByModifiers) {
  EXPECT_EQ(navigate_step(false, false), NavigateStep::kFollow);
  EXPECT_EQ(navigate_step(true, false), NavigateStep::kBack);
  EXPECT_EQ(navigate_step(false, true), NavigateStep::kLinkList);
  // With both modifiers set the first one decides, so the link list needs the second modifier
  // alone.
  EXPECT_EQ(navigate_step(true, true), NavigateStep::kBack);
}

TEST(CommandNumbers, ColourCommandsAreTheUnnamedNumbersFrom260To8999) {
  struct Row {
    int number;
    bool colour;
    int index;
  };
  const Row rows[] = {
      {259, false, 0},          {kColourless, true, -1}, {kFirstColour, true, 0},
      {268, true, 7},           {269, true, 8},          {kCreateTool, false, 0},
      {kNewMapView, false, 0},  {kSelectionTool, false, 0}, {kColourTool, false, 0},
      {kToolPalette, false, 0}, {kStatusBar, false, 0},  {kRoadmap, false, 0},
      {1000, true, 739},        {8999, true, 8738},      {kFirstWorkspaceWindow, false, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(is_colour_command(row.number), row.colour) << row.number;
    // Rows that are no colour hold a filler index of 0, which is not compared.
    if (row.colour) {
      // The index is the number minus 261: 268 gives 7, 8999 gives 8738, and kColourless gives -1.
      EXPECT_EQ(colour_index(row.number), row.index) << row.number;
    }
  }
}

}  // namespace
}  // namespace qm::commands

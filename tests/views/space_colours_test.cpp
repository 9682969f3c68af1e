/*
 * Checks how keywords give a space its colour, how numbered commands set or clear it, and when
 * text on a fill is white.
 */
#include "views/space_colours.h"

#include <gtest/gtest.h>

#include "views/map_fixture.h"

namespace qm {
namespace {

TEST_F(ViewDocumentTest, SpaceColoursAndColourCommands) {
  const int16_t a = child("A", root());
  const int16_t b = child("B", root());
  EXPECT_EQ(space_colour(document, a), document.options.colours[ColourRole::Title]);
  give("red", b);
  give("blue", b);
  EXPECT_EQ(space_colour(document, b), (Colour{0, 0, 255}));  // table order, not assignment order
  EXPECT_EQ(title_strip_fill(document, b, true), document.options.colours[ColourRole::SelectedTitle]);

  struct Row {
    int command;
    bool applied;
    std::optional<int> colour;
  };
  // The rows run in order on one space, each starting from the colour the last one left. The
  // colours set are the command minus 261, as 266 - 261 = 5; 259 and 269 change nothing, and 260
  // clears.
  const Row rows[] = {
      {266, true, 5},           // red: the keyword is created
      {262, true, 1},           // blue replaces it
      {268, true, 7},           // grey
      {259, false, 7},          {269, false, 7},
      {260, true, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(apply_colour_command(document, a, row.command), row.applied) << row.command;
    EXPECT_EQ(space_colour_number(document, a), row.colour) << row.command;
  }
  // 263 lies between the accepted 262 and 266, yet the root refuses it and stays without a colour.
  EXPECT_FALSE(apply_colour_command(document, root(), 263));
  EXPECT_EQ(space_colour_number(document, root()), std::nullopt);
  EXPECT_EQ(space_colour_number(document, b), 1);
}

// One step of red flips each answer: channel sums 380 and 381 in the first pair, 479 and 480 in
// the second.
TEST(SpaceColoursTest, TextColoursOnAFill) {
  EXPECT_TRUE(title_text_white({126, 127, 127}));
  EXPECT_FALSE(title_text_white({127, 127, 127}));
  EXPECT_TRUE(text_white_on({159, 160, 160}));
  EXPECT_FALSE(text_white_on({160, 160, 160}));
}

}  // namespace
}  // namespace qm

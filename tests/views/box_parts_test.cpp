/*
 * Checks the threshold arithmetic behind a box's title strip, shadow and empty slot, with rows
 * placed on both sides of a limit, so that a rule moved by one pixel shows up.
 */
#include "views/box_parts.h"

#include <gtest/gtest.h>


namespace qm {
namespace {

TEST(BoxPartsTest, TitleStripsFontsShadowsAndTheEmptySlot) {
  const std::pair<int, int> fonts[] = {{40, 36}, {36, 36}, {35, 24}, {24, 24}, {23, 12}, {12, 12},
                                       {11, 10}, {8, 10},  {7, 6},   {0, 6}};
  for (auto [strip, height] : fonts) EXPECT_EQ(label_font_height(strip), height) << strip;

  // At 10 the title is put in Latin-1 capitals, 0xE9 turning into 0xC9, but 0xF7 is the division
  // sign and must stay; at 11 nothing changes.
  EXPECT_EQ(strip_title("Caf\xE9 \xF7 x", 10), "CAF\xC9 \xF7 X");
  EXPECT_EQ(strip_title("Caf\xE9", 11), "Caf\xE9");
  EXPECT_FALSE(title_fits_strip(100, 7));  // 7 pixels high: no title inside the box
  EXPECT_TRUE(title_fits_strip(33, 8));
  EXPECT_FALSE(title_fits_strip(32, 8));

  struct Shadow {
    int width, height, limit, depth;
  };
  const Shadow shadows[] = {{84, 42, 1, 1}, {84, 42, 30, 21}, {3, 2, 2, 0}, {14, 6, 2, 2}};
  for (const Shadow& s : shadows) EXPECT_EQ(shadow_depth(s.width, s.height, s.limit), s.depth);
  // The limit is one more than the full 512s in the length, 2000 giving 3 + 1 = 4, but a strip of
  // 3 holds it to 1.
  const std::tuple<int32_t, int, int> limits[] = {{0, 14, 1}, {511, 14, 1}, {512, 14, 2}, {2000, 14, 4}, {2000, 3, 1}};
  for (auto [length, strip, limit] : limits) EXPECT_EQ(map_shadow_limit(length, strip), limit) << length;
  EXPECT_EQ(shadow_figure({0, 0, 10, 5}, 2),
            (std::array<MapPoint, 6>{{{2, 5}, {2, 7}, {12, 7}, {12, 2}, {10, 2}, {10, 5}}}));

  EXPECT_TRUE(empty_slot({0, 0, 84, 42}).cross_line);
  EXPECT_EQ(empty_slot({0, 0, 84, 42}).cross_y, 10);
  EXPECT_FALSE(empty_slot({0, 0, 14, 6}).cross_line);   // d = 1
  EXPECT_FALSE(empty_slot({0, 0, 200, 42}).cross_line);  // more than three times as wide
  EXPECT_EQ(empty_slot({0, 100, 200, 200}).cross_y, 116);  // d at most 16
}

}  // namespace
}  // namespace qm

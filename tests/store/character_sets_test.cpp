#include "store/character_sets.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(CharacterSets, TranslatesBetweenStoredAndDisplay) {
  const auto& sets = CharacterSets::standard();
  struct Row {
    uint8_t stored;
    uint8_t display;
  };
  // Stored -> display, and back.
  const Row pairs[] = {{0x80, 0xC4}, {0xA5, 0xB4}, {0xCA, 0xA0}, {0xD2, 0x93}, {0xFE, 0xFD}, {'A', 'A'}, {13, 13}};
  for (auto row : pairs) {
    EXPECT_EQ(sets.to_display(row.stored), row.display) << int(row.stored);
    EXPECT_EQ(sets.to_stored(row.display), row.stored) << int(row.display);
  }
  // Stored AB's display form B4 was already taken by A5, so AB stays AB when shown.
  EXPECT_EQ(sets.to_display(0xAB), 0xAB);
  // Display codes no pair names keep their value when stored.
  EXPECT_EQ(sets.to_stored(0x95), 0x95);
  EXPECT_EQ(sets.to_stored(0xD7), 0xD7);
}

TEST(CharacterSets, NamedCodesSurviveTheRoundTrip) {
  const auto& sets = CharacterSets::standard();
  int changed = 0;
  for (int code = 0; code < 256; ++code) {
    uint8_t shown = sets.to_display(static_cast<uint8_t>(code));
    if (shown != code) {
      ++changed;
      EXPECT_EQ(sets.to_stored(shown), code);
    }
  }
  EXPECT_EQ(changed, 110);
  EXPECT_EQ(sets.to_display(std::string("\x80\x8E" "t\xE9", 4)), "\xC4\xE9t\xAF");
}

}  // namespace
}  // namespace qm

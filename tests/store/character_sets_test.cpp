#include "store/character_sets.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// Every display byte has one character, written as UTF-8 and read back as the same byte by both
// ways in; the five codes the code page leaves undefined are the controls of the same number.
TEST(DisplaySet, EveryByteHasOneCharacterAndComesBack) {
  const struct {
    uint8_t display;
    char32_t unicode;
    std::string utf8;
  } rows[] = {
      {'A', U'A', "A"},           {0x80, 0x20AC, "\xE2\x82\xAC"}, {0x81, 0x0081, "\xC2\x81"},
      {0x9D, 0x009D, "\xC2\x9D"}, {0x92, 0x2019, "\xE2\x80\x99"}, {0x9F, 0x0178, "\xC5\xB8"},
      {0xA0, 0x00A0, "\xC2\xA0"}, {0xFF, 0x00FF, "\xC3\xBF"},
  };
  for (const auto& row : rows) {
    const std::string display(1, static_cast<char>(row.display));
    EXPECT_EQ(windows_1252_char(row.display), row.unicode) << int(row.display);
    EXPECT_EQ(windows_1252_byte(row.unicode), row.display) << int(row.display);
    EXPECT_EQ(windows_1252_to_utf8(display), row.utf8) << int(row.display);
  }
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  const std::string utf8 = windows_1252_to_utf8(all);
  EXPECT_TRUE(is_valid_utf8(utf8));
  int unmapped = 0;
  EXPECT_EQ(display_text_from_utf8(utf8, &unmapped), all);
  EXPECT_EQ(unmapped, 0);
  EXPECT_EQ(typed_display_text(utf8), all);
  // Stored text is shown through the stored-to-display table.
  EXPECT_EQ(stored_to_utf8(std::string_view("\x80\x8E", 2)), "\xC3\x84\xC3\xA9");
}

// The one rule for a character the display set cannot hold: text from outside (a file, the
// clipboard, a terminal argument) has it replaced by "?" and counted; text a person types is
// refused whole. A byte that starts no UTF-8 sequence stands for itself from outside.
TEST(DisplaySet, ACharacterTheSetCannotHoldIsReplacedFromOutsideAndRefusedWhenTyped) {
  const struct {
    std::string utf8;
    std::string outside;
    int replaced;
    std::optional<std::string> typed;
  } rows[] = {
      {"", "", 0, ""},
      {"plain", "plain", 0, "plain"},
      {"caf\xC3\xA9", "caf\xE9", 0, "caf\xE9"},
      {"\xE2\x82\xAC and \xE2\x80\x9Cquoted\xE2\x80\x9D", "\x80 and \x93quoted\x94", 0, "\x80 and \x93quoted\x94"},
      {"\xC2\x8D", "\x8D", 0, "\x8D"},                          // undefined in the code page: held as its number
      {"a\xE2\x86\x92" "b", "a?b", 1, std::nullopt},           // an arrow
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "??", 2, std::nullopt}, // four bytes make one character
      {"\xC4\x80", "?", 1, std::nullopt},                       // U+0100, just past Latin-1
      {"caf\xE9", "caf\xE9", 0, std::nullopt},                  // not UTF-8: the byte stands for itself
      {"\xC3", "\xC3", 0, std::nullopt},                        // cut short
      {"\xC0\xAF", "\xC0\xAF", 0, std::nullopt},                // overlong
      {"\xED\xA0\x80", "\xED\xA0\x80", 0, std::nullopt},        // a surrogate
      {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80", 0, std::nullopt},// past U+10FFFF
  };
  for (const auto& row : rows) {
    int replaced = 0;
    EXPECT_EQ(display_text_from_utf8(row.utf8, &replaced), row.outside) << row.utf8;
    EXPECT_EQ(replaced, row.replaced) << row.utf8;
    EXPECT_EQ(typed_display_text(row.utf8), row.typed) << row.utf8;
  }
}

TEST(DisplaySet, UpperCase) {
  const struct {
    uint8_t in;
    uint8_t out;
  } cases[] = {
      {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {0xE9, 0xC9}, {0xE0, 0xC0}, {0xFE, 0xDE},
      {0xF7, 0xF7},  // the division sign has no capital
      {0xFF, 0x9F}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xDF, 0xDF}, {0xB5, 0xB5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(display_upper_char(c.in), c.out) << int(c.in);
    EXPECT_EQ(display_upper_map()[c.in], c.out) << int(c.in);
    EXPECT_EQ(display_upper(std::string(1, static_cast<char>(c.in))), std::string(1, static_cast<char>(c.out)));
  }
}

}  // namespace
}  // namespace qm

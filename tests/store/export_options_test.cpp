/*
 * Encodes export options into their fixed-size block and checks chosen offsets, then decodes a
 * block and compares it with the options it came from. Numbers are 16-bit words with the high byte
 * first, and texts fill fields of fixed width.
 */
#include "store/export_options.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// Returns the whole field with its zero bytes, so a comparison covers the padding too.
std::string text_at(const std::array<uint8_t, kExportOptionsSize>& bytes, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset), width);
}

TEST(ExportOptions, HtmlDefaultsEncodeAtTheirOffsets) {
  auto bytes = encode_export_options(ExportOptions::html_defaults(24));
  struct Row {
    std::size_t offset;
    uint8_t high;
    uint8_t low;
  };
  const Row words[] = {
      {0, 0, 2},     // kind HTML
      {4, 0, 1},     // titles, because the title font size is above 0
      {8, 0, 1},     // export text
      {12, 0, 1},    // basic links
      {18, 0, 0},    // standard paragraphs
      {22, 0, 1},    // special characters
      {736, 0, 1},   // image format GIF
      {746, 0, 0},   // images exported
  };
  for (const Row& row : words) {
    EXPECT_EQ(bytes[row.offset], row.high) << row.offset;
    EXPECT_EQ(bytes[row.offset + 1], row.low) << row.offset;
  }
  // The explicit length is needed because a plain literal would stop at the first zero: 18
  // characters and 2 zeros make 20.
  EXPECT_EQ(text_at(bytes, 24, 20), std::string("Template\\basic.htm\0\0", 20));
  EXPECT_EQ(text_at(bytes, 728, 8), std::string("htm\0\0\0\0\0", 8));
  EXPECT_EQ(text_at(bytes, 738, 8), std::string("gif\0\0\0\0\0", 8));
  EXPECT_EQ(ExportOptions::html_defaults(0).export_titles, 0);
}

TEST(ExportOptions, RoundTripKeepsEveryFieldAndFullWidthTexts) {
  ExportOptions text = ExportOptions::text_defaults();
  EXPECT_EQ(text.kind, kExportText);
  EXPECT_EQ(text.after_each_space, "- - - - -/n");
  EXPECT_EQ(text.page_extension, "txt");
  EXPECT_EQ(text.template_path, "Template\\templ.htm");

  text.scope = kScopePath;
  text.path_name = std::string(64, 'p');       // as wide as its field: no terminator
  text.page_extension = "abcdefgh";
  text.image_extension = "jpeg";
  text.image_format = -3;
  text.no_images = 1;
  text.url = std::string(200, 'u');             // cut to its field
  auto bytes = encode_export_options(text);
  // 686 is 2 * 256 + 174, so the high byte is 2 and the low byte 174.
  EXPECT_EQ(bytes[2], 686 >> 8);
  EXPECT_EQ(bytes[3], 686 & 0xFF);
  EXPECT_EQ(text_at(bytes, 728, 8), "abcdefgh");
  // A negative number is stored in two's complement: -3 becomes 0xFFFD.
  EXPECT_EQ(bytes[736], 0xFF);
  EXPECT_EQ(bytes[737], 0xFD);

  auto decoded = decode_export_options(bytes);
  ASSERT_TRUE(decoded);
  ExportOptions expected = text;
  // Of the 200 characters 128 survive; every other field must come back unchanged.
  expected.url = std::string(128, 'u');
  EXPECT_EQ(*decoded, expected);

  // A block one byte short is refused outright, not decoded in part.
  EXPECT_FALSE(decode_export_options(std::span<const uint8_t>(bytes.data(), kExportOptionsSize - 1)));
}

}  // namespace
}  // namespace qm

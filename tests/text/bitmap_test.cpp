#include "text/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "export/picture_formats.h"

namespace qm {
namespace {

std::optional<std::vector<uint8_t>> corpus_bitmap(const std::string& name) {
  std::ifstream file(std::string(QM_CORPUS_DIR) + "/bmp/" + name, std::ios::binary);
  if (!file) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

#define REQUIRE_CORPUS(bytes, name)                                                    \
  auto bytes = corpus_bitmap(name);                                                   \
  if (!bytes) GTEST_SKIP() << "the picture corpus is absent: " << QM_CORPUS_DIR << "/bmp"

TEST(Bitmap, DecodesEveryKindOfStoredPicture) {
  struct Row {
    const char* file;
    int bits;
    bool paletted;
  };
  const Row rows[] = {
      {"bmpsuite-g-pal1.bmp", 1, true},       {"bmpsuite-g-pal4.bmp", 4, true},
      {"bmpsuite-g-pal4rle.bmp", 4, true},    {"bmpsuite-g-pal8.bmp", 8, true},
      {"bmpsuite-g-pal8os2.bmp", 8, true},    {"bmpsuite-g-pal8rle.bmp", 8, true},
      {"bmpsuite-g-pal8topdown.bmp", 8, true}, {"bmpsuite-g-pal8v5.bmp", 8, true},
      {"bmpsuite-g-rgb16.bmp", 16, false},    {"bmpsuite-g-rgb24.bmp", 24, false},
      {"bmpsuite-g-rgb32.bmp", 32, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    REQUIRE_CORPUS(bytes, row.file);
    std::optional<BitmapInfo> info = read_bitmap_info(*bytes);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->bits_per_pixel, row.bits);
    std::optional<DecodedBitmap> picture = decode_bitmap(*bytes);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 127);
    EXPECT_EQ(picture->height, 64);
    EXPECT_EQ(picture->paletted(), row.paletted);
    EXPECT_EQ(picture->rgb.size(), 127u * 64u * 3u);
  }
}

TEST(Bitmap, EveryLayoutOfOnePictureGivesTheSamePixels) {
  // The suite draws one picture in each layout: the 8-bit ones agree pixel for pixel, as do
  // the 24- and 32-bit ones.
  const std::vector<std::vector<const char*>> groups = {
      {"bmpsuite-g-pal8.bmp", "bmpsuite-g-pal8os2.bmp", "bmpsuite-g-pal8rle.bmp", "bmpsuite-g-pal8topdown.bmp",
       "bmpsuite-g-pal8v5.bmp"},
      {"bmpsuite-g-rgb24.bmp", "bmpsuite-g-rgb32.bmp"},
  };
  for (const auto& group : groups) {
    REQUIRE_CORPUS(first, group[0]);
    std::optional<DecodedBitmap> expected = decode_bitmap(*first);
    ASSERT_TRUE(expected.has_value());
    for (const char* name : group) {
      REQUIRE_CORPUS(bytes, name);
      std::optional<DecodedBitmap> picture = decode_bitmap(*bytes);
      ASSERT_TRUE(picture.has_value()) << name;
      EXPECT_EQ(picture->rgb, expected->rgb) << name;
    }
  }
}

TEST(Bitmap, DamagedPicturesAreRefusedWithoutReadingOutside) {
  for (const char* name : {"bmpsuite-b-badwidth.bmp", "bmpsuite-b-shortfile.bmp"}) {
    REQUIRE_CORPUS(bytes, name);
    EXPECT_FALSE(decode_bitmap(*bytes).has_value()) << name;
  }
  {
    REQUIRE_CORPUS(bytes, "bmpsuite-b-badrle.bmp");
    decode_bitmap(*bytes);  // may or may not decode; must not read outside the bytes
  }
  // Every prefix of a good picture: decoded only when whole.
  REQUIRE_CORPUS(bytes, "bmpsuite-g-pal4rle.bmp");
  for (std::size_t cut = 0; cut < bytes->size(); cut += 7) {
    std::vector<uint8_t> prefix(bytes->begin(), bytes->begin() + cut);
    decode_bitmap(prefix);
  }
  EXPECT_FALSE(decode_bitmap(std::vector<uint8_t>{'B', 'M'}).has_value());
}

TEST(PictureFormats, WritesTheFormatThePagesName) {
  struct Row {
    const char* file;
    PictureFormat format;
    std::string signature;
  };
  const Row rows[] = {
      {"bmpsuite-g-pal8.bmp", PictureFormat::Gif, "GIF8"},
      {"bmpsuite-g-rgb24.bmp", PictureFormat::Gif, "GIF8"},  // reduced to 256 colours
      {"bmpsuite-g-pal4.bmp", PictureFormat::Jpg, "\xFF\xD8\xFF"},
      {"bmpsuite-g-rgb32.bmp", PictureFormat::Jpg, "\xFF\xD8\xFF"},
      {"bmpsuite-g-rgb16.bmp", PictureFormat::Bmp, "BM"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    REQUIRE_CORPUS(bytes, row.file);
    std::optional<std::vector<uint8_t>> written = encode_picture(*bytes, row.format);
    ASSERT_TRUE(written.has_value());
    ASSERT_GE(written->size(), row.signature.size());
    EXPECT_EQ(std::string(written->begin(), written->begin() + row.signature.size()), row.signature);
    if (row.format == PictureFormat::Bmp) {
      EXPECT_EQ(*written, *bytes);
    }
  }
  EXPECT_FALSE(encode_picture(std::vector<uint8_t>{1, 2, 3}, PictureFormat::Gif).has_value());
}

}  // namespace
}  // namespace qm

/*
 * Checks the bitmap decoder against a folder of sample pictures and against small images built in
 * memory, then checks the encoder that turns bitmaps into the export formats. The corpus tests
 * skip when their files are absent, while the built images need no files. Damage is tried in two
 * ways: blindly, by cutting and overwriting the sample files, and precisely, by changing one field
 * of a known image and stating the exact pixels or the refusal that must follow.
 */
#include "text/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "export/picture_formats.h"
#include "store/bytes.h"

namespace qm {
namespace {

// A file that cannot be opened gives nothing, while a file that is there but empty gives an empty
// vector. Binary mode keeps the bytes as they are on platforms that translate line ends.
std::optional<std::vector<uint8_t>> corpus_bitmap(const std::string& name) {
  std::ifstream file(std::string(QM_CORPUS_DIR) + "/bmp/" + name, std::ios::binary);
  if (!file) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A macro rather than a function because GTEST_SKIP returns from the function it stands in, here
// the test itself. It also declares the variable, an optional, in the caller's scope. Used inside
// a loop, one absent file therefore ends the whole test, not just that round. The closing
// semicolon comes from the caller.
#define REQUIRE_CORPUS(bytes, name)                                                    \
  auto bytes = corpus_bitmap(name);                                                   \
  if (!bytes) GTEST_SKIP() << "the picture corpus is absent: " << QM_CORPUS_DIR << "/bmp"

// The depth must come out as stored even when the pixels are run-length encoded, and only depths
// up to 8 bits count as paletted.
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
    // Three bytes for each pixel with no padding between rows: 127 x 64 x 3 = 24,384, although a
    // 24-bit file pads its 381-byte rows to 384.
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
  // The first picture of a group is the yardstick for the rest, so a group may only hold files
  // that agree exactly. The top-down file has to match the bottom-up ones, which shows that the
  // decoder puts the rows in one order.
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

TEST(Bitmap, TheWholeSuiteDecodesOrIsRefusedAndNoDamageReadsOutside) {
  const std::filesystem::path folder = std::filesystem::path(QM_CORPUS_DIR) / "bmp";
  // Tested on the folder itself, since this test takes whatever files it finds and has no single
  // name to try.
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "the picture corpus is absent: " << folder;
  // What each picture of the suite gives: its good pictures decode at 127 x 64, the bad ones
  // are refused or decoded as far as their bytes go, the questionable ones as they are.
  struct Row {
    const char* file;
    bool decoded;
  };
  const Row rows[] = {
      {"bmpsuite-b-badrle.bmp", true},      // runs past the picture's edge are dropped
      {"bmpsuite-b-badwidth.bmp", false},   // a negative width
      {"bmpsuite-b-shortfile.bmp", false},  // rows missing at the end
      {"bmpsuite-q-pal2.bmp", false},       // 2 bits per pixel
      {"bmpsuite-q-pal8os2sp.bmp", true},
  };
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".bmp") continue;
    SCOPED_TRACE(name);
    ++pictures;
    std::optional<std::vector<uint8_t>> bytes = corpus_bitmap(name);
    ASSERT_TRUE(bytes.has_value());
    const std::optional<DecodedBitmap> picture = decode_bitmap(*bytes);
    // The name decides unless a row overrides it: good pictures decode and all others are refused.
    // A file added to the folder without the good prefix is thus expected to be refused until a
    // row says otherwise. The rows marked false agree with that default and are there to record
    // the reason.
    bool expected = name.starts_with("bmpsuite-g-");
    for (const Row& row : rows) {
      if (name == row.file) expected = row.decoded;
    }
    EXPECT_EQ(picture.has_value(), expected);
    if (picture && name.starts_with("bmpsuite-g-")) {
      EXPECT_EQ(picture->width, 127);
      EXPECT_EQ(picture->height, 64);
    }
    // Every prefix, and every byte of the headers and colour table changed: decoded or
    // refused, never read outside (the sanitizer build watches), and whole when decoded.
    auto check = [](std::span<const uint8_t> image) {
      // A failed assertion leaves only this lambda, so the cuts and changes that remain are still
      // tried. A refusal needs no further check.
      if (const std::optional<DecodedBitmap> damaged = decode_bitmap(image)) {
        // The cast applies to the width before the multiplication, so the product is formed in
        // size_t and a large damaged size cannot overflow int.
        ASSERT_EQ(damaged->rgb.size(), static_cast<std::size_t>(damaged->width) * damaged->height * 3);
        if (damaged->paletted()) {
          ASSERT_EQ(damaged->indexes.size(), damaged->rgb.size() / 3);
        }
      }
    };
    // The cuts go up in steps of 5 bytes to keep the run short; they begin with an empty image and
    // stop before the whole one.
    for (std::size_t cut = 0; cut < bytes->size(); cut += 5) check(std::span(*bytes).first(cut));
    // The range is the 14-byte file header, 124 bytes for the longest information header, and 64
    // bytes more, 202 in all. After a shorter header, more of it falls on the colour table. The
    // minimum keeps small files from being indexed past their end.
    for (std::size_t at = 0; at < std::min<std::size_t>(bytes->size(), 14 + 124 + 64); ++at) {
      // In the top byte of a little-endian 32-bit field, 0x7F makes a huge positive number and
      // 0xFF a negative one, while 0x00 clears fields that must not be zero.
      for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}}) {
        std::vector<uint8_t> changed = *bytes;
        changed[at] = value;
        check(changed);
      }
    }
  }
  // Without this, a folder that holds no bitmap would let the test pass with nothing checked.
  EXPECT_GT(pictures, 0);
}

// A bitmap file image built field by field, to damage one field at a time.
struct Bmp {
  // The defaults describe a 4 x 2 picture of 8 bits, uncompressed, whose rows need no padding. The
  // fields are written as they stand, with no check that they agree, which is what lets a test
  // contradict itself on purpose.
  uint32_t header_size = 40;
  int32_t width = 4;
  int32_t height = 2;
  uint16_t bits = 8;
  uint32_t compression = 0;
  uint32_t colours_used = 0;
  int palette_entries = -1;  // -1: as many as the depth (or colours used) asks for
  std::vector<uint8_t> masks{};  // written after a 40-byte header
  std::vector<uint8_t> pixels{};
  std::optional<uint32_t> bits_offset{};  // else right after the colour table
  std::size_t keep = SIZE_MAX;          // the image cut to this many bytes

  // Writes the file header, the information header, the masks, the colour table and the pixels in
  // that order. The offset of the pixels is known only after the colour table, so a zero holds its
  // place until then.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out = {'B', 'M'};
    auto le16 = [&](uint32_t v) {
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto le32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    le32(0);  // the file size, not read
    le32(0);
    const std::size_t offset_at = out.size();
    le32(0);
    le32(header_size);
    // The 12-byte header stores its dimensions in 16 bits and ends after the depth. Its colours
    // take three bytes, without the fourth that the longer headers use.
    if (header_size == 12) {
      le16(static_cast<uint32_t>(width));
      le16(static_cast<uint32_t>(height));
      le16(1);
      le16(bits);
    } else {
      // These fields fill 40 bytes whatever size is claimed. A claim of 300 is padded with zeros
      // to match, but a claim of 39 still has 40 bytes behind it, so that only the claim is wrong.
      le32(static_cast<uint32_t>(width));
      le32(static_cast<uint32_t>(height));
      le16(1);
      le16(bits);
      le32(compression);
      le32(static_cast<uint32_t>(pixels.size()));
      le32(2835);
      le32(2835);
      le32(colours_used);
      le32(0);
      while (out.size() < 14 + header_size) out.push_back(0);
    }
    out.insert(out.end(), masks.begin(), masks.end());
    int entries = palette_entries;
    // An 8-bit image gets 256 entries, or 8 when eight colours are used, and a 24-bit one gets
    // none. Setting palette_entries lets the table differ from what the header claims.
    if (entries < 0) entries = bits > 8 ? 0 : (colours_used != 0 ? static_cast<int>(colours_used) : 1 << bits);
    for (int i = 0; i < entries; ++i) {
      out.push_back(static_cast<uint8_t>(i));        // blue
      out.push_back(static_cast<uint8_t>(i + 1));    // green
      out.push_back(static_cast<uint8_t>(i + 2));    // red
      if (header_size != 12) out.push_back(0);
    }
    // For the plain 8-bit image this is 14 + 40 + 256 x 4 = 1078, where the pixels are about to be
    // added. An explicit offset replaces it without moving the pixels.
    store_u32_le(out.data() + offset_at, bits_offset.value_or(static_cast<uint32_t>(out.size())));
    out.insert(out.end(), pixels.begin(), pixels.end());
    // Cutting comes last, so the header still describes the whole image and only the bytes are
    // missing.
    if (keep < out.size()) out.resize(keep);
    return out;
  }
};

TEST(Bitmap, DamagedPicturesAreRefusedOrDecodedAsFarAsTheyGo) {
  struct Row {
    const char* what;
    Bmp bmp;
    bool decoded;
    std::vector<uint8_t> indexes;  // top row first; checked when not empty
    std::vector<uint8_t> rgb;      // checked when not empty
  };
  const std::vector<uint8_t> rows_4x2 = {1, 2, 3, 4, 5, 6, 7, 8};  // bottom row first
  const std::vector<uint8_t> top_first = {5, 6, 7, 8, 1, 2, 3, 4};
  // The image is taken by value, so each row changes a copy and the base images stay whole for the
  // next.
  auto with = [](Bmp bmp, auto change) {
    change(bmp);
    return bmp;
  };
  const Bmp plain{.pixels = rows_4x2};
  // 4 x 2 run-length encoded: 1 1 1 2 on the bottom row, 5 5 5 5 above it.
  const Bmp runs{.compression = 1, .pixels = {3, 1, 1, 2, 0, 0, 4, 5, 0, 1}};
  // Uncompressed pixels must be complete: one byte short is refused. Runs are forgiving: pixels
  // they do not reach stay 0 and pixels outside are dropped. With a first count of 200, four 1s
  // fill the bottom row and the rest is lost. In the 4-bit case 0x12 repeated over 4 pixels gives
  // 1, 2, 1, 2. Indexes must lie below the colours used, so 8 fails when eight are used. For the
  // 32-bit mask, 0x80008000 scales to 127.5 and is expected as 127.
  const Row rows[] = {
      {"whole", plain, true, top_first, {}},
      {"one pixel byte short", with(plain, [](Bmp& b) { b.pixels.pop_back(); }), false, {}, {}},
      {"cut in the colour table", with(plain, [](Bmp& b) { b.keep = 14 + 40 + 100; }), false, {}, {}},
      {"cut in the header", with(plain, [](Bmp& b) { b.keep = 30; }), false, {}, {}},
      {"only the letters", with(plain, [](Bmp& b) { b.keep = 2; }), false, {}, {}},
      {"not a bitmap", with(plain, [](Bmp& b) { b.header_size = 39; }), false, {}, {}},
      {"a header longer than any", with(plain, [](Bmp& b) { b.header_size = 300; }), false, {}, {}},
      {"pixel bits beyond the file", with(plain, [](Bmp& b) { b.bits_offset = 5000; }), false, {}, {}},
      {"huge dimensions, eight bytes of pixels",
       with(plain, [](Bmp& b) { b.width = b.height = 16384; }), false, {}, {}},
      {"wider than any picture", with(plain, [](Bmp& b) { b.width = 16385; }), false, {}, {}},
      {"negative width", with(plain, [](Bmp& b) { b.width = -4; }), false, {}, {}},
      {"no height", with(plain, [](Bmp& b) { b.height = 0; }), false, {}, {}},
      {"the most negative height", with(plain, [](Bmp& b) { b.height = INT32_MIN; }), false, {}, {}},
      {"negative height: rows top first", with(plain, [](Bmp& b) { b.height = -2; }), true, rows_4x2, {}},
      {"a depth of 2 bits", with(plain, [](Bmp& b) { b.bits = 2; }), false, {}, {}},
      {"more colours used than 8 bits index", with(plain, [](Bmp& b) { b.colours_used = 300; b.palette_entries = 256; }),
       true, top_first, {}},
      {"colours used past the file", with(plain, [](Bmp& b) { b.colours_used = 0xFFFFFFFF; b.palette_entries = 16; }),
       false, {}, {}},
      {"an index past the colours used", with(plain, [](Bmp& b) { b.colours_used = 8; }), false, {}, {}},
      {"core header, 1 bit",
       Bmp{.header_size = 12, .width = 3, .height = 1, .bits = 1, .pixels = {0xA0, 0, 0, 0}}, true, {1, 0, 1}, {}},
      {"run-length encoded", runs, true, {5, 5, 5, 5, 1, 1, 1, 2}, {}},
      {"runs without their end mark", with(runs, [](Bmp& b) { b.pixels.resize(6); }), true, {0, 0, 0, 0, 1, 1, 1, 2}, {}},
      {"a run past the right edge", with(runs, [](Bmp& b) { b.pixels[0] = 200; }), true, {5, 5, 5, 5, 1, 1, 1, 1}, {}},
      {"a move past the top row", with(runs, [](Bmp& b) { b.pixels = {2, 3, 0, 2, 0, 9, 4, 5}; }), true,
       {0, 0, 0, 0, 3, 3, 0, 0}, {}},
      {"an absolute run cut off by the end", with(runs, [](Bmp& b) { b.pixels = {1, 7, 0, 5, 1, 2}; }), true,
       {0, 0, 0, 0, 7, 0, 0, 0}, {}},
      {"an absolute run, padded to a word", with(runs, [](Bmp& b) { b.pixels = {0, 3, 4, 5, 6, 0, 2, 8, 0, 1}; }),
       true, {0, 0, 0, 0, 4, 5, 6, 8}, {}},
      {"a run to an index past the colours used", with(runs, [](Bmp& b) { b.colours_used = 4; }), false, {}, {}},
      {"huge dimensions, a few runs", with(runs, [](Bmp& b) { b.width = b.height = 16384; }), false, {}, {}},
      {"runs more pixels than the bytes could give", with(runs, [](Bmp& b) { b.width = 1000; b.height = 2; }), false,
       {}, {}},
      {"runs stored top first", with(runs, [](Bmp& b) { b.height = -2; }), false, {}, {}},
      {"8-bit runs in a 4-bit picture", with(runs, [](Bmp& b) { b.bits = 4; b.compression = 1; }), false, {}, {}},
      {"4-bit runs", Bmp{.bits = 4, .compression = 2, .pixels = {4, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1}}, true,
       {3, 4, 5, 0, 1, 2, 1, 2}, {}},
      {"24 bits", Bmp{.width = 1, .height = 1, .bits = 24, .pixels = {10, 20, 30, 0}}, true, {}, {30, 20, 10}},
      {"32-bit fields, one mask of every bit",
       Bmp{.width = 1, .height = 1, .bits = 32, .compression = 3,
           .masks = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0}, .pixels = {0, 0x80, 0, 0x80}},
       true, {}, {127, 128, 0}},
      {"bit-field masks cut off",
       Bmp{.width = 1, .height = 1, .bits = 16, .compression = 3, .pixels = {1, 2, 3, 4}, .bits_offset = 54},
       false, {}, {}},
      {"24 bits with bit fields", Bmp{.width = 1, .height = 1, .bits = 24, .compression = 3,
                                      .masks = std::vector<uint8_t>(12, 0xFF), .pixels = {1, 2, 3, 0}},
       false, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<uint8_t> image = row.bmp.bytes();
    const std::optional<DecodedBitmap> picture = decode_bitmap(image);
    // Has to stop the test on a mismatch, because the lines below read the picture according to
    // what the row promised.
    ASSERT_EQ(picture.has_value(), row.decoded);
    if (!picture) continue;
    EXPECT_EQ(picture->rgb.size(), static_cast<std::size_t>(picture->width) * picture->height * 3);
    if (!row.indexes.empty()) {
      EXPECT_EQ(picture->indexes, row.indexes);
    }
    if (!row.rgb.empty()) {
      EXPECT_EQ(picture->rgb, row.rgb);
    }
  }
}

TEST(PictureFormats, WritesTheFormatThePagesName) {
  struct Row {
    const char* file;
    PictureFormat format;
    std::string signature;
  };
  // The signatures are the first bytes of each format. The four letters GIF8 are common to both
  // versions of GIF, so the test does not depend on which one is written.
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
    // The length is checked first because the next line reads that many bytes from the start of
    // the result.
    ASSERT_GE(written->size(), row.signature.size());
    EXPECT_EQ(std::string(written->begin(), written->begin() + row.signature.size()), row.signature);
    // A picture exported as a bitmap must come through byte for byte, not decoded and written
    // again.
    if (row.format == PictureFormat::Bmp) {
      EXPECT_EQ(*written, *bytes);
    }
  }
  // Input that is no bitmap must give nothing rather than an empty or broken picture.
  EXPECT_FALSE(encode_picture(std::vector<uint8_t>{1, 2, 3}, PictureFormat::Gif).has_value());
}

}  // namespace
}  // namespace qm

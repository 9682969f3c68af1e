// The fixed records of the document file against fixture bytes written field by field, and
// against a few bytes spelled out where the order of a field is easy to get wrong.
#include "files/document_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/document_bytes.h"

namespace qm {
namespace {

using testing::byte_difference;
using testing::FileBytes;

// Copies count bytes from position at. Nothing checks the range, so at + count must not pass the
// end of bytes; the callers slice only vectors that hold a whole record. Iterators move by a
// signed distance, hence the casts.
std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, std::size_t at, std::size_t count) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + count)};
}

// Every field a different value, so that a field written at another's place shows.
DocumentHeader distinct_header() {
  // From space_count to reserved100 the bytes run 04, 05, 06 and so on up to 5F, so a high and a
  // low byte swapped within one field show as well as two fields swapped. The negative values at
  // the end check that the sign survives encoding and decoding.
  DocumentHeader h;
  h.version = 0x0123;
  h.header_name = CountedString<8>::from("Hdr");
  h.space_count = 0x0405;
  h.keyword_count = 0x0607;
  h.link_count = 0x0809;
  h.reserved16 = 0x0A0B;
  h.reserved18 = 0x0C0D;
  h.reserved20 = 0x0E0F;
  h.reserved22 = 0x1011;
  h.text_offset = 0x12131415;
  h.text_size = 0x16171819;
  h.spaces_offset = 0x1A1B1C1D;
  h.spaces_size = 0x1E1F2021;
  h.structure_offset = 0x22232425;
  h.structure_size = 0x26272829;
  h.keywords_offset = 0x2A2B2C2D;
  h.keywords_size = 0x2E2F3031;
  h.largest_keyword = 0x32333435;
  h.links_offset = 0x36373839;
  h.links_size = 0x3A3B3C3D;
  h.windows_offset = 0x3E3F4041;
  h.windows_size = 0x42434445;
  h.reserved76 = 0x46474849;
  h.reserved80 = 0x4A4B;
  h.reserved82 = 0x4C4D;
  h.reserved84 = 0x4E4F;
  h.space_record_size = 0x5051;
  h.link_record_size = 0x5253;
  h.reserved90 = 0x54555657;
  h.reserved94 = 0x5859;
  h.reserved96 = 0x5A5B;
  h.reserved98 = 0x5C5D;
  h.reserved100 = 0x5E5F;
  h.reserved102 = -2;
  h.reserved104 = -3;
  return h;
}

TEST(HeaderRecord, EncodesEveryFieldInPlaceAndDecodesItBack) {
  const DocumentHeader rows[] = {DocumentHeader::new_document(), distinct_header(), DocumentHeader::empty()};
  for (const DocumentHeader& header : rows) {
    FileBytes expected;
    testing::put_header(expected, header);
    // Filled with 0xEE, not zero, so that a byte encode_header leaves unwritten shows as a
    // difference even where the expected byte is 0.
    std::vector<uint8_t> actual(kHeaderSize, 0xEE);
    encode_header(header, actual.data());
    EXPECT_EQ(byte_difference(actual, expected.bytes), "");
    // Decodes the fixture's bytes, not those just encoded: an encoder and a decoder that shared
    // the same wrong place for a field would otherwise agree with each other.
    EXPECT_EQ(decode_header(ByteReader(expected.bytes).record<kHeaderSize>()), header);
  }
}

TEST(HeaderRecord, ANewDocumentsHeaderBytes) {
  std::vector<uint8_t> bytes(kHeaderSize);
  encode_header(DocumentHeader::new_document(), bytes.data());
  std::vector<uint8_t> expected(kHeaderSize, 0);
  // Writes the low 16 bits of v with the high byte first, so 200 at position 26 gives 00 C8.
  auto s16 = [&](std::size_t at, int v) {
    expected[at] = static_cast<uint8_t>(v >> 8);
    expected[at + 1] = static_cast<uint8_t>(v);
  };
  s16(0, 70);
  // A length byte of 6 and then the characters. The hex escape ends at the S, which is no hex
  // digit. Seven bytes are copied, which leaves out the literal's closing zero.
  const char name[] = "\x06System";
  std::copy(name, name + 7, expected.begin() + 2);
  s16(16, 26);
  s16(18, 26);
  s16(20, 26);
  s16(22, 196);
  // The offsets are four bytes wide and 200 fits in the lower two, so writing at + 2 is enough and
  // the upper half stays zero. The step from 48 to 60 is longer than the others because
  // largest_keyword follows the keywords' offset and size.
  for (std::size_t at : {24, 32, 40, 48, 60, 68}) s16(at + 2, 200);  // every section at 200, size 0
  s16(86, 148);
  s16(88, 60);
  for (std::size_t at : {94, 96, 98, 100}) s16(at, 72);
  EXPECT_EQ(byte_difference(bytes, expected), "");
}

WritingSpace distinct_space() {
  WritingSpace r;
  r.id = 0x01020304;
  r.creator.set("Ann");
  r.title.set("A title of twenty-five ch");
  r.entry_script.set("script");
  r.reserved_text.set("kept");
  r.modified = 0x05060708;
  r.text = 0x090A0B0C;
  r.text_length = 0x0D0E0F10;
  r.styles = 0x11121314;
  r.styles_length = 0x15161718;
  r.picture_data = 0x191A1B1C;
  r.picture_data_length = 0x1D1E1F20;
  r.picture_table = 0x21222324;
  r.picture_table_length = 0x25262728;
  r.map_x = -0x28000;
  r.map_y = 0x7FFF0000;
  r.reserved116 = 0x29;
  r.reserved120 = 0x2A;
  r.reserved124 = 0x2B;
  // The start lies after the end, so a codec that put the pair in order would fail the round trip.
  r.selection_start = 7;
  r.selection_end = 3;
  r.window_rect = {/*left*/ 1, /*top*/ 2, /*right*/ 3, /*bottom*/ 4};
  r.reserved138 = 0x2C;
  // With the highest and the lowest bit set, a field cut to 16 bits or passed through a narrower
  // type would lose something.
  r.format_flags = kFlagCentred | 0x80000001u;
  r.reserved144 = 0x2D2E2F30;
  return r;
}

TEST(SpaceRecord, EncodesEveryFieldInPlaceAndDecodesItBack) {
  WritingSpace with_rubbish = distinct_space();
  with_rubbish.title.bytes[20] = 'x';  // after the characters: carried, not significant
  const WritingSpace rows[] = {WritingSpace{}, distinct_space(), with_rubbish};
  for (const WritingSpace& record : rows) {
    FileBytes expected;
    testing::put_space(expected, record);
    std::vector<uint8_t> actual(kSpaceRecordSize, 0xEE);
    encode_space(record, actual.data());
    EXPECT_EQ(byte_difference(actual, expected.bytes), "");
    EXPECT_EQ(decode_space(ByteReader(expected.bytes).record<kSpaceRecordSize>()), record);
  }
}

TEST(SpaceRecord, WindowRectangleIsStoredTopLeftBottomRight) {
  std::vector<uint8_t> bytes(kSpaceRecordSize);
  encode_space(distinct_space(), bytes.data());
  EXPECT_EQ(slice(bytes, 130, 8), (std::vector<uint8_t>{0, 2, 0, 1, 0, 4, 0, 3}));
  EXPECT_EQ(slice(bytes, 0, 8), (std::vector<uint8_t>{1, 2, 3, 4, 3, 'A', 'n', 'n'}));
  // map_x is -0x28000, which as a 32-bit two's complement number is 0xFFFD8000, stored high byte
  // first.
  EXPECT_EQ(slice(bytes, 108, 4), (std::vector<uint8_t>{0xFF, 0xFD, 0x80, 0x00}));
}

TEST(StructureRecord, ParentThenChild) {
  const StructureRecord record{{0x0A0B0C0D, Creator::from("Parent")}, {0x01020304, Creator::from("Kid")}};
  FileBytes expected;
  testing::put_structure(expected, record.parent, record.child);
  // Stops here if the fixture has another size, because the slice below reads up to byte 20
  // unchecked. Each half is a four-byte id and an eight-byte creator, so the child starts at 12.
  ASSERT_EQ(expected.size(), kStructureRecordSize);
  EXPECT_EQ(slice(expected.bytes, 12, 8), (std::vector<uint8_t>{1, 2, 3, 4, 3, 'K', 'i', 'd'}));
  std::vector<uint8_t> actual(kStructureRecordSize, 0xEE);
  encode_structure(record, actual.data());
  EXPECT_EQ(byte_difference(actual, expected.bytes), "");
  const StructureRecord back = decode_structure(ByteReader(expected.bytes).record<kStructureRecordSize>());
  EXPECT_EQ(back.parent, record.parent);
  EXPECT_EQ(back.child, record.child);
}

WindowRecord distinct_window() {
  WindowRecord w;
  w.left = 0x0102;
  w.top = 0x0304;
  w.width = 0x0506;
  w.height = 0x0708;
  w.window_class = kWindowClassView;
  // Only the second byte is set, so a codec that turned the flag into a single form, such as 1 and
  // 0, would change the bytes.
  w.active = {0x00, 0x01};
  w.space_id = 0x090A0B0C;
  w.creator.set("Win");
  w.reserved24 = {1, 2, 3, 4, 5, 6};
  w.reserved48 = 7;
  w.reserved50 = 8;
  w.vertical_scroll = -9;
  w.reserved54 = 10;
  w.reserved56 = 11;
  w.horizontal_scroll = 12;
  w.view_type = static_cast<int16_t>(ViewType::Treemap);
  w.reserved62 = {0x12, 0x34, 0x56, 0x78};
  w.map_scale = 13;
  w.zoom = 14;
  w.horizontal_offset = 15;
  w.vertical_offset = 16;
  w.reserved74 = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
  return w;
}

TEST(WindowRecord, EncodesEveryFieldInPlaceAndDecodesItBack) {
  const WindowRecord rows[] = {WindowRecord{}, distinct_window()};
  for (const WindowRecord& record : rows) {
    FileBytes expected;
    testing::put_window(expected, record);
    std::vector<uint8_t> actual(kWindowRecordSize, 0xEE);
    encode_window(record, actual.data());
    EXPECT_EQ(byte_difference(actual, expected.bytes), "");
    EXPECT_EQ(decode_window(ByteReader(expected.bytes).record<kWindowRecordSize>()), record);
  }
  // Encodes again for checks against literal bytes, which do not lean on put_window. With left
  // 0x0102 and top 0x0304 the record must open with 3, 4, 1, 2.
  std::vector<uint8_t> bytes(kWindowRecordSize);
  encode_window(distinct_window(), bytes.data());
  // Top before left; the active flag and the raw reserved bytes exactly as held.
  EXPECT_EQ(slice(bytes, 0, 4), (std::vector<uint8_t>{3, 4, 1, 2}));
  EXPECT_EQ(slice(bytes, 10, 2), (std::vector<uint8_t>{0x00, 0x01}));
  EXPECT_EQ(slice(bytes, 62, 4), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
}

// The flag is kept as two raw bytes and is_active holds if either is not zero. Testing for the
// value 1 in one byte order would fail the second row or the last one.
TEST(WindowRecord, AnyNonZeroActiveFlagMeansActive) {
  struct Row {
    uint8_t first, second;
    bool active;
  };
  const Row rows[] = {
      {0x01, 0x00, true},   // as this program writes it
      {0x00, 0x01, true},   // a word 1 written the other way round
      {0x00, 0x00, false},
      {0x80, 0x00, true},
  };
  for (const Row& row : rows) {
    WindowRecord w;
    w.active = {row.first, row.second};
    FileBytes bytes;
    testing::put_window(bytes, w);
    EXPECT_EQ(decode_window(ByteReader(bytes.bytes).record<kWindowRecordSize>()).is_active(), row.active)
        << int(row.first) << ' ' << int(row.second);
  }
}

}  // namespace
}  // namespace qm

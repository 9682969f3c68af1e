/*
 * Checks the clipboard forms of styled text and of whole subtrees of writing spaces, along with
 * the conversion of text and pictures from other programs. The usual path is a round trip: copy,
 * encode to bytes, decode, and paste into the same document or another. Expected bytes are read at
 * fixed offsets, so these tests also pin the layout that has to stay readable between programs.
 * The damage tests start from a good encoding, spoil one value and expect the decoder to give
 * nothing at all.
 */
#include "text/clipboard_formats.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/document_reader.h"
#include "files/document_writer.h"
#include "store/bytes.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"
#include "text/bitmap.h"

namespace qm {
namespace {

using testing::RecordingServices;
using Bytes = std::vector<uint8_t>;

// Test pictures are real bitmap files because the decoder refuses picture data that is not a
// bitmap.
Bytes red_pixel() { return bitmap_file_24(1, 1, std::vector<uint8_t>{255, 0, 0}); }

StyleRun run_at(uint32_t first, uint8_t face, uint16_t red) {
  StyleRun run;
  run.first_character = first;
  run.face = face;
  run.red = red;
  return run;
}

// The count is stored big-endian in two bytes, followed by the runs at 20 bytes each, so two runs
// make a table of 42 bytes. Runs are written in the order given, without sorting, which lets a
// caller build a wrong table.
Bytes style_table(const std::vector<StyleRun>& runs) {
  Bytes table(2 + runs.size() * kStyleRunSize);
  store_u16_be(table.data(), static_cast<uint16_t>(runs.size()));
  for (std::size_t i = 0; i < runs.size(); ++i) write_style_run(table, static_cast<int>(i), runs[i]);
  return table;
}

std::vector<uint32_t> run_starts(const Bytes& table) {
  std::vector<uint32_t> out;
  // The empty StyleRun is a fallback handed to the reader; only the start of each run is kept.
  for (int i = 0; i < style_run_count(table); ++i) out.push_back(read_style_run(table, i, StyleRun{}).first_character);
  return out;
}

// Overwrites four bytes in place and checks nothing, so the caller must make sure that at + 4 lies
// within the data.
void put_u32(Bytes& b, std::size_t at, uint32_t v) { store_u32_le(b.data() + at, v); }

// "Hello brave new world": plain, bold from 6, italic from 12; a picture at 6 with data, one
// at 16 without, one at 2 with data.
TextPaneState sample_pane() {
  TextPaneState pane;
  pane.set_text("Hello brave new world");
  pane.styles = style_table({run_at(0, 0, 0), run_at(6, kFaceBold, 0xFF00), run_at(12, kFaceItalic, 0)});
  PictureEntry at6;
  at6.anchor = 6;
  at6.display = {0, 0, 1, 1};
  PictureEntry at16 = at6;
  at16.anchor = 16;
  PictureEntry at2 = at6;
  at2.anchor = 2;
  // The pictures are out of text order on purpose, and picture_data follows the same order, entry
  // by entry. The empty first item therefore belongs to the picture at 16.
  pane.pictures = {at16, at6, at2};
  pane.picture_data = {{}, red_pixel(), red_pixel()};
  return pane;
}

// The range runs from 4 up to but not including 17, which is 13 characters. It starts inside the
// plain run, so that run is carried in and moved to 0, and the runs at 6 and 12 become 2 and 8.
TEST(StyledTextTest, ARangeTakesTheRunInEffectAndThePicturesInsideIt) {
  const StyledText styled = styled_range(sample_pane(), 4, 17);
  EXPECT_EQ(std::string(styled.text.begin(), styled.text.end()), "o brave new w");
  EXPECT_EQ(run_starts(styled.styles), (std::vector<uint32_t>{0, 2, 8}));
  EXPECT_EQ(read_style_run(styled.styles, 1, StyleRun{}).face, kFaceBold);
  // The picture without data stays behind; the one at 2 lies before the range.
  ASSERT_EQ(styled.pictures.size(), 1u);
  // Anchors count from the start of the range: 6 - 4 = 2. Offsets are counted afresh too, so the
  // only picture kept starts at 0.
  EXPECT_EQ(styled.pictures[0].anchor, 2);
  EXPECT_EQ(styled.pictures[0].data_offset, 0u);
  EXPECT_EQ(styled.pictures[0].data_size, red_pixel().size());
}

TEST(StyledTextTest, EncodesThreeLittleEndianBlocksWithHostOrderPictures) {
  StyledText styled = styled_range(sample_pane(), 6, 8);
  const Bytes bytes = encode_styled_text(styled);
  // One run takes 2 + 20 = 22 bytes and one picture entry 18. The 12 added below are the three
  // 4-byte lengths, one before each block.
  const std::size_t s = 22, p = 18, d = red_pixel().size();
  ASSERT_EQ(bytes.size(), 12 + s + p + d);
  EXPECT_EQ(load_u32_le(bytes.data()), s);
  EXPECT_EQ(load_u16_be(bytes.data() + 4), 1);  // the style table keeps its stored form
  // Skips the style length, the style block and the picture table's own length to reach the first
  // entry. Unlike the style table, the entry is read little-endian.
  const uint8_t* entry = bytes.data() + 4 + s + 4;
  EXPECT_EQ(load_u32_le(bytes.data() + 4 + s), p);
  EXPECT_EQ(load_u32_le(entry), d);   // data size
  EXPECT_EQ(load_u32_le(entry + 4), 0u);  // offset
  EXPECT_EQ(load_u16_le(entry + 8), 0);   // anchor, relative
  EXPECT_EQ(load_u16_le(entry + 14), 1);  // right
  EXPECT_EQ(load_u32_le(bytes.data() + 8 + s + p), d);
  EXPECT_EQ(bytes[12 + s + p], 'B');

  // The text is not part of these bytes, so the decoder is told its length, here the two
  // characters from 6 to 8, to check runs and anchors against.
  const std::optional<StyledText> back = decode_styled_text(bytes, 2);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->styles, styled.styles);
  EXPECT_EQ(back->pictures, styled.pictures);
  EXPECT_EQ(back->picture_data, styled.picture_data);
}

TEST(StyledTextTest, DamagedBytesGiveNothing) {
  // Two runs (0, 3) and one picture at 1, for a text of 5 characters.
  StyledText styled;
  styled.styles = style_table({run_at(0, 0, 0), run_at(3, kFaceBold, 0)});
  PictureEntry picture;
  picture.anchor = 1;
  picture.data_size = static_cast<uint32_t>(red_pixel().size());
  styled.pictures = {picture};
  styled.picture_data = {red_pixel()};
  const Bytes good = encode_styled_text(styled);
  // Offsets of the three length fields and of the first entry and picture: the style block is 42
  // bytes, so the picture table's length is at 46, the entry at 50, the data length at 68 and the
  // data at 72. They hold only for this fixture of two runs and one picture.
  const std::size_t s_at = 0, p_at = 4 + 42, entry = p_at + 4, d_at = entry + 18, data = d_at + 4;

  struct Row {
    const char* name;
    std::function<void(Bytes&)> damage;
    int32_t text_length = 5;
  };
  // Each row breaks one rule. The intact bytes fail for a text of 3 because a run must start
  // before its end. The out-of-order row moves the first start to 9, after the second at 3, and
  // claims 20 characters so that only the order is wrong. An anchor of 5 is the first value too
  // large for 5 characters. The offset 0xFFFFFFFF would pass a check that adds the size in 32
  // bits, since the sum wraps to a small number.
  const std::vector<Row> rows = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"cut in the style block", [](Bytes& b) { b.resize(20); }},
      {"cut in the picture data", [](Bytes& b) { b.pop_back(); }},
      {"style length past the end", [&](Bytes& b) { put_u32(b, s_at, 0xFFFFFFF0u); }},
      {"style table not 2 + 20 per run", [&](Bytes& b) { b[s_at + 5] = 3; }},
      {"a run starting past the text", [](Bytes&) {}, 3},
      {"runs out of order", [&](Bytes& b) { b[s_at + 4 + 2 + 3] = 9; }, 20},
      {"picture table of 17 bytes", [&](Bytes& b) { put_u32(b, p_at, 17); }},
      {"anchor past the text", [&](Bytes& b) { b[entry + 8] = 5; }},
      {"negative anchor", [&](Bytes& b) { b[entry + 9] = 0xFF; }},
      {"data past its block", [&](Bytes& b) { b[entry + 4] = 1; }},
      {"offset that wraps", [&](Bytes& b) { put_u32(b, entry + 4, 0xFFFFFFFFu); }},
      {"data that is not a bitmap", [&](Bytes& b) { b[data] = 'X'; }},
      {"data length past the end", [&](Bytes& b) { put_u32(b, d_at, 1000); }},
  };
  // The undamaged bytes must decode, or the refusals below would prove nothing.
  ASSERT_TRUE(decode_styled_text(good, 5));
  for (const Row& row : rows) {
    Bytes bytes = good;
    row.damage(bytes);
    EXPECT_FALSE(decode_styled_text(bytes, row.text_length)) << row.name;
  }
}

TEST(StyledTextTest, TextFromOtherProgramsEndsLinesWithCarriageReturns) {
  struct Row {
    std::string utf8;
    std::string display;
    int unmapped;
  };
  // A carriage return with a line feed after it is one line end, but in the other order they are
  // two, as the fourth row shows with its last two characters. Unmapped counts characters rather
  // than bytes: the last row holds one of three bytes and one of four, and each becomes a single
  // question mark.
  const std::vector<Row> rows = {
      {"one\r\ntwo", "one\rtwo", 0},
      {"one\ntwo\n", "one\rtwo\r", 0},
      {"one\rtwo", "one\rtwo", 0},
      {"a\r\n\r\nb\n\r", "a\r\rb\r\r", 0},
      {"\xE2\x82\xAC 5", "\x80 5", 0},           // the euro sign is in the set
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80.", "??.", 2},  // these are not
  };
  for (const Row& row : rows) {
    const PastedText pasted = pasted_text_from_utf8(row.utf8);
    EXPECT_EQ(std::string(pasted.text.begin(), pasted.text.end()), row.display) << row.utf8;
    EXPECT_EQ(pasted.unmapped, row.unmapped) << row.utf8;
  }
}

TEST(StyledTextTest, APastedPictureIsTwoSpacesWithItsEntry) {
  // The run is passed with a start of 7 and must come back at 0, because the pasted text has a
  // numbering of its own.
  const StyledText paste = picture_paste(run_at(7, kFaceBold, 0), red_pixel(), 30, 20);
  EXPECT_EQ(std::string(paste.text.begin(), paste.text.end()), "  ");
  EXPECT_EQ(run_starts(paste.styles), (std::vector<uint32_t>{0}));
  ASSERT_EQ(paste.pictures.size(), 1u);
  EXPECT_EQ(paste.pictures[0].data_size, red_pixel().size());
  EXPECT_EQ(paste.pictures[0].display, (Rect16{0, 0, 30, 20}));
  // It reads back as its own clipboard data would.
  EXPECT_TRUE(decode_styled_text(encode_styled_text(paste), 2));
}

// A 2 x 1 picture of 16 bits with 5-6-5 masks after a 40-byte header: red, then green.
Bytes bit_field_dib() {
  // This form begins at the information header, without the 14-byte file header. It has 40 bytes
  // of header, 12 of masks and one row of two 16-bit pixels, which fills 4 bytes and needs no
  // padding.
  Bytes dib(40 + 12 + 4, 0);
  store_u32_le(dib.data(), 40);
  store_u32_le(dib.data() + 4, 2);
  store_u32_le(dib.data() + 8, 1);
  store_u16_le(dib.data() + 12, 1);
  store_u16_le(dib.data() + 14, 16);
  // Compression 3 says that colour masks describe the pixels. With a 40-byte header they follow it
  // directly, at 40, 44 and 48.
  store_u32_le(dib.data() + 16, 3);
  store_u32_le(dib.data() + 40, 0xF800);
  store_u32_le(dib.data() + 44, 0x07E0);
  store_u32_le(dib.data() + 48, 0x001F);
  store_u16_le(dib.data() + 52, 0xF800);
  store_u16_le(dib.data() + 54, 0x07E0);
  return dib;
}

TEST(BitmapFromDibTest, BitFieldMasksArePartOfTheHeaderBeforeTheBits) {
  const std::optional<Bytes> file = bitmap_file_from_dib(bit_field_dib());
  ASSERT_TRUE(file);
  // The pixels must start at 66. Leaving out the masks would give 54, and the decoder would take
  // mask bytes for pixels.
  EXPECT_EQ(load_u32_le(file->data() + 10), 14u + 40 + 12);
  EXPECT_EQ(load_u32_le(file->data() + 2), file->size());
  const std::optional<DecodedBitmap> picture = decode_bitmap(*file);
  ASSERT_TRUE(picture);
  // Full 5-bit and 6-bit fields, 31 and 63, must both widen to 255.
  EXPECT_EQ(picture->rgb, (Bytes{255, 0, 0, 0, 255, 0}));
}

TEST(BitmapFromDibTest, PalettedAndDamagedHeaders) {
  // 1 bit, 8 x 1, two colours: the bits start after 40 + 8 bytes.
  Bytes paletted(40 + 8 + 4, 0);
  store_u32_le(paletted.data(), 40);
  store_u32_le(paletted.data() + 4, 8);
  store_u32_le(paletted.data() + 8, 1);
  store_u16_le(paletted.data() + 12, 1);
  store_u16_le(paletted.data() + 14, 1);
  // The second colour becomes white while the first, at 40, stays black.
  paletted[44] = paletted[45] = paletted[46] = 255;
  // One bit a pixel, highest bit first: 0x0F is four black pixels, then four white. The other
  // three bytes pad the row to 4.
  paletted[48] = 0x0F;
  const std::optional<Bytes> file = bitmap_file_from_dib(paletted);
  ASSERT_TRUE(file);
  EXPECT_EQ(load_u32_le(file->data() + 10), 14u + 40 + 8);
  ASSERT_TRUE(decode_bitmap(*file));

  struct Row {
    const char* name;
    Bytes dib;
  };
  // Each damaged header is a copy of the good one with one field changed. A claim of 1000 colours
  // would need 4000 bytes of table in an image of 52.
  Bytes short_header = paletted;
  store_u32_le(short_header.data(), 20);
  Bytes header_past_end = paletted;
  store_u32_le(header_past_end.data(), 4000);
  Bytes colours_past_end = paletted;
  store_u32_le(colours_past_end.data() + 32, 1000);
  const std::vector<Row> rows = {{"empty", {}},
                                 {"three bytes", {40, 0, 0}},
                                 {"a header of 20 bytes", short_header},
                                 {"a header past the end", header_past_end},
                                 {"colours past the end", colours_past_end}};
  for (const Row& row : rows) EXPECT_FALSE(bitmap_file_from_dib(row.dib)) << row.name;
}

class WritingSpacesTest : public ::testing::Test {
 protected:
  // Declared before the documents because members are built in this order and both documents
  // receive these two. Sharing them means that alerts from either document land in one list.
  RecordingServices services;
  Preferences preferences;
  Document source{services, preferences};
  Document other{services, preferences};

  void SetUp() override {
    source.make_new();
    other.make_new();
  }
  // Finds the first space with the title, or -1. After a paste into the same document titles occur
  // twice, and the original is found because the copies have higher indexes.
  static int16_t index_of(const Document& document, const std::string& title) {
    for (int16_t i = 0; i < document.spaces.count(); ++i) {
      if (document.spaces.title_of(i) == title) return i;
    }
    return -1;
  }
  static int16_t child(Document& document, const char* title, int16_t parent) {
    return make_space(document, title, {PlaceKind::LastChild, parent});
  }
  static void link(Document& document, const char* from, const char* to, const char* path, const char* guard) {
    // A failed assertion here ends this helper but not the test that called it.
    ASSERT_TRUE(make_link(document, index_of(document, from), index_of(document, to), path, guard, -1, 0, 0,
                          std::nullopt));
  }
  // Text, two runs and a picture for a space.
  void fill(Document& document, int16_t index, const std::string& text) {
    // The text needs at least two characters, since the second run starts at 1.
    TextPaneState pane;
    pane.set_text(text);
    pane.editing = true;
    pane.styles = style_table({run_at(0, 0, 0), run_at(1, kFaceBold, 0)});
    PictureEntry picture;
    picture.anchor = 0;
    picture.display = {0, 0, 1, 1};
    pane.pictures = {picture};
    pane.picture_data = {red_pixel()};
    ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, index, pane, 1, services));
  }
  // Parent > child lines of the tree below a space, depth first.
  static std::string tree(const Document& document, int16_t top, int depth = 0) {
    // Each level is indented by two blanks and siblings keep their order, so one string comparison
    // covers both nesting and order.
    std::string out = std::string(depth * 2, ' ') + document.spaces.title_of(top) + "\n";
    for (int16_t c : document.spaces.children(top)) out += tree(document, c, depth + 1);
    return out;
  }
  static std::string links(const Document& document) {
    std::string out;
    for (int16_t i = 0; i < document.links.count(); ++i) {
      LinkRecord record;
      std::string path, guard;
      document.links.read(i, &record, &path, &guard);
      // Ends are shown as indexes, which tells a copy from its original where the titles are the
      // same.
      const int16_t from = document.spaces.index_of(record.source());
      const int16_t to = document.spaces.index_of(record.destination());
      out += std::to_string(from) + ">" + std::to_string(to) + " " + path + "[" + guard + "] ";
    }
    return out;
  }

  // A (text) holds B and C, B holds D; X stands outside. Links A>B, D>X, X>C, X>X.
  void build_source() {
    // The order of creation sets the indexes that the expected strings use: A 1, B 2, C 3, D 4 and
    // X 5 under the root at 0. Adding or moving a space here changes those strings.
    const int16_t root = source.spaces.root_index();
    const int16_t a = child(source, "A", root);
    const int16_t b = child(source, "B", a);
    child(source, "C", a);
    child(source, "D", b);
    child(source, "X", root);
    fill(source, a, "alpha");
    link(source, "A", "B", "walk", "");
    link(source, "D", "X", "out", "yes");
    link(source, "X", "C", "in", "");
    link(source, "X", "X", "self", "");
  }
};

TEST_F(WritingSpacesTest, CopiesTheSubtreeDepthFirstWithTheLinksThatTouchIt) {
  build_source();
  const std::optional<CopiedSpaces> copied = copy_spaces(source, index_of(source, "A"));
  ASSERT_TRUE(copied);
  std::string order;
  for (const CopiedSpace& space : copied->spaces) order += source.spaces.title_of(space.record) + " ";
  // D comes before C although its index is higher, because the copy goes down each branch before
  // it moves on to the next sibling.
  EXPECT_EQ(order, "A B D C ");
  EXPECT_EQ(copied->links.size(), 3u);  // X>X touches no copied space

  const Bytes bytes = encode_writing_spaces(*copied);
  // The data opens with the length of the count, 2, then the count itself, then the length of the
  // tree table. The table therefore starts at 4 + 2 + 4 = 10.
  EXPECT_EQ(load_u32_le(bytes.data()), 2u);
  EXPECT_EQ(load_u16_le(bytes.data() + 4), 4);
  EXPECT_EQ(load_u32_le(bytes.data() + 6), 4u * 24);
  const uint8_t* tree_table = bytes.data() + 10;
  const WritingSpace& a = source.spaces.record_at(index_of(source, "A"));
  const WritingSpace& b = source.spaces.record_at(index_of(source, "B"));
  // Each 24-byte entry holds two identities of 12 bytes, the container first and then the space.
  // The top of the copy names itself in both places, which is how its entry is recognised.
  EXPECT_EQ(load_u32_le(tree_table), a.id);
  EXPECT_EQ(load_u32_le(tree_table + 12), a.id);
  EXPECT_EQ(load_u32_le(tree_table + 2 * 24), b.id);  // D's container
  // After the table each space has its record, preceded by the length 148, and then its text,
  // preceded by its own length. The text length is therefore at 4 + 148 and the letters at 8 +
  // 148.
  const uint8_t* first = tree_table + 4 * 24;
  EXPECT_EQ(load_u32_le(first), 148u);
  EXPECT_EQ(load_u32_le(first + 4), a.id);
  EXPECT_EQ(first[4 + 12], 1);  // the title's length byte
  EXPECT_EQ(load_u32_le(first + 4 + 148), 5u);
  EXPECT_EQ(std::string(first + 8 + 148, first + 8 + 148 + 5), "alpha");
  // The link block closes the data: 3 entries of 320 bytes, path at 60 and guard at 124.
  const uint8_t* link_block = bytes.data() + bytes.size() - 3 * 320;
  EXPECT_EQ(load_u32_le(link_block - 4), 3u * 320);
  EXPECT_STREQ(reinterpret_cast<const char*>(link_block + 60), "walk");
  EXPECT_STREQ(reinterpret_cast<const char*>(link_block + 320 + 124), "yes");
}

TEST_F(WritingSpacesTest, PastedInTheSameDocumentTheCopyJoinsTheSpacesOutside) {
  build_source();
  const std::optional<CopiedSpaces> copied = copy_spaces(source, index_of(source, "A"));
  // Goes through the encoded bytes instead of pasting the copy directly, so that the test covers
  // what a real clipboard would carry.
  const std::optional<CopiedSpaces> back =
      decode_writing_spaces(encode_writing_spaces(*copied), encode_space_pictures(*copied));
  ASSERT_TRUE(back);
  const int16_t x = index_of(source, "X");
  const SpacesPasted pasted = paste_spaces(source, *back, x, -1);
  // The document held six spaces, 0 to 5, so the copies take 6 to 9 in copy order: A 6, B 7, D 8,
  // C 9.
  ASSERT_EQ(pasted.top, 6);
  EXPECT_EQ(tree(source, source.spaces.root_index()),
            "Untitled\n  A\n    B\n      D\n    C\n  X\n  A\n    B\n      D\n    C\n");
  EXPECT_EQ(pasted.links_made, 3);
  // Links inside the copy join the copies, 6>7, while links that cross its border keep their
  // outside end at X, 8>5 and 5>9. The link from X to itself is not doubled.
  EXPECT_EQ(links(source), "1>2 walk[] 4>5 out[yes] 5>3 in[] 5>5 self[] 6>7 walk[] 8>5 out[yes] 5>9 in[] ");
  // Every space keeps a whole identity of its own.
  for (int16_t i = 0; i < source.spaces.count(); ++i) {
    EXPECT_EQ(source.spaces.index_of(source.spaces.record_at(i).identity()), i);
  }
  EXPECT_TRUE(services.alerts.empty()) << services.alert_dump();
  // The pictures came along in the third format.
  TextPaneState pane;
  ASSERT_TRUE(show_in_text_window(source.pool, source.spaces.record_at(pasted.top), {}, pane, services));
  ASSERT_EQ(pane.picture_data.size(), 1u);
  EXPECT_EQ(pane.picture_data[0], red_pixel());
  // The pane's text ends in one extra byte, which is left out of the comparison.
  EXPECT_EQ(std::string(pane.text.begin(), pane.text.end() - 1), "alpha");
  EXPECT_EQ(pane.styles, style_table({run_at(0, 0, 0), run_at(1, kFaceBold, 0)}));
}

TEST_F(WritingSpacesTest, InAnotherDocumentLinksToMissingSpacesAreLeftOutAndCounted) {
  build_source();
  const std::optional<CopiedSpaces> copied = copy_spaces(source, index_of(source, "A"));
  // Without the third format the pictures come without their data.
  const std::optional<CopiedSpaces> back = decode_writing_spaces(encode_writing_spaces(*copied));
  ASSERT_TRUE(back);
  // An unrelated space of the other document shares X's id but not its creator.
  const int16_t y = child(other, "Y", other.spaces.root_index());
  WritingSpace record = other.spaces.record_at(y);
  // If the paste matched spaces by id alone, the two links that touch X would be joined to this
  // space by mistake. The record is changed as a copy and has to be put back to take effect.
  record.id = source.spaces.record_at(index_of(source, "X")).id;
  record.creator.set("Other");
  other.spaces.put_space(y, record);

  const SpacesPasted pasted = paste_spaces(other, *back, -1, other.spaces.root_index());
  EXPECT_EQ(pasted.top, 2);
  // Only A>B has both ends among the pasted spaces. D>X and X>C each lack X here, so they are left
  // out and reported in one alert.
  EXPECT_EQ(pasted.links_made, 1);
  EXPECT_EQ(pasted.links_left_out, 2);
  EXPECT_EQ(links(other), "2>3 walk[] ");
  EXPECT_EQ(services.alert_dump(),
            "Advice: Paste: 2 links were left out: the writing spaces at their other ends are not in this "
            "document.\n");
  // The picture's 18-byte entry is kept although its data did not come along, so its place in the
  // text is not lost.
  EXPECT_EQ(other.spaces.record_at(pasted.top).picture_table_length, 18);
  EXPECT_EQ(other.spaces.record_at(pasted.top).picture_data_length, 0);
  // Copied on from there, the picture without data travels as one and reads back.
  const std::optional<CopiedSpaces> onward = copy_spaces(other, pasted.top);
  ASSERT_TRUE(onward);
  EXPECT_EQ(onward->spaces[0].pictures[0].data_size, 0u);
  EXPECT_TRUE(decode_writing_spaces(encode_writing_spaces(*onward), encode_space_pictures(*onward)));

  // Saved and read again, the pasted spaces and their link are there.
  const std::optional<Bytes> file = document_file_bytes(other, {}, false);
  ASSERT_TRUE(file);
  Document reread{services, preferences};
  load_document_bytes(reread, *file);
  const int16_t root = reread.spaces.root_index();
  EXPECT_EQ(tree(reread, root), reread.spaces.title_of(root) + "\n  Y\n  A\n    B\n      D\n    C\n");
  EXPECT_EQ(links(reread), "2>3 walk[] ");
}

TEST_F(WritingSpacesTest, ASpaceWhoseContainerIsMissingGoesUnderTheTopSpace) {
  build_source();
  std::optional<CopiedSpaces> copied = copy_spaces(source, index_of(source, "A"));
  // The copy order is A, B, D, C, so index 2 is D. The container is altered after copying because
  // a real copy would always name one that is present.
  copied->spaces[2].container.id += 1000;  // D's container is no copied space
  const SpacesPasted pasted = paste_spaces(other, *copied, -1, other.spaces.root_index());
  EXPECT_EQ(pasted.placed_under_top, 1);
  // D lands under A between B and C, because spaces are added in the order of the copy and D's
  // turn comes before C's.
  EXPECT_EQ(tree(other, other.spaces.root_index()), "Untitled\n  A\n    B\n    D\n    C\n");
  EXPECT_EQ(services.alerts.front(),
            (testing::RecordedAlert{AlertLevel::Alert, "Paste", std::string(kInconsistentPaste)}));
}

TEST_F(WritingSpacesTest, DamagedBytesGiveNothing) {
  build_source();
  const std::optional<CopiedSpaces> copied = copy_spaces(source, index_of(source, "B"));  // B, D; links A>B, D>X
  const Bytes good = encode_writing_spaces(*copied);
  const Bytes good_pictures = encode_space_pictures(*copied);
  // With two spaces the first record's length is at 10 + 48 = 58, and the lengths that follow the
  // record start at 58 + 4 + 148 = 210. The fixed steps of 4 beyond that work only because B has
  // no text, styles or pictures, so the fields lie side by side. The link block is found from the
  // end, where it closes the data.
  const std::size_t tree_at = 10, first_record = tree_at + 2 * 24;
  const std::size_t text_at = first_record + 4 + 148;  // B has no text, no styles, no pictures
  const std::size_t links_at = good.size() - 2 * 320;

  struct Row {
    const char* name;
    std::function<void(Bytes&)> damage;
    // Does nothing unless a row sets it, so most rows damage only the main bytes.
    std::function<void(Bytes&)> damage_pictures = [](Bytes&) {};
  };
  // Sizes are off by one where a rounded division would let them pass: 47 for 48 in the tree and
  // 639 for 640 in the links. The bytes 0x00 0x80 read as 32,768, the first count too large. Paths
  // and guards are filled to the brim, so that a reader looking for the closing zero would run out
  // of the field.
  const std::vector<Row> rows = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"count size not 2", [](Bytes& b) { b[0] = 4; }},
      {"no spaces", [](Bytes& b) { b[4] = 0; }},
      {"more than 32,767 spaces", [](Bytes& b) { b[4] = 0x00, b[5] = 0x80; }},
      {"tree size not 24 per space", [](Bytes& b) { b[6] = 47; }},
      {"tree cut short", [](Bytes& b) { b.resize(30); }},
      {"first entry names two spaces", [&](Bytes& b) { b[tree_at] ^= 1; }},
      {"record of 147 bytes", [&](Bytes& b) { b[first_record] = 147; }},
      {"text past the end", [&](Bytes& b) { put_u32(b, text_at, 0x7FFFFFFF); }},
      {"style table of 21 bytes", [&](Bytes& b) { put_u32(b, text_at + 4, 21); }},
      {"picture table of 17 bytes", [&](Bytes& b) { put_u32(b, text_at + 12, 17); }},
      {"link block of 319 bytes a link", [&](Bytes& b) { put_u32(b, links_at - 4, 639); }},
      {"path without its zero", [&](Bytes& b) { std::fill(b.begin() + links_at + 60, b.begin() + links_at + 124, 'p'); }},
      {"guard without its zero", [&](Bytes& b) { std::fill(b.begin() + links_at + 124, b.begin() + links_at + 320, 'g'); }},
      {"cut in the last link", [](Bytes& b) { b.pop_back(); }},
      {"pictures for another count", [](Bytes&) {}, [](Bytes& p) { p[0] = 3; }},
      {"pictures cut short", [](Bytes&) {}, [](Bytes& p) { p.resize(6); }},
  };
  // Both undamaged blocks must decode together before a refusal below can be blamed on the damage.
  ASSERT_TRUE(decode_writing_spaces(good, good_pictures));
  for (const Row& row : rows) {
    Bytes bytes = good;
    Bytes pictures = good_pictures;
    row.damage(bytes);
    row.damage_pictures(pictures);
    EXPECT_FALSE(decode_writing_spaces(bytes, pictures)) << row.name;
  }
}

TEST_F(WritingSpacesTest, PictureDataMustHoldThePicturesOfItsSpace) {
  build_source();
  const std::optional<CopiedSpaces> copied = copy_spaces(source, index_of(source, "A"));
  const Bytes bytes = encode_writing_spaces(*copied);
  const Bytes good = encode_space_pictures(*copied);
  ASSERT_TRUE(decode_writing_spaces(bytes, good));
  Bytes not_a_bitmap = good;
  // The picture block starts with a 4-byte count and then the 4-byte length of A's data, so that
  // data begins at 8.
  not_a_bitmap[8] = 'X';  // the first byte of A's picture
  EXPECT_FALSE(decode_writing_spaces(bytes, not_a_bitmap));
  Bytes too_short = good;
  // The picture entry in the main bytes still gives the full size, and the decoder must compare
  // the two blocks to notice.
  put_u32(too_short, 4, 10);  // A's data now ends before its picture does
  EXPECT_FALSE(decode_writing_spaces(bytes, too_short));
}

}  // namespace
}  // namespace qm

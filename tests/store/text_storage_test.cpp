/*
 * Moves a writing space's text, styles and pictures between pool blocks and a text pane, and
 * checks the bytes at both ends. The tests share a pool and a space store whose first space has
 * index 0; they copy its record out, change the copy and, where the store must see the change, put
 * it back. Showing fills a pane from a record, and storing writes an edited pane into new pool
 * contents and updates the record. The remaining tests read plain text, check style tables against
 * their run counts and rebuild picture data from bitmap files in a temporary directory.
 */
#include "store/text_storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "store/bytes.h"
#include "store/document_options.h"

#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

class TextStorageTest : public ::testing::Test {
 protected:
  // Members are built in the order declared: the context is given the services and the store is
  // given the context, so these three lines cannot be swapped.
  RecordingServices services;
  StoreContext context{services};
  SpaceStore spaces{context};
  MemoryPool pool;
  // Font number 4097 and size 14, which come back in the default style run that a space without
  // styles is shown with.
  const TextDefaults defaults{4097, 14};

  void SetUp() override {
    ASSERT_TRUE(pool.make(32768));
    WritingSpace record = spaces.make_space_record("Chapter", "SYSTEM", 100, Justification::Left);
    // The tests address this space as 0, so setup stops here if the store hands out another index.
    ASSERT_EQ(spaces.add_space(spaces.make_node(), record), 0);
  }
  // Takes bytes in the stored character set, not the display set. The record carries the block and
  // its length separately, so both are set before the record goes back.
  void give_text(const std::string& stored) {
    WritingSpace record = *spaces.space(0);
    record.text = pool.copy_in(reinterpret_cast<const uint8_t*>(stored.data()), static_cast<uint32_t>(stored.size()));
    record.text_length = static_cast<int32_t>(stored.size());
    spaces.put_space(0, record);
  }
  // Reads the whole block and ignores text_length, so a comparison with it also proves that the
  // block holds no byte beyond the text.
  std::string pool_text(const WritingSpace& record) {
    auto bytes = pool.bytes(record.text);
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(TextStorageTest, ShowsTextInTheDisplaySetWithADefaultRun) {
  give_text("Caf\x8E \x80");
  WritingSpace record = *spaces.space(0);
  // The selection is given backwards, 5 to 2, and the pane must hold it in order, 2 to 5.
  record.selection_start = 5;
  record.selection_end = 2;
  // The extra bit 0x1 has nothing to do with justification here; it is set so that the store below
  // can be seen to keep it.
  record.format_flags = kFlagCentred | 0x1;
  spaces.put_space(0, record);

  TextPaneState pane;
  ASSERT_TRUE(show_in_text_window(pool, *spaces.space(0), defaults, pane, services));
  // The text ends in a zero that length() leaves out: 7 bytes held, 6 counted. The explicit 7 is
  // needed because a string made from the bare literal would stop at that zero. 0x8E has become
  // 0xE9, and 0x80 has become 0xC4.
  EXPECT_EQ(std::string(pane.text.begin(), pane.text.end()), std::string("Caf\xE9 \xC4\0", 7));
  EXPECT_EQ(pane.length(), 6);
  // A 2-byte run count and one 20-byte run. The space has no styles of its own, so this run is
  // made from the defaults.
  ASSERT_EQ(pane.styles.size(), 22u);
  EXPECT_EQ(style_run_count(pane.styles), 1);
  // The fallback is an empty run, which differs from the expected one, so a match proves the run
  // was read from the table.
  StyleRun run = read_style_run(pane.styles, 0, StyleRun{});
  EXPECT_EQ(run, (StyleRun{0, 10, 8, 4097, 0, 0, 14, 0, 0, 0}));
  EXPECT_EQ(pane.title, "Chapter");
  EXPECT_EQ(pane.selection_start, 2);
  EXPECT_EQ(pane.selection_end, 5);
  EXPECT_EQ(pane.justification, Justification::Centre);

  // Stored back: the same bytes in the stored set, a 22-byte style table, the other format
  // bits kept, modified = now.
  pane.editing = true;
  pane.justification = Justification::Right;
  ASSERT_TRUE(store_from_text_window(pool, spaces, 0, pane, 999, services));
  WritingSpace stored = *spaces.space(0);
  EXPECT_EQ(pool_text(stored), "Caf\x8E \x80");
  EXPECT_EQ(stored.styles_length, 22);
  // The old centred flag must be gone: justification replaces its bits and is not merely added to
  // them.
  EXPECT_EQ(stored.format_flags, kFlagRightJustified | 0x1);
  EXPECT_EQ(stored.modified, 999u);
  EXPECT_TRUE(services.alerts.empty());
}

TEST_F(TextStorageTest, TitlesAndStyleRunsAtTheirLimits) {
  TextPaneState pane;
  WritingSpace record = *spaces.space(0);
  record.title.set("");
  ASSERT_TRUE(show_in_text_window(pool, record, defaults, pane, services));
  EXPECT_EQ(pane.title, "-");

  // Reading a run past the run count, or from a table too short for it, gives the default.
  std::vector<uint8_t> table = single_run_table(StyleRun{0, 12, 9, 3, kFaceBold, 0, 10, 0xFFFF, 0, 0});
  // The count is big-endian, so byte 1 is its low half. Run 1 would need bytes 22 to 41, and the
  // table ends after byte 21.
  table[1] = 2;  // claims two runs, holds one
  const StyleRun fallback = default_style_run(defaults);
  EXPECT_EQ(read_style_run(table, 0, fallback).face, kFaceBold);
  EXPECT_EQ(read_style_run(table, 1, fallback), fallback);
  EXPECT_EQ(read_style_run({}, 0, fallback), fallback);
  write_style_run(table, 1, StyleRun{});  // nothing to write into
  EXPECT_EQ(table.size(), 22u);
}

TEST_F(TextStorageTest, StoresPicturesBackToBack) {
  TextPaneState pane;
  ASSERT_TRUE(show_in_text_window(pool, *spaces.space(0), defaults, pane, services));
  pane.editing = true;
  // Sizes and offsets are left at 0 on purpose: storing must work them out from picture_data. Only
  // the anchors, 3 and 7, and the rectangles are the pane's to give.
  pane.pictures = {PictureEntry{0, 0, 3, {0, 0, 10, 10}}, PictureEntry{0, 0, 7, {1, 2, 30, 40}}};
  pane.picture_data = {std::vector<uint8_t>(1000, 'a'), std::vector<uint8_t>(2000, 'b')};
  pane.picture_data[0][0] = 'B';
  ASSERT_TRUE(store_from_text_window(pool, spaces, 0, pane, 5, services));
  WritingSpace record = *spaces.space(0);
  EXPECT_EQ(record.picture_data_length, 3000);
  // Two entries of 18 bytes: size 4, offset 4, anchor 2, rectangle 8. The second picture starts
  // where the first ends, at 1000, and the data total 3000.
  EXPECT_EQ(record.picture_table_length, 36);
  std::vector<PictureEntry> entries = decode_picture_table(pool.bytes(record.picture_table));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].data_offset, 0u);
  EXPECT_EQ(entries[0].data_size, 1000u);
  EXPECT_EQ(entries[1].data_offset, 1000u);
  EXPECT_EQ(entries[1].data_size, 2000u);
  EXPECT_EQ(entries[1].display, (Rect16{1, 2, 30, 40}));

  // And shown again: each picture gets its own data.
  TextPaneState again;
  ASSERT_TRUE(show_in_text_window(pool, record, defaults, again, services));
  ASSERT_EQ(again.picture_data.size(), 2u);
  EXPECT_EQ(again.picture_data[0], pane.picture_data[0]);
  EXPECT_EQ(again.picture_data[1], pane.picture_data[1]);
  EXPECT_EQ(again.pictures[1].anchor, 7);
}

TEST_F(TextStorageTest, AFailedStoreLosesNothing) {
  give_text("kept");
  TextPaneState pane;
  ASSERT_TRUE(show_in_text_window(pool, *spaces.space(0), defaults, pane, services));
  pane.editing = true;
  pane.set_text(std::string(20000, 'x'));
  // Fill the pool and forbid growth: the new text cannot be had.
  pool.set_area_limit(pool.area_size());
  // The blocks are kept, so large ones use up the area and the 16-byte ones then fill the gaps.
  // Afterwards no free stretch can hold the 20000 characters.
  while (pool.allocate(4096) != 0) {
  }
  while (pool.allocate(16) != 0) {
  }
  const WritingSpace before = *spaces.space(0);
  EXPECT_FALSE(store_from_text_window(pool, spaces, 0, pane, 5, services));
  EXPECT_EQ(*spaces.space(0), before);
  // The old block must still be readable, so a store may give it up only once the new contents
  // have been obtained.
  EXPECT_EQ(pool_text(before), "kept");
  ASSERT_EQ(services.alerts.size(), 1u);
  EXPECT_EQ(services.alerts[0].level, AlertLevel::Warning);
}

TEST_F(TextStorageTest, StoringIsForEditingModeAndCutsAt32767) {
  TextPaneState pane;
  ASSERT_TRUE(show_in_text_window(pool, *spaces.space(0), defaults, pane, services));
  // Longer than the 32767 that a signed 16-bit number can reach, so the successful store below has
  // to cut 7233 characters.
  pane.set_text(std::string(40000, 'y'));
  EXPECT_FALSE(store_from_text_window(pool, spaces, 0, pane, 5, services));  // reading mode
  EXPECT_EQ(spaces.space(0)->text_length, 0);
  pane.editing = true;
  ASSERT_TRUE(store_from_text_window(pool, spaces, 0, pane, 5, services));
  EXPECT_EQ(spaces.space(0)->text_length, 32767);
}

TEST_F(TextStorageTest, PlainText) {
  // A space without text gives no value at all, which differs from a value holding only the
  // closing zero.
  EXPECT_FALSE(plain_text(pool, *spaces.space(0)).has_value());
  give_text("\x8E!");
  std::optional<std::vector<uint8_t>> text = plain_text(pool, *spaces.space(0));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, (std::vector<uint8_t>{0xE9, '!', 0}));
}

TEST_F(TextStorageTest, ChecksStyleTablesWhileLoading) {
  struct Row {
    int32_t length;
    uint16_t runs;
    bool fits;
  };
  // A table fits when its length is at least 2 + 20 * runs: two runs need 42, so 41 fails, and one
  // run needs 22, so 21 fails. No runs need just the count.
  const Row rows[] = {{42, 2, true}, {41, 2, false}, {22, 1, true}, {2, 0, true}, {21, 1, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    services.alerts.clear();
    std::vector<uint8_t> table(row.length, 0);
    store_u16_be(table.data(), row.runs);
    // The font number lies 8 bytes into a run, after the first character (4), line height (2) and
    // ascent (2).
    if (row.length >= 22) store_s16_be(table.data() + 2 + 8, 77);  // run 0 names font 77
    WritingSpace record = *spaces.space(0);
    record.styles = pool.copy_in(table.data(), static_cast<uint32_t>(table.size()));
    record.styles_length = row.length;
    FontTable fonts;
    // Font 0 is listed because the second run of the 42-byte table is all zeros and so names it.
    // Font 77 is unlisted, and the check must add it under the substitute face.
    fonts.add(0, "Arial", false);
    EXPECT_EQ(check_style_table(pool, record, [] { return std::string("Chapter"); }, fonts, "Times New Roman", services), row.fits);
    if (row.fits) {
      EXPECT_TRUE(services.alerts.empty());
      EXPECT_EQ(fonts.has_number(77), row.length >= 22);
      if (row.length >= 22) {
        EXPECT_EQ(fonts.face_of(77, "?"), "Times New Roman");
      }
    } else {
      EXPECT_EQ(services.alert_dump(),
                "Advice: Style checking: Format information about writing space <Chapter> appears to be invalid.\n");
    }
  }
}

TEST_F(TextStorageTest, RebuildsPicturesFromBitmapFiles) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qm_pictures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  // Separates the size written in the bitmap header, little-endian at offset 2, from the number of
  // bytes really in the file, so that the two can disagree.
  auto bitmap = [](uint32_t claimed, std::size_t real) {
    std::vector<uint8_t> bytes(real, 7);
    bytes[0] = 'B';
    bytes[1] = 'M';
    store_u32_le(bytes.data() + 2, claimed);
    return bytes;
  };
  auto write = [&dir](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  write("CHAPTER1.bmp", bitmap(60, 60));
  write("CHAPTER11.bmp", bitmap(5000, 70));  // claims more than the file holds: refused
  write("OWN.bmp", bitmap(40, 50));          // claims less: that much is taken

  // Space 0 is the root, whose title is the document's: picture files go by a space's own title.
  const int16_t chapter =
      spaces.add_space(spaces.make_node(), spaces.make_space_record("chapter 1: the end", "SYSTEM", 200, Justification::Left));
  WritingSpace record = *spaces.space(chapter);
  // Three blank entries give the rebuild its number of pictures; sizes and offsets are what it
  // must fill in.
  std::vector<uint8_t> table = encode_picture_table(std::vector<PictureEntry>(3));
  record.picture_table = pool.copy_in(table.data(), static_cast<uint32_t>(table.size()));
  record.picture_table_length = static_cast<int32_t>(table.size());
  spaces.put_space(chapter, record);
  PictureFileTable files;
  // The entry is in capitals and the title in small letters, so the match must ignore case.
  files.add("OWN", "CHAPTER 1: THE END");  // names the first picture only
  rebuild_picture_data(pool, spaces, chapter, files, dir.string());
  // Picture 0 comes from OWN.bmp; picture 1 from CHAPTER11.bmp (refused), picture 2 from CHAPTER12.bmp (missing).
  record = *spaces.space(chapter);
  // The rebuild changes the stored record, so the table is read through a fresh copy and not
  // through the one prepared above.
  std::vector<PictureEntry> entries = decode_picture_table(pool.bytes(record.picture_table));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].data_size, 40u);
  EXPECT_EQ(entries[1].data_size, 0u);
  EXPECT_EQ(entries[2].data_size, 0u);
  EXPECT_EQ(record.picture_data_length, 40);

  // Without a picture file entry the title names both files.
  files.clear();
  rebuild_picture_data(pool, spaces, chapter, files, dir.string());
  entries = decode_picture_table(pool.bytes(spaces.space(chapter)->picture_table));
  // The stem CHAPTER1 is now taken from the title, so picture 0 has the 60 bytes of CHAPTER1.bmp
  // in place of the earlier 40.
  EXPECT_EQ(entries[0].data_size, 60u);
  EXPECT_EQ(entries[1].data_size, 0u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qm

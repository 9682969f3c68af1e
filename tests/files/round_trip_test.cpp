// Documents of several shapes saved and loaded again: the store that comes back equals the
// one saved, and saving what was loaded gives the same bytes every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "store/bytes.h"
#include "files/document_reader.h"
#include "files/document_writer.h"
#include "store/document_generator.h"
#include "store/structure_edits.h"
#include "support/document_bytes.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::byte_difference;
using testing::RecordingServices;

// One kind of tree to put through save and load. The test calls parent_of for spaces 1, 2, 3 and
// so on as it makes them, so the function may name only a space with a lower number. The last
// field is passed on to furnish and also decides whether the second save is compared with the
// first.
struct Shape {
  std::string name;
  int spaces;  // besides the root
  // The parent of space i (1 .. spaces), among the spaces made before it.
  std::function<int16_t(int16_t)> parent_of;
  bool empty_texts_with_styles;
};

// Copies a pool block into a vector, so that blocks from two documents can be compared by content
// and not by block number.
std::vector<uint8_t> block_bytes(const Document& document, uint32_t block) {
  auto view = document.pool.bytes(block);
  return {view.begin(), view.end()};
}

// Gives the spaces of a made document contents, links, keywords and a few window rectangles,
// each kind on its own rhythm so that every shape mixes them.
void furnish(Document& document, bool empty_texts_with_styles) {
  const int16_t count = document.spaces.count();
  const auto bitmap = testing::small_bitmap(2, 2, 10, 20, 30);
  const auto other_bitmap = testing::small_bitmap(1, 3, 200, 100, 0);
  for (int16_t i = 0; i < count; ++i) {
    std::string text;
    std::vector<uint8_t> styles, table, data;
    if (i % 3 == 0) text = "Space " + std::to_string(i) + " says hello.\rA second paragraph.";
    // In effect each sixth space, so styled and unstyled texts both occur: space 6 has styles,
    // space 3 has text alone.
    if (i % 3 == 0 && i % 2 == 0) {
      styles = testing::style_table_bytes({StyleRun{0, 14, 11, 0, kFaceBold, 0, 12, 0, 0, 0},
                                           StyleRun{6, 16, 12, 0, kFaceItalic | 0x40, 7, 14, 65535, 0, 1}});
    }
    // Space 5 is the first of these: no text, but a style table of one default run. Loading drops
    // such a table, which is why store_difference and the byte comparison treat it specially.
    if (empty_texts_with_styles && i % 11 == 5) {
      text.clear();
      styles = testing::style_table_bytes({StyleRun{}});
    }
    // This comes last and replaces a text set above, but keeps the styles. Space 71 is thus an
    // empty-text case (71 % 11 is 5) that ends up with the picture text and one default style run.
    if (i % 7 == 1) {
      text = "Two pictures: here and here.";
      data = bitmap;
      // The second bitmap follows the first directly, so its table entry gives the first one's
      // size as its place in the data. The 14 and 23 in the entries are where the two words "here"
      // start in the text.
      data.insert(data.end(), other_bitmap.begin(), other_bitmap.end());
      table = testing::picture_table_bytes(
          {PictureEntry{static_cast<uint32_t>(bitmap.size()), 0, 14, {0, 0, 2, 2}},
           PictureEntry{static_cast<uint32_t>(other_bitmap.size()), static_cast<uint32_t>(bitmap.size()), 23,
                        {4, -2, 5, 1}}});
    }
    testing::give_contents(document, i, text, styles, table, data);
    // The record is read after give_contents, so that the copy put back below carries the contents
    // just given instead of undoing them.
    WritingSpace record = document.spaces.record_at(i);
    // The selection is not fitted to the text: space 9 gets start 4 and end 0. Saving and loading
    // has to carry such values unchanged.
    record.selection_start = static_cast<int16_t>(i % 5);
    record.selection_end = static_cast<int16_t>(i % 9);
    record.entry_script.set(i % 4 == 0 ? "on entry" : "");
    if (i % 6 == 2) record.window_rect = {static_cast<int16_t>(i % 50), 20, static_cast<int16_t>(i % 50 + 300), 420};
    document.spaces.put_space(i, record);
  }
  // Links join each odd space to the next one, so the bound on i + 1 keeps the target inside the
  // document. The root alone gets no links.
  for (int16_t i = 1; i + 1 < count; i += 2) {
    // Space 3 shows the mix: its link to space 4 is anchored with 2 and 7, named "Side" and
    // guarded by "BACK!". Space 1 has no anchor, so it passes -1 and 0, with the guard "yes | no".
    const bool anchored = i % 3 == 0;
    const std::string guard = i % 4 == 1 ? "yes | no" : (i % 4 == 3 ? "BACK!" : "");
    std::optional<Rect16> hot;
    // The same rhythm as the pictures, so a link with a rectangle starts from a space that has the
    // picture text, such as 1 or 15.
    if (i % 7 == 1) hot = Rect16{1, 2, 3, 4};
    ASSERT_TRUE(make_link(document, i, static_cast<int16_t>(i + 1), i % 5 == 0 ? "Main" : "Side", guard,
                          anchored ? 2 : -1, anchored ? 7 : 0, static_cast<int16_t>(i % 3), hot));
  }
  // The keyword is created on the root, then assigned to spaces 4, 8, 12 and so on. It is thus
  // made even when the document has no other space.
  const int16_t theme = document.keywords.create("Theme", document.spaces.record_at(0).identity());
  ASSERT_GE(theme, 0);
  for (int16_t i = 4; i < count; i += 4) ASSERT_TRUE(document.keywords.assign(theme, document.spaces.record_at(i).identity()));
  // Spaces 1, 14 and 27 get colours 1, 6 and 3; space 40 gets colour 0.
  for (int16_t i = 1; i < count; i += 13) document.keywords.set_colour_of(document.spaces.record_at(i).identity(), i % 8);
  // Space 3 must exist for this keyword, so the root-alone shape goes without it.
  if (count > 3) {
    ASSERT_GE(document.keywords.create("P:thunder.wav", document.spaces.record_at(3).identity()), 0);
  }
}

// Makes one text window on the last space and one map window on the root, the text window first.
// Both name their space by id and creator, not by index. With the root alone, both windows belong
// to the same space.
std::vector<WindowRecord> windows_for(const Document& document) {
  const int16_t shown = static_cast<int16_t>(document.spaces.count() - 1);
  const WritingSpace& record = document.spaces.record_at(shown);
  WindowRecord text;
  text.left = record.window_rect.left;
  text.top = record.window_rect.top;
  // The file record holds a width and a height while the space holds a rectangle, so the size is
  // taken as a difference. Subtraction gives an int, hence the cast back.
  text.width = static_cast<int16_t>(record.window_rect.right - record.window_rect.left);
  text.height = static_cast<int16_t>(record.window_rect.bottom - record.window_rect.top);
  text.window_class = kWindowClassText;
  text.space_id = record.id;
  text.creator = record.creator;
  WindowRecord map;
  map.left = 5;
  map.top = 6;
  map.width = 400;
  map.height = 300;
  map.window_class = kWindowClassView;
  map.active = {1, 0};
  map.space_id = document.spaces.record_at(0).id;
  map.creator = document.spaces.record_at(0).creator;
  map.view_type = static_cast<int16_t>(ViewType::Map);
  map.map_scale = 3;
  map.zoom = 2;
  map.vertical_scroll = 40;
  map.horizontal_scroll = 50;
  return {text, map};
}

// Empty when the two documents hold the same spaces, contents, tree, links and keywords; else
// the first difference. An empty text's style table is expected to be gone.
std::string store_difference(const Document& saved, const Document& loaded) {
  std::ostringstream out;
  // The counts come first because the loop below uses the saved document's indexes on both stores.
  if (saved.spaces.count() != loaded.spaces.count()) {
    out << "space counts " << saved.spaces.count() << " and " << loaded.spaces.count();
    return out.str();
  }
  for (int16_t i = 0; i < saved.spaces.count(); ++i) {
    // Both records are copies, so that fields can be blanked below without touching the documents.
    WritingSpace a = saved.spaces.record_at(i);
    WritingSpace b = loaded.spaces.record_at(i);
    std::vector<uint8_t> styles = block_bytes(saved, a.styles);
    if (a.text_length == 0) styles.clear();
    if (block_bytes(saved, a.text) != block_bytes(loaded, b.text)) out << "space " << i << ": text\n";
    if (styles != block_bytes(loaded, b.styles)) out << "space " << i << ": style table\n";
    if (block_bytes(saved, a.picture_table) != block_bytes(loaded, b.picture_table)) out << "space " << i << ": picture table\n";
    if (block_bytes(saved, a.picture_data) != block_bytes(loaded, b.picture_data)) out << "space " << i << ": picture data\n";
    // The saved record still has the length of the table it had before the save. It is set to the
    // length expected after loading, which is 0 when the text is empty.
    a.styles_length = static_cast<int32_t>(styles.size());
    // Block numbers belong to each document's own pool and may differ though the contents agree.
    // The blocks were compared above, so the numbers are cleared before the records are compared
    // whole.
    a.text = a.styles = a.picture_table = a.picture_data = 0;
    b.text = b.styles = b.picture_table = b.picture_data = 0;
    if (!(a == b)) out << "space " << i << ": record\n";
    // The node is compared field by field because parent, first child, next sibling and child
    // count together fix both the tree's shape and the order of its children.
    const TreeNode& p = saved.spaces.node_at(i);
    const TreeNode& q = loaded.spaces.node_at(i);
    if (p.parent != q.parent || p.first_child != q.first_child || p.next_sibling != q.next_sibling ||
        p.child_count != q.child_count) {
      out << "space " << i << ": node " << p.parent << ' ' << p.first_child << ' ' << p.next_sibling << ' '
          << p.child_count << " against " << q.parent << ' ' << q.first_child << ' ' << q.next_sibling << ' '
          << q.child_count << "\n";
    }
    // One systematic fault would repeat for thousands of spaces, so the report stops soon after
    // 400 characters. What is returned is not empty and still fails the test.
    if (out.tellp() > 400) return out.str();
  }
  if (saved.links.dump() != loaded.links.dump()) out << "links differ\n";
  if (saved.keywords.dump() != loaded.keywords.dump()) out << "keywords differ\n";
  return out.str();
}

// The loader lists windows in the reverse of their order in the file. Turning them round gives a
// list that can be compared with the one saved and passed to the next save; without it the windows
// would swap places at each pass.
std::vector<WindowRecord> in_file_order(const LoadResult& result) {
  std::vector<WindowRecord> out;
  for (auto it = result.windows.rbegin(); it != result.windows.rend(); ++it) out.push_back(it->record);
  return out;
}

TEST(RoundTrip, SavedDocumentsLoadIntoAnEqualStoreAndSaveToTheSameBytes) {
  // The fan-out shape has 584 spaces besides the root: (i - 1) / 8 puts spaces 1 to 8 under the
  // root and 9 to 16 under space 1. The flat and chain shapes take width and depth to extremes,
  // and the last one makes no spaces at all.
  const Shape shapes[] = {
      {"fan-out of 8, three levels", 8 + 64 + 512, [](int16_t i) { return static_cast<int16_t>((i - 1) / 8); },
       true},
      {"a flat root", 2000, [](int16_t) { return int16_t{0}; }, false},
      {"a deep chain", 3000, [](int16_t i) { return static_cast<int16_t>(i - 1); }, true},
      {"the root alone", 0, [](int16_t) { return int16_t{0}; }, false},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    RecordingServices services;
    Preferences preferences;
    Document original{services, preferences};
    original.make_new();
    for (int16_t i = 1; i <= shape.spaces; ++i) {
      // The creator setting changes halfway, at space 292 of 584, so that the spaces are not all
      // made under one setting.
      if (i == shape.spaces / 2) preferences.set_creator("Ann");
      // The new space must get index i, since parent_of and furnish both count on that numbering.
      ASSERT_EQ(make_space(original, "Space " + std::to_string(i), {PlaceKind::LastChild, shape.parent_of(i)}), i);
    }
    furnish(original, shape.empty_texts_with_styles);
    // Checked before saving, so that a broken store is not mistaken for a fault of the writer or
    // reader.
    ASSERT_EQ(original.spaces.check_invariants(), "");
    const std::vector<WindowRecord> windows = windows_for(original);

    DocumentHeader written;
    auto first = document_file_bytes(original, windows, false, nullptr, &written);
    ASSERT_TRUE(first.has_value());
    // The bytes are also compared with a file built by the test support. A round trip alone would
    // pass if writer and reader shared the same mistake.
    EXPECT_EQ(byte_difference(*first, testing::expected_file(original, windows).build()), "");

    Document loaded{services, preferences};
    loaded.clear();
    const LoadResult result = load_document_bytes(loaded, *first);
    ASSERT_TRUE(result.loaded);
    EXPECT_EQ(services.alert_dump(), "");
    EXPECT_EQ(store_difference(original, loaded), "");
    EXPECT_EQ(loaded.header, written);
    EXPECT_EQ(in_file_order(result), windows);
    EXPECT_EQ(loaded.spaces.check_invariants(), "");

    auto second = document_file_bytes(loaded, in_file_order(result), false);
    ASSERT_TRUE(second.has_value());
    // A styled empty text loses its table on loading, so for those shapes the second file may
    // differ from the first and is not compared with it.
    if (!shape.empty_texts_with_styles) {
      EXPECT_EQ(byte_difference(*second, *first), "");
    }

    // By now the loss has happened once, so one more load and save must change nothing, whatever
    // the shape.
    Document again{services, preferences};
    again.clear();
    const LoadResult reloaded = load_document_bytes(again, *second);
    ASSERT_TRUE(reloaded.loaded);
    auto third = document_file_bytes(again, in_file_order(reloaded), false);
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(byte_difference(*third, *second), "");
    EXPECT_EQ(services.alert_dump(), "");
  }
}

// The same trip with generated contents and no windows. Here the second file is compared with the
// first for each shape, without an exception for styled empty texts.
TEST(RoundTrip, GeneratedDocumentsOfEachShape) {
  for (GeneratorShape shape : {GeneratorShape::Tree, GeneratorShape::Flat, GeneratorShape::Chain}) {
    SCOPED_TRACE(static_cast<int>(shape));
    RecordingServices services;
    Preferences preferences;
    Document original{services, preferences};
    GeneratorSettings settings;
    settings.spaces = 1500;
    settings.links = 2000;
    settings.keywords = 40;
    settings.text_bytes = 300000;
    settings.shape = shape;
    // Each shape gets its own fixed seed, so a failure can be repeated with the same document.
    settings.seed = 7 + static_cast<uint64_t>(shape);
    ASSERT_TRUE(generate_document(original, settings));

    DocumentHeader written;
    auto first = document_file_bytes(original, {}, false, nullptr, &written);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(byte_difference(*first, testing::expected_file(original).build()), "");

    Document loaded{services, preferences};
    loaded.clear();
    ASSERT_TRUE(load_document_bytes(loaded, *first).loaded);
    EXPECT_EQ(services.alert_dump(), "");
    EXPECT_EQ(store_difference(original, loaded), "");
    EXPECT_EQ(loaded.header, written);
    auto second = document_file_bytes(loaded, {}, false);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(byte_difference(*second, *first), "");
  }
}

// Loading with the texts kept in the file's bytes gives what the copying load gives, for
// sound files and for the layouts it must refuse (texts out of order or overlapping, a block
// past the section, pictures to rebuild), and the bytes kept stay untouched by later edits.
TEST(RoundTrip, TextsKeptInPlaceLoadAsCopiedTextsDo) {
  RecordingServices services;
  Preferences preferences;
  Document original{services, preferences};
  original.make_new();
  for (int16_t i = 1; i <= 300; ++i) {
    ASSERT_EQ(make_space(original, "Space " + std::to_string(i), {PlaceKind::LastChild, static_cast<int16_t>((i - 1) / 8)}), i);
  }
  furnish(original, true);
  auto saved = document_file_bytes(original, windows_for(original), false);
  ASSERT_TRUE(saved.has_value());
  // The header is decoded from the saved bytes to learn where the space records begin, since the
  // variants below are made by editing those records in the file.
  const DocumentHeader header = decode_header(ByteReader(*saved).record<kHeaderSize>());
  // Points at a field by its byte offset in a space's record. Each variant has its own copy of the
  // file, and the pointer holds as long as that vector is not resized.
  auto record_field = [&](std::vector<uint8_t>& bytes, int space, int field) -> uint8_t* {
    return bytes.data() + header.spaces_offset + static_cast<std::size_t>(space) * kSpaceRecordSize + field;
  };
  // Spaces 0 and 3 have texts (every third space has one).
  auto swapped_texts = *saved;
  // Exchanges bytes 76 to 83 of the two records, the text's offset and the four bytes after it, so
  // that the later space points at the earlier text.
  std::swap_ranges(record_field(swapped_texts, 0, 76), record_field(swapped_texts, 0, 84), record_field(swapped_texts, 3, 76));
  auto overlapping = *saved;
  // Only the four offset bytes are copied, so both spaces now start at the same place in the text
  // section.
  std::copy_n(record_field(overlapping, 0, 76), 4, record_field(overlapping, 3, 76));
  auto past_the_section = *saved;
  // The text now starts two bytes before the end of the section, and space 3's text is longer than
  // that.
  store_u32_be(record_field(past_the_section, 3, 76), header.text_size - 2);
  auto picture_to_rebuild = *saved;  // space 1 has pictures: its data goes
  store_s32_be(record_field(picture_to_rebuild, 1, 96), 0);

  // The rows refer to the vectors above and do not copy them, so those must outlive the loop.
  const struct {
    const char* name;
    const std::vector<uint8_t>& bytes;
  } rows[] = {
      {"a sound file", *saved},
      {"texts out of order", swapped_texts},
      {"texts overlapping", overlapping},
      {"a text past the section", past_the_section},
      {"pictures to rebuild", picture_to_rebuild},
  };
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qm_texts_in_place";
  // The directory has a fixed name, and a failed ASSERT leaves the test before the removal at its
  // end. Clearing it here keeps an earlier run's leftovers out.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = (dir / "document.qmw").string();
    {
      // The stream lives in its own block so that it is closed, and the bytes written out, before
      // the file is opened for loading.
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(row.bytes.data()), static_cast<std::streamsize>(row.bytes.size()));
    }
    LoadSettings copying;
    // Names a file that does not exist in the fresh directory, so both loads start from the same
    // absence of preferences.
    copying.preferences_path = (dir / "none.ini").string();
    LoadSettings in_place = copying;
    in_place.texts_in_place = true;

    // Each load records its alerts separately, so that the two dumps can be compared below.
    RecordingServices copied_services;
    Document copied{copied_services, preferences};
    const LoadResult copied_result = open_document(copied, path, copying);
    RecordingServices kept_services;
    Document kept{kept_services, preferences};
    const LoadResult kept_result = open_document(kept, path, in_place);
    // The outcome is compared and not required to be a success, since some rows hold damaged
    // layouts. What matters is that both ways of loading agree.
    EXPECT_EQ(kept_result.loaded, copied_result.loaded);
    EXPECT_EQ(kept_services.alert_dump(), copied_services.alert_dump());
    EXPECT_EQ(store_difference(copied, kept), "");
    EXPECT_EQ(kept.spaces.check_invariants(), "");
    auto from_copied = document_file_bytes(copied, in_file_order(copied_result), false);
    auto from_kept = document_file_bytes(kept, in_file_order(kept_result), false);
    ASSERT_TRUE(from_copied.has_value() && from_kept.has_value());
    EXPECT_EQ(byte_difference(*from_kept, *from_copied), "");
    // The pool may borrow the file's bytes for the sound file alone; the other rows must have
    // fallen back to copying. The name is made a string so that its characters are compared, not
    // its address.
    EXPECT_EQ(kept.pool.borrowed(), std::string(row.name) == "a sound file");

    // Edits go on as usual (a new space, a large block, compaction and growth), and the file
    // the texts were kept from is never written.
    const int16_t count = kept.spaces.count();
    ASSERT_GT(make_space(kept, "Made after the load", {PlaceKind::LastChild, 0}), 0);
    const std::string large(100000, 'x');
    ASSERT_NE(kept.pool.copy_in(reinterpret_cast<const uint8_t*>(large.data()), static_cast<uint32_t>(large.size())), 0u);
    // After the large block the pool has to own its bytes, and the loop below checks that the
    // earlier texts and pictures came through the move intact.
    EXPECT_FALSE(kept.pool.borrowed());
    for (int16_t i = 0; i < count; ++i) {
      const WritingSpace& a = copied.spaces.record_at(i);
      const WritingSpace& b = kept.spaces.record_at(i);
      ASSERT_EQ(block_bytes(copied, a.text), block_bytes(kept, b.text)) << "space " << i;
      ASSERT_EQ(block_bytes(copied, a.picture_data), block_bytes(kept, b.picture_data)) << "space " << i;
    }
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    const std::vector<uint8_t> on_disk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(on_disk, row.bytes);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qm

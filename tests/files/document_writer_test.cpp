// Saving a document: the file's layout byte for byte for small documents, the header fields
// the writer sets and those it carries, and the "Save" alerts with what each leaves on disk.
#include "files/document_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "files/document_reader.h"
#include "files/options_file.h"
#include "store/structure_edits.h"
#include "support/document_bytes.h"
#include "support/recording_services.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::byte_difference;
using testing::DocumentFile;
using testing::FileBytes;
using testing::FileSpace;
using testing::RecordingServices;

// Joins each recorded alert as "title: text", in the order raised. The kind of alert is not
// included; a test that has to tell a warning from an error uses alert_dump instead.
std::vector<std::string> alert_texts(const RecordingServices& services) {
  std::vector<std::string> out;
  for (const auto& alert : services.alerts) out.push_back(alert.title + ": " + alert.text);
  return out;
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, the same
// as an empty file, so tests that need the difference check for existence or size themselves.
std::vector<uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names of the direct entries only, files and directories alike. The order of a directory iterator
// is unspecified, so the names are sorted to let tests compare against a fixed list.
std::vector<std::string> directory_entries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Each test gets its own fixture: a new document with only a root space, recorded alerts, and a
// scratch directory on disk. Tests build content through add and the store, then compare what the
// writer gives with a DocumentFile that describes the expected file.
class DocumentWriterTest : public ::testing::Test {
 public:
  RecordingServices services;
  Preferences preferences;
  // Built from services and preferences, so it must stay declared after both: members are
  // constructed in order of declaration and destroyed in reverse.
  Document document{services, preferences};
  fs::path dir;

  void SetUp() override {
    document.make_new();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep test programs that run at the same time apart. A
    // directory left by an earlier run under the same id is removed first, since several tests
    // compare the full list of entries.
    dir = fs::temp_directory_path() / ("qm_writer_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    // One test takes away write permission on the directory, and without it the entries could not
    // be deleted. Errors go into ignored, so cleaning up does not throw; this also runs after a
    // skipped test.
    fs::permissions(dir, fs::perms::owner_all, ignored);
    fs::remove_all(dir, ignored);
  }

  int16_t add(std::string_view title, int16_t parent = 0) {
    const int16_t index = make_space(document, title, {PlaceKind::LastChild, parent});
    // Makes the space the last child of parent, where 0 is the root. The check on the next line is
    // an EXPECT because ASSERT macros work only in functions returning void, so after a failure a
    // negative index still reaches the caller.
    EXPECT_GE(index, 0);
    return index;
  }
  SpaceIdentity identity(int16_t index) const { return document.spaces.record_at(index).identity(); }
  // Describes the space from its record as it stands at the call. Tests therefore call it after
  // give_contents or other changes, and then fill in text, styles and pictures on the result.
  FileSpace file_space(int16_t index) const { return FileSpace(document.spaces.record_at(index)); }
  // The header written by the last bytes().
  DocumentHeader written_header = DocumentHeader::empty();

  // Makes the file's bytes in memory with damaged links not left out, and keeps the header in
  // written_header. When the writer gives nothing, the test is marked failed and an empty vector
  // comes back, so the comparisons that follow fail without reading through an empty optional.
  std::vector<uint8_t> bytes(const std::vector<WindowRecord>& windows = {}) {
    auto out = document_file_bytes(document, windows, false, nullptr, &written_header);
    EXPECT_TRUE(out.has_value());
    return out.value_or(std::vector<uint8_t>{});
  }
};

// The section places of a written header, in file order, and the file's size.
struct Places {
  // The rows below fill these by position, so the order here must match their lists of numbers:
  // offset and size for each section, with largest_keyword after the keywords pair and the file's
  // size last.
  uint32_t text_offset, text_size, spaces_offset, spaces_size, structure_offset, structure_size, keywords_offset,
      keywords_size, largest_keyword, links_offset, links_size, windows_offset, windows_size;
  std::size_t file_size;
  bool operator==(const Places&) const = default;
};

// Lets a failed comparison print each section as offset/size in place of raw object bytes.
std::ostream& operator<<(std::ostream& out, const Places& p) {
  return out << "text " << p.text_offset << '/' << p.text_size << " spaces " << p.spaces_offset << '/'
             << p.spaces_size << " structure " << p.structure_offset << '/' << p.structure_size << " keywords "
             << p.keywords_offset << '/' << p.keywords_size << " largest " << p.largest_keyword << " links "
             << p.links_offset << '/' << p.links_size << " windows " << p.windows_offset << '/' << p.windows_size
             << " file " << p.file_size;
}

Places places_of(const std::vector<uint8_t>& file) {
  // A file too short for a header gives all zeros, so the comparison with a row fails in the
  // ordinary way and no header is read past the end.
  if (file.size() < kHeaderSize) return {};
  const DocumentHeader h = decode_header(ByteReader(file).record<kHeaderSize>());
  return {h.text_offset,     h.text_size,      h.spaces_offset, h.spaces_size,      h.structure_offset,
          h.structure_size,  h.keywords_offset, h.keywords_size, h.largest_keyword, h.links_offset,
          h.links_size,      h.windows_offset,  h.windows_size,  file.size()};
}

TEST_F(DocumentWriterTest, SmallDocumentsAreLaidOutByteForByte) {
  struct Row {
    std::string name;
    // Changes the document and fills the file it must give; the root's record and its
    // (root, root) structure record are there already.
    std::function<void(DocumentWriterTest&, DocumentFile&, std::vector<WindowRecord>&)> make;
    Places places;
  };
  // The places are worked out by hand, so they also check the arithmetic of DocumentFile. For the
  // root alone: text at 200 with size 0, one space record of 148 bytes puts the structure at 348,
  // one structure record of 24 bytes ends at 372, and the empty keyword, link and window sections
  // all sit at 372, the end of the file.
  const Row rows[] = {
      {"only the root", [](DocumentWriterTest&, DocumentFile&, std::vector<WindowRecord>&) {},
       {200, 0, 200, 148, 348, 24, 372, 0, 0, 372, 0, 372, 0, 372}},
      {"a text of five characters is padded to eight",
       [](DocumentWriterTest& t, DocumentFile& file, std::vector<WindowRecord>&) {
         testing::give_contents(t.document, 0, "Hello");
         file.spaces[0] = t.file_space(0);
         file.spaces[0].text = "Hello";
       },
       {200, 8, 208, 148, 356, 24, 380, 0, 0, 380, 0, 380, 0, 380}},
      {"ten characters of text put the spaces twelve bytes on",
       [](DocumentWriterTest& t, DocumentFile& file, std::vector<WindowRecord>&) {
         const int16_t a = t.add("A");
         testing::give_contents(t.document, 0, "abcd");
         testing::give_contents(t.document, a, "efghij");
         // Texts follow one another in the order of the spaces: 4 + 6 = 10 characters, padded to
         // 12, so the spaces start at 212. Two records of 148 bytes then put the structure at 508.
         file.spaces = {t.file_space(0), t.file_space(a)};
         file.spaces[0].text = "abcd";
         file.spaces[1].text = "efghij";
         file.structure.push_back({t.identity(0), t.identity(a)});
       },
       {200, 12, 212, 296, 508, 48, 556, 0, 0, 556, 0, 556, 0, 556}},
      {"text, style table, picture table and picture data in that order",
       [](DocumentWriterTest& t, DocumentFile& file, std::vector<WindowRecord>&) {
         const auto styles = testing::style_table_bytes({StyleRun{0, 12, 9, 3, kFaceBold, 0, 10, 1, 2, 3}});
         const auto picture = testing::small_bitmap(1, 1, 255, 0, 0);
         // The entry holds the picture's size, so the bitmap has to be built before the table. The
         // four parts follow each other without gaps and only their sum is padded: rounding each
         // part up to a multiple of four would give 4 + 24 + 20 + 60 = 108, not 104.
         const auto table = testing::picture_table_bytes(
             {PictureEntry{static_cast<uint32_t>(picture.size()), 0, 1, {0, 0, 1, 1}}});
         testing::give_contents(t.document, 0, "Hi!", styles, table, picture);
         file.spaces[0] = t.file_space(0);
         file.spaces[0].text = "Hi!";
         file.spaces[0].styles = styles;
         file.spaces[0].picture_table = table;
         file.spaces[0].picture_data = picture;
       },
       // 3 + 22 + 18 + 58 = 101 bytes, padded to 104
       {200, 104, 304, 148, 452, 24, 476, 0, 0, 476, 0, 476, 0, 476}},
      {"the structure in depth-first order",
       [](DocumentWriterTest& t, DocumentFile& file, std::vector<WindowRecord>&) {
         const int16_t a = t.add("A");
         const int16_t b = t.add("B");
         const int16_t a1 = t.add("A1", a);
         const int16_t a11 = t.add("A11", a1);
         const int16_t a2 = t.add("A2", a);
         file.spaces.clear();
         // Space records stay in the order of the store's indexes, unlike the structure records.
         // Six of them take 888 bytes.
         for (int16_t i = 0; i < 6; ++i) file.spaces.push_back(t.file_space(i));
         // Each child comes directly before its own descendants, so B, though made second, is
         // described last. With the (root, root) record there are six records of 24 bytes, 144 in
         // all. The 0 makes the first member of every pair an int, hence the cast of the parent.
         for (auto [parent, child] : {std::pair{0, a}, {a, a1}, {a1, a11}, {a, a2}, {0, b}}) {
           file.structure.push_back({t.identity(static_cast<int16_t>(parent)), t.identity(static_cast<int16_t>(child))});
         }
       },
       {200, 0, 200, 888, 1088, 144, 1232, 0, 0, 1232, 0, 1232, 0, 1232}},
      {"a keyword with three assignments takes 66 bytes",
       [](DocumentWriterTest& t, DocumentFile& file, std::vector<WindowRecord>&) {
         const int16_t a = t.add("A");
         const int16_t b = t.add("B");
         const int16_t k = t.document.keywords.create("Theme", t.identity(a));
         // A failed ASSERT here leaves only the lambda. The loop then still compares the
         // half-built document, so further failures in the same row follow from the first.
         ASSERT_EQ(k, 0);
         ASSERT_TRUE(t.document.keywords.assign(k, t.identity(0)));
         ASSERT_TRUE(t.document.keywords.assign(k, t.identity(b)));
         file.spaces = {t.file_space(0), t.file_space(a), t.file_space(b)};
         file.structure.push_back({t.identity(0), t.identity(a)});
         file.structure.push_back({t.identity(0), t.identity(b)});
         // The spaces are expected in the order they were assigned, starting with the one given to
         // create, and not in index order. With a single keyword the largest entry equals the
         // whole section, 66 bytes.
         file.keywords.push_back({"Theme", {t.identity(a), t.identity(0), t.identity(b)}});
       },
       {200, 0, 200, 444, 644, 72, 716, 66, 66, 782, 0, 782, 0, 782}},
      {"a link named Go with no guard field takes 66 bytes",
       [](DocumentWriterTest& t, DocumentFile& file, std::vector<WindowRecord>&) {
         const int16_t a = t.add("A");
         const int16_t b = t.add("B");
         ASSERT_TRUE(make_link(t.document, a, b, "Go", "", -1, 0, 0, std::nullopt));
         file.spaces = {t.file_space(0), t.file_space(a), t.file_space(b)};
         file.structure.push_back({t.identity(0), t.identity(a)});
         file.structure.push_back({t.identity(0), t.identity(b)});
         LinkRecord link;
         // The new link takes its id from the test clock, which is read here after make_link; a
         // clock that moved on in between would break the match. Fields not set here rely on the
         // defaults of LinkRecord, which must mean no anchor and no hot rectangle.
         link.link_id = t.services.clock;
         link.creator.set("SYSTEM");
         link.source_id = t.identity(a).id;
         link.source_creator = t.identity(a).creator;
         link.destination_id = t.identity(b).id;
         link.destination_creator = t.identity(b).creator;
         file.links.push_back({"Go", link, ""});
       },
       {200, 0, 200, 444, 644, 72, 716, 0, 0, 716, 66, 782, 0, 782}},
      {"narrow or low window rectangles are saved 250 wide and 150 high",
       [](DocumentWriterTest& t, DocumentFile& file, std::vector<WindowRecord>&) {
         const int16_t a = t.add("A");
         const int16_t b = t.add("B");
         const int16_t c = t.add("C");
         // 250 and 150 replace a size that is too small; they are not lower limits. The first
         // rectangle, 80 by 60, becomes 250 by 150 from the same left and top. In the third, a
         // width of 99 is replaced while a height of 100 is kept, although it is below 150.
         const Rect16 stored[] = {{10, 20, 90, 80}, {0, 0, 500, 50}, {5, 5, 104, 105}};
         const Rect16 saved[] = {{10, 20, 260, 170}, {0, 0, 500, 150}, {5, 5, 255, 105}};
         file.spaces = {t.file_space(0)};
         for (int i = 0; i < 3; ++i) {
           const int16_t index = std::array{a, b, c}[i];
           WritingSpace record = t.document.spaces.record_at(index);
           record.window_rect = stored[i];
           t.document.spaces.put_space(index, record);
           // Changed only after put_space, so the store keeps the small rectangle while the
           // expected file has the enlarged one. The check at the end of the row loop then proves
           // that the writer altered just the saved copy.
           record.window_rect = saved[i];
           file.spaces.push_back(FileSpace(record));
           file.structure.push_back({t.identity(0), t.identity(index)});
         }
       },
       {200, 0, 200, 592, 792, 96, 888, 0, 0, 888, 0, 888, 0, 888}},
      {"two windows make a windows section of 160 bytes",
       [](DocumentWriterTest& t, DocumentFile& file, std::vector<WindowRecord>& windows) {
         const int16_t a = t.add("A");
         file.spaces = {t.file_space(0), t.file_space(a)};
         file.structure.push_back({t.identity(0), t.identity(a)});
         WindowRecord text;
         text.left = 10;
         text.top = 20;
         text.width = 300;
         text.height = 200;
         text.window_class = kWindowClassText;
         text.active = {1, 0};
         text.space_id = t.identity(a).id;
         text.creator = t.identity(a).creator;
         WindowRecord map;
         map.left = 320;
         map.width = 400;
         map.height = 300;
         map.window_class = kWindowClassView;
         map.space_id = t.identity(0).id;
         map.creator = t.identity(0).creator;
         map.view_type = static_cast<int16_t>(ViewType::Map);
         map.vertical_scroll = 7;
         map.horizontal_scroll = -3;
         map.map_scale = 2;
         map.zoom = 1;
         // The file must list the windows in the order given. Each record is 80 bytes, so the
         // section runs from 544 to 704.
         windows = {text, map};
         file.windows = windows;
       },
       {200, 0, 200, 296, 496, 48, 544, 0, 0, 544, 0, 544, 160, 704}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    document.make_new();
    DocumentFile file;
    file.spaces = {file_space(0)};
    // The structure section opens with a record that names the root as its own parent. Rows append
    // to it or leave it alone, so it stays first.
    file.structure = {{identity(0), identity(0)}};
    std::vector<WindowRecord> windows;
    row.make(*this, file, windows);
    // Taken after the row has made its changes, so the comparisons below show only what making the
    // bytes does to the header and the space records.
    const DocumentHeader header_before = document.header;
    std::vector<WritingSpace> before;
    for (int16_t i = 0; i < document.spaces.count(); ++i) before.push_back(document.spaces.record_at(i));

    const std::vector<uint8_t> written = bytes(windows);
    // Compared before the bytes because a wrong section place says more than the first differing
    // byte.
    EXPECT_EQ(places_of(written), row.places);
    EXPECT_EQ(byte_difference(written, file.build()), "");
    EXPECT_EQ(written_header, file.built_header());
    EXPECT_EQ(document.header, header_before) << "making the bytes changes nothing";
    EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
    for (int16_t i = 0; i < document.spaces.count(); ++i) {
      EXPECT_EQ(document.spaces.record_at(i), before[static_cast<std::size_t>(i)]) << "the store keeps space " << i;
    }
  }
}

TEST_F(DocumentWriterTest, TheLinkEntryOfGo) {
  const int16_t a = add("A");
  const int16_t b = add("B");
  ASSERT_TRUE(make_link(document, a, b, "Go", "", -1, 0, 0, std::nullopt));
  const std::vector<uint8_t> file = bytes();
  const DocumentHeader h = decode_header(ByteReader(file).record<kHeaderSize>());
  // The entry is the padded name in bytes 0 to 3, the 60-byte link record in 4 to 63 and the guard
  // in 64 and 65, together 66. Reads below go up to byte 66 without a check, so a different size
  // must stop the test here.
  ASSERT_EQ(h.links_size, 66u);
  const auto at = file.begin() + h.links_offset;
  EXPECT_EQ(std::vector<uint8_t>(at, at + 4), (std::vector<uint8_t>{2, 'G', 'o', 0}));
  // The anchor follows the link's id and creator and the source's id and creator: 4 + 8 + 4 + 8 =
  // 24 bytes into the record, which itself starts at byte 4.
  EXPECT_EQ(std::vector<uint8_t>(at + 28, at + 32), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0}))
      << "no anchor: start -1, length 0";
  EXPECT_EQ(std::vector<uint8_t>(at + 52, at + 60), std::vector<uint8_t>(8, 0xFF)) << "no hot rectangle";
  EXPECT_EQ(std::vector<uint8_t>(at + 64, at + 66), (std::vector<uint8_t>{0, 0})) << "empty guard, one pad byte";
}

TEST_F(DocumentWriterTest, APictureLinksHotRectangleIsStoredTopLeftBottomRight) {
  const int16_t a = add("A");
  const int16_t b = add("B");
  ASSERT_TRUE(make_link(document, a, b, "Go", "", -1, 0, 0, Rect16{/*left*/ 1, /*top*/ 2, /*right*/ 3, /*bottom*/ 4}));
  const std::vector<uint8_t> file = bytes();
  const auto at = file.begin() + decode_header(ByteReader(file).record<kHeaderSize>()).links_offset;
  // The same eight bytes that are all 0xFF for a link without a rectangle. left 1 and top 2 change
  // places in the file, as do right 3 and bottom 4.
  EXPECT_EQ(std::vector<uint8_t>(at + 52, at + 60), (std::vector<uint8_t>{0, 2, 0, 1, 0, 4, 0, 3}));
}

TEST_F(DocumentWriterTest, SetsVersionAndRecordSizesAndCarriesTheRest) {
  DocumentHeader& h = document.header;
  h.version = 35;
  h.header_name = CountedString<8>::from("Other");
  h.reserved16 = 1;
  h.reserved18 = 2;
  h.reserved20 = 3;
  h.reserved22 = 4;
  h.reserved76 = 0x01020304;
  h.reserved80 = 5;
  h.reserved82 = 6;
  h.reserved84 = 7;
  h.space_record_size = 0;
  h.link_record_size = 1;
  h.reserved90 = 0x05060708;
  h.reserved94 = 8;
  h.reserved96 = 9;
  h.reserved98 = 10;
  h.reserved100 = 11;
  h.reserved102 = -12;
  h.reserved104 = -13;
  DocumentFile file;
  // Everything is expected as loaded except the version and the two record sizes, which must
  // describe the records as they are written now, whatever the document came with: 35, 0 and 1
  // turn into 70, 148 and 60.
  file.header = h;
  file.header.version = 70;
  file.header.space_record_size = 148;
  file.header.link_record_size = 60;
  file.spaces = {file_space(0)};
  file.structure = {{identity(0), identity(0)}};
  EXPECT_EQ(byte_difference(bytes(), file.build()), "");
}

TEST_F(DocumentWriterTest, TextSectionStartsAt200WhenTheLoadedOffsetIsInsideTheHeader) {
  struct Row {
    uint32_t loaded;
    uint32_t written;
  };
  // The header takes 106 bytes, so 105 would overlap its last byte and 106 is the first offset
  // that is kept. An offset further on, such as 300, is kept too.
  const Row rows[] = {{0, 200}, {50, 200}, {105, 200}, {106, 106}, {300, 300}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.loaded);
    document.make_new();
    testing::give_contents(document, 0, "Text");
    document.header.text_offset = row.loaded;
    DocumentFile file;
    // This header still has the loaded offset; where the text really goes is given separately in
    // file.text_offset.
    file.header = document.header;
    file.text_offset = row.written;
    file.spaces = {file_space(0)};
    file.spaces[0].text = "Text";
    file.structure = {{identity(0), identity(0)}};
    const std::vector<uint8_t> written = bytes();
    EXPECT_EQ(byte_difference(written, file.build()), "");
    EXPECT_EQ(written_header.text_offset, row.written);
    // "Text" is four bytes and needs no padding. For an offset of 106 the spaces start at 110,
    // which is no multiple of four: the section's length is padded, not its position in the file.
    EXPECT_EQ(written_header.spaces_offset, row.written + 4);
  }
}

TEST_F(DocumentWriterTest, ASpaceOutsideTheTreeIsReportedOnceAndLeftOutOfTheStructure) {
  const int16_t a = add("A");
  // Adds a record with a new node that is not attached anywhere, so its parent stays -1. It takes
  // index 2, between A and B, which shows that the spaces after it are still described correctly.
  const int16_t outside =
      document.spaces.add_space(document.spaces.make_node(),
                                document.spaces.make_space_record("Adrift", "SYSTEM", services.clock, Justification::Left));
  ASSERT_GE(outside, 0);
  ASSERT_EQ(document.spaces.node_at(outside).parent, -1);
  const int16_t b = add("B");

  DocumentFile file;
  // All four spaces keep their records, so the contents of the detached one are saved; only its
  // structure record is absent.
  file.spaces = {file_space(0), file_space(a), file_space(outside), file_space(b)};
  file.structure = {{identity(0), identity(0)}, {identity(0), identity(a)}, {identity(0), identity(b)}};
  const std::vector<uint8_t> written = bytes();
  EXPECT_EQ(byte_difference(written, file.build()), "");
  EXPECT_EQ(alert_texts(services),
            std::vector<std::string>{"Save: Trouble was encountered while describing the structure."});

  // Saved to a file, the save says what it left out.
  services.alerts.clear();
  SaveReport report;
  // Leaving the space out of the structure does not stop the save: the result is Saved, and the
  // report holds the number left out.
  ASSERT_EQ(save_document(document, (dir / "Story.qmw").string(), {}, {}, &report), SaveResult::Saved);
  EXPECT_EQ(report.spaces_left_out, 1);
  EXPECT_TRUE(report.options_written);

  // Read back, its structure record is missing: it is reported and goes last under the root.
  services.alerts.clear();
  // Shares services with the first document, so its alerts land in the same list. That is why the
  // list is emptied before loading.
  Document reread{services, preferences};
  reread.clear();
  ASSERT_TRUE(load_document_bytes(reread, written).loaded);
  ASSERT_EQ(reread.spaces.count(), 4);
  EXPECT_EQ(reread.spaces.record_at(2).title.str(), "Adrift");
  // Index 2 comes after 3 because the two children with structure records are placed first and the
  // space without one is added behind them.
  EXPECT_EQ(reread.spaces.children(0), (std::vector<int16_t>{1, 3, 2}));
  EXPECT_EQ(alert_texts(services), std::vector<std::string>{"Open: Quillmarch was unable to read part of the structure"});
}

// A link block whose middle entry does not read: its path name or guard field is longer
// than a link may hold.
std::vector<uint8_t> block_with_damaged_link(const SpaceIdentity& a, const SpaceIdentity& b, bool bad_name,
                                             LinkRecord& first, LinkRecord& last) {
  // first and last are handed back so that the caller can list the good links in its expected
  // file. last runs the other way, from b to a, and has an anchor, so it cannot be mistaken for
  // first.
  first.link_id = 11;
  first.creator.set("SYSTEM");
  first.source_id = a.id;
  first.source_creator = a.creator;
  first.destination_id = b.id;
  first.destination_creator = b.creator;
  last = first;
  last.link_id = 13;
  last.source_id = b.id;
  last.source_creator = b.creator;
  last.destination_id = a.id;
  last.destination_creator = a.creator;
  last.anchor_start = 2;
  last.anchor_length = 3;
  // Differs from first in its id alone, so the record itself is sound and only the long name or
  // the long guard keeps the entry from being read.
  LinkRecord middle = first;
  middle.link_id = 12;
  FileBytes block;
  testing::put_link_entry(block, "Go", first, "");
  testing::put_link_entry(block, bad_name ? std::string(70, 'n') : "Fine", middle,
                          bad_name ? "" : std::string(200, 'g'));
  testing::put_link_entry(block, "Back", last, "yes");
  return block.bytes;
}

TEST_F(DocumentWriterTest, ADamagedLinkStopsTheSaveUntilDamagedLinksAreLeftOut) {
  for (bool bad_name : {true, false}) {
    SCOPED_TRACE(bad_name ? "path name too long" : "guard field too long");
    document.make_new();
    services.alerts.clear();
    const int16_t a = add("A");
    const int16_t b = add("B");
    LinkRecord first, last;
    // adopt takes all three entries and reports 3 even though the middle one does not read; it is
    // check_all that finds the damage.
    ASSERT_EQ(document.links.adopt(block_with_damaged_link(identity(a), identity(b), bad_name, first, last), 3), 3);
    ASSERT_FALSE(document.links.check_all());

    EXPECT_FALSE(document_file_bytes(document, {}, false).has_value());
    EXPECT_EQ(alert_texts(services),
              std::vector<std::string>{
                  "Save: This file may have been damaged. Save it in a new file and test it before continuing."});

    services.alerts.clear();
    // Starts at -1, a value no count can have, so a writer that never set it would be noticed.
    int left_out = -1;
    auto written = document_file_bytes(document, {}, true, &left_out);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(left_out, 1);
    DocumentFile file = testing::expected_file(document);
    // The link after the damaged one must be there too: the writer steps over the bad entry and
    // goes on, and the header then counts 2 links, not 3.
    file.links = {{"Go", first, ""}, {"Back", last, "yes"}};
    EXPECT_EQ(byte_difference(*written, file.build()), "");
    EXPECT_EQ(decode_header(ByteReader(*written).record<kHeaderSize>()).link_count, 2);
  }
}

TEST_F(DocumentWriterTest, SaveAsAfterDamagedLinksWritesTheGoodOnes) {
  const int16_t a = add("A");
  const int16_t b = add("B");
  LinkRecord first, last;
  ASSERT_EQ(document.links.adopt(block_with_damaged_link(identity(a), identity(b), true, first, last), 3), 3);
  const fs::path target = dir / "Story.qmw";

  // The default settings refuse damaged links, and the refusal comes before anything appears at
  // the target.
  EXPECT_EQ(save_document(document, target.string(), {}), SaveResult::DamagedLinks);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(alert_texts(services),
            std::vector<std::string>{
                "Save: This file may have been damaged. Save it in a new file and test it before continuing."});

  services.alerts.clear();
  SaveSettings settings;
  settings.leave_out_damaged_links = true;
  settings.save_as = true;
  // The same call with damaged links left out succeeds, but not silently: one alert gives the
  // number, here 1.
  EXPECT_EQ(save_document(document, target.string(), {}, settings), SaveResult::Saved);
  ASSERT_EQ(services.alerts.size(), 1u) << "the number of links left out is reported";
  EXPECT_NE(services.alerts[0].text.find('1'), std::string::npos) << services.alerts[0].text;

  services.alerts.clear();
  Document reread{services, preferences};
  reread.clear();
  reread.path = target.string();
  const std::vector<uint8_t> saved = read_file(target);
  ASSERT_TRUE(load_document_bytes(reread, saved).loaded);
  EXPECT_EQ(reread.links.count(), 2);
  std::string path;
  // The good links close up when the file is read back, so the former third link is now at index
  // 1. The loader raising no alert shows that the link count in the header agrees with the
  // entries.
  ASSERT_EQ(reread.links.read(1, nullptr, &path, nullptr), LinkReadStatus::Done);
  EXPECT_EQ(path, "Back");
  EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
}

TEST_F(DocumentWriterTest, ASaveWritesTheFileAndItsOptionsAndClearsTheChangedFlag) {
  const int16_t a = add("A");
  testing::give_contents(document, a, "Some text");
  // Makes sure the flag is set beforehand; otherwise finding it clear after the save would prove
  // nothing.
  ASSERT_TRUE(document.changed());
  const fs::path target = dir / "Story.qmw";
  WindowRecord window;
  window.width = 300;
  window.height = 200;
  window.space_id = identity(a).id;
  window.creator = identity(a).creator;

  SaveSettings settings;
  settings.save_as = true;
  ASSERT_EQ(save_document(document, target.string(), {window}, settings), SaveResult::Saved);
  EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
  EXPECT_FALSE(document.changed());
  EXPECT_EQ(document.path, target.string());
  const std::vector<uint8_t> saved = read_file(target);
  EXPECT_EQ(byte_difference(saved, testing::expected_file(document, {window}).build()), "");
  ASSERT_GE(saved.size(), kHeaderSize);
  // After a save the document holds the header that went to disk, with the new offsets and sizes,
  // and not the one it had before.
  EXPECT_EQ(document.header, decode_header(ByteReader(saved).record<kHeaderSize>())) << "the header describes the file written";
  EXPECT_EQ(directory_entries(dir), (std::vector<std::string>{"Story.qmw", "Story.sni"}))
      << "the options file beside it, and no working file left";
  const std::vector<uint8_t> options = read_file(dir / "Story.sni");
  EXPECT_EQ(std::string(options.begin(), options.end()), options_file_text(document.options, document.html_export));

  // A second save through the document's own path replaces the file.
  add("B");
  // An empty path means the document's own, set by the first save. No windows are passed this
  // time, so the file must now end with an empty windows section, and the old file's window record
  // must be gone.
  ASSERT_EQ(save_document(document, "", {}), SaveResult::Saved);
  EXPECT_EQ(byte_difference(read_file(target), testing::expected_file(document).build()), "");
  EXPECT_EQ(directory_entries(dir), (std::vector<std::string>{"Story.qmw", "Story.sni"}));
}

TEST_F(DocumentWriterTest, ADocumentNeverSavedGoesToSaveAs) {
  ASSERT_TRUE(document.path.empty());
  // With neither a given path nor one of its own, the save returns NoFile and raises no alert,
  // which leaves it to the caller to ask for a name.
  EXPECT_EQ(save_document(document, "", {}), SaveResult::NoFile);
  EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
}

TEST_F(DocumentWriterTest, AFailedSaveLeavesTheTargetAndNoWorkingFile) {
  struct Row {
    std::string name;
    std::function<fs::path(const fs::path&)> prepare;  // makes the trouble, gives the target
    std::string alert;                                 // empty: any "Save" alert
  };
  // The first row fails when the working file is created, since its directory is not there. In the
  // second the target is a directory with something in it, which a file cannot replace, so the
  // working file must be cleaned away afterwards.
  const Row rows[] = {
      {"the directory does not exist", [](const fs::path& d) { return d / "missing" / "Story.qmw"; },
       "Save: Quillmarch was unable to create a working file."},
      {"the target is a directory",
       [](const fs::path& d) {
         fs::create_directories(d / "Story.qmw" / "inside");
         return d / "Story.qmw";
       },
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    services.alerts.clear();
    add("Changed");
    const fs::path target = row.prepare(dir);
    // Listed after prepare, so what the row itself put into the directory counts as already there.
    const std::vector<std::string> before = directory_entries(dir);

    EXPECT_EQ(save_document(document, target.string(), {}), SaveResult::Failed);
    ASSERT_EQ(services.alerts.size(), 1u);
    if (row.alert.empty()) {
      EXPECT_EQ(services.alerts[0].title, "Save");
    } else {
      EXPECT_EQ(alert_texts(services)[0], row.alert);
    }
    EXPECT_EQ(directory_entries(dir), before) << "no working file and no options file";
    EXPECT_TRUE(document.changed());
  }
  // The directory is emptied only at the start of a row, so what the last row made is still there
  // to be checked.
  EXPECT_TRUE(fs::is_directory(dir / "Story.qmw" / "inside"));
}

TEST_F(DocumentWriterTest, AnUnwritableDirectoryLeavesTheOldDocument) {
  const fs::path target = dir / "Story.qmw";
  { std::ofstream(target, std::ios::binary) << "the old document"; }
  // Reading and searching stay allowed, so the old document can still be read and listed below,
  // but no new file can be created beside it.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  // Some users, root among them, are not bound by the permission bits. For them the save would
  // succeed, so the test is skipped; the probe file goes with the directory in TearDown.
  if (std::ofstream(dir / "probe")) {
    GTEST_SKIP() << "this user may write into a read-only directory";
  }
  add("Changed");
  EXPECT_EQ(save_document(document, target.string(), {}), SaveResult::Failed);
  EXPECT_EQ(alert_texts(services), std::vector<std::string>{"Save: Quillmarch was unable to create a working file."});
  const std::vector<uint8_t> kept = read_file(target);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "the old document");
  EXPECT_EQ(directory_entries(dir), std::vector<std::string>{"Story.qmw"});
}

TEST_F(DocumentWriterTest, TheOptionsFileIsReplacedWholeNotRewrittenInPlace) {
  const fs::path target = dir / "Story.qmw";
  { std::ofstream(dir / "Story.sni", std::ios::binary) << "TITLE\tOld\n"; }
  // A second name for the old options file: a file rewritten in place would change under it.
  fs::create_hard_link(dir / "Story.sni", dir / "old-options");
  add("A");
  SaveSettings settings;
  settings.save_as = true;
  SaveReport report;
  ASSERT_EQ(save_document(document, target.string(), {}, settings, &report), SaveResult::Saved);
  EXPECT_TRUE(report.options_written);
  EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
  const std::vector<uint8_t> options = read_file(dir / "Story.sni");
  EXPECT_EQ(std::string(options.begin(), options.end()), options_file_text(document.options, document.html_export));
  // The second name still leads to the old contents only if the new options were written to
  // another file that then took over the name Story.sni. A reader or a crash in the middle of a
  // save thus never meets a half-written options file.
  const std::vector<uint8_t> old = read_file(dir / "old-options");
  EXPECT_EQ(std::string(old.begin(), old.end()), "TITLE\tOld\n");
  EXPECT_EQ(directory_entries(dir), (std::vector<std::string>{"Story.qmw", "Story.sni", "old-options"}));
}

TEST_F(DocumentWriterTest, AnOptionsFileThatCannotBeWrittenIsAWarning) {
  // An options path that is a directory cannot be replaced, whoever saves.
  const fs::path target = dir / "Story.qmw";
  // The entry inside matters: an empty directory would be easier to remove and put a file in its
  // place.
  fs::create_directories(dir / "Story.sni" / "inside");
  add("A");
  SaveSettings settings;
  settings.save_as = true;
  SaveReport report;
  // The document counts as saved even though its options were not: the result is Saved, the
  // changed flag is cleared, and only the report and one warning tell of the options file.
  ASSERT_EQ(save_document(document, target.string(), {}, settings, &report), SaveResult::Saved);
  EXPECT_FALSE(report.options_written);
  // Uses alert_dump because the kind is part of the check: this must be a warning, which
  // alert_texts would not show.
  EXPECT_EQ(services.alert_dump(),
            "Warning: Save: Quillmarch could not save the document options file. Your disk may be full, "
            "write-protected, or damaged\n");
  EXPECT_EQ(byte_difference(read_file(target), testing::expected_file(document).build()), "")
      << "the document itself is saved";
  EXPECT_FALSE(document.changed());
  EXPECT_TRUE(fs::is_directory(dir / "Story.sni" / "inside"));
  EXPECT_EQ(directory_entries(dir), (std::vector<std::string>{"Story.qmw", "Story.sni"})) << "no working file left";
}

}  // namespace
}  // namespace qm

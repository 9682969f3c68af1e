// Loading a document from fixture files: the header check, each section's damage with the
// words the user sees and what the document keeps, the windows to reopen, and the placard.
#include "files/document_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "files/document_writer.h"
#include "store/document_generator.h"
#include "support/bare_tree.h"
#include "support/document_bytes.h"
#include "support/recording_services.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::DocumentFile;
using testing::FileBytes;
using testing::FileSpace;
using testing::link_record;
using testing::RecordingServices;

// Flattens the alerts, in the order they were raised, to "title: text". Tests compare the whole
// vector, so an extra, missing or reordered alert fails them just as a wrong word does.
std::vector<std::string> alert_texts(const RecordingServices& services) {
  std::vector<std::string> out;
  for (const auto& alert : services.alerts) out.push_back(alert.title + ": " + alert.text);
  return out;
}

// Header field offsets.
constexpr std::size_t kVersionAt = 0, kSpaceCountAt = 10, kKeywordCountAt = 12, kLinkCountAt = 14,
                      kTextOffsetAt = 24, kTextSizeAt = 28, kSpacesOffsetAt = 32, kStructureOffsetAt = 40,
                      kStructureSizeAt = 44, kKeywordsOffsetAt = 48, kKeywordsSizeAt = 52, kLinksOffsetAt = 60,
                      kLinksSizeAt = 64, kWindowsOffsetAt = 68, kWindowsSizeAt = 72;

// Moves the vector into a FileBytes to borrow its patching method, then moves it back, so the file
// image isn't copied and the caller's vector is filled again on return.
void put_s16(std::vector<uint8_t>& bytes, std::size_t at, int16_t v) {
  FileBytes b{std::move(bytes)};
  b.put_s16_at(at, v);
  bytes = std::move(b.bytes);
}
void put_u32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t v) {
  FileBytes b{std::move(bytes)};
  b.put_u32_at(at, v);
  bytes = std::move(b.bytes);
}
// Reads big-endian: 00 00 01 0A gives 266. The first three bytes are widened before the shift
// because a uint8_t would promote to int, where a byte of 0x80 or more shifted by 24 reaches the
// sign bit. There is no bounds check, so at + 3 must lie inside the vector.
uint32_t get_u32(const std::vector<uint8_t>& bytes, std::size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// A space is identified by number and creator together. These three must agree with the records
// built in three_spaces(), since structure, keywords, links and windows refer to spaces by
// identity and not by index.
const SpaceIdentity kRoot{1000, Creator::from("SYSTEM")};
const SpaceIdentity kAlpha{1001, Creator::from("Ann")};
const SpaceIdentity kBeta{1002, Creator::from("Bob")};

// Root, Alpha and Beta, the root's two children.
DocumentFile three_spaces() {
  DocumentFile file;
  // The order fixes the indexes that the tests use: 0 for Root, 1 for Alpha, 2 for Beta.
  file.spaces = {FileSpace(testing::space_record(kRoot.id, "SYSTEM", "Root")),
                 FileSpace(testing::space_record(kAlpha.id, "Ann", "Alpha")),
                 FileSpace(testing::space_record(kBeta.id, "Bob", "Beta"))};
  // Pairs are parent first, then child. The root is entered as its own parent, and the order of
  // the other pairs is the order of the children in the dump.
  file.structure = {{kRoot, kRoot}, {kRoot, kAlpha}, {kRoot, kBeta}};
  return file;
}

// Width and height are fixed at 300 by 200, so an expected rectangle follows from left and top
// alone: a window at 50, 60 must come back as {50, 60, 350, 260}.
WindowRecord window_of(const SpaceIdentity& space, int16_t window_class, ViewType view, std::array<uint8_t, 2> active,
                       int16_t left, int16_t top) {
  WindowRecord w;
  w.left = left;
  w.top = top;
  w.width = 300;
  w.height = 200;
  w.window_class = window_class;
  w.active = active;
  w.space_id = space.id;
  w.creator = space.creator;
  w.view_type = static_cast<int16_t>(view);
  return w;
}

// The members are public because the check functions in SectionsRunningPastTheEndOfTheFile reach
// them through a DocumentReaderTest reference. Inside the derived class that TEST_F makes,
// protected members could not be used through a reference to the base.
class DocumentReaderTest : public ::testing::Test {
 public:
  RecordingServices services;
  Preferences preferences;
  // Built from services and preferences, so it must stay declared after them: members are
  // initialised in the order of their declaration.
  Document document{services, preferences};
  fs::path dir;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep test processes running at the same time out of each
    // other's directory. What an earlier run with the same id left behind is removed before the
    // directory is made.
    dir = fs::temp_directory_path() / ("qm_reader_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Starts each load from a cleared document, which lets the rows of a table share the fixture.
  // The path and title are set after clear(), because the expected alerts quote that path and the
  // dumps begin with "Story" although the fixture titles its root "Root". Alerts and placard are
  // emptied last, so afterwards they hold only what the load itself reported.
  LoadResult load(const std::vector<uint8_t>& bytes) {
    document.clear();
    document.path = "/documents/Story.qmw";
    document.spaces.set_document_title("Story");
    document.options.title = "Story";
    services.alerts.clear();
    services.placard.clear();
    return load_document_bytes(document, bytes);
  }
  int16_t parent_of(int16_t index) const { return document.spaces.node_at(index).parent; }
  // Copies the block out of the pool, so the result can be compared with a plain vector and
  // doesn't depend on the pool afterwards. A block without bytes gives an empty vector.
  std::vector<uint8_t> block_of(uint32_t block) const {
    auto view = document.pool.bytes(block);
    return {view.begin(), view.end()};
  }
  // The state a refused load must leave: a single untitled root that is its own parent, a fresh
  // header, and no change to save. The ASSERT guards the record lookups below it; when it fails it
  // leaves only this helper, and the calling test goes on.
  void expect_new_document() const {
    ASSERT_EQ(document.spaces.count(), 1);
    EXPECT_EQ(document.spaces.record_at(0).title.str(), "Untitled");
    EXPECT_EQ(document.spaces.node_at(0).parent, 0);
    EXPECT_EQ(document.header, DocumentHeader::new_document());
    EXPECT_EQ(document.links.count(), 0);
    EXPECT_EQ(document.keywords.count(), 0);
    EXPECT_FALSE(document.changed());
  }
};

TEST_F(DocumentReaderTest, LoadsAFileAndClearsTheChangedFlag) {
  DocumentFile file = three_spaces();
  file.spaces[1].text = "Alpha's text";
  file.keywords = {{"Theme", {kAlpha, kBeta}}};
  LinkRecord picture_link = link_record(kAlpha, kBeta);
  // Four different values, so that any two sides swapped while reading would show in the
  // comparison below.
  picture_link.hot = {/*left*/ 1, /*top*/ 2, /*right*/ 3, /*bottom*/ 4};
  file.links = {{"Go", picture_link, "yes"}};
  // A nonzero value in a reserved field makes the header comparison below prove that such fields
  // are carried over and not reset to zero.
  file.header.reserved16 = 5;
  const LoadResult result = load(file.build());
  EXPECT_TRUE(result.loaded);
  EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
  EXPECT_EQ(document.spaces.dump(), "Story\n  Alpha\n  Beta\n");
  EXPECT_EQ(document.spaces.check_invariants(), "");
  EXPECT_EQ(block_of(document.spaces.record_at(1).text), (std::vector<uint8_t>{'A', 'l', 'p', 'h', 'a', '\'', 's', ' ',
                                                                               't', 'e', 'x', 't'}));
  EXPECT_EQ(document.keywords.assignments(0), (std::vector<SpaceIdentity>{kAlpha, kBeta}));
  EXPECT_EQ(document.links.indexes_from(kAlpha), std::vector<int16_t>{0});
  LinkRecord link;
  std::string guard;
  ASSERT_EQ(document.links.read(0, &link, nullptr, &guard), LinkReadStatus::Done);
  EXPECT_EQ(link, picture_link) << "the hot rectangle comes top, left, bottom, right from the file";
  EXPECT_EQ(guard, "yes");
  EXPECT_EQ(document.header, file.built_header()) << "the header read is kept for the next save";
  EXPECT_FALSE(document.changed());
}

// Each row damages a copy of one valid file, so a refusal can come only from that row's change.
// Versions 35 to 256 are accepted, both ends included. The offset rows shift one term of text
// offset + text size = spaces offset by a single byte, in either direction, and each must be
// refused.
TEST_F(DocumentReaderTest, TheHeaderCheckRefusesWhatIsNotADocument) {
  struct Row {
    std::string name;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool accepted;
  };
  const Row rows[] = {
      {"105 bytes", [](auto& b) { b.resize(105); }, false},
      {"version 34", [](auto& b) { put_s16(b, kVersionAt, 34); }, false},
      {"version 35", [](auto& b) { put_s16(b, kVersionAt, 35); }, true},
      {"version 256", [](auto& b) { put_s16(b, kVersionAt, 256); }, true},
      {"version 257", [](auto& b) { put_s16(b, kVersionAt, 257); }, false},
      {"version -70", [](auto& b) { put_s16(b, kVersionAt, -70); }, false},
      {"negative space count", [](auto& b) { put_s16(b, kSpaceCountAt, -1); }, false},
      {"negative keyword count", [](auto& b) { put_s16(b, kKeywordCountAt, -1); }, false},
      {"negative link count", [](auto& b) { put_s16(b, kLinkCountAt, -1); }, false},
      {"spaces one byte further", [](auto& b) { put_u32(b, kSpacesOffsetAt, get_u32(b, kSpacesOffsetAt) + 1); },
       false},
      {"spaces one byte nearer", [](auto& b) { put_u32(b, kSpacesOffsetAt, get_u32(b, kSpacesOffsetAt) - 1); },
       false},
      {"text size one byte more", [](auto& b) { put_u32(b, kTextSizeAt, get_u32(b, kTextSizeAt) + 1); }, false},
      {"text offset one byte less", [](auto& b) { put_u32(b, kTextOffsetAt, get_u32(b, kTextOffsetAt) - 1); },
       false},
      {"text offset and size wrapping round to the spaces offset",
       [](auto& b) {
         // With the spaces at 300, the sum is 4294967295 + 301, which is 2^32 + 300. Cut to 32
         // bits that is 300 again and would match the spaces offset, so the check has to add in a
         // wider type.
         put_u32(b, kTextOffsetAt, 0xFFFFFFFFu);
         put_u32(b, kTextSizeAt, get_u32(b, kSpacesOffsetAt) + 1);
       },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DocumentFile file = three_spaces();
    file.spaces[1].text = "abc";  // a text section of 4 bytes
    std::vector<uint8_t> bytes = file.build();
    row.damage(bytes);
    const LoadResult result = load(bytes);
    EXPECT_EQ(result.loaded, row.accepted);
    if (row.accepted) {
      EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
      EXPECT_EQ(document.spaces.count(), 3);
    } else {
      // The path in the message is the one that load() gave the document before reading.
      EXPECT_EQ(alert_texts(services), std::vector<std::string>{
                                           "Loading: The file </documents/Story.qmw> does not seem to be a "
                                           "Quillmarch document."});
      expect_new_document();
      EXPECT_TRUE(result.windows.empty());
    }
  }
}

// A path of 63 characters is kept and one of 64 is not; beside a path of two characters, a guard
// of 195 is kept and one of 196 is not. The lengths sit right at the edges, so a limit moved by
// one fails a row.
TEST_F(DocumentReaderTest, APathNameOf64CharactersDropsEveryLink) {
  struct Row {
    std::size_t path_length;
    std::size_t guard_length;
    bool kept;
  };
  const Row rows[] = {{63, 0, true}, {64, 0, false}, {2, 195, true}, {2, 196, false}, {255, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.path_length) + " " + std::to_string(row.guard_length));
    DocumentFile file = three_spaces();
    file.keywords = {{"Theme", {kBeta}}};
    // The first link is good in each row and the doubtful one comes second. A count of 0
    // afterwards therefore shows that one unreadable link discards those read before it as well.
    file.links = {{"Go", link_record(kAlpha, kBeta), ""},
                  {std::string(row.path_length, 'p'), link_record(kBeta, kAlpha), std::string(row.guard_length, 'g')}};
    load(file.build());
    if (row.kept) {
      EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
      ASSERT_EQ(document.links.count(), 2);
      std::string path, guard;
      ASSERT_EQ(document.links.read(1, nullptr, &path, &guard), LinkReadStatus::Done);
      EXPECT_EQ(path, std::string(row.path_length, 'p'));
      EXPECT_EQ(guard, std::string(row.guard_length, 'g'));
    } else {
      EXPECT_EQ(alert_texts(services),
                std::vector<std::string>{"Links: Quillmarch was unable to read some links. The file may be damaged."});
      EXPECT_EQ(document.links.count(), 0);
      // The storage must be emptied along with the count, or bytes of the discarded links would
      // stay in the block.
      EXPECT_EQ(document.links.block_size(), 0u);
    }
    // The load goes on past the links.
    EXPECT_EQ(document.keywords.count(), 1);
    EXPECT_EQ(document.spaces.dump(), "Story\n  Alpha\n  Beta\n");
  }
}

TEST_F(DocumentReaderTest, PictureDataThatIsNotABitmapIsRebuiltFromTheGraphicsDirectory) {
  // The two bitmaps differ in dimensions and colour, so the bytes kept after loading tell whether
  // they came from the file or from the graphics directory.
  const std::vector<uint8_t> in_file = testing::small_bitmap(2, 1, 0, 0, 255);
  const std::vector<uint8_t> on_disk = testing::small_bitmap(3, 2, 0, 255, 0);
  std::vector<uint8_t> not_bitmap = in_file;
  // A bitmap file begins with the letters BM, so changing the first byte is enough to make the
  // data unrecognisable. The one-byte row has the right first letter but is too short to hold
  // both.
  not_bitmap[0] = 'X';
  struct Row {
    std::string name;
    std::vector<uint8_t> data;
    bool file_on_disk;
    std::vector<uint8_t> kept;  // the picture data after loading; empty: none
    uint32_t entry_size;        // the picture table entry's data size after loading
  };
  const uint32_t in_file_size = static_cast<uint32_t>(in_file.size());
  const Row rows[] = {
      {"a bitmap is kept", in_file, true, in_file, in_file_size},
      {"not a bitmap, no file", not_bitmap, false, {}, 0},
      {"not a bitmap, a file", not_bitmap, true, on_disk, static_cast<uint32_t>(on_disk.size())},
      {"one byte", {'B'}, true, on_disk, static_cast<uint32_t>(on_disk.size())},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Emptied for each row, because a BETA.bmp left by one row would be found by a later one that
    // expects no file.
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (row.file_on_disk) {
      // The name is the title of the space in upper case; the title in the document is "Beta".
      std::ofstream out(dir / "BETA.bmp", std::ios::binary);
      out.write(reinterpret_cast<const char*>(on_disk.data()), static_cast<std::streamsize>(on_disk.size()));
    }
    document.options.graphics = dir.string();
    DocumentFile file = three_spaces();
    file.spaces[2].text = "A picture: ";
    // The anchor 10 is the last character of the 11 in "A picture: ". The size given is that of
    // the intact bitmap, so a replaced or dropped picture must also have its entry's size
    // corrected.
    file.spaces[2].picture_table = testing::picture_table_bytes({PictureEntry{in_file_size, 0, 10, {0, 0, 2, 1}}});
    file.spaces[2].picture_data = row.data;
    ASSERT_TRUE(load(file.build()).loaded);
    EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
    const WritingSpace& beta = document.spaces.record_at(2);
    EXPECT_EQ(block_of(beta.picture_data), row.kept);
    EXPECT_EQ(beta.picture_data_length, static_cast<int32_t>(row.kept.size()));
    const auto entries = decode_picture_table(block_of(beta.picture_table));
    // The entry survives even when its data is lost: its size becomes 0, while anchor and display
    // rectangle stay. A replacement of 3 by 2 pixels likewise keeps the display rectangle of 2 by
    // 1 from the file.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].data_size, row.entry_size);
    EXPECT_EQ(entries[0].data_offset, 0u);
    EXPECT_EQ(entries[0].anchor, 10);
    EXPECT_EQ(entries[0].display, (Rect16{0, 0, 2, 1}));
  }
}

TEST_F(DocumentReaderTest, DamagedStructureLeavesATreeWithoutCyclesOrSecondParents) {
  const SpaceIdentity unknown{999, Creator::from("Nobody")};
  struct Row {
    std::string name;
    std::vector<StructureRecord> structure;
    std::string dump;
    bool alert;
  };
  // The first record to place a space wins, a record that would close a loop is ignored, and
  // spaces left over go under the root after the children already there. In the cycle row, {Alpha,
  // Beta} puts Beta inside Alpha; {Beta, Alpha} would then make Alpha its own ancestor and is
  // dropped; Alpha, now without a parent, goes under the root and takes Beta along.
  const Row rows[] = {
      {"complete", {{kRoot, kRoot}, {kRoot, kAlpha}, {kRoot, kBeta}}, "Story\n  Alpha\n  Beta\n", false},
      {"children in record order", {{kRoot, kRoot}, {kRoot, kBeta}, {kRoot, kAlpha}}, "Story\n  Beta\n  Alpha\n",
       false},
      {"nested", {{kRoot, kRoot}, {kRoot, kAlpha}, {kAlpha, kBeta}}, "Story\n  Alpha\n    Beta\n", false},
      {"the record of Beta is missing", {{kRoot, kRoot}, {kRoot, kAlpha}}, "Story\n  Alpha\n  Beta\n", true},
      {"no structure at all", {}, "Story\n  Alpha\n  Beta\n", true},
      {"a record naming an unknown space", {{kRoot, kRoot}, {kRoot, kAlpha}, {unknown, kBeta}},
       "Story\n  Alpha\n  Beta\n", true},
      {"a second parent for Beta", {{kRoot, kRoot}, {kRoot, kBeta}, {kAlpha, kBeta}}, "Story\n  Beta\n  Alpha\n",
       true},
      {"Beta twice under the root", {{kRoot, kRoot}, {kRoot, kBeta}, {kRoot, kBeta}}, "Story\n  Beta\n  Alpha\n",
       true},
      {"a cycle between Alpha and Beta", {{kRoot, kRoot}, {kAlpha, kBeta}, {kBeta, kAlpha}},
       "Story\n  Alpha\n    Beta\n", true},
      {"the root made a child of Alpha", {{kRoot, kRoot}, {kRoot, kAlpha}, {kAlpha, kRoot}},
       "Story\n  Alpha\n  Beta\n", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DocumentFile file = three_spaces();
    file.structure = row.structure;
    EXPECT_TRUE(load(file.build()).loaded);
    EXPECT_EQ(document.spaces.check_invariants(), "");
    // One alert covers the whole structure, however many records were bad or missing: the row
    // without any records still expects a single message.
    EXPECT_EQ(alert_texts(services),
              row.alert ? std::vector<std::string>{"Open: Quillmarch was unable to read part of the structure"}
                        : std::vector<std::string>{});
    EXPECT_EQ(document.spaces.dump(), row.dump);
    // Every walk ends: from each space the parent chain stops within the count.
    for (int16_t i = 0; i < document.spaces.count(); ++i) {
      int16_t at = i;
      int steps = 0;
      // The bound on steps ends the loop even if the tree does contain a cycle. With three spaces,
      // a walk that goes round stops at step 4, and the check below fails instead of the test
      // hanging.
      while (at >= 0 && parent_of(at) != at && steps <= document.spaces.count()) {
        at = parent_of(at);
        ++steps;
      }
      EXPECT_LE(steps, document.spaces.count()) << "space " << i;
    }
  }
}

TEST_F(DocumentReaderTest, ASpaceNoRecordPlacesGoesLastUnderTheRootWhereItWasOnTheMap) {
  const SpaceIdentity unknown{999, Creator::from("Nobody")};
  // The number matches Alpha but the creator doesn't, and the identity needs both, so this record
  // places nobody.
  const SpaceIdentity alpha_misspelt{kAlpha.id, Creator::from("Anm")};  // one byte of "Ann" changed
  struct Row {
    std::string name;
    std::vector<StructureRecord> structure;
    std::string dump;
  };
  // In these rows the structure record that should place Alpha is wrong or absent. Being one's own
  // parent is accepted for the root alone. In the last row Alpha's own record is useless but
  // Beta's is good, so Alpha must move under the root with Beta still inside it.
  const Row rows[] = {
      {"Alpha's record names its creator with one byte changed",
       {{kRoot, kRoot}, {kRoot, alpha_misspelt}, {kRoot, kBeta}},
       "Story\n  Beta\n  Alpha\n"},
      {"Alpha's record is missing", {{kRoot, kRoot}, {kRoot, kBeta}}, "Story\n  Beta\n  Alpha\n"},
      {"Alpha's record makes it its own parent, a second root", {{kRoot, kRoot}, {kAlpha, kAlpha}, {kRoot, kBeta}},
       "Story\n  Beta\n  Alpha\n"},
      {"Alpha's parent is unknown, and Beta lies in Alpha",
       {{kRoot, kRoot}, {unknown, kAlpha}, {kAlpha, kBeta}},
       "Story\n  Alpha\n    Beta\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DocumentFile file = three_spaces();
    // Two different nonzero values, one of them negative, so that a position reset to zero,
    // swapped or laid out anew by the repair would be noticed.
    file.spaces[1].record.map_x = 7 * kMapUnit;
    file.spaces[1].record.map_y = -3 * kMapUnit;
    file.structure = row.structure;
    ASSERT_TRUE(load(file.build()).loaded);
    EXPECT_EQ(alert_texts(services), std::vector<std::string>{"Open: Quillmarch was unable to read part of the structure"});
    EXPECT_EQ(document.spaces.dump(), row.dump);
    EXPECT_EQ(document.spaces.check_invariants(), "");
    EXPECT_EQ(document.spaces.record_at(1).map_x, 7 * kMapUnit);
    EXPECT_EQ(document.spaces.record_at(1).map_y, -3 * kMapUnit);

    // Saved and read again, every space is there and nothing is reported.
    services.alerts.clear();
    // The repaired tree is what gets written, so the second load has to find a complete structure.
    // The bytes are held apart from the document, which load() clears before reading them.
    const std::optional<std::vector<uint8_t>> saved = document_file_bytes(document, {}, false);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
    ASSERT_TRUE(load(*saved).loaded);
    EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
    EXPECT_EQ(document.spaces.dump(), row.dump);
  }
}

TEST_F(DocumentReaderTest, AChainAsDeepAsTheFormatAllowsIsReadAndWrittenAgain) {
  // Each space inside the one before: no walk over the structure may take a step of the
  // machine's stack per level.
  RecordingServices quiet;
  // A second document with its own services makes the file, so that alerts raised while generating
  // or saving it don't mix with those of the load under test.
  Document original{quiet, preferences};
  GeneratorSettings settings;
  // The greatest number of spaces, with no links, keywords or text, so that the depth of the tree
  // is the only thing under strain.
  settings.spaces = kMaxRecords;
  settings.links = 0;
  settings.keywords = 0;
  settings.text_bytes = 0;
  settings.shape = GeneratorShape::Chain;
  ASSERT_TRUE(generate_document(original, settings));
  const std::optional<std::vector<uint8_t>> bytes = document_file_bytes(original, {}, false);
  ASSERT_TRUE(bytes.has_value());
  ASSERT_TRUE(load(*bytes).loaded);
  EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
  ASSERT_EQ(document.spaces.count(), kMaxRecords);
  for (int16_t i = 1; i < kMaxRecords; ++i) {
    // Stops at the first wrong parent; an EXPECT for each space could print a message for nearly
    // every one of them.
    if (parent_of(i) != i - 1) FAIL() << "space " << i << " lies in " << parent_of(i);
  }
  const std::optional<std::vector<uint8_t>> again = document_file_bytes(document, {}, false);
  ASSERT_TRUE(again.has_value());
  // Equal bytes prove more than equal trees: reading and writing again must lose or reorder
  // nothing in the file.
  EXPECT_EQ(testing::byte_difference(*again, *bytes), "");
}

// The section outranks the header's count. Where a section can be read to its end as whole
// records, those records are kept and the differing count is only reported, whether it was too low
// or too high. Where the section doesn't end on a record, the count limits what is kept.
TEST_F(DocumentReaderTest, ACountThatDisagreesWithItsSectionIsDamage) {
  struct Row {
    std::string name;
    std::function<void(std::vector<uint8_t>&)> damage;
    int spaces, keywords, links;  // what the document keeps
    std::string alert;            // without " The file may be damaged."
  };
  const Row rows[] = {
      {"space count 0 with 3 records", [](auto& b) { put_s16(b, kSpaceCountAt, 0); }, 3, 3, 3,
       "Reading writing spaces: 3 writing spaces could be read, but the file counts only 0."},
      {"space count 1 with 3 records", [](auto& b) { put_s16(b, kSpaceCountAt, 1); }, 3, 3, 3,
       "Reading writing spaces: 3 writing spaces could be read, but the file counts only 1."},
      {"space count 5 with 3 records", [](auto& b) { put_s16(b, kSpaceCountAt, 5); }, 3, 3, 3,
       "Reading writing spaces: Only 3 of the 5 writing spaces could be read."},
      {"space count 1 and a spaces size that is no whole number of records",
       [](auto& b) {
         // The size becomes 448, which is three records of 148 bytes and 4 bytes over, so the
         // section can't vouch for its own count and the header's 1 is followed. The message then
         // gives 3 as the total, the number of whole records in the section. Links and keywords
         // are kept although two of the spaces they name are gone.
         put_s16(b, kSpaceCountAt, 1);
         put_u32(b, kSpacesOffsetAt + 4, 3 * 148 + 4);
       },
       1, 3, 3, "Reading writing spaces: Only 1 of the 3 writing spaces could be read."},
      {"links section size 0 while 3 links are claimed", [](auto& b) { put_u32(b, kLinksSizeAt, 0); }, 3, 3, 0,
       "Links: Only 0 of the 3 links could be read."},
      {"link count 1 of 3", [](auto& b) { put_s16(b, kLinkCountAt, 1); }, 3, 3, 3,
       "Links: 3 links could be read, but the file counts only 1."},
      {"link count 0 of 3", [](auto& b) { put_s16(b, kLinkCountAt, 0); }, 3, 3, 3,
       "Links: 3 links could be read, but the file counts only 0."},
      {"link count 5 of 3", [](auto& b) { put_s16(b, kLinkCountAt, 5); }, 3, 3, 3,
       "Links: Only 3 of the 5 links could be read."},
      {"link count 1, and bytes after the links that are no link",
       [](auto& b) {
         put_s16(b, kLinkCountAt, 1);
         // Stretches the section six bytes into what follows it. These don't form a link, so the
         // reader falls back on the header's count of 1 even though three good links come first.
         put_u32(b, kLinksSizeAt, get_u32(b, kLinksSizeAt) + 6);
       },
       3, 3, 1, "Links: Only 1 of the 3 links could be read."},
      {"keyword count 1 of 3", [](auto& b) { put_s16(b, kKeywordCountAt, 1); }, 3, 3, 3,
       "Reading keywords: 3 keywords could be read, but the file counts only 1."},
      {"keyword count 0 of 3", [](auto& b) { put_s16(b, kKeywordCountAt, 0); }, 3, 3, 3,
       "Reading keywords: 3 keywords could be read, but the file counts only 0."},
      {"keyword count 4 of 3", [](auto& b) { put_s16(b, kKeywordCountAt, 4); }, 3, 3, 3,
       "Reading keywords: Only 3 of the 4 keywords could be read."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DocumentFile file = three_spaces();
    file.keywords = {{"Theme", {kAlpha, kBeta}}, {"Mood", {kAlpha}}, {"Place", {}}};
    file.links = {{"Go", link_record(kAlpha, kBeta), ""},
                  {"Back", link_record(kBeta, kAlpha), "yes"},
                  {"Home", link_record(kAlpha, kRoot), ""}};
    // The windows come after the links in the file, so this record supplies the bytes that the
    // enlarged links section runs into.
    file.windows = {window_of(kAlpha, kWindowClassText, ViewType::Text, {1, 0}, 0, 0)};
    std::vector<uint8_t> bytes = file.build();
    row.damage(bytes);
    ASSERT_TRUE(load(bytes).loaded);
    // Exactly one alert is expected. In the row that keeps one space, the structure records and
    // the window naming the lost spaces must not add messages of their own.
    EXPECT_EQ(alert_texts(services), std::vector<std::string>{row.alert + " The file may be damaged."});
    EXPECT_EQ(document.spaces.count(), row.spaces);
    EXPECT_EQ(document.keywords.count(), row.keywords);
    EXPECT_EQ(document.links.count(), row.links);
    EXPECT_EQ(document.spaces.check_invariants(), "");

    // What was read is saved whole, and reads again without an alert.
    services.alerts.clear();
    const std::optional<std::vector<uint8_t>> saved = document_file_bytes(document, {}, false);
    ASSERT_TRUE(saved.has_value());
    ASSERT_TRUE(load(*saved).loaded);
    EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
    EXPECT_EQ(document.spaces.count(), row.spaces);
    EXPECT_EQ(document.keywords.count(), row.keywords);
    EXPECT_EQ(document.links.count(), row.links);
  }
}

TEST_F(DocumentReaderTest, StyleTablesOfEmptyTextsAreDroppedAndOthersChecked) {
  const auto good = testing::style_table_bytes({StyleRun{0, 12, 9, 3, kFaceItalic, 0, 10, 1, 2, 3}});
  auto short_table = testing::style_table_bytes({StyleRun{}});
  // The run count is a big-endian 16-bit number at the start of the table, so setting its low byte
  // claims three runs.
  short_table[1] = 3;  // three runs claimed, one there
  const auto unknown_font = testing::style_table_bytes({StyleRun{0, 12, 9, 4321, 0, 0, 10, 0, 0, 0}});
  struct Row {
    std::string name;
    std::string text;
    std::vector<uint8_t> styles;
    std::vector<uint8_t> kept;
    std::vector<std::string> alerts;
  };
  // An inconsistent table is reported but kept byte for byte; only an empty text makes the reader
  // drop one. An unknown font number is no damage and raises no alert.
  const Row rows[] = {
      {"an empty text loses its style table", "", good, {}, {}},
      {"a text keeps its style table", "abc", good, good, {}},
      {"a run count that does not fit", "abc", short_table, short_table,
       {"Style checking: Format information about writing space <Beta> appears to be invalid."}},
      {"an unknown font number", "abc", unknown_font, unknown_font, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DocumentFile file = three_spaces();
    file.spaces[2].text = row.text;
    file.spaces[2].styles = row.styles;
    ASSERT_TRUE(load(file.build()).loaded);
    EXPECT_EQ(alert_texts(services), row.alerts);
    const WritingSpace& beta = document.spaces.record_at(2);
    EXPECT_EQ(block_of(beta.styles), row.kept);
    EXPECT_EQ(beta.styles_length, static_cast<int32_t>(row.kept.size()));
  }
  // The row with font 4321 is the last in the table, so the document still holds that load when
  // this line runs.
  EXPECT_TRUE(document.options.fonts.has_number(4321)) << "the unknown font number joins the font table";
}

TEST_F(DocumentReaderTest, WindowsComeLastRecordFirstWithTheFirstActiveOneMarked) {
  const WindowRecord text = window_of(kAlpha, kWindowClassText, ViewType::Text, {0, 0}, 10, 20);
  const WindowRecord map = window_of(kRoot, kWindowClassView, ViewType::Map, {0, 0}, 30, 40);
  const WindowRecord old_text = window_of(kBeta, kWindowClassTextOld, ViewType::Text, {0, 0}, 50, 60);
  // Marked active although its space is not in the document. The row with no other active window
  // expects -1, which shows that a skipped record can't claim the mark.
  const WindowRecord stranger = window_of({4242, Creator::from("Who")}, kWindowClassText, ViewType::Text, {1, 0}, 0, 0);
  const WindowRecord unrecorded{};  // room kept for a window that was not recorded: all zero
  struct Row {
    std::string name;
    std::array<uint8_t, 2> text_active, map_active;
    int active;  // index in the result; the result is old_text, map, text
  };
  // Either of the two bytes marks a window as active. The result runs backwards through the file,
  // so when text and map are both marked, text wins as the earlier record and is found at index 2,
  // the last place.
  const Row rows[] = {
      {"none active", {0, 0}, {0, 0}, -1},
      {"the map view", {0, 0}, {1, 0}, 1},
      {"written the other way round", {0, 0}, {0, 1}, 1},
      {"the first in the file wins", {0, 1}, {1, 0}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DocumentFile file = three_spaces();
    WindowRecord first = text, second = map;
    first.active = row.text_active;
    second.active = row.map_active;
    // The two records to be skipped stand between and after the good ones, so the positions in the
    // result must not count them.
    file.windows = {first, second, stranger, old_text, unrecorded};
    const LoadResult result = load(file.build());
    EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
    ASSERT_EQ(result.windows.size(), 3u) << "records whose space is not found are skipped";
    EXPECT_EQ(result.windows[0].record, old_text);
    EXPECT_EQ(result.windows[0].space_index, 2);
    EXPECT_EQ(result.windows[0].rect, (Rect16{50, 60, 350, 260}));
    EXPECT_EQ(result.windows[1].record, second);
    EXPECT_EQ(result.windows[1].space_index, 0);
    EXPECT_EQ(result.windows[1].rect, (Rect16{30, 40, 330, 240}));
    EXPECT_EQ(result.windows[2].record, first);
    EXPECT_EQ(result.windows[2].space_index, 1);
    EXPECT_EQ(result.active, row.active);
    // Text windows store their rectangle in their space; a view does not.
    EXPECT_EQ(document.spaces.record_at(1).window_rect, (Rect16{10, 20, 310, 220}));
    EXPECT_EQ(document.spaces.record_at(2).window_rect, (Rect16{50, 60, 350, 260}));
    // The map window belongs to the root, whose rectangle must still be the default one. Copying
    // rectangles into the other two spaces must not set the changed flag either, as checked below.
    EXPECT_EQ(document.spaces.record_at(0).window_rect, (WritingSpace{}.window_rect));
    EXPECT_FALSE(document.changed());
  }
}

// The store refusing to grow while the spaces are read keeps the spaces read before, whole and
// in order, however many there are (a large document decodes its records on several threads).
TEST_F(DocumentReaderTest, WhenTheStoreCannotGrowTheSpacesReadSoFarAreKept) {
  struct Row {
    int spaces;
    int fail_at;  // the growth that fails, counted from the first space's
  };
  // Growth n failing leaves n - 1 spaces: none for {3, 1}, two for {3, 3}, and 8499 for {9000,
  // 8500}, where the failure comes late in a large document.
  const Row rows[] = {{3, 1}, {3, 3}, {9000, 8500}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.spaces << " spaces, growth " << row.fail_at << " fails");
    RecordingServices quiet;
    Document original{quiet, preferences};
    ASSERT_TRUE(generate_document(original, testing::bare_tree(row.spaces)));
    const std::optional<std::vector<uint8_t>> bytes = document_file_bytes(original, {}, false);
    ASSERT_TRUE(bytes.has_value());

    document.clear();
    // Armed after clear(), so the growths counted are those of the load. The fixture's load()
    // isn't used here because it would clear the document again after this point.
    document.context.gate.fail_growth(row.fail_at);
    services.alerts.clear();
    ASSERT_TRUE(load_document_bytes(document, *bytes).loaded);
    const int kept = row.fail_at - 1;
    ASSERT_EQ(document.spaces.count(), kept);
    const std::vector<std::string> alerts = alert_texts(services);
    // Only the first two alerts are fixed. More may follow, since later sections can refer to
    // spaces that were never stored.
    ASSERT_GE(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], "Reading writing spaces: Out of memory (1).");
    EXPECT_EQ(alerts[1], "Reading writing spaces: Only " + std::to_string(kept) + " of the " +
                             std::to_string(row.spaces) + " writing spaces could be read. The file may be damaged.");
    // Differences are counted and compared once, so a failure prints one number and not up to 8499
    // messages.
    int differing = 0;
    for (int16_t i = 0; i < kept; ++i) differing += !(document.spaces.record_at(i).identity() == original.spaces.record_at(i).identity());
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(document.spaces.check_invariants(), "");
  }
}

TEST_F(DocumentReaderTest, WithShiftHeldWindowRectanglesAreEnlarged) {
  DocumentFile file = three_spaces();
  file.spaces[1].record.window_rect = {100, 100, 400, 300};
  services.shift_down = true;
  ASSERT_TRUE(load(file.build()).loaded);
  // Each side moves outwards, by 24 across and 36 down: 100 - 24 = 76 and 400 + 24 = 424 for left
  // and right, 100 - 36 = 64 and 300 + 36 = 336 for top and bottom.
  EXPECT_EQ(document.spaces.record_at(1).window_rect, (Rect16{76, 64, 424, 336}));
}

TEST_F(DocumentReaderTest, AHeaderClaimingMoreThanTheFileHoldsGetsOnlyWhatIsThere) {
  // Text section empty at 106, one space record, one structure record, then 22 bytes of
  // nothing: 300 bytes in all, while the header claims 32,767 spaces, links and keywords.
  DocumentFile file;
  file.text_offset = 106;
  file.spaces = {FileSpace(testing::space_record(kRoot.id, "SYSTEM", "Root"))};
  file.structure = {{kRoot, kRoot}};
  std::vector<uint8_t> bytes = file.build();
  // 106 bytes before the first record, 148 for the space and 24 for the structure record. The
  // offsets written below rely on this sum, so a change in the fixture's layout should stop the
  // test here.
  ASSERT_EQ(bytes.size(), 278u);
  bytes.resize(300, 0);
  put_s16(bytes, kSpaceCountAt, 32767);
  put_s16(bytes, kKeywordCountAt, 32767);
  put_s16(bytes, kLinkCountAt, 32767);
  // The claim is 4,849,516 bytes, but only 194 lie between offset 106 and the end, room for one
  // whole record of 148. In the same way the 46 bytes from the structure onwards hold one whole
  // record, followed by zeros that place nothing.
  put_u32(bytes, kSpacesOffsetAt + 4, 32767u * 148);
  put_u32(bytes, kStructureSizeAt, 32767u * 24);
  // Keywords, links and windows all point at the 22 zero bytes at the end. That is less than one
  // window record of 80 bytes.
  put_u32(bytes, kKeywordsOffsetAt, 278);
  put_u32(bytes, kKeywordsSizeAt, 1u << 30);
  put_u32(bytes, kLinksOffsetAt, 278);
  put_u32(bytes, kLinksSizeAt, 1u << 30);
  put_u32(bytes, kWindowsOffsetAt, 278);
  put_u32(bytes, kWindowsSizeAt, 32767u * 80);

  const LoadResult result = load(bytes);
  ASSERT_TRUE(result.loaded);
  EXPECT_EQ(document.spaces.count(), 1);
  EXPECT_EQ(document.spaces.dump(), "Story\n");
  EXPECT_EQ(document.spaces.check_invariants(), "");
  EXPECT_EQ(document.links.count(), 0);
  EXPECT_EQ(document.keywords.count(), 0);
  EXPECT_TRUE(result.windows.empty());
  // An alert about memory would mean that space was reserved for what the header claims, up to 1
  // GiB for a section, and not for what the file can hold.
  for (const auto& alert : services.alerts) {
    EXPECT_EQ(alert.text.find("memory"), std::string::npos) << alert.title << ": " << alert.text;
  }
  EXPECT_LE(services.alerts.size(), 3u) << services.alert_dump();
}

TEST_F(DocumentReaderTest, SectionsRunningPastTheEndOfTheFile) {
  struct Row {
    std::string name;
    std::function<void(std::vector<uint8_t>&)> damage;
    // The check receives the fixture as an argument because the rows' lambdas capture nothing. It
    // runs after the checks that the rows have in common.
    std::function<void(DocumentReaderTest&)> check;
  };
  const Row rows[] = {
      {"the file ends inside the windows section", [](auto& b) { b.resize(b.size() - 40); },
       [](DocumentReaderTest& t) {
         // Cutting 40 bytes halves the single window record of 80 at the end of the file, and the
         // sections before it must not suffer.
         EXPECT_EQ(t.document.links.count(), 1);
         EXPECT_EQ(t.document.keywords.count(), 1);
       }},
      {"the file ends inside the links section",
       [](auto& b) { b.resize(get_u32(b, kLinksOffsetAt) + get_u32(b, kLinksSizeAt) - 3); },
       [](DocumentReaderTest& t) {
         // Three bytes are missing from the only link. The keywords lie before the links and are
         // read in full.
         EXPECT_EQ(t.document.links.count(), 0);
         EXPECT_EQ(t.document.keywords.count(), 1);
       }},
      {"a keyword record runs past its section",
       [](auto& b) { put_u32(b, get_u32(b, kKeywordsOffsetAt) + 26, 1000); },
       [](DocumentReaderTest& t) { EXPECT_EQ(t.document.keywords.count(), 0); }},
      {"the keywords section lies past the end", [](auto& b) { put_u32(b, kKeywordsOffsetAt, 1u << 31); },
       [](DocumentReaderTest& t) {
         EXPECT_EQ(t.document.keywords.count(), 0);
         EXPECT_EQ(t.document.links.count(), 1);
       }},
      {"the structure section lies past the end", [](auto& b) { put_u32(b, kStructureOffsetAt, 0xFFFFFFF0u); },
       [](DocumentReaderTest& t) {
         // The offset 0xFFFFFFF0 plus the 72 bytes of three structure records would wrap in 32
         // bits to 56, a place inside the file. Treated as out of reach, the section gives no
         // records, and the spaces fall back under the root.
         EXPECT_EQ(alert_texts(t.services),
                   std::vector<std::string>{"Open: Quillmarch was unable to read part of the structure"});
         EXPECT_EQ(t.parent_of(1), 0);
       }},
      {"a text runs past the end",
       [](auto& b) {
         // Alpha's text length (record 1 at spaces offset + 148, field at 80).
         put_u32(b, get_u32(b, kSpacesOffsetAt) + 148 + 80, 0x7FFFFFF0);
       },
       [](DocumentReaderTest& t) {
         const WritingSpace& alpha = t.document.spaces.record_at(1);
         // The claimed length is close to 2 GiB; the block must stay below 64 KiB, and the length
         // in the record must be that of the block, or later users of the record would run past
         // its end.
         EXPECT_LT(t.block_of(alpha.text).size(), 0x10000u);
         EXPECT_EQ(alpha.text_length, static_cast<int32_t>(t.block_of(alpha.text).size()));
         EXPECT_EQ(t.block_of(t.document.spaces.record_at(2).text).size(), 4u) << "Beta's text still read";
       }},
      {"a picture table far beyond the end",
       [](auto& b) {
         // Record 2 starts 296 bytes after the spaces offset. Whatever the reader makes of the
         // impossible range, the length it stores has to match the block it stores.
         const std::size_t beta = get_u32(b, kSpacesOffsetAt) + 2 * 148;
         put_u32(b, beta + 100, 0x40000000);
         put_u32(b, beta + 104, 18);
       },
       [](DocumentReaderTest& t) {
         const WritingSpace& beta = t.document.spaces.record_at(2);
         EXPECT_EQ(beta.picture_table_length, static_cast<int32_t>(t.block_of(beta.picture_table).size()));
       }},
      {"windows size not a whole number of records", [](auto& b) { put_u32(b, kWindowsSizeAt, 100); },
       [](DocumentReaderTest& t) { EXPECT_EQ(t.document.spaces.count(), 3); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DocumentFile file = three_spaces();
    file.spaces[1].text = "Alpha";
    file.spaces[2].text = "Beta";
    file.keywords = {{"Theme", {kAlpha, kBeta}}};
    file.links = {{"Go", link_record(kAlpha, kBeta), ""}};
    file.windows = {window_of(kAlpha, kWindowClassText, ViewType::Text, {1, 0}, 0, 0)};
    std::vector<uint8_t> bytes = file.build();
    row.damage(bytes);
    const LoadResult result = load(bytes);
    EXPECT_TRUE(result.loaded);
    EXPECT_EQ(document.spaces.check_invariants(), "");
    EXPECT_EQ(document.spaces.count(), 3);
    // Whoever opens the windows uses this index to find the space, so even a damaged file must not
    // produce one outside the document.
    for (const WindowToOpen& window : result.windows) EXPECT_TRUE(document.spaces.valid(window.space_index));
    row.check(*this);
  }
}

// Keeps the entries that put words on the placard and drops the others, such as ranges and the
// closing entry. Both prefixes are six characters long, so one substr(6) serves for either.
std::vector<std::string> placard_texts(const RecordingServices& services) {
  std::vector<std::string> out;
  for (const std::string& entry : services.placard) {
    if (entry.rfind("show: ", 0) == 0 || entry.rfind("step: ", 0) == 0) out.push_back(entry.substr(6));
  }
  return out;
}

// The meter range set after a placard text, or -1.
int range_after(const RecordingServices& services, const std::string& text) {
  // Set once the wanted text has gone by; the next range entry then belongs to it. If another text
  // comes first, the answer is -1, so a step without a meter isn't credited with the range of the
  // step after it.
  bool seen = false;
  for (const std::string& entry : services.placard) {
    if (entry == "show: " + text || entry == "step: " + text) {
      seen = true;
    } else if (seen && entry.rfind("range: ", 0) == 0) {
      return std::stoi(entry.substr(7));
    } else if (seen && (entry.rfind("show: ", 0) == 0 || entry.rfind("step: ", 0) == 0)) {
      return -1;
    }
  }
  return -1;
}

TEST_F(DocumentReaderTest, ThePlacardNamesEachStep) {
  struct Row {
    int windows;
    std::string windows_text;
  };
  // One window and three windows cover the singular and the plural wording.
  const Row rows[] = {{1, "Reading 1 window"}, {3, "Reading 3 windows"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.windows_text);
    DocumentFile file = three_spaces();
    // Spaces, links and keywords number 3, 4 and 2, so a meter given the count of the wrong
    // section is noticed. The placard calls keywords attributes.
    file.keywords = {{"Theme", {kAlpha}}, {"Other", {kBeta}}};
    file.links = {{"Go", link_record(kAlpha, kBeta), ""},
                  {"Go", link_record(kBeta, kAlpha), ""},
                  {"Back", link_record(kBeta, kAlpha), ""},
                  {"Back", link_record(kAlpha, kBeta), ""}};
    for (int i = 0; i < row.windows; ++i) {
      file.windows.push_back(window_of(kAlpha, kWindowClassText, ViewType::Text, {0, 0}, 0, 0));
    }
    ASSERT_TRUE(load(file.build()).loaded);
    EXPECT_EQ(placard_texts(services),
              (std::vector<std::string>{"Loading Story", "Reading 3 spaces", "Reserving memory...", "Reading text",
                                        "Reading 4 links", "Reading 2 attributes", "Assembling structure",
                                        row.windows_text}));
    EXPECT_EQ(range_after(services, "Reading 3 spaces"), 3);
    EXPECT_EQ(range_after(services, "Reading 4 links"), 4);
    EXPECT_EQ(range_after(services, "Reading 2 attributes"), 2);
    EXPECT_EQ(range_after(services, "Assembling structure"), 3);
    EXPECT_EQ(range_after(services, row.windows_text), row.windows);
    // Calling back() on an empty vector is undefined, so an empty placard must stop the test
    // before the next line.
    ASSERT_FALSE(services.placard.empty());
    EXPECT_EQ(services.placard.back(), "close");
  }
}

TEST_F(DocumentReaderTest, OpenReadsTheDocumentBesideTheChosenFile) {
  DocumentFile file = three_spaces();
  const std::vector<uint8_t> bytes = file.build();
  {
    // The inner block closes the stream, and so flushes the file, before anything tries to open
    // it.
    std::ofstream out(dir / "Story.qmw", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  LoadSettings settings;
  // Points the preferences into the test's own directory, away from any real settings on the
  // machine.
  settings.preferences_path = (dir / "qmw.ini").string();
  struct Row {
    std::string chosen;
    bool loaded;
  };
  // Only Story.qmw exists on disk. The other two Story names load because the document's path is
  // worked out from the chosen name. The missing file comes last, when the document still holds
  // Story, so the check for a new document also shows that a failed open replaces the old
  // contents.
  const Row rows[] = {{"Story.qmw", true}, {"Story.sni", true}, {"Story", true}, {"Missing.qmw", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.chosen);
    services.alerts.clear();
    const LoadResult result = open_document(document, (dir / row.chosen).string(), settings);
    EXPECT_EQ(result.loaded, row.loaded);
    if (row.loaded) {
      EXPECT_EQ(alert_texts(services), std::vector<std::string>{});
      EXPECT_EQ(document.path, (dir / "Story.qmw").string());
      EXPECT_EQ(document.spaces.dump(), "Story\n  Alpha\n  Beta\n");
    } else {
      EXPECT_EQ(alert_texts(services), std::vector<std::string>{"Open file: Quillmarch was unable to open \"" +
                                                                (dir / "Missing.qmw").string() + "\"."});
      expect_new_document();
    }
  }
}

// Another extension is replaced, the right one is left alone, and a missing one is added. The dot
// in the directory name b.d must not count as the start of an extension; otherwise the last path
// would be cut to /a/b.qmw.
TEST(DocumentPaths, TheDocumentPathOfAChosenFile) {
  EXPECT_EQ(document_path_for("/a/b/Story.sni"), "/a/b/Story.qmw");
  EXPECT_EQ(document_path_for("/a/b/Story.qmw"), "/a/b/Story.qmw");
  EXPECT_EQ(document_path_for("/a/b/Story"), "/a/b/Story.qmw");
  EXPECT_EQ(document_path_for("/a/b.d/Story"), "/a/b.d/Story.qmw");
}

}  // namespace
}  // namespace qm

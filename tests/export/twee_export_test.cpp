// The Twee export: a document built with the store's operations written out whole and compared
// with the file a Twine author would read, StoryData kept or mended, and a story imported,
// exported and imported again.
#include "export/twee_export.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/export_twee_command.h"
#include "export/twee_import.h"
#include "files/document_writer.h"
#include "export/twee_reader.h"
#include "store/character_sets.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"
#include "support/document_dump.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

// The IFID expected wherever the export has to supply one. Being fixed, it lets whole files be
// compared character for character.
constexpr char kZeroIfid[] = "00000000-0000-4000-8000-000000000000";

// Gives each test a new document. The services and preferences are declared first because the
// document is constructed from them.
class TweeExportTest : public ::testing::Test {
 protected:
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};

  void SetUp() override { document.make_new(); }

  int16_t root() const { return document.spaces.root_index(); }

  // Stores a text by way of an editing pane, with "\r" as the line end. A failed ASSERT here
  // leaves only this helper; the test that called it goes on.
  void set_text(int16_t index, std::string_view display) {
    TextPaneState pane;
    pane.editing = true;
    pane.set_text(display);
    ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, index, pane, 1, services));
  }

  std::string text_of(const Document& in, int16_t index) const {
    std::optional<std::vector<uint8_t>> text = plain_text(in.pool, in.spaces.record_at(index));
    return text ? std::string(text->begin(), text->end() - 1) : std::string();
  }

  // A keyword exists once and is shared by its spaces, so it is looked up first; a negative index
  // means it has to be created with this space as its first.
  void assign(int16_t index, std::string_view keyword) {
    const SpaceIdentity space = document.spaces.record_at(index).identity();
    const int16_t found = document.keywords.find(keyword);
    if (found >= 0) {
      document.keywords.assign(found, space);
    } else {
      document.keywords.create(keyword, space);
    }
  }

  // The text of the passage of that name in a Twee file.
  static std::optional<std::string> passage_text(const std::string& twee, std::string_view name) {
    // Goes through the reader, so escaped lines come back unescaped. The first passage of the name
    // is taken, and nullopt keeps a missing passage apart from an empty one.
    TweeStory story;
    read_twee(twee, "out.twee", story);
    for (const TweePassage& passage : story.passages) {
      if (passage.name == name) return passage.text;
    }
    return std::nullopt;
  }
};

TEST_F(TweeExportTest, EverySpaceButTheRootIsAPassage) {
  document.options.title = "Export test";
  document.spaces.set_document_title("Export test");
  const int16_t hall = make_space(document, "Hall", {PlaceKind::LastChild, root()});
  const int16_t cellar = make_space(document, "Cellar", {PlaceKind::FirstChild, hall});
  // The same title as the first space on purpose: the export has to make it "Hall (2)" in the
  // header and in every link to it.
  const int16_t attic = make_space(document, "Hall", {PlaceKind::LastChild, root()});
  // The second and third lines begin with "::" and "\::", which the reader would take for a header
  // and for an escape if they were written as they are.
  set_text(hall, "Go north, then west.\r::not a header\r\\::slash");
  set_text(cellar, "Dark [down].");
  assign(cellar, "dark place");
  assign(cellar, "red");

  // The numbers are the anchor's start and end, the end not included: 3 to 8 covers "north" in "Go
  // north, then west."
  ASSERT_TRUE(make_link(document, hall, cellar, "Tour", "clicked", 3, 8, 0, std::nullopt));
  ASSERT_TRUE(make_link(document, hall, attic, "", "", 3, 14, 0, std::nullopt));       // overlaps "north"
  ASSERT_TRUE(make_link(document, hall, attic, "", "x*/y", -1, 0, 0, std::nullopt));   // basic
  ASSERT_TRUE(make_link(document, hall, cellar, "", "", -1, 0, 0, Rect16{1, 2, 3, 4}));  // picture
  ASSERT_TRUE(make_link(document, hall, cellar, "", "", 500, 504, 0, std::nullopt));  // past the text
  ASSERT_TRUE(make_link(document, attic, hall, "", "", 0, 0, 0, std::nullopt));       // no visible text
  // No space has this destination id. The record is appended to the store directly, since
  // make_link takes the index of an existing space.
  LinkRecord nowhere;
  nowhere.source_id = document.spaces.record_at(hall).id;
  nowhere.source_creator = document.spaces.record_at(hall).creator;
  nowhere.destination_id = 12345;
  ASSERT_TRUE(document.links.append(nowhere, "", ""));

  const TweeExport exported = export_twee(document);
  EXPECT_EQ(exported.twee,
            ":: StoryTitle\n"
            "Export test\n"
            "\n"
            ":: StoryData\n"
            "{\n"
            "  \"ifid\": \"" + std::string(kZeroIfid) + "\",\n"
            "  \"start\": \"Hall\"\n"
            "}\n"
            "\n"
            ":: Hall {\"position\":\"0,0\"}\n"
            "/* guard: clicked path: Tour */\n"
            "Go [[north->Cellar]], then west.\n"
            "\\::not a header\n"
            "\\\\::slash\n"
            "[[north, then->Hall (2)]]\n"
            "/* guard: x* /y */\n"
            "[[Hall (2)]]\n"
            "[[Cellar]]\n"
            "[[Cellar]]\n"
            "\n"
            ":: Cellar [dark_place red] {\"position\":\"0,0\"}\n"
            "Dark [down].\n"
            "\n"
            ":: Hall (2) {\"position\":\"250,0\"}\n"
            "[[->Hall]]\n"
            "\n");
  // Five passages are the three spaces with StoryTitle and StoryData. The text links are "north"
  // and the empty one from the second Hall; the four after the text include the overlapping one.
  // The link without a destination appears only in the count of those left out.
  TweeExportReport expected;
  expected.passages = 5;
  expected.text_links = 2;
  expected.links_after_text = 4;
  expected.commented_links = 2;
  expected.renamed = 1;
  expected.changed_tags = 1;
  expected.left_out_links = 1;
  EXPECT_EQ(exported.report, expected);

  // The escaped lines read back as the text had them.
  const std::string lines = "/* guard: clicked path: Tour */\nGo [[north->Cellar]], then west.\n::not a header\n\\::slash\n";
  // Only the beginning is compared, because the links written after the text follow it. A missing
  // passage becomes an empty string and fails.
  EXPECT_EQ(passage_text(exported.twee, "Hall").value_or("").substr(0, lines.size()), lines);
}

TEST_F(TweeExportTest, StoryDataIsKeptOrMended) {
  struct Row {
    const char* name;
    std::string story_data;
    // When true, Other is moved before Start after the import, so that the exported start has to
    // change.
    bool other_is_cover;
    std::string exported;
  };
  const std::string zero = kZeroIfid;
  // Correct data keeps even its double blank. Once a field has to change, the whole object is
  // written anew with two blanks of indentation and its keys in their old order: an empty IFID is
  // filled where it stands, a missing one is added at the end.
  const Row rows[] = {
      {"kept as written when it is right", "{\"ifid\":\"A\",  \"start\":\"Start\"}", false,
       "{\"ifid\":\"A\",  \"start\":\"Start\"}"},
      {"the start follows the cover", "{\"ifid\":\"A\",\"start\":\"Start\"}", true,
       "{\n  \"ifid\": \"A\",\n  \"start\": \"Other\"\n}"},
      {"an IFID is added", "{\"start\":\"Start\",\"format\":\"Harlowe\"}", false,
       "{\n  \"start\": \"Start\",\n  \"format\": \"Harlowe\",\n  \"ifid\": \"" + zero + "\"\n}"},
      {"an empty IFID is replaced", "{\"ifid\":\"\",\"start\":\"Start\"}", false,
       "{\n  \"ifid\": \"" + zero + "\",\n  \"start\": \"Start\"\n}"},
      {"what is not JSON is made anew", "not json", false, "{\n  \"ifid\": \"" + zero + "\",\n  \"start\": \"Start\"\n}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one document, so each begins by emptying it.
    document.make_new();
    TweeStory story;
    read_twee(":: StoryData\n" + row.story_data + "\n:: Start\nx\n:: Other\ny\n", "s.twee", story);
    import_twee_story(document, story, "S");
    if (row.other_is_cover) {
      // The import puts Start first, so child 1 is Other.
      const int16_t other = document.spaces.children(root())[1];
      ASSERT_TRUE(move_space(document, other, {PlaceKind::FirstChild, root()}));
    }
    // Compared as an optional, so an export without StoryData fails as well.
    EXPECT_EQ(passage_text(export_twee(document).twee, "StoryData"), row.exported);
  }
}

TEST_F(TweeExportTest, ALineEndInATitleDoesNotBreakItsHeader) {
  // Written unchanged, the part after the line feed would begin a line with "::" and be read as
  // another passage.
  const int16_t two = make_space(document, "Two\rlines\n:: Fake", {PlaceKind::LastChild, root()});
  ASSERT_TRUE(make_link(document, make_space(document, "From", {PlaceKind::LastChild, root()}), two, "", "", -1, 0, 0,
                        std::nullopt));
  const TweeExport exported = export_twee(document);
  TweeStory story;
  read_twee(exported.twee, "out.twee", story);
  // StoryTitle, StoryData and the two spaces. A fifth would mean the title had split its header,
  // and the indexes below need all four.
  ASSERT_EQ(story.passages.size(), 4u);
  // The carriage return and the line feed each become one blank, and the link below has to use the
  // same changed name to find its passage.
  EXPECT_EQ(story.passages[2].name, "Two lines :: Fake");
  EXPECT_EQ(story.passages[3].text, "[[Two lines :: Fake]]");
  // A title changed for its line ends counts as renamed, though no other space had that name.
  EXPECT_EQ(exported.report.renamed, 1);
}

TEST_F(TweeExportTest, AnEmptyDocumentIsAStoryWithoutPassages) {
  const TweeExport exported = export_twee(document);
  // There is no passage to begin with, so StoryData has an IFID but no "start" key.
  EXPECT_EQ(exported.twee, ":: StoryTitle\nUntitled\n\n:: StoryData\n{\n  \"ifid\": \"" + std::string(kZeroIfid) +
                               "\"\n}\n\n");
  EXPECT_EQ(exported.report.passages, 2);
}

TEST_F(TweeExportTest, AnImportedStoryComesBackTheSame) {
  // The two passages built from this name differ only after 41 common characters, so titles cut
  // shorter than that collide and have to be made unique.
  const std::string long_name = "A name longer than twenty-five characters";
  TweeStory story;
  // Puts the awkward cases into one story: tags that differ only in case, a link with no visible
  // text, an escaped header, an unclosed link, a link to no passage, two passages of one name and
  // a stylesheet.
  read_twee(":: StoryTitle\nThe Cave\n\n"
            ":: Mouth [dark] {\"position\":\"763,49\"}\nA cave \xE2\x80\x94 [[Go in|Deep]] [[|Deep]].\n"
            ":: Deep [dark Dark wet]\n[[Back->Mouth]]\na :: b\n\\::escaped\n[[" + long_name + " 2]]\n"
            ":: " + long_name + " 1\n[[url|https://example.com]] and [[ unclosed\n"
            ":: " + long_name + " 2\nTwo.\n"
            ":: Twin\n1\n:: Twin\n2\n"
            ":: Story Stylesheet [stylesheet]\nbody {}\n",
            "cave.twee", story);
  const TweeImportReport first = import_twee_story(document, story, "Cave");

  // The second document has services and preferences of its own, so nothing carries over from the
  // first except the exported text.
  RecordingServices again_services;
  Preferences again_preferences;
  Document again{again_services, again_preferences};
  again.make_new();
  TweeStory exported;
  read_twee(export_twee(document).twee, "out.twee", exported);
  const TweeImportReport second = import_twee_story(again, exported, "Other");

  // Titles made unique and links have to survive a second import unchanged, not merely be
  // equivalent.
  EXPECT_EQ(testing::document_dump(again), testing::document_dump(document));
  EXPECT_EQ(second.passages, first.passages);
  EXPECT_EQ(second.links, first.links);
  EXPECT_EQ(second.tags, first.tags);
}

TEST_F(TweeExportTest, TheCommandWritesTheFileAndItsReport) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qmw_twee_XXXXXX").string();
  // mkdtemp writes the name it chose over the X characters in the string itself, so the path may
  // be taken from pattern only after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  TweeStory story;
  read_twee(":: StoryTitle\nThe Cave\n:: StoryData\n{\"ifid\":\"ABC\",\"start\":\"Start\"}\n"
            ":: Start [dark]\nGo [[in->Deep]].\n:: Deep\nBack.\n",
            "cave.twee", story);
  import_twee_story(document, story, "cave");
  const std::string file = (dir / "cave.qmw").string();
  ASSERT_EQ(save_document(document, file, {}), SaveResult::Saved);

  struct Row {
    const char* name;
    ExportTweeCommandSettings settings;
    int status;
  };
  const std::string out = (dir / "cave.twee").string();
  // Each row gives the document to read, the file to write and the exit status. Failing to read
  // and failing to write both give 2.
  const Row rows[] = {
      {"written", {file, out}, 0},
      {"no document", {(dir / "missing.qmw").string(), (dir / "x.twee").string()}, 2},
      {"a file that cannot be written", {file, (dir / "no such folder" / "x.twee").string()}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The command prints its report to a stream, so a temporary file catches it; it has to be
    // rewound before it can be read.
    std::FILE* printed = std::tmpfile();
    EXPECT_EQ(run_export_twee(row.settings, printed), row.status);
    std::string report;
    std::rewind(printed);
    // c is an int so that EOF stays distinct from every byte value.
    for (int c = std::fgetc(printed); c != EOF; c = std::fgetc(printed)) report += static_cast<char>(c);
    std::fclose(printed);
    if (row.status == 0) {
      // Four passages: StoryTitle, StoryData, Start and Deep, with the one link from Start in its
      // text.
      EXPECT_EQ(report,
                "passages: 4\ntext links: 1\nlinks after the text: 0\n"
                "links with a guard field or path name kept as a comment: 0\nnames made unique: 0\n"
                "tags with blanks made \"_\": 0\nlinks left out: 0\n");
    }
  }
  std::ifstream in(out, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command read the saved file, while this export uses the document still in memory, so
  // equality also shows that saving and loading kept everything the export needs.
  EXPECT_EQ(written, export_twee(document).twee);
  // A document that cannot be read must not leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.twee"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qm

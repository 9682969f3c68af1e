/*
 * Exports small documents as HTML into a temporary directory and compares the names, URLs, markup,
 * files and messages with exact expected values. The fixture holds the document, the options and
 * the directories; a test either runs the whole export or makes an HtmlExport, whose tables must
 * be built before URLs or page text are asked for. Most cases are rows of a table, and where rows
 * write files the export directory is emptied before each one. Page naming, markup insertion, the
 * options dialog and the command are tested without the fixture.
 */
#include "export/html_export.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cli/command_session.h"
#include "cli/export_html_command.h"
#include "export/export_list.h"
#include "store/structure_edits.h"
#include "support/document_bytes.h"
#include "support/recording_services.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::RecordingServices;

// Gives an empty string for a file that cannot be opened, so a test that expects an empty file
// must also check that it exists.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Repeats the numbering of clashing names: the remainder after division by 999, padded to three
// digits. 7 gives "007", 1003 gives "004" and 999 gives "000", so "999" never comes out.
std::string three_digits(uint32_t value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%03u", value % 999);
  return buffer;
}

// One stretch of text style. It begins at the character offset start and holds up to the start of
// the next run, or to the end of the text for the last one; {0, 24, 0}, {5, 12, 0} makes the first
// five characters large.
struct RunSpec {
  uint32_t start;
  int16_t size;
  uint8_t face;
};

// A picture takes the place of the character at its anchor: anchor 1 in "x  y" replaces the first
// of the two blanks.
struct PictureSpec {
  int16_t anchor;
  std::vector<uint8_t> data;
};

// The export goes to root, a directory inside dir. The template lies beside root, so a test can
// delete and remake root between rows without losing it.
class HtmlExportTest : public ::testing::Test {
 protected:
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  ExportOptions options = ExportOptions::html_defaults();
  fs::path dir;
  fs::path root;

  void SetUp() override {
    document.make_new();
    document.spaces.set_document_title("Book");
    // mkdtemp writes the name it chose over the X's in this string, so the string must be writable
    // and dir can be set only after the call.
    std::string pattern = (fs::temp_directory_path() / "html_export_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    root = dir / "site";
    fs::create_directory(root);
    // Holds just the title and text markers, so that the expected pages contain little besides
    // what the export puts in.
    write_file(dir / "page.htm", "<title>^title^</title>^text^");
    options.template_path = (dir / "page.htm").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Adds a space as the last child of parent and stores its text the way a text window would,
  // through a pane. With empty text it returns before anything is stored, so runs and pictures
  // given without text have no effect.
  int16_t add(std::string_view title, int16_t parent, std::string_view text = {}, std::vector<RunSpec> runs = {},
              std::vector<PictureSpec> pictures = {}) {
    const int16_t index = make_space(document, title, {PlaceKind::LastChild, parent});
    if (text.empty()) return index;
    TextPaneState pane;
    pane.editing = true;
    pane.set_text(text);
    if (!runs.empty()) {
      // The block is a two-byte count followed by the runs. The count goes into the second byte
      // and the first stays zero, which holds for up to 255 runs.
      pane.styles.assign(2 + runs.size() * kStyleRunSize, 0);
      pane.styles[1] = static_cast<uint8_t>(runs.size());
      for (std::size_t i = 0; i < runs.size(); ++i) {
        // Starting from the default run gives valid values to the fields a RunSpec does not carry.
        StyleRun run = default_style_run(document.text_defaults());
        run.first_character = runs[i].start;
        run.size = runs[i].size;
        run.face = runs[i].face;
        write_style_run(pane.styles, static_cast<int>(i), run);
      }
    }
    for (const PictureSpec& picture : pictures) {
      PictureEntry entry;
      entry.data_size = static_cast<uint32_t>(picture.data.size());
      entry.anchor = picture.anchor;
      // This rectangle is 30 by 20 for every picture, yet the pages give the bitmap's own size,
      // such as WIDTH=3 HEIGHT=2.
      entry.display = {0, 0, 30, 20};
      // The entry and its data go into two lists that must stay in step: the same position in both
      // means the same picture.
      pane.pictures.push_back(entry);
      pane.picture_data.push_back(picture.data);
    }
    // EXPECT and not ASSERT, because ASSERT needs a function that returns nothing and this one
    // returns the index.
    EXPECT_TRUE(store_from_text_window(document.pool, document.spaces, index, pane, 0, services));
    return index;
  }

  // Clashing names are numbered from the record's id, not from the space's index.
  uint32_t id_of(int16_t index) const { return document.spaces.record_at(index).id; }
  // Takes the list without checking that there is one, so it must be called while memory growth is
  // not made to fail.
  std::vector<int16_t> everything() { return *build_export_list(document, kScopeEntireDocument, -1, ""); }

  // Converts one space in a run of its own, so page names claimed by an earlier call do not affect
  // this one. The template plays no part: the result is the text's markup alone.
  std::string html_of(int16_t index) {
    HtmlExport run(document, options, root.string());
    EXPECT_TRUE(run.build_tables({index}));
    std::string html;
    EXPECT_TRUE(run.html_text(index, html));
    return html;
  }
};

// Letters are turned into capitals and kept, digits are kept only once a letter has been, and the
// rest is dropped. The name stops at eight characters, so "Chapter 12" ends after CHAPTER1. If
// nothing is left, the name is "File".
TEST(PageNames, KeepCapitalLettersAndTheDigitsAfterThem) {
  struct Row {
    std::string title;
    std::string name;
  };
  // The literals with \xDC are split in two because a hex escape takes in the hex digits that
  // follow it, and the "b" and "e" of "ber" would count as such.
  const Row rows[] = {
      {"Chapter 1", "CHAPTER1"},
      {"chapter 1!", "CHAPTER1"},
      {"Chapter 10", "CHAPTER1"},  // "0" is never kept
      {"Chapter 12", "CHAPTER1"},
      {"The Long Road", "THELONGR"},
      {"12 Monkeys", "MONKEYS"},
      {"a0b9", "AB9"},
      {"1234", "File"},
      {"...!!!", "File"},
      {"", "File"},
      {"\xDC"
       "ber Caf\xE9",
       "BERCAF"},  // letters from 128 up are dropped
      {"../../etc/passwd", "ETCPASSW"},
      {"a\\b/c:d", "ABCD"},
      {"\x01\x1F"
       "x\x7F"
       "y",
       "XY"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(page_name_from_title(row.title), row.name) << row.title;
  }
}

// A taken name keeps at most its first four characters and gets "_" and three digits, counted up
// from the id until one is free. "AB" is shorter than four and becomes AB_007.
TEST(PageNames, TakenNamesTryNumbersAndThenAFurtherName) {
  UniqueNames names;
  struct Row {
    std::string name;
    uint32_t id;
    std::string claimed;
  };
  // The rows share one UniqueNames and depend on their order: CHAP_006 comes out of the third row
  // only because chap_005, which is the same name when case is ignored, was claimed in the second.
  const Row rows[] = {
      {"CHAPTER1", 5, "CHAPTER1"},
      {"chapter1", 5, "chap_005"},  // ignoring case; the name keeps its own
      {"CHAPTER1", 5, "CHAP_006"},  // try 1
      {"CHAPTERS", 1003, "CHAPTERS"},
      {"CHAPTERS", 1003, "CHAP_004"},  // (1003 + 0) modulo 999
      {"CHAPTERS", 997, "CHAP_997"},
      {"CHAPTERS", 997, "CHAP_998"},
      {"CHAPTERS", 997, "CHAP_000"},  // the tries wrap around
      {"File", 3, "File"},
      {"FILE", 3, "FILE_003"},
      {"AB", 7, "AB"},
      {"AB", 7, "AB_007"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(names.claim(row.name, row.id), row.claimed) << row.name << " " << row.id;
  }
  // When every one of the 999 numbers is taken, a further name, never overwriting another.
  UniqueNames full;
  std::set<std::string> claimed;
  // 1003 claims are the plain name, the 999 numbered ones and three further names. The set drops
  // repeats, so a size of 1003 shows that no name was given twice.
  for (int i = 0; i < 1003; ++i) claimed.insert(full.claim("SAME", 40));
  EXPECT_EQ(claimed.size(), 1003u);
  // With id 40 the first number tried is 040 and the last, after the wrap, is (40 + 998) modulo
  // 999, which is 039.
  EXPECT_TRUE(claimed.count("SAME_040") && claimed.count("SAME_039"));
  EXPECT_TRUE(claimed.count("SA_00000") && claimed.count("SA_00002"));
  // The further names count up from zero and do not use the id, so three of them end at SA_00002.
  EXPECT_FALSE(claimed.count("SA_00003"));
}

// Names are unique across the whole document and not just within a directory: "chapter 1!" lies at
// the top and "Chapter 1" inside Part One, yet the later one is renamed. A space inside the top
// space has no directory; deeper ones lie in a directory path made of the names of the spaces
// around them.
TEST_F(HtmlExportTest, PagesAreNamedInIndexOrderAndPlacedInTheirContainersDirectories) {
  const int16_t part = add("Part One", 0);
  const int16_t chapter = add("Chapter 1", part);
  const int16_t scene = add("Scene", chapter);
  const int16_t clash = add("chapter 1!", 0);
  const int16_t digits = add("2024", 0);

  HtmlExport run(document, options, root.string());
  ASSERT_TRUE(run.build_tables(everything()));
  struct Row {
    int16_t index;
    std::string directory;
    std::string name;
    std::string url;
  };
  const Row rows[] = {
      {0, "", "BOOK", "/BOOK.htm"},
      {part, "", "PARTONE", "/PARTONE.htm"},
      {chapter, "PARTONE", "CHAPTER1", "/PARTONE/CHAPTER1.htm"},
      {scene, "PARTONE/CHAPTER1", "SCENE", "/PARTONE/CHAPTER1/SCENE.htm"},
      {clash, "", "CHAP_" + three_digits(id_of(clash)), "/CHAP_" + three_digits(id_of(clash)) + ".htm"},
      {digits, "", "File", "/File.htm"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(run.pages()[row.index].directory, row.directory) << row.name;
    EXPECT_EQ(run.pages()[row.index].name, row.name);
    EXPECT_EQ(run.page_url(row.index), row.url);
  }
  // An index past the table gives an empty URL.
  EXPECT_EQ(run.page_url(99), "");

  // The address goes in front of the same path the pages have on disk, and the extension changes
  // with the options.
  options.url = "http://example.org/book";
  options.page_extension = "html";
  HtmlExport site(document, options, root.string());
  ASSERT_TRUE(site.build_tables(everything()));
  EXPECT_EQ(site.page_url(scene), "http://example.org/book/PARTONE/CHAPTER1/SCENE.html");
}

TEST_F(HtmlExportTest, ADirectoryPathPastItsLimitIsLeftEmpty) {
  // A chain of spaces with eight-letter names: level n lies in n - 1 directories of 9
  // characters each, less the last "/".
  std::vector<int16_t> chain{0};
  // The titles are all alike, so names after the first become ABCD_ and three digits. Those are
  // eight characters long too, which keeps the sum of nine per level true.
  for (int level = 1; level <= 27; ++level) chain.push_back(add("Abcdefgh", chain.back()));
  HtmlExport run(document, options, root.string());
  ASSERT_TRUE(run.build_tables(everything()));
  EXPECT_EQ(run.pages()[chain[1]].directory, "");
  EXPECT_EQ(run.pages()[chain[2]].directory, "ABCDEFGH");
  // Level 25 lies in 24 directories: 24 * 9 - 1 = 215. Level 26 would need 25 * 9 - 1 = 224.
  EXPECT_EQ(run.pages()[chain[25]].directory.size(), 24u * 9 - 1);  // 215 characters
  EXPECT_EQ(run.pages()[chain[26]].directory, "");                  // 224 would pass the limit
  EXPECT_EQ(run.pages()[chain[27]].directory, "");                  // and so would its spaces'
  std::set<std::string> names;
  for (const PageEntry& page : run.pages()) names.insert(page.name);
  // The pages whose directory was left empty go to the export directory itself, so names that
  // differ across all levels keep them from replacing each other.
  EXPECT_EQ(names.size(), run.pages().size());
}

// Offsets refer to the original text, whatever has been inserted before them. At one offset the
// closing tags come first, then the opening ones, then replacements.
TEST(InsertionList, PlacesMarkupByOffsetSoThatSpansNest) {
  struct Row {
    const char* name;
    std::function<void(InsertionList&)> fill;
    std::string result;
  };
  const Row rows[] = {
      {"nothing", [](InsertionList&) {}, "abcdef"},
      {"a closing tag comes before an opening one at its offset",
       [](InsertionList& list) {
         list.add_opening(0, "<B>");
         list.add_closing(3, "</B>");
         list.add_opening(3, "<I>");
         list.add_closing(6, "</I>");
       },
       "<B>abc</B><I>def</I>"},
      {"spans opened together close in reverse order",
       [](InsertionList& list) {
         list.add_opening(1, "<B>");
         list.add_opening(1, "<I>");
         // Both closings stand at 4, and the one added later comes out first: </I></B>. Adding
         // closings in the same order as their openings therefore gives nested tags.
         list.add_closing(4, "</B>");
         list.add_closing(4, "</I>");
       },
       "a<B><I>bcd</I></B>ef"},
      {"order of adding does not matter across offsets",
       [](InsertionList& list) {
         list.add_closing(6, "]");
         list.add_opening(0, "[");
         list.add_opening(2, "|");
       },
       "[ab|cdef]"},
      {"a replacement stands for its character, after the tags there",
       [](InsertionList& list) {
         // Added before the tags at the same offset but written after them: "ab", </B>, <A>, then
         // &amp; in place of "c".
         list.add_replacement(2, "&amp;");
         list.add_opening(2, "<A>");
         list.add_closing(2, "</B>");
         list.add_closing(3, "</A>");
       },
       "ab</B><A>&amp;</A>def"},
      {"two replacements of one character pass it over once",
       [](InsertionList& list) {
         list.add_replacement(0, "<IMG>");
         list.add_replacement(0, "&amp;");
       },
       "<IMG>&amp;bcdef"},
      {"offsets past the end go to the end",
       [](InsertionList& list) {
         // The text is six characters long, so 9 counts as the end; the picture goes after the
         // closing tag there and has no character to replace.
         list.add_replacement(9, "<IMG>");
         list.add_closing(6, "</P>");
       },
       "abcdef</P><IMG>"},
  };
  for (const Row& row : rows) {
    // A fresh list for each row, so markup from one row does not reach the next.
    InsertionList list;
    row.fill(list);
    EXPECT_EQ(list.apply("abcdef"), row.result) << row.name;
  }
}

// The text goes in with the display set's codes and comes out in the stored set's: without
// entities, \xE9 is written as \x8E. Heading levels follow from the size of the large text against
// the 12 of the rest: 24 is twice as large and gives H1, 18 is one and a half times and gives H2,
// and 17 gives H3.
TEST_F(HtmlExportTest, TextBecomesHtml) {
  constexpr uint8_t B = kFaceBold, I = kFaceItalic, U = kFaceUnderline;
  struct Row {
    const char* name;
    std::string text;  // display set
    std::vector<RunSpec> runs;
    std::function<void(ExportOptions&)> set;
    std::string html;  // stored set
  };
  // Ends lines with <BR> in place of paragraph tags. The rows about faces and entities use it as
  // well, because a text of one line then has no markup around it.
  auto poetry = [](ExportOptions& o) { o.paragraphs = 1; };
  auto standard = [](ExportOptions&) {};
  // Where a heading takes in a carriage return, that return becomes a blank: in
  // "Intro\rTitle\rBody" the one before "Title" ends up inside the tag as "<H1> Title</H1>". The
  // return after "Title" lies outside the large run and stays as it is.
  const Row rows[] = {
      {"paragraphs", "One\rTwo", {}, standard, "\n<P>\nOne\n</P>\n\r\n<P>\nTwo\n</P>\n"},
      {"blank lines are skipped, leading blanks passed over",
       "  One\r   \rTwo",
       {},
       standard,
       "  \n<P>\nOne\n</P>\n\r   \r\n<P>\nTwo\n</P>\n"},
      {"a final carriage return", "One\r", {}, standard, "\n<P>\nOne\n</P>\n\r"},
      {"poetry", "One\rTwo\r\rThree", {}, poetry, "One\n<BR>\n\rTwo\n<BR>\n\r\rThree"},
      {"a larger first line is a heading",
       "Title\rBody",
       {{0, 24, 0}, {5, 12, 0}},
       standard,
       "\n<H1>Title</H1>\n\r\n<P>\nBody\n</P>\n"},
      {"one and a half times up to twice is H2",
       "Title\rBody",
       {{0, 18, 0}, {5, 12, 0}},
       standard,
       "\n<H2>Title</H2>\n\r\n<P>\nBody\n</P>\n"},
      {"below one and a half times is H3",
       "Title\rBody",
       {{0, 17, 0}, {5, 12, 0}},
       standard,
       "\n<H3>Title</H3>\n\r\n<P>\nBody\n</P>\n"},
      {"a heading starts at the carriage return before it",
       "Intro\rTitle\rBody",
       {{0, 12, 0}, {6, 24, 0}, {11, 12, 0}},
       standard,
       "\n<P>\nIntro\n</P>\n\n<H1> Title</H1>\n\r\n<P>\nBody\n</P>\n"},
      {"runs of one size join; carriage returns inside become blanks",
       "Big\rTitle\rBody",
       {{0, 24, 0}, {4, 24, B}, {10, 12, 0}},
       standard,
       "\n<H1>Big <B>Title </B></H1>\n\n<P>\nBody\n</P>\n"},
      {"only blanks may stand before a heading",
       "  Title\rBody",
       {{0, 12, 0}, {2, 24, 0}, {7, 12, 0}},
       standard,
       "\n<H1>  Title</H1>\n\r\n<P>\nBody\n</P>\n"},
      {"larger text inside a line is no heading",
       "Some big\r",
       {{0, 12, 0}, {5, 24, 0}},
       standard,
       "\n<P>\nSome big\n</P>\n\r"},
      {"a text holding </H gets no detected headings",
       "<H1>x</H1>\rBig",
       {{0, 12, 0}, {11, 24, 0}},
       standard,
       "\n<P>\n<H1>x</H1>\n</P>\n\r\n<P>\nBig\n</P>\n"},
      {"detection off",
       "Title\rBody",
       {{0, 24, 0}, {5, 12, 0}},
       [](ExportOptions& o) { o.headings = 0; },
       "\n<P>\nTitle\n</P>\n\r\n<P>\nBody\n</P>\n"},
      {"a heading in poetry",
       "Title\rLine\rLine",
       {{0, 24, 0}, {5, 12, 0}},
       poetry,
       "\n<H1>Title</H1>\n\n<BR>\n\rLine\n<BR>\n\rLine"},
      {"bold ending where italic starts", "abcdef", {{0, 12, B}, {3, 12, I}}, poetry, "<B>abc</B><I>def</I>"},
      {"spans opened together nest", "abcdef", {{0, 12, B | I}, {3, 12, 0}}, poetry, "<B><I>abc</I></B>def"},
      {"a span runs over runs with its bit",
       "abcdef",
       {{0, 12, U}, {2, 12, U | B}, {4, 12, 0}},
       poetry,
       "<U>ab<B>cd</U></B>ef"},
      {"a span open at the end closes there", "abc", {{0, 12, 0}, {1, 12, U}}, poetry, "a<U>bc</U>"},
      {"entities", "Caf\xE9 & \x93quoted\x94 <b>", {}, poetry, "Caf&eacute; &amp; &quot;quoted&quot; <b>"},
      {"no entities: the stored bytes",
       "Caf\xE9 & \x93quoted\x94",
       {},
       [](ExportOptions& o) {
         o.paragraphs = 1;
         o.special_chars = 0;
       },
       "Caf\x8E & \xD2quoted\xD3"},
  };
  for (const Row& row : rows) {
    const int16_t index = add("Space", 0, row.text, row.runs);
    // Puts back what the row before changed. The template path from SetUp is lost too, which does
    // not matter as html_of does not show the template.
    options = ExportOptions::html_defaults();
    row.set(options);
    EXPECT_EQ(html_of(index), row.html) << row.name;
  }
  const int16_t empty = add("Empty", 0);
  // A space that never had text stored still succeeds, with nothing in the result. This call runs
  // under the last row's options.
  EXPECT_EQ(html_of(empty), "");
}

// A span's end is the offset after its last character: 3 to 7 is "here" and 12 to 17 is "there".
// The spans 12 to 17 and 12 to 15 overlap and cannot both be links, so one link covers "there" and
// leads to a page listing both targets. An empty span and a link without a span add nothing to the
// text.
TEST_F(HtmlExportTest, TextLinksLinkTheirSpansAndOverlappingOnesGetALinksFromPage) {
  const int16_t here = add("Here", 0);
  const int16_t there = add("There", 0);
  const int16_t source = add("Source", 0, "go here and there, or nowhere");
  ASSERT_TRUE(make_link(document, source, here, "", "", 3, 7, 0, std::nullopt));     // "here"
  ASSERT_TRUE(make_link(document, source, there, "", "", 12, 17, 0, std::nullopt));  // "there"
  ASSERT_TRUE(make_link(document, source, here, "", "", 12, 15, 0, std::nullopt));   // "the"
  ASSERT_TRUE(make_link(document, source, there, "", "", 22, 22, 0, std::nullopt));  // no span
  ASSERT_TRUE(make_link(document, source, there, "", "", -1, -1, 0, std::nullopt));  // a basic link
  // Keeps paragraph tags out of the expected text.
  options.paragraphs = 1;

  HtmlExport run(document, options, root.string());
  ASSERT_TRUE(run.build_tables({source}));
  std::string html;
  ASSERT_TRUE(run.html_text(source, html));
  // The links page asks for the source's own name, SOURCE, which its page already has, so it gets
  // the numbered form.
  const std::string links_page = "SOUR_" + three_digits(id_of(source));
  EXPECT_EQ(html, "go <A HREF=\"/HERE.htm\" >here</A> and <A HREF=\"/" + links_page + ".htm\">there</A>, or nowhere");
  // html_text has written this file by the time it returns. It has a fixed form and does not use
  // the template.
  EXPECT_EQ(read_file(root / (links_page + ".htm")),
            "<html><head><Title>Links from Source</title>\n</head><body>\nSelect a link:\n<ul>\n"
            "<li><A HREF=\"/THERE.htm\">There</A>\n<li><A HREF=\"/HERE.htm\">Here</A>\n\n</ul></body></html>");
  // The table has one entry for each space of the document, not just for those in the list, and
  // the links page is added at its end.
  ASSERT_EQ(run.pages().size(), static_cast<std::size_t>(document.spaces.count()) + 1);
  EXPECT_EQ(run.pages().back().name, links_page);

  options.text_links = 0;
  HtmlExport without(document, options, root.string());
  ASSERT_TRUE(without.build_tables({source}));
  // html still holds the first run's text; the comparison shows that the call replaces it and does
  // not append.
  ASSERT_TRUE(without.html_text(source, html));
  EXPECT_EQ(html, "go here and there, or nowhere");
}

// Runs the whole export once for each image setting over the same document. The pages differ only
// in the extension of the picture names, while the picture files depend on the format.
TEST_F(HtmlExportTest, WritesTheTreeOfPagesAndThePicturesInTheFormatThePagesName) {
  const std::vector<uint8_t> picture = testing::small_bitmap(3, 2, 200, 100, 50);
  const std::vector<uint8_t> larger = testing::small_bitmap(5, 4, 20, 140, 220);
  const int16_t part = add("Part One", 0, "Intro");
  const int16_t chapter = add("Chapter 1", part, "x  y", {}, {{1, picture}});
  add("Scene", chapter);
  const int16_t clash = add("chapter 1!", 0, "ab", {}, {{0, picture}, {1, larger}});
  const std::string clash_name = "CHAP_" + three_digits(id_of(clash));
  // The first picture on a page takes the page's name, since the extensions differ. The second
  // finds that name taken and gets the next number, the id plus 1.
  const std::string clash_second = "CHAP_" + three_digits(id_of(clash) + 1);

  struct Row {
    const char* name;
    int16_t format;
    int16_t no_images;
    std::string extension;
    // Tells whether a file's bytes are in the row's format. Left null in the row that writes no
    // pictures, where the files must be absent instead.
    std::function<bool(const std::string&)> is_format;
  };
  const Row rows[] = {
      {"GIF", kImageGif, 0, "gif", [](const std::string& bytes) { return bytes.rfind("GIF8", 0) == 0; }},
      {"JPG", kImageJpg, 0, "jpg", [](const std::string& bytes) { return bytes.rfind("\xFF\xD8\xFF", 0) == 0; }},
      {"BMP as stored", kImageBmp, 0, "bmp",
       [&](const std::string& bytes) {
         // The same check serves all three files, and two of them hold the small picture, so
         // either picture is accepted.
         return bytes == std::string(picture.begin(), picture.end()) ||
                bytes == std::string(larger.begin(), larger.end());
       }},
      {"no images", kImageGif, 1, "gif", nullptr},
  };
  for (const Row& row : rows) {
    fs::remove_all(root);
    fs::create_directory(root);
    // The placard's steps pile up over the rows, so they are cleared before each export.
    services.placard.clear();
    options.image_format = row.format;
    options.image_extension = row.extension;
    options.no_images = row.no_images;
    ASSERT_EQ(export_html(document, options, everything(), root.string()), HtmlExportResult::Written) << row.name;
    EXPECT_EQ(services.alert_dump(), "") << row.name;

    EXPECT_FALSE(fs::exists(root / "BOOK.htm")) << row.name;  // the top space has no page
    EXPECT_EQ(read_file(root / "PARTONE.htm"), "<title>Part One</title>\n<P>\nIntro\n</P>\n") << row.name;
    // The page names its picture even when images are turned off; only the file is left out.
    EXPECT_EQ(read_file(root / "PARTONE" / "CHAPTER1.htm"),
              "<title>Chapter 1</title>\n<P>\nx<IMG SRC=\"/PARTONE/CHAPTER1." + row.extension +
                  "\" WIDTH=3 HEIGHT=2 > y\n</P>\n")
        << row.name;
    EXPECT_EQ(read_file(root / "PARTONE" / "CHAPTER1" / "SCENE.htm"), "<title>Scene</title>") << row.name;
    EXPECT_EQ(read_file(root / (clash_name + ".htm")), "<title>chapter 1!</title>\n<P>\n<IMG SRC=\"/" + clash_name +
                                                           "." + row.extension + "\" WIDTH=3 HEIGHT=2 ><IMG SRC=\"/" +
                                                           clash_second + "." + row.extension +
                                                           "\" WIDTH=5 HEIGHT=4 >\n</P>\n")
        << row.name;

    const fs::path pictures[] = {root / "PARTONE" / ("CHAPTER1." + row.extension),
                                 root / (clash_name + "." + row.extension),
                                 root / (clash_second + "." + row.extension)};
    for (const fs::path& path : pictures) {
      if (row.is_format == nullptr) {
        EXPECT_FALSE(fs::exists(path)) << row.name << " " << path;
      } else {
        EXPECT_TRUE(row.is_format(read_file(path))) << row.name << " " << path;
      }
    }
    // The range is 5, the length of the list, but the top space is in the list and gets no page,
    // so the positions stop at 4.
    std::vector<std::string> placard = {"show: Saving HTML...", "range: 5",           "step: PARTONE.htm",
                                        "position: 1",          "step: CHAPTER1.htm", "position: 2",
                                        "step: SCENE.htm",      "position: 3",        "step: " + clash_name + ".htm",
                                        "position: 4"};
    if (row.no_images == 0) {
      // The pictures follow as a second pass with its own range, after all the pages are done.
      placard.insert(placard.end(), {"show: Pictures...", "range: 3", "position: 1", "position: 2", "position: 3"});
    }
    placard.push_back("close");
    EXPECT_EQ(services.placard, placard) << row.name;
  }
}

// Titles and the extension reach the disk only as the letters, digits and "_" of a page name.
// These titles are full of separators, dots and control characters, and none of the files may land
// above root.
TEST_F(HtmlExportTest, TitlesNeverNameAFileOutsideTheExportDirectory) {
  const char* const titles[] = {"../../outside",  "/",           "..",    "\\..\\..\\x", "a/../b",
                                "\x01\x02\x1B..", "C:\\Windows", "~/.ssh"};
  int16_t parent = 0;
  // Each title goes inside the one before, so that the titles also become directory names.
  for (const char* title : titles) parent = add(title, parent == 0 ? 0 : parent, "text");
  // The same titles again, directly in the top space, which adds clashes with the names used in
  // the chain.
  for (const char* title : titles) add(title, 0, "text");
  options.page_extension = "/../../x";  // from a document's options file
  ASSERT_EQ(export_html(document, options, everything(), root.string()), HtmlExportResult::Written);

  // A file written one level above root would show up here as a third entry.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir), fs::directory_iterator()).size(), 2u);  // site, page.htm
  int pages = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_."),
              std::string::npos)
        << name;
    EXPECT_NE(name.front(), '.') << name;
    if (entry.is_regular_file()) {
      ++pages;
      // Of the extension "/../../x" only the letter is left.
      EXPECT_EQ(entry.path().extension(), ".x") << name;
    }
  }
  // Eight titles used twice make 16 files; a smaller number would mean that one page had
  // overwritten another.
  EXPECT_EQ(pages, 2 * static_cast<int>(std::size(titles)));
}

// Each row gives the result, the message and the pages left on disk. Pages are written in list
// order and the export stops at the first failure, so pages finished before it remain.
TEST_F(HtmlExportTest, FailuresGiveTheirMessagesAndStopWhereTheySay) {
  const int16_t part = add("Part One", 0, "Intro");
  add("Chapter 1", part, "Text");
  const bool have_dev_full = fs::exists("/dev/full");
  struct Row {
    const char* name;
    std::function<void()> prepare;
    std::string export_root;  // relative to dir
    std::vector<int16_t> list;
    HtmlExportResult result;
    std::string alerts;
    std::vector<std::string> pages_written;
  };
  // The indexes follow the order of making: 0 is the top space, 1 is Part One and 2 is Chapter 1.
  // The top space has no page, so the first file is PARTONE.htm.
  const std::vector<int16_t> all = {0, 1, 2};
  // The row with 99 writes PARTONE.htm and stops before index 2. A file named PARTONE blocks the
  // directory that CHAPTER1.htm needs, but not PARTONE.htm itself. With the export directory
  // missing, the first page fails to open, since the export does not create that directory.
  const Row rows[] = {
      {"no memory for the tables",
       [this] { document.context.gate.fail_every_growth(true); },
       "site",
       all,
       HtmlExportResult::NoMemory,
       "Advice: HTML: There is not enough memory to export this file.\n",
       {}},
      {"a bad index in the list",
       [] {},
       "site",
       {0, 1, 99, 2},
       HtmlExportResult::BadIndex,
       "Advice: Export: This file may be damaged; export could not write it.\n",
       {"PARTONE.htm"}},
      {"the page directory cannot be made",
       [this] { write_file(root / "PARTONE", "in the way"); },
       "site",
       all,
       HtmlExportResult::DirectoryFailed,
       "Advice: HTML: Unable to open directory for CHAPTER1.htm\n",
       {"PARTONE.htm"}},
      {"the page file cannot be made",
       [this] { fs::create_directory(root / "PARTONE.htm"); },
       "site",
       all,
       HtmlExportResult::PageFailed,
       "Advice: HTML: Unable to open PARTONE.htm\n",
       {}},
      {"the export directory is missing",
       [] {},
       "missing",
       all,
       HtmlExportResult::PageFailed,
       "Advice: HTML: Unable to open PARTONE.htm\n",
       {}},
      {"the export directory is a file",
       [this] { write_file(dir / "file", "x"); },
       "file",
       all,
       HtmlExportResult::PageFailed,
       "Advice: HTML: Unable to open PARTONE.htm\n",
       {}},
  };
  for (const Row& row : rows) {
    fs::remove_all(root);
    fs::create_directory(root);
    services.alerts.clear();
    // Runs after the directory is remade and the alerts are cleared, so what it puts in the way is
    // still there for the export.
    row.prepare();
    EXPECT_EQ(export_html(document, options, row.list, (dir / row.export_root).string()), row.result) << row.name;
    // Lifted straight after the export, before the checks and the next row. In rows that did not
    // set it, this changes nothing.
    document.context.gate.fail_every_growth(false);
    EXPECT_EQ(services.alert_dump(), row.alerts) << row.name;
    std::vector<std::string> written;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
      // The test for a regular file leaves out the directory named PARTONE.htm that one of the
      // rows makes.
      if (entry.is_regular_file() && entry.path().extension() == ".htm")
        written.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(written, row.pages_written) << row.name;
  }

  // The skip comes after the first table, so those rows are checked on systems without the device
  // too.
  if (!have_dev_full) GTEST_SKIP() << "no /dev/full to fail writes on";
  // A page that cannot be written: its file leads to a device that is always full.
  struct WriteRow {
    const char* name;
    std::string text;
    std::string alerts;
  };
  // A failure in the text is reported twice, once for the disk and once for the page. With no
  // text, only the template's bytes are left to fail, and there is a single message.
  const WriteRow writes[] = {
      {"the text fails", std::string(20000, 'x'), "Advice: HTML Export: Disk error\nAdvice: HTML: File system error\n"},
      {"the template's own bytes fail", "", "Advice: HTML Export: Disk error\n"},
  };
  const int16_t large = add("Large", 0);
  for (const WriteRow& row : writes) {
    // Removes the link from the row before and not the device it leads to, because remove_all does
    // not follow links.
    fs::remove_all(root);
    fs::create_directory(root);
    fs::create_symlink("/dev/full", root / "LARGE.htm");
    services.alerts.clear();
    TextPaneState pane;
    pane.editing = true;
    pane.set_text(row.text);
    ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, large, pane, 0, services));
    EXPECT_EQ(export_html(document, options, {large}, root.string()), HtmlExportResult::WriteFailed) << row.name;
    EXPECT_EQ(services.alert_dump(), row.alerts) << row.name;
  }
}

TEST_F(HtmlExportTest, TheTemplateIsReadFromItsPathAndAMissingOneGivesEmptyPages) {
  struct Row {
    std::string path;
    std::string application;
    std::string file;
  };
  // Backslashes become slashes. A path that starts with either of them, or with a drive letter, is
  // taken as complete; others are looked up below the application's directory.
  const Row rows[] = {
      {"Template\\basic.htm", "/opt/qm", "/opt/qm/Template/basic.htm"},
      {"Template/templ.htm", "/opt/qm", "/opt/qm/Template/templ.htm"},
      {"\\pages\\t.htm", "/opt/qm", "/pages/t.htm"},
      {"/pages/t.htm", "/opt/qm", "/pages/t.htm"},
      {"C:\\pages\\t.htm", "/opt/qm", "C:/pages/t.htm"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(template_file_path(row.path, row.application), row.file) << row.path;
  }

  add("Part One", 0, "Intro");
  options.template_path = (dir / "no such template.htm").string();
  ASSERT_EQ(export_html(document, options, everything(), root.string()), HtmlExportResult::Written);
  // Needed because read_file gives an empty string for a missing file as well.
  ASSERT_TRUE(fs::exists(root / "PARTONE.htm"));
  EXPECT_EQ(read_file(root / "PARTONE.htm"), "");

  services.app_directory = dir.string();
  fs::create_directory(dir / "Template");
  write_file(dir / "Template" / "basic.htm", "[^title^]");
  options.template_path = "Template\\basic.htm";
  ASSERT_EQ(export_html(document, options, everything(), root.string()), HtmlExportResult::Written);
  // The page was left empty by the export above, so this also shows that an existing page is
  // replaced.
  EXPECT_EQ(read_file(root / "PARTONE.htm"), "[Part One]");
}

TEST(HtmlOptionsDialog, OkTrimsTheUrlAndSetsTheImageExtension) {
  struct Row {
    std::string url;
    int16_t format;
    std::string kept_url;
    std::string extension;
  };
  const Row rows[] = {
      {"http://example.org", kImageGif, "http://example.org", "gif"},
      {"http://example.org/  ", kImageJpg, "http://example.org", "jpg"},
      {"http://example.org//", kImageBmp, "http://example.org/", "bmp"},
      {"  ", 7, "", "bmp"},
  };
  for (const Row& row : rows) {
    ExportOptions record = ExportOptions::html_defaults();
    // The dialog's changes are made to a copy, and the record takes them only on OK.
    ExportOptions copy = record;
    copy.url = row.url;
    copy.image_format = row.format;
    copy.text_links = 0;
    accept_html_options(record, copy);
    EXPECT_EQ(record.url, row.kept_url) << row.url;
    EXPECT_EQ(record.image_extension, row.extension) << row.url;
    EXPECT_EQ(record.text_links, 0);
  }

  RecordingServices services;
  ExportOptions copy = ExportOptions::html_defaults();
  // 256 characters are the most a path may have. At 257 the call gives false, shows a message and
  // leaves the old path in place.
  EXPECT_FALSE(take_browsed_template(copy, std::string(257, 'a'), services));
  EXPECT_EQ(copy.template_path, "Template\\basic.htm");
  EXPECT_EQ(services.alert_dump(), "Advice: HTML: The pathname is too long.\n");
  EXPECT_TRUE(take_browsed_template(copy, std::string(256, 'a'), services));
  EXPECT_EQ(copy.template_path, std::string(256, 'a'));
}

// Saves a document to disk and then exports it through the command, which opens the file by
// itself. A status of 0 means the export was done and 2 that it failed.
TEST(ExportHtmlCommand, ExportsTheChosenSpacesWithTheOptionsGiven) {
  std::string pattern = (fs::temp_directory_path() / "export_html_command_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const std::string file = (dir / "book.qmw").string();
  {
    CommandSession session(nullptr);
    session.document.make_new();
    // The order of making fixes the indexes used by the rows below: Part One is 1, Chapter is 2
    // and Appendix is 3.
    const int16_t part = make_space(session.document, "Part One", {PlaceKind::LastChild, 0});
    make_space(session.document, "Chapter", {PlaceKind::LastChild, part});
    make_space(session.document, "Appendix", {PlaceKind::LastChild, 0});
    ASSERT_TRUE(session.save_as(file));
  }
  // Each page shows its own URL and that of the next page, which reveals both the prefix and the
  // order.
  write_file(dir / "page.htm", "^path^|^nexturl^");

  struct Row {
    const char* name;
    std::function<void(ExportHtmlSettings&)> set;
    int status;
    std::vector<std::pair<std::string, std::string>> pages;  // file below the export root, contents
    std::vector<std::string> absent;
  };
  // The next page comes from the document's order and not from the exported list: in the row for
  // Part One and what is within it, CHAPTER.htm still points to /APPENDIX.htm, although that page
  // is not written.
  const Row rows[] = {
      {"the whole document",
       [](ExportHtmlSettings&) {},
       0,
       {{"PARTONE.htm", "/PARTONE.htm|/PARTONE/CHAPTER.htm"},
        {"PARTONE/CHAPTER.htm", "/PARTONE/CHAPTER.htm|/APPENDIX.htm"},
        {"APPENDIX.htm", "/APPENDIX.htm|"}},
       {}},
      {"a space and the spaces within it",
       [](ExportHtmlSettings& s) {
         s.scope = "within";
         s.space = 1;
       },
       0,
       {{"PARTONE.htm", "/PARTONE.htm|/PARTONE/CHAPTER.htm"},
        {"PARTONE/CHAPTER.htm", "/PARTONE/CHAPTER.htm|/APPENDIX.htm"}},
       {"APPENDIX.htm"}},
      {"one space, the URL trimmed as the dialog does",
       [](ExportHtmlSettings& s) {
         s.scope = "space";
         s.space = 3;
         s.url = "http://example.org/ ";
       },
       0,
       {{"APPENDIX.htm", "http://example.org/APPENDIX.htm|"}},
       {"PARTONE.htm"}},
      {"no such document", [](ExportHtmlSettings& s) { s.file += ".missing"; }, 2, {}, {"PARTONE.htm"}},
      {"the export directory cannot be made",
       [&dir](ExportHtmlSettings& s) {
         // A plain file with the name of the wanted directory keeps the directory from being made.
         write_file(dir / "in-the-way", "x");
         s.out_dir = (dir / "in-the-way").string();
       },
       2,
       {},
       {}},
  };
  for (const Row& row : rows) {
    const fs::path out = dir / "site";
    // Removed and not made again: creating the export directory is the command's work.
    fs::remove_all(out);
    ExportHtmlSettings settings;
    settings.file = file;
    settings.out_dir = out.string();
    settings.template_path = (dir / "page.htm").string();
    // Comes after the common settings so that a row can override or extend them, as the missing
    // document does by adding to the file name.
    row.set(settings);
    EXPECT_EQ(run_export_html(settings), row.status) << row.name;
    for (const auto& [page, contents] : row.pages)
      EXPECT_EQ(read_file(out / page), contents) << row.name << " " << page;
    for (const std::string& page : row.absent) EXPECT_FALSE(fs::exists(out / page)) << row.name << " " << page;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qm

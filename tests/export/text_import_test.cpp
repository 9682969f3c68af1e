/*
 * Follows text on its way into a document: bytes are judged to be text or not, turned into the
 * display character set, cut into titled pieces and stored as new spaces with map places and style
 * runs. The plain tests feed tables to the functions for single steps. SplitTest works on a real
 * document: it gets a source from read_import_source or read_explode_source, or fills one in
 * directly, passes it to split_text and compares the tree, texts and alerts.
 */
#include "export/text_import.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "export/text_export.h"
#include "store/bytes.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::RecordingServices;

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

ExplodeSettings several(std::string delimiter, std::string title_delimiter = "", bool delete_delimiter = true,
                        int32_t minimum = 1, int32_t maximum = kMaxPieceSize) {
  ExplodeSettings settings;
  settings.several = true;
  settings.delimiter = std::move(delimiter);
  settings.title_delimiter = std::move(title_delimiter);
  settings.delete_delimiter = delete_delimiter;
  settings.minimum = minimum;
  settings.maximum = maximum;
  return settings;
}

// "title|text" per piece, pieces joined by " / ".
std::string dump(const std::vector<Piece>& pieces) {
  std::string out;
  for (const Piece& piece : pieces) out += (out.empty() ? "" : " / ") + piece.title + "|" + piece.text;
  return out;
}

TEST(TextTestTest, AsksAboutFilesThatDoNotLookLikeText) {
  struct Row {
    const char* name;
    std::string bytes;
    bool text;
  };
  std::string random_bytes;
  // 73 is odd, so the sequence passes through all 256 byte values before it repeats, and the bytes
  // are the same in every run.
  for (int i = 0; i < 600; ++i) random_bytes += static_cast<char>((i * 73 + 41) % 256);
  // The rows turn on two rules: no word may run past 35 letters, and at least half of the
  // characters must be letters. Digits don't end a word, so 18 + 18 letters count as 36. Two
  // letters in four characters pass, two in five fail. UTF-8 letters count as characters, not
  // bytes. In the last row 333 * 3 = 999 bytes leave room for one z, so the run of 50 isn't seen.
  const Row rows[] = {
      {"English", "The cat sat on the mat.\r\nIt was a sunny day.\r\n", true},
      {"a 35-letter word", "a " + std::string(35, 'x') + " b", true},
      {"a 36-letter word", "a " + std::string(36, 'x') + " b", false},
      {"a word broken by digits still runs on", "a " + std::string(18, 'x') + "12" + std::string(18, 'x'), false},
      {"random bytes", random_bytes, false},
      {"digits only", "1234 5678 9012", false},
      {"half letters", "ab  ", true},
      {"less than half letters", "ab   ", false},
      {"Cyrillic in UTF-8", repeat("\xD0\xBA\xD0\xBE\xD1\x82 ", 50), true},
      {"a 20-letter Cyrillic word is 40 bytes", repeat("\xD0\xB6", 20), true},
      {"accented letters of the display set", repeat("caf\xE9 d\xE9j\xE0 ", 30), true},
      {"only the first 1000 bytes count", repeat("ab ", 333) + std::string(50, 'z'), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(text_test(row.bytes).looks_like_text(), row.text);
  }
}

TEST(ImportedTextTest, Utf8FilesAreConvertedToTheDisplaySet) {
  struct Row {
    const char* name;
    std::string bytes;
    std::string text;
    int unmapped;
  };
  // The bytes are converted only when they are valid UTF-8 as a whole; otherwise they pass
  // unchanged. A character without a place becomes one ? whatever its length, so the three-byte
  // and the four-byte one count 2 together. The dropped byte order mark isn't counted.
  const Row rows[] = {
      {"ASCII stays", "plain\r\n", "plain\r\n", 0},
      {"Latin letters", "caf\xC3\xA9 na\xC3\xAFve", "caf\xE9 na\xEFve", 0},
      {"the typographic characters", "\xE2\x82\xAC \xE2\x80\x99 \xE2\x80\x94 \xC5\x93", "\x80 \x92 \x97 \x9C", 0},
      {"characters the set lacks become ?", "a\xE4\xB8\xAD" "b\xF0\x9F\x98\x80", "a?b?", 2},
      {"a byte order mark is dropped", "\xEF\xBB\xBFHello", "Hello", 0},
      {"a file that is not UTF-8 is display bytes already", "caf\xE9", "caf\xE9", 0},
      {"an overlong form is not UTF-8", "a\xC0\xAF", "a\xC0\xAF", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ImportedText imported = imported_display_text(row.bytes);
    EXPECT_EQ(imported.text, row.text);
    EXPECT_EQ(imported.unmapped, row.unmapped);
  }
}

TEST(DefaultNameTest, SkipsToTheFirstLetterOrDigitAndCuts) {
  // The limit is 25 characters: 25 stay whole, while 26 become the first 22 and three dots, which
  // is 25 again. Control characters turn into one blank each, so \r\n leaves two. Letters of the
  // display set such as \xE9 can start a name.
  const std::pair<std::string, std::string> rows[] = {
      {"  ...Hello world", "Hello world"},
      {"", "Untitled"},
      {"!!! ?? --", "Untitled"},
      {"1. Introduction", "1. Introduction"},
      {std::string(25, 'a'), std::string(25, 'a')},
      {std::string(26, 'a'), std::string(22, 'a') + "..."},
      {"ab\tcd\r\nef", "ab cd  ef"},
      {"\xAB\xE9t\xE9", "\xE9t\xE9"},
  };
  for (const auto& [text, name] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(default_name(text), name);
  }
}

TEST(PieceEndTest, FollowsThePieceEndRule) {
  struct Row {
    const char* name;
    const char* text;
    int32_t p;
    const char* delimiter;
    int32_t minimum;
    int32_t maximum;
    int32_t end;
  };
  // The result is an offset into the text, not a length. The search starts at p + minimum, and a
  // match must end by p + maximum. With minimum 3, the # at offset 2 is passed over and the one at
  // 5 ends the piece. With maximum 4, ## at 3 would end at 5, so the cut falls at 4, while ## at 2
  // ends exactly at 4 and counts.
  const Row rows[] = {
      {"at the end", "abc", 3, "#", 1, 10, 3},
      {"past the end", "abc", 5, "#", 1, 10, 5},
      {"the minimum passes the end", "abcdef", 2, "#", 5, 10, 6},
      {"no delimiter: the maximum", "abcdefghij", 2, "", 1, 4, 6},
      {"no delimiter: the text end", "abcdef", 2, "", 1, 40, 6},
      {"the first delimiter from p + minimum", "ab#cd#ef#", 0, "#", 3, 40, 5},
      {"a delimiter right at p + minimum", "ab#cd", 0, "#", 2, 40, 2},
      {"a delimiter that would pass the maximum is not found", "abc##", 0, "##", 1, 4, 4},
      {"a delimiter ending at the maximum is found", "ab##c", 0, "##", 1, 4, 2},
      {"no match: the maximum", "abcdefgh", 1, "#", 1, 3, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(piece_end(row.text, row.p, row.delimiter, row.minimum, row.maximum), row.end);
  }
}

TEST(CutPiecesTest, CutsTitlesAndTextsByTheRules) {
  struct Row {
    const char* name;
    std::string text;
    ExplodeSettings settings;
    std::string pieces;
  };
  // A deleted delimiter is skipped only where one was found: a cut at the maximum loses nothing,
  // so abcdefghij gives abcd, efgh and ij. Stretches holding only line ends make no piece. The
  // blanks before Two. go, yet the blank after Cats: stays. When a title delimiter is set but not
  // found early enough, the title is the first 25 characters without dots, and the text stays
  // whole.
  const Row rows[] = {
      {"paragraphs, delimiter deleted", "One.\r\rTwo.\r", several("\r"), "One.|One. / Two.|Two."},
      {"blank lines between paragraphs make no spaces", "One.\r\n\r\n  Two.\r\n", several("\r"),
       "One.|One. / Two.|Two."},
      {"paragraphs, delimiter kept", "One.\rTwo.", several("\r", "", false), "One.|One.\r / Two.|Two."},
      {"a typed slash-n divides at line end pairs", "a b\r\nc\rd\r\ne", several(apply_escapes("/n")),
       "a b|a b / c d|c\rd / e|e"},
      {"a title delimiter", "Cats: meow#Dogs:woof", several("#", ":"), "Cats| meow / Dogs|woof"},
      {"a title delimiter with line ends in the title", "Big\tcats\r\n:purr", several("#", ":"),
       "Big cats  |purr"},
      {"a title delimiter not within 26 characters", "abcdefghijklmnopqrstuvwxyz0123:rest#x", several("#", ":"),
       "abcdefghijklmnopqrstuvwxy|abcdefghijklmnopqrstuvwxyz0123:rest / x|x"},
      {"cut at the maximum: nothing is skipped", "abcdefghij", several("##", "", true, 1, 4),
       "abcd|abcd / efgh|efgh / ij|ij"},
      {"cut at the maximum without a delimiter", "abcdefg", several("", "", true, 1, 3),
       "abc|abc / def|def / g|g"},
      {"the minimum passes over early delimiters", "a#bcd#e", several("#", "", true, 3, 40),
       "a#bcd|a#bcd / e|e"},
      {"tabs become five blanks and line feeds go", "x\ty\nz", several(""), "x y z|x     yz"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(dump(cut_pieces(row.text, row.settings)), row.pieces);
  }
}

TEST(CutPiecesTest, APieceThatWouldPassTheTextLimitGoesOnInTheNext) {
  // 7,000 tabs are 35,000 blanks: the first piece takes 6,553 tabs (32,765 blanks).
  const std::string text = "a" + std::string(7000, '\t') + "b";
  const std::vector<Piece> pieces = cut_pieces(text, several(""));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].text, "a" + std::string(6553 * 5, ' '));
  // start and end count characters of the source, not of the expanded text: one letter and 6,553
  // tabs make 6,554. The next piece starts there, so no tab is lost. One more tab would bring
  // 32,766 characters to 32,771, above the limit of 32,767.
  EXPECT_EQ(pieces[0].end, 6554);
  EXPECT_EQ(pieces[1].start, 6554);
  EXPECT_EQ(pieces[1].text, std::string(447 * 5, ' ') + "b");
}

TEST(ExploderTest, SizeFieldsAreCorrectedOnLeavingThem) {
  struct Row {
    int32_t minimum;
    int32_t maximum;
    int32_t length;
    int32_t corrected_minimum;
    int32_t corrected_maximum;
  };
  // The maximum is brought between 1 and the smaller of 30,000 and the text length, then the
  // minimum between 1 and that maximum. The order matters: for 50, 60 and length 20 the maximum
  // falls to 20 first and pulls the minimum down with it.
  const Row rows[] = {
      {50, 10, 100, 10, 10},         // a minimum above the maximum comes down to it
      {0, 0, 100, 1, 1},             {-3, 7, 5, 1, 5},
      {5, 40000, 100000, 5, 30000},  {5, 200, 100, 5, 100},
      {50, 60, 20, 20, 20},          {40000, 50000, 60000, 30000, 30000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.minimum << " " << row.maximum << " " << row.length);
    int32_t minimum = row.minimum;
    int32_t maximum = row.maximum;
    correct_piece_sizes(minimum, maximum, row.length);
    EXPECT_EQ(minimum, row.corrected_minimum);
    EXPECT_EQ(maximum, row.corrected_maximum);
  }
}

TEST(ExploderTest, OpensEnablesAndAcceptsAsTheRulesSay) {
  ExplodeSettings kept;
  kept.several = false;
  kept.typed_delimiter = "CHAPTER";
  kept.typed_title_delimiter = "/n";

  // The opening blanks and words are 12 characters, so the text is exactly 30,000 long, the most
  // that one space is offered for. The name skips the two blanks and keeps 22 characters before
  // the dots.
  ExploderDialog at_limit = open_exploder(kept, "book.txt", "  The book. " + std::string(30000 - 12, 'x'));
  EXPECT_TRUE(at_limit.one_space_enabled);
  EXPECT_FALSE(at_limit.several);
  EXPECT_FALSE(at_limit.sizes_enabled);
  EXPECT_EQ(at_limit.maximum, 30000);
  EXPECT_EQ(at_limit.name, "The book. " + std::string(12, 'x') + "...");
  EXPECT_EQ(at_limit.delimiter, "CHAPTER");

  // One character more rules out a single space, so several is switched on although the kept
  // settings say otherwise.
  ExploderDialog longer = open_exploder(kept, "book.txt", std::string(30001, 'x'));
  EXPECT_FALSE(longer.one_space_enabled);
  EXPECT_TRUE(longer.several);
  EXPECT_TRUE(longer.sizes_enabled);

  ExploderDialog dialog = open_exploder(kept, "book.txt", "Some short text");
  EXPECT_EQ(dialog.maximum, 15);
  dialog.several = true;
  dialog.divide = true;
  dialog.paragraph = false;
  update_exploder_enabling(dialog);
  EXPECT_TRUE(dialog.sizes_enabled);
  EXPECT_TRUE(dialog.delimiter_enabled);
  EXPECT_TRUE(dialog.paragraph);  // enabling the delimiter controls selects "Paragraph"

  struct Row {
    const char* name;
    bool divide;
    bool paragraph;
    std::string delimiter;
    std::string title_delimiter;
  };
  // Paragraph searches for \r; the other choice uses the typed string. The typed title delimiter
  // /n is resolved to \r\n on accepting. Without dividing both are empty, though typed_delimiter
  // still keeps CHAPTER.
  const Row rows[] = {
      {"Paragraph", true, true, "\r", "\r\n"},
      {"Symbol or string", true, false, "CHAPTER", "\r\n"},
      {"without dividing", false, true, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    dialog.divide = row.divide;
    dialog.paragraph = row.paragraph;
    dialog.minimum = 20;
    dialog.maximum = 3;
    dialog.name = std::string(30, 'n');
    const ExplodeSettings settings = accept_exploder(dialog, kept);
    EXPECT_TRUE(settings.several);
    EXPECT_EQ(settings.delimiter, row.delimiter);
    EXPECT_EQ(settings.title_delimiter, row.title_delimiter);
    EXPECT_EQ(settings.minimum, 3);
    EXPECT_EQ(settings.maximum, 3);
    EXPECT_EQ(settings.name, std::string(25, 'n'));
    EXPECT_EQ(settings.typed_delimiter, "CHAPTER");
  }
}

TEST(MapLayoutTest, PiecesGoInColumnsOfTheSquareRootPlusOne) {
  struct Row {
    int k;
    int n;
    MapPlace place;
  };
  const int32_t u = kMapSpacing;  // 2.5 map units
  // The column count is the whole part of the square root of n, plus 1: 2 for n = 2, 3 for 4, 4
  // for 9 and 15. In integer division, x is k % columns - columns / 2 and y is k / columns, both
  // times the spacing. For k = 5 of 9 that is 1 - 2 = -1 and 5 / 4 = 1, giving {-u, u}.
  const Row rows[] = {
      {0, 2, {-u, 0}}, {1, 2, {0, 0}},      {3, 4, {-u, u}},   {2, 4, {u, 0}},
      {5, 9, {-u, u}}, {8, 9, {-2 * u, 2 * u}}, {3, 15, {u, 0}}, {4, 15, {-2 * u, u}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.k << " of " << row.n);
    EXPECT_EQ(piece_map_place(row.k, row.n), row.place);
  }
}

class SplitTest : public ::testing::Test {
 protected:
  // Members are constructed in declaration order, and document's constructor takes services and
  // preferences, so those two have to come first.
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  fs::path dir;

  void SetUp() override {
    document.make_new();
    std::string pattern = (fs::temp_directory_path() / "text_import_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string file(const std::string& name, const std::string& bytes) {
    const fs::path path = dir / name;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // The stored bytes of a space's text.
  std::string stored_text(int16_t index) const {
    const WritingSpace& record = document.spaces.record_at(index);
    std::span<const uint8_t> bytes = document.pool.bytes(record.text);
    return std::string(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), record.text_length));
  }
  std::string display_text(int16_t index) const {
    std::optional<std::vector<uint8_t>> text = plain_text(document.pool, document.spaces.record_at(index));
    // The result of plain_text ends in one extra byte, which is dropped here; no result gives an
    // empty string.
    return text ? std::string(text->begin(), text->end() - 1) : "";
  }
  std::string tree() const {
    std::string dump = document.spaces.dump();
    return dump.substr(dump.find("Untitled"));
  }
  // "offset:face" per run of a space.
  std::string runs(int16_t index) const {
    const WritingSpace& record = document.spaces.record_at(index);
    std::span<const uint8_t> table = document.pool.bytes(record.styles).first(record.styles_length);
    std::string out;
    for (int i = 0; i < style_run_count(table); ++i) {
      const StyleRun run = read_style_run(table, i, {});
      out += std::to_string(run.first_character) + ":" + std::to_string(run.face) + " ";
    }
    return out;
  }
};

TEST_F(SplitTest, ImportIntoOneSpaceStoresTheTextInTheStoredSet) {
  const int16_t a = make_space(document, "A", {PlaceKind::LastChild, 0});
  // The two UTF-8 bytes C3 A9 become E9 in the display set and 8E when stored; the tab grows to
  // five blanks and \r\n shrinks to \r.
  std::optional<SplitSource> source = read_import_source(document, a, file("notes.txt", "caf\xC3\xA9\tau lait\r\n"));
  ASSERT_TRUE(source.has_value());
  EXPECT_EQ(source->name, "notes.txt");
  ExplodeSettings settings;
  settings.name = "Notes";
  const int16_t made = split_text(document, a, *source, settings);
  ASSERT_GE(made, 0);
  EXPECT_EQ(tree(), "Untitled\n  A\n    Notes\n");
  // The display set's 0xE9 is the stored set's 0x8E.
  EXPECT_EQ(stored_text(made), "caf\x8E     au lait\r");
  EXPECT_EQ(display_text(made), "caf\xE9     au lait\r");
  EXPECT_EQ(services.alert_dump(), "");
  EXPECT_EQ(services.placard.front(), "show: Import");
  EXPECT_EQ(services.placard.back(), "close");
}

TEST_F(SplitTest, SeveralPiecesGoInsideTheNewSpaceInOrderAndOnTheMap) {
  const int16_t a = make_space(document, "A", {PlaceKind::LastChild, 0});
  make_space(document, "A's older child", {PlaceKind::LastChild, a});
  SplitSource source;
  // Cutting at \r leaves a line feed at the head of each later piece, which is dropped; the one
  // left after Fourth. makes no piece.
  source.text = "First.\r\nSecond.\r\nThird.\r\nFourth.\r\n";
  ExplodeSettings settings = several("\r");
  settings.name = "Pieces";
  const int16_t made = split_text(document, a, source, settings);
  ASSERT_GE(made, 0);
  EXPECT_EQ(tree(), "Untitled\n  A\n    Pieces\n      First.\n      Second.\n      Third.\n      Fourth.\n"
                    "    A's older child\n");
  const std::vector<int16_t> pieces = document.spaces.children(made);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(display_text(pieces[1]), "Second.");
  const int32_t u = kMapSpacing;
  const std::pair<int32_t, int32_t> expected[] = {{-u, 0}, {0, 0}, {u, 0}, {-u, u}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(document.spaces.record_at(pieces[k]).map_x, expected[k].first) << k;
    EXPECT_EQ(document.spaces.record_at(pieces[k]).map_y, expected[k].second) << k;
  }
}

TEST_F(SplitTest, ExplodeLeavesTheSpaceAndGivesEachPieceItsRuns) {
  const int16_t a = make_space(document, "Story", {PlaceKind::LastChild, 0});
  TextPaneState pane;
  pane.editing = true;
  pane.set_text("plain BOLD\rmore\titalic");
  // Runs: 0 plain, 6 bold, 16 italic (inside "more\titalic", after the tab).
  StyleRun plain;
  StyleRun bold;
  // A run has no end of its own: bold lasts until the next run at 16, so it also covers "more" and
  // the tab.
  bold.first_character = 6;
  bold.face = kFaceBold;
  StyleRun italic;
  italic.first_character = 16;
  italic.face = kFaceItalic;
  pane.styles.assign(2 + 3 * kStyleRunSize, 0);
  store_u16_be(pane.styles.data(), 3);
  write_style_run(pane.styles, 0, plain);
  write_style_run(pane.styles, 1, bold);
  write_style_run(pane.styles, 2, italic);
  ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, a, pane, 0, services));
  const std::string before = stored_text(a);

  std::optional<SplitSource> source = read_explode_source(document, a);
  ASSERT_TRUE(source.has_value());
  EXPECT_EQ(source->name, "Story");
  ExplodeSettings settings = several("\r");
  settings.name = "Story in pieces";
  const int16_t made = split_text(document, a, *source, settings);
  ASSERT_GE(made, 0);
  EXPECT_EQ(stored_text(a), before);
  EXPECT_EQ(tree(), "Untitled\n  Story\n    Story in pieces\n      plain BOLD\n      more italic\n");
  const std::vector<int16_t> pieces = document.spaces.children(made);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(runs(pieces[0]), "0:0 6:1 ");
  // "more\titalic" is "more     italic": the italic run moves past the five blanks.
  EXPECT_EQ(display_text(pieces[1]), "more     italic");
  // The second piece starts at 11, inside the bold run, so it opens with a bold run at 0. Italic
  // starts at 16 - 11 = 5, and the tab before it adds four characters, giving 9.
  EXPECT_EQ(runs(pieces[1]), "0:1 9:2 ");
}

TEST_F(SplitTest, ImportAndExplodeRefuseWhatTheyCannotTake) {
  const int16_t empty = make_space(document, "Empty", {PlaceKind::LastChild, 0});
  std::string binary;
  // About one byte in seven is a letter and the rest are control characters, well below the half
  // that text_test asks for.
  for (int i = 0; i < 400; ++i) binary += static_cast<char>(i % 7 == 0 ? 'a' : 1 + i % 30);
  struct Row {
    const char* name;
    std::function<bool()> run;
    std::string alerts;
    std::vector<std::string> questions;
  };
  const std::string question = "This doesn't seem to be a text file. Do you wish to continue?";
  // Import accepts index 0, the root, and refuses -1, while explode refuses 0. The lambdas run in
  // the loop below, after alerts and questions are cleared. The row about characters the set lacks
  // negates its result: that import succeeds with a note, and the negation lets it share the
  // EXPECT_FALSE.
  const Row rows[] = {
      {"import without a space", [&] { return read_import_source(document, -1, file("a.txt", "text")).has_value(); },
       "Advice: Import: Please select a writing space to hold the imported text.\n", {}},
      {"a missing file ends silently",
       [&] { return read_import_source(document, 0, (dir / "missing.txt").string()).has_value(); }, "", {}},
      {"an empty file ends silently", [&] { return read_import_source(document, 0, file("e.txt", "")).has_value(); },
       "", {}},
      {"a binary file asks, and No ends it",
       [&] { return read_import_source(document, 0, file("b.bin", binary)).has_value(); }, "", {question}},
      {"characters the set lacks are counted",
       [&] { return !read_import_source(document, 0, file("u.txt", "Tea \xE8\x8C\xB6 and \xE2\x98\x95 please")); },
       "Note!: Import: 2 characters of this file have no place in the character set; each became \"?\".\n", {}},
      {"explode index 0", [&] { return read_explode_source(document, 0).has_value(); },
       "Advice: Explode: Please select a writing space to explode.\n", {}},
      {"explode an empty space", [&] { return read_explode_source(document, empty).has_value(); },
       "Advice: Explode: That space is empty.\n", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    services.alerts.clear();
    services.questions.clear();
    EXPECT_FALSE(row.run());
    EXPECT_EQ(services.alert_dump(), row.alerts);
    EXPECT_EQ(services.questions, row.questions);
  }

  // With no answer queued the question counted as No; a queued yes lets the same bytes through.
  services.yes_no_answers = {true};
  EXPECT_TRUE(read_import_source(document, 0, file("b.bin", binary)).has_value());
}

TEST_F(SplitTest, AFullDocumentStopsTheSplitAndKeepsWhatItMade) {
  while (document.spaces.count() < kMaxRecords - 3) make_space(document, "filler", {PlaceKind::LastChild, 0});
  // Three records are free: one goes to Last and two to pieces, so "three" and "four" are left
  // out. The split still returns the new space's index, not a failure.
  SplitSource source;
  source.text = "one\rtwo\rthree\rfour\r";
  ExplodeSettings settings = several("\r");
  settings.name = "Last";
  const int16_t made = split_text(document, 0, source, settings);
  ASSERT_GE(made, 0);
  EXPECT_EQ(document.spaces.count(), kMaxRecords);
  const std::vector<int16_t> pieces = document.spaces.children(made);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(display_text(pieces[1]), "two");
  EXPECT_EQ(services.alert_dump(),
            "Advice: Import: The document holds 32,767 writing spaces, the most it can hold; the rest of the text "
            "was not divided into writing spaces.\n");
}

TEST_F(SplitTest, OneSpaceThatWouldPassTheTextLimitKeepsItsFirst32767Characters) {
  SplitSource source;
  source.text = std::string(7000, '\t');
  ExplodeSettings settings;
  settings.name = "Tabs";
  const int16_t made = split_text(document, 0, source, settings);
  ASSERT_GE(made, 0);
  // A tab is stored whole or not at all: 6,553 tabs give 32,765 characters, and one more would
  // make 32,770. The 447 tabs left over bring a single alert.
  EXPECT_EQ(document.spaces.record_at(made).text_length, 6553 * 5);
  EXPECT_EQ(services.alerts.size(), 1u);
}

}  // namespace
}  // namespace qm

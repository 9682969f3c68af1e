// The Twee reader, the link markup, the published-HTML reader and the import into a document:
// small stories written out in the tests, checked by what the document then holds.
#include "export/twee_import.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cli/import_twee_command.h"
#include "export/twine_html.h"
#include "files/document_reader.h"
#include "export/twee_reader.h"
#include "store/character_sets.h"
#include "store/text_storage.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;
using Kinds = std::vector<TweeProblemKind>;

// Keeps report order and repeats, so an expected list fixes how often a problem is reported and in
// what sequence, not just which kinds occur.
Kinds kinds_of(const std::vector<TweeProblem>& problems) {
  Kinds out;
  for (const TweeProblem& problem : problems) out.push_back(problem.kind);
  return out;
}

// Calls read_twee directly, so the choice between Twee and a published page that read_story_file
// makes is not involved here. The default file name is what turns up in the "story.twee:1"
// expectations.
TweeStory read(std::string_view twee, std::string_view file = "story.twee") {
  TweeStory story;
  read_twee(twee, file, story);
  return story;
}

// A damaged header costs its damaged piece, not the passage: every row still yields one passage
// with its text, and the problem list tells what was wrong.
TEST(TweeReaderTest, HeadersGiveNameTagsAndPosition) {
  struct Row {
    const char* header;
    std::string name;
    std::vector<std::string> tags;
    // Empty both when the header gives no position and when the one it gives cannot be read. The
    // problems column tells the two apart: no problem for the first, MalformedMetadata for the
    // second.
    std::optional<TweePosition> position;
    Kinds problems;
  };
  const Row rows[] = {
      {":: Start", "Start", {}, std::nullopt, {}},
      {":: A room [dark cold] {\"position\":\"600,400\",\"size\":\"100,100\"}", "A room", {"dark", "cold"},
       TweePosition{600, 400}, {}},
      {"::   Spaced  name   {\"position\":\"12.5, -3\"}", "Spaced  name", {}, TweePosition{12.5, -3}, {}},
      {"::Old style [tag] <12,34>", "Old style", {"tag"}, TweePosition{12, 34}, {}},
      {"::Old untagged <5,6>", "Old untagged", {}, TweePosition{5, 6}, {}},
      {":: Startup[startup]", "Startup", {"startup"}, std::nullopt, {}},
      {":: Name\\[1\\] \\{x\\} [a\\]b c]", "Name[1] {x}", {"a]b", "c"}, std::nullopt, {}},
      {":: A < B", "A < B", {}, std::nullopt, {}},
      {":: Unclosed [a b", "Unclosed", {"a", "b"}, std::nullopt, {TweeProblemKind::MalformedHeader}},
      {":: Bad json {\"position\":", "Bad json", {}, std::nullopt, {TweeProblemKind::MalformedMetadata}},
      {":: Not an object {[1,2]}", "Not an object", {}, std::nullopt, {TweeProblemKind::MalformedMetadata}},
      {":: Bad position {\"position\":\"x,1\"}", "Bad position", {}, std::nullopt, {TweeProblemKind::MalformedMetadata}},
      {":: Number position {\"position\":5}", "Number position", {}, std::nullopt, {TweeProblemKind::MalformedMetadata}},
      {":: Old bad [t] <1;2>", "Old bad", {"t"}, std::nullopt, {TweeProblemKind::MalformedMetadata}},
      {":: Trailing [t] junk", "Trailing", {"t"}, std::nullopt, {TweeProblemKind::MalformedHeader}},
      {"::", "", {}, std::nullopt, {TweeProblemKind::MalformedHeader}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.header);
    const TweeStory story = read(std::string(row.header) + "\nbody\n");
    ASSERT_EQ(story.passages.size(), 1u);
    const TweePassage& passage = story.passages[0];
    EXPECT_EQ(passage.name, row.name);
    EXPECT_EQ(passage.tags, row.tags);
    EXPECT_EQ(passage.position, row.position);
    EXPECT_EQ(passage.text, "body");
    EXPECT_EQ(passage.where, "story.twee:1");
    EXPECT_EQ(kinds_of(story.problems), row.problems);
  }
}

// Blank lines are dropped at the end of a passage but kept between two lines of text, along with
// indentation. A line break inside the text comes out as "\n" whatever the file used.
TEST(TweeReaderTest, FilesAreCutIntoPassagesAtHeaderLines) {
  struct Row {
    const char* name;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> passages;  // name, text
    Kinds problems;
  };
  const Row rows[] = {
      {"blank lines between passages are not text",
       ":: One\nfirst\n\n  indented\n\n\n:: Two\nsecond\n",
       {{"One", "first\n\n  indented"}, {"Two", "second"}},
       {}},
      {"CR LF and lone CR end lines", ":: One\r\na\r\nb\r:: Two\rc", {{"One", "a\nb"}, {"Two", "c"}}, {}},
      {"a byte order mark is dropped", "\xEF\xBB\xBF:: One\nx", {{"One", "x"}}, {}},
      {"a header needs :: at the start of its line", ":: One\n ::not a header\nx ::y", {{"One", " ::not a header\nx ::y"}}, {}},
      {"an escaped :: line loses one backslash", ":: One\n\\:: kept\n\\\\::two\n\\x", {{"One", ":: kept\n\\::two\n\\x"}}, {}},
      {"an empty passage", ":: Empty\n:: Next\nx", {{"Empty", ""}, {"Next", "x"}}, {}},
      {"text before the first header is left out, reported once", "stray\nmore\n:: One\nx",
       {{"One", "x"}}, {TweeProblemKind::TextOutsidePassages}},
      {"blank lines before the first header are nothing", "\n  \n:: One\nx", {{"One", "x"}}, {}},
      {"no header at all", "just some text\n", {},
       {TweeProblemKind::TextOutsidePassages, TweeProblemKind::NoPassages}},
      {"an empty file", "", {}, {TweeProblemKind::NoPassages}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows without a header still return a story with an empty passage list. Reading reports
    // NoPassages instead of failing, in addition to any stray text it found.
    const TweeStory story = read(row.bytes);
    std::vector<std::pair<std::string, std::string>> passages;
    for (const TweePassage& passage : story.passages) passages.emplace_back(passage.name, passage.text);
    EXPECT_EQ(passages, row.passages);
    EXPECT_EQ(kinds_of(story.problems), row.problems);
  }
}

TEST(TweeReaderTest, PassagesKeepTheirFileAndLine) {
  TweeStory story;
  read_twee(":: A\nx\n\n:: B\ny\n", "one.twee", story);
  read_twee("junk\n:: C\n", "two.tw", story);
  ASSERT_EQ(story.passages.size(), 3u);
  EXPECT_EQ(story.passages[1].where, "one.twee:4");
  EXPECT_EQ(story.passages[2].where, "two.tw:2");
  // The empty passage "C" is not a problem in itself, so the stray line is the single entry.
  ASSERT_EQ(story.problems.size(), 1u);
  EXPECT_EQ(story.problems[0].message, "two.tw:1: text before the first passage header is left out");
}

// The rows fix which separator wins. The last "->" splits first, so "a->b->C" shows "a->b". "<-"
// splits at its first place, so "C<-b<-a" shows "b<-a" and leads to "C". "|" splits at its last
// place, and gives way to "->" in "a|b->C".
TEST(LinkMarkupTest, TheFourFormsAndTheirCorners) {
  struct Row {
    const char* text;
    std::vector<std::pair<std::string, std::string>> links;  // visible text, target
    // Counts reports of markup left open, not brackets: "[[one [[two" has two openings on one line
    // and counts 1. An opening followed by a complete link on the same line, as in "[[stray and
    // [[Real]]", counts 0.
    std::size_t unclosed;
  };
  const Row rows[] = {
      {"[[Go]]", {{"Go", "Go"}}, 0},
      {"[[Go north->North]]", {{"Go north", "North"}}, 0},
      {"[[North<-Go north]]", {{"Go north", "North"}}, 0},
      {"[[Go north|North]]", {{"Go north", "North"}}, 0},
      {"[[a->b->C]]", {{"a->b", "C"}}, 0},
      {"[[C<-b<-a]]", {{"b<-a", "C"}}, 0},
      {"[[a|b|C]]", {{"a|b", "C"}}, 0},
      {"[[a|b->C]]", {{"a|b", "C"}}, 0},
      {"[[|Hidden]]", {{"", "Hidden"}}, 0},
      {"[[]]", {{"", ""}}, 0},
      {"(if: $x)[[[Inner]]]", {{"Inner", "Inner"}}, 0},
      {"[[A]] then [[B->C]].", {{"A", "A"}, {"B", "C"}}, 0},
      {"[[stray and [[Real]]", {{"Real", "Real"}}, 0},
      {"[[a]]]", {{"a", "a"}}, 0},
      {"[[across\nlines]]", {}, 1},
      {"open [[ here\nand [[There]]", {{"There", "There"}}, 1},
      {"[[one [[two\n", {}, 1},
      {"no links at all ]] [", {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // A link must close on the line it opens on, so the row "[[across\nlines]]" gives no link and
    // one unclosed opening.
    const PassageMarkup markup = find_links(row.text);
    std::vector<std::pair<std::string, std::string>> links;
    for (const LinkMarkup& link : markup.links) links.emplace_back(link.text, link.target);
    EXPECT_EQ(links, row.links);
    EXPECT_EQ(markup.unclosed.size(), row.unclosed);
  }
}

// begin is the offset of the first bracket and end is one past the last, so end - begin is the
// length of the markup. The importer's callers can cut out or replace exactly that stretch.
TEST(LinkMarkupTest, OffsetsCoverTheWholeMarkup) {
  const std::string text = "ab [[x->Y]] cd [[[z]]]";
  const PassageMarkup markup = find_links(text);
  ASSERT_EQ(markup.links.size(), 2u);
  EXPECT_EQ(text.substr(markup.links[0].begin, markup.links[0].end - markup.links[0].begin), "[[x->Y]]");
  EXPECT_EQ(text.substr(markup.links[1].begin, markup.links[1].end - markup.links[1].begin), "[[z]]");
  // With three brackets the innermost pair opens the link. The run starts at offset 15, after 3 +
  // 8 + 4 characters, so the link begins at 16 and the outer brackets stay ordinary text.
  EXPECT_EQ(markup.links[1].begin, 16u);
}

// Whatever link_markup writes, find_links must read back as the same text and target. The awkward
// pairs contain separators themselves: "A|B" to "A|B" cannot use the short form, since "[[A|B]]"
// would read back as text "A" and target "B".
TEST(LinkMarkupTest, WrittenMarkupReadsBackAsWritten) {
  const std::pair<std::string, std::string> rows[] = {
      {"Go", "Go"}, {"Go", "North"}, {"", "Hidden"}, {"a->b", "C"}, {"a|b", "C"},
      {"x<-y", "Z"}, {"a]", "B"}, {"A|B", "A|B"}, {"caf\xC3\xA9", "Caf\xC3\xA9"},
  };
  for (const auto& [text, target] : rows) {
    SCOPED_TRACE(text + " -> " + target);
    const std::string markup = link_markup(text, target);
    const PassageMarkup read_back = find_links(markup);
    ASSERT_EQ(read_back.links.size(), 1u);
    EXPECT_EQ(read_back.links[0].text, text);
    EXPECT_EQ(read_back.links[0].target, target);
    // The link has to end where the string ends. A "]" in the text, as in "a]", must not close the
    // markup early and leave a tail behind.
    EXPECT_EQ(read_back.links[0].end, markup.size());
  }
  EXPECT_EQ(link_markup("Go", "Go"), "[[Go]]");
  EXPECT_EQ(link_markup("Go north", "North"), "[[Go north->North]]");
}

// A reference needs a known name or a valid number, and its semicolon; otherwise it stays as
// typed, so "AT&T" and "&amp" without a semicolon survive. Numbers that are no Unicode character
// (0, the surrogate D800, anything above 10FFFF) become the replacement character U+FFFD.
TEST(TwineHtmlTest, CharacterReferencesAreDecoded) {
  const std::pair<std::string, std::string> rows[] = {
      {"a &amp; b &lt;i&gt; &quot;q&quot; &apos;s&#39;", "a & b <i> \"q\" 's'"},
      {"&#233;&#xE9;&#XE9;", "\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&nbsp;", "\xC2\xA0"},
      {"&#0; &#xD800; &#x110000;", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"},
      {"&unknown; & &; &#; &#x; AT&T", "&unknown; & &; &#; &#x; AT&T"},
      {"&amp", "&amp"},
  };
  for (const auto& [html, text] : rows) {
    SCOPED_TRACE(html);
    EXPECT_EQ(decode_html_entities(html), text);
  }
}

// The scripts before and after the story data contain tag-like text that must not be taken for
// passages or for a second story. Other details tested here are a single-quoted name, doubled
// spaces between tags, an empty user script and an unreadable position on "Top".
const char kPublished[] =
    "<!DOCTYPE html><html><head><script>var s = '<tw-passagedata name=\"Fake\">';</script></head><body>\n"
    "<tw-storydata name=\"Caf&eacute; &amp; Bar\" startnode=\"2\" creator=\"Twine\" ifid=\"ABC-1\" zoom=\"0.6\" "
    "format=\"Harlowe\" format-version=\"3.3.0\" options=\"\" hidden>"
    "<style role=\"stylesheet\" id=\"twine-user-stylesheet\" type=\"text/twine-css\">\n  body { color: red; }\n</style>"
    "<script role=\"script\" id=\"twine-user-script\" type=\"text/twine-javascript\"></script>"
    "<tw-tag name=\"dark\" color=\"purple\"></tw-tag>"
    "<tw-passagedata pid=\"1\" name=\"Hall &amp; Stairs\" tags=\"dark  cold\" position=\"100,200.5\" size=\"100,100\">"
    "Go [[up-&gt;Top]] &lt;b&gt;now&lt;/b&gt;\nLine two</tw-passagedata>\n"
    "<tw-passagedata pid=\"2\" name='Top' tags=\"\" position=\"bad\">It&#39;s the top. [[Hall &amp; Stairs]]"
    "</tw-passagedata>"
    "</tw-storydata><script>engine('<tw-storydata>')</script></body></html>";

TEST(TwineHtmlTest, StoryDataBecomesThePassagesATweeFileWouldHold) {
  TweeStory story;
  // The name ends in .html, so the bytes are read as a published page. The result has the same
  // shape as a Twee story, which lets one import routine serve both.
  read_story_file(kPublished, "story.html", story);
  std::vector<std::string> names;
  for (const TweePassage& passage : story.passages) names.push_back(passage.name);
  // The title and the story's settings come first as passages of their own. The user script
  // element is empty and therefore gives no passage, while the stylesheet does.
  EXPECT_EQ(names, (std::vector<std::string>{"StoryTitle", "StoryData", "Story Stylesheet", "Hall & Stairs", "Top"}));
  ASSERT_EQ(story.passages.size(), 5u);
  // "&eacute;" is no reference the reader knows: it stays as it is.
  EXPECT_EQ(story.passages[0].text, "Caf&eacute; & Bar");
  // Both sides are parsed before they are compared, so key order and spacing in the generated text
  // are free to change. "start" is the name of the passage whose pid is 2, the startnode value,
  // and zoom becomes a number, not a string.
  const nlohmann::json data = nlohmann::json::parse(story.passages[1].text);
  EXPECT_EQ(data, nlohmann::json::parse(R"({"ifid":"ABC-1","format":"Harlowe","format-version":"3.3.0",)"
                                        R"("start":"Top","tag-colors":{"dark":"purple"},"zoom":0.6})"));
  EXPECT_EQ(story.passages[2].tags, std::vector<std::string>{"stylesheet"});
  // The line breaks and indentation around the style sheet inside its element are trimmed away.
  EXPECT_EQ(story.passages[2].text, "body { color: red; }");
  const TweePassage& hall = story.passages[3];
  EXPECT_EQ(hall.tags, (std::vector<std::string>{"dark", "cold"}));
  EXPECT_EQ(hall.position, (TweePosition{100, 200.5}));
  // References are decoded before links are looked for: "up-&gt;Top" has to become "up->Top" here,
  // or the importer would not see the arrow.
  EXPECT_EQ(hall.text, "Go [[up->Top]] <b>now</b>\nLine two");
  EXPECT_EQ(story.passages[4].text, "It's the top. [[Hall & Stairs]]");
  EXPECT_EQ(story.passages[4].position, std::nullopt);
  // The one problem is the position "bad" on "Top". The passage itself is kept, without a
  // position.
  EXPECT_EQ(kinds_of(story.problems), Kinds{TweeProblemKind::MalformedMetadata});
}

// StoryTitle appears when the story data element carries a name, and StoryData appears whenever
// the element itself is found. Reading continues past damage, so the passage "A" is kept even when
// its end tag, or part of its start tag, is missing.
TEST(TwineHtmlTest, DamagedPagesAreReportedAndReadAsFarAsTheyGo) {
  struct Row {
    const char* name;
    std::string html;
    std::vector<std::string> names;
    Kinds problems;
  };
  const Row rows[] = {
      {"no story data", "<html><body>hello</body></html>", {}, {TweeProblemKind::MalformedHtml}},
      {"story data not closed",
       "<tw-storydata name=\"S\"><tw-passagedata pid=\"1\" name=\"A\">a</tw-passagedata>",
       {"StoryTitle", "StoryData", "A"},
       {TweeProblemKind::MalformedHtml}},
      {"a passage not closed",
       "<tw-storydata name=\"S\" startnode=\"1\"><tw-passagedata pid=\"1\" name=\"A\">a and more</tw-storydata>",
       {"StoryTitle", "StoryData", "A"},
       {TweeProblemKind::MalformedHtml}},
      {"a start tag cut off", "<tw-storydata name=\"S\"><tw-passagedata pid=\"1\" name=\"A", {"StoryTitle", "StoryData", "A"},
       {TweeProblemKind::MalformedHtml, TweeProblemKind::MalformedHtml}},
      {"a start node no passage has",
       "<tw-storydata startnode=\"9\"><tw-passagedata pid=\"1\" name=\"A\">a</tw-passagedata></tw-storydata>",
       {"StoryData", "A"},
       {TweeProblemKind::MissingStart}},
      {"a passage without a name", "<tw-storydata><tw-passagedata pid=\"1\">a</tw-passagedata></tw-storydata>",
       {"StoryData", ""},
       {TweeProblemKind::MalformedHtml}},
      {"unquoted attributes", "<TW-STORYDATA name=S><TW-PASSAGEDATA pid=1 name=A tags=t>a</TW-PASSAGEDATA></TW-STORYDATA>",
       {"StoryTitle", "StoryData", "A"},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TweeStory story;
    // A page without story data gives one MalformedHtml and no NoPassages. The tag cut off in the
    // middle gives two problems: the passage's and that of the story data around it, which is
    // never closed.
    read_story_file(row.html, "page.htm", story);
    std::vector<std::string> names;
    for (const TweePassage& passage : story.passages) names.push_back(passage.name);
    EXPECT_EQ(names, row.names);
    EXPECT_EQ(kinds_of(story.problems), row.problems);
  }
}

// An .html name decides by itself, in any letter case, so Twee text under that name gives no
// passages. Under another name the contents decide, and a single header line is enough to make it
// Twee, with the page below it as plain passage text.
TEST(TwineHtmlTest, TheFileKindComesFromTheNameOrTheContents) {
  const std::string page = "<tw-storydata name=\"S\"><tw-passagedata pid=\"1\" name=\"A\">a</tw-passagedata></tw-storydata>";
  struct Row {
    const char* file;
    std::string bytes;
    // The page counts 3 because StoryTitle and StoryData are made from its story data element in
    // addition to the passage "A".
    std::size_t passages;
  };
  const Row rows[] = {
      {"story.HTML", page, 3},
      {"story.twee", page, 3},  // no header line: a published page whatever its name
      {"story.twee", ":: A\n" + page, 1},
      {"story.html", ":: A\nx", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " " + row.bytes);
    TweeStory story;
    read_story_file(row.bytes, row.file, story);
    EXPECT_EQ(story.passages.size(), row.passages);
  }
}

// What the import made, read back through the store.
class TweeImportTest : public ::testing::Test {
 protected:
  RecordingServices services;
  Preferences preferences;
  // Built from references to the two members above, so it must stay declared after them: members
  // are constructed in declaration order and destroyed in reverse.
  Document document{services, preferences};

  // The import works on a document that already has its root space, so each test starts from a new
  // one.
  void SetUp() override { document.make_new(); }

  // Goes through read_story_file, as the command does, and not straight to read_twee. The fallback
  // becomes the title when the story has no StoryTitle passage.
  TweeImportReport import(std::string_view twee, std::string_view fallback = "Fallback") {
    TweeStory story;
    read_story_file(twee, "story.twee", story);
    return import_twee_story(document, story, fallback);
  }

  std::string text_of(int16_t index) const {
    // The vector ends with one byte that is not part of the text, which is why the string stops at
    // end() - 1. A text that cannot be read comes back as an empty string, so a comparison with
    // expected text fails instead of crashing.
    std::optional<std::vector<uint8_t>> text = plain_text(document.pool, document.spaces.record_at(index));
    return text ? std::string(text->begin(), text->end() - 1) : std::string();
  }

  // Returns the first match in index order, or -1. The root is skipped because it carries the
  // story's title, which may well be the name of a passage too.
  int16_t space(std::string_view title) const {
    for (int16_t i = 0; i < document.spaces.count(); ++i) {
      if (!document.spaces.is_root(i) && document.spaces.title_of(i) == title) return i;
    }
    return -1;
  }

  // "source: [anchor text] -> destination" per link, in link order.
  std::string links() const {
    std::string out;
    for (int16_t i = 0; i < document.links.count(); ++i) {
      LinkRecord record;
      std::string path;
      std::string guard;
      // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
      // stand in a function that returns a string.
      EXPECT_EQ(document.links.read(i, &record, &path, &guard), LinkReadStatus::Done);
      const int16_t source = document.spaces.index_of(record.source());
      const int16_t destination = document.spaces.index_of(record.destination());
      // The anchor is a stretch of bytes in the stored text. In "A cave.\rGo in  Deep" the anchor
      // "Go in" starts at 8 and is 5 long. A link with no visible text has length 0 and prints as
      // "[]".
      out += document.spaces.title_of(source) + ": [" +
             text_of(source).substr(record.anchor_start, record.anchor_length) + "] -> " +
             document.spaces.title_of(destination) + (path.empty() && guard.empty() ? "" : " (path or guard!)") + "\n";
    }
    return out;
  }

  // The titles of the root's children, the Story data children after a "/".
  std::string tree() const {
    std::string out;
    for (int16_t child : document.spaces.children(document.spaces.root_index())) {
      out += document.spaces.title_of(child) + "; ";
      // Looks one level below the root and inside the Story data space, no deeper. A passage of
      // the same name does not confuse it, because the import retitles that one "Story data (2)".
      if (document.spaces.title_of(child) == kStoryDataTitle) {
        for (int16_t inner : document.spaces.children(child)) out += "/" + document.spaces.title_of(inner) + "; ";
      }
    }
    return out;
  }

  std::vector<std::string> keywords_of(int16_t index) const {
    std::vector<std::string> out;
    // Keywords refer to a space by its identity, not by its index. The names come out in the order
    // of the document's keyword list, not in the order the tags were written in the header.
    const SpaceIdentity identity = document.spaces.record_at(index).identity();
    for (int16_t k = 0; k < document.keywords.count(); ++k) {
      if (document.keywords.holds(k, identity)) out.push_back(document.keywords.keyword(k)->name);
    }
    return out;
  }
};

TEST_F(TweeImportTest, AStoryBecomesADocument) {
  const TweeImportReport report = import(
      ":: StoryTitle\nThe Cave\n\n"
      ":: StoryData\n{\"ifid\": \"X-1\", \"start\": \"Mouth\"}\n\n"
      ":: Notes [meta]\nSee [[Mouth]].\n\n"
      ":: Deep [dark Dark wet] {\"position\":\"250,-100\"}\nBack to the [[mouth->Mouth]] or [[Notes<-read notes]].\n\n"
      ":: Mouth [dark]\nA cave.\n[[Go in|Deep]] [[|Deep]] [[Deep]]\n\n"
      ":: Story Stylesheet [stylesheet]\nbody { }\n\n"
      ":: Script [script]\nwindow.x = 1;\n");
  // The count takes in the special passages too: StoryTitle, StoryData, the stylesheet and the
  // script besides Notes, Deep and Mouth.
  EXPECT_EQ(report.passages, 7);
  EXPECT_EQ(report.links, 6);
  // Counts different tags, not uses: meta, dark, Dark, wet, stylesheet and script. "dark" is on
  // two passages and counts once.
  EXPECT_EQ(report.tags, 6);
  // The message after << is evaluated only when the check fails. That matters because front() on
  // an empty list is undefined.
  EXPECT_TRUE(report.problems.empty()) << report.problems.front().message;
  EXPECT_EQ(report.title, "The Cave");
  EXPECT_EQ(document.options.title, "The Cave");
  EXPECT_EQ(document.spaces.title_of(document.spaces.root_index()), "The Cave");

  // The start passage first, so that it is the cover; the others in file order; story data last.
  EXPECT_EQ(tree(), "Mouth; Notes; Deep; Story data; /StoryTitle; /StoryData; /Story Stylesheet; /Script; ");
  EXPECT_EQ(document.spaces.cover_index(), space("Mouth"));

  // Line breaks are stored as "\r". The two spaces before "Deep" are those on either side of the
  // link without visible text, which leaves nothing between them.
  EXPECT_EQ(text_of(space("Mouth")), "A cave.\rGo in  Deep");
  EXPECT_EQ(text_of(space("Deep")), "Back to the mouth or read notes.");
  EXPECT_EQ(text_of(space("StoryData")), "{\"ifid\": \"X-1\", \"start\": \"Mouth\"}");
  EXPECT_EQ(text_of(space("Script")), "window.x = 1;");
  // Links in the order of the spaces, each space's in text order.
  EXPECT_EQ(links(),
            "Mouth: [Go in] -> Deep\n"
            "Mouth: [] -> Deep\n"
            "Mouth: [Deep] -> Deep\n"
            "Notes: [Mouth] -> Mouth\n"
            "Deep: [mouth] -> Mouth\n"
            "Deep: [read notes] -> Notes\n");

  // Tags are keywords; letter case tells tags apart.
  EXPECT_EQ(keywords_of(space("Deep")), (std::vector<std::string>{"dark", "Dark", "wet"}));
  EXPECT_EQ(keywords_of(space("Mouth")), std::vector<std::string>{"dark"});
  EXPECT_EQ(keywords_of(space("Story Stylesheet")), std::vector<std::string>{"stylesheet"});

  // A 100-pixel card is one map unit.
  const WritingSpace& deep = document.spaces.record_at(space("Deep"));
  // 250 pixels are 2.5 map units. Multiplying before dividing keeps the half, which 5 / 2 in whole
  // numbers would lose.
  EXPECT_EQ(deep.map_x, 5 * kMapUnit / 2);
  EXPECT_EQ(deep.map_y, -kMapUnit);
  // An empty string means that the tree of spaces is consistent; otherwise the string shows up in
  // the failure message.
  EXPECT_EQ(document.spaces.check_invariants(), "");
}

TEST_F(TweeImportTest, WithoutStoryTitleAndStoryDataTheyAreMade) {
  // Fixed random numbers make the generated identifier predictable: with their bits set, the
  // digits come out as F. The exceptions are the 4, which is the UUID version, and the B, where
  // the variant forces the top two bits of the digit to 10.
  services.random_numbers = {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF};
  const TweeImportReport report = import(":: First\nOne.\n\n:: Start\nThe start.\n", "My story");
  EXPECT_TRUE(report.problems.empty());
  EXPECT_EQ(report.title, "My story");
  EXPECT_EQ(document.options.title, "My story");
  // "Start" is the start passage when the story names none.
  EXPECT_EQ(tree(), "Start; First; Story data; /StoryTitle; /StoryData; ");
  EXPECT_EQ(text_of(space("StoryTitle")), "My story");
  // The generated JSON is indented by two spaces and names the start passage that was chosen, so
  // the document states it even though the source did not.
  EXPECT_EQ(text_of(space("StoryData")),
            "{\r  \"ifid\": \"FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF\",\r  \"start\": \"Start\"\r}");
  // Two passages written in the story plus the two that were made.
  EXPECT_EQ(report.passages, 4);
}

TEST_F(TweeImportTest, WithoutStartTheFirstPassageIsTheCover) {
  import(":: StoryData\n{\"ifid\": \"I\"}\n:: B\nb\n:: A\na\n");
  // File order decides, not the alphabet, and StoryData does not count as the first passage
  // although it heads the file. StoryTitle is made and placed before the StoryData that was read.
  EXPECT_EQ(tree(), "B; A; Story data; /StoryTitle; /StoryData; ");
}

TEST_F(TweeImportTest, ProblemsAreReportedAndTheImportGoesOn) {
  // The first 25 characters are "A very long passage name,", so the names ending in " one" and "
  // two" give the same title. The second is cut to 21 characters to make room for the four of "
  // (2)".
  const std::string long_name = "A very long passage name, longer than a title";
  const TweeImportReport report = import(
      ":: StoryData\n{\"start\": \"Nowhere\"}\n"
      ":: " + long_name + " one\nTo [[Nowhere]] and [[https://example.com]] and [[" + long_name + " two]].\n"
      ":: " + long_name + " two\nBack to [[" + long_name + " one]]; an open [[ link\n"
      ":: Twin\nfirst\n"
      ":: Twin\nsecond [[Twin]]\n"
      ":: Story data\nA passage of the container's name.\n"
      ":: Unicode \xE2\x98\x83\nSnow\xE2\x98\x83man \xE2\x82\xAC [[Unicode \xE2\x98\x83]]\n");
  // The order is part of the expectation: first the start passage, then the titles of the
  // passages, then what is found in their texts. That is why the open link in the second passage
  // comes after the title collision of a later one.
  EXPECT_EQ(kinds_of(report.problems),
            (Kinds{TweeProblemKind::MissingStart, TweeProblemKind::TitleCollision, TweeProblemKind::DuplicateName,
                   TweeProblemKind::TitleCollision, TweeProblemKind::MissingPassage, TweeProblemKind::MissingPassage,
                   TweeProblemKind::UnclosedLink, TweeProblemKind::CharactersReplaced}));
  // This story has no passage "Start" either, so the first passage becomes the cover.
  EXPECT_EQ(report.problems[0].message, "the start passage \"Nowhere\" is not in the story; the cover is the passage \"Start\", or else the first");
  EXPECT_EQ(report.problems[1].message,
            "passage \"" + long_name + " two\" (story.twee:5): its name cut to 25 characters is another passage's "
            "title; titled \"A very long passage n (2)\"");
  EXPECT_EQ(report.problems[2].message,
            "passage \"Twin\" (story.twee:9): another passage has this name; links to it go to the first, and this "
            "one is titled \"Twin (2)\"");
  // A web address is looked up like any other target and found missing, so this passage has two
  // MissingPassage entries, one per link.
  EXPECT_EQ(report.problems[4].message, "passage \"" + long_name +
                                            " one\" (story.twee:3): a link to \"Nowhere\", a passage the story does "
                                            "not have; kept as text");
  EXPECT_EQ(report.problems[6].message, "passage \"" + long_name +
                                            " two\" (story.twee:5), line 1 of its text: \"[[\" is not closed on its "
                                            "line; kept as text");
  EXPECT_EQ(report.problems[3].message,
            "passage \"Story data\" (story.twee:11): its name is the title of the space that holds the story "
            "data; titled \"Story data (2)\"");
  // One in the name, two in the text.
  EXPECT_EQ(report.problems[7].message,
            "passage \"Unicode \xE2\x98\x83\" (story.twee:13): 3 characters that Windows-1252 cannot hold became "
            "\"?\"");
  EXPECT_EQ(report.replaced_characters, 3);

  // Retitled passages keep their place in file order, and the container for the story data stays
  // last.
  EXPECT_EQ(tree(),
            "A very long passage name,; A very long passage n (2); Twin; Twin (2); Story data (2); Unicode ?; "
            "Story data; /StoryTitle; /StoryData; ");
  // Unresolved links keep their markup; the full names resolve the links between the two long ones.
  EXPECT_EQ(text_of(space("A very long passage name,")),
            "To [[Nowhere]] and [[https://example.com]] and " + long_name + " two.");
  EXPECT_EQ(text_of(space("A very long passage n (2)")), "Back to " + long_name + " one; an open [[ link");
  // The euro sign has a place in Windows-1252, byte 0x80, and is not replaced. The snowman has
  // none and becomes "?".
  EXPECT_EQ(text_of(space("Unicode ?")), "Snow?man \x80 Unicode ?");
  // Targets are matched against the names as written, before cutting or replacing. Otherwise both
  // long names would lead to the same space. A duplicated name resolves to its first passage, so
  // the second Twin links to the first.
  EXPECT_EQ(links(),
            "A very long passage name,: [" + long_name + " two] -> A very long passage n (2)\n"
            "A very long passage n (2): [" + long_name + " one] -> A very long passage name,\n"
            "Twin (2): [Twin] -> Twin\n"
            "Unicode ?: [Unicode ?] -> Unicode ?\n");
}

TEST_F(TweeImportTest, AFileThatIsNotUtf8IsReadAsWindows1252) {
  // The bytes E9, EF, 93 and 94 followed by plain letters or signs are not valid UTF-8. The
  // document stores Windows-1252 itself, so they arrive unchanged, and a link to an accented name
  // still finds its passage.
  const TweeImportReport report = import(":: Caf\xE9\nna\xEFve \x93quotes\x94 [[Caf\xE9]]\n");
  EXPECT_EQ(kinds_of(report.problems), Kinds{TweeProblemKind::NotUtf8});
  EXPECT_EQ(report.problems[0].message,
            "story.twee: not UTF-8 text; bytes that are not UTF-8 are read as Windows-1252 characters");
  EXPECT_EQ(text_of(space("Caf\xE9")), "na\xEFve \x93quotes\x94 Caf\xE9");
  EXPECT_EQ(links(), "Caf\xE9: [Caf\xE9] -> Caf\xE9\n");
}

TEST_F(TweeImportTest, ALongTextIsCutAtTheLimitWithTheLinksInIt) {
  // "B", the filler and "in" fill the text to the last character; "out" would pass it.
  const std::string filler(kMaxTextLength - 3, 'x');
  const TweeImportReport report = import(":: A\n[[B]]" + filler + "[[in->B]][[out->B]]\n:: B\nb\n");
  EXPECT_EQ(kinds_of(report.problems), Kinds{TweeProblemKind::TextCut});
  const std::string text = text_of(space("A"));
  EXPECT_EQ(text.size(), static_cast<std::size_t>(kMaxTextLength));
  EXPECT_EQ(text.substr(kMaxTextLength - 3), "xin");
  // The link "out" lies past the cut and is dropped with its text. TextCut covers it, so no
  // further problem is reported.
  EXPECT_EQ(links(), "A: [B] -> B\nA: [in] -> B\n");
}

TEST_F(TweeImportTest, DamagedInputGivesAReportAndAUsableDocument) {
  std::string noise;
  // 131 is odd, so the values run through all 256 bytes, zero included, before they repeat. The
  // sequence is the same on each run, which makes a failure repeatable.
  for (int i = 0; i < 4000; ++i) noise += static_cast<char>((i * 131 + 7) % 256);
  const std::string rows[] = {
      noise,
      ":: [[\n[[[[[[\n]]]]]]",
      "::" + noise,
      ":: A {\"position\":\"1e400,5\"}\n[[A",
      ":: StoryData\n{not json\n:: A\nx",
      ":: A\n" + std::string(70000, '['),
  };
  for (const std::string& row : rows) {
    // Shortened because a row can be 70,000 characters long.
    SCOPED_TRACE(row.substr(0, 40));
    // A new document for each row, so that a damaged result cannot carry over into the checks of
    // the next.
    document.make_new();
    const TweeImportReport report = import(row);
    EXPECT_FALSE(report.problems.empty());
    EXPECT_EQ(document.spaces.check_invariants(), "");
    for (int16_t i = 0; i < document.links.count(); ++i) {
      LinkRecord record;
      // Null pointers leave out the path and the guard, which these checks do not need.
      ASSERT_EQ(document.links.read(i, &record, nullptr, nullptr), LinkReadStatus::Done);
      const int16_t source = document.spaces.index_of(record.source());
      ASSERT_GE(source, 0);
      // An anchor may touch the end of the text but not pass it, which matters most when the text
      // was cut or its markup removed.
      EXPECT_LE(record.anchor_start + record.anchor_length, document.spaces.record_at(source).text_length);
    }
  }
}

// qmw import-twee through its command function, into a temporary directory.
class ImportTweeCommandTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qmw_twee_XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and the
    // real name is in the pattern only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before its path is returned. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The exit status and what the command printed.
  std::pair<int, std::string> run(const ImportTweeCommandSettings& settings) {
    // The command writes to a stream, so it gets a temporary file that disappears when closed. The
    // rewind is required before reading what was just written.
    std::FILE* out = std::tmpfile();
    const int status = run_import_twee(settings, out);
    std::string printed;
    std::rewind(out);
    // c is an int so that a 0xFF byte in the output is not mistaken for EOF.
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) printed += static_cast<char>(c);
    std::fclose(out);
    return {status, printed};
  }
};

TEST_F(ImportTweeCommandTest, SavesTheStoryAsADocumentAndReportsIt) {
  const std::string first = write("one.twee", ":: StoryTitle\nThe Cave\n:: Start [dark]\nGo [[in->Deep]].\n");
  const std::string second = write("two.tw", ":: Deep\nBack to [[Start]] or [[Nowhere]].\n");
  const std::string out = (dir / "cave.qmw").string();
  // Both files are read into one story before the import, so the link in the first reaches "Deep"
  // in the second, and "Start" is found from there.
  const auto [status, printed] = run({out, {first, second}});
  EXPECT_EQ(status, 1);  // saved, with a problem
  // Four passages: StoryTitle, Start and Deep from the files, and StoryData, which was made. The
  // location gives the second file's full path with its own line number.
  EXPECT_EQ(printed, "passages: 4\nlinks: 2\ntags: 1\ncharacters replaced by \"?\": 0\nproblems: 1\n  passage "
                     "\"Deep\" (" + second + ":1): a link to \"Nowhere\", a passage the story does not have; kept as text\n");

  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  // Opens the saved file into a separate document, so what is checked is what reached the disk.
  ASSERT_TRUE(open_document(document, out).loaded);
  EXPECT_EQ(document.spaces.title_of(document.spaces.root_index()), "The Cave");
  EXPECT_EQ(document.spaces.title_of(document.spaces.cover_index()), "Start");
  EXPECT_EQ(document.spaces.count(), 6);  // the root, two passages, Story data with two inside
  EXPECT_EQ(document.links.count(), 2);
  EXPECT_TRUE(services.alerts.empty());
}

// 0 means saved without problems, 1 saved with problems to report, and 2 that the work failed
// because a file could not be read or written.
TEST_F(ImportTweeCommandTest, ExitStatusSaysWhatHappened) {
  // Has no StoryData, and the status is still 0: making that passage is not a problem.
  const std::string clean = write("clean.twee", ":: StoryTitle\nT\n:: Start\nx\n");
  struct Row {
    const char* name;
    ImportTweeCommandSettings settings;
    int status;
  };
  const Row rows[] = {
      {"no problem", {(dir / "a.qmw").string(), {clean}}, 0},
      {"a story file that is not there", {(dir / "b.qmw").string(), {clean, (dir / "missing.twee").string()}}, 2},
      {"a document that cannot be written", {(dir / "no such folder" / "c.qmw").string(), {clean}}, 2},
      {"a file without a passage: saved, reported", {(dir / "d.qmw").string(), {write("empty.twee", "nothing")}}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(run(row.settings).first, row.status);
  }
  // One missing story file stops the whole run before anything is saved, although the other file
  // was readable.
  EXPECT_FALSE(std::filesystem::exists(dir / "b.qmw"));
  // Without a StoryTitle the document is named after its file.
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  ASSERT_TRUE(open_document(document, (dir / "d.qmw").string()).loaded);
  // The name comes from the document file d.qmw, not from the story file empty.twee.
  EXPECT_EQ(document.spaces.title_of(document.spaces.root_index()), "d");
}

// A story that asks for more than a document holds is reported in a few lines: each refusal
// once with its count, every name quoted to 100 characters with its length.
TEST_F(ImportTweeCommandTest, RefusalsAreCountedAndLongNamesQuotedShort) {
  std::string tags;
  // 33,000 different tags on "Start" against room for 32,767 keywords leaves 233 over. They use up
  // the table, so the later passage gets no new keyword at all.
  for (int i = 0; i < 33000; ++i) tags += " t" + std::to_string(i);
  std::string more;
  for (int i = 0; i < 1000; ++i) more += " u" + std::to_string(i);
  // Makes the refused tags on "Next" 1001: the thousand "u" tags and this one.
  const std::string long_tag(5000, 'g');
  const std::string far(50000, 'f');
  const std::string long_name = std::string(40000, 'n');
  const std::string story = ":: StoryTitle\nT\n:: Start [" + tags + "]\nGo [[back->" + long_name + "]] or [[on->" + far +
                            "]].\n:: Next [" + more + " " + long_tag + "]\nx\n:: " + long_name + "\nEnd.\n";
  const auto [status, printed] = run({(dir / "full.qmw").string(), {write("full.twee", story)}});
  EXPECT_EQ(status, 1);
  // One unshortened long name, or one line for each refused tag, would already pass this limit.
  EXPECT_LT(printed.size(), 2000u) << printed.substr(0, 2000);
  // The capture names its own reference because a structured binding cannot be captured directly
  // before C++20.
  const auto count = [&printed = printed](const std::string& part) {
    int n = 0;
    for (std::size_t at = printed.find(part); at != std::string::npos; at = printed.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("This document already has 32,767 keywords, as many as it can hold."), 1);
  EXPECT_EQ(count("233 tags of \"Start\" beyond the 32,767 a document can hold as keywords are left out"), 1);
  EXPECT_EQ(count("the document cannot hold more keywords; 1001 tags, the first \"u0\", are left out"), 1);
  EXPECT_EQ(count("a link to \"" + std::string(100, 'f') + "...\" (50000 characters), a passage the story does not have"),
            1);
  // The other link, to the 50,000 "f" characters, has no passage and stays text, so it is not
  // counted.
  EXPECT_EQ(count("links: 1\n"), 1) << printed;  // the cut name still reaches its passage

  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  ASSERT_TRUE(open_document(document, (dir / "full.qmw").string()).loaded);
  // The full table is saved and opened again at exactly its limit.
  EXPECT_EQ(document.keywords.count(), kMaxKeywords);
}

TEST(UniqueTitlesTest, TakenTitlesGetANumberThatStillFits) {
  UniqueTitles titles;
  // A reserved title counts as taken before any passage asks for it, so the first passage called
  // "Story data" is numbered 2.
  titles.reserve("Story data");
  const std::pair<std::string, std::string> rows[] = {
      {"Hall", "Hall"},
      {"Hall", "Hall (2)"},
      {"Hall", "Hall (3)"},
      {"Hall (2)", "Hall (2) (2)"},
      {"Story data", "Story data (2)"},
      {"Twenty-five characters ok", "Twenty-five characters ok"},
      {"Twenty-five characters ok and more", "Twenty-five character (2)"},
      {"Twenty-five characters ok", "Twenty-five character (3)"},
  };
  // The rows share one object and depend on their order: each title taken stays taken for the rows
  // after it.
  for (const auto& [title, unique] : rows) {
    SCOPED_TRACE(title);
    const std::string taken = titles.take(title);
    // The number is added to the title as given, so "Hall (2)" becomes "Hall (2) (2)" and not
    // "Hall (4)". When it does not fit, the title gives way: 21 characters plus " (2)" make 25,
    // and the next clash on the same stem gets (3).
    EXPECT_EQ(taken, unique);
    EXPECT_LE(taken.size(), kTitleLength);
  }
}

TEST(FreshIfidTest, IsAVersionFourUuid) {
  RecordingServices services;
  services.random_numbers = {0x1234, 0x5678, 0x0ABC, 0x7DEF, 0x0001, 0x2222, 0x3333, 0x4444, 0x5555};
  const std::string ifid = fresh_ifid(services);
  // 32 hexadecimal digits and four dashes.
  ASSERT_EQ(ifid.size(), 36u);
  for (int dash : {8, 13, 18, 23}) EXPECT_EQ(ifid[dash], '-');
  // Position 14 opens the third group and holds the version. Position 19 opens the fourth, where
  // the two fixed variant bits leave 8, 9, A or B.
  EXPECT_EQ(ifid[14], '4');
  EXPECT_NE(std::string("89AB").find(ifid[19]), std::string::npos);
  EXPECT_EQ(ifid.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
  EXPECT_NE(fresh_ifid(services), ifid);  // the next numbers give another
}

}  // namespace
}  // namespace qm

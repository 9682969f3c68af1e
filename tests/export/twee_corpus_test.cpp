// Real Twine stories from the corpus: every passage must become a writing space holding its
// text with the link markup made visible text, every link to a passage of the story a text
// link on that text to the right space; and a story exported to Twee and imported again must
// give the same spaces, texts, links and keywords. The passages and links expected are found
// here by a plain scan of the files, independent of the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "export/text_import.h"
#include "export/twee_export.h"
#include "export/twee_import.h"
#include "export/twee_reader.h"
#include "store/text_storage.h"
#include "support/document_dump.h"
#include "support/recording_services.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::RecordingServices;

// The last byte of what plain_text returns is dropped, so a text that exists must hold at least
// one byte. A space without a text gives an empty string, the same as a space whose text is empty.
std::string text_of(const Document& document, int16_t index) {
  std::optional<std::vector<uint8_t>> text = plain_text(document.pool, document.spaces.record_at(index));
  return text ? std::string(text->begin(), text->end() - 1) : std::string();
}

// One story to import. The files are read in this order into a single story, and html chooses the
// scanner for all of them.
struct CorpusStory {
  std::string name;
  std::vector<fs::path> files;
  bool html = false;
};

fs::path corpus_dir() { return fs::path(QM_CORPUS_DIR) / "twee"; }

// Each folder of Twee files is one story; each file beside the folders is one.
std::vector<CorpusStory> corpus_stories() {
  std::vector<CorpusStory> stories;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus_dir())) {
    CorpusStory story;
    story.name = entry.path().filename().string();
    if (entry.is_directory()) {
      for (const fs::directory_entry& file : fs::directory_iterator(entry.path())) {
        const std::string extension = file.path().extension().string();
        // Other files in a story's folder are passed over, since import and scan must see the same
        // Twee sources and nothing else.
        if (extension == ".twee" || extension == ".tw" || extension == ".tw2") story.files.push_back(file.path());
      }
      // A directory iterator gives no fixed order, and the order of the files decides the order of
      // the passages, which spaces_of depends on.
      std::sort(story.files.begin(), story.files.end());
    } else {
      // A lone file is taken whatever its extension; one that is not ".html" is scanned as Twee.
      story.files.push_back(entry.path());
      story.html = entry.path().extension() == ".html";
    }
    // A folder without Twee files would give a story with no passages, which the first test treats
    // as a failure.
    if (!story.files.empty()) stories.push_back(std::move(story));
  }
  std::sort(stories.begin(), stories.end(), [](const CorpusStory& a, const CorpusStory& b) { return a.name < b.name; });
  return stories;
}

std::string file_bytes(const fs::path& path) {
  // Binary mode keeps carriage returns and every other byte as stored, so the importer and the
  // plain scan work on the same input.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A passage as the plain scan sees it.
struct ScannedPassage {
  std::string name;
  std::string text;
  // True for a passage whose space lies inside "Story data" and not directly under the root.
  bool story_data = false;
};

// The casts matter for UTF-8: std::isspace is undefined for a negative char. A string of blanks
// alone is emptied by the first loop and comes back empty.
std::string trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t start = 0;
  while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start]))) ++start;
  return s.substr(start);
}

// Twee: a passage per line beginning "::", named up to its tags or metadata.
std::vector<ScannedPassage> scan_twee(const std::string& bytes) {
  std::vector<ScannedPassage> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    // A last line without a line end runs to the end of the bytes; at then becomes size + 1, which
    // ends the loop.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    // Files with CRLF line ends give the same text as files with bare line feeds, since each line
    // is joined again with "\n" below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    // The search may match only at position 0, so this is a test for the beginning of the line; "a
    // :: b" and a line beginning with a backslash are text.
    if (line.rfind("::", 0) == 0) {
      const std::string header = line.substr(2);
      // The name stops at the first "[" or "{", so ":: Cellar [dark] {...}" gives "Cellar". With
      // neither, find_first_of returns npos and the whole header is the name.
      const std::string name = trimmed(header.substr(0, header.find_first_of("[{")));
      // Only a tag list of exactly one of these words counts here; "[script wet]" would leave the
      // passage an ordinary one.
      const bool tagged = header.find("[stylesheet]") != std::string::npos || header.find("[script]") != std::string::npos;
      out.push_back({name, "", tagged || name == "StoryTitle" || name == "StoryData"});
    } else if (!out.empty()) {
      out.back().text += line + "\n";
    }
  }
  // Blank lines before the next header do not belong to the passage. White space at the beginning
  // of the text is kept.
  for (ScannedPassage& passage : out) {
    while (!passage.text.empty() && std::isspace(static_cast<unsigned char>(passage.text.back()))) passage.text.pop_back();
  }
  return out;
}

// Replaces character references one kind at a time. "&amp;" must come last: "&amp;lt;" then ends
// as "&lt;", while an earlier turn would make it "<".
std::string decoded(std::string s) {
  const std::pair<std::string, std::string> references[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [reference, character] : references) {
    // The search goes on after the character just put in, so "&amp;amp;" becomes "&amp;" and is
    // not decoded a second time.
    for (std::size_t at = s.find(reference); at != std::string::npos; at = s.find(reference, at + character.size())) {
      s.replace(at, reference.size(), character);
    }
  }
  return s;
}

// Published HTML: the <tw-passagedata> elements, and the start node's name.
std::vector<ScannedPassage> scan_html(const std::string& bytes, std::string& start) {
  std::vector<ScannedPassage> out;
  std::map<std::string, std::string> by_pid;
  // Matches only elements with pid and name first and in that order. The text may hold no "<",
  // which works because a published page writes it as "&lt;".
  const std::regex element(R"re(<tw-passagedata pid="([^"]*)" name="([^"]*)"[^>]*>([^<]*)</tw-passagedata>)re");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), element); it != std::sregex_iterator(); ++it) {
    // Unlike scan_twee, this trims the text at both ends. The name is decoded but not trimmed, and
    // no passage is marked as story data.
    out.push_back({decoded((*it)[2]), trimmed(decoded((*it)[3])), false});
    by_pid[(*it)[1]] = out.back().name;
  }
  std::smatch node;
  // The start node is given as a pid, so it is turned into a name here. An unknown pid gives an
  // empty name, and spaces_of then falls back to the first story passage; without the element
  // start is left as it was.
  if (std::regex_search(bytes, node, std::regex(R"re(<tw-storydata[^>]* startnode="([^"]*)")re"))) start = by_pid[node[1]];
  return out;
}

struct ScannedLink {
  std::string text;
  std::string target;
  // Byte offsets into the UTF-8 passage text, brackets included, with end one past the last
  // bracket.
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Twine's link forms: the rightmost "->", the leftmost "<-", the rightmost "|".
std::vector<ScannedLink> scan_links(const std::string& text) {
  std::vector<ScannedLink> out;
  // The content may hold neither "]" nor a line end, so an unclosed "[[" never reaches into the
  // next line.
  const std::regex markup(R"(\[\[([^\]\n]*)\]\])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), markup); it != std::sregex_iterator(); ++it) {
    const std::string content = (*it)[1];
    ScannedLink link;
    link.begin = static_cast<std::size_t>(it->position());
    link.end = link.begin + static_cast<std::size_t>(it->length());
    // The order of the tests decides mixed forms: "->" wins over "<-", and both win over "|".
    // "a->b->c" gives the text "a->b" and the target "c"; "a<-b<-c" gives the target "a" and the
    // text "b<-c".
    if (const std::size_t arrow = content.rfind("->"); arrow != std::string::npos) {
      link.text = content.substr(0, arrow);
      link.target = content.substr(arrow + 2);
    } else if (const std::size_t back = content.find("<-"); back != std::string::npos) {
      link.target = content.substr(0, back);
      link.text = content.substr(back + 2);
    } else if (const std::size_t bar = content.rfind('|'); bar != std::string::npos) {
      link.text = content.substr(0, bar);
      link.target = content.substr(bar + 1);
    } else {
      // A plain link shows the name of its target.
      link.text = link.target = content;
    }
    out.push_back(link);
  }
  return out;
}

// Brings scanned UTF-8 into the form the document stores: display characters, with a carriage
// return for each line end. Offsets into stored text have to be counted on this result, not on the
// UTF-8.
std::string display(const std::string& utf8) {
  std::string out = display_text_from_utf8(utf8);
  std::replace(out.begin(), out.end(), '\n', '\r');
  return out;
}

// Members are initialized in the order they are declared, so services and preferences must stay
// before the document built from them.
struct Imported {
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  TweeImportReport report;
};

// Reads all files into one story before importing it, so a link may reach a passage in another
// file.
void import_files(Imported& into, const std::vector<std::pair<std::string, std::string>>& files) {
  into.document.make_new();
  TweeStory story;
  for (const auto& [name, bytes] : files) read_story_file(bytes, name, story);
  into.report = import_twee_story(into.document, story, "Corpus story");
}

// The spaces the passages went into, in passage order: the start first among the root's
// children and the others after it in file order; story-data passages inside "Story data",
// StoryTitle and StoryData first.
std::vector<int16_t> spaces_of(const Document& document, const std::vector<ScannedPassage>& passages,
                               const std::string& start) {
  const SpaceStore& spaces = document.spaces;
  // The children in their stored order, which the steps below hand out one by one to the passages.
  std::vector<int16_t> top = spaces.children(spaces.root_index());
  std::vector<int16_t> inner;
  for (int16_t child : top) {
    if (spaces.title_of(child) == kStoryDataTitle) inner = spaces.children(child);
  }
  // -1 stays where no space was left for a passage; the caller checks for it before using the
  // index.
  std::vector<int16_t> out(passages.size(), -1);
  std::size_t next_top = 0;
  // Places 0 and 1 are kept for StoryTitle and StoryData even if the story has neither, because
  // the import makes them.
  std::size_t next_inner = 2;
  // The number of passages stands for "no start found yet".
  std::size_t start_passage = passages.size();
  for (std::size_t i = 0; i < passages.size(); ++i) {
    // With several passages of the start's name, the first one is the start.
    if (!passages[i].story_data && passages[i].name == start && start_passage == passages.size()) start_passage = i;
  }
  // No passage has the start's name, so the first one that is not story data takes its place.
  if (start_passage == passages.size()) {
    for (std::size_t i = 0; i < passages.size() && start_passage == passages.size(); ++i) {
      if (!passages[i].story_data) start_passage = i;
    }
  }
  // The start takes the first child wherever it stands in the file. For passages A, Start, B the
  // result is the children 1, 0, 2.
  if (start_passage < passages.size() && !top.empty()) out[start_passage] = top[next_top++];
  bool title_seen = false;
  bool data_seen = false;
  for (std::size_t i = 0; i < passages.size(); ++i) {
    if (i == start_passage) continue;
    if (!passages[i].story_data) {
      if (next_top < top.size()) out[i] = top[next_top++];
    } else if (passages[i].name == "StoryTitle" && !title_seen && inner.size() > 0) {
      out[i] = inner[0];
      title_seen = true;
    } else if (passages[i].name == "StoryData" && !data_seen && inner.size() > 1) {
      out[i] = inner[1];
      data_seen = true;
    } else if (next_inner < inner.size()) {
      out[i] = inner[next_inner++];
    }
  }
  return out;
}

TEST(TweeCorpusTest, EveryPassageIsASpaceAndEveryLinkReachesTheRightOne) {
  if (!fs::is_directory(corpus_dir())) GTEST_SKIP() << "no Twine stories at " << corpus_dir() << " (QM_CORPUS_DIR)";
  const std::vector<CorpusStory> stories = corpus_stories();
  // A corpus folder that exists but holds no story is a failure, not a reason to skip.
  ASSERT_FALSE(stories.empty());
  for (const CorpusStory& corpus : stories) {
    SCOPED_TRACE(corpus.name);
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<ScannedPassage> passages;
    std::string start;
    for (const fs::path& path : corpus.files) {
      files.emplace_back(path.string(), file_bytes(path));
      const std::vector<ScannedPassage> scanned =
          corpus.html ? scan_html(files.back().second, start) : scan_twee(files.back().second);
      passages.insert(passages.end(), scanned.begin(), scanned.end());
    }
    ASSERT_FALSE(passages.empty());
    std::map<std::string, std::size_t> first_of_name;
    // emplace leaves an existing entry alone, so a repeated name stands for its first passage, and
    // links to that name are expected to go there.
    for (std::size_t i = 0; i < passages.size(); ++i) first_of_name.emplace(passages[i].name, i);
    if (!corpus.html) {
      const auto data = first_of_name.find("StoryData");
      if (data != first_of_name.end()) {
        // With exceptions turned off, broken JSON gives a discarded value that is no object, so
        // start stays empty and the default below applies.
        const nlohmann::json json = nlohmann::json::parse(passages[data->second].text, nullptr, false);
        if (json.is_object() && json.contains("start")) start = json["start"];
      }
      // Applies also when StoryData names a passage that does not exist. If there is no "Start"
      // either, spaces_of chooses the first story passage.
      if (start.empty() || first_of_name.count(start) == 0) start = "Start";
    }

    Imported imported;
    import_files(imported, files);
    const Document& document = imported.document;
    EXPECT_EQ(document.spaces.check_invariants(), "");

    // Every passage a space, and nothing else but the space that holds the story data and the
    // StoryTitle, StoryData (and, from a page, stylesheet and script) passages it makes.
    int made = 2;  // the root and "Story data"
    if (corpus.html) {
      made += 2;
      // The scan of a page does not find these two, so whether they were made is read from the
      // keywords of the imported document.
      for (const char* special : {"stylesheet", "script"}) made += document.keywords.find(special) >= 0 ? 1 : 0;
    } else {
      // A StoryTitle or StoryData present in the file is already among the passages. Five passages
      // with a StoryTitle but no StoryData make 5 + 2 + 1 = 8 spaces.
      made += first_of_name.count("StoryTitle") == 0 ? 1 : 0;
      made += first_of_name.count("StoryData") == 0 ? 1 : 0;
    }
    EXPECT_EQ(document.spaces.count(), static_cast<int16_t>(passages.size()) + made);

    const std::vector<int16_t> spaces = spaces_of(document, passages, start);
    std::size_t links_expected = 0;
    for (std::size_t i = 0; i < passages.size(); ++i) {
      const ScannedPassage& passage = passages[i];
      SCOPED_TRACE(passage.name);
      // Must stop the test, since the index is used to read records just below.
      ASSERT_GE(spaces[i], 0);
      const std::string title = document.spaces.title_of(spaces[i]);
      // The cut is made after the conversion, so it counts display characters and not UTF-8 bytes.
      const std::string cut = display_text_from_utf8(passage.name).substr(0, kTitleLength);
      if (title != cut) {
        // A title made unique: its base is the start of the cut name, and it was reported.
        const std::size_t open = title.rfind(" (");
        ASSERT_NE(open, std::string::npos) << title;
        // For a second "Twin" titled "Twin (2)", open is 4 and "Twin" is compared. The suffix may
        // take the place of the last characters of a long name, so only the part before it has to
        // agree.
        EXPECT_EQ(cut.substr(0, open), title.substr(0, open));
        EXPECT_TRUE(std::any_of(imported.report.problems.begin(), imported.report.problems.end(),
                                [&](const TweeProblem& problem) {
                                  return problem.message.find("\"" + passage.name + "\"") != std::string::npos &&
                                         (problem.kind == TweeProblemKind::DuplicateName ||
                                          problem.kind == TweeProblemKind::TitleCollision);
                                }));
      }

      // The text with resolvable links made visible text, and one link on each.
      std::string expected_text;
      // Each entry is the anchor's start, its length and the index of the destination space.
      std::vector<std::tuple<int32_t, int32_t, int16_t>> expected_links;
      std::size_t at = 0;
      for (const ScannedLink& link : scan_links(passage.text)) {
        expected_text += display(passage.text.substr(at, link.begin - at));
        // The target is looked up exactly as written, blanks included.
        const auto target = first_of_name.find(link.target);
        if (target != first_of_name.end()) {
          // The anchor is measured in the text built so far, where earlier markup is already gone:
          // "Go [[north->Cellar]]." becomes "Go north." with the anchor at 3 and a length of 5.
          const int32_t anchor = static_cast<int32_t>(expected_text.size());
          expected_text += display(link.text);
          expected_links.emplace_back(anchor, static_cast<int32_t>(expected_text.size()) - anchor, spaces[target->second]);
        } else {
          // A link to something that is no passage, such as a web page, stays in the text with its
          // brackets.
          expected_text += display(passage.text.substr(link.begin, link.end - link.begin));
        }
        at = link.end;
      }
      // What follows the last link, or the whole text if there is none.
      expected_text += display(passage.text.substr(at));
      EXPECT_EQ(text_of(document, spaces[i]), expected_text);

      std::vector<std::tuple<int32_t, int32_t, int16_t>> links;
      for (int16_t l : document.links.indexes_from(document.spaces.record_at(spaces[i]).identity())) {
        LinkRecord record;
        ASSERT_EQ(document.links.read(l, &record, nullptr, nullptr), LinkReadStatus::Done);
        // A link names its destination by identity, so it is turned into an index to compare with
        // the spaces expected.
        links.emplace_back(record.anchor_start, record.anchor_length, document.spaces.index_of(record.destination()));
      }
      // Compared as sequences, so the store must also give the links of a space in the order of
      // its text.
      EXPECT_EQ(links, expected_links);
      links_expected += expected_links.size();
    }
    // Checked over the whole story: the sum catches a link from a space that belongs to no
    // passage, such as the root.
    EXPECT_EQ(imported.report.links, static_cast<int>(links_expected));
    EXPECT_EQ(document.links.count(), static_cast<int16_t>(links_expected));
  }
}

TEST(TweeCorpusTest, ExportedAndImportedAgainEveryStoryIsTheSame) {
  if (!fs::is_directory(corpus_dir())) GTEST_SKIP() << "no Twine stories at " << corpus_dir() << " (QM_CORPUS_DIR)";
  for (const CorpusStory& corpus : corpus_stories()) {
    SCOPED_TRACE(corpus.name);
    std::vector<std::pair<std::string, std::string>> files;
    for (const fs::path& path : corpus.files) files.emplace_back(path.string(), file_bytes(path));
    Imported first;
    import_files(first, files);
    const TweeExport exported = export_twee(first.document);
    // A link left out or written after the text would change the links or the text on the way
    // back, so neither may happen for an imported story.
    EXPECT_EQ(exported.report.left_out_links, 0);
    EXPECT_EQ(exported.report.links_after_text, 0);
    Imported second;
    // The exported text goes straight from memory to the reader; the file name is only a label.
    import_files(second, {{"exported.twee", exported.twee}});
    // The dumps compare the two documents, and the counts below compare what the two imports
    // reported about them.
    EXPECT_EQ(testing::document_dump(second.document), testing::document_dump(first.document));
    EXPECT_EQ(second.report.passages, first.report.passages);
    EXPECT_EQ(second.report.links, first.report.links);
    EXPECT_EQ(second.report.tags, first.report.tags);
  }
}

TEST(TweeCorpusTest, ThePublishedPageAndItsTweeSourceGiveTheSamePassages) {
  const fs::path twee = corpus_dir() / "cookbook-harlowe-space-exploration.twee";
  const fs::path html = corpus_dir() / "cookbook-harlowe-space-exploration.html";
  if (!fs::exists(twee) || !fs::exists(html)) GTEST_SKIP() << "no cookbook story at " << corpus_dir();
  Imported from_twee;
  import_files(from_twee, {{twee.string(), file_bytes(twee)}});
  Imported from_html;
  import_files(from_html, {{html.string(), file_bytes(html)}});
  EXPECT_EQ(from_html.report.title, from_twee.report.title);
  EXPECT_EQ(from_html.report.links, from_twee.report.links);
  const SpaceStore& twee_spaces = from_twee.document.spaces;
  const SpaceStore& html_spaces = from_html.document.spaces;
  const std::vector<int16_t> twee_top = twee_spaces.children(twee_spaces.root_index());
  const std::vector<int16_t> html_top = html_spaces.children(html_spaces.root_index());
  // Must stop the test on a difference, because the loop uses one index for both lists.
  ASSERT_EQ(html_top.size(), twee_top.size());
  // Written as i + 1 < size so that an empty list does not wrap around, as size - 1 would.
  for (std::size_t i = 0; i + 1 < html_top.size(); ++i) {  // the last is "Story data"
    SCOPED_TRACE(html_spaces.title_of(html_top[i]));
    EXPECT_EQ(html_spaces.title_of(html_top[i]), twee_spaces.title_of(twee_top[i]));
    EXPECT_EQ(text_of(from_html.document, html_top[i]), text_of(from_twee.document, twee_top[i]));
  }
}

}  // namespace
}  // namespace qm

// Bringing a Twine story into a document: every story passage a writing space inside the
// root (the start passage first, so that it is the cover), link markup made text links
// anchored on the visible text, tags made keywords, card positions made map positions; the
// stylesheet, script and story-data passages inside one space "Story data" at the end. The
// import never stops at a problem: each is reported and the rest goes in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "export/twee_reader.h"
#include "store/document.h"

namespace qm {

// The title of the space that holds the story-data passages.
inline constexpr std::string_view kStoryDataTitle = "Story data";
// The longest title a writing space holds.
inline constexpr std::size_t kTitleLength = 25;

struct TweeImportReport {
  int passages = 0;  // writing spaces made for passages, story-data passages included
  int links = 0;     // text links made
  int tags = 0;      // keywords made from tags
  int replaced_characters = 0;  // characters that became "?"
  std::vector<TweeProblem> problems;  // the reader's first, then the import's
  std::string title;  // the document's title, display set
};

// The report as qmw prints it and the desktop shows it: one "what: count" line each, then
// the problems, each on a line of its own indented by two blanks and shown through
// `shown_problem` (UTF-8 in, as the terminal or the window wants it out).
std::string twee_import_report_text(const TweeImportReport& report,
                                    const std::function<std::string(std::string_view)>& shown_problem);

// Appends "what: count" and a line end, the line of both Twine reports.
void append_report_count(std::string& text, std::string_view what, long long count);

// A passage that goes inside "Story data": StoryTitle, StoryData, StorySettings and
// StoryIncludes, and every passage tagged "stylesheet" or "script".
bool is_story_data_passage(const TweePassage& passage);

// Puts the story into the document, which must be new (its root alone). The document's
// title becomes the story's title, or fallback_title (display set) when the story names
// none. When the story has no StoryTitle or no StoryData passage, one is made inside "Story
// data" (the title; a fresh IFID and the start passage), so that the document says what a
// Twee file written from it will say. A story without passages makes nothing but the title.
TweeImportReport import_twee_story(Document& document, const TweeStory& story, std::string_view fallback_title);

// Titles made unique the way the import and the Twee export both do it: a title that is free
// is taken as it is (cut to 25 characters); a taken one gets " (2)", " (3)" ..., its base cut
// so that the whole still fits 25 characters. Exact comparison, display set.
class UniqueTitles {
 public:
  // Marks a title as taken without taking it through take().
  void reserve(std::string_view title) { taken_.emplace(title.substr(0, kTitleLength)); }
  bool taken(std::string_view title) const { return taken_.count(std::string(title.substr(0, kTitleLength))) > 0; }
  // The unique title for `title`, now taken.
  std::string take(std::string_view title);

 private:
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, int> next_suffix_;  // per cut title: the next number to try
};

// A fresh IFID: a random (version 4) UUID in upper-case hexadecimal, from the services'
// random source.
std::string fresh_ifid(Services& services);

}  // namespace qm

// Reading Twine stories: Twee source (Twee 3 headers `:: Name [tags] {metadata}` and the older
// `::Name [tags] <x,y>`) and the link markup inside passage texts. A story is read into plain
// passages, every text still UTF-8, so the same passages feed the import whether they came
// from Twee files or a published story (twine_html.h). Damaged input is reported as problems
// and read as far as it goes; nothing here throws or trusts a length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qm {

enum class TweeProblemKind {
  UnclosedLink,         // "[[" with no "]]" after it on its line; kept as text
  MissingPassage,       // a link to a passage the story does not have; its markup kept as text
  DuplicateName,        // a second passage of the same name; links go to the first
  TitleCollision,       // a name cut to 25 characters gives another passage's title
  CharactersReplaced,   // characters the display set cannot hold became "?"
  MalformedHeader,      // a passage header that does not follow the grammar
  MalformedMetadata,    // header metadata or a position that is not what it should be
  MalformedStoryData,   // the StoryData passage is not a JSON object
  TextCut,              // a passage text longer than a writing space holds
  TextOutsidePassages,  // text before the first passage header, left out
  NoPassages,           // a file with no passage at all
  MissingStart,         // the start passage named by the story is not there
  DocumentFull,         // the document cannot take more spaces or links
  MalformedHtml,        // published HTML without story data, or with damaged elements
  NotUtf8,              // a file that is not UTF-8; its bytes are taken as Windows-1252
};

struct TweeProblem {
  TweeProblemKind kind;
  std::string message;  // UTF-8, naming the file and line or the passage
  bool operator==(const TweeProblem&) const = default;
};

// Where a passage's card stands on Twine's story map, in pixels.
struct TweePosition {
  double x = 0;
  double y = 0;
  bool operator==(const TweePosition&) const = default;
};

struct TweePassage {
  std::string name;  // escapes undone
  std::vector<std::string> tags;
  std::optional<TweePosition> position;
  std::string text;   // "\n" line ends; trailing blanks and line ends trimmed
  std::string where;  // "FILE:LINE" of the header (or "FILE" for published HTML), for messages
  bool operator==(const TweePassage&) const = default;
};

// Passages in the order of the files and, within a file, of the passages.
struct TweeStory {
  std::vector<TweePassage> passages;
  std::vector<TweeProblem> problems;
};

// Reads Twee source and appends its passages and problems to the story. A UTF-8 byte order
// mark is dropped; CR LF and lone CR end lines as LF does. A content line that begins with
// one or more backslashes before "::" loses one backslash (how a line starting "::" is kept
// inside a passage).
void read_twee(std::string_view bytes, std::string_view file_name, TweeStory& story);

// Reads a file as published HTML when its name ends in ".html" or ".htm", or when it holds
// "<tw-storydata" and no line that begins with "::"; otherwise as Twee. A file that is not
// UTF-8 is reported (its bytes then stand for the display set's characters).
void read_story_file(std::string_view bytes, std::string_view file_name, TweeStory& story);

// One link's markup in a passage text. Offsets are bytes of the text; text and target view it.
struct LinkMarkup {
  std::size_t begin = 0;  // the first "["
  std::size_t end = 0;    // just past the closing "]]"
  std::string_view text;    // what the reader sees
  std::string_view target;  // the passage name
};

struct PassageMarkup {
  std::vector<LinkMarkup> links;   // in text order, never overlapping
  std::vector<std::size_t> unclosed;  // offsets of "[[" that no "]]" closes on the same line
};

// The links of a passage text: "[[Text]]", "[[Text->Target]]" (the rightmost "->"),
// "[[Target<-Text]]" (the leftmost "<-"), "[[Text|Target]]" (the rightmost "|"), tried in
// that order. A "[[" followed by another "[[" before the closing "]]" is plain text and the
// later one opens the link, so "[[[x]]]" holds the link "x" between single brackets.
PassageMarkup find_links(std::string_view text);

// The form the link markup takes for a visible text and a target, as "[[Text->Target]]" or
// "[[Target]]" when they are the same; what find_links reads back as that text and target
// when neither holds "]]" or a line end.
std::string link_markup(std::string_view text, std::string_view target);

// A card position as Twine writes it, "x,y" in pixels (blanks around the numbers allowed);
// nothing for anything else.
std::optional<TweePosition> read_position(std::string_view text);

// Twee's backslash escapes of passage names and tags: "\\", "[", "]", "{" and "}".
std::string escape_twee_name(std::string_view name);

// The longest passage name kept, in bytes: a longer name (and a link target, compared with
// names) is cut there as it is read. No writing space's title or text is longer.
inline constexpr std::size_t kMaxNameBytes = 32767;
// A tag becomes a keyword, whose name holds 25 characters: a longer tag is cut as it is read.
inline constexpr std::size_t kMaxTagCharacters = 25;
// Characters of a name a problem's message quotes at most.
inline constexpr std::size_t kQuotedNameCharacters = 100;

// The first `characters` UTF-8 characters of the text (a byte that is not UTF-8 counts as one).
std::string_view first_characters(std::string_view text, std::size_t characters);
// A name as a problem's message quotes it: in double quotes, and when it is longer than 100
// characters its first 100, "..." and its length: "\"Name...\" (40000 characters)".
std::string quoted_name(std::string_view name);
// Blanks and line ends (space, tab, CR, LF, FF, VT) cut from both ends.
std::string_view trim_twee_blanks(std::string_view text);

// The tags of one passage as they are read: each cut to a keyword's length, the same tag
// kept once, and no more kept than a document holds keywords (Twine gives a tag no meaning
// twice); the rest are counted.
class PassageTags {
 public:
  explicit PassageTags(std::vector<std::string>& tags) : tags_(tags) {}
  void add(std::string_view tag);
  int left_out() const { return left_out_; }

 private:
  std::vector<std::string>& tags_;
  std::unordered_set<std::string> kept_;
  int left_out_ = 0;
};

}  // namespace qm

// The Twee reader: lines are split once, headers parsed by a small hand-written scanner (the
// grammar is a line's worth, and damaged headers must still give a passage), metadata by the
// JSON parser with exceptions off. Link markup is found by one forward scan per text.
#include "export/twee_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <nlohmann/json.hpp>

#include "export/text_import.h"
#include "export/twine_html.h"
#include "store/keywords.h"

namespace qm {

namespace {

// Blanks and tabs are what separates the parts of a header and the tags; the wider set in is_space
// serves for trimming and for the space inside metadata.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Undoes Twee's backslash escapes: a backslash takes the next character as it stands.
std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The bound keeps a lone backslash at the very end as text: "a\[b" becomes "a[b", while "a\"
    // stays "a\".
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

// The index of the first c at or after `from` that no backslash escapes, or npos.
std::size_t find_unescaped(std::string_view s, std::size_t from, std::string_view any_of) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] == '\\') {
      // Steps over the escaped character too, so "\[" cannot match. After a final backslash this
      // passes the end and the loop stops.
      ++i;
      continue;
    }
    if (any_of.find(s[i]) != std::string_view::npos) return i;
  }
  return std::string_view::npos;
}

// Reads a number only when it fills the whole text apart from surrounding blanks, so "12px" gives
// none. std::from_chars takes no leading plus sign, hence its removal, but does accept "inf" and
// "nan", which the finite test turns away.
std::optional<double> parse_number(std::string_view s) {
  s = trim_twee_blanks(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A Twee 1 position "<x,y>" standing at `at` and ending the header (blanks may follow).
std::optional<TweePosition> old_position_at(std::string_view header, std::size_t at) {
  const std::size_t close = header.find('>', at);
  // Anything but blanks after the first ">" means this "<" opens no position. For "<600,400>" at
  // 0, close is 8 and the seven characters between are read.
  if (close == std::string_view::npos || !trim_twee_blanks(header.substr(close + 1)).empty()) return std::nullopt;
  return read_position(header.substr(at + 1, close - at - 1));
}

// Metadata as Twine writes it, a flat object of plain strings ({"position":"600,400",
// "size":"100,100"}), read without the JSON parser: the value of "position", or none. Nothing
// when the text has any other shape (the JSON parser then decides).
std::optional<std::optional<std::string_view>> plain_metadata(std::string_view text) {
  std::size_t i = 0;
  auto blanks = [&] {
    while (i < text.size() && is_space(text[i])) ++i;
  };
  auto string = [&]() -> std::optional<std::string_view> {
    if (i >= text.size() || text[i] != '"') return std::nullopt;
    const std::size_t close = text.find('"', i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view value = text.substr(i + 1, close - i - 1);
    // A backslash sends the text to the JSON parser, since a view cannot hold an unescaped value.
    // This also covers an escaped quote: the search for the closing quote stops at it, but the
    // backslash before it is then inside the value.
    if (value.find('\\') != std::string_view::npos) return std::nullopt;
    i = close + 1;
    return value;
  };
  std::optional<std::string_view> position;
  blanks();
  if (i >= text.size() || text[i++] != '{') return std::nullopt;
  blanks();
  if (i < text.size() && text[i] == '}') return position;
  while (true) {
    blanks();
    const std::optional<std::string_view> key = string();
    blanks();
    if (!key || i >= text.size() || text[i++] != ':') return std::nullopt;
    blanks();
    const std::optional<std::string_view> value = string();
    if (!value) return std::nullopt;
    // A repeated key replaces the earlier value, so the last "position" counts.
    if (*key == "position") position = value;
    blanks();
    if (i >= text.size()) return std::nullopt;
    if (text[i] == '}') break;
    // After a comma the loop demands another key, so a trailing comma is not taken as plain
    // metadata.
    if (text[i++] != ',') return std::nullopt;
  }
  ++i;
  blanks();
  if (i != text.size()) return std::nullopt;
  // An empty position still comes back inside a filled outer optional: the object was plain and
  // has no position. Only an empty outer optional sends the caller to the JSON parser.
  return position;
}

// Reads one file line by line into a story that may already hold passages of other files. At most
// one passage is open at a time: a header line closes the one before and opens the next, and the
// lines between are its text. Problems are added to the story and reading goes on.
class TweeFileReader {
 public:
  TweeFileReader(std::string_view file_name, TweeStory& story) : file_(file_name), story_(story) {}

  void read(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::size_t at = 0;
    int line_number = 0;
    bool outside_reported = false;
    // The story may come with passages from earlier files, so only growth beyond this count shows
    // that this file had a header.
    const std::size_t first_passage = story_.passages.size();
    while (at < bytes.size()) {
      std::size_t end = bytes.find('\n', at);
      if (end == std::string_view::npos) end = bytes.size();
      // A line also ends at a lone "\r". For "a\r\nb" the "\n" is at 2 and the "\r" at 1, so the
      // line is "a" and the next one starts at 3, after both bytes.
      if (const std::size_t cr = bytes.substr(at, end - at).find('\r'); cr != std::string_view::npos) end = at + cr;
      const std::string_view line = bytes.substr(at, end - at);
      at = end;
      if (at < bytes.size()) at += bytes.substr(at, 2) == "\r\n" ? 2 : 1;
      ++line_number;

      if (line.substr(0, 2) == "::") {
        // The open passage must be stored first, because start_passage overwrites it.
        finish_passage();
        start_passage(line.substr(2), line_number);
      } else if (in_passage_) {
        append_content(line);
      } else if (!outside_reported && !trim_twee_blanks(line).empty()) {
        outside_reported = true;
        problem(TweeProblemKind::TextOutsidePassages,
                where(line_number) + ": text before the first passage header is left out");
      }
    }
    // No header follows the last passage to close it. The count below is right only once it has
    // been stored.
    finish_passage();
    if (story_.passages.size() == first_passage) {
      problem(TweeProblemKind::NoPassages, file_ + ": no passage header (a line beginning with \"::\") was found");
    }
  }

 private:
  std::string where(int line) const { return file_ + ":" + std::to_string(line); }

  void problem(TweeProblemKind kind, std::string message) { story_.problems.push_back({kind, std::move(message)}); }

  void start_passage(std::string_view header, int line) {
    in_passage_ = true;
    passage_ = TweePassage{};
    // Set before the header is parsed, since the problems found there quote this place.
    passage_.where = where(line);
    parse_header(header);
  }

  // Takes the header from left to right, with i at the first byte not yet read: the name, then
  // tags in "[...]", then either metadata in "{...}" or a position in "<...>". So "Cave [dark wet]
  // <600,400>" gives the name "Cave", two tags and a position. A damaged part is reported and the
  // passage is kept.
  void parse_header(std::string_view header) {
    const std::string& at = passage_.where;
    std::size_t i = 0;
    while (i < header.size() && is_blank(header[i])) ++i;

    // The name runs to the first unescaped "[" or "{", or to a Twee 1 position ending the line
    // (only the last "<" can open one).
    std::size_t name_end = find_unescaped(header, i, "[{");
    if (name_end == std::string_view::npos) name_end = header.size();
    std::optional<TweePosition> old_position;
    const std::size_t last_open = header.rfind('<');
    // A "<" past name_end belongs to the tags or what follows them. One that opens no readable
    // position stays in the name, as in "Room <5>", where the comma is missing.
    if (last_open != std::string_view::npos && last_open >= i && last_open < name_end) {
      old_position = old_position_at(header, last_open);
      if (old_position) name_end = last_open;
    }
    // The end of the name is sought in the escaped text and the escapes are undone afterwards; the
    // other way round, an escaped "[" would open the tags. The copy is needed because the trimmed
    // view points into a temporary string.
    passage_.name = std::string(trim_twee_blanks(unescape(header.substr(i, name_end - i))));
    if (passage_.name.size() > kMaxNameBytes) passage_.name = std::string(first_characters(passage_.name, kMaxNameBytes));
    if (passage_.name.empty()) problem(TweeProblemKind::MalformedHeader, at + ": a passage header without a name");
    i = name_end;

    if (i < header.size() && header[i] == '[') {
      const std::size_t close = find_unescaped(header, i + 1, "]");
      // Without a closing "]" all the rest of the header is read as tags, so nothing remains for
      // metadata or a position.
      const std::size_t tags_end = close == std::string_view::npos ? header.size() : close;
      if (close == std::string_view::npos) {
        problem(TweeProblemKind::MalformedHeader, at + ": the tags of " + quoted_name(passage_.name) + " are not closed by \"]\"");
      }
      read_tags(header.substr(i + 1, tags_end - i - 1));
      i = close == std::string_view::npos ? header.size() : close + 1;
      while (i < header.size() && is_blank(header[i])) ++i;
    }

    if (i < header.size() && header[i] == '{') {
      read_metadata(trim_twee_blanks(header.substr(i)));
      i = header.size();
    } else if (i < header.size() && header[i] == '<') {
      // Both "Cave <600,400>" and "Cave [dark] <600,400>" come here: in the first, name_end was
      // set back to the "<", so i stands on it and the position is read again.
      old_position = old_position_at(header, i);
      if (!old_position) {
        problem(TweeProblemKind::MalformedMetadata,
                at + ": the position of " + quoted_name(passage_.name) + " is not \"<x,y>\"; left out");
      }
      i = header.size();
    } else if (old_position) {
      i = header.size();
    }
    // The test matters: assigning an empty old_position would wipe out the position that
    // read_metadata has just stored.
    if (old_position) passage_.position = old_position;
    if (!trim_twee_blanks(header.substr(i)).empty()) {
      problem(TweeProblemKind::MalformedHeader,
              at + ": the header of " + quoted_name(passage_.name) + " ends in text that is neither tags nor metadata; left out");
    }
  }

  void read_tags(std::string_view tags) {
    PassageTags kept(passage_.tags);
    std::size_t i = 0;
    while (i < tags.size()) {
      while (i < tags.size() && is_blank(tags[i])) ++i;
      std::size_t end = i;
      while (end < tags.size() && !is_blank(tags[end])) end += tags[end] == '\\' && end + 1 < tags.size() ? 2 : 1;
      // Only the part a keyword can hold is unescaped (an escape takes two bytes at most).
      if (end > i) kept.add(unescape(tags.substr(i, std::min(end - i, 8 * kMaxTagCharacters))));
      i = end;
    }
    // One problem for the passage with the number of tags left out, however many there are.
    if (kept.left_out() > 0) {
      problem(TweeProblemKind::DocumentFull, passage_.where + ": " + std::to_string(kept.left_out()) +
                                                 " tags of " + quoted_name(passage_.name) +
                                                 " beyond the 32,767 a document can hold as keywords are left out");
    }
  }

  // Tries the plain reading first and builds a JSON value only for other shapes. A missing
  // "position" is no problem; one that cannot be read is reported and leaves the passage without a
  // position.
  void read_metadata(std::string_view text) {
    if (const auto plain = plain_metadata(text)) {
      if (!*plain) return;
      if (const std::optional<TweePosition> parsed = read_position(**plain)) {
        passage_.position = parsed;
      } else {
        problem(TweeProblemKind::MalformedMetadata,
                passage_.where + ": the position of " + quoted_name(passage_.name) + " is not \"x,y\"; left out");
      }
      return;
    }
    // The false turns exceptions off, so text that is not JSON comes back as a discarded value,
    // tested next.
    const nlohmann::json metadata = nlohmann::json::parse(text, nullptr, false);
    if (metadata.is_discarded() || !metadata.is_object()) {
      problem(TweeProblemKind::MalformedMetadata,
              passage_.where + ": the metadata of " + quoted_name(passage_.name) + " is not a JSON object; left out");
      return;
    }
    const auto position = metadata.find("position");
    if (position == metadata.end()) return;
    std::optional<TweePosition> parsed;
    // The type is tested first because get_ref throws on a value that is not a string. A number or
    // an array leaves parsed empty and is reported like an unreadable string.
    if (position->is_string()) parsed = read_position(position->get_ref<const std::string&>());
    if (!parsed) {
      problem(TweeProblemKind::MalformedMetadata,
              passage_.where + ": the position of " + quoted_name(passage_.name) + " is not \"x,y\"; left out");
      return;
    }
    passage_.position = parsed;
  }

  void append_content(std::string_view line) {
    std::size_t slashes = 0;
    while (slashes < line.size() && line[slashes] == '\\') ++slashes;
    // One backslash is dropped when the leading backslashes run straight into "::". So "\::" gives
    // the text "::" and "\\::" gives "\::"; other lines keep their backslashes.
    if (slashes > 0 && line.substr(slashes, 2) == "::") line.remove_prefix(1);
    passage_.text.append(line);
    passage_.text += '\n';
  }

  // Does nothing while no passage is open, so read can call it at the first header and at the end
  // of a file without one. Blanks and line ends at the end of the text are dropped, those at its
  // start kept.
  void finish_passage() {
    if (!in_passage_) return;
    while (!passage_.text.empty() && is_space(passage_.text.back())) passage_.text.pop_back();
    story_.passages.push_back(std::move(passage_));
    in_passage_ = false;
  }

  std::string file_;
  TweeStory& story_;
  // True from start_passage to finish_passage; passage_ has meaning only in between, as its
  // contents are moved out at the end.
  bool in_passage_ = false;
  TweePassage passage_;
};

// Only s is folded, and only its ASCII letters, so the suffix must be given in lower case.
bool ends_with_ignoring_case(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  s = s.substr(s.size() - suffix.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// Looks for "::" at the start of the bytes or right after a line end, the places where
// TweeFileReader::read sees a header.
bool has_header_line(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (bytes.substr(0, 2) == "::") return true;
  for (std::size_t at = bytes.find("::"); at != std::string_view::npos; at = bytes.find("::", at + 1)) {
    if (at > 0 && (bytes[at - 1] == '\n' || bytes[at - 1] == '\r')) return true;
  }
  return false;
}

// Splits link content at the separators, in the order of precedence.
void split_link(std::string_view content, LinkMarkup& link) {
  // For the right arrow and the bar the last one splits, for the left arrow the first: "a->b->c"
  // has the text "a->b" and the target "c", while "a<-b<-c" has the target "a" and the text
  // "b<-c".
  if (const std::size_t arrow = content.rfind("->"); arrow != std::string_view::npos) {
    link.text = content.substr(0, arrow);
    link.target = content.substr(arrow + 2);
  } else if (const std::size_t back = content.find("<-"); back != std::string_view::npos) {
    link.target = content.substr(0, back);
    link.text = content.substr(back + 2);
  } else if (const std::size_t bar = content.rfind('|'); bar != std::string_view::npos) {
    link.text = content.substr(0, bar);
    link.target = content.substr(bar + 1);
  } else {
    link.text = content;
    link.target = content;
  }
}

}  // namespace

void read_twee(std::string_view bytes, std::string_view file_name, TweeStory& story) {
  TweeFileReader(file_name, story).read(bytes);
}

void read_story_file(std::string_view bytes, std::string_view file_name, TweeStory& story) {
  // The file's ending decides first. Under any other name the story tag means HTML only if no line
  // is a Twee header, so a Twee passage that quotes the tag is still read as Twee.
  const bool html = ends_with_ignoring_case(file_name, ".html") || ends_with_ignoring_case(file_name, ".htm") ||
                    (bytes.find("<tw-storydata") != std::string_view::npos && !has_header_line(bytes));
  // Plain ASCII is valid UTF-8 already and skips the full check. The cast is needed because char
  // may be signed, which would make bytes from 0x80 up negative.
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  if (!ascii && !is_valid_utf8(bytes)) {
    story.problems.push_back({TweeProblemKind::NotUtf8, std::string(file_name) +
                                                            ": not UTF-8 text; bytes that are not UTF-8 are read as "
                                                            "Windows-1252 characters"});
  }
  if (html) {
    read_twine_html(bytes, file_name, story);
  } else {
    read_twee(bytes, file_name, story);
  }
}

PassageMarkup find_links(std::string_view text) {
  // Every search stays inside the line and starts where the last one ended, so a text full
  // of brackets is still read in one pass.
  PassageMarkup markup;
  for (std::size_t line_start = 0; line_start <= text.size();) {
    std::size_t line_end = text.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = text.size();
    const std::string_view line = text.substr(line_start, line_end - line_start);
    for (std::size_t at = line.find("[["); at != std::string_view::npos;) {
      // The search starts behind the "[[", so close is at least at + 2: the close - 2 below cannot
      // wrap round, and rfind finds at least the "[[" at `at`.
      const std::size_t close = line.find("]]", at + 2);
      if (close == std::string_view::npos) {
        markup.unclosed.push_back(line_start + at);  // a later "[[" on the line is not closed either
        break;
      }
      // The last "[[" before the "]]" opens the link; the brackets before it are text.
      const std::size_t open = line.rfind("[[", close - 2);
      LinkMarkup link;
      // Offsets count from the start of the whole text, with end just past the "]]". In "[[a
      // [[b]]" close is 7 and open is 4, so the link spans 4 to 9 and its content is "b".
      link.begin = line_start + open;
      link.end = line_start + close + 2;
      split_link(line.substr(open + 2, close - open - 2), link);
      markup.links.push_back(link);
      at = line.find("[[", close + 2);
    }
    // Past the last line this is text.size() + 1, which ends the loop; an empty text still gets
    // its one empty line.
    line_start = line_end + 1;
  }
  return markup;
}

std::string link_markup(std::string_view text, std::string_view target) {
  // The short form would be split again by split_link if the name held a separator. So "a|b"
  // linked under its own name is written "[[a|b->a|b]]", where the arrow takes precedence over the
  // bar.
  const bool plain = text == target && target.find("->") == std::string_view::npos &&
                     target.find("<-") == std::string_view::npos && target.find('|') == std::string_view::npos;
  std::string out = "[[";
  if (plain) {
    out.append(target);
  } else {
    out.append(text);
    out += "->";
    out.append(target);
  }
  out += "]]";
  return out;
}

// Splits at the first comma and needs a whole number text on each side: "600, 400" is read,
// "1,2,3" is not, because "2,3" is no number.
std::optional<TweePosition> read_position(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<double> x = parse_number(text.substr(0, comma));
  const std::optional<double> y = parse_number(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return TweePosition{*x, *y};
}

// Cuts between characters, not inside a UTF-8 sequence: two characters of "aéb" are three bytes,
// as the loop stops at "b", the third byte that begins a character. The result is a view into
// text.
std::string_view first_characters(std::string_view text, std::size_t characters) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    // A character begins at every byte that does not continue a UTF-8 sequence.
    if ((static_cast<uint8_t>(text[at]) & 0xC0) != 0x80 && seen++ == characters) break;
  }
  return text.substr(0, at);
}

std::string quoted_name(std::string_view name) {
  const std::string_view shown = first_characters(name, kQuotedNameCharacters);
  std::string quoted(1, '"');
  quoted += shown;
  // Equal sizes mean nothing was cut off. Otherwise the name is shown shortened, with its full
  // length counted by the same rule as in first_characters.
  if (shown.size() == name.size()) return quoted += '"';
  const auto characters = static_cast<std::size_t>(
      std::count_if(name.begin(), name.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
  quoted += "...\" (";
  quoted += std::to_string(characters);
  return quoted += " characters)";
}

std::string_view trim_twee_blanks(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

void PassageTags::add(std::string_view tag) {
  // Cut before the comparison, so tags that differ only beyond the limit count as one.
  tag = first_characters(tag, kMaxTagCharacters);
  // Tested before the limit, so a repeat of a kept tag is not counted as left out even when the
  // set is full.
  if (kept_.count(std::string(tag)) > 0) return;
  if (kept_.size() >= static_cast<std::size_t>(kMaxKeywords)) {
    ++left_out_;
    return;
  }
  kept_.emplace(tag);
  tags_.emplace_back(tag);
}

// The counterpart of unescape: "a[1]" becomes "a\[1\]", which find_unescaped passes over and
// unescape turns back. The backslash is escaped as well, or one already in the name would be lost
// on reading.
std::string escape_twee_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\\' || c == '[' || c == ']' || c == '{' || c == '}') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace qm

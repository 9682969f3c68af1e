// Published Twine 2 HTML. Only the story data element is read, with a small tag scanner: the
// page around it (the story format's engine, often hundreds of kilobytes of script) is never
// parsed, and every search is bounded by the end of the element that holds it.
#include "export/twine_html.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <vector>
#include <nlohmann/json.hpp>

#include "store/character_sets.h"

namespace qm {

namespace {

// Finds the story data element with a case-blind search, then walks its body from one "<" to the
// next, reading each start tag into a name and decoded attributes and cutting out the content of
// passages, styles and scripts. Passages wait in a local list while pids, tag colours, style and
// script text are gathered: the passages made from the story's attributes go into the shared story
// first, and the start passage can be named only when the pids are known. Problems go straight
// into that same story. The entity decoder at the end serves attribute values and passage texts
// alike.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The first place at or after `from` where needle (lower case) stands, ignoring ASCII case.
std::size_t find_ignoring_case(std::string_view haystack, std::string_view needle, std::size_t from) {
  // Past the end, the start iterator would point outside the text. A `from` equal to the size is
  // allowed and finds nothing, so a caller may pass the end of an unclosed tag.
  if (from > haystack.size()) return std::string_view::npos;
  const auto found = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from), haystack.end(), needle.begin(),
                                 needle.end(), [](char a, char b) { return lower(a) == b; });
  return found == haystack.end() ? std::string_view::npos : static_cast<std::size_t>(found - haystack.begin());
}

struct Tag {
  std::string name;  // lower case
  std::map<std::string, std::string> attributes;  // lower-case names, values decoded
  std::size_t end = 0;  // just past ">", or the end of the text when the tag is not closed
  bool closed = false;
};

// Reads the start tag whose "<" is at `at`.
Tag read_tag(std::string_view html, std::size_t at) {
  Tag tag;
  // The name ends at a blank, ">" or "/". An end tag such as "</style>" therefore gets an empty
  // name and matches none of the elements read() asks for.
  std::size_t i = at + 1;
  while (i < html.size() && !is_space(html[i]) && html[i] != '>' && html[i] != '/') tag.name += lower(html[i++]);
  while (i < html.size()) {
    while (i < html.size() && (is_space(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size()) break;
    if (html[i] == '>') {
      tag.end = i + 1;
      tag.closed = true;
      return tag;
    }
    std::string name;
    while (i < html.size() && !is_space(html[i]) && html[i] != '=' && html[i] != '>' && html[i] != '/') {
      name += lower(html[i++]);
    }
    while (i < html.size() && is_space(html[i])) ++i;
    // Stays empty for an attribute without "=", which attribute() then reports just like a missing
    // one.
    std::string value;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && is_space(html[i])) ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i++];
        // A ">" between the quotes belongs to the value and does not end the tag. Without a
        // closing quote the value takes the rest of the text, the loop ends and the tag stays
        // unclosed.
        const std::size_t close = html.find(quote, i);
        const std::size_t stop = close == std::string_view::npos ? html.size() : close;
        value = decode_html_entities(html.substr(i, stop - i));
        i = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        // An unquoted value ends at a blank or ">" but not at "/", so a value like a/b stays
        // whole.
        const std::size_t start = i;
        while (i < html.size() && !is_space(html[i]) && html[i] != '>') ++i;
        value = decode_html_entities(html.substr(start, i - start));
      }
    }
    if (name.empty()) {
      ++i;  // a stray character such as "=": step over it
      continue;
    }
    // emplace() keeps the first of two attributes with the same name, as HTML does.
    tag.attributes.emplace(std::move(name), std::move(value));
  }
  tag.end = html.size();
  return tag;
}

std::string attribute(const Tag& tag, const std::string& name) {
  const auto found = tag.attributes.find(name);
  return found == tag.attributes.end() ? std::string() : found->second;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The tags of a passage, and how many were left out (see PassageTags).
std::vector<std::string> split_tags(std::string_view tags, int& left_out) {
  std::vector<std::string> out;
  // Writes into `out` by reference, so `out` has to be declared first.
  PassageTags kept(out);
  std::size_t i = 0;
  while (i < tags.size()) {
    while (i < tags.size() && is_space(tags[i])) ++i;
    const std::size_t start = i;
    while (i < tags.size() && !is_space(tags[i])) ++i;
    if (i > start) kept.add(tags.substr(start, i - start));
  }
  left_out = kept.left_out();
  return out;
}

// Keeps a reference to the caller's story, which must outlive the reader, and its own copy of the
// file name for messages.
class HtmlStoryReader {
 public:
  HtmlStoryReader(std::string_view file_name, TweeStory& story) : file_(file_name), story_(story) {}

  void read(std::string_view html) {
    const std::size_t open = find_element(html, "<tw-storydata", 0);
    if (open == std::string_view::npos) {
      problem(file_ + ": no <tw-storydata> element: this is not a published Twine 2 story");
      return;
    }
    const Tag story = read_tag(html, open);
    // Searching from the end of the start tag keeps an attribute value that contains the end tag's
    // text from closing the element.
    std::size_t close = find_ignoring_case(html, "</tw-storydata", story.end);
    if (!story.closed || close == std::string_view::npos) {
      problem(file_ + ": the <tw-storydata> element is not closed; read to the end of the file");
      close = html.size();
    }
    // From here on tag ends and `at` count from the start of the body, while story.end counts from
    // the start of the page; the two must not be mixed.
    const std::string_view body = html.substr(story.end, close - story.end);

    std::vector<TweePassage> passages;
    std::map<std::string, std::string> passage_by_pid;
    std::string stylesheet;
    std::string script;
    nlohmann::ordered_json tag_colours = nlohmann::ordered_json::object();
    for (std::size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at + 1)) {
      const Tag tag = read_tag(body, at);
      if (tag.name == "tw-passagedata") {
        const std::string_view text = element_text(body, tag, "</tw-passagedata", "<tw-passagedata>", at);
        TweePassage passage;
        passage.name = attribute(tag, "name");
        if (passage.name.size() > kMaxNameBytes) passage.name = std::string(first_characters(passage.name, kMaxNameBytes));
        passage.where = file_;
        int tags_left_out = 0;
        passage.tags = split_tags(attribute(tag, "tags"), tags_left_out);
        if (tags_left_out > 0) {
          story_.problems.push_back({TweeProblemKind::DocumentFull,
                                     file_ + ": " + std::to_string(tags_left_out) + " tags of " +
                                         quoted_name(passage.name) +
                                         " beyond the 32,767 a document can hold as keywords are left out"});
        }
        const std::string position = attribute(tag, "position");
        if (!position.empty()) {
          passage.position = read_position(position);
          if (!passage.position) {
            story_.problems.push_back({TweeProblemKind::MalformedMetadata,
                                       file_ + ": the position of " + quoted_name(passage.name) + " is not \"x,y\"; left out"});
          }
        }
        // Decoding comes before trimming, so a trailing blank written as a reference, such as
        // "&#10;", is cut too. A no-break space stays, since is_space() does not count it.
        passage.text = decode_html_entities(text);
        while (!passage.text.empty() && is_space(passage.text.back())) passage.text.pop_back();
        // Reported, yet the passage is still kept with its empty name.
        if (passage.name.empty()) problem(file_ + ": a <tw-passagedata> element without a name");
        // Has to run before the move below empties the passage. The first passage with a pid wins;
        // one without a pid is filed under the empty key, which is not looked up because an empty
        // start node is skipped.
        passage_by_pid.emplace(attribute(tag, "pid"), passage.name);
        passages.push_back(std::move(passage));
      } else if (tag.name == "style") {
        stylesheet += trimmed(element_text(body, tag, "</style", "<style>", at));
      } else if (tag.name == "script") {
        script += trimmed(element_text(body, tag, "</script", "<script>", at));
      } else if (tag.name == "tw-tag") {
        const std::string name = attribute(tag, "name");
        if (!name.empty()) tag_colours[name] = attribute(tag, "color");
      }
      // Goes on after the start tag, so a "<" inside an attribute value is not read as a tag. For
      // an element whose content was taken, `at` already stands at its end tag, further on, and
      // max() keeps it there.
      at = std::max(at, tag.end == 0 ? at : tag.end - 1);
    }

    const std::string title = attribute(story, "name");
    if (!title.empty()) add_special("StoryTitle", {}, title);
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    for (const char* key : {"ifid", "format", "format-version"}) {
      const std::string value = attribute(story, key);
      if (!value.empty()) data[key] = value;
    }
    const std::string start_node = attribute(story, "startnode");
    if (!start_node.empty()) {
      const auto start = passage_by_pid.find(start_node);
      if (start != passage_by_pid.end()) {
        data["start"] = start->second;
      } else {
        story_.problems.push_back(
            {TweeProblemKind::MissingStart, file_ + ": the start node " + quoted_name(start_node) + " is no passage's"});
      }
    }
    if (!tag_colours.empty()) data["tag-colors"] = tag_colours;
    const std::string zoom = attribute(story, "zoom");
    double zoom_value = 0;
    const auto [end, error] = std::from_chars(zoom.data(), zoom.data() + zoom.size(), zoom_value);
    // The whole value must be a number: "1.5x" stops before the end and is left out. from_chars()
    // also accepts "inf" and "nan", which JSON cannot hold, hence the isfinite() test.
    if (!zoom.empty() && error == std::errc() && end == zoom.data() + zoom.size() && std::isfinite(zoom_value)) {
      data["zoom"] = zoom_value;
    }
    // The replace handler puts U+FFFD for bytes that are not UTF-8; with the default handler
    // dump() would throw on them.
    add_special("StoryData", {}, data.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    if (!stylesheet.empty()) add_special("Story Stylesheet", {"stylesheet"}, stylesheet);
    if (!script.empty()) add_special("Story JavaScript", {"script"}, script);
    for (TweePassage& passage : passages) story_.passages.push_back(std::move(passage));
  }

 private:
  void problem(std::string message) { story_.problems.push_back({TweeProblemKind::MalformedHtml, std::move(message)}); }

  // The first start tag `<name` (followed by a blank, ">" or "/") at or after `from`.
  static std::size_t find_element(std::string_view html, std::string_view open, std::size_t from) {
    for (std::size_t at = find_ignoring_case(html, open, from); at != std::string_view::npos;
         at = find_ignoring_case(html, open, at + 1)) {
      // The character after the name decides, so "<tw-storydatabase" is passed over and the search
      // goes on one byte later.
      const std::size_t after = at + open.size();
      if (after >= html.size() || is_space(html[after]) || html[after] == '>' || html[after] == '/') return at;
    }
    return std::string_view::npos;
  }

  // The element's content from the end of its start tag to its end tag, or to the end of the
  // body when it has none (reported). `at` moves to the end tag so the scan goes on after it.
  std::string_view element_text(std::string_view body, const Tag& tag, std::string_view end_tag,
                                std::string_view shown, std::size_t& at) {
    std::size_t close = find_ignoring_case(body, end_tag, tag.end);
    if (!tag.closed || close == std::string_view::npos) {
      problem(file_ + ": a " + std::string(shown) + " element is not closed; read to the end of the story");
      close = body.size();
    }
    const std::size_t start = std::min(tag.end, close);
    // Moving past the content matters most for scripts and styles, where a "<" would otherwise be
    // read as the start of a tag.
    at = close;
    return body.substr(start, close - start);
  }

  void add_special(std::string name, std::vector<std::string> tags, std::string text) {
    TweePassage passage;
    passage.name = std::move(name);
    passage.tags = std::move(tags);
    passage.text = std::move(text);
    passage.where = file_;
    story_.passages.push_back(std::move(passage));
  }

  std::string file_;
  TweeStory& story_;
};

}  // namespace

void read_twine_html(std::string_view bytes, std::string_view file_name, TweeStory& story) {
  HtmlStoryReader(file_name, story).read(bytes);
}

// Makes a single pass and does not read its own output again, so "&amp;lt;" gives the text "&lt;"
// and not "<".
std::string decode_html_entities(std::string_view text) {
  static const std::pair<std::string_view, std::string_view> kNamed[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    i = amp;
    // A reference is short; a ";" further on belongs to something else.
    const std::size_t near = text.substr(amp + 1, 10).find(';');
    // `near` counts from the byte after "&", so it is shifted back to an offset of the text, and
    // npos is passed on unshifted. In "a &lt; b" the "&" is at 2 and near is 2, which puts the ";"
    // at 5 and leaves the two bytes "lt" as the name.
    const std::size_t semicolon = near == std::string_view::npos ? near : amp + 1 + near;
    if (semicolon == std::string_view::npos) {
      out += '&';
      ++i;
      continue;
    }
    const std::string_view name = text.substr(amp + 1, semicolon - amp - 1);
    bool decoded = false;
    if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      // Drops "#x" or "#": "#x41" leaves "41", read in base 16 as 65, and "#65" leaves "65", so
      // both give "A".
      const std::string_view digits = name.substr(hex ? 2 : 1);
      uint32_t code = 0;
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      // The digits must be used up to the last one. "&#12z;" and "&#x;" fail here and stay as
      // text, while a well-formed number that names no character counts as decoded and becomes
      // U+FFFD.
      if (!digits.empty() && end == digits.data() + digits.size()) {
        const bool valid = error == std::errc() && code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        append_utf8(out, valid ? static_cast<char32_t>(code) : char32_t{0xFFFD});
        decoded = true;
      }
    } else {
      for (const auto& [entity, character] : kNamed) {
        if (name == entity) {
          out.append(character);
          decoded = true;
          break;
        }
      }
    }
    if (decoded) {
      i = semicolon + 1;
    } else {
      // Only the "&" is written and the scan resumes right after it, because a real reference may
      // follow before the same ";". In "& &amp;" the first try sees the name " &amp" and fails,
      // then the second "&" is decoded, giving "& &".
      out += '&';
      ++i;
    }
  }
  return out;
}

}  // namespace qm

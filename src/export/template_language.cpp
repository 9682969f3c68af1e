// The template processor. A template is split once into chunks; a page is then one pass over
// them, in which a false condition or an "else" skips forward to the section's own "else" or
// "endif" by counting the "if" and "endif" tags it passes.
//
// Invariants of a pass:
//  - open_sections counts the sections whose "if" was passed and whose "endif" was not;
//  - a skip never goes backwards, so every chunk is looked at a bounded number of times and
//    any template ends, closed or not;
//  - a single tag's output is cut to the 256-byte buffer it is built in (255 characters);
//    the URL keywords give nothing instead of a cut URL.
#include "export/template_language.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "export/html_export.h"
#include "store/character_sets.h"

namespace qm {

namespace {

constexpr std::size_t kTagLimit = 255;        // longest tag, circumflexes included
constexpr std::size_t kOutputLimit = 255;     // a tag's output buffer, without its terminator
// A longer argument is dropped whole by read_tag_body, not cut, so the tag is then handled as if
// it had none.
constexpr std::size_t kArgumentLimit = 1024;  // longest argument kept
constexpr std::size_t kOperandLimit = 1023;   // a condition operand's buffer
// Bounds the recursion from condition through evaluate and back that nested "not" tags cause; a
// condition any deeper counts as false.
constexpr int kConditionDepthLimit = 64;
// Also what ends the walk up the parent fields when a damaged tree loops without coming back to
// the page.
constexpr int kAncestorLimit = 16;

constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct TemplateKeywordName {
  std::string_view name;
  TemplateKeyword keyword;
};

// Names are in lower case because the callers lower a name before the lookup. Where two names
// share a keyword, the first is the one Template::dump prints, so order matters for the two
// previous-sibling spellings. The array size must follow the number of entries.
constexpr std::array<TemplateKeywordName, 37> kKeywordNames = {{
    {"text", TemplateKeyword::Text},
    {"title", TemplateKeyword::Title},
    {"doctitle", TemplateKeyword::DocTitle},
    {"root", TemplateKeyword::Root},
    {"basiclinks", TemplateKeyword::BasicLinks},
    {"childlinks", TemplateKeyword::ChildLinks},
    {"ancestors", TemplateKeyword::Ancestors},
    {"version", TemplateKeyword::Version},
    {"comment", TemplateKeyword::Comment},
    {"url", TemplateKeyword::Url},
    {"exists", TemplateKeyword::Exists},
    {"host", TemplateKeyword::Host},
    {"path", TemplateKeyword::Path},
    {"file", TemplateKeyword::File},
    {"coverurl", TemplateKeyword::CoverUrl},
    {"parenturl", TemplateKeyword::ParentUrl},
    {"childurl", TemplateKeyword::ChildUrl},
    {"previoussiblingurl", TemplateKeyword::PreviousSiblingUrl},
    {"prevsiblingurl", TemplateKeyword::PreviousSiblingUrl},
    {"nextsiblingurl", TemplateKeyword::NextSiblingUrl},
    {"nexturl", TemplateKeyword::NextUrl},
    {"previousurl", TemplateKeyword::PreviousUrl},
    {"today", TemplateKeyword::Today},
    {"created", TemplateKeyword::Created},
    {"lastmodified", TemplateKeyword::LastModified},
    {"creator", TemplateKeyword::Creator},
    {"sectionnumber", TemplateKeyword::SectionNumber},
    {"if", TemplateKeyword::If},
    {"else", TemplateKeyword::Else},
    {"endif", TemplateKeyword::Endif},
    {"equal", TemplateKeyword::Equal},
    {"contains", TemplateKeyword::Contains},
    {"beginswith", TemplateKeyword::BeginsWith},
    {"endswith", TemplateKeyword::EndsWith},
    {"not", TemplateKeyword::Not},
    {"days", TemplateKeyword::Days},
    {"", TemplateKeyword::None},
}};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_quote(char c) { return c == '"' || c == '\''; }

// Changes only A to Z, whatever the locale; bytes above 127 in stored titles pass through
// unchanged, so comparisons ignore case for ASCII letters only.
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower_ascii);
  return out;
}

// The result is a view into the caller's characters and must not outlive them.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Removes one layer only; the size test keeps a lone quote, which would otherwise count as both
// ends of a pair.
std::string_view strip_pair(std::string_view text, char quote) {
  if (text.size() >= 2 && text.front() == quote && text.back() == quote) return text.substr(1, text.size() - 2);
  return text;
}

// Both ends must be the same quote character, so text that opens with one kind and ends with the
// other is left alone.
std::string_view strip_any_quote_pair(std::string_view text) {
  if (text.size() >= 2 && is_quote(text.front()) && text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

bool contains_ignoring_case(std::string_view text, std::string_view part) {
  // An empty part is found in any text, so a "contains" condition with an empty second operand
  // holds.
  if (part.empty()) return true;
  if (part.size() > text.size()) return false;
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (equal_ignoring_case(text.substr(at, part.size()), part)) return true;
  }
  return false;
}

std::string cut(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// Leading decimal digits as the run-time library reads a number: blanks, a sign, digits;
// anything else ends it, and no digits read as 0. The value wraps at 32 bits.
uint32_t read_number(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  bool negative = false;
  // At most one sign is taken: "-5" gives 4294967291, which is -5 when read as signed, while "--5"
  // stops at the second sign and gives 0.
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  uint32_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10u + static_cast<uint32_t>(text[at] - '0');
  }
  return negative ? 0u - value : value;
}

}  // namespace

// The match is exact, so the caller must have lowered and trimmed the name. An unknown name gives
// None, which makes a tag plain copied text and a condition false.
TemplateKeyword template_keyword(std::string_view name) {
  if (name.empty()) return TemplateKeyword::None;
  for (const TemplateKeywordName& entry : kKeywordNames) {
    if (entry.name == name) return entry.keyword;
  }
  return TemplateKeyword::None;
}

// Splits at the first "(" and the last ")", so inner parentheses stay in the argument:
// "if(not(exists(child)))" gives the name "if" and the argument "not(exists(child))". Anything
// after the last ")" is ignored, and without both parentheses the whole body is the name.
TagBody read_tag_body(std::string_view body) {
  TagBody tag;
  std::string_view name = body;
  const std::size_t open = body.find('(');
  const std::size_t close = body.rfind(')');
  if (open != std::string_view::npos && close != std::string_view::npos) {
    name = body.substr(0, open);
    // The comparison covers a ")" that stands before the "(", where the subtraction would wrap;
    // the argument is then empty.
    std::string_view argument = close > open ? body.substr(open + 1, close - open - 1) : std::string_view{};
    while (!argument.empty() && is_blank(argument.front())) argument.remove_prefix(1);
    if (argument.size() <= kArgumentLimit) tag.argument = std::string(argument);
  }
  // The lowered copy needs a variable of its own because the views below point into it until the
  // name is copied out.
  std::string lower = lowered(name);
  std::string_view stripped = trim_blanks(lower);
  // Double quotes go first, then single ones, so a name in single quotes inside double quotes
  // loses both layers, but the reverse nesting keeps its double quotes.
  stripped = strip_pair(stripped, '"');
  stripped = strip_pair(stripped, '\'');
  tag.name = std::string(stripped);
  return tag;
}

// Splits at commas outside a leading quoted part. Empty places are kept, because callers go by
// position: "a,,b" gives three arguments and "a," gives two, the last one empty. Only an empty
// string gives no arguments at all.
std::vector<std::string> split_arguments(std::string_view argument) {
  std::vector<std::string> arguments;
  if (argument.empty()) return arguments;
  std::size_t at = 0;
  while (true) {
    while (at < argument.size() && is_blank(argument[at])) ++at;
    std::string value;
    if (at < argument.size() && is_quote(argument[at])) {
      const char quote = argument[at];
      const std::size_t closing = argument.find(quote, at + 1);
      // A quote that is never closed takes the rest of the text, commas included, as the last
      // argument.
      if (closing == std::string_view::npos) {
        value = std::string(argument.substr(at + 1));
        at = argument.size();
      } else {
        value = std::string(argument.substr(at + 1, closing - at - 1));
        // A space takes the place of the closing quote, and what follows up to the comma is
        // appended to it: "Home"x gives Home x. Operands are trimmed again later, but list markup
        // keeps this space.
        value += ' ';
        at = closing + 1;
      }
    }
    // Searching from behind the closing quote is what keeps commas inside the quotes from
    // splitting the argument.
    const std::size_t comma = std::min(argument.find(',', at), argument.size());
    value.append(argument.substr(at, comma - at));
    arguments.push_back(std::move(value));
    if (comma == argument.size()) break;
    at = comma + 1;
  }
  return arguments;
}

// Cuts the text into chunks that follow each other without gap or overlap. Plain and copied chunks
// are only offsets into bytes_, so bytes_ must stay unchanged as long as the chunks are used.
Template::Template(std::string bytes) : bytes_(std::move(bytes)) {
  // Reads the member, since the parameter of nearly the same name has already been moved from.
  const std::string_view text = bytes_;
  const std::size_t n = text.size();
  std::size_t at = 0;
  while (at < n) {
    TemplateChunk chunk;
    chunk.start = at;
    if (text[at] != '^') {
      const std::size_t end = std::min(text.find('^', at), n);
      chunk.length = end - at;
      chunks_.push_back(std::move(chunk));
      at = end;
      continue;
    }
    // A tag: up to the next circumflex outside quotes and parentheses.
    std::size_t scan = at + 1;
    bool closed = false;
    while (scan < n) {
      const char c = text[scan];
      if (is_quote(c)) {
        // A circumflex or parenthesis between quotes does not count. With no matching quote the
        // scan runs to the end of the template, which leaves the tag unclosed and copies the rest
        // as text.
        const std::size_t match = text.find(c, scan + 1);
        scan = match == std::string_view::npos ? n : match + 1;
      } else if (c == '(') {
        // Only the nesting of parentheses counts in here, not quotes or circumflexes, so
        // ^if(^exists(child)^)^ is one tag whose argument is ^exists(child)^; condition removes
        // the inner circumflexes later.
        int depth = 1;
        ++scan;
        while (scan < n && depth > 0) {
          if (text[scan] == '(') ++depth;
          if (text[scan] == ')') --depth;
          ++scan;
        }
      } else if (c == '^') {
        closed = true;
        break;
      } else {
        ++scan;
      }
    }
    const std::size_t end = closed ? scan + 1 : n;
    chunk.length = end - at;
    // Two circumflexes in a row are the way to write a single one on the page.
    if (closed && chunk.length == 2) {
      chunk.kind = TemplateChunk::Kind::Caret;
    } else if (!closed || chunk.length > kTagLimit) {
      // An unclosed or overlong tag goes to the page as it was written, circumflexes included, and
      // so does a tag with an unknown name below.
      chunk.kind = TemplateChunk::Kind::Copied;
    } else {
      // The length less 2 leaves out the opening and the closing circumflex.
      TagBody body = read_tag_body(text.substr(at + 1, chunk.length - 2));
      chunk.keyword = template_keyword(body.name);
      if (chunk.keyword == TemplateKeyword::None) {
        chunk.kind = TemplateChunk::Kind::Copied;
      } else {
        chunk.kind = TemplateChunk::Kind::Keyword;
        chunk.argument = std::move(body.argument);
      }
    }
    chunks_.push_back(std::move(chunk));
    // The end lies at least one character past the start, so the loop moves on for any input.
    at = end;
  }
}

// Writes one line per chunk: the length of plain text, the full text of a copied tag, and the
// keyword with its argument for a recognised one.
std::string Template::dump() const {
  std::string out;
  for (const TemplateChunk& chunk : chunks_) {
    switch (chunk.kind) {
      case TemplateChunk::Kind::Plain:
        out += "plain " + std::to_string(chunk.length);
        break;
      case TemplateChunk::Kind::Caret:
        out += "caret";
        break;
      case TemplateChunk::Kind::Copied:
        out += "copied " + std::string(text_of(chunk));
        break;
      case TemplateChunk::Kind::Keyword: {
        std::string_view name;
        for (const TemplateKeywordName& entry : kKeywordNames) {
          if (entry.keyword == chunk.keyword) {
            name = entry.name;
            break;
          }
        }
        out += "keyword " + std::string(name) + "(" + chunk.argument + ")";
        break;
      }
    }
    out += '\n';
  }
  return out;
}

// Next starts out as the top space and previous as -1, and those values stay for spaces that no
// child list reaches. The constructor then overwrites both for each space in the numbered order.
ContainmentOrder::ContainmentOrder(const SpaceStore& spaces)
    : spaces_(spaces),
      next_(static_cast<std::size_t>(spaces.count()), spaces.root_index()),
      previous_(static_cast<std::size_t>(spaces.count()), -1),
      numbers_(spaces) {
  const std::vector<int16_t>& order = numbers_.in_order();
  if (order.empty()) return;
  for (std::size_t i = 0; i < order.size(); ++i) {
    previous_[order[i]] = i == 0 ? int16_t{-1} : order[i - 1];
    // The order is a ring forwards only: after the last space comes the top space, while the top
    // space has no previous one. For the order 0, 4, 2 the next of 2 is 0 and the previous of 0 is
    // -1.
    next_[order[i]] = i + 1 < order.size() ? order[i + 1] : order.front();
  }
}

int16_t ContainmentOrder::next(int16_t index) const { return spaces_.valid(index) ? next_[index] : -1; }

int16_t ContainmentOrder::previous(int16_t index) const { return spaces_.valid(index) ? previous_[index] : -1; }

int ContainmentOrder::depth(int16_t index) const { return numbers_.depth(index); }

std::string ContainmentOrder::section_number(int16_t index, std::size_t limit) const {
  return numbers_.of(index, limit);
}

// The order and section numbers are worked out here once, so a processor has to be made after the
// last change to the tree; later changes would not show in them.
TemplateProcessor::TemplateProcessor(Document& document, const ExportOptions& options, TemplateSite& site)
    : document_(document), options_(options), site_(site), order_(document.spaces) {}

// Turns a place name into an index, ignoring case; an empty name means the page itself. The result
// may be -1, another invalid index or the top space, so callers pass it through is_none before
// using it.
int16_t TemplateProcessor::relative_space(int16_t page_space, std::string_view name) const {
  const SpaceStore& spaces = document_.spaces;
  if (!spaces.valid(page_space)) return -1;
  const std::string lower = lowered(name);
  const TreeNode& node = spaces.node_at(page_space);
  if (lower.empty() || lower == "this") return page_space;
  // A space recorded as its own parent counts as having none.
  if (lower == "parent") return node.parent == page_space ? -1 : node.parent;
  if (lower == "child") return node.first_child;
  if (lower == "nextsibling") return node.next_sibling;
  if (lower == "prevsibling" || lower == "previoussibling") return spaces.previous_sibling(page_space);
  if (lower == "next") return order_.next(page_space);
  if (lower == "previous") return order_.previous(page_space);
  if (lower == "cover") return spaces.cover_index();
  return -1;
}

// Index 0 and the top space count as no space here, so titles, URLs and "exists" treat them like a
// missing relative.
bool TemplateProcessor::is_none(int16_t index) const {
  return !document_.spaces.valid(index) || index == 0 || document_.spaces.is_root(index);
}

int16_t TemplateProcessor::related(int16_t page, std::string_view name) const {
  const int16_t index = relative_space(page, name);
  return is_none(index) ? -1 : index;
}

// A link cut short would point somewhere else, so a URL of more than 255 characters becomes empty.
// The index is checked again because the path, file and cover keywords come here without is_none.
std::string TemplateProcessor::url_within_buffer(int16_t index) {
  if (!document_.spaces.valid(index)) return {};
  std::string url = site_.page_url(index);
  return url.size() > kOutputLimit ? std::string{} : url;
}

std::string TemplateProcessor::stored_title(int16_t index) const {
  return CharacterSets::standard().to_stored(document_.spaces.title_of(index));
}

// In a condition the raw seconds are returned, so that "days" can calculate with them; on a page
// the form is day, month name, year, such as 5 Mar 2024.
std::string TemplateProcessor::date(uint32_t time, bool as_condition) {
  if (as_condition) return std::to_string(time);
  const LocalTime local = document_.services().local_time(time);
  // The clamp keeps the table index within 0 to 11 even when the month is out of range: 0 reads as
  // Jan and 13 as Dec.
  const std::string_view month = kMonthNames[static_cast<std::size_t>(std::clamp(local.month, 1, 12) - 1)];
  return std::to_string(local.day) + " " + std::string(month) + " " + std::to_string(local.year);
}

// An operand that is just a keyword name, quoted or not, stands for that keyword's output on this
// page; any other text stands for itself. Keywords get no argument here, so "title" is the page's
// title but "title(parent)" is compared as those very characters.
std::string TemplateProcessor::operand(std::string_view argument, int16_t page) {
  const std::string_view bare = trim_blanks(strip_any_quote_pair(trim_blanks(argument)));
  const TemplateKeyword keyword = template_keyword(lowered(bare));
  if (keyword != TemplateKeyword::None) return cut(evaluate(keyword, {}, page, true).output, kOperandLimit);
  return cut(std::string(strip_any_quote_pair(trim_blanks(argument))), kOperandLimit);
}

// Accepts a condition bare, between circumflexes or in quotes, and evaluates the one tag in it. An
// unknown keyword is false, so the true part of its "if" is skipped.
bool TemplateProcessor::condition(std::string_view text, int16_t page, int depth) {
  if (depth > kConditionDepthLimit) return false;
  std::string_view body = trim_blanks(text);
  if (!body.empty() && body.front() == '^') body.remove_prefix(1);
  if (!body.empty() && body.back() == '^') body.remove_suffix(1);
  body = strip_any_quote_pair(trim_blanks(body));
  const TagBody tag = read_tag_body(body);
  const TemplateKeyword keyword = template_keyword(tag.name);
  if (keyword == TemplateKeyword::None) return false;
  // The depth reaches evaluate through this member, and "not" adds 1 to it:
  // not(not(exists(child))) runs at depths 0, 1 and 2. Restoring the old value keeps one
  // evaluation from raising the depth of the next.
  const int saved = condition_depth_;
  condition_depth_ = depth;
  const bool holds = evaluate(keyword, tag.argument, page, true).holds;
  condition_depth_ = saved;
  return holds;
}

std::vector<int16_t> TemplateProcessor::list_items(TemplateKeyword keyword, int16_t page) const {
  const SpaceStore& spaces = document_.spaces;
  std::vector<int16_t> items;
  if (!spaces.valid(page)) return items;
  switch (keyword) {
    case TemplateKeyword::BasicLinks: {
      for (int16_t link : document_.links.indexes_from(spaces.record_at(page).identity())) {
        LinkRecord record;
        // A link that cannot be read is left out of the list, and the others still appear.
        if (document_.links.read(link, &record, nullptr, nullptr) != LinkReadStatus::Done) continue;
        // Only links whose anchor start is -1 are listed; a link with any other start is passed
        // over.
        if (record.anchor_start != -1) continue;
        const int16_t destination = spaces.index_of(record.destination());
        if (spaces.valid(destination)) items.push_back(destination);
      }
      break;
    }
    case TemplateKeyword::ChildLinks:
      items = spaces.children(page);
      break;
    case TemplateKeyword::Ancestors: {
      // Climbs from the parent and leaves out the top space. Coming back to the page or reaching
      // 16 entries ends the climb, so the nearest ancestors are the ones kept.
      for (int16_t at = spaces.node_at(page).parent;
           spaces.valid(at) && !spaces.is_root(at) && at != page && static_cast<int>(items.size()) < kAncestorLimit;
           at = spaces.node_at(at).parent) {
        items.push_back(at);
      }
      // The climb collected the nearest ancestor first; the list is written from the outermost
      // down.
      std::reverse(items.begin(), items.end());
      break;
    }
    default:
      break;
  }
  return items;
}

// A list that is switched off or empty writes nothing, not even its opening markup, and still
// returns true; false means that the writer failed. The list is built whole and is not held to the
// 255 characters of other tags.
bool TemplateProcessor::write_list(TemplateKeyword keyword, std::string_view argument, int16_t page, PageWriter& out) {
  if (keyword == TemplateKeyword::BasicLinks && options_.basic_links == 0) return true;
  if (keyword == TemplateKeyword::ChildLinks && options_.outline_links == 0) return true;
  const std::vector<int16_t> items = list_items(keyword, page);
  if (items.empty()) return true;
  // In order: before the list, before each item, after each item, after the list.
  std::array<std::string, 4> markup =
      keyword == TemplateKeyword::Ancestors
          ? std::array<std::string, 4>{"\n", "", ":", "\n"}
          : std::array<std::string, 4>{"\n<UL>\n", "\n     <LI>", "</LI>\n", "\n</UL>\n"};
  const std::vector<std::string> arguments = split_arguments(argument);
  for (std::size_t k = 0; k < markup.size() && k < arguments.size(); ++k) {
    // An empty argument keeps the default at its place, so ancestors(,,"/") changes only what
    // follows each item, to a slash and the space that split_arguments adds.
    if (!arguments[k].empty()) markup[k] = arguments[k];
  }
  std::string list = markup[0];
  for (int16_t item : items) {
    list += "\n" + markup[1] + "<A HREF=\"" + site_.page_url(item) + "\" >" + stored_title(item) + "</A>" + markup[2];
  }
  list += markup[3];
  return out.write(list);
}

// Gives a keyword's output together with its truth as a condition, and writes nothing itself. The
// text and list keywords have only a truth here; write_keyword sends their content to the page.
TemplateProcessor::Value TemplateProcessor::evaluate(TemplateKeyword keyword, std::string_view argument, int16_t page,
                                                     bool as_condition) {
  const SpaceStore& spaces = document_.spaces;
  const bool real = spaces.valid(page);
  auto url_of_related = [&](int16_t index) -> Value {
    if (is_none(index)) return {};
    std::string url = url_within_buffer(index);
    // Has to be read before the string is moved into the result.
    const bool written = !url.empty();
    return {std::move(url), written};
  };
  switch (keyword) {
    case TemplateKeyword::Text: {
      const bool has_text = real && spaces.record_at(page).text_length > 0 && spaces.record_at(page).text != 0;
      return {{}, has_text};
    }
    case TemplateKeyword::Title: {
      const int16_t index = related(page, argument);
      if (index < 0) return {};
      return {cut(with_entities(stored_title(index)), kOutputLimit), true};
    }
    case TemplateKeyword::DocTitle:
      return {cut(CharacterSets::standard().to_stored(spaces.document_title()), kOutputLimit), true};
    case TemplateKeyword::Root: {
      // One "../" per level below the first: depth 1 gives none and depth 3 gives "../../". The
      // cap of 85 levels keeps the output within 255 characters, and as a condition the keyword
      // holds when no step up is needed.
      const int levels = std::clamp(order_.depth(page) - 1, 0, static_cast<int>(kOutputLimit / 3));
      std::string up;
      for (int i = 0; i < levels; ++i) up += "../";
      const bool empty = up.empty();
      return {std::move(up), empty};
    }
    case TemplateKeyword::BasicLinks:
      // Tests the export setting as write_list does, so the condition is false whenever the list
      // would be left out.
      return {{}, options_.basic_links != 0 && !list_items(keyword, page).empty()};
    case TemplateKeyword::ChildLinks:
      return {{}, options_.outline_links != 0 && real && spaces.valid(spaces.node_at(page).first_child)};
    case TemplateKeyword::Ancestors:
      return {{}, real && !is_none(spaces.node_at(page).parent) && spaces.node_at(page).parent != page};
    case TemplateKeyword::Version: {
      const std::string which = lowered(trim_blanks(argument));
      if (which == "major") return {"2", true};
      if (which == "minor") return {"0", true};
      return {"Quillmarch 2.0.0 ", true};
    }
    case TemplateKeyword::Comment:
      return {};
    case TemplateKeyword::Url:
      return url_of_related(related(page, argument));
    case TemplateKeyword::Exists:
      return {{}, related(page, argument) >= 0};
    case TemplateKeyword::Host:
      return {cut(options_.url, kOutputLimit), true};
    case TemplateKeyword::Path:
      return {url_within_buffer(page), true};
    case TemplateKeyword::File: {
      const std::string path = url_within_buffer(page);
      const std::size_t slash = path.rfind('/');
      // A path without a slash is already the file name and is returned whole.
      return {slash == std::string::npos ? path : path.substr(slash + 1), true};
    }
    case TemplateKeyword::CoverUrl:
      return {url_within_buffer(spaces.cover_index()), true};
    case TemplateKeyword::ParentUrl:
      return url_of_related(relative_space(page, "parent"));
    case TemplateKeyword::ChildUrl:
      return url_of_related(relative_space(page, "child"));
    case TemplateKeyword::PreviousSiblingUrl:
      return url_of_related(relative_space(page, "prevsibling"));
    case TemplateKeyword::NextSiblingUrl:
      return url_of_related(relative_space(page, "nextsibling"));
    case TemplateKeyword::NextUrl:
      return url_of_related(relative_space(page, "next"));
    case TemplateKeyword::PreviousUrl:
      return url_of_related(relative_space(page, "previous"));
    case TemplateKeyword::Today:
      return {date(document_.services().now(), as_condition), true};
    case TemplateKeyword::Created:
      if (!real) return {};
      return {date(spaces.record_at(page).id, as_condition), true};
    case TemplateKeyword::LastModified:
      if (!real) return {};
      return {date(spaces.record_at(page).modified, as_condition), true};
    case TemplateKeyword::Creator: {
      if (!real || spaces.is_root(page)) return {};
      std::string name(spaces.record_at(page).creator.view());
      const bool written = !name.empty();
      return {std::move(name), written};
    }
    case TemplateKeyword::SectionNumber: {
      // A number that does not fit comes back empty, not cut, since a shortened one would name
      // another space.
      std::string number = order_.section_number(page, kOutputLimit);
      const bool written = !number.empty();
      return {std::move(number), written};
    }
    case TemplateKeyword::If:
    case TemplateKeyword::Else:
    case TemplateKeyword::Endif:
    case TemplateKeyword::None:
      return {};
    case TemplateKeyword::Equal:
    case TemplateKeyword::Contains:
    case TemplateKeyword::BeginsWith:
    case TemplateKeyword::EndsWith:
    case TemplateKeyword::Days: {
      const std::vector<std::string> arguments = split_arguments(argument);
      // With fewer than two arguments the comparison is false; arguments after the second are
      // ignored.
      if (arguments.size() < 2) return {};
      const std::string a = operand(arguments[0], page);
      const std::string b = operand(arguments[1], page);
      bool holds = false;
      if (keyword == TemplateKeyword::Equal) {
        holds = equal_ignoring_case(a, b);
      } else if (keyword == TemplateKeyword::Contains) {
        holds = contains_ignoring_case(a, b);
      } else if (keyword == TemplateKeyword::BeginsWith) {
        holds = a.size() >= b.size() && equal_ignoring_case(std::string_view(a).substr(0, b.size()), b);
      } else if (keyword == TemplateKeyword::EndsWith) {
        // The size test comes first because the subtraction would wrap for a longer second
        // operand. An empty second operand always matches.
        holds = a.size() >= b.size() && equal_ignoring_case(std::string_view(a).substr(a.size() - b.size()), b);
      } else {
        // Seconds since 1904 against now minus n days, all in signed 32-bit arithmetic.
        const uint32_t time = read_number(a);
        const uint32_t days = read_number(b);
        // With now at 1000000 and 2 days this is 1000000 - 172800 = 827200, so a time of 900000
        // holds and one of exactly 827200 does not. Unsigned arithmetic lets a huge day count wrap
        // without undefined behaviour.
        const uint32_t since = document_.services().now() - days * 86400u;
        holds = static_cast<int32_t>(time) > static_cast<int32_t>(since);
      }
      return {{}, holds};
    }
    case TemplateKeyword::Not:
      // Turns any false result around, so "not" around an unknown keyword holds.
      return {{}, !condition(argument, page, condition_depth_ + 1)};
  }
  return {};
}

// Returning false stops the whole page in process; a keyword with nothing to write is a success.
bool TemplateProcessor::write_keyword(const TemplateChunk& chunk, int16_t page, PageWriter& out) {
  switch (chunk.keyword) {
    case TemplateKeyword::Text:
      // With no text in the space the site is not asked to write, so no alert can come from an
      // empty page.
      if (!evaluate(TemplateKeyword::Text, {}, page, false).holds) return true;
      if (!site_.write_text(page, out)) {
        document_.services().show_alert(AlertLevel::Advice, "HTML", "File system error");
        return false;
      }
      return true;
    case TemplateKeyword::BasicLinks:
    case TemplateKeyword::ChildLinks:
    case TemplateKeyword::Ancestors:
      return write_list(chunk.keyword, chunk.argument, page, out);
    default: {
      const Value value = evaluate(chunk.keyword, chunk.argument, page, false);
      // Keywords that only have a truth, such as "exists" or "equal", leave no trace when they
      // stand as a tag of their own.
      return value.output.empty() || out.write(value.output);
    }
  }
}

// Walks the chunks once for one page and returns false at the first failed write, with what was
// written before it left in the output.
bool TemplateProcessor::process(const Template& page_template, int16_t page_space, PageWriter& out) {
  const std::vector<TemplateChunk>& chunks = page_template.chunks();
  enum class Stop { Else, Endif, End };
  // Skips from chunk `from` to the section's own "else" (when wanted) or "endif"; returns the
  // chunk after it and what ended the skip.
  auto skip = [&chunks](std::size_t from, bool want_else) -> std::pair<std::size_t, Stop> {
    int depth = 0;
    for (std::size_t at = from; at < chunks.size(); ++at) {
      if (chunks[at].kind != TemplateChunk::Kind::Keyword) continue;
      switch (chunks[at].keyword) {
        case TemplateKeyword::If:
          ++depth;
          break;
        case TemplateKeyword::Endif:
          if (depth == 0) return {at + 1, Stop::Endif};
          --depth;
          break;
        case TemplateKeyword::Else:
          if (depth == 0 && want_else) return {at + 1, Stop::Else};
          break;
        default:
          break;
      }
    }
    // A section that is never closed swallows the rest of the template, and the page ends there
    // without an error.
    return {chunks.size(), Stop::End};
  };

  int open_sections = 0;
  std::size_t at = 0;
  while (at < chunks.size()) {
    const TemplateChunk& chunk = chunks[at];
    switch (chunk.kind) {
      case TemplateChunk::Kind::Plain:
      case TemplateChunk::Kind::Copied:
        if (!out.write(page_template.text_of(chunk))) return false;
        ++at;
        break;
      case TemplateChunk::Kind::Caret:
        if (!out.write("^")) return false;
        ++at;
        break;
      case TemplateChunk::Kind::Keyword:
        if (chunk.keyword == TemplateKeyword::If) {
          // For if, A, else, B, endif as chunks 0 to 4: a true condition writes A, then the "else"
          // skips to chunk 5; a false one skips to chunk 3, writes B and meets the "endif".
          if (condition(chunk.argument, page_space, 0)) {
            ++open_sections;
            ++at;
          } else {
            const auto [next, stop] = skip(at + 1, true);
            // Only a stop at "else" leaves the section open, with its "endif" still to come; a
            // stop at "endif" has already passed it.
            if (stop == Stop::Else) ++open_sections;
            at = next;
          }
        } else if (chunk.keyword == TemplateKeyword::Else) {
          // The true part of a section ends here; with no open section, up to the next endif.
          at = skip(at + 1, false).first;
          if (open_sections > 0) --open_sections;
        } else if (chunk.keyword == TemplateKeyword::Endif) {
          // An "endif" without an open section is ignored, and the count never falls below 0.
          if (open_sections > 0) --open_sections;
          ++at;
        } else {
          if (!write_keyword(chunk, page_space, out)) return false;
          ++at;
        }
        break;
    }
  }
  return true;
}

}  // namespace qm

// The Twee export in two passes: the first names every passage (so a link can name its
// target wherever it stands), the second writes each one. The keywords of every space and the
// links from it are gathered once up front, so each passage costs only its own text and links.
//
// Invariants:
//  - names are unique and no longer than a title, so an import of the file gives every passage
//    back its title and every link back its target;
//  - markup written at an anchor covers exactly the anchor's text; markup that cannot stand
//    there goes after the text, so no link is dropped unless it reaches no passage.
#include "export/twee_export.h"


#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "export/twee_import.h"
#include "export/twee_reader.h"
#include "store/character_sets.h"
#include "store/text_storage.h"

namespace qm {

namespace {

using Json = nlohmann::ordered_json;

std::string to_json_text(const Json& json) { return json.dump(2, ' ', false, Json::error_handler_t::replace); }

// A map coordinate (16.16 map units) in Twine pixels: a card of 100 pixels is one unit.
long long pixels(int32_t coordinate) { return std::llround(static_cast<double>(coordinate) * 100.0 / kMapUnit); }

// A comment must not end before its end: every "*/" inside it gets a blank between its two
// characters.
std::string comment_safe(std::string_view text) {
  std::string safe;
  safe.reserve(text.size() + 2);
  for (std::size_t at = 0; at < text.size(); ++at) {
    safe += text[at];
    if (text[at] == '*' && at + 1 < text.size() && text[at + 1] == '/') safe += ' ';
  }
  return safe;
}

struct OutgoingLink {
  int order = 0;  // in the space's links, in link order
  LinkRecord record;
  std::string target;  // the destination's passage name
  std::string comment; // "/* guard: ... path: ... */" or empty
};

class TweeWriter {
 public:
  explicit TweeWriter(Document& document) : document_(document), spaces_(document.spaces) {}

  TweeExport run() {
    order_passages();
    gather_keywords();
    name_passages();
    write_story_title();
    write_story_data();
    for (int16_t index : passages_) write_passage(index, names_[index]);
    return {std::move(out_), report_};
  }

 private:
  // The spaces below the root, depth first; spaces the walk cannot reach come after, in
  // index order, so that none is lost.
  void order_passages() {
    const int16_t root = spaces_.root_index();
    std::vector<bool> seen(spaces_.count(), false);
    if (root >= 0) seen[root] = true;
    std::vector<int16_t> stack;
    auto push_children = [&](int16_t parent) {
      const std::size_t mark = stack.size();
      int guard = spaces_.count();
      for (int16_t child = spaces_.node_at(parent).first_child; spaces_.valid(child) && guard-- > 0;
           child = spaces_.node_at(child).next_sibling) {
        if (!seen[child]) stack.push_back(child);
      }
      std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    };
    std::vector<int16_t> order;
    if (root >= 0) push_children(root);
    while (!stack.empty()) {
      const int16_t at = stack.back();
      stack.pop_back();
      if (seen[at]) continue;
      seen[at] = true;
      order.push_back(at);
      push_children(at);
    }
    for (int16_t i = 0; i < spaces_.count(); ++i) {
      if (!seen[i]) order.push_back(i);
    }

    // The story-data space the import makes, and the StoryTitle and StoryData inside it.
    if (root >= 0) {
      for (int16_t child : spaces_.children(root)) {
        if (spaces_.title_of(child) == kStoryDataTitle && spaces_.record_at(child).text_length == 0) {
          container_ = child;
          break;
        }
      }
    }
    if (container_ >= 0) {
      for (int16_t child : spaces_.children(container_)) {
        const std::string title = spaces_.title_of(child);
        if (title == "StoryTitle" && title_space_ < 0) title_space_ = child;
        if (title == "StoryData" && data_space_ < 0) data_space_ = child;
      }
    }
    for (int16_t index : order) {
      if (index != container_ && index != title_space_ && index != data_space_) passages_.push_back(index);
    }
  }

  void gather_keywords() {
    tags_.assign(spaces_.count(), {});
    const KeywordTable& keywords = document_.keywords;
    for (int16_t k = 0; k < keywords.count(); ++k) {
      const std::optional<KeywordEntry> entry = keywords.keyword(k);
      if (!entry || entry->name.empty()) continue;
      std::string tag = stored_to_utf8(entry->name);
      bool changed = false;
      for (char& c : tag) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
          c = '_';
          changed = true;
        }
      }
      if (changed) ++report_.changed_tags;
      for (const SpaceIdentity& space : keywords.assignments(k)) {
        const int16_t index = spaces_.index_of(space);
        if (index >= 0) tags_[index].push_back(escape_twee_name(tag));
      }
    }
  }

  void name_passages() {
    names_.assign(spaces_.count(), {});
    UniqueTitles titles;
    titles.reserve("StoryTitle");
    titles.reserve("StoryData");
    if (title_space_ >= 0) names_[title_space_] = "StoryTitle";
    if (data_space_ >= 0) names_[data_space_] = "StoryData";
    for (int16_t index : passages_) {
      // A header is one line: a line end in a title would end it.
      const std::string title = spaces_.title_of(index);
      std::string one_line = title;
      std::replace(one_line.begin(), one_line.end(), '\r', ' ');
      std::replace(one_line.begin(), one_line.end(), '\n', ' ');
      const std::string name = titles.take(one_line);
      if (name != title) ++report_.renamed;
      names_[index] = windows_1252_to_utf8(name);
    }
  }

  void write_header(std::string_view name, int16_t space) {
    out_ += ":: ";
    out_ += escape_twee_name(name);
    if (space >= 0) {
      if (!tags_[space].empty()) {
        out_ += " [";
        for (std::size_t i = 0; i < tags_[space].size(); ++i) {
          if (i > 0) out_ += ' ';
          out_ += tags_[space][i];
        }
        out_ += ']';
      }
      const WritingSpace& record = spaces_.record_at(space);
      out_ += " {\"position\":\"" + std::to_string(pixels(record.map_x)) + "," + std::to_string(pixels(record.map_y)) +
              "\"}";
    }
    out_ += '\n';
    ++report_.passages;
  }

  // The text of a space, display set, with "\r" line ends.
  std::string display_text(int16_t index) const {
    std::optional<std::vector<uint8_t>> text = plain_text(document_.pool, spaces_.record_at(index));
    if (!text || text->empty()) return {};
    return std::string(text->begin(), text->end() - 1);
  }

  // Display text as UTF-8 with "\n" line ends.
  static std::string converted(std::string_view display) {
    std::string utf8 = windows_1252_to_utf8(display);
    std::replace(utf8.begin(), utf8.end(), '\r', '\n');
    return utf8;
  }

  // Appends a passage body: a line that begins with backslashes before "::" gets one more,
  // which the reader takes off again, so no line of a text can pass for a header.
  static void append_body(std::string& out, std::string_view utf8) {
    std::size_t line = 0;
    while (line <= utf8.size()) {
      std::size_t end = utf8.find('\n', line);
      if (end == std::string_view::npos) end = utf8.size();
      std::size_t slashes = line;
      while (slashes < end && utf8[slashes] == '\\') ++slashes;
      if (utf8.substr(slashes, 2) == "::") out += '\\';
      out.append(utf8.substr(line, end - line));
      if (end < utf8.size()) out += '\n';
      line = end + 1;
    }
  }

  void write_story_title() {
    std::string text = title_space_ >= 0 ? display_text(title_space_) : std::string();
    if (title_space_ < 0 || text.empty()) text = spaces_.document_title();
    write_header("StoryTitle", title_space_);
    append_body(out_, converted(text));
    out_ += "\n\n";
  }

  void write_story_data() {
    const int16_t cover = spaces_.cover_index();
    const bool cover_written = spaces_.valid(cover) && !names_[cover].empty() && cover != title_space_ &&
                               cover != data_space_;
    const std::string kept = data_space_ >= 0 ? converted(display_text(data_space_)) : std::string();
    Json data = Json::parse(kept, nullptr, false);
    std::string text;
    if (data.is_discarded() || !data.is_object()) {
      data = Json::object();
      data["ifid"] = fresh_ifid(document_.services());
      if (cover_written) data["start"] = names_[cover];
      text = to_json_text(data);
    } else {
      bool changed = false;
      const auto ifid = data.find("ifid");
      if (ifid == data.end() || !ifid->is_string() || ifid->get_ref<const std::string&>().empty()) {
        data["ifid"] = fresh_ifid(document_.services());
        changed = true;
      }
      const auto start = data.find("start");
      if (cover_written && (start == data.end() || !start->is_string() || *start != names_[cover])) {
        data["start"] = names_[cover];
        changed = true;
      } else if (!cover_written && start != data.end()) {
        data.erase("start");
        changed = true;
      }
      text = changed ? to_json_text(data) : kept;
    }
    write_header("StoryData", data_space_);
    append_body(out_, text);
    out_ += "\n\n";
  }

  std::vector<OutgoingLink> outgoing(int16_t index) {
    std::vector<OutgoingLink> out;
    const CharacterSets& sets = CharacterSets::standard();
    for (int16_t link : document_.links.indexes_from(spaces_.record_at(index).identity())) {
      OutgoingLink outgoing;
      std::string path;
      std::string guard;
      if (document_.links.read(link, &outgoing.record, &path, &guard) != LinkReadStatus::Done) {
        ++report_.left_out_links;
        continue;
      }
      const int16_t destination = spaces_.index_of(outgoing.record.destination());
      if (destination < 0 || names_[destination].empty()) {
        ++report_.left_out_links;
        continue;
      }
      outgoing.target = names_[destination];
      if (!guard.empty() || !path.empty()) {
        std::string comment = "/*";
        if (!guard.empty()) comment += " guard: " + windows_1252_to_utf8(sets.to_display(guard));
        if (!path.empty()) comment += " path: " + windows_1252_to_utf8(sets.to_display(path));
        outgoing.comment = comment_safe(comment + " ") + "*/";
        ++report_.commented_links;
      }
      outgoing.order = static_cast<int>(out.size());
      out.push_back(std::move(outgoing));
    }
    return out;
  }

  void write_passage(int16_t index, const std::string& name) {
    write_header(name, index);
    const std::string text = display_text(index);
    const int32_t length = static_cast<int32_t>(text.size());
    std::vector<OutgoingLink> links = outgoing(index);

    // Text links that can stand at their anchors, left to right; the rest go after the text.
    std::vector<const OutgoingLink*> inline_links;
    std::vector<const OutgoingLink*> after;
    for (const OutgoingLink& link : links) {
      const LinkRecord& r = link.record;
      const bool fits = r.kind() == LinkKind::Text && r.anchor_start >= 0 && r.anchor_length >= 0 &&
                        r.anchor_start + r.anchor_length <= length;
      (fits ? inline_links : after).push_back(&link);
    }
    std::stable_sort(inline_links.begin(), inline_links.end(), [](const OutgoingLink* a, const OutgoingLink* b) {
      if (a->record.anchor_start != b->record.anchor_start) return a->record.anchor_start < b->record.anchor_start;
      return a->record.anchor_length < b->record.anchor_length;
    });
    std::vector<const OutgoingLink*> placed;
    int32_t placed_end = 0;
    for (const OutgoingLink* link : inline_links) {
      const int32_t start = link->record.anchor_start;
      const std::string_view visible = std::string_view(text).substr(start, link->record.anchor_length);
      // A "[" first would join the opening brackets and be read back as text before the link.
      const bool writable = visible.find('\r') == std::string_view::npos && visible.find('\n') == std::string_view::npos &&
                            visible.find("]]") == std::string_view::npos && visible.find("[[") == std::string_view::npos &&
                            !visible.starts_with('[');
      if (start >= placed_end && writable) {
        placed.push_back(link);
        placed_end = start + link->record.anchor_length;
      } else {
        after.push_back(link);
      }
    }

    std::stable_sort(after.begin(), after.end(),
                     [](const OutgoingLink* a, const OutgoingLink* b) { return a->order < b->order; });

    // The text with markup put in, line by line, so that the comments of a line's links go
    // before it without moving what is already written.
    std::string body;
    body.reserve(text.size() + placed.size() * 16);
    std::size_t next = 0;
    for (std::size_t line = 0; line <= text.size();) {
      std::size_t line_end = text.find('\r', line);
      if (line_end == std::string::npos) line_end = text.size();
      std::size_t last = next;
      while (last < placed.size() && static_cast<std::size_t>(placed[last]->record.anchor_start) <= line_end) ++last;
      for (std::size_t k = next; k < last; ++k) {
        if (!placed[k]->comment.empty()) body += placed[k]->comment + "\n";
      }
      std::size_t at = line;
      for (std::size_t k = next; k < last; ++k) {
        const std::size_t start = static_cast<std::size_t>(placed[k]->record.anchor_start);
        const std::size_t end = start + static_cast<std::size_t>(placed[k]->record.anchor_length);
        body += converted(std::string_view(text).substr(at, start - at));
        body += link_markup(converted(std::string_view(text).substr(start, end - start)), placed[k]->target);
        at = end;
        ++report_.text_links;
      }
      body += converted(std::string_view(text).substr(at, line_end - at));
      next = last;
      if (line_end < text.size()) body += '\n';
      line = line_end + 1;
    }
    append_body(out_, body);
    for (const OutgoingLink* link : after) {
      if (!out_.empty() && out_.back() != '\n') out_ += '\n';
      if (!link->comment.empty()) out_ += link->comment + "\n";
      std::string visible = link->target;
      if (link->record.kind() == LinkKind::Text && link->record.anchor_start >= 0 &&
          link->record.anchor_start < length) {
        const int32_t end = std::min(length, link->record.anchor_start + std::max<int32_t>(0, link->record.anchor_length));
        visible = windows_1252_to_utf8(std::string_view(text).substr(link->record.anchor_start, end - link->record.anchor_start));
        std::replace(visible.begin(), visible.end(), '\r', ' ');
        std::replace(visible.begin(), visible.end(), '\n', ' ');
        for (std::size_t bad = visible.find("]]"); bad != std::string::npos; bad = visible.find("]]", bad)) visible[bad] = ')';
        for (std::size_t bad = visible.find("[["); bad != std::string::npos; bad = visible.find("[[", bad)) visible[bad] = '(';
        if (visible.starts_with('[')) visible[0] = '(';
      }
      out_ += link_markup(visible, link->target);
      ++report_.links_after_text;
    }
    out_ += "\n\n";
  }

  Document& document_;
  const SpaceStore& spaces_;
  TweeExportReport report_;
  std::string out_;
  std::vector<int16_t> passages_;
  std::vector<std::string> names_;  // UTF-8 passage name of every space written; empty for the rest
  std::vector<std::vector<std::string>> tags_;  // escaped tags of every space
  int16_t container_ = -1;
  int16_t title_space_ = -1;
  int16_t data_space_ = -1;
};

}  // namespace

TweeExport export_twee(Document& document) { return TweeWriter(document).run(); }

std::string twee_export_report_text(const TweeExportReport& report) {
  std::string text;
  append_report_count(text, "passages", report.passages);
  append_report_count(text, "text links", report.text_links);
  append_report_count(text, "links after the text", report.links_after_text);
  append_report_count(text, "links with a guard field or path name kept as a comment", report.commented_links);
  append_report_count(text, "names made unique", report.renamed);
  append_report_count(text, "tags with blanks made \"_\"", report.changed_tags);
  append_report_count(text, "links left out", report.left_out_links);
  return text;
}

}  // namespace qm

// qmw info: what a document holds, for people (header fields, counts and the containment tree
// as indented titles) or for scripts (one JSON object). Every walk here is linear in the
// document: the tree is walked with an explicit stack, and the keywords of each space come
// from one pass over the keyword table. Strings are shown as UTF-8 (see store/character_sets.h),
// with control characters escaped in the text form (terminal_text.h).
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/command_session.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "store/character_sets.h"

namespace qm {

namespace {

using Json = nlohmann::ordered_json;

// Deeper than this, tree lines stop moving right and show their depth instead, so that the
// text of a deep chain stays linear in the number of spaces.
constexpr int kMaxIndent = 32;

void write(std::FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

std::string utf8(const Creator& creator) { return stored_to_utf8(creator.view()); }

Json identity_json(uint32_t id, const Creator& creator) { return Json{{"id", id}, {"creator", utf8(creator)}}; }

// For every space, the indexes of the keywords it holds, in keyword order.
std::vector<std::vector<int16_t>> keywords_by_space(const Document& document) {
  std::vector<std::vector<int16_t>> held(static_cast<std::size_t>(document.spaces.count()));
  for (int16_t k = 0; k < document.keywords.count(); ++k) {
    for (const SpaceIdentity& space : document.keywords.assignments(k)) {
      const int16_t index = document.spaces.index_of(space);
      if (index >= 0) held[index].push_back(k);
    }
  }
  return held;
}

std::vector<std::string> keyword_names(const Document& document) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(document.keywords.count()));
  for (int16_t k = 0; k < document.keywords.count(); ++k) names.push_back(stored_to_utf8(document.keywords.keyword(k)->name));
  return names;
}

std::span<const uint8_t> text_of(const Document& document, const WritingSpace& record) {
  std::span<const uint8_t> text = document.pool.bytes(record.text);
  return text.first(std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(record.text_length, 0))));
}

Json space_json(const Document& document, int16_t index, const std::vector<int16_t>& held,
                const std::vector<std::string>& names) {
  const WritingSpace& record = document.spaces.record_at(index);
  Json children = Json::array();
  for (int16_t child : document.spaces.children(index)) children.push_back(child);
  Json keywords = Json::array();
  for (int16_t k : held) keywords.push_back(names[k]);
  return Json{{"index", index},
              {"id", record.id},
              {"creator", utf8(record.creator)},
              {"title", stored_to_utf8(record.title.view())},
              {"parent", document.spaces.node_at(index).parent},
              {"children", std::move(children)},
              {"text_length", record.text_length},
              {"text", stored_to_utf8(text_of(document, record))},
              {"map_x", record.map_x},
              {"map_y", record.map_y},
              {"keywords", std::move(keywords)}};
}

Json link_json(const Document& document, int16_t index) {
  LinkRecord link;
  std::string path, guard;
  if (document.links.read(index, &link, &path, &guard) != LinkReadStatus::Done) {
    return Json{{"index", index}, {"damaged", true}};
  }
  Json hot = nullptr;
  if (link.hot.top != -1) hot = Json::array({link.hot.left, link.hot.top, link.hot.right, link.hot.bottom});
  return Json{{"index", index},
              {"name", stored_to_utf8(path)},
              {"guard", stored_to_utf8(guard)},
              {"source", identity_json(link.source_id, link.source_creator)},
              {"destination", identity_json(link.destination_id, link.destination_creator)},
              {"anchor_start", link.anchor_start},
              {"anchor_length", link.anchor_length},
              {"arrival", link.arrival},
              {"hot_rect", std::move(hot)}};
}

// The object is written piece by piece, so that a document of 32,767 spaces never stands in
// memory as one JSON tree.
void print_json(const Document& document) {
  std::FILE* out = stdout;
  const Json head{{"version", document.header.version},
                  {"header_name", stored_to_utf8(document.header.header_name.view())},
                  {"title", windows_1252_to_utf8(document.spaces.document_title())}};
  std::string text = head.dump();
  text.pop_back();  // the closing brace: the lists follow
  write(out, text);

  const std::vector<std::vector<int16_t>> held = keywords_by_space(document);
  const std::vector<std::string> names = keyword_names(document);
  write(out, ",\"spaces\":[");
  for (int16_t i = 0; i < document.spaces.count(); ++i) {
    if (i > 0) write(out, ",");
    write(out, space_json(document, i, held[i], names).dump());
  }
  write(out, "],\"links\":[");
  for (int16_t i = 0; i < document.links.count(); ++i) {
    if (i > 0) write(out, ",");
    write(out, link_json(document, i).dump());
  }
  write(out, "],\"keywords\":[");
  for (int16_t k = 0; k < document.keywords.count(); ++k) {
    Json spaces = Json::array();
    for (const SpaceIdentity& space : document.keywords.assignments(k)) {
      spaces.push_back(identity_json(space.id, space.creator));
    }
    if (k > 0) write(out, ",");
    write(out, Json{{"name", names[k]}, {"spaces", std::move(spaces)}}.dump());
  }
  write(out, "]}\n");
}

std::string tree_line(const std::string& title, int depth) {
  std::string line(static_cast<std::size_t>(std::min(depth, kMaxIndent)) * 2, ' ');
  if (depth > kMaxIndent) {
    line += '[';
    line += std::to_string(depth);
    line += "] ";
  }
  line += title;
  line += '\n';
  return line;
}

// The containment tree from the root, depth first in child order, then every space the walk
// did not reach.
void print_tree(const Document& document) {
  const SpaceStore& spaces = document.spaces;
  std::vector<bool> reached(static_cast<std::size_t>(spaces.count()), false);
  std::string text = "\nTree:\n";
  const int16_t root = spaces.root_index();
  std::vector<std::pair<int16_t, int>> stack;
  if (root >= 0) stack.emplace_back(root, 0);
  while (!stack.empty()) {
    const auto [at, depth] = stack.back();
    stack.pop_back();
    if (reached[at]) continue;
    reached[at] = true;
    text += tree_line(terminal_text(spaces.title_of(at)), depth);
    const std::vector<int16_t> children = spaces.children(at);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (!reached[*it]) stack.emplace_back(*it, depth + 1);
    }
  }
  bool heading = false;
  for (int16_t i = 0; i < spaces.count(); ++i) {
    if (reached[i]) continue;
    if (!heading) text += "\nOutside the tree:\n";
    heading = true;
    text += "  " + std::to_string(i) + " " + terminal_text(spaces.title_of(i)) + "\n";
  }
  write(stdout, text);
}

void print_text(const Document& document, const std::string& file) {
  int64_t text_bytes = 0;
  int64_t assignments = 0;
  for (int16_t i = 0; i < document.spaces.count(); ++i) text_bytes += document.spaces.record_at(i).text_length;
  for (int16_t k = 0; k < document.keywords.count(); ++k) assignments += document.keywords.keyword(k)->assignment_count;
  std::string text;
  text += "File: " + terminal_text_from_utf8(file) + "\n";
  text += "Version: " + std::to_string(document.header.version) + "\n";
  text += "Header name: " + terminal_text_from_utf8(stored_to_utf8(document.header.header_name.view())) + "\n";
  const DocumentHeader& header = document.header;
  const auto section = [&text](const char* name, uint32_t offset, uint32_t size) {
    text += std::string(name) + " section: offset " + std::to_string(offset) + ", " + std::to_string(size) +
            " bytes\n";
  };
  section("Text", header.text_offset, header.text_size);
  section("Spaces", header.spaces_offset, header.spaces_size);
  section("Structure", header.structure_offset, header.structure_size);
  section("Keywords", header.keywords_offset, header.keywords_size);
  section("Links", header.links_offset, header.links_size);
  section("Windows", header.windows_offset, header.windows_size);
  text += "Title: " + terminal_text(document.spaces.document_title()) + "\n";
  text += "Writing spaces: " + std::to_string(document.spaces.count()) + "\n";
  text += "Links: " + std::to_string(document.links.count()) + "\n";
  text += "Keywords: " + std::to_string(document.keywords.count()) + " (" + std::to_string(assignments) +
          " assignments)\n";
  text += "Text: " + std::to_string(text_bytes) + " bytes\n";
  write(stdout, text);
  print_tree(document);
}

}  // namespace

int run_info(const std::string& file, bool json) {
  CommandSession session(stderr);
  if (!session.open_for_reading(file).loaded) return kExitFailure;
  if (json) {
    print_json(session.document);
  } else {
    print_text(session.document, session.document.path);
  }
  return kExitDone;
}

}  // namespace qm

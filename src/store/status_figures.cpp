/*
 * Works out counts and sizes from an open document and formats them as short texts; only storing
 * an entry script changes anything. The document's figures take one pass over the pool's entry
 * table, while a space's figures walk its subtree and count the words of each text met. Text bytes
 * reach the word counter through one helper that keeps them within their block.
 */
#include "store/status_figures.h"

#include <cstdio>
#include <vector>

#include "store/character_sets.h"

namespace qm {

namespace {

bool separates_words(uint8_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// The length is the smaller of the record's and the block's, because first() must not be asked for
// more bytes than the span holds: a record claiming 50 bytes over a 40-byte block gives 40.
std::span<const uint8_t> stored_text(const MemoryPool& pool, const WritingSpace& record) {
  if (record.text == 0 || record.text_length <= 0) return {};
  std::span<const uint8_t> bytes = pool.bytes(record.text);
  return bytes.first(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(record.text_length)));
}

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// A word is counted at its first byte, so runs of separators and a missing final one need no
// special case: blank, a, b, CR, CR, c gives 2.
int count_words(std::span<const uint8_t> text) {
  int words = 0;
  bool inside = false;
  for (uint8_t c : text) {
    const bool separator = separates_words(c);
    if (!separator && !inside) ++words;
    inside = !separator;
  }
  return words;
}

DocumentFigures document_figures(const Document& document) {
  DocumentFigures figures;
  const int16_t count = document.spaces.count();
  figures.writing_spaces = count > 0 ? count - 1 : 0;
  figures.links = document.links.count();
  figures.keywords = document.keywords.count();
  figures.pool_bytes = document.pool.area_size();
  // Entry 0 is passed over because block number 0 means none.
  for (uint32_t n = 1; n < document.pool.table_size(); ++n) {
    const PoolEntry entry = document.pool.entry(n);
    if ((entry.flags & kEntryInUse) != 0 && (entry.flags & kEntryFreeSpan) == 0) {
      figures.pool_bytes_used += entry.size;
      ++figures.pool_blocks;
    }
  }
  figures.bytes_in_memory = static_cast<uint64_t>(count) * (sizeof(WritingSpace) + sizeof(TreeNode)) +
                            document.links.block_size() + document.keywords.block_size() +
                            figures.pool_bytes_used;
  return figures;
}

SpaceFigures space_figures(const Document& document, int16_t index) {
  SpaceFigures figures;
  const SpaceStore& spaces = document.spaces;
  if (!spaces.valid(index)) return figures;
  const WritingSpace& record = spaces.record_at(index);
  std::span<const uint8_t> text = stored_text(document.pool, record);
  figures.characters = record.text_length > 0 ? record.text_length : 0;
  figures.words = count_words(text);
  figures.immediate_spaces = spaces.node_at(index).child_count;
  figures.incoming_links = document.links.links_to(record.identity());
  figures.outgoing_links = document.links.links_from(record.identity());

  // The subtree, walked without recursion; no space is counted twice however damaged the
  // sibling lists are.
  std::vector<uint8_t> seen(static_cast<std::size_t>(spaces.count()), 0);
  std::vector<int16_t> pending{index};
  // Spaces are marked when pushed, not when popped, so each index enters the list at most once and
  // a sibling list that loops back ends at the first marked space.
  seen[static_cast<std::size_t>(index)] = 1;
  while (!pending.empty()) {
    const int16_t at = pending.back();
    pending.pop_back();
    const WritingSpace& space = spaces.record_at(at);
    if (space.text_length > 0) figures.total_characters += space.text_length;
    figures.total_words += at == index ? figures.words : count_words(stored_text(document.pool, space));
    if (at != index) ++figures.total_spaces;
    for (int16_t child = spaces.node_at(at).first_child; spaces.valid(child) && seen[child] == 0;
         child = spaces.node_at(child).next_sibling) {
      seen[static_cast<std::size_t>(child)] = 1;
      pending.push_back(child);
    }
  }
  return figures;
}

std::string megabytes_text(uint64_t bytes) {
  return formatted("%.2f meg", static_cast<double>(bytes) / 1048576.0);
}

std::string kilobytes_text(uint64_t bytes) { return formatted("%.2f K", static_cast<double>(bytes) / 1024.0); }

std::string percent_text(int percent) { return std::to_string(percent) + "%"; }

int percent_of(uint64_t part, uint64_t whole) {
  if (whole == 0) return 0;
  // Multiplying first keeps what integer division would drop: 2 of 3 gives 200 / 3 = 66, not 0.
  // The product must fit in 64 bits.
  return static_cast<int>(part * 100 / whole);
}

bool store_entry_script(Document& document, int16_t index, std::string_view display_script) {
  std::optional<WritingSpace> record = document.spaces.space(index);
  if (!record) return false;
  const std::string stored =
      CharacterSets::standard().to_stored(display_script.substr(0, record->entry_script.kCapacity));
  // Compared in the stored character set, after the cut, and before put_space, since that call
  // sets the changed flag.
  if (record->entry_script.view() == stored) return false;
  record->entry_script.set(stored);
  document.spaces.put_space(index, *record);
  return true;
}

}  // namespace qm

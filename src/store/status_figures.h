// The figures of the two status boxes, worked out from the store: counts of the document's
// spaces, links and keywords, what the document takes in memory and how full its pool is,
// and for one writing space its contained spaces, characters, words and links. The texts the
// boxes show are made here too, so that every number's form can be checked without a window.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "store/document.h"

namespace qm {

// Words of a text: the pieces between tabs, line feeds, carriage returns and blanks that are
// not empty. The text is in the stored character set (those four keep their codes there).
int count_words(std::span<const uint8_t> text);

struct DocumentFigures {
  int writing_spaces = 0;  // every space but the top one
  int links = 0;
  int keywords = 0;
  // What the open document takes in memory: its records and nodes, its link and keyword
  // tables and the blocks of its pool that are in use.
  uint64_t bytes_in_memory = 0;
  uint64_t pool_bytes = 0;       // the pool's area
  uint64_t pool_bytes_used = 0;  // of it, in allocated blocks
  int pool_blocks = 0;           // allocated blocks
};
DocumentFigures document_figures(const Document& document);

struct SpaceFigures {
  int immediate_spaces = 0;  // children
  int total_spaces = 0;      // spaces inside it at any depth
  int32_t characters = 0;    // its own text length
  int64_t total_characters = 0;  // its own and every space's inside it
  int words = 0;
  int64_t total_words = 0;
  int incoming_links = 0;
  int outgoing_links = 0;
};
// Nothing is counted for an index outside the store.
SpaceFigures space_figures(const Document& document, int16_t index);

// The number forms of the boxes: "%.2f meg" of bytes / 1,048,576, "%.2f K" of bytes / 1024,
// "%d%%".
std::string megabytes_text(uint64_t bytes);
std::string kilobytes_text(uint64_t bytes);
std::string percent_text(int percent);
// The share of part in whole as a whole percentage (rounded down); 0 for an empty whole.
int percent_of(uint64_t part, uint64_t whole);

// Stores the entry script (display set, cut to 21 characters) of a writing space through the
// store, which sets the changed flag; nothing is written when it is already the space's.
// True when the record changed. Nothing else of the record is touched.
bool store_entry_script(Document& document, int16_t index, std::string_view display_script);

}  // namespace qm

// The document file's 106-byte header as the open document keeps it: the counts and section
// places of the last load or save, and the reserved words that are carried unchanged.
#pragma once

#include <cstdint>

#include "store/counted_string.h"

namespace qm {

struct DocumentHeader {
  int16_t version = 70;
  CountedString<8> header_name = CountedString<8>::from("System");
  int16_t space_count = 0;
  int16_t keyword_count = 0;
  int16_t link_count = 0;
  int16_t reserved16 = 26;
  int16_t reserved18 = 26;
  int16_t reserved20 = 26;
  int16_t reserved22 = 196;
  uint32_t text_offset = 200;
  uint32_t text_size = 0;
  uint32_t spaces_offset = 200;
  uint32_t spaces_size = 0;
  uint32_t structure_offset = 200;
  uint32_t structure_size = 0;
  uint32_t keywords_offset = 200;
  uint32_t keywords_size = 0;
  uint32_t largest_keyword = 0;
  uint32_t links_offset = 200;
  uint32_t links_size = 0;
  uint32_t windows_offset = 200;
  uint32_t windows_size = 0;
  uint32_t reserved76 = 0;
  int16_t reserved80 = 0;
  int16_t reserved82 = 0;
  int16_t reserved84 = 0;
  int16_t space_record_size = 148;
  int16_t link_record_size = 60;
  uint32_t reserved90 = 0;
  int16_t reserved94 = 72;
  int16_t reserved96 = 72;
  int16_t reserved98 = 72;
  int16_t reserved100 = 72;
  int16_t reserved102 = 0;
  int16_t reserved104 = 0;

  // The header a new document gets.
  static DocumentHeader new_document() { return DocumentHeader{}; }
  // The emptied header of a cleared store: every field zero.
  static DocumentHeader empty() {
    DocumentHeader h;
    h = DocumentHeader{0, CountedString<8>{}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return h;
  }
  bool operator==(const DocumentHeader&) const = default;
};

}  // namespace qm

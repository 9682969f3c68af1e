// The stretches of a shown text that are anchors of links leaving its writing space, drawn in
// the text-link style. Anchors that overlap or touch become one stretch; there is no limit to
// their number.
#pragma once

#include <cstdint>
#include <vector>

#include "store/links.h"
#include "store/space_identity.h"

namespace qm {

struct TextRange {
  int32_t start = 0;
  int32_t end = 0;  // exclusive
  bool operator==(const TextRange&) const = default;
};

// The anchors in order of their start, none empty, none overlapping or touching another.
std::vector<TextRange> merge_text_ranges(std::vector<TextRange> ranges);

// The merged text anchors of the links whose source is the space (identity compared whole).
std::vector<TextRange> text_link_ranges(const LinkTable& links, const SpaceIdentity& space);

}  // namespace qm

// Section numbers of the writing spaces, as the text export's "Number titles" and the
// templates' section number write them: a space's positions among its siblings (from 1), from
// the first level down, joined by ".".
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "store/spaces.h"

namespace qm {

// Built once per export, so that each number costs the space's depth, not its siblings. Each
// space is numbered once, by the first child list that reaches it from the top space; a child
// list ends at a space already numbered, so a damaged tree (a loop, a space in two lists)
// costs no more than a sound one and every number ends at the top space.
class SectionNumbers {
 public:
  explicit SectionNumbers(const SpaceStore& spaces);
  // Empty for the top space, for a space no child list reaches, for an index outside the
  // document, and when the number would be longer than `limit` characters.
  std::string of(int16_t index, std::size_t limit = std::numeric_limits<std::size_t>::max()) const;
  // Levels below the top space: 0 for the top space, 1 for a space in it.
  int depth(int16_t index) const;
  // The top space and every numbered space in the order of their numbers (1, 1.1, 1.2, 2...),
  // which is the depth-first order of the containment tree; empty when there is no top space.
  const std::vector<int16_t>& in_order() const { return in_order_; }

 private:
  bool numbered(int16_t index) const;

  const SpaceStore& spaces_;
  std::vector<int32_t> position_;      // position among siblings; 0 for the top space and the unreached
  std::vector<int16_t> numbered_in_;   // the space whose child list numbered it
  std::vector<int32_t> depth_;
  std::vector<uint32_t> length_;       // characters of the number
  std::vector<int16_t> in_order_;
};

}  // namespace qm

// The identity of a writing space: its creation id and its creator. Links, keywords,
// structure records, history entries and window records refer to spaces by identity, which
// never changes, while record indexes shift when a space is deleted.
#pragma once

#include <cstdint>

#include "store/counted_string.h"

namespace qm {

struct SpaceIdentity {
  uint32_t id = 0;
  Creator creator;

  // Exact, case-sensitive: ids equal, length bytes equal, characters up to that length equal.
  bool operator==(const SpaceIdentity& other) const {
    return id == other.id && creator.same_text(other.creator);
  }
};

}  // namespace qm

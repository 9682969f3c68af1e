// The identity of a writing space: its creation id and its creator. Links, keywords,
// structure records, history entries and window records refer to spaces by identity, which
// never changes, while record indexes shift when a space is deleted.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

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

// What SpaceIdentity's equality compares, packed so that it orders and compares as plain
// bytes: the id, the creator's length byte and its characters up to that length (the bytes
// after them zero). Sorted tables of identities are kept in these.
struct IdentityKey {
  uint32_t id = 0;
  std::array<uint8_t, 8> creator{};
  auto operator<=>(const IdentityKey&) const = default;

  static IdentityKey of(const SpaceIdentity& space) {
    IdentityKey key;
    key.id = space.id;
    key.creator[0] = space.creator.length();
    const std::string_view characters = space.creator.view();
    std::copy(characters.begin(), characters.end(), key.creator.begin() + 1);
    return key;
  }
};

}  // namespace qm

// The reading's history: the writing spaces visited in this reading, oldest first, the last
// one being the space read now. It drives Back, the guard terms on visited titles, the
// choices of ">next" and ">random", bookmarks (which keep copies) and the reading file.
//
// Invariants:
//  - entries_ has capacity() slots; the first count() are the history. Slots past the count
//    keep whatever was last stored there, because a bookmark or a reading sets the count back
//    over them after its visit;
//  - count() never exceeds kMaxHistoryEntries (the reading file's count is 16-bit): a visit
//    beyond it drops the oldest entry, as a failed growth does;
//  - visited_ and titles_ count, per identity and per upper-cased title, the entries among
//    the first count() that carry it, so that "visited" is a hash lookup however long the
//    history is. An added visit keeps them; any other change rebuilds them at the next lookup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/bytes.h"
#include "platform/services.h"
#include "store/counted_string.h"
#include "store/space_identity.h"
#include "store/spaces.h"
#include "store/store_context.h"

namespace qm {

inline constexpr std::size_t kHistoryEntrySize = 74;
inline constexpr int kHistoryStartCapacity = 5;
inline constexpr int kHistoryGrowth = 25;
inline constexpr int kMaxHistoryEntries = 32767;
// How many of the last entries "recently visited" looks at.
inline constexpr int kRecentVisits = 7;

// One visit, fields in record order.
struct HistoryEntry {
  uint32_t space_id = 0;
  Creator space_creator;
  uint32_t visit_time = 0;             // timestamp (seconds since 1904) of the visit
  std::array<uint8_t, 26> title{};     // display set, zero-terminated, at most 25 characters
  std::array<uint8_t, 32> reserved{};  // zero when made; carried as read

  SpaceIdentity identity() const { return {space_id, space_creator}; }
  // The characters before the first zero (all 26 when there is none).
  std::string title_text() const;
  // Stores a display-set title cut to 25 characters, zero-filling the rest.
  void set_title(std::string_view display_title);

  bool operator==(const HistoryEntry&) const = default;
};

// The 74 bytes of an entry in host (little-endian) order, as bookmarks and reading files keep
// them; decode reads them back exactly.
void encode_history_entry(const HistoryEntry& entry, uint8_t* out);
HistoryEntry decode_history_entry(RecordBytes<kHistoryEntrySize> bytes);

class History {
 public:
  // A new reading's history: capacity 5, count 0.
  History();

  int count() const { return count_; }
  int capacity() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return count_ == 0; }
  // The first count() entries, oldest first. The span lasts until the next change.
  std::span<const HistoryEntry> entries() const { return {entries_.data(), static_cast<std::size_t>(count_)}; }
  // Entry i of the first count(); the index must be valid.
  const HistoryEntry& entry(int i) const { return entries_[static_cast<std::size_t>(i)]; }
  // The last entry (the space read now), or nullptr when the history is empty.
  const HistoryEntry* current() const { return count_ > 0 ? &entries_[count_ - 1] : nullptr; }

  // Frees the history and makes one of capacity 5 with count 0. False, after the alert
  // "Reading history" / "Out of memory." through services, when it cannot be had; the history
  // is then empty with no slot.
  bool make_empty(Services& services);

  // Adds a visit to the space, its title as the store shows it, visited at `now`. Nothing for
  // the root or when the last entry already has that identity. Returns whether an entry was
  // added. When the history is full (its capacity cannot be raised by 25, or it holds
  // kMaxHistoryEntries) the oldest entry is dropped to make room.
  bool add_visit(const SpaceStore& spaces, const WritingSpace& record, uint32_t now);

  // Keeps only the current entry (moved to index 0) when keep_current, else nothing.
  void reset(bool keep_current);

  // Whether any entry, one of the last 7, or the last one has the identity.
  bool visited(const SpaceIdentity& space) const;
  bool recently_visited(const SpaceIdentity& space) const;
  bool is_current(const SpaceIdentity& space) const;
  // Whether an entry carries this title (as it was when visited), compared ignoring letter
  // case as the display set upper-cases.
  bool visited_title(std::string_view display_title) const;

  // A new array of n slots receives the first min(n, count) entries; the count is cut to n.
  // False, with nothing changed, when the slots cannot be had or n is below 0.
  bool set_capacity(int n);
  // Sets the count over the slots as they are (0 .. capacity; others are clamped).
  void set_count(int n);
  // Stores an entry in slot i (0 .. capacity - 1) without changing the count; a bad slot is
  // ignored.
  void put(int i, const HistoryEntry& entry);
  // Drops entry index and every later one: the count becomes index (Rewind). Ignored outside
  // 0 .. count - 1.
  void truncate(int index);

  // Growth of the history asks this gate first (tests make it fail).
  GrowthGate& gate() { return gate_; }

  // One line per entry: "index id/creator title".
  std::string dump() const;

 private:
  struct IdentityHash {
    std::size_t operator()(const SpaceIdentity& space) const;
  };
  bool grow_to(int n);
  void drop_oldest();
  void forget(const HistoryEntry& entry) const;
  void ensure_visited() const;

  std::vector<HistoryEntry> entries_;
  int count_ = 0;
  GrowthGate gate_;
  mutable std::unordered_map<SpaceIdentity, int, IdentityHash> visited_;
  mutable std::unordered_map<std::string, int> titles_;
  mutable bool visited_stale_ = false;
};

}  // namespace qm

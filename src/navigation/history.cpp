// The reading's history: the entries in their 74-byte layout, adding visits with the
// capacity rule, the reset and the lookups by identity and title through hash counts.
#include "navigation/history.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sstream>

#include "store/bytes.h"
#include "store/character_sets.h"

namespace qm {

namespace {

// The offsets leave 4 bytes for the id, 8 for the creator, 4 for the time, 26 for the title and 32
// for the reserved bytes, 74 in all. Encode and decode share them, so moving one changes how
// stored entries are read.
constexpr std::size_t kIdOffset = 0;
constexpr std::size_t kCreatorOffset = 4;
constexpr std::size_t kVisitTimeOffset = 12;
constexpr std::size_t kTitleOffset = 16;
constexpr std::size_t kReservedOffset = 42;
// Ties the end of the last field to the entry size; a change to the offset or length of reserved
// alone stops the build.
static_assert(kReservedOffset + std::tuple_size_v<decltype(HistoryEntry::reserved)> == kHistoryEntrySize);
static_assert(kHistoryEntrySize == 74);

// Adding, forgetting, rebuilding and looking up titles must all build their key here, or a tally
// would be raised under one key and lowered under another.
std::string title_key(std::string_view title) {
  return display_upper(title);
}

}  // namespace

std::string HistoryEntry::title_text() const {
  const auto* begin = reinterpret_cast<const char*>(title.data());
  const void* zero = std::memchr(begin, 0, title.size());
  // A title without a zero in its 26 bytes can come from a decoded entry, so the length then falls
  // back to the whole array instead of running on into the next field.
  std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : title.size();
  return std::string(begin, length);
}

void HistoryEntry::set_title(std::string_view display_title) {
  title.fill(0);
  // The last byte stays zero from the fill: a title of 30 characters keeps 25, and the terminator
  // is still there.
  std::size_t length = std::min(display_title.size(), title.size() - 1);
  std::memcpy(title.data(), display_title.data(), length);
}

void encode_history_entry(const HistoryEntry& entry, uint8_t* out) {
  store_u32_le(out + kIdOffset, entry.space_id);
  std::memcpy(out + kCreatorOffset, entry.space_creator.bytes.data(), entry.space_creator.bytes.size());
  store_u32_le(out + kVisitTimeOffset, entry.visit_time);
  std::memcpy(out + kTitleOffset, entry.title.data(), entry.title.size());
  std::memcpy(out + kReservedOffset, entry.reserved.data(), entry.reserved.size());
}

HistoryEntry decode_history_entry(RecordBytes<kHistoryEntrySize> bytes) {
  HistoryEntry entry;
  entry.space_id = load_le_at<uint32_t, kIdOffset>(bytes);
  copy_bytes_at<kCreatorOffset>(bytes, entry.space_creator.bytes);
  entry.visit_time = load_le_at<uint32_t, kVisitTimeOffset>(bytes);
  copy_bytes_at<kTitleOffset>(bytes, entry.title);
  copy_bytes_at<kReservedOffset>(bytes, entry.reserved);
  return entry;
}

std::size_t History::IdentityHash::operator()(const SpaceIdentity& space) const {
  std::size_t h = space.id;
  // Going through uint8_t keeps characters above 0x7F from being sign-extended. The arithmetic is
  // unsigned, so a long creator wraps round, and equal identities still hash alike.
  for (char c : space.creator.view()) h = h * 131 + static_cast<uint8_t>(c);
  return h;
}

History::History() : entries_(kHistoryStartCapacity) {}

bool History::make_empty(Services& services) {
  count_ = 0;
  visited_stale_ = true;
  // Swapping with a temporary really frees the storage, which clear() would keep. The capacity is
  // 0 afterwards, so the growth below has to pass the gate again.
  std::vector<HistoryEntry>().swap(entries_);
  if (!grow_to(kHistoryStartCapacity)) {
    services.alert("Reading history", "Out of memory.");
    return false;
  }
  return true;
}

bool History::grow_to(int n) {
  if (n < 0) return false;
  // The gate is asked only when the capacity rises; shrinking or keeping the size goes past it.
  // The count is left to the caller in either case.
  if (n > capacity() && !gate_.allow()) return false;
  // resize leaves the slots as they were when it cannot allocate, and grows the storage
  // geometrically, so raising the capacity by 25 at a time stays linear overall.
  try {
    entries_.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void History::drop_oldest() {
  if (count_ == 0) return;
  // Stale tallies are rebuilt as a whole later, so they need no correction here. Otherwise the
  // entry must be forgotten before the move below overwrites slot 0.
  if (!visited_stale_) {
    forget(entries_[0]);
  }
  std::move(entries_.begin() + 1, entries_.begin() + count_, entries_.begin());
  --count_;
}

void History::forget(const HistoryEntry& entry) const {
  auto visit = visited_.find(entry.identity());
  // A tally that reaches 0 has to be erased because visited() only asks whether the key exists. A
  // space entered twice goes from 2 to 1 and still counts as visited; the next drop removes it.
  if (visit != visited_.end() && --visit->second == 0) visited_.erase(visit);
  auto title = titles_.find(title_key(entry.title_text()));
  if (title != titles_.end() && --title->second == 0) titles_.erase(title);
}

bool History::add_visit(const SpaceStore& spaces, const WritingSpace& record, uint32_t now) {
  if (spaces.is_root(record)) return false;
  const SpaceIdentity identity = record.identity();
  // Only an immediate repeat is refused: A, B, A makes three entries, while A, A makes one.
  if (is_current(identity)) return false;
  // After a failed make_empty there is no slot at all, and dropping the oldest would make no room,
  // so the starting slots are asked for again here.
  if (entries_.empty() && !grow_to(kHistoryStartCapacity)) return false;

  HistoryEntry entry;
  entry.space_id = record.id;
  entry.space_creator = record.creator;
  entry.visit_time = now;
  entry.set_title(spaces.title_of(record));

  // Full: the capacity cannot be raised, or the count has reached what a reading file can
  // hold. Either way the oldest entry makes room.
  if (count_ >= kMaxHistoryEntries) {
    drop_oldest();
  } else if (count_ >= capacity() - 1 && !grow_to(capacity() + kHistoryGrowth)) {
    // Growth is tried while one slot is still free: with capacity 5 and count 4 it asks for 30. If
    // that fails, the drop brings the count to 3 and the new entry takes slot 3, so the count
    // stays at 4.
    drop_oldest();
  }
  entries_[static_cast<std::size_t>(count_)] = entry;
  ++count_;
  if (!visited_stale_) {
    ++visited_[identity];
    // The key comes from the entry's cut title, not the store's full one, so that forget() finds
    // the same key later.
    ++titles_[title_key(entry.title_text())];
  }
  return true;
}

void History::reset(bool keep_current) {
  if (count_ <= 0) return;
  // The copy is made for either value of keep_current, so slot 0 holds the former current entry
  // even when the count becomes 0.
  entries_[0] = entries_[static_cast<std::size_t>(count_ - 1)];
  count_ = keep_current ? 1 : 0;
  visited_stale_ = true;
}

void History::ensure_visited() const {
  if (!visited_stale_) return;
  visited_.clear();
  titles_.clear();
  for (int i = 0; i < count_; ++i) {
    // Entries may repeat an identity or a title, so they are counted, not merely marked;
    // drop_oldest relies on the numbers.
    ++visited_[entries_[i].identity()];
    ++titles_[title_key(entries_[i].title_text())];
  }
  visited_stale_ = false;
}

bool History::visited(const SpaceIdentity& space) const {
  ensure_visited();
  return visited_.contains(space);
}

bool History::recently_visited(const SpaceIdentity& space) const {
  // With a count of 10 this looks at entries 3 to 9; with a count of 3 the start is held at 0.
  for (int i = std::max(0, count_ - kRecentVisits); i < count_; ++i) {
    if (entries_[i].identity() == space) return true;
  }
  return false;
}

bool History::is_current(const SpaceIdentity& space) const { return count_ > 0 && entries_[count_ - 1].identity() == space; }

bool History::visited_title(std::string_view display_title) const {
  if (display_title.empty()) return false;
  ensure_visited();
  return titles_.contains(title_key(display_title));
}

bool History::set_capacity(int n) {
  // Slots come first, so a failure returns before the count or the tallies have changed.
  if (!grow_to(n)) return false;
  if (count_ > n) {
    count_ = n;
    visited_stale_ = true;
  }
  return true;
}

void History::set_count(int n) {
  // Lowering the count erases nothing, so raising it again brings the same entries back.
  count_ = std::clamp(n, 0, capacity());
  visited_stale_ = true;
}

void History::put(int i, const HistoryEntry& entry) {
  if (i < 0 || i >= capacity()) return;
  entries_[static_cast<std::size_t>(i)] = entry;
  // A slot past the count is not part of the tallies, so writing there leaves them valid.
  if (i < count_) visited_stale_ = true;
}

void History::truncate(int index) {
  if (index < 0 || index >= count_) return;
  count_ = index;
  visited_stale_ = true;
}

std::string History::dump() const {
  std::ostringstream out;
  for (int i = 0; i < count_; ++i) {
    const HistoryEntry& e = entries_[i];
    out << i << ' ' << e.space_id << '/' << e.space_creator.view() << ' ' << e.title_text() << '\n';
  }
  return out.str();
}

}  // namespace qm

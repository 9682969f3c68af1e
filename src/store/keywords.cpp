// The keyword table and its reserved names. Lookups by name go through an index of upper-cased
// names kept beside the records, and the reserved names are cached by index, because every box
// a view paints asks for its space's colour.
#include "store/keywords.h"

#include <algorithm>
#include <functional>
#include <new>

#include "store/bytes.h"

namespace qm {

namespace {

// Stores a document's keywords with the spaces that hold them, and works out a space's colour,
// effect, sound and link behaviour from reserved names. Each record lists its spaces twice: in
// assignment order, which is what gets encoded, and as sorted keys, which membership tests search.
// A change updates both lists and the running total, brings the name caches up to date when
// records come or go, and ends by telling the observers. Loading first builds records apart from
// the table in prepare, then adopt installs them.
static_assert(kKeywordRecordBase == sizeof(KeywordName::bytes) + 4);
static_assert(kKeywordAssignmentSize == 4 + sizeof(Creator::bytes));

// The reserved names found as find finds them, after the eight colour names.
constexpr std::array<std::string_view, 3> kSteeringKeywords = {">reset", ">random", ">next"};
// Slots 0 to 7 of reserved_ are the colours, so these three are 8, 9 and 10. The size of reserved_
// must grow with kSteeringKeywords.
constexpr std::size_t kResetSlot = kColourKeywords.size();
constexpr std::size_t kRandomSlot = kResetSlot + 1;
constexpr std::size_t kNextSlot = kResetSlot + 2;

// Changes only a to z, whatever the locale; other bytes compare as they are.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_key(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = ascii_upper(c);
  return key;
}

// Agrees with comparing two upper_key results but builds no strings. The size test comes first
// because equal reads as many characters from b as a has.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

std::string_view reserved_name(std::size_t slot) {
  return slot < kColourKeywords.size() ? kColourKeywords[slot] : kSteeringKeywords[slot - kColourKeywords.size()];
}

// The sound file named by the part of a sound keyword after "P:".
std::string sound_file(std::string_view rest) {
  // Only the last full stop counts: "a.b.mid" gives "a.b.wav", while "longsoundname" has none and
  // gives "longsoun.wav".
  const std::size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos) return std::string(rest.substr(0, 8)) + ".wav";
  return std::string(rest.substr(0, dot + 1)) + "wav";
}

}  // namespace

Rgb colour_rgb(int colour) {
  if (colour < 0 || colour >= static_cast<int>(kNamedColours.size())) return {};
  return kNamedColours[static_cast<std::size_t>(colour)].space;
}

std::optional<int> effect_number(std::string_view name) {
  for (std::size_t e = 0; e < kEffectKeywords.size(); ++e) {
    if (kEffectKeywords[e] == name) return static_cast<int>(e);
  }
  return std::nullopt;
}

std::size_t KeywordTable::IdentityHash::operator()(const SpaceIdentity& space) const {
  // Consistent with SpaceIdentity's equality: the length byte and the characters it covers.
  const std::size_t h = std::hash<std::string_view>{}(space.creator.view());
  // Spaces of one creator share the other two terms, so the id has to tell them apart; multiplying
  // by a large odd constant spreads neighbouring ids over the high bits.
  return h ^ (std::size_t{space.id} * 0x9E3779B97F4A7C15ull) ^ (std::size_t{space.creator.length()} << 7);
}

namespace {

// Takes a key out of a sorted table of keys; false when it was not there.
bool erase_held(std::vector<IdentityKey>& held, const IdentityKey& key) {
  // lower_bound gives the first key not below the wanted one, which may be a different key, hence
  // the equality test. It needs held to be sorted, and erasing keeps it so.
  const auto at = std::lower_bound(held.begin(), held.end(), key);
  if (at == held.end() || *at != key) return false;
  held.erase(at);
  return true;
}

}  // namespace

// Needed even for an empty table: reserved_ starts as zeros, which would name keyword 0, and the
// rebuild sets its slots to -1.
KeywordTable::KeywordTable(StoreContext& context) : context_(context) { rebuild_index(); }

std::optional<KeywordEntry> KeywordTable::keyword(int16_t index) const {
  if (!valid(index)) return std::nullopt;
  const KeywordRecord& record = records_[static_cast<std::size_t>(index)];
  return KeywordEntry{record.name.str(), static_cast<uint32_t>(record.assignments.size())};
}

std::vector<SpaceIdentity> KeywordTable::assignments(int16_t index) const {
  if (!valid(index)) return {};
  return records_[static_cast<std::size_t>(index)].assignments;
}

int16_t KeywordTable::find(std::string_view name) const {
  // A name longer than a record can hold matches nothing, so a name that create had to cut is not
  // found by its full length.
  if (name.size() > KeywordName::kCapacity) return -1;
  auto it = first_by_name_.find(upper_key(name));
  return it == first_by_name_.end() ? int16_t{-1} : it->second;
}

// The index must be valid, as it is not checked here; callers test it first or take it from the
// caches.
bool KeywordTable::holds_at(int16_t index, const SpaceIdentity& space) const {
  const std::vector<IdentityKey>& held = records_[static_cast<std::size_t>(index)].held;
  return std::binary_search(held.begin(), held.end(), IdentityKey::of(space));
}

bool KeywordTable::holds(int16_t index, const SpaceIdentity& space) const {
  // The range test must come first. It also turns the -1 of a failed find into false for
  // has_keyword.
  return valid(index) && holds_at(index, space);
}

bool KeywordTable::has_keyword(std::string_view name, const SpaceIdentity& space) const {
  return holds(find(name), space);
}

int16_t KeywordTable::create(std::string_view name, const SpaceIdentity& space) {
  // The limit keeps every index within int16_t.
  if (count() >= kMaxKeywords) {
    context_.services.show_alert(AlertLevel::Advice, "Creating keyword",
                                 "This document already has 32,767 keywords, as many as it can hold.");
    return -1;
  }
  name = name.substr(0, name.find('\0'));
  const auto index = static_cast<int16_t>(records_.size());
  // A refusal by the gate takes the same path as a failed allocation.
  bool grown = context_.gate.allow();
  if (grown) {
    try {
      // The record is completed before it joins records_, so a failure up to that point leaves the
      // table untouched.
      KeywordRecord record;
      record.name.set(name);
      record.assignments.push_back(space);
      record.held.push_back(IdentityKey::of(space));
      records_.push_back(std::move(record));
      index_name(index);
    } catch (const std::bad_alloc&) {
      grown = false;
      // A size above index means the append worked and index_name then failed, perhaps halfway;
      // the record and whatever was cached for it are both taken back.
      if (records_.size() > static_cast<std::size_t>(index)) {
        records_.pop_back();
        unindex_last(index);
      }
    }
  }
  if (!grown) {
    context_.services.alert("Creating keyword", "Out of memory");
    return -1;
  }
  // Counted and announced only once nothing more can fail.
  ++total_assignments_;
  changed();
  return index;
}

bool KeywordTable::assign(int16_t index, const SpaceIdentity& space) {
  if (!valid(index) || holds_at(index, space)) return false;
  KeywordRecord& record = records_[static_cast<std::size_t>(index)];
  bool grown = context_.gate.allow();
  if (grown) {
    try {
      record.assignments.push_back(space);
      try {
        const IdentityKey key = IdentityKey::of(space);
        // Inserting at the lower bound keeps the keys sorted for binary search.
        record.held.insert(std::lower_bound(record.held.begin(), record.held.end(), key), key);
      } catch (const std::bad_alloc&) {
        // Both lists must grow or neither, so the first append is undone before the outer handler
        // reports the failure.
        record.assignments.pop_back();
        throw;
      }
    } catch (const std::bad_alloc&) {
      grown = false;
    }
  }
  if (!grown) {
    context_.services.alert("Assigning keyword", "Out of memory.");
    return false;
  }
  ++total_assignments_;
  changed();
  return true;
}

bool KeywordTable::unassign(int16_t index, const SpaceIdentity& space) {
  if (!valid(index) || !holds_at(index, space)) return false;
  KeywordRecord& record = records_[static_cast<std::size_t>(index)];
  erase_held(record.held, IdentityKey::of(space));
  // The holds_at test above guarantees that find succeeds; erasing at end() would be undefined.
  record.assignments.erase(std::find(record.assignments.begin(), record.assignments.end(), space));
  --total_assignments_;
  // Removing a record renumbers those after it: with keyword 2 gone, 5 becomes 4. The caches store
  // indexes and must be rebuilt, and an index kept by a caller may now mean another keyword.
  if (record.assignments.empty()) {
    records_.erase(records_.begin() + index);
    rebuild_index();
  }
  changed();
  return true;
}

void KeywordTable::remove_space(const SpaceIdentity& space) {
  // Emptied records are only marked during the walk, so k stays in step with records_. A keyword
  // that had no spaces before the call is not marked and stays.
  std::vector<bool> emptied(records_.size(), false);
  bool any = false;
  for (std::size_t k = 0; k < records_.size(); ++k) {
    KeywordRecord& record = records_[k];
    if (!erase_held(record.held, IdentityKey::of(space))) continue;
    record.assignments.erase(std::find(record.assignments.begin(), record.assignments.end(), space));
    --total_assignments_;
    emptied[k] = record.assignments.empty();
    any = true;
  }
  if (!any) return;
  drop_emptied(emptied);
  changed();
}

void KeywordTable::remove_spaces(const std::vector<SpaceIdentity>& spaces) {
  if (spaces.empty()) return;
  std::vector<IdentityKey> gone;
  gone.reserve(spaces.size());
  for (const SpaceIdentity& space : spaces) gone.push_back(IdentityKey::of(space));
  // Sorted once so that each assignment costs one binary search. A space listed twice does no
  // harm.
  std::sort(gone.begin(), gone.end());
  auto is_gone = [&gone](const IdentityKey& key) { return std::binary_search(gone.begin(), gone.end(), key); };
  std::vector<bool> emptied(records_.size(), false);
  bool any = false;
  for (std::size_t k = 0; k < records_.size(); ++k) {
    KeywordRecord& record = records_[k];
    // Closes the gaps in place while keeping assignment order: with B gone, A B C D becomes A C D,
    // kept is 3 and the resize drops the tail.
    std::size_t kept = 0;
    for (std::size_t a = 0; a < record.assignments.size(); ++a) {
      const SpaceIdentity& assigned = record.assignments[a];
      if (!is_gone(IdentityKey::of(assigned))) record.assignments[kept++] = assigned;
    }
    const std::size_t removed = record.assignments.size() - kept;
    if (removed == 0) continue;
    record.assignments.resize(kept);
    // The same test filters the keys, so held still matches the assignments, and erase_if leaves
    // the rest in sorted order.
    std::erase_if(record.held, is_gone);
    total_assignments_ -= removed;
    emptied[k] = kept == 0;
    any = true;
  }
  if (!any) return;
  drop_emptied(emptied);
  changed();
}

// Expects one flag per record. With only record 1 of four marked, records 2 and 3 move to places 1
// and 2, and the last place is erased.
void KeywordTable::drop_emptied(const std::vector<bool>& emptied) {
  std::size_t kept = 0;
  for (std::size_t k = 0; k < records_.size(); ++k) {
    if (emptied[k]) continue;
    // The test avoids moving a record onto itself, which could lose its contents.
    if (kept != k) records_[kept] = std::move(records_[k]);
    ++kept;
  }
  // With nothing dropped, no index has moved and the caches still hold.
  if (kept == records_.size()) return;
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(kept), records_.end());
  rebuild_index();
}

uint32_t KeywordTable::block_size() const {
  // Uses the running total instead of visiting records: two keywords with 3 and 1 spaces take 2 x
  // 30 + 4 x 12 = 108 bytes. Every change must therefore keep total_assignments_ exact.
  return static_cast<uint32_t>(kKeywordRecordBase * records_.size() + kKeywordAssignmentSize * total_assignments_);
}

uint32_t KeywordTable::largest_record_size() const {
  std::size_t largest = 0;
  for (const KeywordRecord& record : records_) largest = std::max(largest, record.assignments.size());
  return records_.empty() ? 0u : static_cast<uint32_t>(kKeywordRecordBase + kKeywordAssignmentSize * largest);
}

std::vector<uint8_t> KeywordTable::encode() const {
  std::vector<uint8_t> out;
  out.reserve(block_size());
  ByteWriter writer(out);
  for (const KeywordRecord& record : records_) {
    writer.bytes(record.name.bytes.data(), record.name.bytes.size());
    writer.u32(static_cast<uint32_t>(record.assignments.size()));
    // Writes assignments, not held, because the sorted keys would lose the assignment order.
    for (const SpaceIdentity& space : record.assignments) {
      writer.u32(space.id);
      writer.bytes(space.creator.bytes.data(), space.creator.bytes.size());
    }
  }
  return out;
}

void KeywordTable::clear() {
  records_.clear();
  total_assignments_ = 0;
  rebuild_index();
  context_.notifier.notify([](DocumentObserver& o) { o.keywords_changed(); });
}

KeywordTable::Prepared KeywordTable::prepare(std::span<const uint8_t> section, int16_t count) {
  Prepared made;
  // Leaves empty_section true, which tells adopt to empty the table without asking for memory.
  if (section.empty() || count <= 0) return made;
  made.empty_section = false;
  try {
    ByteReader reader(section);
    // A name and a count need 30 bytes; a shorter tail ends the loop.
    while (made.records.size() < static_cast<std::size_t>(count) && reader.has(kKeywordRecordBase)) {
      KeywordRecord record;
      reader.bytes(record.name.bytes.data(), record.name.bytes.size());
      // With 50 bytes left after the count, n may be at most 50 / 12 = 4; a larger n ends the
      // reading and keeps the records already made.
      const uint32_t n = reader.u32();
      // The count is damage when the bytes cannot hold it; it never sizes an allocation
      // beyond what is there.
      if (n > reader.remaining() / kKeywordAssignmentSize) break;
      record.assignments.reserve(n);
      record.held.reserve(n);
      for (uint32_t a = 0; a < n; ++a) {
        SpaceIdentity space;
        space.id = reader.u32();
        reader.bytes(space.creator.bytes.data(), space.creator.bytes.size());
        record.assignments.push_back(space);
        record.held.push_back(IdentityKey::of(space));
      }
      std::vector<IdentityKey>& held = record.held;
      // Sorting puts equal keys side by side, so comparing neighbours finds every duplicate, and
      // the set is built only when there is one.
      if (!std::is_sorted(held.begin(), held.end())) std::sort(held.begin(), held.end());
      if (std::adjacent_find(held.begin(), held.end()) != held.end()) {
        // A space assigned twice keeps its first place only.
        std::unordered_set<SpaceIdentity, IdentityHash> seen;
        // insert reports false for a space already seen, so A B A becomes A B.
        std::erase_if(record.assignments, [&seen](const SpaceIdentity& space) { return !seen.insert(space).second; });
        held.erase(std::unique(held.begin(), held.end()), held.end());
      }
      made.assignments += record.assignments.size();
      made.records.push_back(std::move(record));
    }
  } catch (const std::bad_alloc&) {
    made.out_of_memory = true;
    // Partial results are dropped, so adopt never installs part of a section after a failure.
    made.records.clear();
    made.assignments = 0;
  }
  return made;
}

int16_t KeywordTable::adopt(std::span<const uint8_t> section, int16_t count) { return adopt(prepare(section, count)); }

int16_t KeywordTable::adopt(Prepared prepared) {
  // The old contents go first and do not come back if the new ones fail.
  records_.clear();
  total_assignments_ = 0;
  rebuild_index();
  auto notify = [this] { context_.notifier.notify([](DocumentObserver& o) { o.keywords_changed(); }); };
  if (prepared.empty_section) {
    notify();
    return 0;
  }
  bool grown = context_.gate.allow() && !prepared.out_of_memory;
  if (grown) {
    try {
      records_ = std::move(prepared.records);
      total_assignments_ = prepared.assignments;
      // May fail halfway through; the cleanup below then empties the records and rebuilds with no
      // names to add.
      rebuild_index();
    } catch (const std::bad_alloc&) {
      grown = false;
    }
  }
  if (!grown) {
    records_.clear();
    total_assignments_ = 0;
    rebuild_index();
    context_.services.alert("Reading keywords", "Out of memory.");
  }
  notify();
  return static_cast<int16_t>(records_.size());
}

// Order of colour number decides, not order of assignment: a space holding both red and blue gives
// 1, blue.
std::optional<int> KeywordTable::colour_of(const SpaceIdentity& space) const {
  for (std::size_t c = 0; c < kColourKeywords.size(); ++c) {
    const int16_t index = reserved_[c];
    if (index >= 0 && holds_at(index, space)) return static_cast<int>(c);
  }
  return std::nullopt;
}

void KeywordTable::set_colour_of(const SpaceIdentity& space, std::optional<int> colour) {
  if (colour && (*colour < 0 || *colour >= static_cast<int>(kColourKeywords.size()))) return;
  // The new colour first, so that a failure leaves the space's colours as they were.
  if (colour) {
    const int16_t index = reserved_[static_cast<std::size_t>(*colour)];
    if (index < 0) {
      // create both makes the keyword and assigns the space, so no assign follows.
      if (create(kColourKeywords[static_cast<std::size_t>(*colour)], space) < 0) return;
    } else if (!holds_at(index, space) && !assign(index, space)) {
      return;
    }
  }
  for (std::size_t c = 0; c < kColourKeywords.size(); ++c) {
    if (colour && static_cast<int>(c) == *colour) continue;
    // Read afresh on each pass because unassign can remove a keyword and shift the rest. Observers
    // may be told several times during this call, and in between the space can hold the old and
    // new colours together.
    const int16_t index = reserved_[c];  // refreshed by every unassign
    if (index >= 0 && holds_at(index, space)) unassign(index, space);
  }
}

std::optional<int> KeywordTable::effect_of(const SpaceIdentity& space) const {
  for (std::size_t e = 0; e < effect_indexes_.size(); ++e) {
    // create allows several keywords of one name, so every index with that effect name is tried;
    // for colours only the lowest index counts.
    for (int16_t index : effect_indexes_[e]) {
      if (holds_at(index, space)) return static_cast<int>(e);
    }
  }
  return std::nullopt;
}

std::optional<std::string> KeywordTable::sound_of(const SpaceIdentity& space) const {
  for (int16_t index : sound_indexes_) {
    // Every cached name begins with "P:", so dropping two characters is in range: "P:bell.mid"
    // gives "bell.wav".
    if (holds_at(index, space)) return sound_file(records_[static_cast<std::size_t>(index)].name.view().substr(2));
  }
  return std::nullopt;
}

// Uses holds, not holds_at, because the slot is -1 when no such keyword exists.
bool KeywordTable::has_reset(const SpaceIdentity& space) const { return holds(reserved_[kResetSlot], space); }
bool KeywordTable::has_random(const SpaceIdentity& space) const { return holds(reserved_[kRandomSlot], space); }
bool KeywordTable::has_next(const SpaceIdentity& space) const { return holds(reserved_[kNextSlot], space); }

std::string KeywordTable::dump() const {
  std::string out;
  for (std::size_t k = 0; k < records_.size(); ++k) {
    out += std::to_string(k) + " " + records_[k].name.str() + ":";
    for (const SpaceIdentity& space : records_[k].assignments) {
      out += ' ';
      out += std::to_string(space.id) + "/" + space.creator.str();
    }
    out += "\n";
  }
  return out;
}

// Must be called in ascending index order: try_emplace and the empty-slot test both keep the first
// index seen, which is then the lowest, and the lists stay in keyword order.
void KeywordTable::index_name(int16_t index) {
  const std::string_view name = records_[static_cast<std::size_t>(index)].name.view();
  first_by_name_.try_emplace(upper_key(name), index);
  for (std::size_t slot = 0; slot < reserved_.size(); ++slot) {
    if (reserved_[slot] < 0 && same_ignoring_case(name, reserved_name(slot))) reserved_[slot] = index;
  }
  if (auto effect = effect_number(name)) effect_indexes_[static_cast<std::size_t>(*effect)].push_back(index);
  if (name.starts_with("P:")) sound_indexes_.push_back(index);
}

void KeywordTable::unindex_last(int16_t index) noexcept {
  // Searches by number because the record and its name are already gone. There may be no entry,
  // when an earlier keyword has the same name or indexing stopped before adding one.
  for (auto it = first_by_name_.begin(); it != first_by_name_.end(); ++it) {
    if (it->second == index) {
      first_by_name_.erase(it);
      break;
    }
  }
  for (int16_t& slot : reserved_) {
    // Resetting to -1 restores the earlier state, since index_name fills only slots that were
    // empty.
    if (slot == index) slot = -1;
  }
  for (auto& indexes : effect_indexes_) {
    if (!indexes.empty() && indexes.back() == index) indexes.pop_back();
  }
  if (!sound_indexes_.empty() && sound_indexes_.back() == index) sound_indexes_.pop_back();
}

void KeywordTable::rebuild_index() {
  first_by_name_.clear();
  reserved_.fill(-1);
  for (auto& indexes : effect_indexes_) indexes.clear();
  sound_indexes_.clear();
  for (int16_t k = 0; k < count(); ++k) index_name(k);
}

void KeywordTable::changed() {
  // The changed flag is set before any observer runs.
  context_.notifier.mark_changed();
  context_.notifier.notify([](DocumentObserver& o) { o.keywords_changed(); });
}

}  // namespace qm

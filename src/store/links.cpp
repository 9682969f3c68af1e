// The link table: entries kept in file layout in one block, the four small tables beside it,
// and the id index that makes "the links of this space" cheap. The invariants are listed in
// links.h; every operation here keeps them and ends with changed() or a rebuild.
#include "store/links.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <new>

#include "store/bytes.h"

namespace qm {

namespace {

// Offsets of fields inside the 60-byte record.
constexpr std::size_t kSourceIdField = 12;
// In the record an id is followed four bytes later by its creator: source at 12 and 16,
// destination at 28 and 32. identity_at relies on that spacing, so one offset is enough to name a
// whole identity.
constexpr std::size_t kDestinationIdField = 28;
constexpr std::size_t kAnchorStartField = 24;

// The read check's limits on the length bytes: one more than the longest string a link keeps.
constexpr uint8_t kPathLengthLimit = 64;
// The read check is looser by one than what append and replace store: a guard of 196 bytes from a
// file still reads as Done, and 197 is the first length refused.
constexpr uint8_t kGuardLengthLimit = 196;

// The smallest entry: two empty counted strings with their pads around a record.
constexpr std::size_t kSmallestEntry = 2 + kLinkRecordSize + 2;

// A counted string part with its pad: (length + 1) rounded up to even.
std::size_t part_size(std::size_t length) { return (length + 2) & ~std::size_t{1}; }

// A C string's characters, cut to the longest a link keeps.
std::string_view cut(std::string_view text, std::size_t limit) {
  // Text after a NUL is dropped before the limit applies, so a buffer holding "Walk", a NUL and
  // leftovers gives 4 characters, and 70 characters without a NUL give 63 for a path.
  std::size_t end = text.find('\0');
  if (end == std::string_view::npos) end = text.size();
  return text.substr(0, std::min(end, limit));
}

// Writes one counted part and returns the address just past it, where the next piece of the entry
// goes. The length must fit in one byte, which the callers ensure by cutting the text first. "AB"
// becomes 2, 'A', 'B', 0 and "ABC" becomes 3, 'A', 'B', 'C': four bytes in both cases.
uint8_t* write_part(uint8_t* at, std::string_view text) {
  at[0] = static_cast<uint8_t>(text.size());
  std::memcpy(at + 1, text.data(), text.size());
  std::size_t size = part_size(text.size());
  // An even length leaves one spare byte at the end of the part. Clearing it keeps bytes of an
  // earlier entry in the block from reaching the file.
  if (size > text.size() + 1) at[size - 1] = 0;
  return at + size;
}

// The bytes write_entry will fill for the same two strings, so callers size the block with this
// first. A path of 4 characters and an empty guard need 6 + 60 + 2 = 68 bytes. Both strings must
// already be cut, or the size and the written entry would rest on different lengths.
std::size_t entry_bytes(std::string_view guard, std::string_view path) {
  return part_size(path.size()) + kLinkRecordSize + part_size(guard.size());
}

// The path is stored before the record and the guard after it, the reverse of the argument order
// here. Nothing checks the room at the destination; the caller has made it.
void write_entry(uint8_t* at, const LinkRecord& record, std::string_view guard, std::string_view path) {
  at = write_part(at, path);
  record.encode(at);
  write_part(at + kLinkRecordSize, guard);
}

// The size of the whole entry at `offset`, from its two length bytes.
std::size_t entry_size_at(const std::vector<uint8_t>& block, std::size_t offset) {
  // The guard's length byte can be found only through the path's, since the record starts where
  // the path part ends. The offset must be the start of a whole entry, as no bounds are checked.
  std::size_t name = part_size(block[offset]);
  return name + kLinkRecordSize + part_size(block[offset + name + kLinkRecordSize]);
}

// The view points into the block itself, so it is good only until the block is resized, moved or
// rewritten; read copies it into a string for that reason.
std::string_view counted_at(const std::vector<uint8_t>& block, std::size_t offset) {
  return {reinterpret_cast<const char*>(block.data() + offset + 1), block[offset]};
}

// Only A to Z are folded. Bytes of 128 and above, the accented letters of the stored character
// set, must match exactly.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

void encode_creator(uint8_t* at, const Creator& creator) {
  std::memcpy(at, creator.bytes.data(), creator.bytes.size());
}

Creator decode_creator(const uint8_t* at) {
  Creator creator;
  std::memcpy(creator.bytes.data(), at, creator.bytes.size());
  return creator;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  out += text;
  out += '"';
  return out;
}

std::string identity_text(const SpaceIdentity& who) {
  return std::to_string(who.id) + "/" + who.creator.str();
}

}  // namespace

char link_kind_mark(LinkKind kind) {
  switch (kind) {
    case LinkKind::Text: return 'T';
    case LinkKind::Picture: return 'G';
    case LinkKind::Basic: return ' ';
  }
  return ' ';
}

// The order of the tests decides for a record that has both an anchor and a rectangle: the text
// anchor wins and the rectangle is ignored.
LinkKind LinkRecord::kind() const {
  if (anchor_start != -1) return LinkKind::Text;
  if (hot.top != -1) return LinkKind::Picture;
  return LinkKind::Basic;
}

void LinkRecord::encode(uint8_t* out) const {
  store_u32_be(out + 0, link_id);
  encode_creator(out + 4, creator);
  store_u32_be(out + 12, source_id);
  encode_creator(out + 16, source_creator);
  store_s16_be(out + 24, anchor_start);
  store_s16_be(out + 26, anchor_length);
  store_u32_be(out + 28, destination_id);
  encode_creator(out + 32, destination_creator);
  store_s16_be(out + 40, arrival);
  store_s16_be(out + 42, reserved42);
  store_u32_be(out + 44, reserved44);
  // A file rectangle: top, left, bottom, right.
  store_s16_be(out + 48, hot.top);
  store_s16_be(out + 50, hot.left);
  store_s16_be(out + 52, hot.bottom);
  store_s16_be(out + 54, hot.right);
  std::memcpy(out + 56, reserved56.data(), reserved56.size());
}

LinkRecord LinkRecord::decode(const uint8_t* in) {
  LinkRecord r;
  r.link_id = load_u32_be(in + 0);
  r.creator = decode_creator(in + 4);
  r.source_id = load_u32_be(in + 12);
  r.source_creator = decode_creator(in + 16);
  r.anchor_start = load_s16_be(in + 24);
  r.anchor_length = load_s16_be(in + 26);
  r.destination_id = load_u32_be(in + 28);
  r.destination_creator = decode_creator(in + 32);
  r.arrival = load_s16_be(in + 40);
  r.reserved42 = load_s16_be(in + 42);
  r.reserved44 = load_u32_be(in + 44);
  // HotRect is declared left, top, right, bottom while the file has top, left, bottom, right, so
  // the offsets run 50, 48, 54, 52. Putting them in rising order would swap the axes.
  r.hot = {load_s16_be(in + 50), load_s16_be(in + 48), load_s16_be(in + 54), load_s16_be(in + 52)};
  std::memcpy(r.reserved56.data(), in + 56, r.reserved56.size());
  return r;
}

static_assert(kLinkRecordSize == 60, "the link record is 60 bytes in the file");

LinkTable::LinkTable(StoreContext& context) : context_(context) {}

// No length byte is read: an entry ends where the next one starts, and the last ends with the
// block. This holds only while the block carries no bytes after the last entry, and the index must
// be valid.
std::size_t LinkTable::entry_size(int16_t index) const {
  std::size_t end = index + 1 < count() ? offsets_[index + 1] : block_.size();
  return end - offsets_[index];
}

std::size_t LinkTable::record_offset(int16_t index) const {
  std::size_t at = offsets_[index];
  return at + part_size(block_[at]);
}

SpaceIdentity LinkTable::identity_at(std::size_t record_at, std::size_t id_field) const {
  const uint8_t* field = block_.data() + record_at + id_field;
  return {load_u32_be(field), decode_creator(field + 4)};
}

// Called last by the operations that edit links, once block and tables agree again, because an
// observer may read the table from inside the notification.
void LinkTable::changed() {
  context_.notifier.mark_changed();
  context_.notifier.notify([](DocumentObserver& o) { o.links_changed(); });
}

LinkReadStatus LinkTable::read(int16_t index, LinkRecord* record, std::string* path, std::string* guard) const {
  if (!valid(index)) return LinkReadStatus::NoBlock;
  const std::size_t at = offsets_[index];
  // The path length is judged before it is used to find the guard; the guard check below depends
  // on the position it gives.
  if (block_[at] > kPathLengthLimit) return LinkReadStatus::BadPathName;
  const std::size_t record_at = at + part_size(block_[at]);
  const std::size_t guard_at = record_at + kLinkRecordSize;
  if (block_[guard_at] > kGuardLengthLimit) return LinkReadStatus::BadGuardField;
  assert(guard_at + part_size(block_[guard_at]) <= block_.size());
  // Outputs are filled only from here on, after both length checks, which is what leaves them
  // untouched on any other status.
  if (record) *record = LinkRecord::decode(block_.data() + record_at);
  if (path) *path = std::string(counted_at(block_, at));
  if (guard) *guard = std::string(counted_at(block_, guard_at));
  return LinkReadStatus::Done;
}

LinkReadStatus LinkTable::read_checked(int16_t index, LinkRecord* record, std::string* path,
                                       std::string* guard) const {
  LinkReadStatus status = read(index, record, path, guard);
  if (status == LinkReadStatus::BadPathName) {
    context_.services.alert("read link information", "A path name appears to be invalid.");
  } else if (status == LinkReadStatus::BadGuardField) {
    context_.services.alert("read link information", "A guard field appears to be invalid.");
  }
  // NoBlock passes through without an alert, so a caller that needs to report a missing link must
  // look at the status.
  return status;
}

bool LinkTable::check_all() const {
  for (int16_t i = 0; i < count(); ++i) {
    if (read(i, nullptr, nullptr, nullptr) != LinkReadStatus::Done) return false;
  }
  return true;
}

// Grows the block and the four tables first, and writes only when all five have room, so a failure
// at any step can be undone by cutting back to the old sizes. Guard and path must not be views
// into this table's own block, since growing it may move the bytes they point to.
bool LinkTable::append(const LinkRecord& record, std::string_view guard, std::string_view path) {
  if (count() >= kMaxLinks) {
    context_.services.show_alert(AlertLevel::Advice, "Create link",
                                 "This document already has 32,767 links, as many as it can hold. "
                                 "Delete a link before making another.");
    return false;
  }
  // The cut comes before the size and the hash are worked out, so that both describe the text that
  // is really stored.
  path = cut(path, kMaxPathName);
  guard = cut(guard, kMaxGuardField);
  const std::size_t old_size = block_.size();
  const std::size_t n = offsets_.size();
  // Restores the old sizes whichever step failed: tables already grown shrink back, and for those
  // not yet reached the resize changes nothing. It returns false so that the caller can return its
  // result directly.
  auto fail = [&](int which) {
    block_.resize(old_size);
    offsets_.resize(n);
    sources_.resize(n);
    destinations_.resize(n);
    hashes_.resize(n);
    context_.services.alert("Create link", "Out of memory (" + std::to_string(which) + ").");
    return false;
  };
  if (!grow_table(context_.gate, block_, old_size + entry_bytes(guard, path))) return fail(1);
  if (!grow_table(context_.gate, offsets_, n + 1)) return fail(2);
  if (!grow_table(context_.gate, sources_, n + 1)) return fail(3);
  if (!grow_table(context_.gate, destinations_, n + 1)) return fail(4);
  if (!grow_table(context_.gate, hashes_, n + 1)) return fail(5);

  write_entry(block_.data() + old_size, record, guard, path);
  offsets_[n] = static_cast<uint32_t>(old_size);
  sources_[n] = record.source_id;
  destinations_[n] = record.destination_id;
  hashes_[n] = path_hash(path);
  // The new link has the highest index, so pushing it at the back keeps the lists in link order. A
  // stale index is left alone, as the next lookup rebuilds it from the tables with this link
  // included.
  if (!index_stale_) {
    try {
      by_source_[record.source_id].push_back(static_cast<int16_t>(n));
      by_destination_[record.destination_id].push_back(static_cast<int16_t>(n));
      by_hash_[hashes_[n]].push_back(static_cast<int16_t>(n));
    } catch (const std::bad_alloc&) {
      // The maps may now hold the link in some lists and not in others. The link itself is stored,
      // so append still succeeds, and the rebuild at the next lookup puts the maps right.
      index_stale_ = true;
    }
  }
  changed();
  return true;
}

// Changes the size of one entry inside the block by shifting all that follows it, then corrects
// the later offsets. As for append, guard and path must not point into the block, which is moved
// before they are written.
bool LinkTable::replace(int16_t index, const LinkRecord& record, std::string_view guard, std::string_view path) {
  if (!valid(index)) return false;
  path = cut(path, kMaxPathName);
  guard = cut(guard, kMaxGuardField);
  const std::size_t at = offsets_[index];
  const std::size_t old_entry = entry_size(index);
  const std::size_t new_entry = entry_bytes(guard, path);
  const std::size_t old_total = block_.size();
  const std::size_t tail = at + old_entry;
  if (new_entry > old_entry) {
    if (!grow_table(context_.gate, block_, old_total + (new_entry - old_entry))) return false;
    // The block is made longer before the tail moves up, and memmove is needed because the two
    // ranges can overlap. With an entry of 66 bytes at 66 growing to 70 in a block of 200, the 68
    // bytes from 132 move to 136 and the block ends at 204.
    std::memmove(block_.data() + at + new_entry, block_.data() + tail, old_total - tail);
  } else if (new_entry < old_entry) {
    // Here the tail moves down first; resizing before that would cut off its last bytes.
    std::memmove(block_.data() + at + new_entry, block_.data() + tail, old_total - tail);
    block_.resize(old_total - (old_entry - new_entry));
  }
  write_entry(block_.data() + at, record, guard, path);
  if (new_entry != old_entry) {
    for (std::size_t j = index + 1; j < offsets_.size(); ++j) {
      // Adding before subtracting keeps the unsigned value from passing below zero: an offset of
      // 132 behind an entry that shrinks from 66 to 64 gives 132 + 64 - 66 = 130.
      offsets_[j] = static_cast<uint32_t>(offsets_[j] + new_entry - old_entry);
    }
  }
  sources_[index] = record.source_id;
  destinations_[index] = record.destination_id;
  hashes_[index] = path_hash(path);
  index_stale_ = true;
  changed();
  return true;
}

bool LinkTable::write_record(int16_t index, const LinkRecord& record) {
  if (!valid(index)) return false;
  record.encode(block_.data() + record_offset(index));
  // The record has a fixed size, so no offset or hash changes. The maps are keyed by the ids
  // alone, and creators are read from the block at lookup, so a change of creator or anchor leaves
  // the index valid.
  if (sources_[index] != record.source_id || destinations_[index] != record.destination_id) {
    sources_[index] = record.source_id;
    destinations_[index] = record.destination_id;
    index_stale_ = true;
  }
  changed();
  return true;
}

bool LinkTable::remove(int16_t index) {
  if (!valid(index)) return false;
  const std::size_t at = offsets_[index];
  // The size comes from the offsets and the block length, so it must be taken before either is
  // erased.
  const std::size_t size = entry_size(index);
  block_.erase(block_.begin() + at, block_.begin() + at + size);
  offsets_.erase(offsets_.begin() + index);
  // After the erase, place `index` already holds the following link's offset, so the correction
  // starts there and not one further on.
  for (std::size_t j = index; j < offsets_.size(); ++j) offsets_[j] = static_cast<uint32_t>(offsets_[j] - size);
  sources_.erase(sources_.begin() + index);
  destinations_.erase(destinations_.begin() + index);
  hashes_.erase(hashes_.begin() + index);
  index_stale_ = true;
  changed();
  return true;
}

// Compacts the block and the tables in place, moving each kept entry down over the gaps, so the
// cost is one pass however many links go.
void LinkTable::remove_many(std::vector<int16_t> indexes) {
  std::erase_if(indexes, [this](int16_t i) { return !valid(i); });
  if (indexes.empty()) return;
  std::sort(indexes.begin(), indexes.end());
  // The pass below walks the list with a single cursor, which needs rising indexes without
  // repeats: a repeated one would never equal a later i and would stop all further deletions.
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());

  std::size_t written = 0;  // bytes of the block kept so far
  std::size_t kept = 0;     // links kept so far
  std::size_t next_doomed = 0;
  const std::size_t n = offsets_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Reads offsets_[i] and offsets_[i + 1], which still hold old values because `kept` never runs
    // ahead of i. With entries of 66, 70 and 68 bytes and link 1 deleted, link 2 has size 204 -
    // 136 = 68 and moves from 136 to 66.
    const std::size_t size = entry_size(static_cast<int16_t>(i));
    if (next_doomed < indexes.size() && static_cast<std::size_t>(indexes[next_doomed]) == i) {
      ++next_doomed;
      continue;
    }
    const std::size_t at = offsets_[i];
    if (at != written) std::memmove(block_.data() + written, block_.data() + at, size);
    offsets_[kept] = static_cast<uint32_t>(written);
    sources_[kept] = sources_[i];
    destinations_[kept] = destinations_[i];
    hashes_[kept] = hashes_[i];
    written += size;
    ++kept;
  }
  block_.resize(written);
  offsets_.resize(kept);
  sources_.resize(kept);
  destinations_.resize(kept);
  hashes_.resize(kept);
  index_stale_ = true;
  changed();
}

bool LinkTable::swap(int16_t a, int16_t b) {
  if (!valid(a) || !valid(b)) return false;
  if (a == b) return true;
  // The rotations below need a's entry to lie before b's; an exchange is symmetric, so the order
  // of the arguments can be turned round freely.
  if (a > b) std::swap(a, b);
  // The bytes from a's entry to the end of b's are A M B; they become B M A.
  auto first = block_.begin() + offsets_[a];
  auto b_at = block_.begin() + offsets_[b];
  const std::size_t a_size = entry_size(a);
  const std::size_t b_size = entry_size(b);
  auto last = b_at + b_size;
  // With A, M and B of 66, 70 and 68 bytes starting at 0, this puts B at 0, A at 68 and M at 134;
  // the second rotation then leaves M at 68 and A at 138.
  std::rotate(first, b_at, last);                          // B A M
  std::rotate(first + b_size, first + b_size + a_size, last);  // B M A
  // Walks the new entries by their length bytes to set the offsets of a + 1 to b. Offset a stands,
  // since the span starts where it did, and those after b stand because the span keeps its total
  // length.
  for (int16_t j = a; j < b; ++j) {
    offsets_[j + 1] = static_cast<uint32_t>(offsets_[j] + entry_size_at(block_, offsets_[j]));
  }
  std::swap(sources_[a], sources_[b]);
  std::swap(destinations_[a], destinations_[b]);
  std::swap(hashes_[a], hashes_[b]);
  index_stale_ = true;
  changed();
  return true;
}

// Fills the mutable maps, so a lookup on a const table can write to it. Lookups from several
// threads must therefore not overlap while the index is stale.
void LinkTable::ensure_index() const {
  if (!index_stale_) return;
  by_source_.clear();
  by_destination_.clear();
  by_hash_.clear();
  for (int16_t i = 0; i < count(); ++i) {
    by_source_[sources_[i]].push_back(i);
    by_destination_[destinations_[i]].push_back(i);
    by_hash_[hashes_[i]].push_back(i);
  }
  // Cleared only after the whole pass: if an allocation throws midway, the flag is still set and
  // the next lookup starts over.
  index_stale_ = false;
}

// The map narrows the search to links with the same id, then the creator in the record decides, as
// two spaces may share an id. `by_id` and `id_field` must both be for the source or both for the
// destination.
std::vector<int16_t> LinkTable::matching(const std::unordered_map<uint32_t, std::vector<int16_t>>& by_id,
                                         const SpaceIdentity& space, std::size_t id_field) const {
  std::vector<int16_t> out;
  auto found = by_id.find(space.id);
  if (found == by_id.end()) return out;
  for (int16_t i : found->second) {
    if (identity_at(record_offset(i), id_field) == space) out.push_back(i);
  }
  return out;
}

std::vector<int16_t> LinkTable::indexes_from(const SpaceIdentity& space) const {
  ensure_index();
  return matching(by_source_, space, kSourceIdField);
}

std::vector<int16_t> LinkTable::indexes_to(const SpaceIdentity& space) const {
  ensure_index();
  return matching(by_destination_, space, kDestinationIdField);
}

std::vector<int16_t> LinkTable::indexes_touching(const SpaceIdentity& space) const {
  std::vector<int16_t> from = indexes_from(space);
  std::vector<int16_t> to = indexes_to(space);
  std::vector<int16_t> out;
  out.reserve(from.size() + to.size());
  // set_union needs sorted input, which link order gives, and it keeps a link from a space to
  // itself from appearing twice: {1, 4} and {4, 6} give {1, 4, 6}.
  std::set_union(from.begin(), from.end(), to.begin(), to.end(), std::back_inserter(out));
  return out;
}

int LinkTable::links_from(const SpaceIdentity& space) const { return static_cast<int>(indexes_from(space).size()); }

int LinkTable::text_links_from(const SpaceIdentity& space) const {
  int n = 0;
  for (int16_t i : indexes_from(space)) {
    // Reads the two anchor bytes straight from the block, without decoding the other fields of the
    // record.
    if (load_s16_be(block_.data() + record_offset(i) + kAnchorStartField) >= 0) ++n;
  }
  return n;
}

int LinkTable::links_to(const SpaceIdentity& space) const { return static_cast<int>(indexes_to(space).size()); }

bool LinkTable::source_is(int16_t index, uint32_t id) const { return valid(index) && sources_[index] == id; }

uint32_t LinkTable::path_hash(std::string_view name) {
  uint32_t h = 0;
  for (std::size_t k = 0; k < name.size(); ++k) {
    // The characters count as signed bytes; unsigned arithmetic gives the same low 32 bits
    // as the signed sums and products.
    const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(name[k])));
    if (k < 7) {
      // A byte of 128 or more counts as negative and borrows from the character before it: 0x41
      // followed by 0xE9 (-23) gives 0x4100 - 23 = 0x40E9. Four shifts push a character out of the
      // 32 bits, so after seven characters the first three have no effect.
      h = (h << 8) + c;
    } else {
      // From the eighth character on the hash stays within 24 bits. Different names can share a
      // hash, which is why links_of_path compares the names as well.
      h = (h ^ (h * c)) & 0x00FFFFFFu;
    }
  }
  return h;
}

// The name is taken as given, not cut, and must have the stored length to match, so callers pass
// it in the form the table keeps.
std::vector<int16_t> LinkTable::links_of_path(std::string_view name) const {
  ensure_index();
  std::vector<int16_t> out;
  auto found = by_hash_.find(path_hash(name));
  if (found == by_hash_.end()) return out;
  for (int16_t i : found->second) {
    if (equal_ignoring_ascii_case(counted_at(block_, offsets_[i]), name)) out.push_back(i);
  }
  return out;
}

// Builds a complete new block beside the old one and swaps it in at the end, so that renaming many
// links costs one pass instead of one shift of the tail per link.
int LinkTable::rename_path(std::string_view old_name, std::string_view new_name) {
  const std::vector<int16_t> renamed = links_of_path(old_name);
  if (renamed.empty()) return 0;
  new_name = cut(new_name, kMaxPathName);
  const std::size_t new_part = part_size(new_name.size());

  std::size_t total = block_.size();
  // Going from "Walk" to "Evening" turns a part of 6 bytes into one of 8, so each renamed link
  // adds 2 to the total.
  for (int16_t i : renamed) total = total - part_size(block_[offsets_[i]]) + new_part;
  if (total > block_.size() && !context_.gate.allow()) return -1;
  std::vector<uint8_t> fresh;
  try {
    // The last step that can fail for want of the new block, placed before any table is touched,
    // so -1 leaves all as it was.
    fresh.resize(total);
  } catch (const std::bad_alloc&) {
    return -1;
  }

  const uint32_t new_hash = path_hash(new_name);
  std::size_t written = 0;
  std::size_t next = 0;
  for (int16_t i = 0; i < count(); ++i) {
    const std::size_t at = offsets_[i];
    // The size must be read before the next line overwrites offsets_[i]; offsets_[i + 1] is still
    // the old one at this point.
    const std::size_t size = entry_size(i);
    offsets_[i] = static_cast<uint32_t>(written);
    if (next < renamed.size() && renamed[next] == i) {
      ++next;
      const std::size_t old_part = part_size(block_[at]);
      write_part(fresh.data() + written, new_name);
      // Record and guard follow the path part without a gap, so one copy carries both over
      // unchanged.
      std::memcpy(fresh.data() + written + new_part, block_.data() + at + old_part, size - old_part);
      written += new_part + size - old_part;
      hashes_[i] = new_hash;
    } else {
      std::memcpy(fresh.data() + written, block_.data() + at, size);
      written += size;
    }
  }
  assert(written == total);
  block_.swap(fresh);
  index_stale_ = true;
  changed();
  return static_cast<int>(renamed.size());
}

void LinkTable::reset() {
  block_.clear();
  block_.shrink_to_fit();
  offsets_.clear();
  sources_.clear();
  destinations_.clear();
  hashes_.clear();
  by_source_.clear();
  by_destination_.clear();
  by_hash_.clear();
  // Empty maps are a correct index of an empty table, so there is nothing to rebuild.
  index_stale_ = false;
}

void LinkTable::clear() {
  reset();
  context_.notifier.notify([](DocumentObserver& o) { o.links_changed(); });
}

LinkTable::Prepared LinkTable::prepare(std::vector<uint8_t> block, int16_t count) {
  Prepared made;
  if (count <= 0 || block.empty()) return made;
  const std::size_t size = block.size();
  // Bounds the reservation by what the bytes can hold, not by the file's count alone: a count of
  // 32,767 with a block of 640 bytes reserves 640 / 64 = 10 places.
  const std::size_t most = std::min<std::size_t>(static_cast<std::size_t>(count), size / kSmallestEntry);
  made.offsets.reserve(most);
  made.sources.reserve(most);
  made.destinations.reserve(most);
  made.hashes.reserve(most);

  std::size_t at = 0;
  while (made.offsets.size() < static_cast<std::size_t>(count) && at < size) {
    const std::size_t room = size - at;
    const std::size_t name = part_size(block[at]);
    // The extra 1 is the guard's length byte, which the next line reads. With an empty path the
    // byte is at 62 from the entry's start, so at least 63 bytes must remain.
    if (room < name + kLinkRecordSize + 1) break;
    const std::size_t entry = name + kLinkRecordSize + part_size(block[at + name + kLinkRecordSize]);
    if (room < entry) break;
    made.offsets.push_back(static_cast<uint32_t>(at));
    made.sources.push_back(load_u32_be(block.data() + at + name + kSourceIdField));
    made.destinations.push_back(load_u32_be(block.data() + at + name + kDestinationIdField));
    made.hashes.push_back(path_hash(counted_at(block, at)));
    at += entry;
  }
  // Drops what follows the last whole entry. entry_size takes the end of the block as the end of
  // the last link, so leftover bytes would be counted as part of it.
  block.resize(at);
  made.block = std::move(block);
  return made;
}

int16_t LinkTable::adopt(std::vector<uint8_t> block, int16_t count) { return adopt(prepare(std::move(block), count)); }

int16_t LinkTable::adopt(Prepared prepared) {
  reset();
  if (!prepared.offsets.empty()) {
    block_ = std::move(prepared.block);
    offsets_ = std::move(prepared.offsets);
    sources_ = std::move(prepared.sources);
    destinations_ = std::move(prepared.destinations);
    hashes_ = std::move(prepared.hashes);
    // The tables come ready from prepare but the maps do not; they are built at the first lookup
    // that needs them.
    index_stale_ = true;
  }
  context_.notifier.notify([](DocumentObserver& o) { o.links_changed(); });
  return this->count();
}

std::string LinkTable::dump() const {
  std::string out;
  for (int16_t i = 0; i < count(); ++i) {
    LinkRecord record;
    std::string path;
    std::string guard;
    out += std::to_string(i) + " ";
    // The `continue` in the failing cases goes on to the next link of the loop, while Done leaves
    // just the switch and has its line completed below.
    switch (read(i, &record, &path, &guard)) {
      case LinkReadStatus::BadPathName: out += "<bad path name>\n"; continue;
      case LinkReadStatus::BadGuardField: out += "<bad guard field>\n"; continue;
      case LinkReadStatus::NoBlock: out += "<no block>\n"; continue;
      case LinkReadStatus::Done: break;
    }
    out += quoted(path) + " guard " + quoted(guard) + " " + identity_text(record.source()) + " -> " +
           identity_text(record.destination());
    switch (record.kind()) {
      case LinkKind::Text:
        out += " text " + std::to_string(record.anchor_start) + "+" + std::to_string(record.anchor_length);
        break;
      case LinkKind::Picture:
        out += " picture (" + std::to_string(record.hot.left) + "," + std::to_string(record.hot.top) + "," +
               std::to_string(record.hot.right) + "," + std::to_string(record.hot.bottom) + ")";
        break;
      case LinkKind::Basic: out += " basic"; break;
    }
    out += " arrival " + std::to_string(record.arrival) + "\n";
  }
  return out;
}

}  // namespace qm

// The margin note table: entries in their record layout, the lookup by identity through an
// ordered index, and saving a note, which allocates before it changes anything so that a
// failed save leaves the table as it was.
#include "text/margin_notes.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "store/bytes.h"
#include "platform/console_services.h"

namespace qm {

namespace {

constexpr std::size_t kTagOffset = 0;
constexpr std::size_t kReservedOffset = 2;
constexpr std::size_t kInUseOffset = 4;
constexpr std::size_t kIdOffset = 6;
constexpr std::size_t kCreatorOffset = 10;
constexpr std::size_t kUnusedOffset = 18;
constexpr std::size_t kMadeOffset = 26;
constexpr std::size_t kSavedOffset = 30;
constexpr std::size_t kTextSizeOffset = 34;
constexpr std::size_t kMemoryReferenceOffset = 38;
constexpr std::size_t kTrailingOffset = 42;
static_assert(kTrailingOffset + std::tuple_size_v<decltype(MarginNote::trailing)> == kMarginNoteRecordSize);
static_assert(kMarginNoteRecordSize == 170);

const char kTitle[] = "Margin note";

// The run-time library's clock: seconds since 1970, from the seam's timestamp.
uint32_t run_time_now(Services& services) { return services.now() - kSecondsFrom1904To1970; }

MarginNote free_entry() { return MarginNote{}; }

}  // namespace

void encode_margin_note(const MarginNote& note, uint8_t* out) {
  store_u16_le(out + kTagOffset, note.tag);
  store_u16_le(out + kReservedOffset, note.reserved);
  store_u16_le(out + kInUseOffset, static_cast<uint16_t>(note.in_use));
  store_u32_le(out + kIdOffset, note.space.id);
  std::memcpy(out + kCreatorOffset, note.space.creator.bytes.data(), note.space.creator.bytes.size());
  std::memcpy(out + kUnusedOffset, note.unused.data(), note.unused.size());
  store_u32_le(out + kMadeOffset, note.made);
  store_u32_le(out + kSavedOffset, note.saved);
  store_u32_le(out + kTextSizeOffset, note.text_size);
  store_u32_le(out + kMemoryReferenceOffset, note.memory_reference);
  std::memcpy(out + kTrailingOffset, note.trailing.data(), note.trailing.size());
}

MarginNote decode_margin_note(RecordBytes<kMarginNoteRecordSize> bytes) {
  MarginNote note;
  note.tag = load_le_at<uint16_t, kTagOffset>(bytes);
  note.reserved = load_le_at<uint16_t, kReservedOffset>(bytes);
  note.in_use = static_cast<int16_t>(load_le_at<uint16_t, kInUseOffset>(bytes));
  note.space.id = load_le_at<uint32_t, kIdOffset>(bytes);
  copy_bytes_at<kCreatorOffset>(bytes, note.space.creator.bytes);
  copy_bytes_at<kUnusedOffset>(bytes, note.unused);
  note.made = load_le_at<uint32_t, kMadeOffset>(bytes);
  note.saved = load_le_at<uint32_t, kSavedOffset>(bytes);
  note.text_size = load_le_at<uint32_t, kTextSizeOffset>(bytes);
  note.memory_reference = load_le_at<uint32_t, kMemoryReferenceOffset>(bytes);
  copy_bytes_at<kTrailingOffset>(bytes, note.trailing);
  return note;
}

MarginNoteTable::MarginNoteTable() { reset(); }

void MarginNoteTable::reset() {
  entries_.assign(1, free_entry());
  in_use_.clear();
}

void MarginNoteTable::replace(Entries entries) {
  entries_ = std::move(entries);
  rebuild_index();
}

void MarginNoteTable::rebuild_index() {
  in_use_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].in_use != 0) in_use_.push_back({IdentityKey::of(entries_[i].space), i});
  }
  // A reading written by this program lists its notes in the order of their spaces, which is
  // mostly the order of their identities already.
  if (!std::is_sorted(in_use_.begin(), in_use_.end())) std::sort(in_use_.begin(), in_use_.end());
}

const MarginNote* MarginNoteTable::note_of(const SpaceIdentity& space) const {
  const IdentityKey key = IdentityKey::of(space);
  auto it = std::lower_bound(in_use_.begin(), in_use_.end(), IndexEntry{key, 0});
  if (it == in_use_.end() || it->first != key) return nullptr;
  return &entries_[it->second];
}

NoteSaveResult MarginNoteTable::save_note(Services& services, const SpaceIdentity& space, std::string_view text) {
  // 1. The space's entry, else the first free one, else the first of ten new ones.
  std::size_t at = entries_.size();
  bool newly_taken = false;
  if (const MarginNote* existing = note_of(space)) {
    at = static_cast<std::size_t>(existing - entries_.data());
  } else {
    newly_taken = true;
    auto free = std::find_if(entries_.begin(), entries_.end(), [](const MarginNote& e) { return e.in_use == 0; });
    if (free != entries_.end()) {
      at = static_cast<std::size_t>(free - entries_.begin());
    } else {
      const std::size_t old_size = entries_.size();
      const std::size_t new_size = std::min(old_size + kMarginNoteGrowth, kMaxMarginNotes);
      if (new_size <= old_size || !grow_table(gate_, entries_, new_size)) {
        services.show_alert(AlertLevel::Warning, kTitle, "There is not enough space to make a new note here.");
        return NoteSaveResult::NoEntry;
      }
      at = old_size;
    }
  }

  // 3. (first) The text's memory, before anything changes: a failure keeps the old note.
  std::string kept;
  if (!text.empty()) {
    bool allocated = gate_.allow();
    if (allocated) {
      try {
        kept.assign(text);
      } catch (const std::bad_alloc&) {
        allocated = false;
      }
    }
    if (!allocated) {
      services.show_alert(AlertLevel::Warning, kTitle, "There is too little memory to save this note.");
      return NoteSaveResult::NoMemory;
    }
  }

  // 2. Tag, in use, identity and times.
  MarginNote& entry = entries_[at];
  const uint32_t now = run_time_now(services);
  entry.tag = kMarginNoteTag;
  entry.space = space;
  if (newly_taken) entry.made = now;
  entry.saved = now;
  entry.text_size = static_cast<uint32_t>(text.size()) + 1;
  entry.memory_reference = 0;

  // 3. An empty text frees the entry: saving an empty note deletes it.
  if (text.empty()) {
    if (entry.in_use != 0) {
      const IndexEntry held{IdentityKey::of(space), at};
      auto it = std::lower_bound(in_use_.begin(), in_use_.end(), held);
      if (it != in_use_.end() && *it == held) in_use_.erase(it);
    }
    entry.in_use = 0;
    entry.text.clear();
    entry.text.shrink_to_fit();
    return NoteSaveResult::Deleted;
  }
  if (entry.in_use == 0) {
    const IndexEntry held{IdentityKey::of(space), at};
    in_use_.insert(std::lower_bound(in_use_.begin(), in_use_.end(), held), held);
  }
  entry.in_use = 1;
  entry.text = std::move(kept);
  return NoteSaveResult::Saved;
}

void MarginNoteTable::clear_free_entry_sizes() {
  for (MarginNote& entry : entries_) {
    if (entry.in_use != 0) continue;
    entry.text_size = 0;
    entry.memory_reference = 0;
  }
}

}  // namespace qm

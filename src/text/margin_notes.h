// The reading's margin notes: one table of 170-byte entries, each the note of one writing
// space, named by its identity. The table belongs to the reading, not to the document; the
// reading file keeps its entries byte for byte, so an entry keeps every field it was read with.
//
// Invariants:
//  - every entry carries the tag 0x3BBB, used or free; a new table holds one free entry and
//    grows by ten free entries when no free one is left, up to kMaxMarginNotes entries;
//  - a space has at most one note that counts: the first entry in use with its identity; an
//    index keeps that lookup logarithmic whatever the table's size;
//  - saving an empty note frees its entry; a save that fails leaves every note as it was
//    (the table may have grown by ten free entries before the text's memory failed).
#pragma once

#include <array>
#include <cstddef>
#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/bytes.h"
#include "platform/services.h"
#include "store/large_page_allocator.h"
#include "store/space_identity.h"
#include "store/store_context.h"

namespace qm {

inline constexpr std::size_t kMarginNoteRecordSize = 170;
inline constexpr uint16_t kMarginNoteTag = 0x3BBB;  // 15291
inline constexpr std::size_t kMarginNoteGrowth = 10;
// The reading file counts the entries in 16 bits: the table never grows past this.
inline constexpr std::size_t kMaxMarginNotes = 32767;

// One entry of the table: the fields in their order in the record, and the note text that the
// record's memory reference points to.
struct MarginNote {
  uint16_t tag = kMarginNoteTag;
  uint16_t reserved = 0;
  int16_t in_use = 0;  // non-zero: the entry holds a note
  SpaceIdentity space;
  std::array<uint8_t, 8> unused{};
  uint32_t made = 0;   // seconds since 1970 (local), when the note was first made
  uint32_t saved = 0;  // seconds since 1970 (local), when it was last saved
  // Characters of the text plus its terminating zero. A freed entry keeps the size it had
  // until the reading is next written.
  uint32_t text_size = 0;
  uint32_t memory_reference = 0;  // meaningless outside the running program; kept as read
  std::array<uint8_t, 128> trailing{};
  std::string text;  // display character set, without the terminating zero

  bool operator==(const MarginNote&) const = default;
};

// The 170 bytes of an entry, in host (little-endian) order, as the reading file holds them.
// The text is not part of the record.
void encode_margin_note(const MarginNote& note, uint8_t* out);
// The entry from 170 bytes; its text is empty (the caller reads it from what follows).
MarginNote decode_margin_note(RecordBytes<kMarginNoteRecordSize> bytes);

enum class NoteSaveResult {
  Saved,    // the space has the note, made and saved times set
  Deleted,  // the text was empty: the space has no note now
  NoEntry,  // no entry could be had: "There is not enough space to make a new note here."
  NoMemory, // the text could not be kept: "There is too little memory to save this note.";
            // the note the space had, if any, is kept as it was
};

class MarginNoteTable {
 public:
  // A new reading's table: one free entry.
  MarginNoteTable();

  // Back to a new reading's table (every note freed, one free entry).
  void reset();
  // The table's entries: a reading may hold one for each of 32,767 spaces, some megabytes,
  // which large pages serve in a few page faults.
  using Entries = std::vector<MarginNote, LargePageAllocator<MarginNote>>;
  // Takes the entries of a loaded reading in their order (possibly none). Each entry in use
  // keeps its text; the index is rebuilt.
  void replace(Entries entries);

  // The first entry in use for this space, or nullptr. The pointer lasts until the next
  // change of the table.
  const MarginNote* note_of(const SpaceIdentity& space) const;
  bool has_note(const SpaceIdentity& space) const { return note_of(space) != nullptr; }

  // Stores text (display character set) as the note of space. An empty text deletes the
  // space's note. The times come from services' clock, as seconds since 1970. Failures are
  // reported through services under the title "Margin note" at the Warning level.
  NoteSaveResult save_note(Services& services, const SpaceIdentity& space, std::string_view text);

  // Every entry, used or free, in table order: what the reading file writes.
  std::span<const MarginNote> entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

  // After the reading file is written: every free entry's text size and memory reference
  // become 0, as writing the reading leaves them.
  void clear_free_entry_sizes();

  // Growth of the table and of a note's text asks this gate first (tests make it fail).
  GrowthGate& gate() { return gate_; }

 private:
  using IndexEntry = std::pair<IdentityKey, std::size_t>;
  void rebuild_index();

  Entries entries_;
  // (identity, entry index) of every entry in use, sorted: the first for an identity is its
  // note. Built once when a reading is opened; a note saved or deleted moves the rest along.
  std::vector<IndexEntry> in_use_;
  GrowthGate gate_;
};

}  // namespace qm

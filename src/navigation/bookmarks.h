// The reading's ten bookmarks: each keeps the space that was shown and a copy of the whole
// history that led to it, and appears as an item of the "&Bookmark" menu. The menu's items
// are given here as data; the desktop program builds the menu from them.
//
// Invariants:
//  - every slot carries the tag 0x3ACE; a free slot has in use 0, an empty name, count 0 and
//    no kept entries; a slot in use keeps exactly entry_count entries;
//  - a space's bookmark is the first slot in use, in number order, whose last kept entry
//    names it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/bytes.h"
#include "navigation/history.h"
#include "platform/services.h"
#include "store/space_identity.h"
#include "store/spaces.h"
#include "store/store_context.h"

namespace qm {

inline constexpr std::size_t kBookmarkRecordSize = 36;
inline constexpr uint16_t kBookmarkTag = 0x3ACE;  // 15054
inline constexpr int kBookmarkSlots = 10;
// "&Mark this page" / "Un&mark this page", then one command per slot: 120 + slot number.
inline constexpr int kMarkPageCommand = 119;
inline constexpr int kFirstBookmarkCommand = 120;
inline constexpr std::string_view kMarkPageText = "&Mark this page";
inline constexpr std::string_view kUnmarkPageText = "Un&mark this page";

// One slot, fields in record order, and the history entries it keeps.
struct Bookmark {
  uint16_t tag = kBookmarkTag;
  std::array<uint8_t, 26> name{};  // display set, zero-terminated
  int16_t in_use = 0;              // non-zero: the slot holds a bookmark
  int16_t entry_count = 0;         // history entries kept
  uint32_t memory_reference = 0;   // meaningless outside the running program; kept as read
  std::vector<HistoryEntry> entries;

  // The characters before the first zero (all 26 when there is none).
  std::string name_text() const;
  // Stores a display-set name cut to 25 characters, zero-filling the rest.
  void set_name(std::string_view display_name);

  bool operator==(const Bookmark&) const = default;
};

// The 36 bytes of a slot in host (little-endian) order, as the reading file keeps them; the
// kept entries are not part of the record. decode gives a slot with no entries.
void encode_bookmark(const Bookmark& bookmark, uint8_t* out);
Bookmark decode_bookmark(RecordBytes<kBookmarkRecordSize> bytes);

// An item of the "&Bookmark" menu below "&Mark this page" and its separator.
struct BookmarkMenuItem {
  int command = 0;  // 120 + slot
  std::string text;  // the slot's name, display set
  bool operator==(const BookmarkMenuItem&) const = default;
};

enum class BookmarkToggle {
  Nothing,   // not a space of the document
  Removed,   // the space's bookmark was freed
  Set,       // a slot now keeps the space and the history
  Full,      // ten in use: "Book mark" / "Quillmarch cannot create more bookmarks in this document."
  NoMemory,  // "Bookmark" / "There is not enough memory to save this bookmark now."; the slot stays free
};

// What using a slot leaves to the caller.
struct BookmarkUse {
  bool restored = false;  // the history now is the kept one
  // The space to show (the last kept entry's, when that space still exists), then set the
  // history's count back to kept_count.
  std::optional<SpaceIdentity> show;
  int kept_count = 0;
};

class Bookmarks {
 public:
  // Ten free slots.
  Bookmarks();

  const Bookmark& slot(int n) const { return slots_[static_cast<std::size_t>(n)]; }
  const std::array<Bookmark, kBookmarkSlots>& all_slots() const { return slots_; }

  // Every slot free: name empty, tag set, count 0, no kept history (a reading starts, or a
  // reading is replaced).
  void clear();
  // Stores a slot as a reading file gives it (n 0..9, others ignored); its entries should
  // number entry_count.
  void put(int n, Bookmark bookmark);

  // The space's bookmark slot, or -1.
  int bookmark_of(const SpaceIdentity& space) const;

  // Sets a bookmark on the space at `index` or removes the one it has. A new bookmark is
  // named after the space's title, or "Bookmark %d" (slot + 1) for an empty title; the space
  // is added to the history first when it is not its last entry. Alerts go through services.
  BookmarkToggle toggle(Services& services, const SpaceStore& spaces, History& history, int16_t index);

  // Restores a slot's kept history (slot 0..9; nothing for a free or bad slot). When the
  // history's capacity is below the kept count it becomes that count plus 10; if that fails,
  // "Bookmark" / "There is not sufficient memory to use this bookmark now." and nothing
  // changes.
  BookmarkUse use(Services& services, const SpaceStore& spaces, History& history, int n);

  // The menu items after "&Mark this page", one per slot in use, in slot order.
  std::vector<BookmarkMenuItem> menu_items() const;
  // The text of item 119 for the space shown in the active text window.
  std::string_view mark_item_text(const SpaceIdentity& shown) const;

  // Growth for the kept copies asks this gate first (tests make it fail).
  GrowthGate& gate() { return gate_; }

 private:
  std::array<Bookmark, kBookmarkSlots> slots_;
  GrowthGate gate_;
};

}  // namespace qm

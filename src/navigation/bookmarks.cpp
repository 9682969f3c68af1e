// The ten bookmark slots: their 36-byte records, marking and unmarking a space with a copy of
// the history, restoring a kept history, and the menu's item texts.
#include "navigation/bookmarks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "store/bytes.h"

namespace qm {

namespace {

// The offsets follow on without gaps: the 26 name bytes at 2 end at 28, two 16-bit fields take 28
// to 31, and the 32-bit reference at 32 ends the record at 36.
constexpr std::size_t kTagOffset = 0;
constexpr std::size_t kNameOffset = 2;
constexpr std::size_t kInUseOffset = 28;
constexpr std::size_t kEntryCountOffset = 30;
constexpr std::size_t kMemoryReferenceOffset = 32;
static_assert(kMemoryReferenceOffset + 4 == kBookmarkRecordSize);
static_assert(kBookmarkRecordSize == 36);

Bookmark free_slot() { return Bookmark{}; }

}  // namespace

std::string Bookmark::name_text() const {
  const auto* begin = reinterpret_cast<const char*>(name.data());
  // The search is bounded by the array because a decoded record may fill all 26 bytes and leave no
  // terminator.
  const void* zero = std::memchr(begin, 0, name.size());
  std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : name.size();
  return std::string(begin, length);
}

void Bookmark::set_name(std::string_view display_name) {
  // Clearing first keeps the tail of a longer earlier name out of the record and out of
  // comparisons between bookmarks. The copy then stops one byte short, so a zero always remains.
  name.fill(0);
  std::size_t length = std::min(display_name.size(), name.size() - 1);
  std::memcpy(name.data(), display_name.data(), length);
}

// The caller provides room for all 36 bytes. Signed fields pass through uint16_t with their bits
// unchanged, so a count of -1 is written as FF FF and decodes to -1 again.
void encode_bookmark(const Bookmark& bookmark, uint8_t* out) {
  store_u16_le(out + kTagOffset, bookmark.tag);
  std::memcpy(out + kNameOffset, bookmark.name.data(), bookmark.name.size());
  store_u16_le(out + kInUseOffset, static_cast<uint16_t>(bookmark.in_use));
  store_u16_le(out + kEntryCountOffset, static_cast<uint16_t>(bookmark.entry_count));
  store_u32_le(out + kMemoryReferenceOffset, bookmark.memory_reference);
}

Bookmark decode_bookmark(RecordBytes<kBookmarkRecordSize> bytes) {
  Bookmark bookmark;
  bookmark.tag = load_le_at<uint16_t, kTagOffset>(bytes);
  copy_bytes_at<kNameOffset>(bytes, bookmark.name);
  bookmark.in_use = static_cast<int16_t>(load_le_at<uint16_t, kInUseOffset>(bytes));
  // The count is kept as read although entries is still empty. Until the entries are filled in,
  // bookmark_of passes over such a slot and use restores an empty history.
  bookmark.entry_count = static_cast<int16_t>(load_le_at<uint16_t, kEntryCountOffset>(bytes));
  bookmark.memory_reference = load_le_at<uint32_t, kMemoryReferenceOffset>(bytes);
  return bookmark;
}

Bookmarks::Bookmarks() { clear(); }

void Bookmarks::clear() { slots_.fill(free_slot()); }

void Bookmarks::put(int n, Bookmark bookmark) {
  if (n < 0 || n >= kBookmarkSlots) return;
  slots_[static_cast<std::size_t>(n)] = std::move(bookmark);
}

int Bookmarks::bookmark_of(const SpaceIdentity& space) const {
  for (int n = 0; n < kBookmarkSlots; ++n) {
    const Bookmark& b = slots_[static_cast<std::size_t>(n)];
    // The order of the tests matters: the count must be positive and within entries before count -
    // 1 may serve as an index. With a count of 3, entries[2] is compared.
    if (b.in_use != 0 && b.entry_count > 0 && static_cast<std::size_t>(b.entry_count) <= b.entries.size() &&
        b.entries[static_cast<std::size_t>(b.entry_count - 1)].identity() == space) {
      return n;
    }
  }
  return -1;
}

BookmarkToggle Bookmarks::toggle(Services& services, const SpaceStore& spaces, History& history, int16_t index) {
  if (!spaces.valid(index)) return BookmarkToggle::Nothing;
  const WritingSpace& record = spaces.record_at(index);
  const SpaceIdentity identity = record.identity();

  // Looked up before a free slot is sought, so a space can still be unmarked when every slot is
  // taken.
  if (int marked = bookmark_of(identity); marked >= 0) {
    slots_[static_cast<std::size_t>(marked)] = free_slot();
    return BookmarkToggle::Removed;
  }

  auto free = std::find_if(slots_.begin(), slots_.end(), [](const Bookmark& b) { return b.in_use == 0; });
  if (free == slots_.end()) {
    services.show_alert(AlertLevel::Warning, "Book mark", "Quillmarch cannot create more bookmarks in this document.");
    return BookmarkToggle::Full;
  }
  const int n = static_cast<int>(free - slots_.begin());

  // Built apart from the slot and moved in only at the end, so a failed copy leaves the slot free.
  Bookmark bookmark;
  std::string title = spaces.title_of(record);
  bookmark.set_name(title.empty() ? "Bookmark " + std::to_string(n + 1) : title);

  // This must come before the copy: bookmark_of recognises a space by the last kept entry. The
  // visit stays in the history even if the copy then fails.
  if (!history.is_current(identity)) history.add_visit(spaces, record, services.now());

  try {
    // The gate's refusal is thrown as bad_alloc so that it takes the same path as a real failed
    // allocation; an empty history needs no growth and does not ask.
    if (!history.empty() && !gate_.allow()) throw std::bad_alloc();
    bookmark.entries.assign(history.entries().begin(), history.entries().end());
  } catch (const std::bad_alloc&) {
    services.show_alert(AlertLevel::Warning, "Bookmark", "There is not enough memory to save this bookmark now.");
    return BookmarkToggle::NoMemory;
  }
  bookmark.entry_count = static_cast<int16_t>(bookmark.entries.size());
  bookmark.in_use = 1;
  *free = std::move(bookmark);
  return BookmarkToggle::Set;
}

BookmarkUse Bookmarks::use(Services& services, const SpaceStore& spaces, History& history, int n) {
  BookmarkUse result;
  if (n < 0 || n >= kBookmarkSlots) return result;
  const Bookmark& bookmark = slots_[static_cast<std::size_t>(n)];
  if (bookmark.in_use == 0) return result;

  // A record's count may disagree with its entries: 5 with three entries gives 3, and a negative
  // count gives 0.
  const int kept = std::clamp<int>(bookmark.entry_count, 0, static_cast<int>(bookmark.entries.size()));
  // Room is made before any entry is overwritten, so a failure leaves the current history intact.
  // For example, 40 kept entries against a capacity of 30 ask for 50.
  if (history.capacity() < kept && !history.set_capacity(kept + 10)) {
    services.show_alert(AlertLevel::Warning, "Bookmark", "There is not sufficient memory to use this bookmark now.");
    return result;
  }
  for (int i = 0; i < kept; ++i) history.put(i, bookmark.entries[static_cast<std::size_t>(i)]);
  history.set_count(kept);

  result.restored = true;
  result.kept_count = kept;
  if (kept > 0) {
    const SpaceIdentity last = bookmark.entries[static_cast<std::size_t>(kept - 1)].identity();
    // The space may be gone from the document by now; the history is restored all the same, and
    // show stays empty.
    if (spaces.index_of(last) >= 0) result.show = last;
  }
  return result;
}

std::vector<BookmarkMenuItem> Bookmarks::menu_items() const {
  std::vector<BookmarkMenuItem> items;
  for (int n = 0; n < kBookmarkSlots; ++n) {
    const Bookmark& b = slots_[static_cast<std::size_t>(n)];
    // The command comes from the slot number, not the place in the list: with slots 0 and 3 in use
    // the commands are 120 and 123.
    if (b.in_use != 0) items.push_back({kFirstBookmarkCommand + n, b.name_text()});
  }
  return items;
}

std::string_view Bookmarks::mark_item_text(const SpaceIdentity& shown) const {
  // Uses the same lookup as toggle, so the text matches what choosing the item will do.
  return bookmark_of(shown) >= 0 ? kUnmarkPageText : kMarkPageText;
}

}  // namespace qm

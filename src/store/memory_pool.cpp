// The document memory pool: allocation by first fit in table order with a free-span hint,
// compaction that closes gaps around locked blocks, and growth at the area's end.
//
// Invariants:
//  I1 Entry 0 is reserved: offset 0, size 0, flags 1; it is never linked, locked or freed.
//  I2 The entries in use other than 0 form one list in address order (first_ .. last_) that
//     tiles the area: the first starts at 0, each starts where the one before it ends, the
//     last ends at the area's size. Unused entries have offset 0 and size 0 and are not linked.
//  I3 Every block and every free span is at least one byte long.
//  I4 free_spans_ holds each free span's size at its number (0 elsewhere); unused_ holds 1 at
//     each unused entry's number (0 elsewhere, beyond the table too). While bulk_ is set the
//     trees are out of date, and may be smaller than the table: end_bulk makes them again.
//  I5 locked_count_ is the number of entries with flags 5.
// First fit in table order is the lowest number whose free_spans_ value is large enough, so
// it costs a descent of the tree, not a scan of the table. Compaction walks the address list
// (I2) and so needs no sorting.
#include "store/memory_pool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <functional>
#include <new>

namespace qm {

namespace {

constexpr uint16_t kBlock = kEntryInUse;
constexpr uint16_t kFreeSpan = kEntryInUse | kEntryFreeSpan;
constexpr uint16_t kLockedBlock = kEntryInUse | kEntryLocked;

}  // namespace

bool MemoryPool::LeftmostTree::reserve(uint32_t leaves, bool keep_nodes) {
  if (leaves <= capacity_) return true;
  const uint32_t capacity = std::bit_ceil(std::max<uint32_t>(leaves, kPoolTableStep));
  std::vector<uint32_t, LargePageAllocator<uint32_t>> nodes;
  try {
    nodes.assign(static_cast<std::size_t>(capacity) * 2, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (keep_nodes) {
    for (uint32_t leaf = 0; leaf < capacity_; ++leaf) nodes[capacity + leaf] = nodes_[capacity_ + leaf];
  }
  nodes_.swap(nodes);
  capacity_ = capacity;
  if (keep_nodes) rebuild_inner();
  return true;
}

void MemoryPool::LeftmostTree::clear() {
  decltype(nodes_)().swap(nodes_);
  capacity_ = 0;
}

void MemoryPool::LeftmostTree::set(uint32_t leaf, uint32_t value) {
  assert(leaf < capacity_);
  uint32_t node = capacity_ + leaf;
  nodes_[node] = value;
  for (node /= 2; node >= 1; node /= 2) {
    const uint32_t top = std::max(nodes_[2 * node], nodes_[2 * node + 1]);
    if (nodes_[node] == top) break;
    nodes_[node] = top;
  }
}

uint32_t MemoryPool::LeftmostTree::leftmost_at_least(uint32_t least) const {
  assert(least > 0);
  if (capacity_ == 0 || nodes_[1] < least) return kNone;
  uint32_t node = 1;
  while (node < capacity_) node = nodes_[2 * node] >= least ? 2 * node : 2 * node + 1;
  return node - capacity_;
}

void MemoryPool::LeftmostTree::rebuild_inner() {
  for (uint32_t node = capacity_ - 1; node >= 1; --node) nodes_[node] = std::max(nodes_[2 * node], nodes_[2 * node + 1]);
}

template <typename Value>
void MemoryPool::LeftmostTree::rebuild(uint32_t count, Value value) {
  for (uint32_t leaf = 0; leaf < capacity_; ++leaf) nodes_[capacity_ + leaf] = leaf < count ? value(leaf) : 0;
  rebuild_inner();
}

bool PoolArea::resize(std::size_t size, bool keep_bytes) {
  if (size == 0) {
    release();
    return true;
  }
  void* moved = nullptr;
  if (!keep_bytes || keeper_) {
    // Fresh memory: nothing to keep, or borrowed bytes that are not ours to reallocate.
    moved = std::malloc(size);
    if (moved == nullptr) return false;
    if (keep_bytes) std::memcpy(moved, bytes_, std::min(size, size_));
    release();
  } else {
    moved = std::realloc(bytes_, size);
    if (moved == nullptr) return false;
  }
  bytes_ = static_cast<uint8_t*>(moved);
  size_ = size;
  // A large area is better served by large pages: loading a document of 20 MB of text then
  // takes a few dozen page faults instead of thousands.
  if (size >= 2 * kLargePage) advise_whole_pages(bytes_, size, kLargePage, MADV_HUGEPAGE);
  return true;
}

void PoolArea::release() {
  if (keeper_) {
    keeper_.reset();
  } else {
    std::free(bytes_);
  }
  bytes_ = nullptr;
  size_ = 0;
}

void PoolArea::borrow(uint8_t* bytes, std::size_t size, std::shared_ptr<const void> keeper) {
  release();
  bytes_ = bytes;
  size_ = size;
  keeper_ = std::move(keeper);
}

bool MemoryPool::make(uint32_t bytes) {
  destroy();
  const uint64_t area = static_cast<uint64_t>(bytes) + kPoolReserve;
  if (area > UINT32_MAX || area > area_limit_) return false;
  if (!area_.resize(static_cast<std::size_t>(area))) {
    destroy();
    return false;
  }
  if (!add_table_entries()) {
    destroy();
    return false;
  }
  table_[0] = Slot{0, 0, kBlock, 0, 0};
  unused_.set(0, 0);
  table_[1] = Slot{0, static_cast<uint32_t>(area), kFreeSpan, 0, 0};
  unused_.set(1, 0);
  free_spans_.set(1, static_cast<uint32_t>(area));
  first_ = last_ = 1;
  hint_ = 1;
  return true;
}

void MemoryPool::destroy() {
  area_.release();
  decltype(table_)().swap(table_);
  free_spans_.clear();
  unused_.clear();
  hint_ = first_ = last_ = 0;
  locked_count_ = 0;
  bulk_ = false;
}

bool MemoryPool::holds_no_blocks() const {
  for (uint32_t number = first_; number != 0; number = table_[number].next) {
    if (table_[number].flags != kFreeSpan) return false;
  }
  return true;
}

bool MemoryPool::borrow(uint8_t* bytes, uint32_t size, std::shared_ptr<const void> keeper) {
  if (table_.empty() || size == 0 || !holds_no_blocks()) return false;
  // Every entry but 0 becomes unused, then entry 1 is the whole area.
  for (uint32_t number = first_; number != 0;) {
    const uint32_t next = table_[number].next;
    unlink(number);
    set_flags(number, 0);
    table_[number].offset = 0;
    table_[number].size = 0;
    number = next;
  }
  area_.borrow(bytes, size, std::move(keeper));
  table_[1].offset = 0;
  set_size(1, size);
  set_flags(1, kFreeSpan);
  link_after(1, 0);
  hint_ = 1;
  return true;
}

MemoryPool::BlockNumber MemoryPool::place(uint32_t offset, uint32_t size) {
  if (size == 0 || last_ == 0 || table_[last_].flags != kFreeSpan) return 0;
  const uint32_t span = last_;
  const uint64_t start = table_[span].offset;
  const uint64_t end = start + table_[span].size;
  if (offset < start || uint64_t{offset} + size > end) return 0;
  uint32_t at = span;
  if (offset > start) {
    // The part below the block stays a free span; the rest gets an entry of its own.
    hint_ = span;
    at = fresh_entry();
    if (at == 0) return 0;
    table_[at].offset = offset;
    set_size(at, static_cast<uint32_t>(end - offset));
    set_flags(at, kFreeSpan);
    set_size(span, static_cast<uint32_t>(offset - start));
    link_after(at, span);
  }
  // Now a free span begins at offset: allocation from the hint splits it as usual.
  hint_ = at;
  return allocate(size, false, false);
}

void MemoryPool::begin_bulk(uint32_t expected) {
  if (table_.empty()) return;
  bulk_ = true;
  const uint64_t wanted = static_cast<uint64_t>(hint_) + expected + 2;
  if (table_.size() < wanted) {
    const uint64_t steps = (wanted - table_.size() + kPoolTableStep - 1) / kPoolTableStep;
    add_table_entries(static_cast<uint32_t>(std::min<uint64_t>(steps, UINT32_MAX / kPoolTableStep)));
  }
}

bool MemoryPool::end_bulk() {
  if (!bulk_) return true;
  const uint32_t count = table_size();
  if (!free_spans_.reserve(count, false) || !unused_.reserve(count, false)) return false;
  bulk_ = false;
  free_spans_.rebuild(count, [this](uint32_t n) { return table_[n].flags == kFreeSpan ? table_[n].size : 0u; });
  unused_.rebuild(count, [this](uint32_t n) { return table_[n].flags == 0 ? 1u : 0u; });
  return true;
}

MemoryPool::BlockNumber MemoryPool::allocate(uint32_t size) { return allocate(size, true, true); }

MemoryPool::BlockNumber MemoryPool::allocate(uint32_t size, bool may_compact, bool may_grow) {
  if (size == 0 || table_.empty()) return 0;
  uint32_t found = 0;
  if (hint_ < table_.size() && table_[hint_].flags == kFreeSpan && table_[hint_].size >= size) {
    found = hint_;
  } else if (end_bulk()) {
    const uint32_t first_fit = free_spans_.leftmost_at_least(size);
    if (first_fit != LeftmostTree::kNone) found = first_fit;
  }
  if (found != 0) {
    if (table_[found].size > size) {
      const uint32_t tail = fresh_entry();  // may grow the table
      if (tail == 0) return 0;
      table_[tail].offset = table_[found].offset + size;
      set_size(tail, table_[found].size - size);
      set_flags(tail, kFreeSpan);
      link_after(tail, found);
      hint_ = tail;
    }
    set_flags(found, kBlock);
    set_size(found, size);
    return found;
  }
  if (may_compact) {
    compact();
    return allocate(size, false, may_grow);
  }
  if (may_grow && grow(size)) return allocate(size, false, false);
  return 0;
}

bool MemoryPool::grow(uint32_t size) {
  if (locked_count_ > 0) return false;  // a locked block's address would move with the area
  const uint32_t added = std::max(size, kPoolReserve);
  const uint64_t old_size = area_.size();
  const uint64_t new_size = old_size + added;
  if (new_size > UINT32_MAX || new_size > area_limit_) return false;
  // An area that is one free span holds nothing to keep (the memory check of a load).
  const bool empty = first_ != 0 && first_ == last_ && table_[first_].flags == kFreeSpan;
  if (!area_.resize(static_cast<std::size_t>(new_size), !empty)) return false;
  const uint32_t span = fresh_entry();
  if (span == 0) {
    area_.resize(static_cast<std::size_t>(old_size));
    return false;
  }
  // The new span is not merged with a free span that ends at the old size.
  table_[span].offset = static_cast<uint32_t>(old_size);
  set_size(span, added);
  set_flags(span, kFreeSpan);
  link_after(span, last_);
  hint_ = span;
  return true;
}

// The entry after the hint if it is unused and not the table's last; else the first unused
// entry; else the first of 1024 entries added to the table. 0 when the table cannot grow.
uint32_t MemoryPool::fresh_entry() {
  const uint64_t after = static_cast<uint64_t>(hint_) + 1;
  if (after + 1 < table_.size() && table_[after].flags == 0) return static_cast<uint32_t>(after);
  if (!end_bulk()) return 0;
  const uint32_t unused = unused_.leftmost_at_least(1);
  if (unused != LeftmostTree::kNone) return unused;
  const uint32_t first_added = table_size();
  return add_table_entries() ? first_added : 0;
}

bool MemoryPool::add_table_entries(uint32_t steps) {
  const uint64_t old_size = table_.size();
  const uint64_t new_size = old_size + uint64_t{kPoolTableStep} * steps;
  if (new_size > UINT32_MAX) return false;
  try {
    table_.resize(static_cast<std::size_t>(new_size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // While loading in bulk the trees are made again when the mode ends.
  if (bulk_) return true;
  if (!free_spans_.reserve(static_cast<uint32_t>(new_size)) || !unused_.reserve(static_cast<uint32_t>(new_size))) {
    table_.resize(static_cast<std::size_t>(old_size));
    return false;
  }
  for (uint64_t n = old_size; n < new_size; ++n) unused_.set(static_cast<uint32_t>(n), 1);
  return true;
}

void MemoryPool::set_flags(uint32_t number, uint16_t flags) {
  Slot& slot = table_[number];
  if ((slot.flags == kLockedBlock) != (flags == kLockedBlock)) {
    if (flags == kLockedBlock) {
      ++locked_count_;
    } else {
      --locked_count_;
    }
  }
  slot.flags = flags;
  if (bulk_) return;
  free_spans_.set(number, flags == kFreeSpan ? slot.size : 0);
  unused_.set(number, flags == 0 ? 1 : 0);
}

void MemoryPool::set_size(uint32_t number, uint32_t size) {
  Slot& slot = table_[number];
  slot.size = size;
  if (slot.flags == kFreeSpan && !bulk_) free_spans_.set(number, size);
}

void MemoryPool::link_after(uint32_t number, uint32_t after) {
  Slot& slot = table_[number];
  slot.previous = after;
  slot.next = after == 0 ? first_ : table_[after].next;
  if (after == 0) {
    first_ = number;
  } else {
    table_[after].next = number;
  }
  if (slot.next == 0) {
    last_ = number;
  } else {
    table_[slot.next].previous = number;
  }
}

void MemoryPool::unlink(uint32_t number) {
  Slot& slot = table_[number];
  if (slot.previous == 0) {
    first_ = slot.next;
  } else {
    table_[slot.previous].next = slot.next;
  }
  if (slot.next == 0) {
    last_ = slot.previous;
  } else {
    table_[slot.next].previous = slot.previous;
  }
  slot.previous = slot.next = 0;
}

// Moves an unlocked block that lies just above the gap down to the gap's offset; the gap then
// lies just above the block.
void MemoryPool::move_below(uint32_t block, uint32_t gap) {
  Slot& moved = table_[block];
  Slot& space = table_[gap];
  std::memmove(area_.data() + space.offset, area_.data() + moved.offset, moved.size);
  moved.offset = space.offset;
  space.offset += moved.size;
  unlink(gap);
  link_after(gap, block);
}

uint32_t MemoryPool::compact() {
  end_bulk();  // compaction itself needs no tree: short of memory for them, it runs without
  uint32_t number = first_;
  while (number != 0 && table_[number].flags != kFreeSpan) number = table_[number].next;
  if (number == 0) return 0;
  uint32_t gap = number;       // 0 while the walk is above a locked block and below any free span
  uint32_t last_gap = number;
  number = table_[gap].next;
  while (number != 0) {
    const uint32_t next = table_[number].next;
    const uint16_t flags = table_[number].flags;
    if (flags == kFreeSpan) {
      if (gap == 0) {
        gap = last_gap = number;
      } else {
        set_size(gap, table_[gap].size + table_[number].size);
        unlink(number);
        set_flags(number, 0);
        table_[number].offset = 0;
        table_[number].size = 0;
      }
    } else if (flags == kLockedBlock) {
      gap = 0;
    } else if (gap != 0) {
      move_below(number, gap);
    }
    number = next;
  }
  return table_[last_gap].size;
}

bool MemoryPool::is_block(BlockNumber block) const {
  return block != 0 && block < table_.size() && (table_[block].flags & ~kEntryLocked) == kBlock;
}

void MemoryPool::free(BlockNumber block) {
  // An unused entry is left alone: giving it free-span flags would lay a stale span over
  // other blocks.
  if (!is_block(block)) return;
  set_flags(block, kFreeSpan);
}

uint8_t* MemoryPool::lock(BlockNumber block) {
  if (!is_block(block)) return nullptr;
  set_flags(block, kLockedBlock);
  return area_.data() + table_[block].offset;
}

void MemoryPool::unlock(BlockNumber block) {
  if (is_block(block)) set_flags(block, kBlock);
}

uint32_t MemoryPool::size(BlockNumber block) const { return is_block(block) ? table_[block].size : 0; }

std::span<const uint8_t> MemoryPool::bytes(BlockNumber block) const {
  if (!is_block(block)) return {};
  return {area_.data() + table_[block].offset, table_[block].size};
}

std::optional<std::vector<uint8_t>> MemoryPool::copy_out(BlockNumber block) const {
  if (!is_block(block)) return std::nullopt;
  const std::span<const uint8_t> held = bytes(block);
  try {
    std::vector<uint8_t> out(held.size() + 1, 0);
    std::copy(held.begin(), held.end(), out.begin());
    return out;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

MemoryPool::BlockNumber MemoryPool::copy_in(const uint8_t* bytes, uint32_t count) {
  if (bytes == nullptr || count == 0) return 0;
  // Bytes inside the area would move under compaction or growth: take them aside first.
  std::vector<uint8_t> aside;
  const std::less<const uint8_t*> below;
  if (!area_.empty() && !below(bytes, area_.data()) && below(bytes, area_.data() + area_.size())) {
    try {
      aside.assign(bytes, bytes + count);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    bytes = aside.data();
  }
  const BlockNumber block = allocate(count);
  if (block != 0) std::memcpy(area_.data() + table_[block].offset, bytes, count);
  return block;
}

PoolEntry MemoryPool::entry(uint32_t number) const {
  if (number >= table_.size()) return PoolEntry{number, 0, 0, 0};
  const Slot& slot = table_[number];
  return PoolEntry{number, slot.offset, slot.size, slot.flags};
}

}  // namespace qm

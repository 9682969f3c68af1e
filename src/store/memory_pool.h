// The document memory pool: one movable area that holds every variable-sized content of the
// open document (texts, style tables, picture tables and picture data), named by block numbers
// so that the pool may close its gaps and grow while the records keep pointing at their blocks.
//
// Block numbers are 32-bit here: a document of 32,767 spaces with texts, styles and pictures
// needs more than 65,535 blocks, and 16-bit numbers would silently drop contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "store/large_page_allocator.h"

namespace qm {

// Flag bits of a block table entry. Values that occur: 0 unused, 1 allocated block, 3 free
// span, 5 allocated and locked.
inline constexpr uint16_t kEntryInUse = 0x1;
inline constexpr uint16_t kEntryFreeSpan = 0x2;
inline constexpr uint16_t kEntryLocked = 0x4;

// Every pool area is the asked size plus this reserve, and grows by at least this much.
inline constexpr uint32_t kPoolReserve = 262144;
// The block table starts with this many entries and grows by as many at a time.
inline constexpr uint32_t kPoolTableStep = 1024;

// One block table entry as tests inspect it.
struct PoolEntry {
  uint32_t number = 0;  // the entry's own position in the table
  uint32_t offset = 0;  // start of its span in the area
  uint32_t size = 0;    // length of the span in bytes
  uint16_t flags = 0;
  bool operator==(const PoolEntry&) const = default;
};

// The pool's bytes: one area grown in place where the system can, never filled with zeros
// (a new block's contents are unspecified), so that reserving room for a large document
// costs no more than the pages it comes to use.
class PoolArea {
 public:
  PoolArea() = default;
  PoolArea(const PoolArea&) = delete;
  PoolArea& operator=(const PoolArea&) = delete;
  ~PoolArea() { release(); }

  // False, with the area as it was, when the memory cannot be had. A borrowed area moves into
  // memory of its own here. Without keep_bytes the area's bytes need not be kept (nothing in
  // it is in use), which spares copying them.
  bool resize(std::size_t size, bool keep_bytes = true);
  void release();
  // The area becomes bytes it does not own, kept alive by keeper (a private, copy-on-write
  // mapping of a file, so writing into the area changes only this copy).
  void borrow(uint8_t* bytes, std::size_t size, std::shared_ptr<const void> keeper);
  bool borrowed() const { return keeper_ != nullptr; }
  uint8_t* data() { return bytes_; }
  const uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::shared_ptr<const void> keeper_;  // set while the bytes are borrowed
};

class MemoryPool {
 public:
  using BlockNumber = uint32_t;

  // Remakes the pool with an area of bytes + 262144, all of it one free span in entry 1, and a
  // table of 1024 entries whose entry 0 is reserved so that block 0 means no block. Blocks of
  // an earlier pool are gone. False, with the pool destroyed, when the area cannot be had.
  bool make(uint32_t bytes);
  // Frees the area and the table; until the next make every block operation fails or does
  // nothing.
  void destroy();

  // A new block of exactly size bytes, its contents unspecified: the hint entry if it is a free
  // span large enough, else the lowest-numbered free span large enough; when none is, the pool
  // is compacted and tried again, then grown and tried again. 0 when size is 0 or no space can
  // be found; a failed allocation may have compacted the pool, but never moves a locked block.
  BlockNumber allocate(uint32_t size);
  // Makes an allocated block a free span (reclaimed by compaction); a locked block is unlocked
  // by it. Block 0, numbers outside the table, unused entries and free spans are ignored.
  void free(BlockNumber block);

  // The address of the block's first byte, valid until the block is unlocked; the block is
  // marked locked (a flag, not a count), which keeps compaction from moving it and refuses
  // growth. nullptr for 0, numbers outside the table, unused entries and free spans.
  uint8_t* lock(BlockNumber block);
  // Clears the locked flag; anything that is not an allocated block is ignored.
  void unlock(BlockNumber block);

  // Bytes of an allocated block; 0 for anything else.
  uint32_t size(BlockNumber block) const;
  // A read-only view of an allocated block's bytes, empty for anything else. It is not a lock:
  // it is valid only until the next allocation or compaction.
  std::span<const uint8_t> bytes(BlockNumber block) const;
  // A new buffer of size + 1 bytes holding the block's bytes and a final 0 (so a text ends
  // with a NUL); none for anything that is not an allocated block, or when memory is short.
  std::optional<std::vector<uint8_t>> copy_out(BlockNumber block) const;
  // A new block holding a copy of count bytes; 0 when bytes is null, count is 0 or the
  // allocation fails. The bytes may lie in another block of this pool.
  BlockNumber copy_in(const uint8_t* bytes, uint32_t count);

  // Closes the gaps: walking the area upwards from its first free span, free spans are merged
  // into the gap (their entries become unused) and unlocked blocks move down into it. A locked
  // block stays where it is with the gap below it left as a free span, and the walk carries on
  // with the next free span above it as the new gap. Gives the size of the last gap, which is
  // the free span highest in the area afterwards; 0 when there is no free span.
  uint32_t compact();

  // Inspection. An entry outside the table reads as unused.
  PoolEntry entry(uint32_t number) const;
  uint32_t table_size() const { return static_cast<uint32_t>(table_.size()); }
  uint32_t area_size() const { return static_cast<uint32_t>(area_.size()); }
  // Where the area lies now (until it grows or is made again), for the system to bring its
  // memory in ahead of use; never for reading or writing blocks.
  std::span<const uint8_t> area_memory() const { return {area_.data(), area_.size()}; }
  // The entry most recently made a free span by splitting or growing; allocation looks there
  // first. It may since have been allocated, freed again or merged away.
  uint32_t hint() const { return hint_; }

  // Reading a document without copying its texts: the area becomes bytes that already hold
  // them (see PoolArea::borrow), all of it one free span, and place() then makes each block
  // where those bytes have it. The first growth moves the area into memory of its own. False,
  // with the pool as it was, when the pool holds any block or size is 0.
  bool borrow(uint8_t* bytes, uint32_t size, std::shared_ptr<const void> keeper);
  bool borrowed() const { return area_.borrowed(); }
  // A block of size bytes at offset, which must lie within the highest free span: the part of
  // the span below it stays a free span. 0 when it does not lie there or no entry can be had.
  BlockNumber place(uint32_t offset, uint32_t size);
  // True when no entry is an allocated block.
  bool holds_no_blocks() const;

  // Loading many blocks one after the other: the table is made large enough for expected more
  // entries at once (in steps of 1024, as it would grow anyway) and the search trees are not
  // kept up until end_bulk, which makes them again. Allocation, freeing and locking give exactly
  // the blocks they give outside this mode; an allocation that needs the trees (the hint does
  // not serve it) ends the mode first, so a load may leave the mode on, and a document that is
  // only read never makes its trees. end_bulk is false, with the mode still on, when there is
  // no memory for the trees; an allocation that needs them then fails.
  void begin_bulk(uint32_t expected);
  bool end_bulk();

  // Test hook: making or growing the area beyond this many bytes fails, as if the memory could
  // not be had.
  void set_area_limit(uint64_t bytes) { area_limit_ = bytes; }

 private:
  // A complete binary tree over entry numbers that finds the lowest-numbered leaf whose value
  // reaches a bound in logarithmic time.
  class LeftmostTree {
   public:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Makes room for this many leaves, keeping their values (or, without keep_nodes, leaving
    // every node 0 for a rebuild); false, unchanged, when memory is short.
    bool reserve(uint32_t leaves, bool keep_nodes = true);
    void clear();
    void set(uint32_t leaf, uint32_t value);
    // The lowest leaf whose value is at least least (which must be positive), or kNone.
    uint32_t leftmost_at_least(uint32_t least) const;
    // Sets every leaf n below count to value(n) and the rest to 0, in one pass.
    template <typename Value>
    void rebuild(uint32_t count, Value value);

   private:
    // Every inner node from its two children, from the leaves up.
    void rebuild_inner();

    uint32_t capacity_ = 0;         // leaves, a power of two
    std::vector<uint32_t, LargePageAllocator<uint32_t>> nodes_;  // node 1 is the root, leaf n is node capacity_ + n
  };

  struct Slot {
    uint32_t offset = 0;
    uint32_t size = 0;
    uint16_t flags = 0;
    uint32_t previous = 0;  // neighbours in address order; 0 = none (entry 0 is never linked)
    uint32_t next = 0;
  };

  BlockNumber allocate(uint32_t size, bool may_compact, bool may_grow);
  bool grow(uint32_t size);
  uint32_t fresh_entry();
  bool add_table_entries(uint32_t steps = 1);  // steps of 1024 entries
  bool is_block(BlockNumber block) const;
  void set_flags(uint32_t number, uint16_t flags);
  void set_size(uint32_t number, uint32_t size);
  void link_after(uint32_t number, uint32_t after);
  void unlink(uint32_t number);
  void move_below(uint32_t block, uint32_t gap);

  PoolArea area_;
  std::vector<Slot, LargePageAllocator<Slot>> table_;
  uint32_t hint_ = 0;
  uint32_t first_ = 0;  // lowest entry in address order
  uint32_t last_ = 0;   // highest entry in address order
  uint32_t locked_count_ = 0;
  uint64_t area_limit_ = UINT64_MAX;
  bool bulk_ = false;        // trees out of date until end_bulk
  LeftmostTree free_spans_;  // leaf n: the size of entry n when it is a free span, else 0
  LeftmostTree unused_;      // leaf n: 1 when entry n is unused, else 0
};

}  // namespace qm

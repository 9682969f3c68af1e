// The document memory pool: splitting and the free-span hint, first fit in table order, the
// fresh entry rule, compaction around a locked block, growth and its refusal, copies in and
// out, and a long random run checked against a plain reading of the rules.
#include "store/memory_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qm {

// Failures print an entry as its fields.
static void PrintTo(const PoolEntry& e, std::ostream* out) {
  *out << "{number " << e.number << ", offset " << e.offset << ", size " << e.size << ", flags " << e.flags << '}';
}

namespace {

using Block = MemoryPool::BlockNumber;
constexpr uint32_t kArea = kPoolReserve;  // the area of a pool made with 0 bytes

// Every entry in use but the reserved one, by number: "number:offset+size/flags", then the
// hint.
std::string dump(const MemoryPool& pool) {
  std::ostringstream out;
  for (uint32_t n = 1; n < pool.table_size(); ++n) {
    const PoolEntry e = pool.entry(n);
    if (e.flags != 0) out << n << ':' << e.offset << '+' << e.size << '/' << e.flags << ' ';
  }
  out << "hint " << pool.hint();
  return out.str();
}

void fill(MemoryPool& pool, Block block, uint8_t seed) {
  uint8_t* at = pool.lock(block);
  ASSERT_NE(at, nullptr);
  for (uint32_t i = 0; i < pool.size(block); ++i) at[i] = static_cast<uint8_t>(seed + i * 7);
  pool.unlock(block);
}

bool holds(const MemoryPool& pool, Block block, uint8_t seed) {
  const std::span<const uint8_t> bytes = pool.bytes(block);
  if (bytes.empty()) return false;
  for (uint32_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != static_cast<uint8_t>(seed + i * 7)) return false;
  }
  return true;
}

TEST(MemoryPool, MakeLaysOutTheAreaAsOneFreeSpan) {
  const uint32_t sizes[] = {0, 32767, 32768, 1048576};
  for (uint32_t bytes : sizes) {
    SCOPED_TRACE(bytes);
    MemoryPool pool;
    ASSERT_TRUE(pool.make(bytes));
    const uint32_t area = bytes + 262144;
    EXPECT_EQ(pool.area_size(), area);
    EXPECT_EQ(pool.table_size(), 1024u);
    EXPECT_EQ(pool.entry(0), (PoolEntry{0, 0, 0, 1}));
    EXPECT_EQ(pool.entry(1), (PoolEntry{1, 0, area, 3}));
    EXPECT_EQ(pool.entry(2), (PoolEntry{2, 0, 0, 0}));
    EXPECT_EQ(pool.entry(1023), (PoolEntry{1023, 0, 0, 0}));
    EXPECT_EQ(dump(pool), "1:0+" + std::to_string(area) + "/3 hint 1");
  }
}

TEST(MemoryPool, MakeFailsWhenTheAreaCannotBeHad) {
  struct Row {
    const char* name;
    uint32_t bytes;
    uint64_t limit;
  };
  const Row rows[] = {
      {"beyond 32-bit offsets", UINT32_MAX, UINT64_MAX},
      {"beyond 32-bit offsets by one", UINT32_MAX - kPoolReserve + 1, UINT64_MAX},
      {"beyond the memory there is", 1048576, 1048576 + kPoolReserve - 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryPool pool;
    ASSERT_TRUE(pool.make(0));
    const Block earlier = pool.allocate(10);
    ASSERT_NE(earlier, 0u);
    pool.set_area_limit(row.limit);
    EXPECT_FALSE(pool.make(row.bytes));
    EXPECT_EQ(pool.table_size(), 0u);
    EXPECT_EQ(pool.area_size(), 0u);
    EXPECT_EQ(pool.allocate(1), 0u);
    EXPECT_EQ(pool.lock(earlier), nullptr);
  }
  MemoryPool pool;
  pool.set_area_limit(32767 + kPoolReserve);
  EXPECT_FALSE(pool.make(1048576));
  EXPECT_TRUE(pool.make(32767));  // the start-up's second choice
}

// One step of a scenario: an operation, its block or size, what it must give, and the table
// afterwards.
enum class Op { Allocate, Free, Compact, Lock, Unlock };
struct Step {
  Op op;
  uint32_t argument;
  uint32_t result;  // allocate: the block; compact: the final gap; lock: 1 when an address came
  const char* table;
};

void run(MemoryPool& pool, const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(testing::Message() << "step " << i + 1);
    switch (step.op) {
      case Op::Allocate:
        EXPECT_EQ(pool.allocate(step.argument), step.result);
        break;
      case Op::Free:
        pool.free(step.argument);
        break;
      case Op::Compact:
        EXPECT_EQ(pool.compact(), step.result);
        break;
      case Op::Lock:
        EXPECT_EQ(pool.lock(step.argument) != nullptr, step.result == 1);
        break;
      case Op::Unlock:
        pool.unlock(step.argument);
        break;
    }
    EXPECT_EQ(dump(pool), step.table);
  }
}

TEST(MemoryPool, SplitsSpansAndFollowsTheHint) {
  MemoryPool pool;
  ASSERT_TRUE(pool.make(0));
  run(pool, {
      // The tail of a split goes to a fresh entry, which becomes the hint.
      {Op::Allocate, 100, 1, "1:0+100/1 2:100+262044/3 hint 2"},
      {Op::Allocate, 50, 2, "1:0+100/1 2:100+50/1 3:150+261994/3 hint 3"},
      // Exactly the span's size: the span is used whole and no fresh entry is made.
      {Op::Allocate, 261994, 3, "1:0+100/1 2:100+50/1 3:150+261994/1 hint 3"},
      // Freed and asked for again: reused before any compaction.
      {Op::Free, 1, 0, "1:0+100/3 2:100+50/1 3:150+261994/1 hint 3"},
      {Op::Allocate, 100, 1, "1:0+100/1 2:100+50/1 3:150+261994/1 hint 3"},
      {Op::Free, 1, 0, "1:0+100/3 2:100+50/1 3:150+261994/1 hint 3"},
      {Op::Free, 2, 0, "1:0+100/3 2:100+50/3 3:150+261994/1 hint 3"},
      // No span holds 120: compaction merges 1 and 2 and moves 3 down, then 1 is split.
      {Op::Allocate, 120, 1, "1:261994+120/1 3:0+261994/1 4:262114+30/3 hint 4"},
      // Nothing to gain by compacting: the area grows by 262144 and the new span is not
      // merged with the 30 free bytes that end at the old size.
      {Op::Allocate, 40, 5, "1:261994+120/1 3:0+261994/1 4:262114+30/3 5:262144+40/1 6:262184+262104/3 hint 6"},
  });
  EXPECT_EQ(pool.area_size(), 2 * kArea);
}

TEST(MemoryPool, FirstFitIsInTableOrderNotAddressOrder) {
  MemoryPool pool;
  ASSERT_TRUE(pool.make(0));
  run(pool, {
      {Op::Allocate, 100, 1, "1:0+100/1 2:100+262044/3 hint 2"},
      {Op::Allocate, 100, 2, "1:0+100/1 2:100+100/1 3:200+261944/3 hint 3"},
      {Op::Allocate, 100, 3, "1:0+100/1 2:100+100/1 3:200+100/1 4:300+261844/3 hint 4"},
      {Op::Allocate, 261844, 4, "1:0+100/1 2:100+100/1 3:200+100/1 4:300+261844/1 hint 4"},
      {Op::Free, 1, 0, "1:0+100/3 2:100+100/1 3:200+100/1 4:300+261844/1 hint 4"},
      {Op::Free, 3, 0, "1:0+100/3 2:100+100/1 3:200+100/3 4:300+261844/1 hint 4"},
      {Op::Compact, 0, 200, "1:261944+200/3 2:0+100/1 4:100+261844/1 hint 4"},
      {Op::Free, 2, 0, "1:261944+200/3 2:0+100/3 4:100+261844/1 hint 4"},
      // Entry 1 lies at the top of the area, entry 2 at its bottom: entry 1 is taken.
      {Op::Allocate, 50, 1, "1:261944+50/1 2:0+100/3 4:100+261844/1 5:261994+150/3 hint 5"},
      // The hint comes before the table order: entry 5 is large enough.
      {Op::Allocate, 60, 5, "1:261944+50/1 2:0+100/3 4:100+261844/1 5:261994+60/1 6:262054+90/3 hint 6"},
  });
}

TEST(MemoryPool, FreshEntriesAfterTheHintElseTheFirstUnusedElseANewStretch) {
  struct Row {
    const char* name;
    bool leave_entry_6_unused;
    uint32_t second_tail;  // the entry that takes the tail of the allocation after block 1022
  };
  const Row rows[] = {{"table full below its last entry", false, 1023}, {"entry 6 unused", true, 6}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryPool pool;
    ASSERT_TRUE(pool.make(0));
    for (Block expected = 1; expected <= 1021; ++expected) ASSERT_EQ(pool.allocate(1), expected);
    EXPECT_EQ(pool.hint(), 1022u);
    if (row.leave_entry_6_unused) {
      // Compaction merges 6 into 5 and the tail into the gap: 6 and 1022 become unused.
      pool.free(5);
      pool.free(6);
      pool.compact();
      EXPECT_EQ(pool.entry(6).flags, 0);
      EXPECT_EQ(pool.entry(1022).flags, 0);
      EXPECT_EQ(pool.entry(5), (PoolEntry{5, 1019, kArea - 1019, 3}));
      // Entry 1023 would come after the hint, but it is the table's last entry.
      EXPECT_EQ(pool.allocate(1), 5u);
    } else {
      EXPECT_EQ(pool.allocate(1), 1022u);
    }
    EXPECT_EQ(pool.hint(), row.second_tail);
    EXPECT_EQ(pool.entry(row.second_tail).flags, 3);
    EXPECT_EQ(pool.table_size(), 1024u);
  }

  // With every entry in use the table grows by 1024 and the first new entry takes the tail.
  MemoryPool pool;
  ASSERT_TRUE(pool.make(0));
  for (Block expected = 1; expected <= 1022; ++expected) ASSERT_EQ(pool.allocate(1), expected);
  EXPECT_EQ(pool.table_size(), 1024u);
  EXPECT_EQ(pool.hint(), 1023u);
  EXPECT_EQ(pool.allocate(1), 1023u);
  EXPECT_EQ(pool.table_size(), 2048u);
  EXPECT_EQ(pool.hint(), 1024u);
  EXPECT_EQ(pool.entry(1024), (PoolEntry{1024, 1023, kArea - 1023, 3}));
  EXPECT_EQ(pool.entry(2047), (PoolEntry{2047, 0, 0, 0}));
}

TEST(MemoryPool, CompactionLeavesALockedBlockAndTheGapBelowIt) {
  MemoryPool pool;
  ASSERT_TRUE(pool.make(0));
  for (Block expected = 1; expected <= 6; ++expected) {
    ASSERT_EQ(pool.allocate(100), expected);
    fill(pool, expected, static_cast<uint8_t>(expected * 40));
  }
  pool.free(1);
  pool.free(3);
  pool.free(5);
  uint8_t* locked = pool.lock(4);
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(pool.entry(4).flags, 5);
  EXPECT_EQ(dump(pool), "1:0+100/3 2:100+100/1 3:200+100/3 4:300+100/5 5:400+100/3 6:500+100/1 7:600+261544/3 hint 7");

  // Below the lock: 2 moves down, 3 merges, the gap stays as a free span under 4. Above it:
  // 5 is the new gap, 6 moves down and the tail merges.
  EXPECT_EQ(pool.compact(), 261644u);
  EXPECT_EQ(dump(pool), "1:100+200/3 2:0+100/1 4:300+100/5 5:500+261644/3 6:400+100/1 hint 7");
  EXPECT_EQ(pool.lock(4), locked);
  EXPECT_TRUE(holds(pool, 2, 80));
  EXPECT_TRUE(holds(pool, 4, 160));
  EXPECT_TRUE(holds(pool, 6, 240));

  // The gap below the lock is found again by first fit.
  EXPECT_EQ(pool.allocate(200), 1u);
  pool.unlock(4);
  EXPECT_EQ(pool.compact(), 261644u);
  EXPECT_EQ(dump(pool), "1:100+200/1 2:0+100/1 4:300+100/1 5:500+261644/3 6:400+100/1 hint 7");
}

TEST(MemoryPool, CompactionWithNoFreeSpanOrNothingAboveIt) {
  MemoryPool pool;
  ASSERT_TRUE(pool.make(0));
  ASSERT_EQ(pool.allocate(kArea), 1u);
  EXPECT_EQ(pool.compact(), 0u);
  EXPECT_EQ(dump(pool), "1:0+262144/1 hint 1");

  // A locked block with no free span above it: the size is that of the gap below the lock.
  ASSERT_TRUE(pool.make(0));
  ASSERT_EQ(pool.allocate(100), 1u);
  ASSERT_EQ(pool.allocate(kArea - 100), 2u);
  pool.free(1);
  ASSERT_NE(pool.lock(2), nullptr);
  EXPECT_EQ(pool.compact(), 100u);
  EXPECT_EQ(dump(pool), "1:0+100/3 2:100+262044/5 hint 2");
}

TEST(MemoryPool, GrowthIsRefusedWhileABlockIsLocked) {
  MemoryPool pool;
  ASSERT_TRUE(pool.make(0));
  ASSERT_EQ(pool.allocate(kArea - 10), 1u);
  fill(pool, 1, 3);
  uint8_t* locked = pool.lock(1);
  const std::string before = dump(pool);
  EXPECT_EQ(pool.allocate(20), 0u);
  EXPECT_EQ(dump(pool), before);
  EXPECT_EQ(pool.area_size(), kArea);
  EXPECT_EQ(pool.lock(1), locked);
  EXPECT_TRUE(holds(pool, 1, 3));

  // What still fits is given while the lock holds.
  EXPECT_EQ(pool.allocate(10), 2u);

  // Locking is a flag: two locks are undone by one unlock, and growth goes ahead.
  pool.lock(1);
  pool.unlock(1);
  EXPECT_EQ(pool.entry(1).flags, 1);
  EXPECT_EQ(pool.allocate(20), 3u);
  EXPECT_EQ(pool.area_size(), 2 * kArea);
  EXPECT_TRUE(holds(pool, 1, 3));

  // Freeing a locked block unlocks it, so it no longer holds growth back.
  ASSERT_NE(pool.lock(1), nullptr);
  pool.free(1);
  EXPECT_EQ(pool.entry(1).flags, 3);
  EXPECT_EQ(pool.allocate(kArea + kArea), 5u);
}

TEST(MemoryPool, GrowsByTheRequestOrTheReserveWhicheverIsLarger) {
  struct Row {
    uint32_t request;
    uint32_t added;
  };
  const Row rows[] = {{1, kArea}, {20, kArea}, {kArea, kArea}, {kArea + 1, kArea + 1}, {1000000, 1000000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.request);
    MemoryPool pool;
    ASSERT_TRUE(pool.make(0));
    ASSERT_EQ(pool.allocate(kArea), 1u);
    EXPECT_EQ(pool.allocate(row.request), 2u);
    EXPECT_EQ(pool.area_size(), kArea + row.added);
    EXPECT_EQ(pool.entry(2), (PoolEntry{2, kArea, row.request, 1}));
    if (row.added > row.request) {
      EXPECT_EQ(pool.entry(3), (PoolEntry{3, kArea + row.request, row.added - row.request, 3}));
      EXPECT_EQ(pool.hint(), 3u);
    } else {
      EXPECT_EQ(pool.entry(3).flags, 0);
      EXPECT_EQ(pool.hint(), 2u);
    }
  }
}

TEST(MemoryPool, AllocationFailsWhenTheAreaCannotGrow) {
  struct Row {
    const char* name;
    uint64_t limit;
  };
  const Row rows[] = {{"no growth at all", kArea}, {"one byte short of the growth", 2 * kArea - 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemoryPool pool;
    ASSERT_TRUE(pool.make(0));
    pool.set_area_limit(row.limit);
    ASSERT_EQ(pool.allocate(200000), 1u);
    fill(pool, 1, 9);
    const std::string before = dump(pool);
    EXPECT_EQ(pool.allocate(100000), 0u);
    EXPECT_EQ(dump(pool), before);
    EXPECT_EQ(pool.area_size(), kArea);
    EXPECT_TRUE(holds(pool, 1, 9));
    pool.set_area_limit(2 * kArea);
    EXPECT_EQ(pool.allocate(100000), 3u);
  }
  // Offsets are 32-bit: growth past them is refused rather than wrapped.
  MemoryPool pool;
  ASSERT_TRUE(pool.make(0));
  EXPECT_EQ(pool.allocate(UINT32_MAX), 0u);
  EXPECT_EQ(pool.area_size(), kArea);
}

TEST(MemoryPool, NumbersThatNameNoBlockGiveNothing) {
  MemoryPool pool;
  ASSERT_TRUE(pool.make(0));
  ASSERT_EQ(pool.allocate(10), 1u);
  ASSERT_EQ(pool.allocate(10), 2u);
  pool.free(2);
  struct Row {
    const char* name;
    Block block;
  };
  const Row rows[] = {{"block 0", 0},       {"a freed block", 2},         {"the free tail", 3},
                      {"an unused entry", 9}, {"the table's size", 1024}, {"far outside", UINT32_MAX}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string before = dump(pool);
    EXPECT_EQ(pool.lock(row.block), nullptr);
    EXPECT_EQ(pool.size(row.block), 0u);
    EXPECT_TRUE(pool.bytes(row.block).empty());
    EXPECT_FALSE(pool.copy_out(row.block).has_value());
    pool.unlock(row.block);
    pool.free(row.block);  // an unused entry must not become a span over other blocks
    EXPECT_EQ(dump(pool), before);
    EXPECT_EQ(pool.entry(0), (PoolEntry{0, 0, 0, 1}));
  }
  EXPECT_EQ(pool.entry(5000), (PoolEntry{5000, 0, 0, 0}));
}

TEST(MemoryPool, CopiesInAndOut) {
  MemoryPool pool;
  ASSERT_TRUE(pool.make(0));
  const uint8_t text[] = {'W', 'r', 'i', 't', 'i', 'n', 'g', ' ', 'o', 'n'};
  const Block block = pool.copy_in(text, 10);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(pool.size(block), 10u);
  const auto out = pool.copy_out(block);
  ASSERT_TRUE(out.has_value());
  ASSERT_EQ(out->size(), 11u);
  EXPECT_TRUE(std::equal(text, text + 10, out->begin()));
  EXPECT_EQ(out->back(), 0);

  const std::string before = dump(pool);
  EXPECT_EQ(pool.copy_in(nullptr, 10), 0u);
  EXPECT_EQ(pool.copy_in(text, 0), 0u);
  EXPECT_EQ(pool.allocate(0), 0u);
  EXPECT_EQ(dump(pool), before);
}

TEST(MemoryPool, CopiesInFromABlockOfTheSamePoolAcrossGrowth) {
  MemoryPool pool;
  ASSERT_TRUE(pool.make(0));
  const Block source = pool.allocate(200000);
  fill(pool, source, 77);
  // 62144 bytes are left: the copy makes the area grow and move while it is being taken.
  const std::span<const uint8_t> held = pool.bytes(source);
  const Block copy = pool.copy_in(held.data(), static_cast<uint32_t>(held.size()));
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(pool.area_size(), kArea + kArea);
  EXPECT_TRUE(holds(pool, source, 77));
  EXPECT_TRUE(holds(pool, copy, 77));
}

TEST(MemoryPool, DestroyLeavesNothingToUseUntilMadeAgain) {
  MemoryPool pool;
  ASSERT_TRUE(pool.make(0));
  const Block block = pool.allocate(10);
  pool.lock(block);
  pool.destroy();
  EXPECT_EQ(pool.table_size(), 0u);
  EXPECT_EQ(pool.area_size(), 0u);
  EXPECT_EQ(pool.allocate(10), 0u);
  EXPECT_EQ(pool.lock(block), nullptr);
  EXPECT_EQ(pool.compact(), 0u);
  pool.free(block);
  pool.unlock(block);
  // The lock went with the old pool: the new one grows freely.
  ASSERT_TRUE(pool.make(0));
  EXPECT_EQ(dump(pool), "1:0+262144/3 hint 1");
  EXPECT_EQ(pool.allocate(kArea + 1), 2u);
}

TEST(MemoryPool, BlockNumbersGoBeyondSixteenBits) {
  MemoryPool pool;
  ASSERT_TRUE(pool.make(0));
  const uint32_t count = 140000;
  for (Block expected = 1; expected <= count; ++expected) {
    ASSERT_EQ(pool.allocate(4), expected);
    uint8_t* at = pool.lock(expected);
    std::memcpy(at, &expected, 4);
    pool.unlock(expected);
  }
  for (Block block = 1; block <= count; block += 2) pool.free(block);
  pool.compact();
  for (Block block = 2; block <= count; block += 2) {
    const std::span<const uint8_t> bytes = pool.bytes(block);
    ASSERT_EQ(bytes.size(), 4u);
    Block held = 0;
    std::memcpy(&held, bytes.data(), 4);
    ASSERT_EQ(held, block);
  }
  EXPECT_EQ(pool.entry(70000), (PoolEntry{70000, 4 * (70000 / 2 - 1), 4, 1}));
}

// The rules read plainly: scans of the whole table, a sort by offset for compaction. The pool
// must give the same block numbers and the same table as this for any run of operations.
class PlainPool {
 public:
  void make(uint32_t bytes) {
    area_ = bytes + kPoolReserve;
    table_.assign(1024, PoolEntry{});
    for (uint32_t n = 0; n < table_.size(); ++n) table_[n].number = n;
    table_[0].flags = 1;
    table_[1] = PoolEntry{1, 0, area_, 3};
    hint_ = 1;
  }
  void set_area_limit(uint64_t limit) { limit_ = limit; }
  // Loading in bulk changes no rule; it only makes room for the entries to come.
  void begin_bulk() {
    if (hint_ + 2 > table_.size()) add_entries();
  }
  void add_entries() {
    const uint32_t first = static_cast<uint32_t>(table_.size());
    for (uint32_t n = first; n < first + 1024; ++n) table_.push_back(PoolEntry{n, 0, 0, 0});
  }

  Block allocate(uint32_t size, bool may_compact = true, bool may_grow = true) {
    if (size == 0) return 0;
    uint32_t found = 0;
    if (table_[hint_].flags == 3 && table_[hint_].size >= size) {
      found = hint_;
    } else {
      for (uint32_t n = 0; n < table_.size() && found == 0; ++n) {
        if (table_[n].flags == 3 && table_[n].size >= size) found = n;
      }
    }
    if (found != 0) {
      if (table_[found].size > size) {
        const uint32_t tail = fresh();
        table_[tail] = PoolEntry{tail, table_[found].offset + size, table_[found].size - size, 3};
        hint_ = tail;
      }
      table_[found].size = size;
      table_[found].flags = 1;
      return found;
    }
    if (may_compact) {
      compact();
      return allocate(size, false, may_grow);
    }
    if (may_grow && grow(size)) return allocate(size, false, false);
    return 0;
  }

  void free(Block block) {
    if (block != 0 && block < table_.size() && (table_[block].flags == 1 || table_[block].flags == 5)) {
      table_[block].flags = 3;
    }
  }
  bool lock(Block block) {
    if (block == 0 || block >= table_.size() || (table_[block].flags != 1 && table_[block].flags != 5)) return false;
    table_[block].flags = 5;
    return true;
  }
  void unlock(Block block) {
    if (block != 0 && block < table_.size() && table_[block].flags == 5) table_[block].flags = 1;
  }

  uint32_t compact() {
    std::vector<uint32_t> order;
    for (uint32_t n = 1; n < table_.size(); ++n) {
      if (table_[n].flags != 0) order.push_back(n);
    }
    std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return table_[a].offset < table_[b].offset; });
    uint32_t gap = 0;
    uint32_t last_gap = 0;
    for (uint32_t n : order) {
      PoolEntry& e = table_[n];
      if (e.flags == 3) {
        if (gap == 0) {
          gap = last_gap = n;
        } else {
          table_[gap].size += e.size;
          e = PoolEntry{n, 0, 0, 0};
        }
      } else if (e.flags == 5) {
        gap = 0;
      } else if (gap != 0) {
        e.offset = table_[gap].offset;
        table_[gap].offset += e.size;
      }
    }
    return last_gap == 0 ? 0 : table_[last_gap].size;
  }

  const std::vector<PoolEntry>& table() const { return table_; }
  uint32_t hint() const { return hint_; }
  uint32_t area() const { return area_; }

 private:
  uint32_t fresh() {
    if (hint_ + 1 < table_.size() - 1 && table_[hint_ + 1].flags == 0) return hint_ + 1;
    for (uint32_t n = 0; n < table_.size(); ++n) {
      if (table_[n].flags == 0) return n;
    }
    const uint32_t first = static_cast<uint32_t>(table_.size());
    add_entries();
    return first;
  }
  bool grow(uint32_t size) {
    for (const PoolEntry& e : table_) {
      if (e.flags == 5) return false;
    }
    const uint32_t added = std::max(size, kPoolReserve);
    if (static_cast<uint64_t>(area_) + added > limit_) return false;
    const uint32_t span = fresh();
    table_[span] = PoolEntry{span, area_, added, 3};
    hint_ = span;
    area_ += added;
    return true;
  }

  std::vector<PoolEntry> table_;
  uint32_t area_ = 0;
  uint32_t hint_ = 0;
  uint64_t limit_ = UINT64_MAX;
};

TEST(MemoryPool, AgreesWithThePlainRulesOverALongRandomRun) {
  const uint32_t seeds[] = {1, 2, 3};
  for (uint32_t seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    MemoryPool pool;
    PlainPool plain;
    ASSERT_TRUE(pool.make(0));
    plain.make(0);
    const uint64_t limit = 6 * uint64_t{kPoolReserve};
    pool.set_area_limit(limit);
    plain.set_area_limit(limit);
    std::map<Block, uint8_t> live;  // block -> the seed of its bytes
    std::vector<Block> locked;
    int failures = 0;
    auto pick = [&random](const auto& blocks) {
      auto it = blocks.begin();
      std::advance(it, random() % blocks.size());
      return *it;
    };
    for (int step = 0; step < 4000; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      // Now and then the pool goes into bulk mode and is left in it, as a load leaves it: the
      // next operation that needs the search trees must make them.
      if (random() % 40 == 0) {
        pool.begin_bulk(0);
        plain.begin_bulk();
      }
      const uint32_t choice = random() % 100;
      if (choice < 60) {
        const uint32_t kind = random() % 100;
        const uint32_t size = kind < 80 ? 1 + random() % 64 : kind < 97 ? 1 + random() % 4000 : 1 + random() % 300000;
        const Block block = pool.allocate(size);
        ASSERT_EQ(block, plain.allocate(size));
        if (block == 0) ++failures;
        if (block != 0) {
          const uint8_t fill_seed = static_cast<uint8_t>(random());
          fill(pool, block, fill_seed);
          live[block] = fill_seed;
        }
      } else if (choice < 85 && !live.empty()) {
        const Block block = pick(live).first;
        pool.free(block);
        plain.free(block);
        live.erase(block);
        std::erase(locked, block);
      } else if (choice < 88 && !live.empty()) {
        const Block block = pick(live).first;
        ASSERT_NE(pool.lock(block), nullptr);
        ASSERT_TRUE(plain.lock(block));
        locked.push_back(block);
      } else if (choice < 98 && !locked.empty()) {
        const Block block = pick(locked);
        pool.unlock(block);
        plain.unlock(block);
        std::erase(locked, block);
      } else {
        ASSERT_EQ(pool.compact(), plain.compact());
      }
      ASSERT_EQ(pool.hint(), plain.hint());
      ASSERT_EQ(pool.area_size(), plain.area());
      ASSERT_EQ(pool.table_size(), plain.table().size());
      uint32_t differs = 0;
      while (differs < pool.table_size() && pool.entry(differs) == plain.table()[differs]) ++differs;
      if (differs < pool.table_size()) {
        ASSERT_EQ(pool.entry(differs), plain.table()[differs]) << "entry " << differs;
      }
    }
    for (const auto& [block, fill_seed] : live) EXPECT_TRUE(holds(pool, block, fill_seed)) << "block " << block;
    // The run reached the paths it is meant to compare: a grown table and refused growth.
    EXPECT_GT(pool.table_size(), 1024u);
    EXPECT_GT(failures, 0);
  }
}

}  // namespace
}  // namespace qm

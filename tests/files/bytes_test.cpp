// The byte reader every reader of outside bytes goes through: a read that the bytes cannot
// satisfy fails softly, gives zeros and leaves the offset where it was.
#include "store/bytes.h"

#include <gtest/gtest.h>

#include <vector>

#include "files/document_records.h"

namespace qm {
namespace {

TEST(ByteReader, ReadsPastTheEndFailSoftlyAndGiveZeros) {
  const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
  struct Row {
    const char* what;
    std::size_t start;
    // Captureless lambdas convert to this plain function pointer and widen each result to
    // uint32_t, so reads of different widths and the bool from skip and seek fit one table.
    uint32_t (*read)(ByteReader&);
    uint32_t value;  // 0 when the read must fail
    std::size_t offset_after;
  };
  const Row rows[] = {
      {"u8 at the last byte", 4, [](ByteReader& in) -> uint32_t { return in.u8(); }, 0x9A, 5},
      {"u8 at the end", 5, [](ByteReader& in) -> uint32_t { return in.u8(); }, 0, 5},
      {"u16 big-endian", 0, [](ByteReader& in) -> uint32_t { return in.u16(); }, 0x1234, 2},
      {"u16 little-endian", 0, [](ByteReader& in) -> uint32_t { return in.u16_le(); }, 0x3412, 2},
      {"u16 over the end", 4, [](ByteReader& in) -> uint32_t { return in.u16(); }, 0, 4},
      {"u32 big-endian", 1, [](ByteReader& in) -> uint32_t { return in.u32(); }, 0x3456789A, 5},
      {"u32 little-endian", 0, [](ByteReader& in) -> uint32_t { return in.u32_le(); }, 0x78563412, 4},
      {"u32 one byte short", 2, [](ByteReader& in) -> uint32_t { return in.u32(); }, 0, 2},
      {"an offset beyond the bytes", 40, [](ByteReader& in) -> uint32_t { return in.u8(); }, 0, 40},
      {"skip past the end", 3, [](ByteReader& in) -> uint32_t { return in.skip(3) ? 1 : 0; }, 0, 3},
      {"seek beyond the end", 0, [](ByteReader& in) -> uint32_t { return in.seek(6) ? 1 : 0; }, 0, 0},
      {"seek to the end", 0, [](ByteReader& in) -> uint32_t { return in.seek(5) ? 1 : 0; }, 1, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ByteReader in(bytes, row.start);
    EXPECT_EQ(row.read(in), row.value);
    // A zero value stands for failure here, so a row whose read succeeds with 0 would be judged
    // wrongly; the bytes above are nonzero for that reason.
    EXPECT_EQ(in.failed(), row.value == 0);
    EXPECT_EQ(in.offset(), row.offset_after);
  }
}

TEST(ByteReader, ARecordCutShortIsAllZerosAndFails) {
  // One byte short of two records: the first read fits, the second lacks its last byte. The 0xAB
  // fill means that zeros in the second record can't have come from the source bytes.
  std::vector<uint8_t> bytes(kStructureRecordSize * 2 - 1, 0xAB);
  ByteReader in(bytes);
  const RecordBytes<kStructureRecordSize> first = in.record<kStructureRecordSize>();
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(first.data(), bytes.data()) << "a whole record is a view of the bytes themselves";
  const RecordBytes<kStructureRecordSize> second = in.record<kStructureRecordSize>();
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(in.offset(), kStructureRecordSize);
  for (uint8_t b : second) EXPECT_EQ(b, 0);
  const StructureRecord decoded = decode_structure(second);
  EXPECT_EQ(decoded.parent.id, 0u);
  EXPECT_EQ(decoded.child.creator, Creator{});
}

// The limit is inclusive: 2 * 3 passes with limit 6 and is refused with limit 5. The rows near
// UINT64_MAX catch a check made after the arithmetic. UINT64_MAX + 1 wraps to 0, and so does
// (UINT64_MAX / 2 + 1) * 2, which is 2^64; either wrapped result would look as if it lay within
// the limit.
TEST(CheckedArithmetic, RefusesWhatPassesTheLimit) {
  struct Row {
    uint64_t a, b, limit;
    bool sum_fits, product_fits;
  };
  const Row rows[] = {
      {2, 3, 6, true, true},
      {2, 3, 5, true, false},
      {4, 3, 6, false, false},
      {UINT64_MAX, 1, UINT64_MAX, false, true},
      {UINT64_MAX / 2 + 1, 2, UINT64_MAX, true, false},
      {0, UINT64_MAX, UINT64_MAX, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.a << " and " << row.b << " within " << row.limit);
    // Both functions need a place for their result, but the rows compare only whether it fits, so
    // this value is not examined.
    uint64_t out = 0;
    EXPECT_EQ(checked_add(row.a, row.b, row.limit, out), row.sum_fits);
    EXPECT_EQ(checked_multiply(row.a, row.b, row.limit, out), row.product_fits);
  }
}

}  // namespace
}  // namespace qm

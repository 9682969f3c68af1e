// A step split over threads works on every item once, however the items divide.
#include "files/work_slices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace qm {
namespace {

TEST(WorkSlices, EveryItemIsWorkedOnExactlyOnce) {
  // 4095 is far below the threshold of 8192, 8191 and 8192 lie on either side of it, and 12289 and
  // 100001 do not divide evenly.
  const std::size_t counts[] = {0, 1, 4095, 8191, 8192, 12289, 100001};
  for (std::size_t count : counts) {
    SCOPED_TRACE(count);
    // The extra element keeps the array from being empty when count is 0. The counters start at
    // zero and are atomic because slices may run at the same time.
    const auto times = std::make_unique<std::atomic<int>[]>(count + 1);
    std::atomic<int> slices = 0;
    work_in_slices(count, [&](std::size_t first, std::size_t last) {
      EXPECT_LT(first, last);
      EXPECT_LE(last, count);
      ++slices;
      for (std::size_t i = first; i < last; ++i) ++times[i];
    });
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < count; ++i) wrong += times[i] != 1;
    EXPECT_EQ(wrong, 0u);
    if (count == 0) {
      EXPECT_EQ(slices.load(), 0);
    } else if (count < 8192) {
      EXPECT_EQ(slices.load(), 1) << "too few items to be worth a thread";
    }
  }
}

}  // namespace
}  // namespace qm

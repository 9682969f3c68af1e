#include "files/work_slices.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace qm {

namespace {

// Below this many items a slice costs more to start than it saves.
constexpr std::size_t kSliceItems = 4096;
// Loading and Find are bound by memory more than by arithmetic: more threads gain nothing.
constexpr unsigned kMostThreads = 4;

}  // namespace

void work_in_slices(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
  const unsigned available = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t slices = std::min<std::size_t>({count / kSliceItems, available, kMostThreads});
  if (slices < 2) {
    if (count > 0) work(0, count);
    return;
  }
  const std::size_t per_slice = (count + slices - 1) / slices;
  std::vector<std::thread> threads;
  threads.reserve(slices - 1);
  std::size_t untaken = count;  // the first item of the slices no thread could be started for
  for (std::size_t s = 1; s < slices; ++s) {
    const std::size_t first = s * per_slice;
    const std::size_t last = std::min(count, first + per_slice);
    try {
      threads.emplace_back([&work, first, last] { work(first, last); });
    } catch (const std::system_error&) {
      untaken = first;
      break;
    }
  }
  // This thread takes the first slice, and the slices no thread took.
  work(0, per_slice);
  if (untaken < count) work(untaken, count);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace qm

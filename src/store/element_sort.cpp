// An in-place quicksort over byte ranges: the pivot is the median of the first, middle and
// last elements of a partition of six or more (the middle one below that), partitions of
// fewer than four are left for one insertion-sort pass over the whole array at the end.
// The smaller side is sorted by recursion and the larger by looping, so the stack stays
// logarithmic; a partition that has been split more than twice the logarithm of the array's
// size times is heap-sorted instead, so that no input order makes the sort quadratic.
#include "store/element_sort.h"

#include <algorithm>
#include <bit>

namespace qm {

namespace {

using Compare = int (*)(const void*, const void*, void*);

struct Elements {
  unsigned char* base;
  std::size_t width;
  Compare compare;
  void* context;

  unsigned char* at(std::size_t i) const { return base + i * width; }
  int order(std::size_t i, std::size_t j) const { return compare(at(i), at(j), context); }
  void swap(std::size_t i, std::size_t j) const {
    if (i != j) std::swap_ranges(at(i), at(i) + width, at(j));
  }
};

std::size_t median_of_three(const Elements& e, std::size_t a, std::size_t b, std::size_t c) {
  if (e.order(a, b) < 0) {
    if (e.order(b, c) < 0) return b;
    return e.order(a, c) < 0 ? c : a;
  }
  if (e.order(a, c) < 0) return a;
  return e.order(b, c) < 0 ? c : b;
}

// Heap over the count elements from first: the parent of k is (k - 1) / 2.
void sift_down(const Elements& e, std::size_t first, std::size_t root, std::size_t count) {
  for (;;) {
    std::size_t child = 2 * root + 1;
    if (child >= count) return;
    if (child + 1 < count && e.order(first + child, first + child + 1) < 0) ++child;
    if (e.order(first + root, first + child) >= 0) return;
    e.swap(first + root, first + child);
    root = child;
  }
}

void heap_sort(const Elements& e, std::size_t first, std::size_t count) {
  for (std::size_t start = count / 2; start-- > 0;) sift_down(e, first, start, count);
  for (std::size_t end = count; end > 1; --end) {
    e.swap(first, first + end - 1);
    sift_down(e, first, 0, end - 1);
  }
}

void quick_sort(const Elements& e, std::size_t first, std::size_t count, unsigned depth) {
  while (count >= 4) {
    if (depth == 0) {
      heap_sort(e, first, count);
      return;
    }
    --depth;
    const std::size_t last = first + count - 1;
    const std::size_t middle = first + count / 2;
    const std::size_t pivot = count >= 6 ? median_of_three(e, first, middle, last) : middle;
    e.swap(first, pivot);  // the pivot waits at first while the rest is split around it
    std::size_t i = first;
    std::size_t j = last + 1;
    for (;;) {
      while (e.order(++i, first) < 0) {
        if (i == last) break;
      }
      while (e.order(first, --j) < 0) {
        if (j == first) break;
      }
      if (i >= j) break;
      e.swap(i, j);
    }
    e.swap(first, j);
    const std::size_t below = j - first;
    const std::size_t above = last - j;
    if (below < above) {
      quick_sort(e, first, below, depth);
      first = j + 1;
      count = above;
    } else {
      quick_sort(e, j + 1, above, depth);
      count = below;
    }
  }
}

}  // namespace

void sort_elements(void* array, std::size_t count, std::size_t width,
                   int (*compare)(const void*, const void*, void* context), void* context) {
  if (count < 2 || width == 0 || array == nullptr || compare == nullptr) return;
  const Elements e{static_cast<unsigned char*>(array), width, compare, context};
  quick_sort(e, 0, count, 2 * static_cast<unsigned>(std::bit_width(count)));
  // Every element now lies within two places of where it belongs.
  for (std::size_t i = 1; i < count; ++i) {
    for (std::size_t j = i; j > 0 && e.order(j - 1, j) > 0; --j) e.swap(j - 1, j);
  }
}

}  // namespace qm

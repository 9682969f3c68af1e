// An allocator for the store's big tables (records, nodes, the pool's block table): a table of
// half a megabyte or more is put on large pages, so that loading 32,767 spaces costs a few page
// faults instead of thousands. A page fault costs as much as clearing a good part of a large
// page, more so on a virtual machine, so even a table that fills a quarter of one gains.
// Small tables go through the ordinary heap.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace qm {

inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Gives the system advice (MADV_...) for the pages of `page` bytes that lie whole within
// [begin, begin + size); a range that holds none is left alone.
inline void advise_whole_pages(const void* begin, std::size_t size, std::size_t page, int advice) {
  const auto at = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t from = (at + page - 1) & ~(page - 1);
  const std::uintptr_t to = (at + size) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, advice);
}

template <typename T>
struct LargePageAllocator {
  using value_type = T;
  static constexpr std::size_t kLargeTable = kLargePage / 4;

  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLargeTable) {
      void* p = std::malloc(bytes);
      if (p == nullptr) throw std::bad_alloc();
      return static_cast<T*>(p);
    }
    const std::size_t rounded = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    void* p = std::aligned_alloc(kLargePage, rounded);
    if (p == nullptr) throw std::bad_alloc();
    ::madvise(p, rounded, MADV_HUGEPAGE);
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }

  template <typename U>
  bool operator==(const LargePageAllocator<U>&) const {
    return true;
  }
};

// The same for a table whose new elements are written right after it grows (a load decodes
// thousands of records into it, on several threads): growing it with resize leaves them as the
// memory has them instead of filling them first, so each page is first touched by the thread
// that writes it. Only for types that any bytes make a valid object of.
template <typename T>
struct FilledLaterAllocator : LargePageAllocator<T> {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  template <typename U>
  struct rebind {
    using other = FilledLaterAllocator<U>;
  };

  FilledLaterAllocator() = default;
  template <typename U>
  FilledLaterAllocator(const FilledLaterAllocator<U>&) {}

  template <typename U>
  void construct(U*) noexcept {}
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    std::construct_at(p, std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const FilledLaterAllocator<U>&) const {
    return true;
  }
};

}  // namespace qm

// Sorting arrays of fixed-width records in place, for the store's own tables: no extra
// memory whatever the array's size, and a three-way comparison that is handed a context.
#pragma once

#include <cstddef>

namespace qm {

// Sorts count elements of width bytes each, starting at array, so that compare(a, b, context)
// is not positive for any element a placed before an element b. compare returns negative,
// zero or positive as a orders before, with or after b, and must be a consistent total
// order; equal elements end in no particular order. The array may hold any number of bytes.
// Does nothing when count is below 2 or width is 0.
void sort_elements(void* array, std::size_t count, std::size_t width,
                   int (*compare)(const void*, const void*, void* context), void* context);

}  // namespace qm

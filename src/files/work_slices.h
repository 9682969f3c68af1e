// Running one step of a load over several threads: the step's items are cut into slices that
// do not overlap, and each slice is worked on by a thread of its own, this one among them.
// Only work that touches nothing but its own slice's items and what no one changes meanwhile
// may be split this way.
#pragma once

#include <cstddef>
#include <functional>

namespace qm {

// Calls work(first, last) for slices that together cover [0, count) exactly once, and returns
// when every slice is done. Fewer than two slices' worth of items, or a system that will not
// start a thread, and the whole range is worked on here. work must not throw.
void work_in_slices(std::size_t count, const std::function<void(std::size_t first, std::size_t last)>& work);

}  // namespace qm

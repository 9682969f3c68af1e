// Clean up of a map: a square grid in sibling order.
#include "views/map_cleanup.h"

#include "store/structure_edits.h"

namespace qm {
namespace {

int integer_sqrt(int n) {
  int r = 0;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

}  // namespace

int clean_up_map(Document& document, int16_t focus) {
  const SpaceStore& spaces = document.spaces;
  if (!spaces.valid(focus)) return 0;
  const std::vector<int16_t> children = spaces.children(focus);
  const int n = static_cast<int>(children.size());
  if (n < 2) return 0;
  // Going one past the integer root keeps cols squared above n, so the rows never outnumber the
  // columns: 5 children give 3 columns at offsets -1, 0 and 1, with the last two children in row
  // 1.
  const int cols = integer_sqrt(n) + 1;
  for (int i = 0; i < n; ++i) {
    set_map_position(document, children[static_cast<std::size_t>(i)], (i % cols - cols / 2) * kMapSpacing,
                     (i / cols) * kMapSpacing);
  }
  return n;
}

}  // namespace qm

// Clean up of a map: a square grid in sibling order.
#include "views/map_cleanup.h"

#include "store/spaces.h"

namespace qm {
namespace {

int integer_sqrt(int n) {
  int r = 0;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

}  // namespace

int clean_up_map(Document& document, int16_t focus) {
  SpaceStore& spaces = document.spaces;
  if (!spaces.valid(focus)) return 0;
  const std::vector<int16_t> children = spaces.children(focus);
  const int n = static_cast<int>(children.size());
  if (n < 2) return 0;
  const int cols = integer_sqrt(n) + 1;
  for (int i = 0; i < n; ++i) {
    WritingSpace record = spaces.record_at(children[static_cast<std::size_t>(i)]);
    record.map_x = (i % cols - cols / 2) * kMapSpacing;
    record.map_y = (i / cols) * kMapSpacing;
    spaces.put_space(children[static_cast<std::size_t>(i)], record);
  }
  document.context.notifier.notify([focus](DocumentObserver& o) { o.space_moved(focus); });
  return n;
}

}  // namespace qm

// Following a link from a view's selected space (Return in every view, the link list box),
// decided without a window: which link is taken or which links are offered, and where the
// chosen link arrives after ">random" and ">next".
#pragma once

#include <cstdint>
#include <vector>

#include "navigation/reading.h"
#include "store/document.h"

namespace qm {

struct SelectionFollow {
  enum class Kind { None, Destination, Choose } kind = Kind::None;
  int16_t destination = -1;          // Destination: the space to select and locate
  std::vector<int16_t> candidates;   // Choose: the unguarded links to offer, in link order
};
// Collects the links leaving the selected space: the first guarded link whose guard is valid
// and true is taken at once; otherwise the unguarded ones are candidates (one is taken, more
// are offered). The destination then passes ">random" and ">next".
SelectionFollow follow_from_selection(Document& document, const Reading& reading, int16_t selected);
// The destination of a chosen link (the link list box's answer), with ">random" and ">next";
// -1 when the link or its destination is missing.
int16_t follow_link_destination(Document& document, const Reading& reading, int16_t link);

}  // namespace qm

// Clean up: the focus's children arranged in a square grid in sibling order, 2.5 units apart.
#pragma once

#include <cstdint>

#include "store/document.h"

namespace qm {

// With n >= 2 children: cols = isqrt(n) + 1; child i goes to column i mod cols and row
// i / cols, x = (column - cols / 2) x 2.5 units, y = row x 2.5 units. The order does not
// change. Returns how many spaces were placed (0 when n < 2).
int clean_up_map(Document& document, int16_t focus);

}  // namespace qm

// A document as lines of text for EXPECT_EQ: the title, every space (parent, title, map
// position, text), every link (ends by index, anchor, path and guard) and every keyword with
// the spaces it holds. What an import-export round trip must keep.
#pragma once

#include <string>

#include "store/document.h"

namespace qm::testing {

std::string document_dump(const Document& document);

}  // namespace qm::testing

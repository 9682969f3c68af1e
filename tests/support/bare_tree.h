// The settings of a generated document that is only a tree: `spaces` writing spaces in the
// given shape, without links, keywords or text.
#pragma once

#include "store/document_generator.h"

namespace qm::testing {

inline GeneratorSettings bare_tree(int spaces, GeneratorShape shape = GeneratorShape::Tree) {
  GeneratorSettings settings;
  settings.spaces = spaces;
  settings.links = 0;
  settings.keywords = 0;
  settings.text_bytes = 0;
  settings.shape = shape;
  return settings;
}

}  // namespace qm::testing

// The font number a chosen face is applied with. A face the document's font table does not
// name yet is entered into it, so that the face is kept when the document's options are
// written with it; a full table refuses the face rather than let it stand for another.
#pragma once

#include <optional>
#include <string_view>

namespace qm {

class Document;

// The font table's number for `face` (compared exactly, as the table's lookup does). A face
// not in the table is added with the from-system flag and the number 4096 + the entry count
// (the next free number above it when that one is taken), and the document is marked
// changed. Nothing, with a beep, when the table is full or the face is empty.
std::optional<int> font_number_for_face(Document& document, std::string_view face);

}  // namespace qm

// Entering a chosen face into the document's font table.
#include "store/font_for_face.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "store/document.h"

namespace qm {

std::optional<int> font_number_for_face(Document& document, std::string_view face) {
  FontTable& fonts = document.options.fonts;
  const std::vector<FontEntry>& entries = fonts.entries();
  const bool named = std::any_of(entries.begin(), entries.end(), [face](const FontEntry& e) { return e.face == face; });
  if (named) return fonts.number_of(face);
  if (face.empty() || fonts.full()) {
    document.services().beep();
    return std::nullopt;
  }
  int number = FontTable::kSystemNumberBase + static_cast<int>(fonts.size());
  while (fonts.has_number(static_cast<int16_t>(number))) ++number;
  // A full table holds at most 1,023 numbers, so a free one is always found below 32,767.
  static_assert(FontTable::kSystemNumberBase + 2 * FontTable::kMaxEntries < std::numeric_limits<int16_t>::max());
  fonts.add(static_cast<int16_t>(number), face, true);
  document.context.notifier.mark_changed();
  return number;
}

}  // namespace qm

#include "cli/terminal_text.h"

#include <cstdint>

#include "store/character_sets.h"

namespace qm {

namespace {

void append_escape(std::string& out, unsigned code) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[(code >> 4) & 0xF];
  out += kHex[code & 0xF];
}

// Well-formed UTF-8 with its control characters escaped. C1 controls are the two-byte
// sequences C2 80 to C2 9F. A tab stays: it moves nothing but the cursor, and the link list's
// rows are columns divided by tabs.
std::string escaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<uint8_t>(utf8[i]);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      append_escape(out, byte);
    } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<uint8_t>(utf8[i + 1]) < 0xA0) {
      append_escape(out, static_cast<uint8_t>(utf8[++i]));
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace

std::string terminal_text(std::string_view display) { return escaped(windows_1252_to_utf8(display)); }

std::string terminal_text_from_utf8(std::string_view text) {
  return is_valid_utf8(text) ? escaped(text) : escaped(windows_1252_to_utf8(text));
}

}  // namespace qm

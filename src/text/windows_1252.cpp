// The code page's upper half: 0xA0 to 0xFF are the Latin-1 characters of the same number;
// 0x80 to 0x9F are the typographic characters below.
#include "text/windows_1252.h"

#include <array>

#include "store/character_sets.h"

namespace qm {

namespace {

// 0x80 .. 0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined and keep their number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void append_utf8(std::string& out, uint8_t display) {
  if (display < 0x80) {
    out += static_cast<char>(display);
    return;
  }
  const char32_t c = windows_1252_char(display);
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t windows_1252_char(uint8_t display) {
  return display >= 0x80 && display < 0xA0 ? kHighControls[display - 0x80] : char32_t{display};
}

int windows_1252_byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return 0x80 + i;
  }
  return -1;
}

std::string windows_1252_to_utf8(std::string_view display) {
  std::string out;
  out.reserve(display.size() + display.size() / 8);
  for (char c : display) append_utf8(out, static_cast<uint8_t>(c));
  return out;
}

std::string stored_to_utf8(std::span<const uint8_t> stored) {
  const CharacterSets& sets = CharacterSets::standard();
  std::string out;
  out.reserve(stored.size() + stored.size() / 8);
  for (uint8_t c : stored) append_utf8(out, sets.to_display(c));
  return out;
}

std::string stored_to_utf8(std::string_view stored) {
  return stored_to_utf8(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()));
}

}  // namespace qm

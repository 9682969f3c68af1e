// The tables of the two sets, the code page's upper half and its upper case, and UTF-8. The
// code page's upper half: 0xA0 to 0xFF are the Latin-1 characters of the same number; 0x80 to
// 0x9F are the typographic characters of kHighCharacters.
#include "store/character_sets.h"

#include <utility>

namespace qm {

namespace {

// Stored code -> display code for the stored codes from 128 upwards, in stored order.
constexpr std::pair<uint8_t, uint8_t> kCorrespondence[] = {
    {0x80, 0xC4}, {0x81, 0xC5}, {0x82, 0xC7}, {0x83, 0xC9}, {0x84, 0xD1}, {0x85, 0xD6}, {0x86, 0xDC},
    {0x87, 0xE1}, {0x88, 0xE0}, {0x89, 0xE2}, {0x8A, 0xE4}, {0x8B, 0xE3}, {0x8C, 0xE5}, {0x8D, 0xE7},
    {0x8E, 0xE9}, {0x8F, 0xE8}, {0x90, 0xEA}, {0x91, 0xEB}, {0x92, 0xED}, {0x93, 0xEC}, {0x94, 0xEE},
    {0x95, 0xEF}, {0x96, 0xF1}, {0x97, 0xF3}, {0x98, 0xF2}, {0x99, 0xF4}, {0x9A, 0xF6}, {0x9B, 0xF5},
    {0x9C, 0xFA}, {0x9D, 0xF9}, {0x9E, 0xFB}, {0x9F, 0xFC}, {0xA0, 0x86}, {0xA1, 0xB0}, {0xA4, 0xA7},
    {0xA5, 0xB4}, {0xA6, 0xB6}, {0xA7, 0xDF}, {0xA8, 0xAE}, {0xAA, 0x99}, {0xAC, 0xA8},
    {0xAD, 0x80}, {0xAE, 0xC6}, {0xAF, 0xD8}, {0xB0, 0x81}, {0xB2, 0x82}, {0xB3, 0x84}, {0xB4, 0xA5},
    {0xB6, 0xA6}, {0xBA, 0xBC}, {0xBB, 0xAA}, {0xBC, 0xBA}, {0xBE, 0xE6}, {0xBF, 0xF8}, {0xC0, 0xBF},
    {0xC1, 0xA1}, {0xC2, 0xAC}, {0xC3, 0x87}, {0xC4, 0x83}, {0xC5, 0x88}, {0xC6, 0x8A}, {0xC7, 0xAB},
    {0xC8, 0xBB}, {0xC9, 0x85}, {0xCA, 0xA0}, {0xCB, 0xC0}, {0xCC, 0xC3}, {0xCD, 0xD5}, {0xCE, 0x8C},
    {0xCF, 0x9C}, {0xD0, 0x96}, {0xD1, 0x97}, {0xD2, 0x93}, {0xD3, 0x94}, {0xD4, 0x91}, {0xD5, 0x92},
    {0xD6, 0x89}, {0xD7, 0x8D}, {0xD8, 0xFF}, {0xDC, 0x8E}, {0xDF, 0x8F}, {0xE0, 0x90}, {0xE1, 0x8B},
    {0xE2, 0x98}, {0xE3, 0x9A}, {0xE4, 0x9B}, {0xE5, 0x9D}, {0xE6, 0x9E}, {0xE7, 0x9F}, {0xE8, 0xAD},
    {0xE9, 0xAF}, {0xEA, 0xB2}, {0xEB, 0xB3}, {0xEC, 0xC1}, {0xED, 0xC2}, {0xEE, 0xC8}, {0xEF, 0xCA},
    {0xF1, 0xCB}, {0xF2, 0xCC}, {0xF3, 0xCD}, {0xF4, 0xCE}, {0xF5, 0xCF}, {0xF6, 0xD0}, {0xF8, 0xD2},
    {0xF9, 0xD3}, {0xFA, 0xD4}, {0xFB, 0xA4}, {0xFC, 0xBE}, {0xFD, 0xFE}, {0xFE, 0xFD},
};

// Display codes 0x80 .. 0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined and keep their number.
constexpr std::array<char32_t, 32> kHighCharacters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Lets both converters below share one step. ASCII bytes are their own UTF-8 form and skip the
// table; byte 0x80 becomes U+20AC and goes out as E2 82 AC.
void append_display_utf8(std::string& out, uint8_t display) {
  if (display < 0x80) {
    out += static_cast<char>(display);
  } else {
    append_utf8(out, windows_1252_char(display));
  }
}

}  // namespace

CharacterSets::CharacterSets() {
  // Every code first stands for itself, so a code that no pair names keeps its own number in both
  // tables. The counter is an int because a uint8_t would wrap at 255 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    to_display_[code] = static_cast<uint8_t>(code);
    to_stored_[code] = static_cast<uint8_t>(code);
  }
  std::array<bool, 256> stored_taken{};
  std::array<bool, 256> display_taken{};
  for (auto [stored, display] : kCorrespondence) {
    // The first pair to use a code wins. A later pair sharing either code is dropped whole, so
    // neither table gets half of it.
    if (stored_taken[stored] || display_taken[display]) continue;
    stored_taken[stored] = display_taken[display] = true;
    to_display_[stored] = display;
    to_stored_[display] = stored;
  }
}

const CharacterSets& CharacterSets::standard() {
  // Built on the first call and shared from then on; the language makes that first construction
  // happen once even when threads race to it.
  static const CharacterSets sets;
  return sets;
}

// Works in place, which is possible because one byte always becomes one byte. A uint8_t index
// cannot leave the 256 entries, and a count of zero touches nothing.
void CharacterSets::translate_to_display(uint8_t* bytes, std::size_t count) const {
  for (std::size_t i = 0; i < count; ++i) bytes[i] = to_display_[bytes[i]];
}

void CharacterSets::translate_to_stored(uint8_t* bytes, std::size_t count) const {
  for (std::size_t i = 0; i < count; ++i) bytes[i] = to_stored_[bytes[i]];
}

std::string CharacterSets::to_display(std::string_view stored) const {
  std::string out(stored);
  // The copy is translated, never the caller's text. Viewing it as uint8_t matters: a plain char
  // may be signed, and codes from 0x80 would then index below the table.
  translate_to_display(reinterpret_cast<uint8_t*>(out.data()), out.size());
  return out;
}

std::string CharacterSets::to_stored(std::string_view display) const {
  std::string out(display);
  translate_to_stored(reinterpret_cast<uint8_t*>(out.data()), out.size());
  return out;
}

char32_t windows_1252_char(uint8_t display) {
  // Only 0x80 to 0x9F need the table: 0x93 reads entry 19, U+201C. Other bytes equal their code
  // point.
  return display >= 0x80 && display < 0xA0 ? kHighCharacters[display - 0x80] : char32_t{display};
}

int windows_1252_byte(char32_t c) {
  // Code points 0x80 to 0x9F must not return here, since most of those bytes mean another
  // character. They fall to the search, which finds just the five undefined codes: U+0081 gives
  // 0x81, but U+0085 gives -1.
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<int>(c);
  for (std::size_t i = 0; i < kHighCharacters.size(); ++i) {
    // The position in the table is the byte's offset from 0x80: U+0152 is entry 12, so the result
    // is 0x8C.
    if (kHighCharacters[i] == c) return 0x80 + static_cast<int>(i);
  }
  return -1;
}

uint8_t display_upper_char(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 0x20);
  // Capitals lie 0x20 below their small letters, so 0xE9 becomes 0xC9. 0xF7 is left out because it
  // would turn into 0xD7, the multiplication sign; 0xFF is left to the switch, as its capital is
  // 0x9F, not 0xDF.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<uint8_t>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

const std::array<uint8_t, 256>& display_upper_map() {
  // Computed once from display_upper_char, so the table and the function cannot disagree.
  static const std::array<uint8_t, 256> map = [] {
    std::array<uint8_t, 256> out{};
    for (int c = 0; c < 256; ++c) out[c] = display_upper_char(static_cast<uint8_t>(c));
    return out;
  }();
  return map;
}

std::string display_upper(std::string_view display_text) {
  std::string out(display_text);
  const std::array<uint8_t, 256>& map = display_upper_map();
  for (char& c : out) c = static_cast<char>(map[static_cast<uint8_t>(c)]);
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The lead byte carries the high bits and each following byte six more: U+00E9 gives 0xC0 | 3
    // and 0x80 | 0x29, that is C3 A9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The lead byte fixes the length, its payload bits and the smallest value that length may encode;
// the following bytes then add six bits each. out is written only on success.
int decode_utf8(std::string_view bytes, std::size_t at, char32_t& out) {
  if (at >= bytes.size()) return 0;
  const auto byte = [&bytes](std::size_t k) { return static_cast<uint8_t>(bytes[k]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  int length = 0;
  char32_t c = 0;
  char32_t smallest = 0;
  // C0 and C1 are not accepted as leads because they could only encode values below 0x80, which
  // belong in one byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    smallest = 0x10000;
  } else {
    return 0;
  }
  // Subtracting is sound because at is below the size here; the test also keeps the loop from
  // reading past the end.
  if (static_cast<std::size_t>(length) > bytes.size() - at) return 0;
  for (int k = 1; k < length; ++k) {
    const uint8_t next = byte(at + k);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below 0x800; ED A0 80 is the
  // surrogate U+D800; F4 90 80 80 is 0x110000.
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  out = c;
  return length;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t code = 0;
    const int length = decode_utf8(bytes, i, code);
    // Must return before the advance, since a length of 0 would repeat the same position forever.
    // Empty input never enters the loop and counts as valid.
    if (length == 0) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

std::string windows_1252_to_utf8(std::string_view display) {
  std::string out;
  // The extra eighth is only a guess at the growth; the string still grows when more bytes expand.
  out.reserve(display.size() + display.size() / 8);
  for (char c : display) append_display_utf8(out, static_cast<uint8_t>(c));
  return out;
}

std::string stored_to_utf8(std::span<const uint8_t> stored) {
  const CharacterSets& sets = CharacterSets::standard();
  std::string out;
  out.reserve(stored.size() + stored.size() / 8);
  for (uint8_t c : stored) append_display_utf8(out, sets.to_display(c));
  return out;
}

std::string stored_to_utf8(std::string_view stored) {
  return stored_to_utf8(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()));
}

std::string display_text_from_utf8(std::string_view utf8, int* unmapped) {
  std::string out;
  // Enough for any input: each step consumes at least one byte and writes exactly one.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code = 0;
    int length = decode_utf8(utf8, i, code);
    int display = -1;
    if (length == 0) {
      // Only one byte is consumed, so decoding resumes at the very next one. A cut-short E2 82
      // therefore yields two display characters, 0xE2 and 0x82, and neither is counted as
      // unmapped.
      length = 1;  // not UTF-8 here: the byte stands for itself
      display = static_cast<uint8_t>(utf8[i]);
    } else {
      display = windows_1252_byte(code);
    }
    if (display < 0) {
      out += '?';
      // Adds to the caller's count without resetting it, once per character rather than per byte.
      if (unmapped != nullptr) ++*unmapped;
    } else {
      out += static_cast<char>(display);
    }
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::optional<std::string> typed_display_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code = 0;
    const int length = decode_utf8(utf8, i, code);
    const int display = length == 0 ? -1 : windows_1252_byte(code);
    // Malformed input and unmappable characters both end here, dropping what was gathered so far.
    // Empty input instead returns an empty string, not nullopt.
    if (display < 0) return std::nullopt;
    out += static_cast<char>(display);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

}  // namespace qm

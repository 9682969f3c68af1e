// The stored character set (Mac OS Roman, the format's home) and the display character set
// (Windows code page 1252) with the two 256-entry tables between them, and the one crossing of
// the display set into Unicode: its table, its upper case, the UTF-8 decoder and encoder. Every
// stored string is in the stored set; everything shown, typed, searched or exported is in the
// display set, and becomes Unicode only at the program's edges, through this file alone.
//
// Rules of the crossing:
//  - every byte has a character: the five codes the code page leaves undefined (0x81, 0x8D,
//    0x8F, 0x90, 0x9D) stand for the control characters of the same number, as the system
//    shows them, so output is always valid UTF-8 and a round trip gives back every byte;
//  - text that comes in from outside (a file, the clipboard, a terminal argument) goes through
//    display_text_from_utf8: each character the set cannot hold becomes "?" and is counted,
//    and the caller says how many in its message;
//  - text a person types goes through typed_display_text: a character the set cannot hold
//    refuses the whole text (the desktop beeps), it is never replaced by another.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class CharacterSets {
 public:
  // The tables of the system: built from the stored-to-display correspondence, a pair entered
  // only when neither of its codes is taken yet, so a round trip gives back every code.
  static const CharacterSets& standard();

  uint8_t to_display(uint8_t stored) const { return to_display_[stored]; }
  uint8_t to_stored(uint8_t display) const { return to_stored_[display]; }

  void translate_to_display(uint8_t* bytes, std::size_t count) const;
  void translate_to_stored(uint8_t* bytes, std::size_t count) const;
  std::string to_display(std::string_view stored) const;
  std::string to_stored(std::string_view display) const;

 private:
  CharacterSets();
  std::array<uint8_t, 256> to_display_{};
  std::array<uint8_t, 256> to_stored_{};
};

// The character of a display-set byte, and the byte of a character (-1 when the set has none).
char32_t windows_1252_char(uint8_t display);
int windows_1252_byte(char32_t c);

// The display set's upper case: the ASCII letters, the Latin-1 letters but the division sign,
// and the four small letters whose capitals lie in 0x80-0x9F (s, oe and z with caron, y with
// diaeresis). Sharp s and micro sign have no capital in the set and stay as they are.
uint8_t display_upper_char(uint8_t c);
const std::array<uint8_t, 256>& display_upper_map();
std::string display_upper(std::string_view display_text);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t c);
// Decodes the UTF-8 sequence at bytes[at]: its length, with the code point in out, or 0 when
// it is malformed, overlong, a surrogate, past U+10FFFF or cut short by the end.
int decode_utf8(std::string_view bytes, std::size_t at, char32_t& out);
// True when every sequence of the bytes decodes.
bool is_valid_utf8(std::string_view bytes);

// Display-set bytes as UTF-8.
std::string windows_1252_to_utf8(std::string_view display);
// Stored-set bytes, translated to the display set, as UTF-8.
std::string stored_to_utf8(std::span<const uint8_t> stored);
std::string stored_to_utf8(std::string_view stored);

// Text from outside into the display set: a character the set cannot hold becomes "?" and is
// counted in *unmapped when given; a byte that starts no UTF-8 sequence stands for the display
// character of its own number (text that is not UTF-8 is taken as display-set text).
std::string display_text_from_utf8(std::string_view utf8, int* unmapped = nullptr);
// Text a person typed into the display set; nothing when it holds a character the set cannot
// hold or is not UTF-8.
std::optional<std::string> typed_display_text(std::string_view utf8);

}  // namespace qm

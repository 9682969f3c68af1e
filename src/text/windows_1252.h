// Text for the terminal: strings of a document are in the stored character set, shown through
// the display set (Windows code page 1252) and written as UTF-8. The five codes the code page
// leaves undefined become the control characters of the same number, so every byte has a
// character and the output is always valid UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

// The character of a display-set byte, and the byte of a character (-1 when the set has none).
char32_t windows_1252_char(uint8_t display);
int windows_1252_byte(char32_t c);
// Display-set bytes as UTF-8.
std::string windows_1252_to_utf8(std::string_view display);
// Stored-set bytes, translated to the display set, as UTF-8.
std::string stored_to_utf8(std::span<const uint8_t> stored);
std::string stored_to_utf8(std::string_view stored);

}  // namespace qm

// The stored character set (Mac OS Roman, the format's home) and the display character set
// (Windows code page 1252) with the two 256-entry tables between them. Every stored string is
// in the stored set; everything shown, typed, searched or exported is in the display set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

}  // namespace qm

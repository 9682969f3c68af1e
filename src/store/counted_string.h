// Counted strings: a length byte followed by the characters, in a field of fixed size. Every
// stored string of a document (creator, title, keyword name, entry script) has this form.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qm {

// A counted string field of N bytes: at most N - 1 characters. The bytes after the
// characters are not significant; set() zero-fills them so that records compare equal.
template <std::size_t N>
struct CountedString {
  std::array<uint8_t, N> bytes{};

  static constexpr std::size_t kCapacity = N - 1;

  // The characters, their length taken from the length byte cut to the field's capacity.
  std::string_view view() const {
    std::size_t length = std::min<std::size_t>(bytes[0], kCapacity);
    return {reinterpret_cast<const char*>(bytes.data() + 1), length};
  }
  std::string str() const { return std::string(view()); }
  uint8_t length() const { return bytes[0]; }

  // Stores text cut to the capacity.
  void set(std::string_view text) {
    bytes.fill(0);
    std::size_t length = std::min(text.size(), kCapacity);
    bytes[0] = static_cast<uint8_t>(length);
    std::memcpy(bytes.data() + 1, text.data(), length);
  }

  static CountedString from(std::string_view text) {
    CountedString s;
    s.set(text);
    return s;
  }

  // Equal when the length bytes are equal and the characters up to that length are equal.
  bool same_text(const CountedString& other) const {
    return bytes[0] == other.bytes[0] &&
           std::memcmp(bytes.data() + 1, other.bytes.data() + 1, std::min<std::size_t>(bytes[0], kCapacity)) == 0;
  }

  bool operator==(const CountedString&) const = default;
};

using Creator = CountedString<8>;

}  // namespace qm

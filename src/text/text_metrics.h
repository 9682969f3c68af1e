// What the layout asks of a display about a font: the advance of each character and the
// vertical measures. The desktop program answers from the real faces; tests answer with a
// fixed-width fake, so that every line break can be worked out by hand.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qm {

// A font as a style run asks for it. Sizes are character heights in pixels (the height of
// the letters without the internal leading).
struct FontDescription {
  std::string face;
  int size = 12;
  int weight = 400;  // 400 normal, 700 bold
  bool italic = false;
  bool underline = false;
  bool operator==(const FontDescription&) const = default;
};

// The measures of one font, in pixels. Internal leading is part of the ascent.
struct FontMeasure {
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int external_leading = 0;
  std::array<int16_t, 256> widths{};  // advance of each display-set character

  // The height of a line in this font: the internal leading is counted twice (it is part of
  // the ascent as well), which is the spacing texts have always been shown with.
  int line_height(int leading) const {
    return ascent + descent + internal_leading + external_leading + leading;
  }
};

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual FontMeasure measure(const FontDescription& font) = 0;
};

}  // namespace qm

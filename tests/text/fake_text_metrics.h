// A fixed-width font for layout tests: at size 12 every character is 7 pixels wide (8 when
// bold), widths grow with the size (14 at 24), and the vertical measures are whole fractions
// of the size, so every break and baseline can be worked out by hand. Size 12: ascent 12,
// descent 3, internal leading 2, line height 17.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/document_options.h"
#include "store/text_storage.h"
#include "text/run_font.h"
#include "text/text_layout.h"
#include "text/text_metrics.h"

namespace qm::testing {

class FakeTextMetrics : public TextMetrics {
 public:
  FontMeasure measure(const FontDescription& font) override {
    ++measured;
    FontMeasure m;
    m.ascent = font.size;
    m.descent = font.size / 4;
    m.internal_leading = font.size / 6;
    m.external_leading = 0;
    const int16_t width = static_cast<int16_t>(font.size * 7 / 12 + (font.weight >= 700 ? 1 : 0));
    m.widths.fill(width);
    return m;
  }
  int measured = 0;
};

inline StyleRun plain_run(uint32_t first, int16_t size = 12, uint8_t face = 0) {
  StyleRun run;
  run.first_character = first;
  run.size = size;
  run.face = face;
  return run;
}

// A text with its runs and pictures, laid out over the fake in a pane of the given geometry.
struct LaidOutText {
  std::string text;
  std::vector<StyleRun> runs{plain_run(0)};
  std::vector<PictureEntry> pictures;
  Justification justification = Justification::Left;
  FontTable fonts;
  FakeTextMetrics metrics;
  TextLayout layout;

  std::span<const uint8_t> bytes() const {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  }
  void lay_out(const PaneGeometry& pane) {
    const RunFonts run_fonts(runs, RunFontRules{fonts, "Times New Roman", 0}, metrics);
    layout.lay_out(LayoutText{bytes(), runs, pictures, justification}, run_fonts, text_area(pane));
  }
  std::string dump() const { return layout.dump(bytes()); }
};

// A pane 200 pixels wide without ruler: text area 48 .. 152, 104 wide, 102 available, so a
// line holds 14 characters of 7 pixels.
inline PaneGeometry narrow_pane(int height = 300) {
  PaneGeometry pane;
  pane.width = 200;
  pane.height = height;
  return pane;
}

inline PictureEntry picture_at(int16_t anchor, int16_t width, int16_t height) {
  PictureEntry entry;
  entry.anchor = anchor;
  entry.display = {0, 0, width, height};
  return entry;
}

}  // namespace qm::testing

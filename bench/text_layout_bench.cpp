// Laying out a text at the format's limit: 32,767 characters of words and paragraphs with
// 1,000 style runs in six fonts and 20 pictures, in a 560-pixel pane. The goal is under 5 ms
// for the whole layout, the runs' fonts included. Character widths are proportional (4 to 10
// pixels by character, one more in bold) so lines break at varied places.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "store/document_options.h"
#include "text/run_font.h"
#include "text/text_layout.h"
#include "text/text_metrics.h"

namespace qm {
namespace {

class ProportionalMetrics : public TextMetrics {
 public:
  FontMeasure measure(const FontDescription& font) override {
    FontMeasure m;
    m.ascent = font.size;
    m.descent = font.size / 4;
    m.internal_leading = font.size / 6;
    for (int c = 0; c < 256; ++c) {
      const int width = (4 + c % 7) * font.size / 12 + (font.weight >= 700 ? 1 : 0);
      m.widths[static_cast<std::size_t>(c)] = static_cast<int16_t>(width);
    }
    return m;
  }
};

struct LongText {
  std::string text;
  std::vector<StyleRun> runs;
  std::vector<PictureEntry> pictures;
  FontTable fonts;
  ProportionalMetrics metrics;

  LongText() {
    const char* words[] = {"the ", "reader ", "follows ", "a ", "link ", "through ", "writing ", "spaces, ",
                           "1993 ", "and "};
    for (int i = 0; text.size() < 32767; ++i) {
      text += words[(i * 7) % 10];
      if (i % 40 == 39) text.back() = '\r';
    }
    text.resize(32767);
    fonts.add(0, "Times New Roman", false);
    fonts.add(1, "Arial", false);
    for (uint32_t i = 0; i < 1000; ++i) {
      StyleRun run;
      run.first_character = i * 32;
      run.font_number = static_cast<int16_t>(i % 2);
      run.size = static_cast<int16_t>(i % 3 == 0 ? 18 : 12);
      run.face = i % 5 == 0 ? kFaceBold : 0;
      runs.push_back(run);
    }
    // Pictures stand on a pasted pair of spaces, stored in no particular order.
    for (int i = 0; i < 20; ++i) {
      const int16_t anchor = static_cast<int16_t>(((i * 7) % 20) * 1600 + 800);
      text[static_cast<std::size_t>(anchor)] = ' ';
      text[static_cast<std::size_t>(anchor) + 1] = ' ';
      PictureEntry picture;
      picture.anchor = anchor;
      picture.display = {0, 0, 120, 90};
      pictures.push_back(picture);
    }
  }
  LayoutText source() const {
    return {{reinterpret_cast<const uint8_t*>(text.data()), text.size()}, runs, pictures, Justification::Left};
  }
};

const TextArea kArea = text_area(PaneGeometry{560, 420, 12, RulerMargins{}, 0});

void BM_LayOutLongText(benchmark::State& state) {
  LongText text;
  TextLayout layout;
  for (auto _ : state) {
    const RunFonts fonts(text.runs, RunFontRules{text.fonts, "Times New Roman", 0}, text.metrics);
    layout.lay_out(text.source(), fonts, kArea);
    benchmark::DoNotOptimize(layout.line_count());
  }
  state.counters["lines"] = layout.line_count();
}
BENCHMARK(BM_LayOutLongText)->Unit(benchmark::kMicrosecond);

// The line breaking alone, the runs' fonts measured beforehand (as a relayout after an edit).
void BM_RelayOutLongText(benchmark::State& state) {
  LongText text;
  TextLayout layout;
  const RunFonts fonts(text.runs, RunFontRules{text.fonts, "Times New Roman", 0}, text.metrics);
  for (auto _ : state) {
    layout.lay_out(text.source(), fonts, kArea);
    benchmark::DoNotOptimize(layout.line_count());
  }
}
BENCHMARK(BM_RelayOutLongText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();

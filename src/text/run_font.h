// How a style run becomes a font on the screen: its size plus the magnification the document
// asks for, the face its font number names (a face whose name ends in " bold" is that face
// made bold), and the face bits. Every run of a text is measured once per distinct font.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "store/document_options.h"
#include "store/text_storage.h"
#include "text/text_metrics.h"

namespace qm {

// What the document says about fonts: its font table, the face of the body text (used for
// font numbers the table lacks) and the points added to every run on the screen (0 when
// printing).
struct RunFontRules {
  const FontTable& fonts;
  std::string_view body_face;
  int enlarge = 0;
};

FontDescription run_font(const StyleRun& run, const RunFontRules& rules);

// The run's colour as drawn: the high byte of each component.
Colour run_colour(const StyleRun& run);

// The runs of a style table; the default run alone when the table holds none.
std::vector<StyleRun> style_runs(std::span<const uint8_t> table, const StyleRun& default_run);

// The measured font of every run of a text. Runs that ask for the same font share one
// measure, so a text of a thousand runs in three fonts is measured three times.
class RunFonts {
 public:
  RunFonts(std::span<const StyleRun> runs, const RunFontRules& rules, TextMetrics& metrics);

  std::size_t size() const { return font_of_run_.size(); }
  // Run i's font; i must be below size().
  const FontMeasure& measure(std::size_t i) const { return measures_[font_of_run_[i]]; }
  const FontDescription& description(std::size_t i) const { return descriptions_[font_of_run_[i]]; }

  // Writes each run's height (the font's height plus its internal leading) and ascent into
  // the style table the runs were read from, as the runs of a shown text carry them.
  void store_run_metrics(std::span<uint8_t> table) const;

 private:
  using FontKey = std::tuple<std::string, int, int, bool, bool>;
  std::vector<FontDescription> descriptions_;
  std::vector<FontMeasure> measures_;
  std::vector<std::size_t> font_of_run_;
  std::map<FontKey, std::size_t> by_key_;
};

}  // namespace qm

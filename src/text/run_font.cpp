/*
 * Works out the fonts, colours and metrics of style runs. run_font describes one run; the RunFonts
 * constructor calls it for each run and builds a key from the result, so runs with equal
 * descriptions share one index into two parallel vectors. store_run_metrics copies those measures
 * back into a table and relies on its entries having the same order as the runs.
 */
#include "text/run_font.h"

#include <algorithm>
#include <cctype>

namespace qm {

namespace {

constexpr std::string_view kBoldSuffix = " bold";

bool ends_in_bold(std::string_view face) {
  // A face that is nothing but the suffix does not count, so cutting the suffix never leaves an
  // empty name.
  if (face.size() <= kBoldSuffix.size()) return false;
  const std::string_view tail = face.substr(face.size() - kBoldSuffix.size());
  return std::equal(tail.begin(), tail.end(), kBoldSuffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

FontDescription run_font(const StyleRun& run, const RunFontRules& rules) {
  FontDescription font;
  // A negative magnification never makes a run smaller than 1 point.
  font.size = std::max(1, run.size + rules.enlarge);
  std::string_view face = rules.fonts.face_of(run.font_number, rules.body_face);
  font.italic = (run.face & kFaceItalic) != 0;
  font.underline = (run.face & kFaceUnderline) != 0;
  font.weight = (run.face & kFaceBold) != 0 ? 700 : 400;
  // "Times Bold" without the bold bit becomes "Times" at weight 700, the same font as "Times" with
  // the bit.
  if (ends_in_bold(face)) {
    face.remove_suffix(kBoldSuffix.size());
    font.weight = 700;
  }
  font.face = std::string(face);
  return font;
}

Colour run_colour(const StyleRun& run) {
  return {static_cast<uint8_t>(run.red >> 8), static_cast<uint8_t>(run.green >> 8),
          static_cast<uint8_t>(run.blue >> 8)};
}

std::vector<StyleRun> style_runs(std::span<const uint8_t> table, const StyleRun& default_run) {
  const int count = style_run_count(table);
  std::vector<StyleRun> runs;
  runs.reserve(std::max(count, 1));
  for (int i = 0; i < count; ++i) runs.push_back(read_style_run(table, i, default_run));
  // lay_out breaks no lines for an empty run list, so the default run stands in.
  if (runs.empty()) runs.push_back(default_run);
  return runs;
}

RunFonts::RunFonts(std::span<const StyleRun> runs, const RunFontRules& rules, TextMetrics& metrics) {
  font_of_run_.reserve(runs.size());
  for (const StyleRun& run : runs) {
    FontDescription font = run_font(run, rules);
    FontKey key{font.face, font.size, font.weight, font.italic, font.underline};
    // A new key gets the size before the pushes below as its index, so both vectors must grow
    // together.
    auto [at, added] = by_key_.try_emplace(std::move(key), descriptions_.size());
    if (added) {
      measures_.push_back(metrics.measure(font));
      descriptions_.push_back(std::move(font));
    }
    font_of_run_.push_back(at->second);
  }
}

void RunFonts::store_run_metrics(std::span<uint8_t> table) const {
  // An empty table yields one default run in style_runs, yet nothing is written back to it here.
  const std::size_t count = std::min<std::size_t>(size(), style_run_count(table));
  for (std::size_t i = 0; i < count; ++i) {
    StyleRun run = read_style_run(table, static_cast<int>(i), StyleRun{});
    const FontMeasure& m = measure(i);
    run.line_height = static_cast<int16_t>(m.ascent + m.descent + m.internal_leading);
    run.ascent = static_cast<int16_t>(m.ascent);
    write_style_run(table, static_cast<int>(i), run);
  }
}

}  // namespace qm

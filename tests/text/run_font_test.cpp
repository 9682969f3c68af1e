// A style run becomes a font: size plus the magnification, the face of its font number, the
// " bold" face names, the face bits and the colour's high bytes.
#include "text/run_font.h"

#include <gtest/gtest.h>

#include "fake_text_metrics.h"

namespace qm {
namespace {

// Turns stored style runs into font descriptions and colours, and measures a decoded run so that
// its metrics can be written back. The face comes from the font table, or from the fallback name
// when the number is absent. The size is the run's plus the magnification, held to at least 1, so
// 7 - 11 = -4 gives 1. A name ending in " bold" loses the ending and gets weight 700, but a name
// that is just Bold has nothing before the ending and stays at 400.
TEST(RunFont, RunsBecomeFonts) {
  FontTable fonts;
  fonts.add(3, "Arial", false);
  fonts.add(4, "Helvetica Bold", false);
  fonts.add(5, "Bold", false);
  fonts.add(6, "Courier BOLD", false);
  struct Row {
    const char* name;
    int16_t font_number;
    uint8_t face;
    int16_t size;
    int enlarge;
    FontDescription font;
  };
  const Row rows[] = {
      {"a face of the table", 3, 0, 12, 0, {"Arial", 12, 400, false, false}},
      {"a number the table lacks: the body face", 99, 0, 10, 0, {"Times New Roman", 10, 400, false, false}},
      {"the magnification adds points", 3, 0, 12, 4, {"Arial", 16, 400, false, false}},
      {"a negative magnification stops at 1 point", 3, 0, 7, -11, {"Arial", 1, 400, false, false}},
      {"a run of no size is still 1 point", 3, 0, 0, 0, {"Arial", 1, 400, false, false}},
      {"face bits", 3, kFaceBold | kFaceItalic | kFaceUnderline, 12, 0, {"Arial", 12, 700, true, true}},
      {"a face named bold is that face made bold", 4, 0, 12, 0, {"Helvetica", 12, 700, false, false}},
      {"the ending is compared without regard to case", 6, kFaceItalic, 12, 0, {"Courier", 12, 700, true, false}},
      {"a name of no more than the ending is kept", 5, 0, 12, 0, {"Bold", 12, 400, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StyleRun run;
    run.font_number = row.font_number;
    run.face = row.face;
    run.size = row.size;
    EXPECT_EQ(run_font(run, RunFontRules{fonts, "Times New Roman", row.enlarge}), row.font);
  }
}

// Each 16-bit channel is cut to its high byte without rounding, so 0x80FF gives 0x80 and 0x00FF
// gives 0.
TEST(RunFont, ColourIsTheHighBytes) {
  StyleRun run;
  run.red = 0xFF10;
  run.green = 0x80FF;
  run.blue = 0x00FF;
  EXPECT_EQ(run_colour(run), (Colour{0xFF, 0x80, 0x00}));
}

TEST(RunFont, RunsOfATableAndTheirMetricsWrittenBack) {
  const StyleRun default_run = testing::plain_run(0, 12);
  // An empty table yields the default run, so there is still a run to take a font from.
  EXPECT_EQ(style_runs({}, default_run), std::vector<StyleRun>{default_run});

  std::vector<uint8_t> table = single_run_table(testing::plain_run(0, 24));
  const std::vector<StyleRun> runs = style_runs(table, default_run);
  ASSERT_EQ(runs.size(), 1u);
  FontTable fonts;
  testing::FakeTextMetrics metrics;
  const RunFonts measured(runs, RunFontRules{fonts, "Times New Roman", 0}, metrics);
  // The metrics go into the table's bytes, not into the runs decoded earlier, so the run has to be
  // read again to see them. The line height is the sum 24 + 6 + 4 = 34, and the stored size is
  // left at 24.
  measured.store_run_metrics(table);
  const StyleRun stored = read_style_run(table, 0, default_run);
  // Size 24 in the fake: ascent 24, descent 6, internal leading 4.
  EXPECT_EQ(stored.line_height, 34);
  EXPECT_EQ(stored.ascent, 24);
  EXPECT_EQ(stored.size, 24);
}

}  // namespace
}  // namespace qm

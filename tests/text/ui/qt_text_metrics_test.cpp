// The Liberation faces measured by Qt: a real text laid out in them keeps every line within
// the text area, and the fonts answer as the layout expects.
#include "text/ui/qt_text_metrics.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <fstream>
#include <iterator>
#include <sstream>

#include "store/document_options.h"
#include "support/qt_application.h"
#include "text/run_font.h"
#include "text/text_layout.h"

namespace qm {
namespace {

// The opening of a book from the corpus in the display set: line ends become carriage
// returns, bytes outside ASCII question marks (enough for measuring).
std::string corpus_text(std::size_t length) {
  // Binary mode keeps the line ends as stored, so the loop below is the one place that changes
  // them. If the file cannot be opened the result is empty, and the caller skips its test on the
  // short length.
  std::ifstream file(std::string(QM_CORPUS_DIR) + "/text/alice-pg11-utf8.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string display;
  for (char c : text) {
    if (display.size() >= length) break;
    // Dropping the carriage return and turning the line feed into one makes both "\r\n" and "\n" a
    // single '\r'.
    if (c == '\r') continue;
    if (c == '\n') {
      display += '\r';
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      // UTF-8 continuation bytes have the form 10xxxxxx and are dropped, so a character gives one
      // question mark however many bytes it has: E2 80 99 becomes a single '?'.
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) display += '?';
    } else {
      display += c;
    }
  }
  return display;
}

TEST(QtTextMetrics, FacesStandOnTheirLiberationTwins) {
  testing::qt_application();
  const std::pair<std::string, QString> rows[] = {
      {"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"},
      {"Courier New", "Liberation Mono"},     {"arial", "Liberation Sans"},
  };
  for (const auto& [face, family] : rows) {
    SCOPED_TRACE(face);
    EXPECT_EQ(screen_family(face), family);
    // QFontInfo tells which font was really matched, so this fails when the Liberation family is
    // not installed, even though the name lookup above succeeds.
    EXPECT_EQ(QFontInfo(qt_font({face, 12, 400, false, false})).family(), family);
  }
  QtTextMetrics metrics;
  const FontMeasure serif = metrics.measure({"Times New Roman", 24, 400, false, false});
  const FontMeasure bold = metrics.measure({"Times New Roman", 24, 700, false, false});
  EXPECT_GE(serif.ascent + serif.descent, 24);
  EXPECT_GT(serif.widths['W'], serif.widths['i']);
  EXPECT_GT(bold.widths['m'], serif.widths['m']);
  // A tab is measured like a space, and a carriage return takes no room, so the end of a paragraph
  // cannot push its line past the right edge.
  EXPECT_EQ(serif.widths['\t'], serif.widths[' ']);
  EXPECT_EQ(serif.widths['\r'], 0);
}

TEST(QtTextMetrics, ARealTextStaysWithinTheWidth) {
  testing::qt_application();
  const std::string text = corpus_text(6000);
  if (text.size() < 6000) GTEST_SKIP() << "the corpus is not at " << QM_CORPUS_DIR;
  // Three runs in three faces and sizes, one of them bold.
  std::vector<StyleRun> runs(3);
  // The runs split the 6000 characters at 2000 and 4000. Their font numbers 0, 1 and 2 must match
  // the numbers entered in the table below.
  runs[0].size = 12;
  runs[1].first_character = 2000;
  runs[1].font_number = 1;
  runs[1].size = 18;
  runs[1].face = kFaceBold;
  runs[2].first_character = 4000;
  runs[2].font_number = 2;
  runs[2].size = 10;
  FontTable fonts;
  fonts.add(0, "Times New Roman", false);
  fonts.add(1, "Arial", false);
  fonts.add(2, "Courier New", false);
  QtTextMetrics metrics;
  const RunFonts run_fonts(runs, RunFontRules{fonts, "Times New Roman", 0}, metrics);

  for (const Justification justification : {Justification::Left, Justification::Centre, Justification::Right}) {
    SCOPED_TRACE(static_cast<int>(justification));
    TextLayout layout;
    // The span only views the bytes of text and copies nothing, so text has to stay alive and
    // unchanged while the layout is built.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    layout.lay_out(LayoutText{bytes, runs, {}, justification}, run_fonts,
                   text_area(PaneGeometry{360, 400, 0, RulerMargins{}, 0}));
    const PaneRect& area = layout.area().rect;
    // The count makes sure that the loop checks a real number of wrapped lines, and would catch a
    // layout that stopped early.
    ASSERT_GT(layout.line_count(), 60);
    for (int i = 0; i < layout.line_count(); ++i) {
      const int32_t end = layout.line_end(i);
      const int32_t left = layout.line(i).left;
      EXPECT_GE(left, area.left) << "line " << i;
      // An empty line has no last character; without this test, end - 1 would name a character of
      // the line before it.
      if (end > layout.line(i).start) {
        EXPECT_LE(left + layout.edge(end - 1), area.right) << "line " << i;
      }
      EXPECT_GT(layout.baseline(i), layout.baseline(i - 1)) << "line " << i;
    }
  }
}

}  // namespace
}  // namespace qm

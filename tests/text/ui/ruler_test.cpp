// The ruler as the author uses it: markers dragged with the mouse on the grid and handed to
// the pane when the button comes up, and the scale and markers where the pixels show them.
#include "text/ui/ruler.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStyle>
#include <QTest>

#include "support/qt_application.h"
#include "fake_ribbon_target.h"

namespace qm {
namespace {

// Writes left, right, indent, the order in which RulerMargins is filled with braces; the indent
// comes last although it stands beside the left margin on the ruler.
std::string dump(const RulerMargins& m) {
  return std::to_string(m.left) + "," + std::to_string(m.right) + "," + std::to_string(m.indent);
}

struct RulerTest : ::testing::Test {
  void SetUp() override {
    // The width is fixed because the right marker's place is counted back from it.
    ruler.resize(600, ruler.ruler_height());
    ruler.set_target(&target);
    ruler.drag_ended = [this] { ++ended; };
  }
  // The width of a scroll bar depends on the style in use, so it is asked for and not written as a
  // number.
  int scroll_bar() const { return ruler.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &ruler); }
  // Stops halfway before reaching the end point, so a ruler that handed over margins on every move
  // would be caught by the counts.
  void drag(QPoint from, QPoint to) {
    QTest::mousePress(&ruler, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&ruler, QPoint((from.x() + to.x()) / 2, to.y()));
    QTest::mouseMove(&ruler, to);
    QTest::mouseRelease(&ruler, Qt::LeftButton, Qt::NoModifier, to);
  }

  QApplication& application = testing::qt_application();
  testing::FakeRibbonTarget target;
  RulerClass ruler;
  int ended = 0;
};

TEST_F(RulerTest, DraggingAMarkerHandsTheNewMarginsToThePaneWhenReleased) {
  const int h = ruler.ruler_height();
  // The right margin is measured from the right edge less the scroll bar; this is the x where a
  // margin of 12 puts the marker.
  const int right_point = 600 - scroll_bar() - 12;
  struct Row {
    const char* name;
    QPoint from, to;
    std::string expected;
    int handed;  // how many times the pane was given margins
  };
  // The left and indent markers both stand at 36, so the height of the press decides: h - 2 takes
  // the left margin and 5 the indent. Released at 130 and 80, they land on 126 and 72, multiples
  // of 9. Dragging the right marker to 20 stops it at 36 + 72 = 108, and dragging the left one to
  // -40 stops at 0.
  const Row rows[] = {
      {"left margin carries the indent", {37, h - 2}, {130, h - 2}, "126,12,126", 1},
      {"left margin stops at 0", {37, h - 2}, {-40, h - 2}, "0,12,0", 1},
      {"indent alone", {37, 5}, {80, 5}, "36,12,72", 1},
      {"right margin", {right_point + 1, h / 2}, {297, h / 2}, "36," + std::to_string(600 - scroll_bar() - 297) + ",36", 1},
      {"right margin 72 past the left", {right_point + 1, h / 2}, {20, h / 2}, "36," + std::to_string(600 - scroll_bar() - 108) + ",36", 1},
      {"a press beside the markers", {200, h / 2}, {300, h / 2}, "36,12,36", 0},
  };
  for (const Row& row : rows) {
    // Clearing the target restores its margins of 36, 12, 36 and empties its record; setting it
    // again makes the ruler take those margins up, so no row depends on the drag before it.
    target = {};
    ruler.set_target(&target);
    ended = 0;
    drag(row.from, row.to);
    EXPECT_EQ(dump(ruler.margins()), row.expected) << row.name;
    // Must be an ASSERT, since back() on an empty list is undefined.
    ASSERT_EQ(target.margins_set.size(), static_cast<std::size_t>(row.handed)) << row.name;
    if (row.handed > 0) {
      EXPECT_EQ(dump(target.margins_set.back()), row.expected) << row.name;
    }
    EXPECT_EQ(ended, row.handed) << row.name;
  }
}

TEST_F(RulerTest, TheMarkersStayOnThePanesMarginsUntilADragEnds) {
  target.shown_margins = {72, 40, 90};
  ruler.set_target(&target);
  EXPECT_EQ(dump(ruler.margins()), "72,40,90");
  QTest::mousePress(&ruler, Qt::LeftButton, Qt::NoModifier, QPoint(91, 5));
  QTest::mouseMove(&ruler, QPoint(150, 5));
  // During the drag the ruler already reports the new indent, while the target has been told
  // nothing; the release is what hands it over. The indent goes from 90 to 144, and the left
  // margin stays at 72.
  EXPECT_EQ(dump(ruler.margins()), "72,40,144");
  EXPECT_TRUE(target.margins_set.empty());
  QTest::mouseRelease(&ruler, Qt::LeftButton, Qt::NoModifier, QPoint(150, 5));
  ASSERT_EQ(target.margins_set.size(), 1u);
  EXPECT_EQ(dump(target.margins_set[0]), "72,40,144");
}

TEST_F(RulerTest, TheScaleAndTheMarkersAreDrawnWhereTheyStand) {
  ruler.set_margins({45, 12, 81});
  ruler.show();
  // Format_RGB32 gives opaque pixels, which can be compared directly with qRgb values.
  const QImage image = ruler.grab().toImage().convertToFormat(QImage::Format_RGB32);
  testing::save_grab(ruler, "ruler");
  const int h = ruler.ruler_height();
  const QRgb black = qRgb(0, 0, 0);
  const QRgb grey = qRgb(192, 192, 192);
  EXPECT_EQ(image.pixel(0, 0), black);
  EXPECT_EQ(image.pixel(5, 1), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(5, h - 1), qRgb(96, 96, 96));
  // Ticks grow from the lower edge: the one at 27 is black near the bottom and gone just above the
  // middle, while the one at 72 still shows at row 5.
  EXPECT_EQ(image.pixel(27, h - 3), black) << "short tick";
  EXPECT_EQ(image.pixel(27, h / 2 - 2), grey) << "a short tick reaches half the height";
  EXPECT_EQ(image.pixel(72, 5), black) << "long tick";
  EXPECT_EQ(image.pixel(30, h / 2 + 2), grey);
  // The marker lies to the right of its margin: with a left margin of 45, pixel 46 is black and
  // pixel 44, checked below, is background. The indent at 81 likewise shows at 82, near the top.
  EXPECT_EQ(image.pixel(46, h - 2), black) << "left margin marker";
  EXPECT_EQ(image.pixel(82, 5), black) << "indent marker";
  EXPECT_EQ(image.pixel(44, h - 2), grey);
  const int right_point = 600 - scroll_bar() - 12;
  // This marker also lies to the right of its point, so it is sampled about a quarter of the
  // ruler's height further on, and two pixels to the left of the point must still be background.
  EXPECT_EQ(image.pixel(right_point + h / 4 - 1, h / 2), black) << "right margin marker";
  EXPECT_EQ(image.pixel(right_point - 2, h / 2), grey) << "the right marker points at its margin";
}

}  // namespace
}  // namespace qm

// A laid-out text painted by a widget: the title band, runs in their colours, a text link
// in the link style, a picture on its line, the selection and the colour bar, each where the
// line and edge tables put it. The pictures are saved under the grab folder.
#include "text/ui/text_drawing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <optional>

#include "support/qt_application.h"
#include "text/text_hit_test.h"
#include "text/ui/qt_text_metrics.h"

namespace qm {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 260;

// Pixels of the rectangle for which the test holds.
int count_pixels(const QImage& image, const PaneRect& rect, const std::function<bool(QColor)>& test) {
  int n = 0;
  for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, image.height()); ++y) {
    for (int x = std::max(rect.left, 0); x < std::min(rect.right, image.width()); ++x) {
      if (test(image.pixelColor(x, y))) ++n;
    }
  }
  return n;
}
bool dark(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }
bool reddish(QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; }
bool bluish(QColor c) { return c.blue() > 150 && c.red() < 90 && c.green() < 90; }
bool not_white(QColor c) { return c != QColor(Qt::white); }

// A widget that paints the pane, so the test sees what a paint event draws.
class PaneWidget : public QWidget {
 public:
  std::function<void(QPainter&)> paint;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (paint) paint(painter);
  }
};

struct PaintedPane {
  std::string text = "Quillmarch shows a link here and goes on past the line's end.\r  Second paragraph.";
  std::vector<StyleRun> runs;
  std::vector<PictureEntry> pictures;
  std::vector<QImage> images;
  std::vector<TextRange> links = {{19, 23}};
  FontTable fonts;
  QtTextMetrics metrics;
  TextLayout layout;
  PaneWidget widget;
  QImage image;

  std::span<const uint8_t> bytes() const { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }

  PaintedPane() {
    runs.resize(2);
    runs[1].first_character = 11;
    runs[1].red = 0xFF00;
    runs[1].size = 14;
    PictureEntry picture;
    picture.anchor = static_cast<int16_t>(text.find("  Second"));
    picture.display = {0, 0, 40, 30};
    pictures.push_back(picture);
    QImage magenta(40, 30, QImage::Format_RGB32);
    magenta.fill(QColor(255, 0, 255));
    images.push_back(magenta);
  }

  TextPaint paint_of(const RunFontRules& rules) const {
    TextPaint paint;
    paint.layout = &layout;
    paint.text = bytes();
    paint.runs = runs;
    paint.font_rules = &rules;
    paint.pictures = pictures;
    paint.picture_images = images;
    paint.link_ranges = links;
    paint.link_style = {true, Colour{0, 0, 255}, true, false};
    paint.title = "A guided tour";
    paint.title_font_height = 12;
    paint.space_colour = Colour{0, 160, 0};
    paint.pane_width = kWidth;
    paint.pane_height = kHeight;
    return paint;
  }

  // Lays the text out, paints the widget and keeps its picture (saved as `name`); with a
  // place, the widget is painted as a child at that place in a larger window.
  int paint(bool editing, int32_t selection_start, int32_t selection_end, const QString& name,
            std::optional<QPoint> place = std::nullopt) {
    const RunFontRules rules{fonts, "Times New Roman", 0};
    const RunFonts run_fonts(runs, rules, metrics);
    layout.lay_out(LayoutText{bytes(), runs, pictures, Justification::Left}, run_fonts,
                   text_area(PaneGeometry{kWidth, kHeight, 12, std::nullopt, 0}));
    TextPaint paint = paint_of(rules);
    paint.editing = editing;
    paint.selection_start = selection_start;
    paint.selection_end = selection_end;
    int drawn = 0;
    widget.paint = [&](QPainter& painter) { drawn = paint_text_pane(painter, paint); };
    widget.resize(kWidth, kHeight);
    if (place) {
      QWidget window;
      window.resize(kWidth + place->x(), kHeight + place->y());
      widget.setParent(&window);
      widget.move(*place);
      testing::save_grab(window, name);
      image = window.grab().toImage().copy(place->x(), place->y(), kWidth, kHeight);
      widget.setParent(nullptr);
      return drawn;
    }
    testing::save_grab(widget, name);
    image = widget.grab().toImage();
    return drawn;
  }

  // The box of the characters [from, to) on their line.
  PaneRect box(int32_t from, int32_t to) const {
    const TextPoint start = position_to_point(layout, 0, from, CharacterSide::Before);
    const TextPoint end = position_to_point(layout, 0, to - 1, CharacterSide::After);
    const int32_t top = layout.area().rect.top;
    return {start.x, top + start.bottom - start.height, end.x, top + start.bottom};
  }
};

TEST(TextDrawing, PaintsTitleRunsLinksPicturesAndTheColourBar) {
  testing::qt_application();
  PaintedPane pane;
  const int drawn = pane.paint(false, 0, 0, "text_pane");
  const PaneRect& area = pane.layout.area().rect;
  EXPECT_EQ(drawn, pane.layout.line_count());

  // The title in its band, the colour bar down the left edge.
  EXPECT_GT(count_pixels(pane.image, {area.left, 0, area.right, area.top}, dark), 20);
  EXPECT_EQ(pane.image.pixelColor(1, kHeight - 1), QColor(0, 160, 0));
  EXPECT_EQ(pane.image.pixelColor(3, kHeight - 1), QColor(Qt::white));

  // The first run in black, the second in red, the link in blue and only there.
  EXPECT_GT(count_pixels(pane.image, pane.box(0, 10), dark), 30);
  EXPECT_EQ(count_pixels(pane.image, pane.box(0, 10), reddish), 0);
  EXPECT_GT(count_pixels(pane.image, pane.box(11, 18), reddish), 30);
  EXPECT_GT(count_pixels(pane.image, pane.box(19, 23), bluish), 30);
  EXPECT_EQ(count_pixels(pane.image, pane.box(24, 30), bluish), 0);

  // The picture in its rectangle; nothing right of the text area.
  const auto picture = picture_rect(pane.layout, pane.pictures, 0, 0);
  ASSERT_TRUE(picture);
  EXPECT_EQ(pane.image.pixelColor((picture->left + picture->right) / 2, (picture->top + picture->bottom) / 2),
            QColor(255, 0, 255));
  EXPECT_EQ(count_pixels(pane.image, {area.right + 1, 0, kWidth, kHeight}, not_white), 0);
}

// The widest row of dark pixels in the rectangle, as a share of its width in per cent.
int longest_dark_row(const QImage& image, const PaneRect& rect) {
  int best = 0;
  for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, image.height()); ++y) {
    best = std::max(best, count_pixels(image, {rect.left, y, rect.right, y + 1}, dark));
  }
  return best * 100 / std::max(1, rect.width());
}

TEST(TextDrawing, UnderlinedRunHasALineUnderItsCharacters) {
  testing::qt_application();
  PaintedPane pane;
  pane.text = "none under here and all under";
  pane.links.clear();
  pane.pictures.clear();
  pane.images.clear();
  pane.runs[1].red = 0;
  pane.runs[1].size = 12;
  pane.runs[1].first_character = 18;
  pane.runs[1].face = kFaceUnderline;
  pane.paint(false, 0, 0, "text_pane_underline");
  EXPECT_LT(longest_dark_row(pane.image, pane.box(0, 10)), 60);
  EXPECT_GT(longest_dark_row(pane.image, pane.box(18, 29)), 90);

  // A pane inside a window is painted moved by its place there; the line stays under its
  // characters and nowhere else.
  pane.paint(false, 0, 0, "text_pane_underline_placed", QPoint(150, 90));
  EXPECT_LT(longest_dark_row(pane.image, pane.box(0, 10)), 60);
  EXPECT_GT(longest_dark_row(pane.image, pane.box(18, 29)), 90);
  const PaneRect& area = pane.layout.area().rect;
  EXPECT_EQ(count_pixels(pane.image, {area.left, pane.box(0, 29).bottom + 2, kWidth, kHeight}, dark), 0);
}

TEST(TextDrawing, SelectionIsDrawnInExchangedColoursInEditingModeOnly) {
  testing::qt_application();
  PaintedPane pane;
  pane.paint(true, 0, 5, "text_pane_selection");
  const PaneRect selected = pane.box(0, 5);
  // The selection's band is mostly the text colour, the text in the background colour.
  const int area = selected.width() * selected.height();
  EXPECT_GT(count_pixels(pane.image, selected, dark), area / 2);
  EXPECT_GT(count_pixels(pane.image, selected, [](QColor c) { return c.lightness() > 200; }), 10);

  pane.paint(false, 0, 5, "text_pane_reading");
  EXPECT_LT(count_pixels(pane.image, selected, dark), area / 2);
}

TEST(TextDrawing, LinkBoxesOutlineTheAnchors) {
  testing::qt_application();
  PaintedPane pane;
  pane.paint(false, 0, 0, "text_pane");
  const PaneRect link = pane.box(19, 23);
  QPainter painter(&pane.image);
  paint_link_boxes(painter, pane.layout, 0, pane.links);
  painter.end();
  const auto dark_red = [](QColor c) { return c == QColor(64, 0, 0); };
  // The box's left side stands a pixel left of the anchor's first character.
  EXPECT_EQ(count_pixels(pane.image, {link.left - 1, link.top, link.left, link.bottom}, dark_red), link.height());
  EXPECT_EQ(count_pixels(pane.image, {link.right + 2, 0, kWidth, kHeight}, dark_red), 0);
}

TEST(TextDrawing, TitleBandText) {
  const std::pair<std::string, std::string> rows[] = {
      {"", "-"},
      {"Short", "Short"},
      {std::string(30, 'x'), std::string(25, 'x')},
      {std::string(63, 'x'), "-"},
  };
  for (const auto& [title, shown] : rows) EXPECT_EQ(title_band_text(title), shown) << title;
}

}  // namespace
}  // namespace qm

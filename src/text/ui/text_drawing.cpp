/*
 * Draws a pane of laid-out text from a TextPaint that the caller fills: paint_text_pane clears the
 * background, then adds the title, the lines and the colour bar, each over what came before.
 * LinePainter does the lines: it cuts each line into segments of equal StyleKey and draws a
 * segment as one glyph run, with its characters placed from the layout's edges. Its run and link
 * cursors only move forward, so one LinePainter serves a single pass from top to bottom and each
 * paint makes a new one. paint_link_boxes is a separate pass that outlines anchors over the same
 * layout.
 */
#include "text/ui/text_drawing.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPalette>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "text/text_hit_test.h"
#include "text/text_link_boxes.h"
#include "text/text_scroll.h"
#include "widgets/display_text.h"
#include "text/ui/qt_text_metrics.h"

namespace qm {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr int kColourBarWidth = 3;
const QColor kLinkBoxColour(64, 0, 0);

QColor qcolour(const Colour& colour) { return QColor(colour.r, colour.g, colour.b); }

// The raw fonts of one paint, by description, so each font is opened once.
class RawFonts {
 public:
  // The returned reference stays good while later fonts are added, because std::map does not move
  // its entries on insertion.
  const QRawFont& of(const FontDescription& font) {
    auto key = std::make_tuple(font.face, font.size, font.weight, font.italic, font.underline);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) found = fonts_.emplace(std::move(key), QRawFont::fromFont(qt_font(font))).first;
    return found->second;
  }

 private:
  std::map<std::tuple<std::string, int, int, bool, bool>, QRawFont> fonts_;
};

// What a segment shares: its run, whether it is in a link anchor, whether it is selected.
struct StyleKey {
  int run = 0;
  bool link = false;
  bool selected = false;
  // Equality decides where segments end: neighbouring characters with equal keys are drawn
  // together, and a change in any of the three fields starts a new segment.
  bool operator==(const StyleKey&) const = default;
};

struct SegmentStyle {
  FontDescription font;
  QColor colour;
  bool selected = false;
};

class LinePainter {
 public:
  LinePainter(QPainter& painter, const TextPaint& paint) : painter_(painter), paint_(paint), layout_(*paint.layout) {}

  int paint_lines() {
    const PaneRect& area = layout_.area().rect;
    const int first = std::max(paint_.first_visible, 0);
    const int end = last_drawn_line(layout_, first);
    // A negative first-line indent hangs to the left of the area, and the band has to reach it.
    // With left 36 and indent -18 the band starts at 18; with indent 18 it stays at 36.
    const int32_t band_left = std::min(area.left, area.left + layout_.area().first_line_indent);
    for (int line = first; line < end; ++line) {
      const int32_t top = std::max(area.top, pane_y(layout_, first, layout_.bottom(line - 1)));
      const int32_t bottom =
          line == layout_.line_count() - 1 ? area.bottom : pane_y(layout_, first, layout_.bottom(line));
      painter_.fillRect(QRect(band_left, top, area.right - band_left, bottom - top), paint_.background);
      if (layout_.line(line).picture >= 0) {
        paint_picture(layout_.line(line).picture);
      } else {
        // The last line's band runs to the area's bottom; its text and selection keep to
        // the line's own height.
        paint_text_line(line, band_left, top, std::min(bottom, pane_y(layout_, first, layout_.bottom(line))));
      }
    }
    return end - first;
  }

 private:
  bool selecting() const { return paint_.editing && paint_.selection_start < paint_.selection_end; }
  // The selection is half open: with start 4 and end 8, positions 4 to 7 are selected. An empty
  // selection, or reading mode, selects nothing.
  bool selected(int32_t p) const { return selecting() && p >= paint_.selection_start && p < paint_.selection_end; }

  // Finds the last run that starts at or before p. With runs starting at 0, 5 and 9, position 6
  // gives run 1 and position 9 gives run 2.
  int run_at(int32_t p) {
    while (run_ + 1 < paint_.runs.size() && paint_.runs[run_ + 1].first_character <= static_cast<uint32_t>(p)) ++run_;
    return static_cast<int>(run_);
  }
  // The ranges must be sorted by position, because a range passed once is not looked at again.
  // Ends are exclusive: in the range 4 to 8, position 7 is a link and 8 is not.
  bool in_link(int32_t p) {
    while (link_ < paint_.link_ranges.size() && paint_.link_ranges[link_].end <= p) ++link_;
    return link_ < paint_.link_ranges.size() && paint_.link_ranges[link_].start <= p;
  }

  // Positions are asked in increasing order: the run and link pointers only move on.
  StyleKey key_at(int32_t p) { return {run_at(p), in_link(p), selected(p)}; }

  // The link style is laid over the run's own and can only add to it: an option that is off leaves
  // the run's colour, underline or weight as it was.
  SegmentStyle style_of(const StyleKey& key) const {
    const StyleRun& run = paint_.runs[static_cast<std::size_t>(key.run)];
    SegmentStyle style{run_font(run, *paint_.font_rules), qcolour(run_colour(run)), key.selected};
    if (key.link) {
      const TextLinkStyle& link = paint_.link_style;
      if (link.use_colour) style.colour = qcolour(link.colour);
      if (link.underline) style.font.underline = true;
      if (link.bold) style.font.weight = 700;
    }
    return style;
  }

  // edge(p) is the right edge of character p measured from line.left, so a character starts at the
  // edge of the one before it. With left 36 and first edges 7 and 15, the characters start at 36,
  // 43 and 51.
  int32_t x_before(const LayoutLine& line, int32_t p) const {
    return p > line.start ? line.left + layout_.edge(p - 1) : line.left;
  }

  void paint_text_line(int line_index, int32_t band_left, int32_t top, int32_t bottom) {
    const LayoutLine& line = layout_.line(line_index);
    // The end is kept within the text, since the characters are read by position below.
    const int32_t end = std::min<int32_t>(layout_.line_end(line_index), static_cast<int32_t>(paint_.text.size()));
    const int32_t baseline = pane_y(layout_, paint_.first_visible, line.baseline);
    const PaneRect& area = layout_.area().rect;
    if (selecting() && line.start >= paint_.selection_start && line.start <= paint_.selection_end && line.start < end) {
      // Blackens the gap between the band's left side and the line's first character, which no
      // segment covers.
      painter_.fillRect(QRect(band_left, top, line.left - band_left, bottom - top), Qt::black);
    }
    int32_t p = line.start;
    StyleKey key = key_at(p);
    while (p < end) {
      int32_t q = p + 1;
      // The key that ends one segment is kept as the start of the next, so no position is asked
      // for twice. A line from 10 to 16 with a link from 12 to 14 gives the segments 10-12, 12-14
      // and 14-16. When q reaches the end, next is not needed and the loop stops.
      StyleKey next = key;
      while (q < end && (next = key_at(q)) == key) ++q;
      paint_segment(line, p, q, baseline, top, bottom, style_of(key));
      p = q;
      key = next;
    }
    // A selected carriage return fills the rest of its band.
    if (end > line.start && paint_.text[static_cast<std::size_t>(end) - 1] == kCarriageReturn &&
        selecting() && end - 1 >= paint_.selection_start && end - 1 <= paint_.selection_end) {
      const int32_t x = x_before(line, end - 1);
      painter_.fillRect(QRect(x, top, area.right - x, bottom - top), Qt::black);
    }
  }

  void paint_segment(const LayoutLine& line, int32_t from, int32_t to, int32_t baseline, int32_t top,
                     int32_t bottom, const SegmentStyle& style) {
    QString characters;
    QList<QPointF> positions;
    const int32_t x0 = x_before(line, from);
    for (int32_t p = from; p < to; ++p) {
      const uint8_t c = paint_.text[static_cast<std::size_t>(p)];
      // Carriage returns and zero bytes get no glyph, but their edges still count in the positions
      // of the characters after them.
      if (c == kCarriageReturn || c == 0) continue;
      const char byte = static_cast<char>(c);
      characters += display_to_qstring(std::string_view(&byte, 1));
      // Positions are relative to x0, because the whole run is drawn from the point (x0,
      // baseline).
      positions.append(QPointF(x_before(line, p) - x0, 0));
    }
    QColor text_colour = style.colour;
    // A selected segment is shown inverted: its box is filled with the text's colour and the
    // glyphs take the background's.
    if (style.selected) {
      const int32_t x1 = line.left + layout_.edge(to - 1);
      painter_.fillRect(QRect(x0, top, x1 - x0, bottom - top), style.colour);
      text_colour = paint_.background;
    }
    // This comes after the fill, so a selected segment without any glyphs still shows its box.
    if (characters.isEmpty()) return;
    const QRawFont& raw = raw_fonts_.of(style.font);
    QGlyphRun glyphs;
    glyphs.setRawFont(raw);
    QList<quint32> indexes = raw.glyphIndexesForString(characters);
    // A glyph run pairs indexes and positions by order, so both lists must have one length; the
    // resize drops extra indexes or pads with glyph 0.
    indexes.resize(positions.size());
    glyphs.setGlyphIndexes(indexes);
    glyphs.setPositions(positions);
    painter_.setPen(text_colour);
    painter_.drawGlyphRun(QPointF(x0, baseline), glyphs);
    // The underline is drawn here, not by the glyph run: a run's own decoration is put in the
    // wrong place once the painter is moved, as it is for a pane inside a window.
    if (style.font.underline) {
      const int32_t x1 = line.left + layout_.edge(to - 1);
      // Thickness and offset are rounded to whole pixels and kept at 1 or more, so a thin line
      // does not vanish: a thickness of 0.4 rounds to 0 and is raised to 1.
      const qreal thickness = std::max<qreal>(1.0, std::round(raw.lineThickness()));
      const qreal y = baseline + std::max<qreal>(1.0, std::round(raw.underlinePosition()));
      painter_.fillRect(QRectF(x0, y, x1 - x0, thickness), text_colour);
    }
  }

  void paint_picture(int picture) {
    const auto rect = picture_rect(layout_, paint_.pictures, paint_.first_visible, picture);
    if (!rect) return;
    const QRect target(rect->left, rect->top, rect->width(), rect->height());
    // A picture with no image at its index is left blank, yet its selection frame is still drawn
    // below.
    if (static_cast<std::size_t>(picture) < paint_.picture_images.size()) {
      const QImage& image = paint_.picture_images[static_cast<std::size_t>(picture)];
      if (!image.isNull()) painter_.drawImage(target, image);
    }
    if (paint_.editing && paint_.selected_picture == picture) {
      painter_.save();
      painter_.setPen(paint_.link_colour);
      painter_.setBrush(Qt::NoBrush);
      // A 1-pixel pen draws the right and bottom sides one pixel beyond the rectangle's size;
      // taking 1 off both keeps the frame on the picture, at 0 to 99 for a width of 100.
      painter_.drawRect(target.adjusted(0, 0, -1, -1));
      painter_.restore();
    }
  }

  QPainter& painter_;
  const TextPaint& paint_;
  const TextLayout& layout_;
  RawFonts raw_fonts_;
  std::size_t run_ = 0;
  std::size_t link_ = 0;
};

void paint_title(QPainter& painter, const TextPaint& paint) {
  if (paint.title_font_height <= 0) return;
  const PaneRect& area = paint.layout->area().rect;
  const QFont font = qt_font({paint.title_face, paint.title_font_height, 400, false, false});
  const QString title = display_to_qstring(title_band_text(paint.title));
  const QRect band(area.left, 0, area.width(), title_band_height(paint.title_font_height));
  // A title too wide for the band is left out altogether, not shortened.
  if (QFontMetrics(font).horizontalAdvance(title) > band.width()) return;
  int align = Qt::AlignHCenter;
  if (paint.title_justify == Justification::Left) align = Qt::AlignLeft;
  if (paint.title_justify == Justification::Right) align = Qt::AlignRight;
  painter.save();
  painter.setFont(font);
  painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
  painter.drawText(band, align | Qt::AlignVCenter | Qt::TextSingleLine, title);
  painter.restore();
}

}  // namespace

std::string title_band_text(std::string_view title) {
  if (title.empty() || title.size() >= 63) return "-";
  return std::string(title.substr(0, 25));
}

int paint_text_pane(QPainter& painter, const TextPaint& paint) {
  const TextLayout& layout = *paint.layout;
  const PaneRect& area = layout.area().rect;
  painter.save();
  painter.fillRect(QRect(0, 0, paint.pane_width, paint.pane_height), paint.background);
  paint_title(painter, paint);
  int drawn = 0;
  // Runs must not be empty here, as the line painter looks up a run for each segment it draws.
  // When any of these tests fails, the pane shows only title, background and bar, and the count is
  // 0.
  if (!paint.text.empty() && area.width() >= 36 && !paint.runs.empty()) {
    LinePainter lines(painter, paint);
    drawn = lines.paint_lines();
  }
  if (paint.space_colour) {
    // Drawn last and over the pane's full height, so the bar covers whatever the title and lines
    // put in its 3 pixels.
    painter.fillRect(QRect(0, 0, kColourBarWidth, paint.pane_height), qcolour(*paint.space_colour));
  }
  painter.restore();
  return drawn;
}

void paint_link_boxes(QPainter& painter, const TextLayout& layout, int first_visible,
                      std::span<const TextRange> anchors) {
  painter.save();
  painter.setPen(QPen(kLinkBoxColour, 1));
  painter.setBrush(Qt::NoBrush);
  for (const TextRange& anchor : anchors) {
    const std::vector<PanePoint> outline = anchor_outline(layout, first_visible, anchor.start, anchor.end);
    QList<QPoint> points;
    for (const PanePoint& point : outline) points.append(QPoint(point.x, point.y));
    // An anchor for which the layout gives no outline is passed over.
    if (!points.isEmpty()) painter.drawPolyline(points.data(), static_cast<int>(points.size()));
  }
  painter.restore();
}

}  // namespace qm

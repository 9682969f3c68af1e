// Drawing a writing space's box as every structure view and the roadmap draw it: frame and
// body, the six-corner shadow, the title strip with its label font, the title inside or
// beside the box, the empty slot a grabbed box leaves, the text preview, the colour roles and
// space colours, and the wallpaper tiled behind map and chart panes.
#pragma once

#include "store/document.h"
#include "views/map_geometry.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <cstdint>

#include "store/document.h"
#include "views/map_geometry.h"

namespace qm {

// The colours of the view rules (views/space_colours.h) as Qt colours.
QColor qcolour_of_role(const Document& document, ColourRole role);
QColor qcolour_of_space(const Document& document, int16_t space);

// Between the geometry's rectangles (right and bottom outside) and Qt's.
inline QRect to_qrect(const MapRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
inline MapRect to_map_rect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The label font for a title strip of height h (36, 24, 12, 10 or 6 pixels). The fonts live
// for the program's run.
const QFont& label_font_for_strip(int strip_height);
const QFont& label_font(int pixels);  // 6, 10, 12, 24 or 36
// "Arial", 10 pixels, normal weight.
const QFont& preview_font();

struct BoxLook {
  QRect box;         // frame and body; right and bottom exclusive, as QRect's width says
  QRect strip;       // the title strip
  int shadow_limit = 1;
  bool dragged = false;
  bool selected = false;
  bool monochrome = false;
  bool title = true;     // the caller asks for a title
  bool centred = true;   // centre the title when it fits
  bool beside = false;   // put a title that does not fit beside the box (map boxes)
  QString title_text;
  QColor space;          // the space's colour
  // Where the caller keeps the title's laid-out text between paints (may be null); it is
  // made again when the title or the font changed.
  QStaticText* title_cache = nullptr;
};

// Frame, body, shadow, strip and title of one box.
void draw_box(QPainter& painter, const Document& document, const BoxLook& look);
// The place a grabbed box leaves.
void draw_empty_slot(QPainter& painter, const Document& document, const QRect& slot);
// The first 1024 characters of the space's text without leading line breaks and blanks.
QString preview_text(const Document& document, int16_t space);
// Word-wrapped in the preview font, transparent, into the rectangle.
void draw_text_preview(QPainter& painter, const QRect& area, const QString& text);

// Fills the area with the wallpaper's tiles aligned to the logical origin (offset = the
// view's scroll position), or with the "Map Background" colour without a wallpaper.
void paint_view_background(QPainter& painter, const Document& document, const QRect& area, QPoint offset);

}  // namespace qm

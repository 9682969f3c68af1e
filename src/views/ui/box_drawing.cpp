// Box drawing for the structure views. Pens are cosmetic (width 0: one pixel at any
// transform), which the raster engine draws without stroking. Rectangles follow the system's convention: right and
// bottom are exclusive, so a box of width w covers w pixel columns, its frame included.
#include "views/box_parts.h"  // before Qt: its keyword macros must not reach the engine
#include "views/space_colours.h"
#include "views/ui/box_drawing.h"

#include <QPolygon>

#include "widgets/display_text.h"
#include "store/text_storage.h"
#include "widgets/wallpaper.h"

namespace qm {

namespace {

// Paints one box from a BoxLook and the document's colours. draw_box works from the bottom up:
// shadow, body, frame, strip fill, then the title inside the strip, beside the box or left out.
// Rectangles arrive as QRect and are turned into MapRect for the geometry helpers, whose answers
// are turned back for the painter. The label fonts are built once and handed out by reference.
// draw_box leaves its pen and font on the painter, while draw_empty_slot and draw_text_preview put
// the painter's state back.
QColor to_qcolor(const Colour& colour) { return QColor(colour.r, colour.g, colour.b); }

// A one-pixel outline whose pixels lie inside the rectangle.
void frame_inside(QPainter& painter, const QRect& rect) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  // With a one-pixel pen drawRect covers one column and one row more than the rectangle's size. A
  // rectangle 10 wide at x 0 is therefore passed as 9 wide, and its outline fills columns 0 to 9.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

// A cell height is scaled by four fifths in whole numbers, so 24 becomes 19 and 36 becomes 28. The
// lower bound of 1 is there because Qt does not accept a pixel size of 0.
QFont make_label_font(int pixels, bool cell_height) {
  QFont font(QStringLiteral("Arial"));
  // A cell height counts the internal leading; a character height does not.
  font.setPixelSize(cell_height ? std::max(1, pixels * 4 / 5) : pixels);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

}  // namespace

QColor qcolour_of_role(const Document& document, ColourRole role) { return to_qcolor(role_colour(document, role)); }

QColor qcolour_of_space(const Document& document, int16_t space) { return to_qcolor(space_colour(document, space)); }

// Picks the largest font not above the requested size: 30 gives the 24-pixel font, and a value
// below 10 gives the 6-pixel one. The first call builds all five, and the references stay valid
// because the fonts are static.
const QFont& label_font(int pixels) {
  static const QFont f6 = make_label_font(6, false);
  static const QFont f10 = make_label_font(10, false);
  static const QFont f12 = make_label_font(12, false);
  static const QFont f24 = make_label_font(24, true);
  static const QFont f36 = make_label_font(36, true);
  if (pixels >= 36) return f36;
  if (pixels >= 24) return f24;
  if (pixels >= 12) return f12;
  if (pixels >= 10) return f10;
  return f6;
}

const QFont& label_font_for_strip(int h) { return label_font(label_font_height(h)); }

const QFont& preview_font() {
  static const QFont font = [] {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(10);
    f.setWeight(QFont::Normal);
    return f;
  }();
  return font;
}

void draw_box(QPainter& painter, const Document& document, const BoxLook& look) {
  // No save and restore here: a map draws thousands of boxes a frame. The pen, brush and font
  // are left as the box set them; callers set their own before drawing.
  const MapRect box = to_map_rect(look.box);
  int d = shadow_depth(box.width(), box.height(), look.shadow_limit);
  if (d > 0) {
    // The six-corner figure is two bands, below and right of the box; filling them as
    // rectangles costs a fraction of a polygon.
    std::array<MapPoint, 6> f = shadow_figure(box, d);
    QColor shadow = look.monochrome ? QColor(192, 192, 192) : qcolour_of_role(document, ColourRole::Shadow);
    // This QRect constructor takes its second point as the last pixel inside, while the figure's
    // corners are exclusive, hence the two subtractions. A band from 10 to 20 fills columns 10 to
    // 19.
    painter.fillRect(QRect(QPoint(f[0].x, f[0].y), QPoint(f[2].x - 1, f[2].y - 1)), shadow);
    painter.fillRect(QRect(QPoint(f[4].x, f[4].y), QPoint(f[3].x - 1, f[5].y - 1)), shadow);
  }
  // Dragged grey wins over monochrome white, and only a box that is neither takes its body colour
  // from the document.
  QColor body = look.dragged ? QColor(192, 192, 192)
                : look.monochrome ? QColor(Qt::white)
                                  : qcolour_of_role(document, ColourRole::Body);
  // Body and frame as filled rectangles, the cheapest thing a painter draws.
  const QRect& r = look.box;
  if (r.width() > 0 && r.height() > 0) {
    // A box up to 2 pixels wide or high is all frame, so there is no body to fill. At 3 by 3 the
    // body is a single pixel.
    if (r.width() > 2 && r.height() > 2) painter.fillRect(r.adjusted(1, 1, -1, -1), body);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), look.space);
    painter.fillRect(QRect(r.left(), r.top() + r.height() - 1, r.width(), 1), look.space);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), look.space);
    // The last column inside is left plus width less one: a box at 10 that is 5 wide gets its
    // right side at 14.
    painter.fillRect(QRect(r.left() + r.width() - 1, r.top(), 1, r.height()), look.space);
  }

  // Kept for the title as well, because the text colour is chosen against it.
  QColor fill = look.dragged || look.selected ? qcolour_of_role(document, ColourRole::SelectedTitle) : look.space;
  if (!look.monochrome && look.strip.width() > 0 && look.strip.height() > 0) painter.fillRect(look.strip, fill);

  // Returning here also skips the font and pen changes, so untitled boxes cost only their fills.
  if (!look.title || look.title_text.isEmpty()) return;
  const MapRect strip = to_map_rect(look.strip);
  if (title_fits_strip(strip.width(), strip.height())) {
    // Strips up to 10 pixels high show the title as strip_title gives it for that height. Higher
    // strips take the full text and rely on the clip below when it is too wide.
    QString title = strip.height() <= 10
                        ? display_to_qstring(strip_title(qstring_to_display(look.title_text), strip.height()))
                        : look.title_text;
    QColor background = look.monochrome ? QColor(Qt::white) : fill;
    const QFont& font = label_font_for_strip(strip.height());
    painter.setFont(font);
    painter.setPen(brightness(Colour{uint8_t(background.red()), uint8_t(background.green()),
                                     uint8_t(background.blue())}) < 127
                       ? Qt::white
                       : Qt::black);
    QStaticText local;
    QStaticText& text = look.title_cache ? *look.title_cache : local;
    // A new QStaticText starts with automatic format detection, so its first use comes through
    // here even for an empty title. Plain text makes a title containing markup appear literally.
    // Only text and format are compared, so a caller that changes the strip height has to empty
    // its cache.
    if (text.text() != title || text.textFormat() != Qt::PlainText) {
      text.setTextFormat(Qt::PlainText);
      text.setText(title);
      text.prepare(QTransform(), font);
    }
    QRect centred = to_qrect(title_text_rect(strip, true));
    QSizeF size = text.size();
    // The width is tested against the centred area; a title too wide for it starts at the left of
    // the other area instead. In an area at 10 that is 50 wide, a text 30 wide starts at 20. Both
    // cases are centred vertically.
    bool centre = size.width() <= centred.width() && look.centred;
    QRect area = centre ? centred : to_qrect(title_text_rect(strip, false));
    QPointF at(centre ? area.left() + (area.width() - size.width()) / 2 : area.left(),
               area.top() + (area.height() - size.height()) / 2);
    // Saving the painter's state is paid for only by titles that overflow. Intersecting keeps the
    // clip the caller had set.
    if (size.width() > area.width()) {
      painter.save();
      painter.setClipRect(area, Qt::IntersectClip);
      painter.drawStaticText(at, text);
      painter.restore();
    } else {
      painter.drawStaticText(at, text);
    }
  } else if (look.beside) {
    QString title = display_to_qstring(strip_title(qstring_to_display(look.title_text), strip.height()));
    QColor background = look.monochrome ? QColor(Qt::white) : qcolour_of_role(document, ColourRole::Background);
    QRect area = to_qrect(beside_title_rect(box, strip, 96));
    painter.setFont(label_font(kBesideTitleFontHeight));
    painter.setPen(text_white_on(Colour{uint8_t(background.red()), uint8_t(background.green()),
                                        uint8_t(background.blue())})
                       ? Qt::white
                       : Qt::black);
    // Opaque mode paints the background colour behind the letters, which lie outside the box over
    // whatever is already drawn. The mode is set back afterwards because the painter goes on to
    // the next box without a restore.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(background);
    painter.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title);
    painter.setBackgroundMode(Qt::TransparentMode);
  }
}

void draw_empty_slot(QPainter& painter, const Document& document, const QRect& rect) {
  EmptySlot slot = empty_slot(to_map_rect(rect));
  if (slot.rect.empty()) return;
  painter.save();
  painter.setPen(QPen(Qt::white, 0));
  painter.setBrush(qcolour_of_role(document, ColourRole::Background));
  frame_inside(painter, rect);
  // drawLine includes both end points, so the exclusive right edge is reduced by one.
  if (slot.cross_line) painter.drawLine(slot.rect.left, slot.cross_y, slot.rect.right - 1, slot.cross_y);
  // Drawn after the white outline, so black wins wherever the two meet.
  painter.setPen(QPen(Qt::black, 0));
  painter.drawLine(slot.rect.left, slot.rect.bottom - 1, slot.rect.left, slot.rect.top);
  painter.drawLine(slot.rect.left, slot.rect.top, slot.rect.right - 1, slot.rect.top);
  painter.restore();
}

QString preview_text(const Document& document, int16_t space) {
  if (!document.spaces.valid(space)) return {};
  const WritingSpace& record = document.spaces.record_at(space);
  if (record.text_length <= 0) return {};
  std::optional<std::vector<uint8_t>> text = plain_text(document.pool, record);
  if (!text || text->empty()) return {};
  // The last byte is left out of the preview, and the test for empty text above keeps the
  // subtraction from wrapping round. The limit applies before blanks are skipped: with 3 leading
  // blanks, a long text yields 1021 characters. Text that is all blanks yields an empty string.
  std::size_t length = std::min<std::size_t>(text->size() - 1, 1024);
  std::size_t start = 0;
  while (start < length && ((*text)[start] == '\r' || (*text)[start] == '\n' || (*text)[start] == ' ' ||
                            (*text)[start] == '\t'))
    ++start;
  return display_to_qstring(
      std::string_view(reinterpret_cast<const char*>(text->data()) + start, length - start));
}

void draw_text_preview(QPainter& painter, const QRect& area, const QString& text) {
  if (text.isEmpty() || area.width() <= 0 || area.height() <= 0) return;
  painter.save();
  painter.setFont(preview_font());
  painter.setPen(Qt::black);
  painter.setBackgroundMode(Qt::TransparentMode);
  // Narrows the caller's clip instead of replacing it, so a preview stays inside the region being
  // painted.
  painter.setClipRect(area, Qt::IntersectClip);
  painter.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  painter.restore();
}

void paint_view_background(QPainter& painter, const Document& document, const QRect& area, QPoint offset) {
  // A null image means there is no wallpaper to tile, and the plain colour then needs no offset.
  QImage tile = wallpaper_image(document);
  if (tile.isNull()) {
    painter.fillRect(area, qcolour_of_role(document, ColourRole::Background));
    return;
  }
  tile_wallpaper(painter, area, tile, offset);
}

}  // namespace qm

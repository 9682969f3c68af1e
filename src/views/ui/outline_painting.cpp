// Painting the outline: the background in the "Map Background" colour, each row's triangle box
// and title box with its text preview, the image a drag carries, and printing the outline
// page by page in points with bullets instead of triangles.
#include "views/box_parts.h"  // before Qt: its keyword macros must not reach the engine
#include "views/ui/outline_view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <memory>

#include "views/space_colours.h"
#include "views/ui/box_drawing.h"
#include "widgets/display_text.h"
#include "widgets/named_pictures.h"
#include "widgets/print_page.h"
#include "widgets/wait_cursor.h"

namespace qm {

namespace {

// Side of the square triangle box and height of a title box. On paper the same number counts
// points instead of pixels.
constexpr int b = kOutlineRowHeight;

QRect triangle_box(const MapRect& row) { return QRect(row.left, row.top, b, b); }
// The title box starts one pixel right of the triangle box and ends at the row's right edge. For a
// row from 10 to 210 it starts at 11 + b and is 199 - b wide, which ends at 210.
QRect title_box(const MapRect& row) { return QRect(row.left + b + 1, row.top, row.right - (row.left + b + 1), b); }

// QIcon may return a smaller pixmap than the size asked for, so callers centre the picture by its
// actual width and height.
QPixmap picture(const QString& name) {
  return QIcon(picture_file(qstring_to_display(name))).pixmap(b - 2, b - 2);
}

// Shared by the rows on screen, the drag image and the printed page, which keeps their title boxes
// alike. Printing alone can ask for monochrome.
void draw_title_box(QPainter& painter, const Document& document, int16_t space, const QRect& box, bool selected,
                    bool dragged, bool monochrome) {
  BoxLook look;
  look.box = box;
  look.strip = box.adjusted(1, 1, -1, -1);
  look.shadow_limit = 1;
  look.selected = selected;
  look.dragged = dragged;
  look.monochrome = monochrome;
  look.centred = false;
  look.title_text = display_to_qstring(document.spaces.title_of(space));
  look.space = qcolour_of_space(document, space);
  draw_box(painter, document, look);
}

}  // namespace

// A row whose space index is not valid is skipped before its title, colour or text is looked up.
void OutlineClass::draw_row(QPainter& painter, const OutlineRow& row, int16_t selected) {
  Document& doc = document();
  if (!doc.spaces.valid(row.space)) return;
  // With the create tool the pressed row shows highlighted only while the pointer is on it.
  const bool dragged = drag_ == OutlineDragState::Title && row.space == pressed_ &&
                       (inside_pressed_ || !host().create_tool_current());
  // The candidate row of a drag is drawn as if selected. The pressed row is left out, since it
  // already has the dragged look.
  const bool candidate = row.space == candidate_.space && row.space != pressed_;
  if (row.has_children) {
    BoxLook look;
    look.box = triangle_box(row.rect);
    look.shadow_limit = 1;
    look.dragged = dragged;
    look.title = false;
    look.space = qcolour_of_role(doc, ColourRole::SelectedTitle);
    draw_box(painter, doc, look);
    const QPixmap arrow = picture(triangle_picture(row.space));
    painter.drawPixmap(look.box.left() + (b - arrow.width()) / 2, look.box.top() + (b - arrow.height()) / 2, arrow);
  }
  draw_title_box(painter, doc, row.space, title_box(row.rect), row.space == selected || candidate, dragged, false);
  // The text area runs from under the title box to one pixel short of the row's bottom. With the
  // row's top at 0 and its bottom at b + 18 it is 17 high and gets a frame and text; with the
  // bottom at b + 17 it is 16 high and stays blank.
  const QRect below(row.rect.left + b + 1, row.rect.top + b, row.rect.right - (row.rect.left + b + 1),
                    row.rect.bottom - 1 - (row.rect.top + b));
  if (layout_.show_text() && below.height() > 16) {
    painter.save();
    painter.setPen(QPen(qcolour_of_space(doc, row.space), 0));
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // hence the -1. The preview below is inset by one pixel so that it does not paint over this
    // frame.
    painter.drawRect(below.adjusted(0, 0, -1, -1));
    painter.restore();
    draw_text_preview(painter, below.adjusted(1, 1, -1, -1), preview_text(doc, row.space));
  }
}

// Here `visible` is in layout coordinates, with the scroll offset already added. rows_in_band()
// narrows the work to a half-open range of row indices, so `last` itself is not drawn.
void OutlineClass::paint_rows(QPainter& painter, const QRect& visible) {
  const int16_t selected = frame_.selected();
  const auto [first, last] = layout_.rows_in_band(visible.top(), visible.top() + visible.height());
  const auto& rows = layout_.rows();
  for (int k = first; k < last; ++k) {
    const OutlineRow& row = rows[static_cast<std::size_t>(k)];
    // The shadow reaches one pixel past the row.
    if (!to_qrect(row.rect).adjusted(0, 0, 2, 2).intersects(visible)) continue;
    draw_row(painter, row, selected);
  }
}

void OutlineClass::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  // The pane is set to WA_OpaquePaintEvent, so Qt does not erase the area first. Without this
  // fill, old pixels would remain between and below the rows.
  painter.fillRect(area, qcolour_of_role(document(), ColourRole::Background));
  const QPoint scroll = scroll_position();
  painter.save();
  // Rows are laid out without regard to scrolling. With a vertical scroll of 100, an exposed area
  // starting at 20 looks up rows from 120, and the shifted painter puts them back at 20.
  painter.translate(-scroll);
  paint_rows(painter, area.translated(scroll));
  painter.restore();
  // Painted last so that it lies over the rows, and after restore() because image_at_ is in
  // viewport coordinates, not layout coordinates.
  if (!image_.isNull() && !image_at_.isEmpty()) painter.drawImage(image_at_.topLeft(), image_);
}

QImage OutlineClass::drag_image(int16_t space, bool triangle) const {
  const Document& doc = document();
  const QSize size = triangle ? QSize(b, b) : QSize(layout_.row_width() - b, b);
  // The image is one pixel larger each way than the box, which leaves room for a shadow. A new
  // QImage has undefined contents, so it must be filled before painting; the uncovered part then
  // stays see-through.
  QImage image(size + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  if (triangle) {
    BoxLook look;
    look.box = QRect(QPoint(0, 0), size);
    look.title = false;
    look.space = qcolour_of_role(doc, ColourRole::SelectedTitle);
    draw_box(painter, doc, look);
    const QPixmap arrow = picture(triangle_picture(space));
    painter.drawPixmap((b - arrow.width()) / 2, (b - arrow.height()) / 2, arrow);
  } else {
    draw_title_box(painter, doc, space, QRect(QPoint(0, 0), size), false, false, false);
  }
  return image;
}

// Measures and places the whole outline first, then prints it page by page. Once the document is
// started, each way out passes through end_document(), including a missing device, a cancelled job
// or a failed page.
void OutlineClass::print_outline() {
  Document& doc = document();
  const WaitCursor wait;
  std::unique_ptr<PrintPage> page = start_print_document();
  if (!page) return;
  QPaintDevice* device = page->device();
  if (device == nullptr) {
    alert_print_error();
    page->end_document();
    return;
  }
  const int dpi_x = device->logicalDpiX();
  const int dpi_y = device->logicalDpiY();
  const MapRect area = outline_page_area(to_map_rect(page->printable()), dpi_x, dpi_y);
  const bool with_text = show_text();
  const QFontMetrics metrics(preview_font());
  // Gives the page layout the height of a space's wrapped text. Zero, for an empty text or a width
  // that is not positive, means no preview and is tested again when the item is drawn. The huge
  // rectangle height keeps the measurement from being limited by anything but the width.
  auto text_height = [&](int16_t space, int32_t width) {
    if (width <= 0) return int32_t{0};
    const QString text = preview_text(doc, space);
    if (text.isEmpty()) return int32_t{0};
    return static_cast<int32_t>(metrics.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap, text).height());
  };
  const std::vector<OutlinePrintItem> items =
      outline_print_items(doc.spaces, frame_.focus(), states_, area, with_text, text_height);
  // A device with two colours or fewer gets its title boxes drawn in monochrome.
  const bool monochrome = page->colours() <= 2;
  QPainter painter;
  std::size_t at = 0;
  // Each pass handles one run of items with the same page number, so the items of a page must be
  // adjacent. For pages 1, 1, 2 the first pass covers indices 0 and 1 and the second covers index
  // 2. An unwanted page is stepped over because `at` still moves to `end`.
  while (at < items.size()) {
    const int number = items[at].page;
    std::size_t end = at;
    while (end < items.size() && items[end].page == number) ++end;
    if (page->page_wanted(number)) {
      if (page->cancelled()) break;
      if (!page->start_page()) {
        alert_print_error();
        break;
      }
      // The painter is begun once, after the first page has been started, and kept for the later
      // pages.
      if (!painter.isActive() && !painter.begin(device)) {
        alert_print_error();
        break;
      }
      // One logical unit is one point.
      painter.resetTransform();
      // At 144 dpi the factor is 2, so a point covers two device units. The transform is reset
      // before this on each page, or the factors would multiply from page to page.
      painter.scale(dpi_x / 72.0, dpi_y / 72.0);
      for (std::size_t k = at; k < end; ++k) {
        const OutlinePrintItem& item = items[k];
        painter.save();
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(item.filled_bullet ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        const QRect bullet = to_qrect(item.bullet());
        painter.drawEllipse(bullet.adjusted(0, 0, -1, -1));
        painter.restore();
        draw_title_box(painter, doc, item.space, to_qrect(item.strip(with_text)), false, false, monochrome);
        if (item.text_height > 0) {
          // The text lines up with the title rather than the bullet: it starts b to the right of
          // the item and b below its top, and runs to the right edge of the page area.
          const int32_t left = item.at.x + b;
          draw_text_preview(painter, QRect(left, item.at.y + b, area.right - left, item.text_height),
                            preview_text(doc, item.space));
        }
      }
      if (!page->end_page()) {
        alert_print_error();
        break;
      }
    }
    at = end;
  }
  // Also reached after a break. The painter has to let go of the device before the document is
  // ended.
  if (painter.isActive()) painter.end();
  page->end_document();
}

}  // namespace qm

// Painting the treemap: the pane's background, then every box of the layout from the focus
// down (parents before their children, so nested rectangles lie on their parents), the drop
// candidate's highlighted frame, and printing on one page with a layout of its own.
#include "views/ui/treemap_view.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

#include "widgets/display_text.h"
#include "widgets/wait_cursor.h"
#include "views/ui/box_drawing.h"

namespace qm {

void TreeMapClass::paint_layout(QPainter& painter, const TreemapLayout& layout, bool monochrome, bool screen) {
  const Document& doc = document();
  const std::vector<TreemapBox>& boxes = layout.boxes();
  const int16_t selected = frame_.selected();
  const bool screen_cache = screen && colours_.size() == boxes.size() && titles_.size() == boxes.size();
  const QRect visible = screen ? painter.clipBoundingRect().toAlignedRect() : QRect();
  const bool clipped = screen && painter.hasClipping();
  // Boxes left out, and with them their children: outside the clip, or inside the pressed
  // space, which is shown highlighted without its children.
  std::vector<uint8_t> left_out(boxes.size(), 0);
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const TreemapBox& box = boxes[k];
    if (box.parent >= 0 && left_out[static_cast<std::size_t>(box.parent)]) {
      left_out[k] = 1;
      continue;
    }
    const QRect rect = to_qrect(box.rect);
    if (clipped && !rect.adjusted(0, 0, 1, 1).intersects(visible)) {
      left_out[k] = 1;
      continue;
    }
    const bool pressed = screen && box.space == pressed_;
    BoxLook look;
    look.box = rect;
    look.strip = to_qrect(box.strip);
    look.shadow_limit = 1;
    look.dragged = pressed && inside_pressed_;
    look.selected = box.space == selected || pressed;
    look.monochrome = monochrome;
    look.title = box.full_strip;
    look.centred = true;
    if (box.full_strip) look.title_text = display_to_qstring(doc.spaces.title_of(box.space));
    look.space = screen_cache ? colours_[k] : qcolour_of_space(doc, box.space);
    look.title_cache = screen_cache ? &titles_[k] : nullptr;
    draw_box(painter, doc, look);
    if (monochrome && !look.strip.isEmpty())
      painter.fillRect(QRect(look.strip.left(), look.strip.bottom() + 1, look.strip.width(), 1), Qt::black);
    if (look.dragged) left_out[k] = 1;
  }
  if (screen && candidate_ >= 0 && candidate_ != pressed_) {
    const QRect rect = space_rect(candidate_);
    if (!rect.isEmpty()) {
      painter.save();
      painter.setPen(QPen(qcolour_of_role(doc, ColourRole::SelectedTitle), 0));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(rect.adjusted(0, 0, -1, -1));
      painter.restore();
    }
  }
}

void TreeMapClass::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setClipRegion(event->region());
  // Where nothing is drawn the pane shows the workspace's own background.
  painter.fillRect(event->rect(), palette().color(QPalette::Dark));
  paint_layout(painter, layout_, false, true);
}

void TreeMapClass::print_treemap() {
  Document& doc = document();
  const WaitCursor wait;
  std::unique_ptr<PrintPage> page = start_print_document();
  if (!page) return;
  if (page->page_wanted(1)) {
    if (!page->start_page()) {
      alert_print_error();
      page->end_document();
      return;
    }
    if (QPaintDevice* device = page->device()) {
      // A layout of its own in the page's pixels: the screen's layout and title size stay.
      const TreemapPrintLayout print = treemap_print_layout(to_map_rect(page->printable()), device->logicalDpiX(),
                                                            device->logicalDpiY(), title_height());
      TreemapLayout layout;
      layout.lay_out(doc.spaces, frame_.focus(), print.page_area, frame_.orientation(), print.title_height);
      QPainter painter(device);
      paint_layout(painter, layout, page->colours() <= 2, false);
    }
    if (!page->end_page()) alert_print_error();
  }
  page->end_document();
}

}  // namespace qm

// Painting the map: the background, the focus frame, the cached links beneath the boxes (their
// lines through the fast rasteriser when drawing into an image), the boxes with their text
// previews and miniatures, the pane's paint event (whole map, drag image, or animation
// frame), and printing the map on one page.
#include "views/ui/map_pane_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QPaintEvent>
#include <QPainter>
#include <QStaticText>
#include <algorithm>

#include "widgets/display_text.h"
#include "widgets/wait_cursor.h"
#include "views/box_parts.h"
#include "views/space_colours.h"
#include "views/ui/box_drawing.h"
#include "views/ui/fast_lines.h"

namespace qm {

void MapClass::paint_links(QPainter& painter, const QRect& visible, bool printing) {
  Document& doc = document();
  const int unit = impl_->layout.unit();
  painter.save();
  QFont label(display_to_qstring(doc.options.label_font_face));
  label.setPixelSize(std::max(1, link_label_height(unit)));
  painter.setFont(label);
  // The labels go on the surface drawn on: the map's background, or a printer's paper.
  QColor background = printing ? QColor(Qt::white) : qcolour_of_role(doc, ColourRole::Background);
  QColor label_colour = brightness(Colour{uint8_t(background.red()), uint8_t(background.green()),
                                          uint8_t(background.blue())}) < 160
                            ? Qt::white
                            : Qt::black;
  std::optional<FastLines> fast = FastLines::for_painter(painter);
  // The labels' texts are made once per link cache.
  if (impl_->labels.size() != impl_->links.links().size()) {
    impl_->labels.assign(impl_->links.links().size(), QStaticText());
    impl_->labels_made.assign(impl_->links.links().size(), false);
  }
  std::vector<QPoint> points;
  QColor head_colour;
  const auto& links = impl_->links.links();
  for (std::size_t i = 0; i < links.size(); ++i) {
    const CachedLink& link = links[i];
    if (!link.drawn || link.route.ends_shown == 0) continue;
    std::vector<MapPoint> line = link.line();
    points.clear();
    for (const MapPoint& p : line) points.emplace_back(p.x, p.y);
    if (!points.empty()) {
      int l = points[0].x(), r = l, t = points[0].y(), b = t;
      for (const QPoint& p : points) {
        l = std::min(l, p.x()), r = std::max(r, p.x()), t = std::min(t, p.y()), b = std::max(b, p.y());
      }
      if (!QRect(QPoint(l, t), QPoint(r, b)).adjusted(-unit, -unit, unit, unit).intersects(visible)) continue;
    }
    QColor colour = qcolour_of_role(doc, link.role);
    if (points.size() >= 2) {
      if (fast) {
        fast->polyline(points.data(), static_cast<int>(points.size()), colour.rgb());
      } else {
        painter.setPen(QPen(colour, 0));
        head_colour = QColor();
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
      }
    }
    if (auto head = arrow_head(link.head_point(unit), link.head_direction(), unit)) {
      QPoint corners[4];
      for (int k = 0; k < 4; ++k) corners[k] = QPoint((*head)[k].x, (*head)[k].y);
      if (fast) {
        fast->convex(corners, 4, colour.rgb());
      } else {
        if (colour != head_colour) {
          head_colour = colour;
          painter.setPen(QPen(colour, 0));
          painter.setBrush(colour);
        }
        painter.drawPolygon(corners, 4);
      }
    }
    if (link.route.ends_shown == 3 && !link.path.empty()) {
      if (!impl_->labels_made[i]) {
        impl_->labels[i].setText(display_to_qstring(link.path));
        impl_->labels[i].setTextFormat(Qt::PlainText);
        impl_->labels[i].prepare(QTransform(), label);
        impl_->labels_made[i] = true;
      }
      const QStaticText& text = impl_->labels[i];
      QSizeF size = text.size();
      painter.setPen(label_colour);
      head_colour = QColor();
      painter.drawStaticText(QPointF(link.route.label.x - size.width() / 2, link.route.label.y - size.height() / 2), text);
    }
  }
  painter.restore();
}

void MapClass::paint_map(QPainter& painter, const QSize& client, bool with_links) {
  Document& doc = document();
  QPoint offset = scroll_position();
  paint_view_background(painter, doc, QRect(QPoint(0, 0), client), offset);
  painter.save();
  painter.translate(-offset);
  QRect visible(offset, client);
  int16_t focus = impl_->layout.focus();
  if (focus >= 0 && !doc.spaces.is_root(focus)) {
    painter.save();
    painter.setPen(QPen(QColor(128, 128, 128), 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    QRect frame_rect = to_qrect(impl_->layout.frame());
    if (frame_rect.width() > 0 && frame_rect.height() > 0) painter.drawRect(frame_rect.adjusted(0, 0, -1, -1));
    painter.restore();
  }
  paint_contents(painter, visible, with_links, false, false);
  painter.restore();
}

void MapClass::paint_contents(QPainter& painter, const QRect& visible, bool with_links, bool printing,
                              bool monochrome) {
  Document& doc = document();
  const int unit = impl_->layout.unit();
  if (with_links && !impl_->animating && frame_.bar()->show_links()->isChecked()) paint_links(painter, visible, printing);

  bool show_text = frame_.bar()->show_text()->isChecked();
  int16_t selected = frame_.selected();
  const auto& miniatures = impl_->layout.miniatures();
  const auto& boxes = impl_->layout.boxes();
  if (impl_->box_titles.size() != boxes.size()) impl_->box_titles.assign(boxes.size(), QStaticText());
  if (impl_->miniature_titles.size() != miniatures.size()) impl_->miniature_titles.assign(miniatures.size(), QStaticText());
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const MapBox& box = boxes[k];
    QRect rect = to_qrect(box.rect);
    // The shadow and a title beside the box reach past the rectangle.
    if (!rect.adjusted(-2, -2, 2 * unit + 80, 3 * rect.height()).intersects(visible)) continue;
    if (box.space == impl_->slot_space) {
      draw_empty_slot(painter, doc, rect);
      continue;
    }
    // A space removed since the layout is gone until the layout that follows the change.
    if (!doc.spaces.valid(box.space)) continue;
    const WritingSpace& record = doc.spaces.record_at(box.space);
    int t = box.title_strip;
    int limit = map_shadow_limit(record.text_length, t);
    BoxLook look;
    look.box = rect;
    look.strip = to_qrect(MapRect{box.rect.left + 1, box.rect.top + 1, box.rect.right - 1, box.rect.top + t});
    look.shadow_limit = limit;
    look.selected = box.space == selected;
    look.title = t > 3;
    look.beside = true;
    if (look.title) look.title_text = display_to_qstring(doc.spaces.title_of(box.space));
    look.title_cache = &impl_->box_titles[k];
    look.space = k < impl_->box_colours.size() ? impl_->box_colours[k] : qcolour_of_space(doc, box.space);
    look.monochrome = monochrome;
    draw_box(painter, doc, look);

    MapRect body{box.rect.left, box.rect.top + t - 1, box.rect.right, box.rect.bottom};
    if (show_text) {
      if (!printing) {
        painter.save();
        painter.setPen(QPen(look.space, 0));
        painter.setBrush(Qt::NoBrush);
        if (body.width() > 1 && body.height() > 1) painter.drawRect(to_qrect(body).adjusted(0, 0, -1, -1));
        painter.restore();
      }
      if (record.text_length > 0)
        draw_text_preview(painter, to_qrect(body).adjusted(1, 1, -1, -1), preview_text(doc, box.space));
    }
    if (box.miniature_count > 0) {
      MapRect clip = intersect(miniature_clip(box.rect, unit),
                               MapRect{body.left + limit, body.top + limit, body.right - limit, body.bottom - limit});
      if (clip.empty()) continue;
      // Clipping costs; most miniatures lie wholly inside their box.
      bool clipped = false;
      for (int m = box.first_miniature; m < box.first_miniature + box.miniature_count && !clipped; ++m)
        clipped = !(intersect(miniatures[m].full, clip) == miniatures[m].full);
      if (clipped) {
        painter.save();
        painter.setClipRect(to_qrect(clip), Qt::IntersectClip);
      }
      for (int m = box.first_miniature; m < box.first_miniature + box.miniature_count; ++m) {
        const MapMiniature& mini = miniatures[m];
        if (mini.rect.empty() || !doc.spaces.valid(mini.space)) continue;
        int mt = title_strip_height(mini.full.height(), unit);
        BoxLook small;
        small.box = to_qrect(mini.full);
        small.strip = to_qrect(MapRect{mini.full.left + 1, mini.full.top + 1, mini.full.right - 1, mini.full.top + mt});
        small.shadow_limit = 1;
        small.selected = mini.space == selected;
        small.dragged = impl_->drag != MapDrag::None && mini.space == impl_->pressed && impl_->grabbed_miniature;
        small.title = mt > 10;
        if (small.title) small.title_text = display_to_qstring(doc.spaces.title_of(mini.space));
        small.title_cache = &impl_->miniature_titles[m];
        small.space = static_cast<std::size_t>(m) < impl_->miniature_colours.size() ? impl_->miniature_colours[m]
                                                                                  : qcolour_of_space(doc, mini.space);
        small.monochrome = monochrome;
        draw_box(painter, doc, small);
      }
      if (clipped) painter.restore();
    }
  }
}

void MapClass::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  if (!impl_->animation_frame.isNull()) {
    painter.drawImage(0, 0, impl_->animation_frame);
    return;
  }
  if (!impl_->under.isNull()) {
    // A drag: what the image covered comes back from the map as it was at the press.
    for (const QRect& r : event->region()) painter.drawImage(r, impl_->under, r);
    if (!impl_->image_at.isEmpty()) painter.drawImage(impl_->image_at.topLeft(), impl_->shown);
    return;
  }
  // The map is drawn into the pane's own image and copied: drawing into an image lets the
  // links take the fast path, and a partial update redraws only under its clip.
  QSize size = viewport()->size();
  if (impl_->back_buffer.size() != size) impl_->back_buffer = QImage(size, QImage::Format_RGB32);
  bool whole = event->region().boundingRect().contains(viewport()->rect());
  {
    QPainter buffer(&impl_->back_buffer);
    if (!whole) buffer.setClipRegion(event->region());
    paint_map(buffer, size, true);
  }
  for (const QRect& r : event->region()) painter.drawImage(r, impl_->back_buffer, r);
}

void MapClass::print_map() {
  Document& doc = document();
  const WaitCursor wait;
  // The printed area takes in each box with its shadow, which reaches right and down past it.
  MapRect area;
  for (const MapBox& box : impl_->layout.boxes()) {
    MapRect shadowed = box.rect;
    if (doc.spaces.valid(box.space)) {
      const int limit = map_shadow_limit(doc.spaces.record_at(box.space).text_length, box.title_strip);
      const int depth = std::max(0, shadow_depth(box.rect.width(), box.rect.height(), limit));
      shadowed.right += depth;
      shadowed.bottom += depth;
    }
    area = unite(area, shadowed);
  }
  for (const MapMiniature& miniature : impl_->layout.miniatures()) area = unite(area, miniature.rect);
  // The printer is released when the page goes, whatever happened.
  std::unique_ptr<PrintPage> page = host_.printer();
  if (!page) return;
  auto print_error = [&doc] { doc.services().show_alert(AlertLevel::Warning, "Map view", "Print error"); };
  if (!page->start_document(QStringLiteral("Quillmarch"))) {
    print_error();
    return;
  }
  // The map is page 1 of its document; a printer cancelled before it prints nothing.
  if (!page->page_wanted(1) || page->cancelled()) {
    page->end_document();
    return;
  }
  const QRect printable = page->printable();
  if (printable.isEmpty() || !page->start_page()) {
    print_error();
    page->end_document();
    return;
  }
  bool drawn = true;
  if (QPaintDevice* device = page->device(); device && !area.empty()) {
    QPainter painter(device);
    // A printer that cannot be opened (its file cannot be written, say) refuses the painter.
    drawn = painter.isActive();
    // One factor for both axes, so that boxes keep their shape: the map fills the page's
    // width or its height, from the printable rectangle's top-left corner.
    const double scale = std::min(double(printable.width()) / area.width(), double(printable.height()) / area.height());
    painter.setClipRect(printable);
    painter.translate(printable.left(), printable.top());
    painter.scale(scale, scale);
    painter.translate(-area.left, -area.top);
    if (drawn) paint_contents(painter, to_qrect(area), true, true, page->colours() <= 2);
  }
  if (!page->end_page() || !drawn) print_error();
  page->end_document();
}

}  // namespace qm

// The map pane `MapClass`: painting the focus's children as boxes over the wallpaper with the
// cached links beneath them, and the pointer operations (grabbing and dropping boxes and
// miniatures, the background drag, the link menu, the link tool's rubber line, creating at a
// point), the keys, the menus and the animations. The geometry decides every place; the pane
// draws it and carries the decisions out.
//
// Pointer operation states (one at a time, held by mouse capture from press to release):
//  - None; Title / Body: a box or miniature grabbed, `under` holds the map as it was at the
//    press (with the empty slot for a box), and moves repaint only the old and new image areas;
//  - Background: each move scrolls by the pointer's movement;
//  - DrawingLink: the rubber line, a window of its own, follows the pointer over every window;
//  - LinkMenu: the link menu was shown at the press.
#include "views/ui/map_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <memory>

#include "commands/command_numbers.h"
#include "store/structure_edits.h"
#include "text/ui/display_text.h"
#include "views/map_cleanup.h"
#include "views/map_drop.h"
#include "views/map_scroll.h"
#include "navigation/ui/link_dialogs.h"
#include "shell/tool_palette.h"
#include "views/ui/box_drawing.h"
#include "views/ui/map_view.h"
#include "views/ui/screen_line.h"
#include "views/box_parts.h"
#include "views/selection_follow.h"
#include "views/space_colours.h"
#include "views/view_menus.h"
#include "views/view_opening.h"
#include "views/view_selection.h"
#include "widgets/animator.h"

namespace qm {

namespace {

MapPoint to_map_point(const QPoint& p) { return {p.x(), p.y()}; }

QCursor named_cursor(const char* name, Qt::CursorShape fallback) {
  for (const char* form : {":/cursors/%1.svg", ":/cursors/%1.png", ":/icons/%1.svg"}) {
    QString path = QString::fromLatin1(form).arg(QLatin1String(name));
    if (QFile::exists(path)) return QCursor(QPixmap(path));
  }
  return QCursor(fallback);
}

}  // namespace

struct MapClass::Impl {
  MapLayout layout;
  MapLinkCache links;
  // The path names drawn as labels, made when first drawn after each rebuild of the cache.
  std::vector<QStaticText> labels;
  std::vector<bool> labels_made;
  // The colours of the boxes and miniatures, looked up once per layout.
  std::vector<QColor> box_colours;
  std::vector<QColor> miniature_colours;
  // The titles as laid-out texts, one per box and miniature of the layout.
  std::vector<QStaticText> box_titles;
  std::vector<QStaticText> miniature_titles;
  void rebuild_links(Document& document) {
    links.rebuild(document, layout);
    labels.clear();
    labels_made.clear();
  }
  void clear_links() {
    links.clear();
    labels.clear();
    labels_made.clear();
  }
  bool animating = false;
  QImage animation_frame;  // shown instead of the map while an animation runs
  Animator animator;
  // The moves asked for while an animation ran, in order; while one of them runs, where the
  // moves it asks for go (before the ones behind it).
  std::deque<std::function<void()>> waiting;
  std::optional<std::size_t> insert_waiting_at;
  bool finishing = false;  // the waiting moves run without animation
  QImage back_buffer;      // the map as last painted

  MapDrag drag = MapDrag::None;
  MapDrag last_drag = MapDrag::None;
  int16_t pressed = -1;
  int16_t drop_target = -1;
  bool captured = false;
  bool left_tolerance = false;
  bool created_at_press = false;
  bool grabbed_miniature = false;
  QRect tolerance;
  MapPoint grab;
  QPoint last_pointer;  // client coordinates, for the background drag
  // The drag: the map as it was at the press, the two images and where one is now (client).
  QImage under;
  QImage full_image;
  QImage mini_image;
  QImage shown;    // the image drawn at image_at: the pressed box, then the full or mini image
  QRect image_at;
  int16_t slot_space = -1;  // painted as the empty slot while its box is dragged

  // The link menu: the press point and the first listed link.
  QPoint link_menu_point;
  int16_t link_menu_first = -1;

  // The link tool.
  QPointer<ScreenLine> rubber;
  int16_t link_source = -1;
};

MapClass::MapClass(MapFrameClass& frame, ViewHost& host)
    : QAbstractScrollArea(&frame), impl_(std::make_unique<Impl>()), frame_(frame), host_(host) {
  setObjectName(QStringLiteral("MapClass"));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  horizontalScrollBar()->setSingleStep(kScrollLineStep);
  verticalScrollBar()->setSingleStep(kScrollLineStep);
  // Dragging a thumb scrolls when the thumb is let go, not while it moves.
  horizontalScrollBar()->setTracking(false);
  verticalScrollBar()->setTracking(false);
  setFrameShape(QFrame::NoFrame);
  host_.document().context.notifier.add_observer(this);
}

MapClass::~MapClass() { host_.document().context.notifier.remove_observer(this); }

void MapClass::lay_out_soon() {
  if (layout_pending_) return;
  layout_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    layout_pending_ = false;
    layout();
    recompute_scroll_ranges();
  });
}

Document& MapClass::document() const { return host_.document(); }

int MapClass::scale_unit() const { return map_scale_unit(frame_.scale_value(), logicalDpiY()); }

QPoint MapClass::scroll_position() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

const MapLayout& MapClass::map_layout() const { return impl_->layout; }
const MapLinkCache& MapClass::link_cache() const { return impl_->links; }
MapDrag MapClass::drag_state() const { return impl_->drag; }

void MapClass::layout() {
  QSize client = viewport()->size();
  impl_->layout.lay_out(document().spaces, frame_.focus(), scale_unit(), {client.width() / 2, client.height() / 2});
  impl_->box_titles.clear();
  impl_->miniature_titles.clear();
  impl_->box_colours.clear();
  impl_->miniature_colours.clear();
  for (const MapBox& box : impl_->layout.boxes()) impl_->box_colours.push_back(qcolour_of_space(document(), box.space));
  for (const MapMiniature& mini : impl_->layout.miniatures())
    impl_->miniature_colours.push_back(qcolour_of_space(document(), mini.space));
  bool show_links = frame_.bar()->show_links()->isChecked();
  if (show_links && !impl_->animating) impl_->rebuild_links(document());
  else impl_->clear_links();
  int16_t focus = frame_.focus();
  if (focus >= 0) setWindowTitle(display_to_qstring(document().spaces.title_of(focus)));
  viewport()->update();
}

void MapClass::recompute_scroll_ranges() {
  QSize client = viewport()->size();
  MapSize size{client.width(), client.height()};
  MapScrollRanges ranges = map_scroll_ranges(impl_->layout, size);
  horizontalScrollBar()->setRange(ranges.horizontal.minimum, ranges.horizontal.maximum);
  verticalScrollBar()->setRange(ranges.vertical.minimum, ranges.vertical.maximum);
  horizontalScrollBar()->setPageStep(std::max(1, page_step_horizontal(size)));
  verticalScrollBar()->setPageStep(std::max(1, page_step_vertical(size)));
}

MapHit MapClass::hit_test(const QPoint& logical, bool miniatures) const {
  return hit_test_map(impl_->layout, to_map_point(logical), miniatures);
}

QRect MapClass::box_rect(int16_t space) const { return to_qrect(impl_->layout.view_rect(space)); }

int16_t MapClass::space_at_global(const QPoint& global) const {
  QPoint client = viewport()->mapFromGlobal(global);
  if (!viewport()->rect().contains(client)) return -1;
  return hit_test(client + scroll_position(), true).space;
}

// ---- painting ----

namespace {

// One-pixel lines written straight into an image of 32-bit pixels: thousands of long link
// lines cost the raster engine some 20 ns a pixel, this a few. Used when the painter draws
// into such an image with no more than a translation and no clip; the end point is drawn.
class FastLines {
 public:
  static std::optional<FastLines> for_painter(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image || painter.hasClipping()) return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
      return std::nullopt;
    const QTransform& t = painter.worldTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
      return std::nullopt;
    return FastLines(*image, QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy())));
  }

  void polyline(const QPoint* points, int count, QRgb colour) {
    for (int i = 1; i < count; ++i) line(points[i - 1] + offset_, points[i] + offset_, colour);
  }

  // Fills a small convex figure (an arrow head), its outline included, scanline by scanline.
  void convex(const QPoint* corners, int count, QRgb colour) {
    int top = corners[0].y(), bottom = top;
    for (int i = 1; i < count; ++i) top = std::min(top, corners[i].y()), bottom = std::max(bottom, corners[i].y());
    for (int y = top; y <= bottom; ++y) {
      int y_shown = y + offset_.y();
      if (y_shown < 0 || y_shown >= height_) continue;
      int left = INT_MAX, right = INT_MIN;
      for (int i = 0; i < count; ++i) {
        QPoint a = corners[i], b = corners[(i + 1) % count];
        if ((y < std::min(a.y(), b.y())) || (y > std::max(a.y(), b.y()))) continue;
        if (a.y() == b.y()) {
          left = std::min({left, a.x(), b.x()});
          right = std::max({right, a.x(), b.x()});
          continue;
        }
        int x = a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y());
        left = std::min(left, x);
        right = std::max(right, x);
      }
      if (left > right) continue;
      QRgb* row = bits_ + static_cast<std::ptrdiff_t>(y_shown) * stride_;
      for (int x = std::max(0, left + offset_.x()); x <= std::min(width_ - 1, right + offset_.x()); ++x) row[x] = colour;
    }
  }

 private:
  FastLines(QImage& image, QPoint offset)
      : bits_(reinterpret_cast<QRgb*>(image.bits())),
        stride_(static_cast<int>(image.bytesPerLine() / 4)),
        width_(image.width()),
        height_(image.height()),
        offset_(offset) {}

  void line(QPoint a, QPoint b, QRgb colour) {
    int x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y();
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= width_ && x1 >= width_) || (y0 >= height_ && y1 >= height_))
      return;
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // A segment wholly inside the image needs no test per pixel.
    bool inside = x0 >= 0 && x1 >= 0 && y0 >= 0 && y1 >= 0 && x0 < width_ && x1 < width_ && y0 < height_ && y1 < height_;
    int error = dx + dy;
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y0) * stride_ + x0;
    const std::ptrdiff_t row_step = sy * static_cast<std::ptrdiff_t>(stride_);
    for (;;) {
      if (inside || (x0 >= 0 && y0 >= 0 && x0 < width_ && y0 < height_)) bits_[at] = colour;
      if (x0 == x1 && y0 == y1) return;
      int e2 = 2 * error;
      if (e2 >= dy) {
        error += dy;
        x0 += sx;
        at += sx;
      }
      if (e2 <= dx) {
        error += dx;
        y0 += sy;
        at += row_step;
      }
    }
  }

  QRgb* bits_;
  int stride_;
  int width_;
  int height_;
  QPoint offset_;
};

}  // namespace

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

void MapClass::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  layout();
  recompute_scroll_ranges();
}

void MapClass::scrollContentsBy(int, int) { viewport()->update(); }

// ---- selection, focus, scale ----

void MapClass::choose_scale(int requested) {
  int value = chosen_map_scale(requested);
  int old_unit = scale_unit();
  QPoint old_scroll = scroll_position();
  frame_.set_scale_value(value);
  frame_.bar()->scale_list()->setCurrentIndex(map_scale_position(value));
  layout();
  recompute_scroll_ranges();
  horizontalScrollBar()->setValue(rescaled_scroll(old_scroll.x(), value, old_unit));
  verticalScrollBar()->setValue(rescaled_scroll(old_scroll.y(), value, old_unit));
  setFocus();
}

bool MapClass::animating() const { return impl_->animator.running() || !impl_->waiting.empty(); }

bool MapClass::animation_wanted() const { return host_.use_animation() && isVisible() && !impl_->finishing; }

bool MapClass::wait_for_animation(std::function<void()> move) {
  if (!impl_->animator.running()) return false;
  if (impl_->insert_waiting_at) {
    impl_->waiting.insert(impl_->waiting.begin() + static_cast<std::ptrdiff_t>((*impl_->insert_waiting_at)++),
                          std::move(move));
  } else {
    impl_->waiting.push_back(std::move(move));
  }
  return true;
}

void MapClass::run_waiting_moves() {
  while (!impl_->animator.running() && !impl_->waiting.empty()) {
    std::function<void()> move = std::move(impl_->waiting.front());
    impl_->waiting.pop_front();
    std::optional<std::size_t> outer = impl_->insert_waiting_at;
    impl_->insert_waiting_at = 0;
    move();
    impl_->insert_waiting_at = outer;
  }
}

void MapClass::finish_animations() {
  if (!animating()) return;
  impl_->finishing = true;
  impl_->animator.finish();
  run_waiting_moves();
  impl_->finishing = false;
}

void MapClass::animate(std::function<std::optional<int>()> frame, std::function<void()> done) {
  impl_->animating = true;
  Animator::Animation animation;
  animation.next_frame = std::move(frame);
  animation.ended = [this, done = std::move(done)] {
    impl_->animation_frame = QImage();
    impl_->animating = false;
    done();
    run_waiting_moves();
  };
  impl_->animator.start(std::move(animation));
}

void MapClass::show_animation_frame(QImage frame) {
  impl_->animation_frame = std::move(frame);
  viewport()->repaint();
}

QImage MapClass::paint_off_screen(const QSize& client) {
  QImage image(client, QImage::Format_RGB32);
  QPainter painter(&image);
  paint_map(painter, client, false);
  return image;
}

void MapClass::locate(int16_t space) {
  if (wait_for_animation([this, space] { locate(space); })) return;
  Document& doc = document();
  if (!doc.spaces.valid(space)) return;
  int16_t parent = doc.spaces.node_at(space).parent;
  if (parent != frame_.focus() && parent >= 0) {
    frame_.set_focus(parent);
    layout();
    recompute_scroll_ranges();
  }
  if (impl_->layout.box_of(space) < 0) return;
  QSize client = viewport()->size();
  MapSize size{client.width(), client.height()};
  MapScrollRanges ranges = map_scroll_ranges(impl_->layout, size);
  MapPoint target = locate_scroll(impl_->layout.view_rect(space), size, ranges);
  MapPoint start{scroll_position().x(), scroll_position().y()};
  if (!animation_wanted() || target == start) {
    located(space, target);
    return;
  }
  auto scroll = std::make_shared<ScrollAnimation>(start, target);
  animate(
      [this, scroll, client]() -> std::optional<int> {
        if (scroll->done()) return std::nullopt;
        QElapsedTimer timer;
        timer.start();
        MapPoint p = scroll->position();
        horizontalScrollBar()->setValue(p.x);
        verticalScrollBar()->setValue(p.y);
        show_animation_frame(paint_off_screen(client));
        return static_cast<int>(scroll->frame_shown(static_cast<uint32_t>(timer.elapsed())));
      },
      [this, space, target] {
        if (frame_.bar()->show_links()->isChecked()) {
          impl_->rebuild_links(document());
          viewport()->update();
        }
        located(space, target);
      });
}

void MapClass::located(int16_t space, MapPoint target) {
  horizontalScrollBar()->setValue(target.x);
  verticalScrollBar()->setValue(target.y);
  if (document().spaces.valid(space)) frame_.set_selected(space);
  viewport()->update();
}

namespace {

// The map drawn for a zoom: the map without links, a frame in the "Frame" colour one pixel
// inside its edges and its top quarter filled with that colour.
void mark_zoom_image(QImage& image, const Document& document) {
  QPainter painter(&image);
  QColor frame = qcolour_of_role(document, ColourRole::Title);
  painter.setPen(QPen(frame, 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(1, 1, image.width() - 3, image.height() - 3));
  painter.fillRect(QRect(0, 0, image.width(), image.height() / 4), frame);
}

}  // namespace

void MapClass::zoom_into(int16_t space) {
  if (wait_for_animation([this, space] { zoom_into(space); })) return;
  Document& doc = document();
  if (!doc.spaces.valid(space)) return;
  QRect from = box_rect(space).translated(-scroll_position());
  frame_.set_focus(space);
  frame_.set_selected(doc.spaces.node_at(space).first_child);
  layout();
  recompute_scroll_ranges();
  if (!animation_wanted() || from.isEmpty()) {
    viewport()->update();
    return;
  }
  QSize client = viewport()->size();
  impl_->animating = true;
  QImage map_image = paint_off_screen(client);
  mark_zoom_image(map_image, doc);
  QImage base(client, QImage::Format_RGB32);
  base.fill(qcolour_of_role(doc, ColourRole::Background));
  MapSize size{client.width(), client.height()};
  auto zoom = std::make_shared<ZoomAnimation>();
  animate(
      [this, zoom, base, map_image, from, size]() -> std::optional<int> {
        if (zoom->done()) return std::nullopt;
        QElapsedTimer timer;
        timer.start();
        QImage frame_image = base;
        {
          QPainter painter(&frame_image);
          painter.drawImage(to_qrect(zoom_in_rect(*zoom, to_map_rect(from), size)), map_image);
        }
        show_animation_frame(std::move(frame_image));
        return static_cast<int>(zoom->frame_shown(static_cast<uint32_t>(timer.elapsed())));
      },
      [this] {
        layout();
        viewport()->update();
      });
}

void MapClass::broaden_focus() {
  if (wait_for_animation([this] { broaden_focus(); })) return;
  Document& doc = document();
  int16_t old_focus = frame_.focus();
  int16_t parent = broadened_focus(doc.spaces, old_focus);
  if (parent < 0) return;
  QSize client = viewport()->size();
  bool animated = animation_wanted();
  QImage old_image;
  if (animated) {
    impl_->animating = true;
    old_image = paint_off_screen(client);
    mark_zoom_image(old_image, doc);
  }
  frame_.set_focus(parent);
  layout();
  recompute_scroll_ranges();
  MapSize size{client.width(), client.height()};
  if (impl_->layout.box_of(old_focus) >= 0) {
    MapPoint target = locate_scroll(impl_->layout.view_rect(old_focus), size, map_scroll_ranges(impl_->layout, size));
    horizontalScrollBar()->setValue(target.x);
    verticalScrollBar()->setValue(target.y);
  }
  frame_.set_selected(old_focus);
  if (!animated) {
    viewport()->update();
    return;
  }
  QImage base = paint_off_screen(client);
  auto zoom = std::make_shared<ZoomAnimation>();
  animate(
      [this, zoom, base, old_image, size]() -> std::optional<int> {
        if (zoom->done()) return std::nullopt;
        QElapsedTimer timer;
        timer.start();
        QImage frame_image = base;
        {
          QPainter painter(&frame_image);
          painter.drawImage(to_qrect(zoom_out_rect(*zoom, size)), old_image);
        }
        show_animation_frame(std::move(frame_image));
        return static_cast<int>(zoom->frame_shown(static_cast<uint32_t>(timer.elapsed())));
      },
      [this] {
        layout();
        viewport()->update();
      });
}

void MapClass::go_to_space(int16_t space) {
  if (wait_for_animation([this, space] { go_to_space(space); })) return;
  Document& doc = document();
  if (!doc.spaces.valid(space)) return;
  GoToPlan plan = go_to_plan(doc.spaces, frame_.focus(), space);
  if (plan.end == GoToPlan::End::None) return;
  if (!host_.use_animation()) {
    if (plan.final_focus >= 0 && plan.final_focus != frame_.focus()) {
      frame_.set_focus(plan.final_focus);
      layout();
      recompute_scroll_ranges();
    }
    locate(space);
    return;
  }
  // Each broadening animates in turn; what follows waits for the animations before it.
  for (std::size_t i = 0; i < plan.broaden_to.size(); ++i) broaden_focus();
  if (plan.end == GoToPlan::End::Zoom) {
    zoom_into(plan.final_focus);
  } else if (plan.end == GoToPlan::End::Jump) {
    auto jump = [this, focus = plan.final_focus] {
      frame_.set_focus(focus);
      layout();
      recompute_scroll_ranges();
    };
    if (!wait_for_animation(jump)) jump();
  }
  locate(space);
}

void MapClass::print_map() {
  Document& doc = document();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct ArrowAgain {
    ~ArrowAgain() { QApplication::restoreOverrideCursor(); }
  } arrow_again;
  MapRect area;
  for (const MapBox& box : impl_->layout.boxes()) area = unite(area, box.rect);
  for (const MapMiniature& miniature : impl_->layout.miniatures()) area = unite(area, miniature.rect);
  // The printer is released when the page goes, whatever happened.
  std::unique_ptr<PrintPage> page = host_.printer();
  if (!page) return;
  auto print_error = [&doc] { doc.services().show_alert(AlertLevel::Warning, "Map view", "Print error"); };
  if (!page->start_document(QStringLiteral("Quillmarch"))) {
    print_error();
    return;
  }
  if (!page->start_page()) {
    print_error();
    page->end_document();
    return;
  }
  if (QPaintDevice* device = page->device(); device && !area.empty()) {
    QPainter painter(device);
    const QRect printable = page->printable();
    painter.translate(printable.left(), printable.top());
    painter.scale(double(printable.width()) / area.width(), double(printable.height()) / area.height());
    painter.translate(-area.left, -area.top);
    paint_contents(painter, to_qrect(area), true, true, page->colours() <= 2);
  }
  if (!page->end_page()) print_error();
  page->end_document();
}

void MapClass::clean_up() {
  clean_up_map(document(), frame_.focus());
  layout();
  recompute_scroll_ranges();
}

void MapClass::follow_from_selection() {
  Document& doc = document();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SelectionFollow follow = qm::follow_from_selection(doc, host_.reading(), frame_.selected());
  QApplication::restoreOverrideCursor();
  int16_t destination = -1;
  if (follow.kind == SelectionFollow::Kind::Destination) {
    destination = follow.destination;
  } else if (follow.kind == SelectionFollow::Kind::Choose) {
    std::vector<uint8_t> marks(static_cast<std::size_t>(doc.links.count()), 0);
    for (int16_t link : follow.candidates) marks[static_cast<std::size_t>(link)] = 1;
    int16_t chosen = host_.browse_links(this, frame_.selected(), &marks);
    if (chosen >= 0) destination = follow_link_destination(doc, host_.reading(), chosen);
  }
  if (destination < 0) {
    doc.services().beep();
    return;
  }
  go_to_space(destination);
}

// ---- commands ----

void MapClass::link_menu_chosen(int16_t link) {
  Document& doc = document();
  if (link < 0 || link >= doc.links.count()) return;
  LinkRecord first;
  bool near_destination = false;
  if (impl_->link_menu_first >= 0 &&
      doc.links.read(impl_->link_menu_first, &first, nullptr, nullptr) == LinkReadStatus::Done) {
    QRect destination = box_rect(doc.spaces.index_of(first.destination()));
    near_destination = !destination.isEmpty() && destination.adjusted(-8, -8, 8, 8).contains(impl_->link_menu_point);
  }
  LinkRecord record;
  bool readable = doc.links.read(link, &record, nullptr, nullptr) == LinkReadStatus::Done;
  int result = host_.edit_link(this, link, true);
  if (result == kLinkEditorDelete) {
    doc.links.remove(link);
    layout();
  } else if (result == kLinkEditorChanged && readable) {
    int16_t far_end = doc.spaces.index_of(near_destination ? record.source() : record.destination());
    layout();
    if (far_end >= 0) go_to_space(far_end);
  }
}

void MapClass::rename(int16_t space) {
  Document& doc = document();
  if (!doc.spaces.valid(space)) return;
  if (std::optional<std::string> title = host_.edit_title(this, doc.spaces.title_of(space))) {
    rename_space(doc, space, *title);
    viewport()->update();
    host_.space_retitled(space);
  }
}

void MapClass::MAPVIEWPROC(int command) {
  Document& doc = document();
  // The menus' own numbers. The menus themselves hand their spaces and links over directly,
  // so that a document with more than 1,000 links or spaces does not make 7000 + link and
  // 8000 + space meet.
  if (command >= commands::kChildrenMenuBase && command < commands::kChildrenMenuBase + 1000) {
    locate(static_cast<int16_t>(command - commands::kChildrenMenuBase));
    return;
  }
  if (command >= commands::kLinkMenuBase && command < commands::kLinkMenuBase + 1000) {
    link_menu_chosen(static_cast<int16_t>(command - commands::kLinkMenuBase));
    return;
  }
  switch (command) {
    case commands::kMapScale:
      choose_scale(frame_.bar()->scale_list()->currentData().toInt());
      return;
    case commands::kShowLinks:
      if (frame_.bar()->show_links()->isChecked()) impl_->rebuild_links(doc);
      else impl_->clear_links();
      viewport()->update();
      return;
    case commands::kShowText:
      viewport()->update();
      return;
    case commands::kMapLocate: {
      int16_t target = map_locate_target(doc.spaces, frame_.focus(), frame_.selected());
      if (target >= 0) locate(target);
      return;
    }
    case commands::kBroadenFocus:
      broaden_focus();
      return;
    case commands::kFocusSpace:
      zoom_into(clicked_);
      return;
    case commands::kOpenSpace:
      if (doc.spaces.valid(clicked_)) host_.open_text_window(clicked_);
      return;
    case commands::kRename:
      rename(frame_.selected());
      return;
    case commands::kBrowseLinks: {
      if (!doc.spaces.valid(clicked_)) return;
      int16_t chosen = host_.browse_links(this, clicked_, nullptr);
      if (chosen >= 0) {
        int16_t destination = follow_link_destination(doc, host_.reading(), chosen);
        if (destination >= 0) {
          layout();
          go_to_space(destination);
          return;
        }
      }
      layout();
      return;
    }
    case commands::kMapCleanUp:
      clean_up();
      return;
    case commands::kPrint:
      print_map();
      return;
    case commands::kLinkTool:
      start_link_tool();
      return;
    case commands::kNewMapView:
    case commands::kNewTreemapView:
    case commands::kNewOutlineView:
    case commands::kNewChartView:
      if (open_command_allowed(ViewKind::kMap, command, doc.options.views)) host_.open_view(command, host_.current_space());
      return;
    case commands::kOpenTextWindow: {
      TextWindowOpening opening = text_window_opening(doc.spaces, host_.current_space());
      if (opening.alert) doc.services().show_alert(AlertLevel::Advice, kTextWindowAlertTitle, *opening.alert);
      else if (opening.space >= 0) host_.open_text_window(opening.space);
      return;
    }
    default:
      // The pane's own numbers above 260 (the bar's, the context menu's) are taken first: only
      // what is left can be a colour command.
      if (commands::is_colour_command(command)) {
        int16_t selected = frame_.selected();
        if (apply_colour_command(doc, selected, command)) {
          host_.show_colour(space_colour_number(doc, selected));
          layout();
        }
      }
      return;
  }
}

// ---- pointer ----

namespace {

QImage dragged_box_image(const Document& document, int16_t space, int width, int height, int unit) {
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  BoxLook look;
  look.box = QRect(0, 0, width, height);
  int t = title_strip_height(height, unit);
  look.strip = QRect(1, 1, std::max(0, width - 2), std::max(0, t - 1));
  look.shadow_limit = 0;
  look.dragged = true;
  look.title = t > 3;
  look.title_text = display_to_qstring(document.spaces.title_of(space));
  look.space = qcolour_of_space(document, space);
  draw_box(painter, document, look);
  return image;
}

QMdiSubWindow* workspace_window_at(QMdiArea* workspace, const QPoint& global) {
  if (!workspace) return nullptr;
  const QPoint inside = workspace->viewport()->mapFromGlobal(global);
  if (!workspace->viewport()->rect().contains(inside)) return nullptr;
  // The palette floats over the windows: a release over it, away from its tunnel tool, ends
  // the operation.
  for (TOOLBARX* palette : workspace->findChildren<TOOLBARX*>()) {
    if (palette->isVisible() && palette->rect().contains(palette->mapFromGlobal(global))) return nullptr;
  }
  const QList<QMdiSubWindow*> windows = workspace->subWindowList(QMdiArea::StackingOrder);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    QMdiSubWindow* window = *it;
    if (window->isVisible() && window->rect().contains(window->mapFromGlobal(global))) return window;
  }
  return nullptr;
}

}  // namespace

// Shows a menu of the items at the screen point (centred on it horizontally, or with its left
// edge there) and gives the chosen command, 0 for none. Items with a column break start a new
// column, as the children menu's do every fifteen.
int MapClass::track_menu(const std::vector<ViewMenuItem>& items, const QPoint& global, bool centred) {
  QMenu menu(this);
  QGridLayout* grid = nullptr;
  int row = 0, column = 0;
  bool columns = std::any_of(items.begin(), items.end(), [](const ViewMenuItem& i) { return i.column_break; });
  QWidget* sheet = nullptr;
  int chosen = 0;
  if (columns) {
    // A menu in columns of fifteen: one sheet of buttons inside the menu.
    sheet = new QWidget(&menu);
    grid = new QGridLayout(sheet);
    grid->setSpacing(0);
    grid->setContentsMargins(2, 2, 2, 2);
  }
  for (const ViewMenuItem& item : items) {
    if (item.command == 0) {
      if (!columns) menu.addSeparator();
      continue;
    }
    QString text = display_to_qstring(item.text);
    if (columns) {
      if (item.column_break && row > 0) {
        ++column;
        row = 0;
      }
      auto* button = new QToolButton(sheet);
      button->setText(text);
      button->setAutoRaise(true);
      button->setToolButtonStyle(Qt::ToolButtonTextOnly);
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      connect(button, &QToolButton::clicked, &menu, [&menu, &chosen, command = item.command] {
        chosen = command;
        menu.close();
      });
      grid->addWidget(button, row++, column);
    } else {
      QAction* action = menu.addAction(text);
      action->setData(item.command);
      action->setEnabled(item.command != commands::kRoadmap);
    }
  }
  if (columns) {
    auto* holder = new QWidgetAction(&menu);
    holder->setDefaultWidget(sheet);
    menu.addAction(holder);
  }
  const QPoint at = centred ? global - QPoint(menu.sizeHint().width() / 2, 0) : global;
  if (QAction* action = menu.exec(at)) chosen = action->data().toInt();
  return chosen;
}

void MapClass::mousePressEvent(QMouseEvent* event) {
  // Input during an animation ends it at its last frame first.
  finish_animations();
  Document& doc = document();
  QMdiSubWindow* window = frame_.window();
  if (window && window->mdiArea() && window->mdiArea()->activeSubWindow() != window) {
    // A click into a view that is not the active window only activates it.
    window->mdiArea()->setActiveSubWindow(window);
    return;
  }
  QPoint client = event->position().toPoint();
  QPoint logical = client + scroll_position();
  const int unit = impl_->layout.unit();
  if (event->button() == Qt::RightButton) {
    if (host_.create_tool_current()) return;
    const QPoint global = event->globalPosition().toPoint();
    MapHit hit = hit_test(logical, true);
    // Hit-tested as a left press: close to link ends, away from every box, the link menu
    // comes first; the context menu follows it.
    int link_choice = 0;
    if (hit.space < 0) {
      std::vector<int16_t> near = impl_->links.links_near(to_map_point(logical), unit);
      if (!near.empty()) {
        std::vector<ViewMenuItem> links;
        for (int16_t link : near) links.push_back(link_menu_item(doc, link));
        impl_->link_menu_point = logical;
        impl_->link_menu_first = near.front();
        impl_->drag = MapDrag::LinkMenu;
        link_choice = track_menu(links, global, false);
      }
    }
    impl_->drag = MapDrag::None;
    std::vector<ViewMenuItem> items;
    if (hit.space >= 0) {
      clicked_ = hit.space;
      items = space_context_menu(ViewKind::kMap, doc.spaces, hit.space);
    } else {
      items = children_menu(doc.spaces, frame_.focus());
    }
    int chosen = 0;
    if (items.empty()) doc.services().beep();
    else chosen = track_menu(items, global, true);
    if (link_choice != 0) link_menu_chosen(static_cast<int16_t>(link_choice - commands::kLinkMenuBase));
    if (chosen == 0) return;
    if (hit.space < 0) locate(static_cast<int16_t>(chosen - commands::kChildrenMenuBase));
    else if (chosen == commands::kRename) rename(clicked_);
    else MAPVIEWPROC(chosen);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (impl_->drag == MapDrag::DrawingLink) return;

  MapHit hit = hit_test(logical, true);
  impl_->created_at_press = false;
  impl_->grabbed_miniature = false;
  if (hit.space < 0 && host_.create_tool_current()) {
    QSize size = viewport()->size();
    impl_->grab = centring_grab(unit);
    int16_t created = create_space_at(doc, impl_->layout, to_map_point(logical), impl_->grab, {size.width(), size.height()});
    if (created >= 0) {
      layout();
      recompute_scroll_ranges();
      frame_.set_selected(created);
      hit.space = created;
      hit.part = BoxPart::Body;
      hit.rect = impl_->layout.view_rect(created);
      impl_->created_at_press = true;
    }
  }
  impl_->pressed = -1;
  if (hit.space >= 0) {
    impl_->drag = hit.part == BoxPart::TitleStrip ? MapDrag::Title : MapDrag::Body;
    impl_->pressed = hit.space;
    impl_->grabbed_miniature = hit.miniature;
    if (!impl_->created_at_press) {
      impl_->grab = {hit.rect.left - logical.x(), hit.rect.top - logical.y()};
      if (hit.miniature) impl_->grab = {impl_->grab.x * 6, impl_->grab.y * 6};
    }
    MapHit under = hit_test(logical, false);
    impl_->drop_target = under.space >= 0 && under.space != hit.space ? under.space : -1;
    impl_->full_image = dragged_box_image(doc, hit.space, 2 * unit, unit, unit);
    impl_->mini_image = dragged_box_image(doc, hit.space, 2 * unit / 6, unit / 6, unit);
    QSize size = viewport()->size();
    impl_->slot_space = hit.miniature ? -1 : hit.space;
    impl_->under = QImage(size, QImage::Format_RGB32);
    {
      QPainter painter(&impl_->under);
      paint_map(painter, size, true);
    }
    impl_->slot_space = -1;
    // Until the pointer leaves the click tolerance the grabbed box shows highlighted in place.
    QRect shown = to_qrect(hit.rect).translated(-scroll_position());
    impl_->shown = dragged_box_image(doc, hit.space, shown.width(), shown.height(), unit);
    impl_->image_at = QRect(shown.topLeft(), impl_->shown.size());
  } else {
    std::vector<int16_t> near = impl_->links.links_near(to_map_point(logical), unit);
    if (!near.empty()) {
      impl_->drag = MapDrag::LinkMenu;
      impl_->link_menu_point = logical;
      impl_->link_menu_first = near.front();
      std::vector<ViewMenuItem> items;
      for (int16_t link : near) items.push_back(link_menu_item(doc, link));
      const int chosen = track_menu(items, event->globalPosition().toPoint(), false);
      impl_->drag = MapDrag::None;
      impl_->last_drag = MapDrag::LinkMenu;
      if (chosen != 0) link_menu_chosen(static_cast<int16_t>(chosen - commands::kLinkMenuBase));
      return;
    }
    impl_->drag = MapDrag::Background;
  }
  impl_->tolerance = QRect(client - QPoint(4, 4), client + QPoint(4, 4));
  impl_->left_tolerance = false;
  impl_->last_pointer = client;
  impl_->captured = true;
  viewport()->update();
}

void MapClass::mouseMoveEvent(QMouseEvent* event) {
  Document& doc = document();
  QPoint client = event->position().toPoint();
  QPoint logical = client + scroll_position();
  const int unit = impl_->layout.unit();

  if (impl_->drag == MapDrag::DrawingLink) {
    viewport()->setCursor(Qt::ArrowCursor);
    if (impl_->rubber) impl_->rubber->follow(event->globalPosition().toPoint());
    return;
  }
  if (impl_->drag == MapDrag::Background) {
    viewport()->setCursor(named_cursor("GrabCursor", Qt::ClosedHandCursor));
    QPoint moved = client - impl_->last_pointer;
    impl_->last_pointer = client;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
    return;
  }
  if ((impl_->drag == MapDrag::Title || impl_->drag == MapDrag::Body) && impl_->pressed >= 0) {
    viewport()->setCursor(Qt::ArrowCursor);
    if (!impl_->left_tolerance && impl_->tolerance.contains(client)) return;
    impl_->left_tolerance = true;
    QRect client_area = viewport()->rect();
    QPoint clamped(std::clamp(client.x(), 0, std::max(0, client_area.width() - 1)),
                   std::clamp(client.y(), 0, std::max(0, client_area.height() - 1)));
    QPoint clamped_logical = clamped + scroll_position();
    QRect old_area = impl_->image_at;
    MapHit over = hit_test(clamped_logical, false);
    if (over.space < 0 || over.space == impl_->pressed) {
      impl_->drop_target = -1;
      impl_->shown = impl_->full_image;
      impl_->image_at = QRect(clamped + QPoint(impl_->grab.x, impl_->grab.y), impl_->shown.size());
    } else {
      impl_->drop_target = over.space;
      impl_->shown = impl_->mini_image;
      impl_->image_at = QRect(clamped + QPoint(impl_->grab.x / 6, impl_->grab.y / 6), impl_->shown.size());
    }
    viewport()->update(old_area.united(impl_->image_at));
    return;
  }

  // No operation: the cursor and the status bar tell what lies under the pointer.
  MapHit hit = hit_test(logical, true);
  const bool near_link_end = hit.space < 0 && !impl_->links.links_near(to_map_point(logical), unit).empty();
  const std::string title = hit.space >= 0 ? doc.spaces.title_of(hit.space) : std::string();
  const QString status = display_to_qstring(map_status_text(hit, near_link_end, title));
  // The create tool's cursor wins over the arrow close to a link end, but not over a box.
  if (hit.space >= 0) viewport()->setCursor(Qt::ArrowCursor);
  else if (host_.create_tool_current()) viewport()->setCursor(named_cursor("CreateToolCursor", Qt::CrossCursor));
  else if (near_link_end) viewport()->setCursor(Qt::ArrowCursor);
  else viewport()->setCursor(named_cursor("HandCursor", Qt::OpenHandCursor));
  host_.show_status(status);
}

void MapClass::mouseReleaseEvent(QMouseEvent* event) {
  Document& doc = document();
  if (event->button() == Qt::RightButton) {
    impl_->pressed = -1;
    impl_->drag = MapDrag::None;
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  QPoint client = event->position().toPoint();
  MapDrag state = impl_->drag;
  if (state == MapDrag::DrawingLink) {
    QPoint global = event->globalPosition().toPoint();
    impl_->drag = MapDrag::None;
    impl_->last_drag = MapDrag::DrawingLink;
    viewport()->releaseMouse();
    if (impl_->rubber) impl_->rubber->close();
    impl_->rubber = nullptr;
    host_.release_link_tool();
    int16_t source = impl_->link_source;
    impl_->link_source = -1;
    if (!doc.spaces.valid(source)) return;
    if (host_.tunnel_contains(global)) {
      // A view hands no text anchor over: both halves -1.
      host_.store_in_tunnel({doc.spaces.record_at(source).identity(), kNoAnchor});
      return;
    }
    QMdiSubWindow* target = workspace_window_at(host_.workspace(), global);
    if (!target) return;
    if (target != frame_.window()) host_.workspace()->setActiveSubWindow(target);
    if (MapFrameClass* map = as_map_view(target)) {
      map->pane()->finish_link(source, kNoAnchor, map->pane()->space_at_global(global));
    } else {
      make_carried_link(host_, this, source, kNoAnchor, host_.text_window_space(target));
    }
    return;
  }

  if (state == MapDrag::Title || state == MapDrag::Body) {
    int16_t space = impl_->pressed;
    if (impl_->created_at_press && doc.spaces.valid(space)) {
      if (std::optional<std::string> title = host_.edit_title(this, doc.spaces.title_of(space))) {
        rename_space(doc, space, *title);
        host_.space_retitled(space);
      }
    }
    QRect area = viewport()->rect();
    QPoint clamped(std::clamp(client.x(), 0, std::max(0, area.width() - 1)),
                   std::clamp(client.y(), 0, std::max(0, area.height() - 1)));
    QSize size = viewport()->size();
    DropRequest request;
    request.space = space;
    request.target = impl_->drop_target;
    request.pointer = to_map_point(clamped + scroll_position());
    request.grab = impl_->grab;
    request.client = {size.width(), size.height()};
    impl_->under = QImage();
    impl_->shown = QImage();
    impl_->image_at = QRect();
    DropResult result = drop_space(doc, impl_->layout, request);
    (void)result;
    layout();
    recompute_scroll_ranges();
    if (doc.spaces.valid(space)) frame_.set_selected(space);
  }
  clicked_ = impl_->captured ? impl_->pressed : -1;
  impl_->captured = false;
  impl_->under = QImage();
  impl_->shown = QImage();
  impl_->image_at = QRect();
  impl_->full_image = QImage();
  impl_->mini_image = QImage();
  impl_->last_drag = state;
  impl_->drag = MapDrag::None;
  impl_->created_at_press = false;
  viewport()->update();
}

void MapClass::mouseDoubleClickEvent(QMouseEvent* event) {
  finish_animations();
  if (event->button() != Qt::LeftButton) return;
  Document& doc = document();
  if (clicked_ < 0 || !doc.spaces.valid(clicked_)) {
    // On the background: a new space at the point.
    QPoint logical = event->position().toPoint() + scroll_position();
    QSize size = viewport()->size();
    const int unit = impl_->layout.unit();
    int16_t created = create_space_at(doc, impl_->layout, to_map_point(logical), centring_grab(unit),
                                      {size.width(), size.height()});
    if (created < 0) return;
    layout();
    if (std::optional<std::string> title = host_.edit_title(this, doc.spaces.title_of(created))) {
      rename_space(doc, created, *title);
      host_.space_retitled(created);
    }
    frame_.set_selected(created);
    recompute_scroll_ranges();
    viewport()->update();
    return;
  }
  if (impl_->last_drag == MapDrag::Title) host_.open_text_window(clicked_);
  else if (impl_->last_drag == MapDrag::Body) zoom_into(clicked_);
}

void MapClass::keyPressEvent(QKeyEvent* event) {
  finish_animations();
  Document& doc = document();
  switch (event->key()) {
    case Qt::Key_Backspace: {
      History& history = host_.reading().history;
      if (history.count() <= 1) return;
      history.set_count(history.count() - 1);
      int16_t space = doc.spaces.index_of(history.entry(history.count() - 1).identity());
      if (space >= 0) go_to_space(space);
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      follow_from_selection();
      return;
    case Qt::Key_Delete:
      host_.delete_current_space();
      return;
    case Qt::Key_Up:
      broaden_focus();
      return;
    default:
      // The other arrows and the page keys do nothing in a map: the scroll area's own key
      // scrolling is not used.
      event->ignore();
  }
}

bool make_carried_link(ViewHost& host, QWidget* owner, int16_t source, uint32_t anchor, int16_t destination) {
  Document& doc = host.document();
  if (!doc.spaces.valid(source) || !doc.spaces.valid(destination)) return false;
  const auto start = static_cast<int16_t>(anchor & 0xFFFFu);
  const auto end = static_cast<int16_t>(anchor >> 16);
  if (!make_link(doc, source, destination, "", "", start, end, 0, std::nullopt)) return false;
  const auto link = static_cast<int16_t>(doc.links.count() - 1);
  if (host.edit_link(owner, link, false) != kLinkEditorChanged) doc.links.remove(link);
  return true;
}

void MapClass::finish_link(int16_t source, uint32_t anchor, int16_t destination) {
  if (!make_carried_link(host_, this, source, anchor, destination)) return;
  frame_.set_selected(destination);
  layout();
}

void MapClass::start_link_tool() {
  Document& doc = document();
  int16_t source = frame_.selected();
  if (!doc.spaces.valid(source) || doc.spaces.is_root(source)) {
    host_.release_link_tool();
    return;
  }
  QRect box = box_rect(source);
  QPoint start = box.isEmpty() ? viewport()->mapToGlobal(QPoint(viewport()->width() / 2, 0))
                               : viewport()->mapToGlobal(box.center() - scroll_position());
  impl_->rubber = new ScreenLine(start, this);
  impl_->link_source = source;
  impl_->drag = MapDrag::DrawingLink;
  viewport()->grabMouse();
}

}  // namespace qm

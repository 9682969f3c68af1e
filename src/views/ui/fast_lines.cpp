// Bresenham lines and scanline-filled figures over the image's own pixels, clipped to it.
#include "views/ui/fast_lines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qm {

// Draws by storing colours straight into a QImage's memory, without blending. for_painter returns
// a rasteriser if the painter's target, clip and transform allow it, and the object then holds a
// raw pointer to the pixels and a copy of the translation, so it must not outlive the image or a
// change of transform. polyline and convex take painter coordinates, add that offset and leave out
// pixels beyond the image.
std::optional<FastLines> FastLines::for_painter(QPainter& painter) {
  QPaintDevice* device = painter.device();
  if (!device || device->devType() != QInternal::Image || painter.hasClipping()) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  QImage::Format f = image->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
    return std::nullopt;
  const QTransform& t = painter.worldTransform();
  // A translation of 3.0 passes; 3.5 fails, because the offset is kept in whole pixels.
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
    return std::nullopt;
  return FastLines(*image, QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy())));
}

void FastLines::polyline(const QPoint* points, int count, QRgb colour) {
  for (int i = 1; i < count; ++i) line(points[i - 1] + offset_, points[i] + offset_, colour);
}

// Needs at least one corner. Filling from the leftmost to the rightmost edge crossing of a row is
// right only for convex outlines.
void FastLines::convex(const QPoint* corners, int count, QRgb colour) {
  int top = corners[0].y(), bottom = top;
  for (int i = 1; i < count; ++i) top = std::min(top, corners[i].y()), bottom = std::max(bottom, corners[i].y());
  for (int y = top; y <= bottom; ++y) {
    int y_shown = y + offset_.y();
    if (y_shown < 0 || y_shown >= height_) continue;
    int left = INT_MAX, right = INT_MIN;
    for (int i = 0; i < count; ++i) {
      QPoint a = corners[i], b = corners[(i + 1) % count];
      if ((y < std::min(a.y(), b.y())) || (y > std::max(a.y(), b.y()))) continue;
      // A level edge adds both its ends and skips the division below, whose divisor would be zero.
      if (a.y() == b.y()) {
        left = std::min({left, a.x(), b.x()});
        right = std::max({right, a.x(), b.x()});
        continue;
      }
      // For an edge from (0, 0) to (10, 4), row 1 gives 10 * 1 / 4, cut to 2.
      int x = a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y());
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (left > right) continue;
    QRgb* row = bits_ + static_cast<std::ptrdiff_t>(y_shown) * stride_;
    for (int x = std::max(0, left + offset_.x()); x <= std::min(width_ - 1, right + offset_.x()); ++x) row[x] = colour;
  }
}

void FastLines::line(QPoint a, QPoint b, QRgb colour) {
  int x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y();
  if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= width_ && x1 >= width_) || (y0 >= height_ && y1 >= height_))
    return;
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // A segment wholly inside the image needs no test per pixel.
  bool inside = x0 >= 0 && x1 >= 0 && y0 >= 0 && y1 >= 0 && x0 < width_ && x1 < width_ && y0 < height_ && y1 < height_;
  // dy is held negative. From (0, 0) to (3, 1) error starts at 2, and the pixels are (0, 0), (1,
  // 0), (2, 1) and (3, 1).
  int error = dx + dy;
  std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y0) * stride_ + x0;
  const std::ptrdiff_t row_step = sy * static_cast<std::ptrdiff_t>(stride_);
  for (;;) {
    // Outside the image the index keeps moving with x0 and y0 but is not used, so a line can leave
    // and re-enter.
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

}  // namespace qm

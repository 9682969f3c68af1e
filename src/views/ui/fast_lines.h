// A line rasteriser for the map's links: one-pixel lines and small filled figures written
// straight into an image of 32-bit pixels. Thousands of long link lines cost the raster engine
// some 20 ns a pixel, this a few.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <optional>

namespace qm {

// Used when the painter draws into such an image with no more than a whole-pixel translation
// and no clip; a line's end point is drawn.
class FastLines {
 public:
  // The rasteriser for what the painter draws on, or nothing when it cannot serve it.
  static std::optional<FastLines> for_painter(QPainter& painter);

  void polyline(const QPoint* points, int count, QRgb colour);
  // Fills a small convex figure (an arrow head), its outline included, scanline by scanline.
  void convex(const QPoint* corners, int count, QRgb colour);

 private:
  FastLines(QImage& image, QPoint offset)
      : bits_(reinterpret_cast<QRgb*>(image.bits())),
        stride_(static_cast<int>(image.bytesPerLine() / 4)),
        width_(image.width()),
        height_(image.height()),
        offset_(offset) {}

  void line(QPoint a, QPoint b, QRgb colour);

  QRgb* bits_;
  int stride_;
  int width_;
  int height_;
  QPoint offset_;
};

}  // namespace qm

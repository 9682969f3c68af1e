#include "widgets/wallpaper.h"

#include <QDateTime>
#include <QFileInfo>
#include <map>
#include <string>

#include "store/document.h"
#include "widgets/bitmap_image.h"

namespace qm {

QImage wallpaper_image(const Document& document) {
  // Decoded once per file and kept until the file changes (the options name it again when
  // they are applied, and the picture is then read again).
  struct Decoded {
    QDateTime modified;
    qint64 size = -1;
    QImage image;
  };
  static std::map<std::string, Decoded> decoded;
  const std::string& path = document.options.wallpaper;
  if (path.empty()) return {};
  QFileInfo info(QString::fromStdString(path));
  auto found = decoded.find(path);
  if (found != decoded.end() && found->second.modified == info.lastModified() && found->second.size == info.size())
    return found->second.image;
  QImage image = bitmap_file_image(path);
  decoded[path] = {info.lastModified(), info.size(), image};
  return image;
}

void tile_wallpaper(QPainter& painter, const QRect& area, const QImage& tile, QPoint offset) {
  if (tile.isNull() || area.isEmpty()) return;
  const int width = tile.width();
  const int height = tile.height();
  // The grid starts at -(offset modulo size); the first copy drawn is the one that covers
  // the area's left and top.
  const int grid_x = -(((offset.x() % width) + width) % width);
  const int grid_y = -(((offset.y() % height) + height) % height);
  const int first_x = area.left() > grid_x ? grid_x + (area.left() - grid_x) / width * width : grid_x;
  const int first_y = area.top() > grid_y ? grid_y + (area.top() - grid_y) / height * height : grid_y;
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  for (int x = first_x; x < area.left() + area.width(); x += width) {
    for (int y = first_y; y < area.top() + area.height(); y += height) painter.drawImage(x, y, tile);
  }
  painter.restore();
}

}  // namespace qm

// Named pictures and cursors: the SVG pictures compiled into the program, found by the names
// the control texts and templates give them.
#include "widgets/named_pictures.h"

#include <QPixmap>
#include <QSize>

// The pictures are compiled into the static UI library; naming their initialiser here makes the
// linker keep them.
static void load_pictures_once() {
  static const bool loaded = [] {
    Q_INIT_RESOURCE(icons);
    return true;
  }();
  (void)loaded;
}

namespace qm {

QString picture_file(std::string_view name) {
  load_pictures_once();
  return QStringLiteral(":/icons/%1.svg")
      .arg(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

QIcon picture_icon(const std::vector<std::string>& pictures) {
  QIcon icon;
  if (pictures.empty()) return icon;
  icon.addFile(picture_file(pictures[0]), QSize(), QIcon::Normal, QIcon::Off);
  if (pictures.size() >= 2) {
    icon.addFile(picture_file(pictures[1]), QSize(), QIcon::Active, QIcon::On);
    icon.addFile(picture_file(pictures[1]), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(picture_file(pictures[1]), QSize(), QIcon::Selected, QIcon::Off);
  }
  if (pictures.size() >= 3) {
    icon.addFile(picture_file(pictures[2]), QSize(), QIcon::Disabled, QIcon::Off);
    icon.addFile(picture_file(pictures[2]), QSize(), QIcon::Disabled, QIcon::On);
  }
  return icon;
}

QCursor named_cursor(std::string_view name) {
  struct HotSpot {
    std::string_view name;
    int x, y;
  };
  // Hot spots on the 32 x 32 pictures: arrows at their tips, the tools at their centres.
  static constexpr HotSpot kHotSpots[] = {
      {"UpCursor", 16, 2},        {"DownCursor", 16, 29},    {"LeftCursor", 2, 16},
      {"RightCursor", 29, 16},    {"RArrowCursor", 29, 3},   {"EditCursor", 16, 16},
      {"NoEditCursor", 16, 16},   {"PathCursor", 3, 3},      {"NoPathCursor", 3, 3},
      {"CreateToolCursor", 3, 3}, {"HandCursor", 13, 3},     {"GrabCursor", 16, 12},
      {"TBarCur", 16, 16},        {"NoTBarCur", 16, 16},
  };
  for (const HotSpot& spot : kHotSpots) {
    if (spot.name != name) continue;
    QPixmap pixmap = QIcon(picture_file(name)).pixmap(32, 32);
    if (pixmap.isNull()) break;
    return QCursor(pixmap, spot.x, spot.y);
  }
  return QCursor(Qt::ArrowCursor);
}

}  // namespace qm

// The screen line is a small top-level window that covers the bounding box of the line and is
// masked to a three-pixel band along it; every move reshapes it. A white line inside a black
// edge shows on every background, where an inverting pen cannot be had across windows.
#include "views/ui/screen_line.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace qm {

ScreenLine::ScreenLine(QPoint start_global, QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      start_(start_global),
      end_(start_global) {
  setObjectName(QStringLiteral("ScreenLine"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::NoFocus);
  follow(start_global);
  show();
}

QPolygon ScreenLine::band(QPoint from, QPoint to) {
  const double dx = to.x() - from.x(), dy = to.y() - from.y();
  const double length = std::hypot(dx, dy);
  if (length < 1) {
    return QPolygon(QRect(from - QPoint(1, 1), QSize(3, 3)));
  }
  // Half a band across the line and a pixel past either end.
  const double ux = dx / length, uy = dy / length;
  const double nx = -uy * 1.5, ny = ux * 1.5;
  const double ex = ux * 1.5, ey = uy * 1.5;
  auto at = [](double x, double y) { return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))); };
  QPolygon polygon;
  polygon << at(from.x() - ex + nx, from.y() - ey + ny) << at(to.x() + ex + nx, to.y() + ey + ny)
          << at(to.x() + ex - nx, to.y() + ey - ny) << at(from.x() - ex - nx, from.y() - ey - ny);
  return polygon;
}

void ScreenLine::follow(QPoint end_global) {
  end_ = end_global;
  const QRect box = QRect(start_, end_).normalized().adjusted(-3, -3, 3, 3);
  setGeometry(box);
  setMask(QRegion(band(start_, end_).translated(-box.topLeft())) + QRegion(QRect(start_ - box.topLeft() - QPoint(1, 1), QSize(3, 3))) +
          QRegion(QRect(end_ - box.topLeft() - QPoint(1, 1), QSize(3, 3))));
  update();
}

bool ScreenLine::covers(QPoint global) const {
  return isVisible() && geometry().contains(global) && mask().contains(global - geometry().topLeft());
}

void ScreenLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPoint a = start_ - geometry().topLeft(), b = end_ - geometry().topLeft();
  painter.save();
  painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap));
  painter.drawLine(a, b);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawLine(a, b);
  painter.restore();
}

}  // namespace qm

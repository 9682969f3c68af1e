// The line drawn from a start point to the pointer while a link is carried to its destination
// (the link tool of the views, the tunnel of the palette). It lies over every window of the
// program, not inside one of them: a frameless top-level window shaped to the line itself, so
// that it shows above the frame, every workspace window and the palette alike, takes no
// activation and lets every mouse event through to what lies under it.
#pragma once

#include <QPoint>
#include <QPolygon>
#include <QWidget>

namespace qm {

class ScreenLine : public QWidget {
 public:
  // A line from start to start (screen coordinates); `owner` (may be null) deletes it with
  // itself, should the operation that drew it never end.
  ScreenLine(QPoint start_global, QWidget* owner);

  // Moves the line's end to a new screen point and shows it there.
  void follow(QPoint end_global);

  QPoint start() const { return start_; }
  QPoint end() const { return end_; }
  // True when the screen point is one the line covers.
  bool covers(QPoint global) const;

  // The band of the line, three pixels wide, in screen coordinates.
  static QPolygon band(QPoint from, QPoint to);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPoint start_;
  QPoint end_;
};

}  // namespace qm

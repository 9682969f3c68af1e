// The ruler `RulerClass` of a text window in editing mode: a scale in eighths of an inch and
// the three markers of the left margin, the first-line indent and the right margin, dragged
// with the mouse on the 9-pixel grid. The ruler keeps the markers for as long as its window
// lives; when a drag ends it hands them to its text pane (RibbonTarget).
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

#include "text/ruler_rules.h"
#include "text/text_area.h"

namespace qm {

class RibbonTarget;

class RulerClass : public QWidget {
  Q_OBJECT

 public:
  explicit RulerClass(QWidget* parent = nullptr);

  // The pane the markers are for; the ruler takes its margins. None: drags only move markers.
  void set_target(RibbonTarget* target);
  const RulerMargins& margins() const { return margins_; }
  void set_margins(const RulerMargins& margins);
  // The shadow line along the bottom edge (the document's shadow colour).
  void set_shadow_colour(const QColor& colour);

  // The font's height plus 4 pixels.
  int ruler_height() const;
  QSize sizeHint() const override;

  // Told after the target, when a drag has ended (the window lays its text out again).
  std::function<void()> drag_ended;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  RulerExtent extent() const;

  RibbonTarget* target_ = nullptr;
  RulerMargins margins_;
  RulerMarker dragged_ = RulerMarker::kNone;
  QColor shadow_{96, 96, 96};
};

}  // namespace qm

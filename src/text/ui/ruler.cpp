// Painting and dragging the ruler's markers; where they may go is the ruler rules' decision.
#include "text/ui/ruler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyle>

#include "text/ui/ribbon.h"
#include "widgets/control_text.h"

namespace qm {

namespace {

// 8-point "MS Sans Serif" in draft quality, on the face that stands in for it.
QFont ruler_font() {
  // The face is asked for by name, so where it is not installed Qt substitutes another and the
  // ruler's height follows that font's metrics.
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSize(8);
  font.setWeight(QFont::Normal);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

const QColor kRulerGrey(192, 192, 192);
const QColor kNumberGrey(196, 196, 196);

}  // namespace

RulerClass::RulerClass(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RulerClass"));
  setProperty(kControlProperty, kRulerControl);
  setFont(ruler_font());
  // Qt then skips clearing the background, so paintEvent has to cover every pixel itself; its
  // first fillRect does.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void RulerClass::set_target(RibbonTarget* target) {
  target_ = target;
  // Clearing the target leaves the markers where they are, since there are no margins to take.
  if (target_ != nullptr) set_margins(target_->margins());
}

void RulerClass::set_margins(const RulerMargins& margins) {
  margins_ = margins;
  update();
}

void RulerClass::set_shadow_colour(const QColor& colour) {
  shadow_ = colour;
  update();
}

int RulerClass::ruler_height() const { return fontMetrics().height() + kRulerExtraHeight; }

QSize RulerClass::sizeHint() const { return QSize(600, ruler_height()); }

RulerExtent RulerClass::extent() const {
  return {width(), height(), style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)};
}

// The edge lines come last because the ticks start on the bottom row, e.height - 1, which the
// shadow line then covers.
void RulerClass::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const RulerExtent e = extent();
  painter.fillRect(rect(), kRulerGrey);

  painter.save();
  painter.setPen(Qt::black);
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(kNumberGrey);
  const int ascent = fontMetrics().ascent();
  // No tick is drawn at the left edge itself. On the 9-pixel grid a width of 100 gives k from 1 to
  // 11, as 11 * 9 = 99 still fits.
  for (int k = 1; k * kRulerGrid < e.width; ++k) {
    const RulerTick tick = ruler_tick(k, e);
    painter.drawLine(tick.x, e.height - 1, tick.x, tick.top);
    // drawText takes the baseline, so adding the ascent puts the top of the digits 3 pixels down.
    if (tick.number > 0) painter.drawText(tick.x + 2, 3 + ascent, QString::number(tick.number));
  }
  painter.restore();

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::black);
  for (RulerMarker marker : {RulerMarker::kIndent, RulerMarker::kLeftMargin, RulerMarker::kRightMargin}) {
    const MarkerTriangle corners = marker_triangle(marker, margins_, e);
    QPolygon triangle;
    for (const RulerPoint& p : corners) triangle << QPoint(p.x, p.y);
    painter.drawPolygon(triangle);
  }
  painter.restore();

  painter.save();
  painter.setPen(Qt::white);
  painter.drawLine(0, 1, e.width, 1);
  painter.setPen(Qt::black);
  painter.drawLine(0, 0, e.width, 0);
  painter.setPen(shadow_);
  painter.drawLine(0, e.height - 1, e.width, e.height - 1);
  painter.restore();
}

void RulerClass::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // The hit is tested against the markers as now shown; kNone makes the move and release handlers
  // ignore the rest of the gesture.
  dragged_ = marker_at(margins_, extent(), at.x(), at.y());
}

void RulerClass::mouseMoveEvent(QMouseEvent* event) {
  if (dragged_ == RulerMarker::kNone) return;
  const RulerMargins moved = drag_marker(dragged_, margins_, extent(), event->position().toPoint().x());
  // Many mouse moves leave the markers on the same grid step, and those cause no repaint.
  if (moved.left != margins_.left || moved.right != margins_.right || moved.indent != margins_.indent) {
    set_margins(moved);
  }
}

// The target has its new margins before drag_ended runs, so a listener that lays the text out
// again reads the new values. A click on a marker without movement reports too.
void RulerClass::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || dragged_ == RulerMarker::kNone) return;
  dragged_ = RulerMarker::kNone;
  if (target_ != nullptr) target_->set_margins(margins_);
  if (drag_ended) drag_ended();
}

}  // namespace qm

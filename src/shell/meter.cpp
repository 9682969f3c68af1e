// The meter paints, inside a sunken frame, its label on top (when it is taller than one line
// of text) and under it a second sunken frame filled dark grey in proportion to value over
// range and light grey for the rest; a range of 0 paints only the frames.
#include "shell/meter.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace qm {

namespace {

// The stock brushes the meter fills with.
const QColor kDarkGrey(64, 64, 64);
const QColor kLightGrey(192, 192, 192);

// Shadow on the left and top edges, highlight on the right and bottom.
void draw_sunken_frame(QPainter& painter, const QRect& r, const QPalette& palette) {
  painter.save();
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawLine(r.left(), r.top(), r.right(), r.top());
  painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
  painter.drawLine(r.left() + 1, r.bottom(), r.right(), r.bottom());
  painter.restore();
}

}  // namespace

MeterClass::MeterClass(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(false);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void MeterClass::set_value(int value) {
  const auto v = static_cast<int16_t>(value);
  if (v == value_) return;
  value_ = v;
  update();
}

void MeterClass::set_range(int range) {
  const auto r = static_cast<int16_t>(range);
  if (r == range_) return;
  range_ = r;
  update();
}

void MeterClass::set_label(const QString& label) {
  setWindowTitle(label);
  update();
}

QSize MeterClass::sizeHint() const { return {160, fontMetrics().height() * 2 + 8}; }

void MeterClass::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect r = rect();
  const int text_height = fontMetrics().height();
  if (r.height() > text_height) {
    draw_sunken_frame(painter, r, palette());
    r.adjust(1, 1, -1, -1);
    painter.save();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(r.left(), r.top(), r.width(), text_height), Qt::AlignHCenter | Qt::AlignTop,
                     windowTitle());
    painter.restore();
    r.setTop(r.top() + text_height);
  }
  r.adjust(2, 1, -2, -1);
  draw_sunken_frame(painter, r, palette());
  r.adjust(1, 1, -1, -1);
  if (range_ == 0 || r.width() <= 0 || r.height() <= 0) return;
  const int shown = std::clamp<int>(std::min(value_, range_), 0, std::max<int>(range_, 0));
  const int filled = range_ > 0 ? static_cast<int>(static_cast<long long>(r.width()) * shown / range_) : 0;
  painter.fillRect(QRect(r.left(), r.top(), filled, r.height()), kDarkGrey);
  const int rest_left = r.left() + filled + 1;
  if (rest_left <= r.right()) painter.fillRect(QRect(rest_left, r.top(), r.right() - rest_left + 1, r.height()), kLightGrey);
}

void MeterClass::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || mode_ == kNoLabelMenuMode) {
    QWidget::mousePressEvent(event);
    return;
  }
  QMenu menu(this);
  const char* words[] = {"Texture", "System", "GDI", "User"};
  for (int i = 0; i < 4; ++i) menu.addAction(words[i])->setData(1024 + i);
  if (QAction* chosen = menu.exec(event->globalPosition().toPoint())) {
    const int mode = chosen->data().toInt() - 1023;
    set_mode(mode);
    set_label(words[mode - 1]);
  }
}

}  // namespace qm

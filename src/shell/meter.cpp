// The meter paints, inside a sunken frame, its label on top (when it is taller than one line
// of text) and under it a second sunken frame filled dark grey in proportion to value over
// range and light grey for the rest; a range of 0 paints only the frames.
#include "shell/meter.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "commands/meter_menu.h"

namespace qm {

namespace {

// The stock brushes the meter fills with.
const QColor kDarkGrey(64, 64, 64);
const QColor kLightGrey(192, 192, 192);

// Shadow on the left and top edges, highlight on the right and bottom.
void draw_sunken_frame(QPainter& painter, const QRect& r, const QPalette& palette) {
  // The edges share corners: the top right and bottom left pixels stay dark because the light
  // lines start one pixel further in.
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
  // The value is cut to 16 bits before it is compared, so 70000 is stored as 4464. Comparing the
  // uncut number would repaint every time for the same stored value.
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
  // A meter no taller than one line of text loses both the label and the outer frame, which leaves
  // its height to the bar.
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
  // With a text height of 16, the size hint of 160 by 40 leaves 152 by 18 pixels for the bar once
  // both frames, the label and the margins are taken off.
  r.adjust(2, 1, -2, -1);
  draw_sunken_frame(painter, r, palette());
  r.adjust(1, 1, -1, -1);
  if (range_ == 0 || r.width() <= 0 || r.height() <= 0) return;
  // The value is held between 0 and the range. A negative range gives an upper limit of 0, which
  // keeps the limits of clamp in order, and the whole bar is then drawn as rest.
  const int shown = std::clamp<int>(std::min(value_, range_), 0, std::max<int>(range_, 0));
  // The product is taken in 64 bits before dividing. For a width of 152, a value of 50 out of 100
  // fills 76 pixels.
  const int filled = range_ > 0 ? static_cast<int>(static_cast<long long>(r.width()) * shown / range_) : 0;
  painter.fillRect(QRect(r.left(), r.top(), filled, r.height()), kDarkGrey);
  // One column between the two colours is left unpainted: with the bar starting at 4 and 76
  // filled, dark covers 4 to 79 and light starts at 81. A full bar has no light part.
  const int rest_left = r.left() + filled + 1;
  if (rest_left <= r.right()) painter.fillRect(QRect(rest_left, r.top(), r.right() - rest_left + 1, r.height()), kLightGrey);
}

// popup returns at once without waiting for a choice, so the choice arrives later through
// label_command. The returned pointer is good only until the menu closes.
QMenu* MeterClass::open_label_menu(const QPoint& global_point) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("meter_label_menu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const commands::MeterLabelItem& item : commands::meter_label_menu()) {
    QAction* action = menu->addAction(QString::fromLatin1(item.word.data(), static_cast<qsizetype>(item.word.size())));
    const int number = item.command;
    action->setData(number);
    connect(action, &QAction::triggered, this, [this, number] { label_command(number); });
  }
  menu->popup(global_point);
  return menu;
}

void MeterClass::label_command(int command) {
  const std::optional<int> mode = commands::meter_mode_of_command(command);
  if (!mode) return;
  // set_mode alone changes nothing on screen; refresh_label reads the new mode and then sets the
  // word and shows the meter.
  set_mode(*mode);
  refresh_label();
}

void MeterClass::refresh_label() {
  if (commands::meter_hidden_by_refresh(mode_)) {
    hide();
    return;
  }
  const std::optional<std::string_view> word = commands::meter_label_of_mode(mode_);
  // A mode without a word returns before show, so the meter stays hidden or visible as it was.
  if (!word) return;
  set_label(QString::fromLatin1(word->data(), static_cast<qsizetype>(word->size())));
  show();
}

void MeterClass::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !commands::meter_offers_label_menu(mode_)) {
    QWidget::mousePressEvent(event);
    return;
  }
  // The menu is placed in screen coordinates, so the global position of the click is passed on and
  // not the one inside the meter.
  open_label_menu(event->globalPosition().toPoint());
}

}  // namespace qm

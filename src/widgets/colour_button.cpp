// The colour button: a swatch that opens the colour menu (text or writing space colours) or,
// in its third mode, the colour chooser with the document's custom colours.
#include "widgets/colour_button.h"

#include <QColorDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "commands/command_numbers.h"
#include "widgets/control_text.h"

namespace qm {

// Each channel is masked to one byte, so a value outside 0 to 255 cannot spill into its
// neighbours. (255, 128, 0) gives 0x000080FF, or 0x020080FF as a palette colour.
uint32_t colour_value(int red, int green, int blue, bool palette_colour) {
  return (palette_colour ? 0x02000000u : 0u) | (static_cast<uint32_t>(blue & 0xFF) << 16) |
         (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(red & 0xFF);
}

// The top byte is ignored, so a palette colour and the plain colour of the same channels are drawn
// alike.
QColor colour_of_value(uint32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

ColorMenuButton::ColorMenuButton(int number, QWidget* parent) : QWidget(parent), number_(number) {
  setObjectName(QStringLiteral("ColorMenuButton"));
  setProperty(kControlProperty, number);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ColorMenuButton::set_colour(uint32_t colour) {
  // The whole value is compared, top byte included. No command is emitted here, so code can set
  // the colour without setting off its own handler.
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

void ColorMenuButton::set_mode(Mode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  update();
}

// The actions are connected to this button whatever `parent` is, so a choice always leaves through
// the button's own `command` signal.
QMenu* ColorMenuButton::make_colour_menu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  auto add = [this, menu](const QString& name, int number, const QColor& swatch) {
    QPixmap chip(12, 12);
    chip.fill(swatch);
    QAction* action = menu->addAction(QIcon(chip), name);
    action->setData(number);
    connect(action, &QAction::triggered, this, [this, number] { emit command(number); });
  };
  if (mode_ == kSpaceColours) {
    add(QStringLiteral("colorless"), commands::kColourless, Qt::white);
    menu->addSeparator();
  }
  for (size_t i = 0; i < kNamedColours.size(); ++i) {
    const NamedColour& named = kNamedColours[i];
    const Rgb rgb = mode_ == kTextColours ? named.text : named.space;
    // The name's length is passed along because the text need not end in a zero byte.
    add(QString::fromLatin1(named.name.data(), static_cast<qsizetype>(named.name.size())),
        commands::kFirstColour + static_cast<int>(i), QColor(rgb.r, rgb.g, rgb.b));
  }
  return menu;
}

QSize ColorMenuButton::sizeHint() const { return QSize(24, 20); }

void ColorMenuButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // QRect's right() and bottom() are the last pixel column and row.
  QRect area = rect();
  painter.save();
  painter.setPen(QColor(128, 128, 128));
  painter.drawLine(area.bottomLeft(), area.bottomRight());
  painter.drawLine(area.topRight(), area.bottomRight());
  painter.restore();
  // At 24 by 20 this spans columns 2 to 20; drawRect's one-pixel outline reaches column 21, which
  // leaves column 22 clear before the grey edge line in column 23.
  QRect inner = area.adjusted(2, 2, -3, -3);
  if (mode_ == kAnyColour) {
    painter.save();
    for (int ring = 0; ring < 2; ++ring) {
      QRect frame = area.adjusted(ring, ring, -1 - ring, -1 - ring);
      painter.setPen(Qt::white);
      painter.drawLine(frame.topLeft(), frame.topRight());
      painter.drawLine(frame.topLeft(), frame.bottomLeft());
      painter.setPen(ring == 0 ? QColor(64, 64, 64) : QColor(128, 128, 128));
      // Drawn after the white lines, so the corners both share end up grey.
      painter.drawLine(frame.bottomLeft(), frame.bottomRight());
      painter.drawLine(frame.topRight(), frame.bottomRight());
    }
    painter.restore();
    inner = area.adjusted(3, 3, -4, -4);
    painter.fillRect(inner, colour_of_value(colour_));
    return;
  }
  painter.save();
  painter.setBrush(colour_of_value(colour_));
  // A white outline goes only with the value 0, plain black, where a black one would not show.
  painter.setPen(colour_ != 0 ? Qt::black : Qt::white);
  painter.drawRect(inner);
  painter.restore();
}

void ColorMenuButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // This must run before `mode_` is read below, since the callback may change the mode.
  if (before_opening) before_opening();
  if (mode_ == kAnyColour) {
    // Qt keeps one set of custom colours for the whole application, so they are loaded again at
    // each opening.
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
      QColorDialog::setCustomColor(
          i, i < 8 ? colour_of_value(custom_colours_[i]) : QColor(Qt::white));
    }
    QColor chosen = QColorDialog::getColor(colour_of_value(colour_), this);
    // A cancelled chooser returns an invalid colour: the old one stays and no command is sent.
    if (!chosen.isValid()) return;
    // Stored before the signal, so that a handler reading colour() gets the new choice.
    set_colour(colour_value(chosen.red(), chosen.green(), chosen.blue(), true));
    emit command(number_);
    return;
  }
  QMenu* menu = make_colour_menu(this);
  // popup() returns at once, so the menu has to outlive this call and delete itself when it
  // closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPosition().toPoint());
}

}  // namespace qm

// The colour button ColorMenuButton of the palette, the ribbon and the colour dialogs, and
// colours as the system keeps them (0x00BBGGRR); the eight named colours are the engine's
// (store/keywords.h).
#pragma once

#include <QColor>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "store/keywords.h"

class QMenu;

namespace qm {

// A colour as the system keeps it: 0x00BBGGRR, with 0x02 in the top byte for a palette colour.
uint32_t colour_value(int red, int green, int blue, bool palette_colour = false);
QColor colour_of_value(uint32_t value);


class ColorMenuButton : public QWidget {
  Q_OBJECT

 public:
  enum Mode : int16_t { kTextColours = 0, kSpaceColours = 1, kAnyColour = 2 };

  // `number` is the control number sent in mode 2 when a colour was chosen.
  ColorMenuButton(int number, QWidget* parent = nullptr);

  uint32_t colour() const { return colour_; }
  void set_colour(uint32_t colour);
  Mode mode() const { return mode_; }
  void set_mode(Mode mode);
  // Mode 2: the custom colours the chooser starts with (the document's colour roles 7, 1, 0,
  // 2, 8, 5, 9 and 10); the rest of the chooser's custom colours are white.
  void set_custom_colours(const std::array<uint32_t, 8>& colours) { custom_colours_ = colours; }

  // The menu a click opens in modes 0 and 1; its actions carry 260 ("colorless") and 261..268.
  // The caller owns it.
  QMenu* make_colour_menu(QWidget* parent);

  // Called on a left click before the menu or chooser opens (the palette sets the mode here).
  std::function<void()> before_opening;

  QSize sizeHint() const override;

 signals:
  // A colour command (260..268) or, in mode 2, the button's own number.
  void command(int number);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int number_;
  uint32_t colour_ = 0;
  Mode mode_ = kTextColours;
  std::array<uint32_t, 8> custom_colours_{};
};

}  // namespace qm

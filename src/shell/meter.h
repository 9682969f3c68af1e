// The progress meter `MeterClass`: a value, a range (100 when made) and a mode (0 when made),
// with the window text as its label. The placard and other dialogs hold one. A left click on
// a meter whose mode is not 5 offers the label menu ("Texture", "System", "GDI", "User").
#pragma once

#include <QWidget>

class QMenu;

namespace qm {

class MeterClass : public QWidget {
  Q_OBJECT

 public:
  explicit MeterClass(QWidget* parent = nullptr);

  int value() const { return value_; }
  int range() const { return range_; }
  int mode() const { return mode_; }
  QString label() const { return windowTitle(); }

  // Each repaints (without erasing) only when the value changes. Values are 16-bit.
  void set_value(int value);
  void set_range(int range);
  void set_mode(int mode) { mode_ = static_cast<int16_t>(mode); }
  void set_label(const QString& label);

  // The label menu a left click opens at the click point (modes other than 5); its actions
  // carry the commands 1024 to 1027. The menu deletes itself when it closes.
  QMenu* open_label_menu(const QPoint& global_point);
  // A command of the label menu: the mode becomes 1 to 4 and the label the chosen word, then
  // the label is refreshed. Other numbers are ignored.
  void label_command(int command);
  // Brings the label up to the mode: mode 0 hides the meter, modes 1 to 4 show it with their
  // word; other modes keep the label they have.
  void refresh_label();

  // The mode given to the find dialog's meter: it has no label menu.
  static constexpr int kNoLabelMenuMode = 5;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int16_t value_ = 0;
  int16_t range_ = 100;
  int16_t mode_ = 0;
};

}  // namespace qm

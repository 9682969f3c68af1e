// The ribbon RULER_DIALOG of a text window in editing mode, and RibbonTarget: what the ribbon
// and the ruler need of the text pane they serve. The pane answers with the style of its
// selection and carries out the changes; the bars never touch the pane's text themselves.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "store/spaces.h"
#include "text/edit_model.h"
#include "text/text_area.h"

namespace qm {

// The text pane as the ribbon and the ruler see it. Justification, leading and margins
// belong to the pane and its window, not to characters, so they are never mixed.
class RibbonTarget {
 public:
  virtual ~RibbonTarget() = default;

  // The run at the selection's start and which parts vary across it (a face bit shows as on
  // only where every selected character has it).
  virtual SelectionStyle selection_style() const = 0;
  // Changes the selection's style (an empty selection: the style of the next typed text).
  virtual void apply_style(const StyleChange& change) = 0;

  virtual Justification justification() const = 0;
  // The pane stores a new justification and lays its text out again when it changed.
  virtual void set_justification(Justification justification) = 0;

  // Pixels added to every line's height, -2 to 7.
  virtual int leading() const = 0;
  virtual void set_leading(int leading) = 0;

  // The ruler's markers; set when a marker drag ends, after which the pane lays out again.
  virtual RulerMargins margins() const = 0;
  virtual void set_margins(const RulerMargins& margins) = 0;

  // The ribbon's narrow button: leave (or enter) editing mode.
  virtual void toggle_editing() = 0;
};

class ColorMenuButton;
class Document;

// The font families the font box offers: the scalable ones the system lists, in its order,
// leaving out private families and names the display set cannot hold.
QStringList scalable_font_faces();

// RULER_DIALOG: justification, size, face, colour and leading of the text being edited.
// Filled once when made (leading 0, size 12); show_style() puts the target's style into it,
// and each control applies its change to the target.
class Ribbon : public QWidget {
  Q_OBJECT

 public:
  Ribbon(Document& document, const QStringList& faces, QWidget* parent = nullptr);

  // The pane served; the ribbon shows its style at once. None: the controls change nothing.
  void set_target(RibbonTarget* target);
  // Shows the target's selection style, justification and leading. A control whose state
  // already matches is not touched; a mixed value shows blank (a face button off).
  void show_style();
  // 0 presses the left, 16 the centre and 32 the right justification button and releases the
  // other two; any other value changes nothing.
  void set_justification_buttons(int value);

  // A control's command (its number; the colour menu's 261 to 268) with its notification.
  void RIBBONPROC(int number, int notification);

  // The item data of the leading box's choice, 0 when none.
  int leading() const;
  QWidget* control(int number) const;
  ColorMenuButton* colour_button() const { return colour_; }

  // Told the status text of the control under the mouse, and "" when it leaves.
  std::function<void(const QString& text)> status;

  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fill(const QStringList& faces);
  void apply(const StyleChange& change);
  void show_face(const std::optional<int16_t>& font_number);

  Document& document_;
  RibbonTarget* target_ = nullptr;
  QWidget* bar_ = nullptr;
  ColorMenuButton* colour_ = nullptr;
};

}  // namespace qm

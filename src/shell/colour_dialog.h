// The colours dialog "COLOR_DLG": eight colour buttons over a colour set, the document's (from
// the document options, with "Reset") or the default set (from the preferences). Every change
// of a button is stored at once and the windows are repainted, so the dialog previews live;
// Cancel puts back the set it opened on.
#pragma once

#include "store/document_options.h"

#include <QDialog>
#include <functional>

namespace qm {

class ColorMenuButton;

// Dialog items: the labels carry these numbers, their colour buttons the number after.
inline constexpr int kColourHighlightLabel = 668;
inline constexpr int kColourFrameLabel = 666;
inline constexpr int kColourShadowLabel = 664;
inline constexpr int kColourTextLinkLabel = 672;
inline constexpr int kColourBackgroundLabel = 655;
inline constexpr int kColourLinkLabel = 670;
inline constexpr int kColourGuardLinkLabel = 674;
inline constexpr int kColourBodyLabel = 676;
inline constexpr int kColourResetButton = 3;

class ColourDialog : public QDialog {
  Q_OBJECT
 public:
  // Edits `colours` in place. `rebuild` runs after every change (the drawing resources are
  // made again and the windows repainted). With `defaults`, "Reset" is shown and copies them.
  ColourDialog(QWidget* owner, ColourSet& colours, const ColourSet* defaults, std::function<void()> rebuild);

  // The button of one of the eight shown roles, or nullptr.
  ColorMenuButton* button(ColourRole role) const;

  // OK: the buttons' colours are stored.
  void accept() override;
  // Cancel, Escape and the close box: the set is put back as it was on opening.
  void reject() override;

 private:
  void store_buttons();
  void show_colours();

  ColourSet& colours_;
  const ColourSet opened_;
  const ColourSet* defaults_;
  std::function<void()> rebuild_;
};

// A colour of a set as a colour button holds it (a palette colour), and back.
uint32_t colour_button_value(const Colour& colour);
Colour colour_from_button(uint32_t value);

// Runs the colours dialog modally; true when closed with OK.
bool run_colour_dialog(QWidget* owner, ColourSet& colours, const ColourSet* defaults, const std::function<void()>& rebuild);

}  // namespace qm

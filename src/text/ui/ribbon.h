// The ribbon RULER_DIALOG of a text window in editing mode, and RibbonTarget: what the ribbon
// and the ruler need of the text pane they serve. The pane answers with the style of its
// selection and carries out the changes; the bars never touch the pane's text themselves.
#pragma once

#include <cstdint>
#include <optional>

#include "store/keywords.h"
#include "store/spaces.h"
#include "text/text_area.h"

namespace qm {

// The style of the selection (the run at the caret for an empty one). A field is empty when
// the selection's runs disagree on it.
struct SelectionStyle {
  std::optional<int16_t> font_number;  // key of the document's font table
  std::optional<int16_t> size;         // points
  std::optional<Rgb> colour;           // the high byte of each of the run's components
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  bool operator==(const SelectionStyle&) const = default;
};

// One change of the selection's style, as the pane's apply-style takes it: each part left
// empty (or 0 for the face bits) changes nothing.
struct StyleChange {
  std::optional<int16_t> font_number;
  std::optional<int16_t> size;
  uint8_t face_set = 0;    // face bits (kFaceBold, kFaceItalic, kFaceUnderline) to set
  uint8_t face_clear = 0;  // face bits to clear
  std::optional<int> colour;  // text colour 0 to 7 (kNamedColours' text colours)
  bool operator==(const StyleChange&) const = default;
};

// The text pane as the ribbon and the ruler see it. Justification, leading and margins
// belong to the pane and its window, not to characters, so they are never mixed.
class RibbonTarget {
 public:
  virtual ~RibbonTarget() = default;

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

}  // namespace qm

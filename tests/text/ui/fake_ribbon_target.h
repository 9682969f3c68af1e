// A text pane as the ribbon and the ruler see it: it answers with a style set by the test and
// records every change asked of it.
#pragma once

#include <vector>

#include "text/ui/ribbon.h"

namespace qm::testing {

struct FakeRibbonTarget : RibbonTarget {
  SelectionStyle style;
  Justification shown_justification = Justification::Left;
  int shown_leading = 0;
  RulerMargins shown_margins;

  std::vector<StyleChange> applied;
  std::vector<Justification> justifications;
  std::vector<int> leadings;
  std::vector<RulerMargins> margins_set;
  int toggles = 0;

  SelectionStyle selection_style() const override { return style; }
  void apply_style(const StyleChange& change) override { applied.push_back(change); }
  Justification justification() const override { return shown_justification; }
  void set_justification(Justification j) override {
    justifications.push_back(j);
    shown_justification = j;
  }
  int leading() const override { return shown_leading; }
  void set_leading(int leading) override {
    leadings.push_back(leading);
    shown_leading = leading;
  }
  RulerMargins margins() const override { return shown_margins; }
  void set_margins(const RulerMargins& margins) override {
    margins_set.push_back(margins);
    shown_margins = margins;
  }
  void toggle_editing() override { ++toggles; }
};

}  // namespace qm::testing

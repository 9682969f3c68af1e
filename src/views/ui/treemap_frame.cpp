// The treemap's frame `TreeMapFrameClass`, its bar TREEMAPBAR and its opening: a treemap
// takes the rectangle it is given as it stands, focuses on the space itself and starts "Tall"
// with "Small" titles.
#include "views/ui/treemap_view.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include "commands/command_numbers.h"
#include "views/view_opening.h"

namespace qm {

namespace {

const BarTemplate& treemap_bar_template() {
  static const BarTemplate kTemplate{
      "TREEMAPBAR",
      288,
      18,
      {
          {"HButt", "343; ;BUTUP1:BUTUP2:BUTUP0", commands::kBroadenFocus, 2, 3, 12, 12},
          {"HButt", "333;Tall/;HR1:HR2:HR3:HR2", commands::kTreemapTall, 26, 4, 28, 10},
          {"HButt", "555;Wide;HR1:HR2:HR3:HR2", commands::kTreemapWide, 52, 4, 30, 10},
          {"HButt", "333;Small/;HR1:HR2:HR3:HR2", commands::kTreemapSmallTitles, 104, 4, 32, 10},
          {"HButt", "555;Large;HR1:HR2:HR3:HR2", commands::kTreemapLargeTitles, 136, 4, 30, 10},
          {"HButt", "343;;Butmap", commands::kNewMapView, 188, 2, 14, 14},
          {"HButt", "343;;BUTTRE", commands::kNewTreemapView, 204, 2, 14, 14},
          {"HButt", "343;;BUTOUTL", commands::kNewOutlineView, 220, 2, 14, 14},
          {"HButt", "343;;Butcht", commands::kNewChartView, 236, 2, 14, 14},
          {"HButt", "343;;BUTDOC", commands::kOpenTextWindow, 256, 2, 14, 14},
      },
  };
  return kTemplate;
}

constexpr BarHelp kHelp[] = {
    {commands::kBroadenFocus, "Broaden focus"},
    {commands::kTreemapTall, "Arrange treemap vertically"},
    {commands::kTreemapWide, "Arrange treemap horizontally"},
    {commands::kTreemapSmallTitles, "Small treemap titles"},
    {commands::kTreemapLargeTitles, "Large treemap titles"},
};

void press_button(ViewBar* bar, int number) {
  if (auto* button = qobject_cast<QAbstractButton*>(bar->control(number))) button->setChecked(true);
}

// The bar's four radio buttons are two groups, orientation and title size: all four are
// children of one bar, where the widget library would make them one group.
void group_radio_buttons(ViewBar* bar, std::initializer_list<int> numbers) {
  auto* group = new QButtonGroup(bar);
  for (int number : numbers) {
    if (auto* button = qobject_cast<QAbstractButton*>(bar->control(number))) {
      button->setAutoExclusive(false);
      group->addButton(button);
    }
  }
}

}  // namespace

TreeMapFrameClass::TreeMapFrameClass(ViewHost& host)
    : ViewFrame(host, ViewKind::kTreemap, QStringLiteral("TreeMapFrameClass")) {
  bar_ = new ViewBar(this, treemap_bar_template(), {kHelp, view_opening_help()});
  group_radio_buttons(bar_, {commands::kTreemapTall, commands::kTreemapWide});
  group_radio_buttons(bar_, {commands::kTreemapSmallTitles, commands::kTreemapLargeTitles});
  pane_ = new TreeMapClass(*this, host);
  set_parts(bar_, pane_);
  connect(bar_, &ViewBar::command, this, [this](int id) { pane_->view_command(id); });
  set_view_setting(kTreemapTitlesSmall);
}

void TreeMapFrameClass::set_title_size(int size) {
  set_view_setting(static_cast<int16_t>(size));
  press_button(bar_, size == kTreemapTitlesLarge ? commands::kTreemapLargeTitles : commands::kTreemapSmallTitles);
}

void TreeMapFrameClass::set_orientation(int orientation) {
  orientation_ = orientation;
  press_button(bar_, orientation == kTreemapOrientationWide ? commands::kTreemapWide : commands::kTreemapTall);
}

TreeMapFrameClass* as_treemap_view(QMdiSubWindow* window) {
  return window ? qobject_cast<TreeMapFrameClass*>(window->widget()) : nullptr;
}

ViewFrame* open_treemap_view(ViewHost& host, const ViewOpening& opening) {
  Document& doc = host.document();
  if (doc.spaces.count() <= 0) return nullptr;
  const ViewSpaces spaces = opening_spaces(ViewKind::kTreemap, doc.spaces, opening.space, host.current_space());
  auto* frame = new_frame_in_workspace<TreeMapFrameClass>(host, opening.rect, false);
  if (frame == nullptr) return nullptr;
  frame->set_focus(spaces.focus);
  // A view opened again from its record leaves the reading's history as it is.
  if (opening.reopening) frame->store_selected(spaces.selected);
  else frame->set_selected(spaces.selected);
  frame->show_and_activate();
  frame->pane()->view_command(commands::kTreemapTall);
  frame->pane()->view_command(commands::kTreemapSmallTitles);
  return frame;
}

}  // namespace qm

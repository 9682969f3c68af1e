// The chart view's frame `ChartFrameClass`, its bar CHARTBAR with the size list, and the
// opening of chart views: a new chart on a space, or a chart again from a window record.
#include "views/ui/chart_view.h"

#include <QComboBox>

#include "commands/command_numbers.h"
#include "views/view_opening.h"

namespace qm {

namespace {

namespace c = commands;

// Builds the chart window from a bar and a pane, and opens such windows. The bar's controls are
// described by a template and identified by command numbers; a command from the bar goes through
// the frame's connection to the pane, which reads the chosen size back from the bar's list.
// Opening depends on order: focus first, then showing, then layout, then the scroll position.
constexpr int kScaleLabel = 227;

const BarTemplate& chart_bar_template() {
  static const BarTemplate kTemplate{
      "CHARTBAR",
      316,
      25,
      {
          {"HButt", "343; ;BUTLOC1:BUTLOC2", c::kLocateSelected, 2, 5, 12, 12},
          {"HButt", "441; ;BUTUP1:BUTUP2", c::kSelectPrevious, 23, 2, 8, 8},
          {"HButt", "441; ;BUTLF1:BUTlf2", c::kSelectParent, 17, 8, 8, 8},
          {"HButt", "441; ;BUTRT1:BUTRT2", c::kSelectFirstChild, 28, 8, 9, 9},
          {"HButt", "441; ;BUTDN1:BUTDN2", c::kSelectNext, 23, 14, 8, 8},
          {"HStat", "Scale", kScaleLabel, 50, 6, 30, 9},
          {"HComb", "%80%ss%ni", c::kChartSize, 82, 4, 40, 12},
          {"HButt", "343;;Butmap", c::kNewMapView, 133, 4, 14, 14},
          {"HButt", "343;;BUTTRE", c::kNewTreemapView, 149, 4, 14, 14},
          {"HButt", "343;;BUTOUTL", c::kNewOutlineView, 165, 4, 14, 14},
          {"HButt", "343;;Butcht", c::kNewChartView, 181, 4, 14, 14},
          {"HButt", "343;;BUTDOC", c::kOpenTextWindow, 201, 4, 14, 14},
      },
  };
  return kTemplate;
}

constexpr BarHelp kChartBarHelp[] = {
    {c::kChartSize, "Change the scale of this view"},
};

}  // namespace

ChartBar::ChartBar(QWidget* parent) : ViewBar(parent, chart_bar_template(), {selection_help(), kChartBarHelp, view_opening_help()}) {
  QComboBox* list = size_list();
  for (std::size_t i = 0; i < kChartSizeNames.size(); ++i) {
    const std::string_view name = kChartSizeNames[i];
    // Each entry carries its index plus kChartSizeListFirst, and the pane subtracts that base to
    // get the size code. The order of the names therefore has to match the codes.
    append_entry(list, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
                 kChartSizeListFirst + static_cast<int>(i));
  }
  list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  list->setCurrentIndex(kNormalChartSize);
  // Comes after the list is filled, since the list's preferred width follows its entries.
  lay_out_controls();
}

QComboBox* ChartBar::size_list() const { return qobject_cast<QComboBox*>(control(c::kChartSize)); }

ChartFrameClass::ChartFrameClass(ViewHost& host) : ViewFrame(host, ViewKind::kChart, QStringLiteral("ChartFrameClass")) {
  bar_ = new ChartBar(this);
  pane_ = new ChartClass(*this, host);
  set_parts(bar_, pane_);
  // Has to agree with the entry the bar's constructor selects, or the list would show another size
  // than the chart has.
  set_view_setting(kNormalChartSize);
  // With the frame as context object, the connection ends when the frame is destroyed, so the
  // captured pointer is not used after that.
  connect(bar_, &ViewBar::command, this, [this](int id) { pane_->CHARTVIEWPROC(id); });
}

// Gives null for a null window and for a window that holds another kind of view, so callers can
// use it as a test.
ChartFrameClass* as_chart_view(QMdiSubWindow* window) {
  return window ? qobject_cast<ChartFrameClass*>(window->widget()) : nullptr;
}

// Returns null, opening nothing, for a document without spaces, and also when no frame could be
// made.
ViewFrame* open_chart_view(ViewHost& host, const ViewOpening& opening) {
  Document& doc = host.document();
  if (doc.spaces.count() <= 0) return nullptr;
  const ViewSpaces spaces = opening_spaces(ViewKind::kChart, doc.spaces, opening.space, host.current_space());
  auto* frame = new_frame_in_workspace<ChartFrameClass>(host, opening.rect, true);
  if (frame == nullptr) return nullptr;
  ChartClass* pane = frame->pane();
  if (opening.reopening) {
    // The record names the space the chart showed at its left edge; no visit is recorded.
    frame->set_focus(opening.space);
    frame->store_selected(opening.space);
  } else {
    frame->set_focus(spaces.focus);
  }
  // The window is shown before the layout because lay_out reads the viewport's size. The layout in
  // turn sets the scroll ranges, and a scroll bar cuts any position to its range, so the position
  // comes last.
  frame->show_and_activate();
  pane->lay_out();
  frame->restore_scroll_or_locate(opening, spaces.selected);
  pane->setFocus();
  return frame;
}

}  // namespace qm

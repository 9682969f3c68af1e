// The map view's bar MAPBAR, built by the widget library from its template: the controls'
// texts and places in dialog units of the 8-point "MS Sans Serif" base, each control sending
// its number as a command (the scale list when its selection changed). The face that stands in
// for "MS Sans Serif" may still be wider than it: a control whose words need more room than its
// place gives grows to its own size and moves the controls to its right along by as much, so
// that every label shows whole and the order stays.
#include "views/ui/map_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <algorithm>
#include <vector>

#include "commands/command_numbers.h"
#include "widgets/control_text.h"
#include "views/map_geometry.h"
#include "views/ui/view_frame.h"

namespace qm {

namespace {

// The label before the scale list; it sends nothing.
constexpr int kScaleLabel = 226;

const BarTemplate& map_bar_template() {
  static const BarTemplate kTemplate{
      "MAPBAR",
      324,
      18,
      {
          {"HButt", "343; ;BUTUP1:BUTUP2", commands::kBroadenFocus, 10, 3, 12, 12},
          {"HButt", "343; ;BUTLOC1:BUTLOC2", commands::kMapLocate, 24, 3, 12, 12},
          {"HButt", "333w;Show links;HC1:HC2:HC3:HC4", commands::kShowLinks, 43, 2, 46, 12},
          {"HButt", "333w;Show text;HC1:HC2:HC3:HC4", commands::kShowText, 94, 2, 43, 12},
          {"HStat", "Scale", kScaleLabel, 140, 4, 26, 10},
          {"HComb", "%120%ss%ni", commands::kMapScale, 167, 3, 40, 12},
          {"HButt", "343;;Butmap", commands::kNewMapView, 216, 2, 14, 14},
          {"HButt", "343;;BUTTRE", commands::kNewTreemapView, 232, 2, 14, 14},
          {"HButt", "343;;BUTOUTL", commands::kNewOutlineView, 248, 2, 14, 14},
          {"HButt", "343;;Butcht", commands::kNewChartView, 264, 2, 14, 14},
          {"HButt", "343;;BUTDOC", commands::kOpenTextWindow, 284, 2, 14, 14},
      },
  };
  return kTemplate;
}

// The help texts of the string table, shown in the status bar while the pointer is over them.
constexpr BarHelp kHelp[] = {
    {commands::kBroadenFocus, "Broaden focus"},
    {commands::kMapLocate, "Locate selected space"},
    {commands::kShowLinks, "Show or hide links"},
    {commands::kShowText, "Show or hide text in writing spaces"},
    {commands::kMapScale, "Change the scale of this view"},
};

}  // namespace

MapBar::MapBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MAPBAR"));
  controls_ = make_bar(map_bar_template(), this, [this](int number, int notification) {
    if (notification == kNotifyClicked || (number == commands::kMapScale && notification == kNotifySelectionChanged))
      emit command(number);
  });
  setFont(controls_->font());
  prepare_bar_controls(controls_, {kHelp, view_opening_help()});
  show_links_ = qobject_cast<QCheckBox*>(control(commands::kShowLinks));
  show_text_ = qobject_cast<QCheckBox*>(control(commands::kShowText));
  scale_list_ = qobject_cast<QComboBox*>(control(commands::kMapScale));
  for (const MapScaleEntry& scale : kMapScaleList)
    append_entry(scale_list_, QString::fromLatin1(scale.name.data(), static_cast<qsizetype>(scale.name.size())), scale.value);
  scale_list_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  scale_list_->setCurrentIndex(map_scale_position(kNormalMapScale));
  lay_out_controls();
}

void MapBar::lay_out_controls() {
  hint_ = lay_out_bar(map_bar_template(), controls_);
  controls_->resize(std::max(hint_.width(), width()), hint_.height());
  updateGeometry();
}

void MapBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (controls_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) lay_out_controls();
}

void MapBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (controls_) controls_->resize(std::max(hint_.width(), width()), hint_.height());
}

QWidget* MapBar::control(int id) const { return bar_control(controls_, id); }

std::vector<QWidget*> MapBar::controls() const {
  std::vector<QWidget*> all;
  for (const ControlTemplate& control : map_bar_template().controls) {
    if (QWidget* widget = this->control(control.number)) all.push_back(widget);
  }
  return all;
}

QSize MapBar::sizeHint() const { return hint_; }

}  // namespace qm

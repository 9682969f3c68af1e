// The help texts the four view bars show in the status bar while the pointer is over a
// control: every control that sends a command has its own text, the scale labels have none.
#include "views/ui/map_view_fixture.h"

#include "commands/command_numbers.h"
#include "views/ui/chart_view.h"
#include "views/ui/outline_view.h"
#include "views/ui/treemap_view.h"

#include <map>

namespace qm {
namespace {

namespace c = commands;

using HelpTexts = std::map<int, QString>;

// The help of every control of a bar, by its number; empty where it has none.
HelpTexts help_of(const std::vector<QWidget*>& controls) {
  // A control without the property yields an invalid variant, which turns into an empty string, so
  // it still gets an entry. Controls sharing a number would share one entry, with the last one's
  // text.
  HelpTexts texts;
  for (QWidget* control : controls) texts[control_number(control)] = control->property("help").toString();
  return texts;
}

// Wanted on all four bars, so a changed text here affects every row below.
const HelpTexts kOpening = {
    {c::kNewMapView, "Open a map view"},          {c::kNewTreemapView, "Open a treemap view"},
    {c::kNewOutlineView, "Open an outline view"}, {c::kNewChartView, "Open a chart view"},
    {c::kOpenTextWindow, "Open a text window"},
};
// Wanted only on the chart and outline bars; the treemap and map rows leave it out.
const HelpTexts kSelection = {
    {c::kLocateSelected, "Locate selected writing space"},
    {c::kSelectPrevious, "Select previous writing space"},
    {c::kSelectParent, "Select writing space that contains this space"},
    {c::kSelectFirstChild, "Select first writing space inside this space"},
    {c::kSelectNext, "Select next writing space"},
};

// insert keeps an entry that is already there, so a number found in two parts takes its text from
// the earlier part.
HelpTexts joined(std::initializer_list<HelpTexts> parts) {
  HelpTexts all;
  for (const HelpTexts& part : parts) all.insert(part.begin(), part.end());
  return all;
}

using ViewBarHelpTest = MapViewTest;

// All four views are opened on the root side by side in the same host, and each bar is compared as
// a whole.
TEST_F(ViewBarHelpTest, EveryBarGivesEachCommandItsHelpAndTheScaleLabelNone) {
  ViewOpening opening;
  opening.space = root();
  opening.rect = QRect(0, 0, 800, 600);
  auto* chart = static_cast<ChartFrameClass*>(open_chart_view(*host, opening));
  auto* outline = static_cast<OutlineFrameClass*>(open_outline_view(*host, opening));
  auto* treemap = static_cast<TreeMapFrameClass*>(open_treemap_view(*host, opening));
  MapFrameClass* map = open_map(root());
  // The static casts pass a null through, so all four frames are checked before their bars are
  // touched.
  ASSERT_TRUE(chart && outline && treemap && map);
  struct Row {
    const char* bar;
    HelpTexts shown;
    HelpTexts wanted;
  };
  const Row rows[] = {
      {"chart", help_of(chart->bar()->controls()),
       joined({kSelection, kOpening, {{c::kChartSize, "Change the scale of this view"}, {227, ""}}})},
      {"outline", help_of(outline->bar()->controls()),
       joined({kSelection, kOpening, {{c::kShowText, "Show or hide text in writing spaces"}}})},
      {"treemap", help_of(treemap->bar()->controls()),
       joined({kOpening,
               {{c::kBroadenFocus, "Broaden focus"},
                {c::kTreemapTall, "Arrange treemap vertically"},
                {c::kTreemapWide, "Arrange treemap horizontally"},
                {c::kTreemapSmallTitles, "Small treemap titles"},
                {c::kTreemapLargeTitles, "Large treemap titles"}}})},
      {"map", help_of(map->bar()->controls()),
       joined({kOpening,
               {{c::kBroadenFocus, "Broaden focus"},
                {c::kMapLocate, "Locate selected space"},
                {c::kShowLinks, "Show or hide links"},
                {c::kShowText, "Show or hide text in writing spaces"},
                {c::kMapScale, "Change the scale of this view"},
                {226, ""}}})},
  };
  // Comparing whole maps also catches a control that is missing or one too many. The scale labels
  // 227 and 226 are therefore listed with an empty text: they must be present and have no help.
  for (const Row& row : rows) EXPECT_EQ(row.shown, row.wanted) << row.bar;
}

}  // namespace
}  // namespace qm

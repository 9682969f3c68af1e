// Which numbers of the colour range are colour commands: the named commands that happen to lie
// between 260 and 8999 are not.
#include "commands/command_numbers.h"

#include <algorithm>
#include <array>

namespace qm::commands {

namespace {

// The named commands inside 260..8999, sorted.
constexpr std::array kNamedInColourRange{
    kCreateTool, kNoteTool, kNavigateTool, kNewTreemapView, kNewMapView, kDocumentStatus,
    kSelectionTool, kLinkTool, kTunnelTool, kColourTool, kToolPalette, kNewChartView,
    kSpaceStatus, kTile, kCascade, kMapCleanUp, kStatusBar, kUndo, kRedo, kRoadmap,
    kMeterTexture, kMeterTexture + 1, kMeterTexture + 2, kMeterUser, kDestroyWindowMessage,
};

}  // namespace

bool is_colour_command(int number) {
  if (number < kColourless || number > kLastColourCommand) return false;
  if (number <= kLastNamedColour) return true;
  return std::find(kNamedInColourRange.begin(), kNamedInColourRange.end(), number) ==
         kNamedInColourRange.end();
}

int colour_index(int number) { return number - kFirstColour; }

}  // namespace qm::commands

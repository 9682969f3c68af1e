// The rows of "Shortcuts" in the table's order.
#include "commands/accelerators.h"

#include <array>

#include "commands/command_numbers.h"

namespace qm::commands {

namespace {

// The size is spelled out, so adding a row means raising 21: a surplus row fails to compile, while
// a size left too large adds rows with empty keys and command 0.
constexpr std::array<Accelerator, 21> kShortcuts{{
    {"Ctrl+A", kSelectAll},
    {"Ctrl+C", kCopy},
    {"Ctrl+Ins", kCopy},
    {"Ctrl+E", kEditMode},
    {"Ctrl+F", kFindText},
    {"Ctrl+L", kControlStrip},
    {"Ctrl+O", kOpen},
    {"Ctrl+S", kSave},
    {"Ctrl+T", kToolPalette},
    {"Ctrl+V", kPaste},
    {"Shift+Ins", kPaste},
    {"Ctrl+X", kCut},
    {"Shift+Del", kCut},
    {"F1", kAbout},
    {"F2", kBrowseLinks},
    {"Shift+F2", kRoadmap},
    {"F3", kHistory},
    {"F9", kLocate},
    {"F10", kNewMapView},
    {"F11", kNewChartView},
    {"F12", kNewTextWindow},
}};

}  // namespace

// The span points into the constant table, so it stays valid until the program ends.
std::span<const Accelerator> shortcuts() { return kShortcuts; }

}  // namespace qm::commands

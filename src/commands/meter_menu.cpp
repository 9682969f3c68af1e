// The label menu's items and the modes they set: item k (from 0) is command 1024 + k and
// mode k + 1.
#include "commands/meter_menu.h"

#include <array>

#include "commands/command_numbers.h"

namespace qm::commands {

namespace {

constexpr std::array<MeterLabelItem, 4> kItems{{
    {kMeterTexture, "Texture"},
    {kMeterTexture + 1, "System"},
    {kMeterTexture + 2, "GDI"},
    {kMeterUser, "User"},
}};
static_assert(kMeterTexture + 3 == kMeterUser);

constexpr int kFindDialogMeterMode = 5;

}  // namespace

std::span<const MeterLabelItem> meter_label_menu() { return kItems; }

bool meter_offers_label_menu(int mode) { return mode != kFindDialogMeterMode; }

std::optional<int> meter_mode_of_command(int command) {
  if (command < kMeterTexture || command > kMeterUser) return std::nullopt;
  return command - kMeterTexture + 1;
}

std::optional<std::string_view> meter_label_of_mode(int mode) {
  if (mode < 1 || mode > static_cast<int>(kItems.size())) return std::nullopt;
  return kItems[static_cast<std::size_t>(mode - 1)].word;
}

}  // namespace qm::commands

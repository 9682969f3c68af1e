// The meter's label menu: a left click on a meter offers "Texture", "System", "GDI" and "User"
// (commands 1024 to 1027); the choice sets the meter's mode to 1 to 4 and its label to the
// word. Mode 0, a new meter's, has no word: refreshing its label hides it. The find dialog's
// meter has mode 5 and no menu.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace qm::commands {

struct MeterLabelItem {
  int command;
  std::string_view word;
};

// The menu's four items in order.
std::span<const MeterLabelItem> meter_label_menu();

// Whether a click on a meter in this mode opens the menu (every mode but 5).
bool meter_offers_label_menu(int mode);

// The mode a menu command sets (1 to 4); nullopt for a number outside 1024..1027.
std::optional<int> meter_mode_of_command(int command);

// The label of a mode: its word for 1 to 4; nullopt for every other mode (mode 0 hides the
// meter when its label is refreshed; other modes keep the label they have).
std::optional<std::string_view> meter_label_of_mode(int mode);

// True for the mode whose label refresh hides the meter.
inline bool meter_hidden_by_refresh(int mode) { return mode == 0; }

}  // namespace qm::commands

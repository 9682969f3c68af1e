// The accelerator table "Shortcuts": keys that send a command to the frame whichever window
// has the focus.
#pragma once

#include <span>
#include <string_view>

namespace qm::commands {

struct Accelerator {
  std::string_view keys;  // portable key text: "Ctrl+A", "Shift+Insert", "F12"
  int command;
};

// Every row of "Shortcuts"; a command with two key combinations has two rows.
std::span<const Accelerator> shortcuts();

}  // namespace qm::commands

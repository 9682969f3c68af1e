// The string table entries shown in the status bar for the control under the mouse, and the
// hints the views put there for the writing space under the mouse.
#pragma once

#include <string>
#include <string_view>

namespace qm::commands {

// The string-table entry of a control number (numbers from 100 up); empty when there is none,
// which clears the status text.
std::string_view tool_tip(int control);

enum class ViewHint : int8_t {
  kOpenTextWindow,  // "%s: Double-click to open text window"
  kFocusInside,     // "%s: Double-click to focus inside this space"
  kViewLinks,       // "%s: Click to view links"
  kTitle,           // "%s"
};

// The status text of a view hint with the writing space's title (display set).
std::string view_hint(ViewHint hint, std::string_view title);

}  // namespace qm::commands

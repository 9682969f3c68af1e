// What qmw prints: every line is UTF-8, and the control characters in it (C0 but the tab, DEL
// and C1, which a terminal would take as commands) are shown as escapes such as "\x1b", so no
// title, name or message can retitle or reprogram the terminal it is printed on. JSON output
// does not go through here: its encoder escapes controls and keeps the exact text.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// Display-set text (alert lines, titles) as a terminal line.
std::string terminal_text(std::string_view display);
// Text that should be UTF-8 (names and messages read from outside files) as a terminal line;
// when it is not well-formed UTF-8 its bytes are shown as Windows-1252 characters, as the
// readers of those files take them.
std::string terminal_text_from_utf8(std::string_view text);

}  // namespace qm

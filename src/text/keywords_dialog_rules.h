// What the keywords dialog decides without a window: the shortcut that turns selected text
// into a keyword of a space, the rows of an exported keyword list, and where the dialog goes
// when it has no remembered place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/document.h"

namespace qm {

// The longest keyword name.
inline constexpr std::size_t kKeywordNameLength = 25;

// The shortcut of a text window in editing mode: the selected text (display set), cut to the
// longest name, is looked up ignoring letter case; "Create keyword <%s>?" or "Assign keyword
// <%s>?" is asked and Yes makes or assigns it for the space. True when that was done; false
// (the dialog opens instead) for an empty selection, one that holds a line end or a tab, a
// No, or a bad index.
bool keyword_from_selection(Document& document, int16_t space, std::string_view selected);

// The exported keyword list: one line "name<TAB>count<LF>" per keyword in keyword order, the
// name in the display set, the count the number of spaces that carry it.
std::string keyword_list_text(const KeywordTable& keywords);

struct DialogPlace {
  int x = 0;
  int y = 0;
};
struct PlaceRect {
  int left = 0, top = 0, width = 0, height = 0;
};
// The dialog's place in the workspace beside the active window: at the workspace's right edge
// when there is as much room right of the window as left of it, else at its left edge; its
// top at the window's bottom, or at the window's top when it would not fit below, or at the
// workspace's top when it fits neither way. Without an active window, the workspace's corner.
DialogPlace keywords_dialog_place(int workspace_width, int workspace_height, const PlaceRect* active,
                                  int dialog_width, int dialog_height);

}  // namespace qm

// Cut (196), Copy (197) and Paste (198): with a current structure view they act on writing
// spaces (the selected space and everything inside it), otherwise on the active text window's
// text, through the desktop clipboard and its private formats.
#pragma once

#include <cstdint>

#include "text/clipboard_formats.h"

namespace qm {

class QuillmarchMDIFrame;
class QuillmarchClass;

// Runs one of the three commands on the frame's command target.
void clipboard_command(QuillmarchMDIFrame& frame, int number);

// The range a text copy takes: the selection in editing mode, the whole text in reading mode.
struct CopyRange {
  int32_t start = 0;
  int32_t end = 0;
};
CopyRange copy_range(const TextPaneState& pane);

// The status bar's words for pasted text that held characters the display set cannot hold.
std::string unmapped_paste_message(int unmapped);

}  // namespace qm

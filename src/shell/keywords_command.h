// "&Keywords..." (237): for the current writing space, the shortcut of an editing text
// window's selection, else the keywords dialog.
#pragma once

namespace qm {

class QuillmarchMDIFrame;

void keywords_command(QuillmarchMDIFrame& frame);

}  // namespace qm

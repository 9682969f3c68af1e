// "Export...": the export dialog on the current writing space, its file dialogs answered by
// the frame's choose_file.
#pragma once

#include "shell/frame.h"

namespace qm {

void export_command(QuillmarchMDIFrame& frame);
// The HTML export options of the document (the document options' "HTML Export..." button).
void html_export_options_command(QuillmarchMDIFrame& frame, QWidget* owner);

}  // namespace qm

// The walks over the workspace's windows, under the names the rest of the system knows them
// by. Each visits the workspace's windows from the front one back and skips the tool palette
// (CLOSE_MDI_WINDOWS skips nothing, but the palette is gone by then). Recording in that order
// is what makes the front window come back in front: loading reopens the last record first.
#pragma once

#include <cstdint>
#include <vector>

#include "files/document_records.h"

class QMdiSubWindow;

namespace qm {

class QuillmarchMDIFrame;

// The workspace windows other than the tool palette, front to back.
std::vector<QMdiSubWindow*> workspace_windows(const QuillmarchMDIFrame& frame);

// Sends every workspace window a close request.
void CLOSE_MDI_WINDOWS(QuillmarchMDIFrame& frame);
// Invalidates every workspace window (the palette changed).
void UPDATE_PALETTES(QuillmarchMDIFrame& frame);
// Invalidates every recorded structure view (the document options changed).
void UPDATE_VIEWS(QuillmarchMDIFrame& frame);
// The number of workspace windows.
int WINCOUNTER(const QuillmarchMDIFrame& frame);
// One record per counted window: each window whose do-not-record word is 0 gives its record,
// front to back; the records of skipped windows stay zero-filled at the end, so the
// result always holds WINCOUNTER records.
std::vector<WindowRecord> WINRECORDER(QuillmarchMDIFrame& frame);
// Re-titles every window showing the space.
void WINNAMER(QuillmarchMDIFrame& frame, int16_t space);
// Closes every window showing the space or a space inside it.
void WINCLOSER(QuillmarchMDIFrame& frame, int16_t space);

}  // namespace qm

// Start-up of the desktop program: preferences, the frame window, the document named on the
// command line or a new one, and the message loop.
#pragma once

#include <QSize>

class QApplication;

namespace qm {

class FrameViewHost;
class QuillmarchMDIFrame;

// Joins the frame to the structure views: the host they ask and the openers the file
// commands call (a map view on a space; a recorded map view after loading). The host must
// outlive the frame's use of it.
void join_views(QuillmarchMDIFrame& frame, FrameViewHost& host);

// Joins the frame to the text windows: link following's moves are carried out in them, and
// recorded text windows reopen after loading. The host must outlive the frame's use of it.
void join_text_windows(QuillmarchMDIFrame& frame, FrameViewHost& host);

// The frame's first size on a screen of the given width: 700 pixels wide (the full width of a
// narrower screen) and 480 high.
QSize initial_frame_size(int screen_width);

// Runs the program until its frame closes; gives the process's exit status.
int run_quillmarch(QApplication& application);

}  // namespace qm

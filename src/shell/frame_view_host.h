// The frame as the host of the structure views: what a map (and later the other views) asks
// of the desktop, answered from the frame's state, its palette hooks and its window walks.
// Start-up makes one and hands it to the frame (QuillmarchMDIFrame::set_view_host).
#pragma once

#include "navigation/reading.h"
#include "shell/frame.h"
#include "views/ui/map_view.h"

namespace qm {

class FrameViewHost : public ViewHost {
 public:
  // The host keeps a reference to the frame, which outlives it.
  explicit FrameViewHost(QuillmarchMDIFrame& frame) : frame_(frame) {}

  Document& document() override { return frame_.document(); }
  Reading& reading() override { return frame_.reading(); }
  QMdiArea* workspace() override { return frame_.workspace(); }
  int16_t current_space() override;
  // The palette's create tool is checked.
  bool create_tool_current() override;
  // Text windows come with their own module: nothing opens yet.
  void open_text_window(int16_t) override {}
  // Map views (303) when the document allows views; the other kinds come later.
  void open_view(int command, int16_t space) override;
  void show_status(const QString& text) override { frame_.set_status_text(text); }
  void release_link_tool() override;
  void show_colour(std::optional<int> colour) override;
  bool tunnel_contains(const QPoint& global_point) override;
  int16_t text_window_space(QMdiSubWindow* window) override;
  QMdiSubWindow* add_window(QWidget* view_frame) override;
  void view_closed(QMdiSubWindow* window) override { frame_.window_closing(window); }
  void space_retitled(int16_t space) override;
  // Deleting a space comes with the structure-editing commands: nothing yet.
  void delete_current_space() override {}

 private:
  QuillmarchMDIFrame& frame_;
};

// Opens a map view with the frame's host (nothing in a bare frame without one).
QMdiSubWindow* open_map_view(QuillmarchMDIFrame& frame, int16_t space);

}  // namespace qm

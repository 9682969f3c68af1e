// The frame as the host of the structure views and the text windows: what a map (and later
// the other views) or a text window asks of the desktop, answered from the frame's state, its
// palette hooks and its window walks. Start-up makes one and hands it to the frame
// (QuillmarchMDIFrame::set_view_host).
#pragma once

#include "navigation/reading.h"
#include "shell/frame.h"
#include "text/ui/page_sound.h"
#include "text/ui/text_window.h"
#include "views/ui/map_view.h"

namespace qm {

class FrameViewHost : public ViewHost, public TextWindowHost {
 public:
  // The host keeps a reference to the frame, which outlives it.
  explicit FrameViewHost(QuillmarchMDIFrame& frame) : frame_(frame) {}

  Document& document() override { return frame_.document(); }
  Reading& reading() override { return frame_.reading(); }
  QMdiArea* workspace() override { return frame_.workspace(); }
  int16_t current_space() override;
  // The palette's create tool is checked.
  bool create_tool_current() override;
  // Goes to the space as link following does: the window showing it comes forward, else a
  // new one opens.
  void open_text_window(int16_t space) override;
  // Map views (303) when the document allows views; charts (501), treemaps (302) and
  // outlines (220), whose commands each view's bar has already checked against VIEWS.
  void open_view(int command, int16_t space) override;
  void show_status(const QString& text) override { frame_.set_status_text(text); }
  void release_link_tool() override;
  void show_colour(std::optional<int> colour) override;
  bool tunnel_contains(const QPoint& global_point) override;
  int16_t text_window_space(QMdiSubWindow* window) override;
  QMdiSubWindow* add_window(QWidget* view_frame) override;
  void view_closed(QMdiSubWindow* window) override { frame_.window_closing(window); }
  void space_retitled(int16_t space) override;
  // The print dialog of the printing service, without page numbers.
  std::unique_ptr<PrintPage> printer() override;
  // The Delete command on the current space, with the delete dialog when it has children.
  void delete_current_space() override;
  // The roadmap of the space; a centre chosen with "Locate" is located in the current view.
  void roadmap(int16_t space) override;

  // TextWindowHost
  void command(int number) override { frame_.command(number); }
  std::vector<QMdiSubWindow*> text_windows() override { return frame_.text_windows(); }
  bool enter_text_window(QMdiSubWindow* window) override { return frame_.add_text_window(window); }
  void text_window_closing(QMdiSubWindow* window) override { frame_.window_closing(window); }
  QMdiSubWindow* active_text_window() override { return frame_.active_text_window(); }
  // Through the frame's hook, so that a test may watch the moves.
  void carry_out(const Move& move) override;
  void complete_tunnel_at(QWidget* owner, int16_t destination) override;
  PageSounds* page_sounds() override { return &page_sounds_; }
  Printing* printing() override;
  void drop_dragged_link(QWidget* owner, const DraggedLink& link, const QPoint& global) override;

 private:
  QuillmarchMDIFrame& frame_;
  PageSounds page_sounds_;
};

// Opens a map view with the frame's host (nothing in a bare frame without one).
QMdiSubWindow* open_map_view(QuillmarchMDIFrame& frame, int16_t space);

}  // namespace qm

// Each answer reads the frame or its tool palette, or passes the request on to the window
// walks, so that the views never hold the frame's state themselves.
#include "shell/frame_view_host.h"

#include <QToolButton>

#include "commands/command_numbers.h"
#include "shell/print_service.h"
#include "shell/delete_commands.h"
#include "shell/navigation_commands.h"
#include "shell/tool_palette.h"
#include "shell/window_walks.h"
#include "store/keywords.h"
#include "views/ui/view_frame.h"

namespace qm {

int16_t FrameViewHost::current_space() { return commands::current_writing_space(frame_.target_state()); }

// Nothing opens without a loaded document. The views option is tested here for maps alone; other
// commands go on with the space packed into a ViewOpening.
void FrameViewHost::open_view(int command, int16_t space) {
  if (!frame_.document_loaded()) return;
  if (command == commands::kNewMapView) {
    if (frame_.document().options.views) open_map_view(*this, space);
    return;
  }
  ViewOpening opening;
  opening.space = space;
  open_view_of_command(*this, command, opening);
}

void FrameViewHost::open_text_window(int16_t space) {
  if (!frame_.document_loaded()) return;
  // Link following works on the spaces of the listed windows, not on window pointers; the move it
  // answers goes through the frame's hook.
  LinkFollowing following(frame_.document(), frame_.reading());
  carry_out(following.go_to(frame_.text_window_spaces(), -1, space));
}

void FrameViewHost::carry_out(const Move& move) {
  // Without a hook, as in a bare frame, the move is dropped.
  if (frame_.carry_out_move) frame_.carry_out_move(frame_, move);
}

void FrameViewHost::complete_tunnel_at(QWidget* owner, int16_t destination) {
  // A copy, so the anchor passed below stays valid even if the document's tunnel changes during
  // the call. The stored source is turned into a space index first.
  const std::optional<StoredLink> tunnel = frame_.document().tunnel;
  if (!tunnel) return;
  make_carried_link(*this, owner, frame_.document().spaces.index_of(tunnel->source), tunnel->anchor, destination);
}

bool FrameViewHost::create_tool_current() { return tool_mode_of(frame_) == 1; }

void FrameViewHost::release_link_tool() {
  // Both the palette and its button may be absent; then there is nothing to release.
  if (TOOLBARX* palette = tool_palette_of(frame_)) {
    if (QToolButton* link_tool = palette->tool_button(commands::kLinkTool)) link_tool->setChecked(false);
  }
}

void FrameViewHost::show_colour(std::optional<int> colour) {
  TOOLBARX* palette = tool_palette_of(frame_);
  if (palette == nullptr || palette->colour_button() == nullptr) return;
  // An empty colour or one outside the table, such as -1, takes the grey branch; the range test
  // must come before the lookup.
  if (colour && *colour >= 0 && *colour < static_cast<int>(kNamedColours.size())) {
    const Rgb rgb = colour_rgb(*colour);
    palette->colour_button()->set_colour(colour_value(rgb.r, rgb.g, rgb.b));
  } else {
    // The neutral value: the button face grey.
    palette->colour_button()->set_colour(colour_value(192, 192, 192));
  }
}

bool FrameViewHost::tunnel_contains(const QPoint& global_point) {
  TOOLBARX* palette = tool_palette_of(frame_);
  QToolButton* tunnel = palette != nullptr ? palette->tool_button(commands::kTunnelTool) : nullptr;
  // A hidden button keeps its rectangle, so visibility is tested as well.
  if (tunnel == nullptr || !tunnel->isVisible()) return false;
  // rect() starts at 0,0, so the point is first mapped into the button: with the button at 300,40
  // the global point 310,50 becomes 10,10.
  return tunnel->rect().contains(tunnel->mapFromGlobal(global_point));
}

int16_t FrameViewHost::text_window_space(QMdiSubWindow* window) {
  WorkspacePane* pane = pane_of(window);
  // Views and windows without a pane answer -1, so a caller can tell them from text windows.
  if (pane == nullptr || pane->view_kind() != commands::ViewKind::kTextWindow) return -1;
  return pane->shown_space();
}

QMdiSubWindow* FrameViewHost::add_window(QWidget* view_frame) {
  // addSubWindow does not show the window; that is left to the caller, unlike the frame's
  // add_workspace_window.
  return frame_.workspace()->addSubWindow(view_frame);
}

std::unique_ptr<PrintPage> FrameViewHost::printer() {
  return frame_.print_service().choose_printer(frame_.workspace(), 0);
}

// The service belongs to the frame: callers must not delete it or keep it longer than the frame.
Printing* FrameViewHost::printing() { return &frame_.print_service(); }
void FrameViewHost::delete_current_space() { delete_space_command(frame_, current_space()); }

void FrameViewHost::roadmap(int16_t space) { roadmap_command(frame_, space); }

void FrameViewHost::space_retitled(int16_t space) { WINNAMER(frame_, space); }

// Has the shape of the frame's open_map_view hook. The call inside passes a ViewHost and so picks
// the other overload, not this function again; nullptr means no host or no map.
QMdiSubWindow* open_map_view(QuillmarchMDIFrame& frame, int16_t space) {
  ViewHost* host = frame.view_host();
  if (!host) return nullptr;
  MapFrameClass* map = open_map_view(*host, space);
  return map ? map->window() : nullptr;
}

}  // namespace qm

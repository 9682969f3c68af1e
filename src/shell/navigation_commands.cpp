// Each command reads the frame's current view and active text window at the moment it acts:
// the dialogs it runs may change which windows exist, so nothing is carried across them.
#include "shell/navigation_commands.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "commands/command_target.h"
#include "navigation/find.h"
#include "navigation/ui/find_dialog.h"
#include "navigation/ui/locate_box.h"
#include "navigation/ui/roadmap_dialog.h"
#include "shell/frame.h"
#include "shell/window_walks.h"
#include "text/ui/text_window.h"

namespace qm {

namespace {

// The active text window goes to the space (one opens when there is none).
void text_window_goes_to(QuillmarchMDIFrame& frame, int16_t space) {
  if (!frame.carry_out_move) return;
  LinkFollowing following(frame.document(), frame.reading());
  frame.carry_out_move(frame, following.go_to(frame.text_window_spaces(), frame.active_text_window_position(), space));
}

// The grey frame around the first hit in the active text window, brought into view.
void frame_first_hit(QuillmarchMDIFrame& frame, int16_t space, const std::string& query, bool ignore_case) {
  BookFrameClass* text = as_text_window(frame.active_text_window());
  if (text == nullptr || text->shown_space() != space) return;
  const std::optional<FindHit> hit = find_in_space(frame.document(), space, query, ignore_case);
  if (!hit) return;
  QuillmarchClass* pane = text->pane();
  pane->show_position(hit->start);
  const std::optional<PaneRect> place = hit_frame_rect(pane->text_layout(), pane->first_visible_line(), *hit);
  if (!place) return;
  new HitFrame(pane->viewport(), QRect(place->left, place->top, place->width(), place->bottom - place->top));
}

}  // namespace

void go_to_located_space(QuillmarchMDIFrame& frame, int16_t space) {
  if (!frame.document().spaces.valid(space)) return;
  if (QMdiSubWindow* view = frame.current_view(); view != nullptr && frame.locate_in_view) {
    frame.locate_in_view(view, space);
    return;
  }
  text_window_goes_to(frame, space);
}

void locate_command(QuillmarchMDIFrame& frame, const LocateAsk& ask) {
  if (!frame.document_loaded()) return;
  const int16_t chosen = ask(&frame, frame.document());
  go_to_located_space(frame, chosen);
}

void locate_command(QuillmarchMDIFrame& frame) { locate_command(frame, run_locate_box); }

void roadmap_command(QuillmarchMDIFrame& frame, int16_t space, const RoadmapAsk& ask) {
  const SpaceStore& spaces = frame.document().spaces;
  if (!frame.document_loaded() || !spaces.valid(space) || spaces.is_root(space)) return;
  const int16_t located = ask(&frame, frame.document(), space);
  go_to_located_space(frame, located);
}

void roadmap_command(QuillmarchMDIFrame& frame, int16_t space) { roadmap_command(frame, space, run_roadmap); }

FindDialog* find_dialog(QuillmarchMDIFrame& frame) {
  for (FindDialog* dialog : frame.findChildren<FindDialog*>()) {
    if (!dialog->ended()) return dialog;
  }
  return nullptr;
}

void find_text_command(QuillmarchMDIFrame& frame) {
  if (FindDialog* open = find_dialog(frame)) {
    open->show();
    open->raise();
    open->activateWindow();
    return;
  }
  if (!frame.document_loaded() || WINCOUNTER(frame) == 0) return;
  auto* dialog = new FindDialog(&frame, frame.document(), frame.reading());
  QuillmarchMDIFrame* owner = &frame;
  dialog->end_dialog = [owner](QWidget* ended) { owner->destroy_later(ended); };
  dialog->space_chosen = [owner](int16_t space, const std::string& query, bool ignore_case) {
    show_found_space(*owner, space, query, ignore_case);
  };
  // It ends with the document.
  QObject::connect(&frame, &QuillmarchMDIFrame::document_state_changed, dialog, [dialog, owner] {
    if (!owner->document_loaded()) dialog->end();
  });
  dialog->show();
  dialog->query_field()->setFocus();
}

void show_found_space(QuillmarchMDIFrame& frame, int16_t space, const std::string& query, bool ignore_case) {
  if (!frame.document().spaces.valid(space)) return;
  QMdiSubWindow* view = frame.current_view();
  if (view != nullptr && frame.locate_in_view) frame.locate_in_view(view, space);
  // Without a current view the active text window shows it; so it does when another window
  // than the active text window is the active one.
  QMdiSubWindow* text = frame.active_text_window();
  const bool text_window_behind = text != nullptr && frame.workspace()->activeSubWindow() != text;
  if (view == nullptr || text_window_behind) text_window_goes_to(frame, space);
  frame_first_hit(frame, space, query, ignore_case);
}

}  // namespace qm

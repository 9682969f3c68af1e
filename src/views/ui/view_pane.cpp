// What the inner panes of the chart, outline and treemap do alike: the shared commands of the
// context menu and the bars, the colour commands, rename, follow from the selection and Back,
// the click that only activates, the context menu itself, and the link tool with its release
// over this view, another view, a text window or the palette's tunnel tool.
#include "views/ui/view_frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include "commands/command_numbers.h"
#include "store/structure_edits.h"
#include "widgets/display_text.h"
#include "views/selection_follow.h"
#include "views/space_colours.h"
#include "views/view_opening.h"
#include "views/view_selection.h"
#include "views/ui/screen_line.h"

namespace qm {

// Carries out the commands, keys and mouse gestures that the structure panes have in common,
// against a host that owns the dialogs, text windows and palette. A context menu records the space
// it opened on, and the command chosen then acts on that record, while keys and some bar commands
// act on the frame's selection. A link is drawn in three steps, start, follow and end, sharing the
// rubber line and the source space. Its end looks for the tunnel tool first, then the window under
// the pointer, and hands the link to the pane found there. Rectangles of spaces are in content
// coordinates, so the scroll position is subtracted or added at each crossing to the viewport.
QMdiSubWindow* workspace_window_at(QMdiArea* workspace, const QPoint& global) {
  if (!workspace) return nullptr;
  const QPoint inside = workspace->viewport()->mapFromGlobal(global);
  if (!workspace->viewport()->rect().contains(inside)) return nullptr;
  // The palette floats over the windows: a release over it, away from its tunnel tool, ends
  // the operation.
  bool over_palette = false;
  for_each_tunnel_holder(workspace, [&](QWidget& palette, TunnelHolder&) {
    if (palette.isVisible() && palette.rect().contains(palette.mapFromGlobal(global))) over_palette = true;
  });
  if (over_palette) return nullptr;
  const QList<QMdiSubWindow*> windows = workspace->subWindowList(QMdiArea::StackingOrder);
  // Stacking order lists the topmost window last, so walking backwards finds the window the user
  // sees where several overlap.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    QMdiSubWindow* window = *it;
    if (window->isVisible() && window->rect().contains(window->mapFromGlobal(global))) return window;
  }
  return nullptr;
}

// Returns -1 when there is nothing to follow or the chooser gives no link; a single destination is
// returned without asking.
int16_t followed_destination(ViewHost& host, QWidget* owner, int16_t selected) {
  Document& doc = host.document();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SelectionFollow follow = qm::follow_from_selection(doc, host.reading(), selected);
  // The wait cursor covers the search alone and must be gone before the chooser opens, or the
  // dialog would show it too.
  QApplication::restoreOverrideCursor();
  if (follow.kind == SelectionFollow::Kind::Destination) return follow.destination;
  if (follow.kind != SelectionFollow::Kind::Choose) return -1;
  // One byte per link of the document, indexed by link number: with 5 links and candidates 1 and 3
  // the marks are 0 1 0 1 0. Candidates must therefore be below links.count().
  std::vector<uint8_t> marks(static_cast<std::size_t>(doc.links.count()), 0);
  for (int16_t link : follow.candidates) marks[static_cast<std::size_t>(link)] = 1;
  const int16_t chosen = host.browse_links(owner, selected, &marks);
  return chosen >= 0 ? follow_link_destination(doc, host.reading(), chosen) : -1;
}

ViewPane::ViewPane(ViewFrame& frame, ViewHost& host) : QAbstractScrollArea(&frame), frame_(frame), host_(host) {
  // With tracking on, move events arrive even while no button is held.
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  document().context.notifier.add_observer(this);
}

ViewPane::~ViewPane() {
  // Pairs with add_observer in the constructor; without it the notifier would keep a pointer to a
  // destroyed pane.
  document().context.notifier.remove_observer(this);
  if (rubber_) rubber_->close();
}

// The caller owns the page. Null means there is nothing to print on: either the host gave no page,
// which passes without an alert, or the document failed to start, which is reported here.
std::unique_ptr<PrintPage> ViewPane::start_print_document() {
  // The printer is released when the page goes, whatever happened.
  std::unique_ptr<PrintPage> page = host().printer();
  if (page && !page->start_document(QStringLiteral("Quillmarch"))) {
    alert_print_error();
    return nullptr;
  }
  return page;
}

void ViewPane::alert_print_error() {
  document().services().show_alert(AlertLevel::Warning, "Print", "print error (-1)");
}

// Folds a burst of changes into one layout: the first call queues a zero timer and later calls
// return at once until it has run. Having this as the timer's context object cancels the call if
// the pane is destroyed first.
void ViewPane::lay_out_soon() {
  if (layout_pending_) return;
  layout_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    // The flag may have been cleared by lay_out_now_if_pending while the timer was waiting; the
    // layout is then already done.
    if (!layout_pending_) return;
    layout_pending_ = false;
    lay_out();
  });
}

void ViewPane::lay_out_now_if_pending() {
  if (!layout_pending_) return;
  layout_pending_ = false;
  lay_out();
}

QPoint ViewPane::scroll_position() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// Unlike go_to_space this changes the frame's focus, so it lays out unconditionally before
// locating the space.
void ViewPane::focus_on(int16_t space) {
  if (!document().spaces.valid(space)) return;
  frame_.set_focus(space);
  frame_.set_selected(space);
  lay_out();
  locate(space);
}

void ViewPane::go_to_space(int16_t space) {
  if (!document().spaces.valid(space)) return;
  // A queued layout has to run first, since locate would otherwise work from positions that are
  // about to change.
  lay_out_now_if_pending();
  frame_.set_selected(space);
  locate(space);
}

void ViewPane::created(int16_t space) {
  lay_out();
  frame_.set_selected(space);
}

// True means the press was used up bringing this window to the front, and the caller should do
// nothing more with it. A frame without a window or workspace lets the press through.
bool ViewPane::press_only_activates() {
  QMdiSubWindow* window = frame_.window();
  if (window && window->mdiArea() && window->mdiArea()->activeSubWindow() != window) {
    window->mdiArea()->setActiveSubWindow(window);
    return true;
  }
  return false;
}

// True means the command belongs to this shared set, even when it did nothing because the space
// was bad or the command was not allowed; false leaves it to the caller.
bool ViewPane::shared_command(int command) {
  Document& doc = document();
  const ViewKind kind = frame_.view_kind();
  switch (command) {
    case commands::kOpenSpace:
      if (doc.spaces.valid(clicked_)) host_.open_text_window(clicked_);
      return true;
    case commands::kFocusSpace:
      focus_on(clicked_);
      return true;
    case commands::kRename:
      // Acts on the selection, whereas context_menu sends its own Rename straight to the clicked
      // space.
      rename(frame_.selected());
      return true;
    case commands::kBrowseLinks: {
      if (!doc.spaces.valid(clicked_)) return true;
      const int16_t chosen = host_.browse_links(this, clicked_, nullptr);
      if (chosen >= 0) go_to_space(follow_link_destination(doc, host_.reading(), chosen));
      return true;
    }
    case commands::kRoadmap:
      if (doc.spaces.valid(clicked_)) host_.roadmap(clicked_);
      return true;
    case commands::kCreateSibling:
    case commands::kCreateChild: {
      const int16_t made = create_from_menu(doc, command, clicked_);
      if (made < 0) return true;
      // The new space is laid out and selected before the title dialog opens; dismissing the
      // dialog leaves it in place as "Untitled".
      created(made);
      rename(made);
      return true;
    }
    case commands::kLinkTool:
      start_link_tool();
      return true;
    case commands::kNewMapView:
    case commands::kNewTreemapView:
    case commands::kNewOutlineView:
    case commands::kNewChartView:
      // Views open on the shell's current space, not on the clicked one.
      if (open_command_allowed(kind, command, doc.options.views)) host_.open_view(command, host_.current_space());
      return true;
    case commands::kOpenTextWindow: {
      TextWindowOpening opening = text_window_opening(doc.spaces, host_.current_space());
      if (opening.alert) doc.services().show_alert(AlertLevel::Advice, kTextWindowAlertTitle, *opening.alert);
      else if (opening.space >= 0) host_.open_text_window(opening.space);
      return true;
    }
    default:
      if (commands::is_colour_command(command)) {
        const int16_t selected = frame_.selected();
        if (apply_colour_command(doc, selected, command)) {
          const QRect box = space_rect(selected);
          // Repaints just the recoloured box, moved from content to viewport coordinates and
          // widened by 2 pixels on each side.
          viewport()->update(box.translated(-scroll_position()).adjusted(-2, -2, 2, 2));
        }
        return true;
      }
      return false;
  }
}

bool ViewPane::shared_key(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Backspace:
      // An invalid result from view_back needs no check here, because go_to_space ignores it.
      go_to_space(view_back(document(), host_.reading()));
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      follow_from_selection();
      return true;
    case Qt::Key_Delete:
      host_.delete_current_space();
      return true;
    default:
      return false;
  }
}

void ViewPane::context_menu(int16_t space, const QPoint& global) {
  std::vector<ViewMenuItem> items = space_context_menu(frame_.view_kind(), document().spaces, space);
  if (items.empty()) return;
  // Must be set before the menu's command runs, since shared_command reads the space from here.
  clicked_ = space;
  const int chosen = track_menu(items, global);
  if (chosen == commands::kRename) rename(clicked_);
  else if (chosen != 0) view_command(chosen);
}

// Returns the chosen command, or 0 when the menu is dismissed; 0 also marks separators, so no real
// command may use it.
int ViewPane::track_menu(const std::vector<ViewMenuItem>& items, const QPoint& global) {
  QMenu menu(this);
  for (const ViewMenuItem& item : items) {
    if (item.command == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(display_to_qstring(item.text));
    action->setData(item.command);
  }
  // Centres the menu on the pointer: a menu 120 wide opened at x 500 starts at 440.
  const QPoint at = global - QPoint(menu.sizeHint().width() / 2, 0);
  QAction* action = menu.exec(at);
  return action ? action->data().toInt() : 0;
}

void ViewPane::rename(int16_t space) {
  if (rename_with_dialog(host_, this, space)) viewport()->update();
}

bool rename_with_dialog(ViewHost& host, QWidget* owner, int16_t space) {
  Document& doc = host.document();
  if (!doc.spaces.valid(space)) return false;
  std::optional<std::string> title = host.edit_title(owner, doc.spaces.title_of(space));
  // No title means the dialog was given up, which differs from an empty title: that one goes on to
  // rename_space.
  if (!title) return false;
  rename_space(doc, space, *title);
  host.space_retitled(space);
  return true;
}

void ViewPane::follow_from_selection() {
  const int16_t destination = followed_destination(host_, this, frame_.selected());
  if (destination < 0) {
    document().services().beep();
    return;
  }
  go_to_space(destination);
}

void ViewPane::start_link_tool() {
  Document& doc = document();
  const int16_t source = link_tool_source(frame_.view_kind(), doc.spaces, frame_.selected());
  // Without a source, or with a line already being drawn, the tool is released and any running
  // drawing keeps its own line and source.
  if (source < 0 || rubber_ != nullptr) {
    host_.release_link_tool();
    return;
  }
  const QRect box = space_rect(source);
  // A space without a rectangle in this view starts its line at the middle of the viewport's top
  // edge.
  const QPoint start = box.isEmpty() ? viewport()->mapToGlobal(QPoint(viewport()->width() / 2, 0))
                                     : viewport()->mapToGlobal(box.center() - scroll_position());
  rubber_ = new ScreenLine(start, this);
  link_source_ = source;
  // The grab brings the later moves and the release to this viewport even when the pointer is over
  // another window; end_link_drawing gives it back.
  viewport()->grabMouse();
}

bool ViewPane::follow_link_drawing(const QPoint& global) {
  if (rubber_ == nullptr) return false;
  rubber_->follow(global);
  return true;
}

void ViewPane::end_link_drawing(const QPoint& global) {
  viewport()->releaseMouse();
  if (rubber_) rubber_->close();
  rubber_ = nullptr;
  host_.release_link_tool();
  // The drawing state is cleared before the link is carried, because that step can activate
  // another window and work in another pane. A source of -1 makes carry_drawn_link return at once.
  const int16_t source = link_source_;
  link_source_ = -1;
  carry_drawn_link(host_, this, frame_.window(), source, global);
}

void carry_drawn_link(ViewHost& host, QWidget* owner, QMdiSubWindow* own, int16_t source, const QPoint& global) {
  Document& doc = host.document();
  if (!doc.spaces.valid(source)) return;
  // Tested before the windows, because workspace_window_at answers null for the whole palette,
  // tunnel tool included.
  if (host.tunnel_contains(global)) {
    // A view hands no text anchor over: both halves -1.
    host.store_in_tunnel({doc.spaces.record_at(source).identity(), kNoAnchor});
    return;
  }
  QMdiSubWindow* target = workspace_window_at(host.workspace(), global);
  if (!target) return;
  if (target != own) host.workspace()->setActiveSubWindow(target);
  if (ViewFrame* view = as_view_frame(target)) {
    // The receiving pane finishes the link, so the destination is selected in the view where the
    // button was released, not where the drawing began.
    if (view->view_pane() != nullptr) view->view_pane()->finish_link(source, kNoAnchor, view->view_pane()->space_at_global(global));
  } else if (MapFrameClass* map = as_map_view(target)) {
    map->pane()->finish_link(source, kNoAnchor, map->pane()->space_at_global(global));
  } else {
    make_carried_link(host, owner, source, kNoAnchor, host.text_window_space(target));
  }
}

// If no link is made, the selection and the picture stay as they were.
void ViewPane::finish_link(int16_t source, uint32_t anchor, int16_t destination) {
  if (!make_carried_link(host_, this, source, anchor, destination)) return;
  frame_.set_selected(destination);
  viewport()->update();
}

int16_t ViewPane::space_at_global(const QPoint& global) const {
  const QPoint client = viewport()->mapFromGlobal(global);
  if (!viewport()->rect().contains(client)) return -1;
  // Adding the scroll position gives content coordinates: a point at (10, 20) in a view scrolled
  // down by 300 is looked up at (10, 320).
  return space_at(client + scroll_position());
}

}  // namespace qm

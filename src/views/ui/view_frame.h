// The frame, bar and pane that the chart, treemap and outline views share: the view frame is
// a workspace window holding its bar above its inner pane, with the frame words (pane, the
// do-not-record flag, bar, focus, view setting, selected space), registration in the view
// registry, the caption "%Fs: %Fs", activation, closing and the window record. The pane base
// carries what every one of these panes does alike: the context menu of a space and its
// commands, the bar's open commands, the colour commands, rename, follow from the selection,
// Back, the link tool and the click that only activates. Each kind adds its layout, painting
// and pointer handling.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros ("slots") must not reach them.
#include "files/document_records.h"
#include "store/document.h"
#include "store/document_observer.h"
#include "views/ui/map_view.h"
#include "views/view_menus.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "widgets/control_text.h"
#include "widgets/tunnel.h"
#include "widgets/workspace_pane.h"

class QMdiArea;

namespace qm {

class ScreenLine;
class ViewFrame;

// The registry's key of a view frame, kept as this property on the frame and on its workspace
// window, so that the oldest view can be found and closed whatever its kind. Every kind takes
// its keys from next_view_key, so that no two open views share one.
inline constexpr const char* kViewKeyProperty = "qm_view_key";
ViewWindow next_view_key();
// Sends a close request to the workspace window of the view with that key (the oldest view
// when a 17th opens). Nothing when none has it.
void close_view_with_key(QMdiArea* workspace, ViewWindow key);

// The rectangle a chart or outline takes from the one it is given: none (the default place)
// unless "Remember window positions" is on; a negative left or top becomes 0, a rectangle
// wider or taller than the workspace is shortened to it, and it must then be wider and taller
// than 71 pixels.
std::optional<QRect> remembered_view_rect(QRect rect, QSize workspace, bool remember_positions);
inline constexpr QSize kDefaultViewSize{480, 420};

// The record's view type of a view kind (map 1, chart 2, outline 3, treemap 4; text 0).
ViewType record_view_type(ViewKind kind);

// How a view is opened: on a space (-1: the current space, else space 0), in a rectangle (the
// chart and outline take it only under "Remember window positions"), and whether it is opened
// again from a loaded window record: then the space is the focus, nothing goes into the
// reading's history and the record's scroll positions are taken.
struct ViewOpening {
  int16_t space = -1;
  std::optional<QRect> rect;
  bool reopening = false;
  QPoint scroll;  // reopening: the recorded horizontal and vertical scroll positions
};

// The openers of the three kinds; each gives the new frame, or null when nothing was opened.
ViewFrame* open_chart_view(ViewHost& host, const ViewOpening& opening);
ViewFrame* open_treemap_view(ViewHost& host, const ViewOpening& opening);
ViewFrame* open_outline_view(ViewHost& host, const ViewOpening& opening);
// The opener of a command: 501 chart, 302 treemap, 220 outline; null for any other.
ViewFrame* open_view_of_command(ViewHost& host, int command, const ViewOpening& opening);
// Opens a chart, outline or treemap again from a loaded window record (view types 2, 3, 4):
// over the recorded space, in the recorded rectangle. Null for another type or a space that
// is not in the document.
ViewFrame* reopen_structure_view(ViewHost& host, const WindowRecord& record);

// A cursor of the program's pictures by name ("HandCursor", "GrabCursor", "RightCursor", ...),
// or the fallback shape when there is no such picture.
QCursor view_cursor(const char* name, Qt::CursorShape fallback);

// The workspace window under a screen point, topmost first; none outside the workspace or
// over the tool palette away from its tunnel tool (where a carried link ends).
QMdiSubWindow* workspace_window_at(QMdiArea* workspace, const QPoint& global);

// The end of a link drawn with the link tool of a view (the window `own` holds the view) at
// a screen point: over the tunnel tool the link is stored in the tunnel; over a workspace
// window, that window comes forward and the link ends at the space under the point in a view,
// or at the space a text window shows. Nothing elsewhere or for a bad source.
void carry_drawn_link(ViewHost& host, QWidget* owner, QMdiSubWindow* own, int16_t source, const QPoint& global);

// Rename (143): the Title dialog on the space's title; on OK the title is set and every
// window showing the space re-titled. True when the title was set.
bool rename_with_dialog(ViewHost& host, QWidget* owner, int16_t space);

// Follow from the selection (Return in every view): the destination of the links leaving the
// selected space, the link list box offering them when several are unguarded; -1 for none.
// The wait cursor shows during the search.
int16_t followed_destination(ViewHost& host, QWidget* owner, int16_t selected);

// Puts a bar's controls at their template places (dialog units of the bars' font), moving
// along those right of a control whose words need more room than its place gives; gives the
// size that shows every control whole.
QSize lay_out_bar(const BarTemplate& bar, QWidget* controls);

// The view frame of a workspace window (chart, treemap or outline), or null.
ViewFrame* as_view_frame(QMdiSubWindow* window);

class ViewPane;

// The help text of a bar control, shown in the status bar while the pointer is over it.
struct BarHelp {
  int number;
  const char* help;
};

// The help of the buttons that open a view or a text window, which every view bar has.
std::span<const BarHelp> view_opening_help();
// The help of the buttons that move the selection and locate it (chart and outline bars).
std::span<const BarHelp> selection_help();

// Gives every control of a bar no keyboard focus and its help text from the first of the
// tables that has its number.
void prepare_bar_controls(QWidget* controls, std::initializer_list<std::span<const BarHelp>> help);

// A view bar (CHARTBAR, OUTLINEBAR, TREEMAPBAR), built by the widget library from its template
// of control texts and places in dialog units. Every control sends its number as a command;
// a list sends it when its selection changed. A control whose words need more room than its
// place gives grows and moves the controls right of it along, so that every label shows whole.
class ViewBar : public QWidget {
  Q_OBJECT
 public:
  // The template must live as long as the bar.
  ViewBar(QWidget* parent, const BarTemplate& bar, std::initializer_list<std::span<const BarHelp>> help);
  QWidget* control(int id) const;
  // Every control, in the template's order.
  std::vector<QWidget*> controls() const;
  QSize sizeHint() const override;
  void lay_out_controls();

 signals:
  void command(int id);

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  const BarTemplate& template_;
  QWidget* controls_ = nullptr;
  QSize hint_;
};

// The view frame: the widget of a workspace window, with its bar above its inner pane. The
// focus and the selected space are indexes that read as -1 when outside the document.
class ViewFrame : public QWidget, public WorkspacePane, public TunnelDropTarget {
  Q_OBJECT
 public:
  // `class_name` is the window class (`ChartFrameClass` ...); the kind gives the view name
  // captions begin with ("Chart", "Outline", "Treemap").
  ViewFrame(ViewHost& host, ViewKind kind, const QString& class_name);
  ~ViewFrame() override;

  ViewHost& host() const { return host_; }
  Document& document() const { return host_.document(); }
  ViewPane* view_pane() const { return pane_; }
  QWidget* view_bar() const { return bar_; }
  // The workspace window holding the frame (null before it is added).
  QMdiSubWindow* window() const { return window_; }
  ViewWindow registry_key() const;

  // WorkspacePane
  ViewKind view_kind() const override { return kind_; }
  int16_t shown_space() const override { return focus(); }
  int16_t selected_space() const override { return selected(); }
  bool do_not_record() const override { return do_not_record_ != 0; }
  // Window class 1, the kind's view type and the pane's scroll positions.
  void fill_window_record(WindowRecord& record) const override;
  // "%Fs: %Fs" with the view name and the focus's title; unchanged for an invalid focus.
  void retitle() override;
  // The frame's commands for the current view go to the pane's window procedure.
  bool command(int number) override;
  // TunnelDropTarget: the stored link ends at the space under the screen point.
  void complete_tunnel(const QPoint& global_point) override;
  // After a deletion the focus, the selected and the clicked space take their new numbers
  // (-1 for one that is gone), and the view is laid out again at once.
  void renumber_after_delete(const std::vector<int16_t>& renumbering) override;

  int16_t focus() const;
  int16_t selected() const;
  int16_t view_setting() const { return view_setting_; }
  void set_view_setting(int16_t value) { view_setting_ = value; }
  void set_do_not_record(bool value) { do_not_record_ = value ? 1 : 0; }
  // Sets the focus and re-titles the frame.
  virtual void set_focus(int16_t space);
  // Sets the selected space: the old and new space's boxes are repainted and the visit goes
  // into the reading's history (unless the root or already the newest entry).
  virtual void set_selected(int16_t space);
  // Stores the selected space without a visit (reopening from a record).
  void store_selected(int16_t space) { selected_ = space; }

  // Puts the frame into the host's workspace with its initial caption, the view name and the
  // document's title. `rect` is taken as it stands, or (remembered_only) only under "Remember
  // window positions", moved into the workspace and when then wider and taller than 71 pixels;
  // otherwise 480 x 420 at the workspace's default place. The view is registered (a 17th
  // closes the oldest). False when the workspace took no window: the caller deletes the frame.
  bool enter_workspace(std::optional<QRect> rect, bool remembered_only);
  // Shows the window restored and activates it.
  void show_and_activate();
  // After the view is shown: reopened from a record, the pane takes the recorded scroll
  // positions; otherwise a valid `selected` space is selected and located.
  void restore_scroll_or_locate(const ViewOpening& opening, int16_t selected);

 signals:
  // The workspace window was activated (after the frame's own bookkeeping).
  void view_activated();

 protected:
  // The parts, made by the kind's constructor: the bar's controls show their "help" property
  // in the status bar while the pointer is over them; keyboard focus goes to the pane.
  void set_parts(QWidget* bar, ViewPane* pane);
  // The workspace window was activated: each kind lays itself out again and repaints.
  virtual void activated();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void closing();

  ViewHost& host_;
  const ViewKind kind_;
  QPointer<QMdiSubWindow> window_;
  const QObject* watched_window_ = nullptr;
  ViewPane* pane_ = nullptr;
  QWidget* bar_ = nullptr;
  int16_t do_not_record_ = 0;
  int16_t focus_ = -1;
  int16_t view_setting_ = 0;
  int16_t selected_ = -1;
  bool registered_ = false;
};

// A new frame of the kind `Frame` put into the host's workspace (see `enter_workspace`), or
// null, the frame deleted, when the workspace took no window.
template <typename Frame>
Frame* new_frame_in_workspace(ViewHost& host, std::optional<QRect> rect, bool remembered_only) {
  auto* frame = new Frame(host);
  if (!frame->enter_workspace(rect, remembered_only)) {
    delete frame;
    return nullptr;
  }
  return frame;
}

// The inner pane of a chart, outline or treemap. Logical coordinates are client coordinates
// plus the scroll position. The base carries out one pointer operation itself, drawing a
// link; each kind numbers its other operations itself.
class ViewPane : public QAbstractScrollArea, private DocumentObserver {
  Q_OBJECT
 public:
  ViewPane(ViewFrame& frame, ViewHost& host);
  ~ViewPane() override;

  ViewFrame& frame() const { return frame_; }
  ViewHost& host() const { return host_; }
  Document& document() const { return host_.document(); }
  int16_t clicked_space() const { return clicked_; }
  void set_clicked_space(int16_t space) { clicked_ = space; }

  // What each kind answers.
  // The space under a logical point, -1 none.
  virtual int16_t space_at(const QPoint& logical) const = 0;
  // The box or row of a shown space in logical coordinates; empty when not shown.
  virtual QRect space_rect(int16_t space) const = 0;
  virtual QPoint scroll_position() const;
  // Lays the view out again and repaints.
  virtual void lay_out() = 0;
  // Scrolls a space into view (each kind by its own rule; the selection is the caller's).
  virtual void locate(int16_t space) = 0;
  // Focus (275) on a space: the space becomes the focus and the selected space.
  virtual void focus_on(int16_t space);
  // Selects and locates a space reached by following a link, Back or the link list.
  virtual void go_to_space(int16_t space);
  // A space just made by Create Sibling or Create Child: selected (and, in the chart, located).
  virtual void created(int16_t space);

  // The window procedure's commands every kind shares: the context menu's (274, 275, 143, 106,
  // 1003, 750, 751), the bar's open commands (303, 302, 220, 501, 238), the colours (260 to
  // 268), rename (143) and the link tool (427). True when the command was one of them.
  bool shared_command(int command);
  // The keys every kind shares: Backspace (back), Return (follow from the selection), Delete.
  // True when the key was one of them.
  bool shared_key(QKeyEvent* event);
  // A press in a view whose frame is not the active workspace window only activates it: true
  // when the press was taken for that.
  bool press_only_activates();
  // The context menu of a space at a screen point (centred on it); nothing for the root or
  // the background. The chosen command goes to the pane's window procedure.
  void context_menu(int16_t space, const QPoint& global);
  // Runs a menu of the items at the screen point and gives the chosen command, 0 for none.
  int track_menu(const std::vector<ViewMenuItem>& items, const QPoint& global);
  void rename(int16_t space);
  void follow_from_selection();

  // The link tool: a rubber line from the selected space's box (or the middle of the pane's
  // top edge), held by the mouse capture until the release ends it.
  void start_link_tool();
  bool drawing_link() const { return rubber_ != nullptr; }
  // Moves the rubber line to the pointer; true while drawing a link.
  bool follow_link_drawing(const QPoint& global);
  // The release ends the drawing: over this or another view the space under the pointer is
  // the destination, over a text window its space, over the tunnel tool the link is stored.
  void end_link_drawing(const QPoint& global);
  // A carried link ends at the destination in this view: made with the link editor's answer;
  // the destination becomes the selected space.
  void finish_link(int16_t source, uint32_t anchor, int16_t destination);
  // The space under a screen point, -1 none.
  int16_t space_at_global(const QPoint& global) const;

  // The pane's window procedure, each kind's own commands first.
  virtual void view_command(int command) = 0;

 protected:
  // The host's printer with its document begun, or null: no printer, or the start failed and
  // the general print error was shown.
  std::unique_ptr<PrintPage> start_print_document();
  // A page or job call of printing answers only success or failure: a failure is the general
  // "print error (-1)".
  void alert_print_error();

  // Lays the view out once the change under way is over: many changes, one layout. A kind
  // whose lay_out() calls layout_done() skips the waiting layout it made needless.
  void lay_out_soon();
  // A change still waiting for its layout (a paste, say) is laid out at once: before going to
  // a space, one not yet placed would be taken for one outside the view and become its focus.
  void lay_out_now_if_pending();
  bool layout_pending() const { return layout_pending_; }
  void layout_done() { layout_pending_ = false; }

  // DocumentObserver: a change of the tree made anywhere lays the view out soon; a new colour
  // or title repaints.
  void space_added(int16_t) override { lay_out_soon(); }
  void space_removed(int16_t) override { lay_out_soon(); }
  void space_moved(int16_t) override { lay_out_soon(); }
  void space_recoloured(int16_t) override { viewport()->update(); }
  void space_renamed(int16_t) override { viewport()->update(); }

 private:
  ViewFrame& frame_;
  ViewHost& host_;
  bool layout_pending_ = false;
  int16_t clicked_ = -1;
  ScreenLine* rubber_ = nullptr;
  int16_t link_source_ = -1;
};

}  // namespace qm

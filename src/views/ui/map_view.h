// The map view on the desktop: the view frame `MapFrameClass` (a workspace window), its bar
// MAPBAR and the inner pane `MapClass` that draws the children of the focus as boxes with
// their links and miniatures and carries out the pointer operations. What goes where (boxes,
// routing, drop positions, clean up, scroll ranges) is decided by the map geometry of the
// engine; this layer paints, handles input and asks the shell through `ViewHost`.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros ("slots") must not reach them.
#include "files/document_records.h"
#include "navigation/reading.h"
#include "store/document.h"
#include "store/document_observer.h"
#include "views/map_geometry.h"
#include "views/map_hit_test.h"
#include "views/map_links.h"
#include "views/view_menus.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "widgets/print_page.h"
#include "widgets/tunnel.h"
#include "widgets/workspace_pane.h"

class QCheckBox;
class QComboBox;
class QMdiArea;
class QPushButton;

namespace qm {

class MapFrameClass;
class ViewHost;
// The body of open_map_view and reopen_map_view; a reopened view records no visit.
MapFrameClass* open_map_frame(ViewHost& host, int16_t space, std::optional<QRect> rect, bool reopening);

// The anchor a view hands over with a link it carries: the start in the low half, the end in
// the high half, both -1 for none (a view's links leave the whole space).
inline constexpr uint32_t kNoAnchor = 0xFFFFFFFFu;

// Makes the link a link tool or tunnel brought to its destination: from the source, with the
// anchor, to the destination (arrival position 0, empty path name, no guard field); nothing
// when either end is missing or the root. The link editor opens on the new link, which is
// deleted again unless the editor ends with OK. True when a link was made (kept or not).
bool make_carried_link(ViewHost& host, QWidget* owner, int16_t source, uint32_t anchor, int16_t destination);

// The view kind the inner pane of a map carries.
inline constexpr int16_t kMapViewKind = 2;

// What a structure view asks of the desktop around it. The frame implements it for the
// program; tests implement it over a bare workspace. Every call happens on the one thread.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  virtual Document& document() = 0;
  virtual Reading& reading() = 0;
  // The workspace that holds the view frames.
  virtual QMdiArea* workspace() = 0;
  // The current space (the selected space of the current view, else the space of the
  // active text window), -1 for none.
  virtual int16_t current_space() = 0;
  // The palette's create tool is current (else the selection tool).
  virtual bool create_tool_current() = 0;
  // The preference "Use Animation".
  virtual bool use_animation() { return document().preferences.animation; }
  // Opens (or brings forward) a text window on the space.
  virtual void open_text_window(int16_t space) = 0;
  // Opens another structure view (command 303, 302, 220 or 501) on the space.
  virtual void open_view(int command, int16_t space) = 0;
  // The status bar text; empty clears it.
  virtual void show_status(const QString& text) = 0;
  // The link tool button is released (the link drawing ended).
  virtual void release_link_tool() = 0;
  // The colour tool shows a colour: 0 black .. 7 grey, nothing for the neutral value.
  virtual void show_colour(std::optional<int> colour) = 0;
  // True when a global point lies inside the palette's tunnel tool (control 428).
  virtual bool tunnel_contains(const QPoint& global_point) = 0;
  // Stores a link drawn onto the tunnel tool; the palette's tunnel button shows it at once.
  virtual void store_in_tunnel(const StoredLink& link);
  // The space a text window shows, when `window` is a workspace window holding a text
  // window; -1 otherwise.
  virtual int16_t text_window_space(QMdiSubWindow* /*window*/) { return -1; }
  // Puts a view frame into the workspace as a new workspace window (not yet shown).
  virtual QMdiSubWindow* add_window(QWidget* frame) = 0;
  // The view frame is closing: it stops being the current view if it was.
  virtual void view_closed(QMdiSubWindow* /*window*/) {}
  // A space's title changed: every window showing it is re-titled and the Rename entry of
  // the menus refreshed.
  virtual void space_retitled(int16_t space) = 0;
  // The Delete key: the frame's Delete command on the current space.
  virtual void delete_current_space() = 0;
  // The context menu's "Roadmap" (1003) for the clicked space; nothing by default.
  virtual void roadmap(int16_t /*space*/) {}
  // Runs the link browser and the link editor; tests may answer them without a dialog.
  virtual int16_t browse_links(QWidget* owner, int16_t source, const std::vector<uint8_t>* marks);
  virtual int edit_link(QWidget* owner, int16_t link, bool with_delete);
  // The printer of the printing service, or null when none can be had (the service has said
  // why). None by default.
  virtual std::unique_ptr<PrintPage> printer() { return nullptr; }
  // The printing service, for a view that counts its pages before the print dialog (a chart,
  // an outline) and offers them as the dialog's page range. None by default.
  virtual Printing* printing() { return nullptr; }
  // Runs the Title dialog (EDIT_TITLE) on a title (display set); nothing when cancelled.
  virtual std::optional<std::string> edit_title(QWidget* owner, const std::string& title);
};

// The view bar MAPBAR (324 x 18 dialog units), built by the widget library from its
// template of control texts and places.
class MapBar : public QWidget {
  Q_OBJECT
 public:
  explicit MapBar(QWidget* parent);
  QCheckBox* show_links() const { return show_links_; }
  QCheckBox* show_text() const { return show_text_; }
  QComboBox* scale_list() const { return scale_list_; }
  QWidget* control(int id) const;
  // Every control, in the template's order (left to right).
  std::vector<QWidget*> controls() const;
  // The width that shows every control whole; the height of the bar.
  QSize sizeHint() const override;
  // Puts the controls at their places, moving along those right of a control that needs more
  // room for its text than its place gives.
  void lay_out_controls();

 signals:
  // A control's command (its id); for the scale list, 402 after the selection changed.
  void command(int id);

 private:
  QCheckBox* show_links_ = nullptr;
  QCheckBox* show_text_ = nullptr;
  QComboBox* scale_list_ = nullptr;
  QWidget* controls_ = nullptr;  // the bar the widget library made
  QSize hint_;

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

// The pointer operation of a map; one is under way at a time, held by the mouse capture.
enum class MapDrag : int16_t { None = 0, Title = 1, Body = 2, LinkMenu = 3, DrawingLink = 4, Background = 5 };

// The inner pane of a map view. Logical coordinates are client coordinates plus the scroll
// position; the scroll bars carry the scroll position directly.
//
// The pane watches the document: a change made anywhere (a space added, moved, removed or
// recoloured, the links changed) lays the map out again once the change's command is over, so
// that no window shows boxes or links that are gone.
class MapClass : public QAbstractScrollArea, private DocumentObserver {
  Q_OBJECT
 public:
  MapClass(MapFrameClass& frame, ViewHost& host);
  ~MapClass() override;

  ViewHost& host() const { return host_; }
  Document& document() const;
  MapFrameClass& frame() const { return frame_; }

  // The scale unit u: the scale value times the screen's vertical dots per inch over 96.
  int scale_unit() const;
  QPoint scroll_position() const;

  // The commands of the pane: the bar's, the context menus' (274, 275, 143, 106), the ones
  // the frame passes to the current view (colours 260..268, 682, 143, 427, ...), and 8000 + n
  // (locate space n) and 7000 + n (edit link n) for n below 1000: the map's own menus hand
  // larger numbers over directly, as 7000 + 1000 would otherwise be 8000. Unknown commands do
  // nothing.
  void MAPVIEWPROC(int command);

  // Full layout: marks, view rectangles, the link cache when links are shown; repaints.
  void layout();
  void recompute_scroll_ranges();
  // The scale value from the list's rule (first table value at least as large, at most 288).
  void choose_scale(int requested);
  // The moves below animate with "Use Animation" on. An animation runs on the animator's
  // timer; a move asked for while one runs waits its turn behind it.
  // Scrolls n into view (changing the focus to n's parent first) and selects it.
  void locate(int16_t space);
  // Goes to a space anywhere in the document (follow, the link list box).
  void go_to_space(int16_t space);
  void zoom_into(int16_t space);
  void broaden_focus();
  // An animation runs, or a move waits behind one.
  bool animating() const;
  // Ends the running animation at its last frame, and carries out the moves waiting behind it
  // without animation (a click or key in the pane does this first).
  void finish_animations();
  void clean_up();
  // Prints the map on one page: the shown boxes and miniatures, with the links, fill the
  // printable rectangle's width or height at one scale for both axes; "Print error" (alert
  // "Map view") when the document or page cannot be started, the page has no printable area
  // or cannot be ended. Nothing is printed when page 1 is not wanted or printing was cancelled.
  void print_map();
  // The link tool: starts drawing a link from the selected space.
  void start_link_tool();
  // Follow from the selection (Return).
  void follow_from_selection();
  // A link carried to this map (the link tool's drop, the tunnel) ends at the destination:
  // the link is made as make_carried_link says, then the destination becomes the selected
  // space and the links are rebuilt.
  void finish_link(int16_t source, uint32_t anchor, int16_t destination);

  // Paints the map for a client area of the given size at the current scroll position: the
  // background, the focus frame, the links (unless suppressed) and the boxes. Used by the
  // paint event, the animations and for drawing off screen.
  void paint_map(QPainter& painter, const QSize& client, bool with_links);
  // The links (when shown and no animation runs) and the boxes, in logical coordinates, for
  // what lies in `visible`; on a printer the body frames of "Show text" are left out, and a
  // monochrome printer gets the monochrome boxes.
  void paint_contents(QPainter& painter, const QRect& visible, bool with_links, bool printing, bool monochrome);

  // The box or miniature under a logical point.
  MapHit hit_test(const QPoint& logical, bool miniatures) const;
  // The space under a point of the screen (a link or tunnel drop), -1 none.
  int16_t space_at_global(const QPoint& global) const;
  // The rectangle of a shown box or miniature in logical coordinates (empty when not shown).
  QRect box_rect(int16_t space) const;
  const MapLayout& map_layout() const;
  const MapLinkCache& link_cache() const;
  MapDrag drag_state() const;
  int16_t clicked_space() const { return clicked_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class MapFrameClass;
  void paint_links(QPainter& painter, const QRect& visible, bool printing);
  // DocumentObserver
  void space_added(int16_t) override { lay_out_soon(); }
  void space_removed(int16_t) override { lay_out_soon(); }
  void space_moved(int16_t) override { lay_out_soon(); }
  void space_recoloured(int16_t) override { lay_out_soon(); }
  void space_renamed(int16_t) override { viewport()->update(); }
  void links_changed() override { lay_out_soon(); }
  void lay_out_soon();
  bool layout_pending_ = false;
  // The link tool's release at a screen point: the link ends there.
  void end_link_drawing(const QPoint& global);
  // The link menu's choice: the link editor on the link, then delete it or go to its far end.
  void link_menu_chosen(int16_t link);
  int track_menu(const std::vector<ViewMenuItem>& items, const QPoint& global, bool centred);
  // Rename (the Title dialog) of a space.
  void rename(int16_t space);
  // Animations: a move asked for while one runs is kept and carried out when it ends, in the
  // order asked (moves asked by a waiting move come before the ones behind it).
  bool wait_for_animation(std::function<void()> move);
  void run_waiting_moves();
  // Runs frames on the animator; `done` follows the last frame, then the waiting moves.
  void animate(std::function<std::optional<int>()> frame, std::function<void()> done);
  bool animation_wanted() const;
  // Shows an animation frame in place of the map at once.
  void show_animation_frame(QImage frame);
  QImage paint_off_screen(const QSize& client);
  // The end of locating: the scroll target reached and the space selected.
  void located(int16_t space, MapPoint target);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  MapFrameClass& frame_;
  ViewHost& host_;
  int16_t clicked_ = -1;
};

// The view frame of a map: the widget of a workspace window, holding MAPBAR above the pane.
// Its words: the pane, the do-not-record flag (0), the bar, the focus, the scale value and the
// selected space.
class MapFrameClass : public QWidget, public WorkspacePane, public TunnelDropTarget {
  Q_OBJECT
 public:
  // Made by open_map_view, which puts it into the workspace.
  explicit MapFrameClass(ViewHost& host);
  ~MapFrameClass() override;

  MapClass* pane() const { return pane_; }
  MapBar* bar() const { return bar_; }
  // The workspace window holding the frame (null before it is added).
  QMdiSubWindow* window() const { return window_; }

  // WorkspacePane
  commands::ViewKind view_kind() const override { return commands::ViewKind::kMap; }
  int16_t shown_space() const override { return focus(); }
  int16_t selected_space() const override { return selected(); }
  void fill_window_record(WindowRecord& record) const override;
  void retitle() override;
  // The frame's commands for the current view (colours, rename, the link tool, clean up)
  // go to the map's window procedure.
  bool command(int number) override;
  void renumber_after_delete(const std::vector<int16_t>& renumbering) override;
  // TunnelDropTarget: the tunnel's stored link ends at the space under the screen point.
  void complete_tunnel(const QPoint& global_point) override;

  // The focus and the selected space read as -1 when outside the document.
  int16_t focus() const;
  int16_t selected() const;
  int scale_value() const { return scale_; }
  // Sets the focus and re-titles the frame ("%Fs: %Fs": "Quillmarch Map" and the title).
  void set_focus(int16_t space);
  // Sets the selected space: both boxes repainted, the history gets the visit, the colour
  // tool shows the space's colour.
  void set_selected(int16_t space);
  void set_scale_value(int value) { scale_ = value; }

  // The registry's key for this view.
  ViewWindow registry_key() const;
  // The workspace window was activated: layout, scroll ranges, repaint (and on the first
  // activation, locate the selected space).
  void activated();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void closing();

  ViewHost& host_;
  QPointer<QMdiSubWindow> window_;
  const QObject* watched_window_ = nullptr;
  MapClass* pane_ = nullptr;
  MapBar* bar_ = nullptr;
  int16_t focus_ = -1;
  int16_t selected_ = -1;
  int scale_ = 48;
  bool first_activation_ = true;
  bool registered_ = false;
  friend MapFrameClass* open_map_frame(ViewHost&, int16_t, std::optional<QRect>, bool);
};

// Opens a map view: the space decides focus (its parent, or itself for the root) and
// selection; -1 takes the current space or, without one, the root. The 17th view closes the
// oldest first. Returns the new frame, or null when nothing was opened.
MapFrameClass* open_map_view(ViewHost& host, int16_t space, std::optional<QRect> rect = std::nullopt);
// Reopens a map view from a loaded document's window record (position, scale, scroll, the
// space shown). Null when the record's space is not in the document.
MapFrameClass* reopen_map_view(ViewHost& host, const WindowRecord& record);

// The map frame of a workspace window, or null.
MapFrameClass* as_map_view(QMdiSubWindow* window);

}  // namespace qm

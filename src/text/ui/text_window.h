// The text window on the desktop: the workspace window `BookFrameClass` that shows one writing
// space at a time, with its control strip MAPREADERBAR across the top and the text pane
// `QuillmarchClass` (with its scroll bar) below. The pane lays the space's text out with the
// layout engine, paints it with paint_text_pane and turns clicks on words and pictures into
// requests of link following; every move the engine decides is carried out by the host.
//
// A window holds the identity of the space it shows, never its index: a deletion elsewhere
// shifts indexes but can never make it show or store another space, and the window closes
// when its own space is gone. The pane is built for two modes; everything here is reading
// mode, and the editing mode's flag is only carried: entering it lays the window out again.
//
// Shared and per window: the control strip's flag is the document's SHOW_TEXTBAR, one for
// every text window (a window that changes it lays itself out, the others follow at their
// next layout); the path list's flag and the editing flag belong to each window.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros must not reach them.
#include "navigation/link_following.h"
#include "files/document_reader.h"
#include "navigation/reading.h"
#include "store/document.h"
#include "store/document_observer.h"
#include "store/space_identity.h"
#include "store/text_storage.h"
#include "text/edit_caret.h"
#include "text/edit_history.h"
#include "text/edit_model.h"
#include "text/run_font.h"
#include "text/text_layout.h"
#include "text/text_link_ranges.h"
#include "text/text_window_rules.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/ui/path_list_panel.h"
#include "text/ui/qt_text_metrics.h"
#include "text/ui/ribbon.h"
#include "widgets/animator.h"
#include "widgets/tunnel.h"
#include "widgets/workspace_pane.h"

class QLineEdit;
class QMdiArea;
class QRubberBand;

namespace qm {

class BookFrameClass;
class PageSounds;
class Printing;
class Ribbon;
class RulerClass;

// What a text window asks of the desktop around it. The frame implements it for the
// program; tests may implement it over a bare workspace.
class TextWindowHost {
 public:
  virtual ~TextWindowHost() = default;
  virtual Document& document() = 0;
  virtual Reading& reading() = 0;
  virtual QMdiArea* workspace() = 0;
  // Every command of the strip (and the pane's keys that stand for commands) goes here, as
  // every bar's does; the frame passes what is the text window's back to BOOKFRAMEPROC.
  virtual void command(int number) = 0;
  // The text window list (at most 20, in opening order). Entering gives false when the list
  // stayed full after its oldest window was asked to close.
  virtual std::vector<QMdiSubWindow*> text_windows() = 0;
  virtual bool enter_text_window(QMdiSubWindow* window) = 0;
  virtual void text_window_closing(QMdiSubWindow* window) = 0;
  virtual QMdiSubWindow* active_text_window() = 0;
  // Carries out a move of link following (carry_out_text_move for the program).
  virtual void carry_out(const Move& move) = 0;
  // Opens a structure view (303, 302, 220, 501) on the space.
  virtual void open_view(int command, int16_t space) = 0;
  virtual void show_status(const QString& text) = 0;
  // The link list restricted to the marked links; the chosen link or -1.
  virtual int16_t choose_link(QWidget* owner, int16_t source, const std::vector<uint8_t>& marks);
  // The tunnel was dropped on a text window: the stored link goes to the space it shows.
  // Nothing by default.
  virtual void complete_tunnel_at(QWidget* owner, int16_t destination);
  // The program's one player of page sounds (a new sound stops the one before, whichever
  // window played it); none plays no sound.
  virtual PageSounds* page_sounds() { return nullptr; }
  // The printing service the Print command asks; none prints nothing.
  virtual Printing* printing() { return nullptr; }
  // A link dragged out of an editing text window was released at a screen point: the tunnel
  // stores it, a workspace window there makes it to its space. The anchor is the text range
  // [start, end), or a picture area (the hot rectangle relative to the picture at `start`).
  // Nothing by default.
  struct DraggedLink {
    int16_t source = -1;
    int16_t start = -1;
    int16_t end = -1;
    std::optional<HotRect> hot;
  };
  virtual void drop_dragged_link(QWidget* owner, const DraggedLink& link, const QPoint& global);
};

// The positions of the text window list as link following sees them.
std::vector<int16_t> text_window_spaces(TextWindowHost& host);
// The position of a window in the list, -1 when it is not there.
int text_window_position(TextWindowHost& host, QMdiSubWindow* window);

// The text pane. Logical lines scroll by whole lines: the vertical scroll bar's value is the
// first visible line. Its window's ribbon and ruler read and change it as their RibbonTarget.
class QuillmarchClass : public QAbstractScrollArea, public RibbonTarget {
  Q_OBJECT
 public:
  QuillmarchClass(BookFrameClass& frame, TextWindowHost& host);
  ~QuillmarchClass() override;

  // The view kind of a text pane.
  static constexpr int kViewKind = 1;

  // Loads the space into the pane (text, styles, pictures, title, justification), lays it out
  // from the top and paints it; the page change shows the old and the new page. False when
  // the space could not be loaded (its alert was shown).
  bool load_space(int16_t index);
  // Lays the text out again from position 0 for the pane's present size.
  void lay_out_text();
  // Brings the arrival position into view (link following's arrival rule).
  void show_position(int32_t position);

  const TextLayout& text_layout() const { return layout_; }
  // The pane's copy of its space as the store would take it back.
  TextPaneState state() const;
  const EditModel& model() const { return model_; }
  const EditHistory& history() const { return history_; }
  int first_visible_line() const { return first_visible_; }
  int lines_per_page() const { return lines_per_page_; }
  // Scrolls so that `line` is the first visible one (limited to the scroll range).
  void scroll_to_line(int line);
  bool editing() const { return editing_; }
  // Enters or leaves editing mode (the caret, the input method and the selection's drawing
  // follow); committing is the window's.
  void set_editing(bool editing);

  // Writes the pane's text, styles, pictures and justification back into its space through
  // the store's fail-safe storing; nothing outside editing mode or when the space is gone.
  // True when stored.
  bool commit_text();
  // Loads the space's stored text again in place (another window committed it), keeping the
  // scroll position; the history ends.
  void reload_space(int16_t index);
  // Editing commands: Clear (105, true when it deleted a selection), Select all (199), undo
  // and redo, the colour commands (260-267) on the selection. False when not handled here.
  bool edit_command(int number);
  // Types text as a person does (display set), replacing the selection; a carriage return
  // included. Nothing outside editing mode.
  void type_text(std::string_view display);
  // The style change of the ribbon's controls and the keys, on the selection.
  void apply_style(const StyleChange& change) override;
  void toggle_face(uint8_t bit);

  // RibbonTarget. Justification, leading and margins are the window's: changing one lays the
  // text out again; a new justification is also an edit that the next commit stores.
  SelectionStyle selection_style() const override { return model_.selection_style(); }
  Justification justification() const override { return model_.justification(); }
  void set_justification(Justification justification) override;
  int leading() const override { return model_.leading(); }
  void set_leading(int leading) override;
  RulerMargins margins() const override { return model_.margins(); }
  void set_margins(const RulerMargins& margins) override;
  void toggle_editing() override;
  // True when the text changed since it was loaded or last committed.
  bool edited_since_commit() const { return dirty_; }
  // Called after every edit, selection change, undo and redo (the menus and the ribbon
  // follow).
  std::function<void()> edits_changed;
  // While a selection is dragged outside the text, it follows a line at every tick.
  static constexpr int kAutoScrollMs = 60;
  // The named cursor the pane shows now (empty: the standard arrow).
  const std::string& cursor_name() const { return cursor_name_; }
  // The title band's text (the space was renamed).
  void set_title(std::string title);
  // The links changed: the link style and the link boxes follow.
  void links_changed();

  // The page as it would be painted now, for a client area of the given size.
  QImage paint_page(const QSize& size);
  // What follows a click: the word's request (response, point, character, pictures).
  FollowRequest click_request(const QPoint& point) const;
  // The navigate tool's request in editing mode: the selected text, or for a caret the word
  // around it between blanks (at most 255 characters), from the selection's centre.
  FollowRequest navigate_request() const;
  // Follows links from this pane with a request, offering the link list and carrying out
  // the move (the navigate tool, a typed response, a click).
  void follow(const FollowRequest& request);

  // The page change: the page shown before and the page after, and the space shown. The
  // default shows the new page at once; the effect player replaces it.
  std::function<void(QImage before, QImage after, int16_t space)> page_change;
  // The image of a stored picture's data (a bitmap); a null image draws nothing.
  std::function<QImage(const std::vector<uint8_t>& data)> picture_image;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void scrollContentsBy(int dx, int dy) override;
  // Tab goes to the typing field, not along the focus chain.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  struct PendingClick {
    bool active = false;
    PaneZone kind = PaneZone::Text;  // a word click, or a press in the path zone
    bool armed = false;
    QPoint point;
    int32_t position = 0;
    PaneRect word;
    std::string response;
  };
  void update_scroll_range();
  void scroll_bar_action(int action);
  void paint_contents(QPainter& painter, const QSize& size, int first_visible, bool full);
  void collect_links();
  int16_t shown_index() const;
  void update_cursor(const QPoint& at);
  void paint_picture_link_boxes(QPainter& painter, int first_visible) const;
  // A letter typed in reading mode: asks whether to edit; true when it was asked.
  bool ask_to_edit(const QKeyEvent& event);
  // Editing mode's keys; true when the key was taken.
  bool editing_key(QKeyEvent& event);
  void editing_press(QMouseEvent& event, const QPoint& at);
  void editing_drag(const QPoint& at);
  void auto_scroll();
  // Carries an edit out: the step joins the history, the text is laid out again and the
  // caret's line shown.
  void edited(const EditResult& result, UndoKind kind);
  // The selection becomes [anchor, moving) ordered; the caret's line is shown.
  void set_selection(int32_t anchor, int32_t moving);
  int32_t moving_end() const;
  void show_caret();
  void sync_images();
  int32_t picture_move_distance() const;
  QRect picture_area_now() const;
  void paint_editing(QPainter& painter);
  void start_link_drag(const QPoint& at);
  void end_link_drag(const QPoint& global);

  enum class Drag { None, Text, Lines, PictureMove, PictureArea, Link };

  BookFrameClass& frame_;
  TextWindowHost& host_;
  EditModel model_;
  EditHistory history_;
  bool editing_ = false;
  bool dirty_ = false;
  Drag drag_ = Drag::None;
  TextSpan line_anchor_;      // the line a drag left of the text began on
  int32_t anchor_ = 0;        // the selection's fixed end
  QPoint drag_point_;         // where a drag or a picture press began
  QPoint pointer_;            // the pointer during a drag
  int16_t drag_picture_ = -1;
  QRect picture_box_;         // the picture pressed, in pane pixels
  QRect picture_area_;        // the area drawn in the selected picture, in pane pixels
  QTimer auto_scroll_timer_;
  QWidget* link_line_ = nullptr;
  std::vector<QImage> images_;
  // Plays the page-change effects over the viewport.
  Animator page_animator_;
  std::vector<TextRange> link_ranges_;
  std::vector<TextRange> anchors_;
  struct PictureLink {
    int32_t anchor_start = 0;
    HotRect hot;
  };
  std::vector<PictureLink> picture_links_;
  std::string cursor_name_;
  QtTextMetrics metrics_;
  TextLayout layout_;
  int first_visible_ = 0;
  int lines_per_page_ = 1;
  int wheel_remainder_ = 0;
  bool link_boxes_ = false;
  bool scrolling_ = false;
  PendingClick click_;
};

// The control strip MAPREADERBAR, built by the widget library from its template. Each button
// sends its number to the host; Enter in the typing field sends 108.
class ControlStrip : public QWidget {
  Q_OBJECT
 public:
  ControlStrip(TextWindowHost& host, QWidget* parent);
  QWidget* control(int number) const;
  QLineEdit* typing_field() const { return typing_; }
  // Shows the optional controls the document asks for and enables the compass by the moves
  // that exist from the shown space.
  void set_controls(const StripControls& shown, const CompassMoves& moves);
  int strip_height() const;
  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TextWindowHost& host_;
  QWidget* bar_ = nullptr;
  QLineEdit* typing_ = nullptr;
};

// The text window: the widget of a workspace window, holding the strip and the pane. Its
// words: the do-not-record flag (0), the pane and the strip (the ruler, ribbon and path list
// come with editing and the path browser).
class BookFrameClass : public QWidget, public WorkspacePane, public TunnelDropTarget, private DocumentObserver {
  Q_OBJECT
 public:
  explicit BookFrameClass(TextWindowHost& host);
  ~BookFrameClass() override;

  QuillmarchClass* pane() const { return pane_; }
  ControlStrip* strip() const { return strip_; }
  PathListPanel* path_list() const { return path_list_; }
  RulerClass* ruler() const { return ruler_; }
  Ribbon* ribbon() const { return ribbon_; }
  bool path_list_shown() const { return path_list_shown_; }
  QMdiSubWindow* window() const { return window_; }
  TextWindowHost& host() const { return host_; }

  // WorkspacePane
  commands::ViewKind view_kind() const override { return commands::ViewKind::kTextWindow; }
  // The index of the shown space now, found by its identity; -1 when none or gone.
  int16_t shown_space() const override;
  void fill_window_record(WindowRecord& record) const override;
  void retitle() override;
  bool editing() const override { return pane_->editing(); }
  bool command(int number) override { return BOOKFRAMEPROC(number); }
  // TunnelDropTarget: the stored link ends at the space this window shows.
  void complete_tunnel(const QPoint& global_point) override;

  // The commands of the text window (strip, menus, keys); false for a number it does not
  // handle.
  bool BOOKFRAMEPROC(int number);
  // Shows a space in the window (the page change): nothing for the space already shown or the
  // root. The visit is not recorded here: link following recorded it with its decision.
  // Arrival above 0 brings that character's line into view.
  void show_space(int16_t index, int16_t arrival = 0, bool editing = false);
  std::optional<SpaceIdentity> shown_identity() const { return shown_; }
  // Lays the window out: the strip (when the control strip is shown), the path list at the
  // left (when shown), in editing mode the ribbon and the ruler, and the pane.
  void lay_out();
  // Shows or hides the path list (filled for the shown space when it appears).
  void toggle_path_list();
  // Editing mode on or off; nothing for a window that shows no space. The window is laid out
  // again.
  void set_editing_mode(bool editing);
  void toggle_editing_mode() { set_editing_mode(!pane_->editing()); }
  // Writes an editing pane's changed text back into its space; every other text window on the
  // space then shows the stored text. True when something was stored.
  bool commit_text();
  // A space with no text and no picture was reached by link following: the shared control
  // strip flag goes off and this window is laid out again.
  void hide_control_strip();
  // The strip's controls and the compass, for the options and the shown space.
  void update_strip();
  // This window's position in the text window list (for link following).
  int position() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend BookFrameClass* open_text_frame(TextWindowHost&, int16_t, std::optional<QRect>, bool);
  // DocumentObserver
  void space_removed(int16_t index) override;
  void space_renamed(int16_t index) override;
  void space_recoloured(int16_t index) override;
  void links_changed() override;
  void closing();
  void activated();
  void submit_response();
  void store_window_rect();

  TextWindowHost& host_;
  QPointer<QMdiSubWindow> window_;
  const QObject* watched_window_ = nullptr;
  ControlStrip* strip_ = nullptr;
  QuillmarchClass* pane_ = nullptr;
  PathListPanel* path_list_ = nullptr;
  RulerClass* ruler_ = nullptr;
  Ribbon* ribbon_ = nullptr;
  bool path_list_shown_ = false;
  std::optional<SpaceIdentity> shown_;
  bool entered_ = false;
  bool placing_ = false;  // the window is being placed: its rectangle is not stored
};

// Opens a text window on a space (-1: the cover) in a rectangle (none: the stored or default
// place). A window in the list that shows the space is activated instead. With `chosen`, the
// space is the one link following chose and recorded; otherwise ">random" and ">next" may
// replace it and the visit is recorded here. Null when nothing was opened (the root, no space,
// the list stayed full).
BookFrameClass* open_text_frame(TextWindowHost& host, int16_t space, std::optional<QRect> rect, bool chosen);
// Reopens a recorded text window (class 2 or 5) on its space, in its rectangle.
BookFrameClass* reopen_text_window(TextWindowHost& host, const WindowToOpen& window);
// Carries out a decision of link following: activates, shows in or opens a text window.
void carry_out_text_move(TextWindowHost& host, const Move& move);
// The text window of a workspace window, or null.
BookFrameClass* as_text_window(QMdiSubWindow* window);

}  // namespace qm

// The frame lays out the workspace over the 16-pixel status bar itself, dispatches commands,
// follows the workspace's activation for the current view and the active text window, and
// applies the click-activation rule through an application event filter.
#include "shell/frame.h"

#include "shell/status_bar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTimer>

#include "commands/command_numbers.h"
#include "commands/note_tool.h"
#include "navigation/ui/link_dialogs.h"
#include "shell/delete_commands.h"
#include "shell/export_command.h"
#include "shell/file_commands.h"
#include "shell/import_commands.h"
#include "shell/menu_bar.h"
#include "shell/navigation_commands.h"
#include "shell/options_dialogs.h"
#include "shell/preferences_dialog.h"
#include "shell/print_service.h"
#include "shell/reading_commands.h"
#include "shell/status_dialogs.h"
#include "shell/tool_palette.h"
#include "shell/window_walks.h"
#include "text/text_window_rules.h"
#include "views/selection_follow.h"
#include "views/ui/map_view.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

constexpr int kStatusBarHeight = 16;
// With 20 windows listed, add_text_window has to close the oldest before it can list another.
constexpr std::size_t kMaxTextWindows = 20;

// The search starts at the object itself, so a subwindow yields itself and a widget deep inside
// one yields the window around it; nullptr when no parent is a subwindow.
QMdiSubWindow* enclosing_window(QObject* object) {
  for (QObject* at = object; at != nullptr; at = at->parent()) {
    if (auto* window = qobject_cast<QMdiSubWindow*>(at)) return window;
  }
  return nullptr;
}

}  // namespace

QuillmarchMDIFrame::QuillmarchMDIFrame(Services& services, Document& document, Reading& reading, QWidget* parent)
    : QMainWindow(parent), services_(services), document_(document), reading_(reading),
      print_service_(std::make_unique<PrintService>(services)) {
  setObjectName("QuillmarchMDIFrame");
  client_ = new QWidget(this);
  workspace_ = new QMdiArea(client_);
  workspace_->setObjectName("Workspace");
  status_bar_ = new QLabel(client_);
  status_bar_->setObjectName("StatusBarClass");
  QFont status_font("Arial");
  status_font.setPixelSize(12);
  status_bar_->setFont(status_font);
  status_bar_->setAutoFillBackground(true);
  status_bar_->setContentsMargins(4, 0, 4, 0);
  setCentralWidget(client_);
  // The main window's own layout sizes the central widget, so its resize events are watched here
  // to keep the workspace and the status bar fitted to it.
  client_->installEventFilter(this);
  connect(workspace_, &QMdiArea::subWindowActivated, this, &QuillmarchMDIFrame::window_activated);
  // Mouse presses go to the innermost widget, so only a filter on the application sees them before
  // the contents of a workspace window do; filter_click relies on this.
  qApp->installEventFilter(this);
  // The dialogs and the keyboard state are held as replaceable functions; these are the defaults,
  // and the commands reach them through the members.
  choose_file = [this](FileDialogKind kind, const QString& initial) { return native_file_dialog(this, kind, initial); };
  browse_links = [](QuillmarchMDIFrame& frame, int16_t source) {
    return run_link_browser(frame.workspace(), frame.document(), frame.reading(), source);
  };
  modifier_keys = [] { return QGuiApplication::queryKeyboardModifiers(); };
  set_status_text(QString());
  lay_out();
}

QuillmarchMDIFrame::~QuillmarchMDIFrame() {
  qApp->removeEventFilter(this);
  // The workspace outlives this destructor a little: it must not report activations to it.
  workspace_->disconnect(this);
  client_->removeEventFilter(this);
}

// Each number is carried out by the frame, by a command function, or by the pane of the command
// target when no case claims it. command_done follows in every case, even when the command found
// nothing to do.
void QuillmarchMDIFrame::command(int number) {
  namespace c = commands;
  // Runs before the dispatch, so that a command that reads or saves the document meets what the
  // text windows have committed.
  commit_text_windows(number);
  switch (number) {
    case c::kNew: new_command(*this); break;
    case c::kOpen: open_command(*this); break;
    case c::kSave: save_command(*this); break;
    case c::kSaveAs: save_as_command(*this); break;
    case c::kClose: close_command(*this); break;
    // Goes through closeEvent, so Exit asks the same save question as the close box and can be
    // cancelled there.
    case c::kExit: close(); break;
    case c::kCascade: workspace_->cascadeSubWindows(); break;
    case c::kTile: workspace_->tileSubWindows(); break;
    case c::kStatusBar: set_status_bar_shown(!status_bar_shown_); break;
    case c::kToolPalette:
      if (tool_palette_) {
        set_tool_palette(nullptr);
      } else if (create_tool_palette) {
        create_tool_palette(*this);
      }
      break;
    case c::kNewMapView:
      if (document_loaded_ && document_.options.views && open_map_view) {
        open_map_view(*this, commands::current_writing_space(target_state()));
      }
      break;
    case c::kNewChartView:
    case c::kNewOutlineView:
    case c::kNewTreemapView:
      if (document_loaded_ && document_.options.views && view_host_) {
        view_host_->open_view(number, commands::current_writing_space(target_state()));
      }
      break;
    case c::kAbout: show_about_box(this); break;
    case c::kExport: export_command(*this); break;
    case c::kDocumentStatus: document_status_command(*this); break;
    case c::kSpaceStatus: space_status_command(*this); break;
    case c::kDocumentOptions: document_options_command(*this); break;
    case c::kPreferences: preferences_command(*this); break;
    case c::kBrowseLinks: browse_links_command(); break;
    case c::kPreviousPage:
    case c::kCoverPage:
      // These move the active text window, whichever window is the command target.
      if (WorkspacePane* text = pane_of(active_text_window_.data())) text->command(number);
      break;
    case c::kNewTextWindow: new_text_window_command(); break;
    case c::kHistory: history_command(*this); break;
    case c::kOpenReading: open_reading_command(*this); break;
    case c::kSaveReading: save_reading_command(*this); break;
    case c::kMarkPage:
    case strip::kBookmarkPage: mark_page_command(*this); break;
    case c::kMarginNote: margin_note_command(*this); break;
    case c::kImport: import_command(*this); break;
    case c::kExplode: explode_command(*this); break;
    case c::kImportTwine: import_twine_command(*this); break;
    case c::kExportTwee: export_twee_command(*this); break;
    case c::kPrintSetup: print_setup_command(*this); break;
    case c::kNoteTool: note_tool_command(); break;
    case c::kNavigateTool: navigate_tool_command(); break;
    case c::kClear: clear_command(*this); break;
    case c::kLocate: locate_command(*this); break;
    case c::kFindText: find_text_command(*this); break;
    case c::kRoadmap: roadmap_command(*this, commands::current_writing_space(target_state())); break;
    case c::kSelectionTool:
    case c::kCreateTool:
      if (TOOLBARX* palette = tool_palette_of(*this)) palette->check_tool(number);
      break;
    default:
      if (number >= c::kFirstBookmark && number <= c::kLastBookmark) {
        // Bookmarks are passed on counted from 0: kFirstBookmark gives 0, the number after it 1.
        use_bookmark_command(*this, number - c::kFirstBookmark);
        break;
      }
      // Commands about the current writing space go to the command target.
      if (WorkspacePane* pane = pane_of(command_target_window())) pane->command(number);
      break;
  }
  Q_EMIT command_done(number);
}

// The choice between view and text window is made by commands::command_target on a fresh
// target_state; this only turns the answer into a window. The result is nullptr without a target
// or when the window is gone.
QMdiSubWindow* QuillmarchMDIFrame::command_target_window() const {
  switch (commands::command_target(target_state())) {
    case commands::CommandTarget::kCurrentView: return current_view_.data();
    case commands::CommandTarget::kTextWindow: return active_text_window_.data();
    case commands::CommandTarget::kNone: break;
  }
  return nullptr;
}

// The link list of the current writing space (none for the top space at index 0); a chosen
// link's destination is selected and shown in the current view.
void QuillmarchMDIFrame::browse_links_command() {
  const commands::TargetState state = target_state();
  const int16_t source = commands::current_writing_space(state);
  // One test covers both refusals: a negative index means no current space, and 0 is the top
  // space.
  if (source <= 0 || !browse_links) return;
  // The link list may run for a while, and the window can be destroyed meanwhile; the guarded
  // pointer then turns null and the choice is dropped.
  QPointer<QMdiSubWindow> target(command_target_window());
  const int16_t chosen = browse_links(*this, source);
  if (chosen < 0 || !target) return;
  // Judged by the state taken before the list was shown, so the choice goes to the kind of window
  // the command was given for.
  if (commands::command_target(state) == commands::CommandTarget::kTextWindow) {
    // The active text window follows the chosen link.
    LinkFollowing following(document_, reading_);
    // The position indexes the list of spaces passed beside it; both are built from text_windows,
    // so they agree.
    const FollowResult result = following.follow_chosen(text_window_spaces(), active_text_window_position(), chosen);
    if (result.outcome == FollowOutcome::Followed && carry_out_move) carry_out_move(*this, result.move);
    return;
  }
  const int16_t destination = follow_link_destination(document_, reading_, chosen);
  if (destination >= 0 && locate_in_view) locate_in_view(target, destination);
}

// The note for the current writing space (not the top space). Its text window, and the
// selection of an editing text window as its title, come with the text windows.
void QuillmarchMDIFrame::note_tool_command() {
  const commands::TargetState state = target_state();
  commands::NoteRequest request;
  request.current = commands::current_writing_space(state);
  // Leaves before make_note, so nothing is added to the document when no space below the top is
  // current.
  if (!commands::has_current_space_below_top(state)) return;
  const commands::NoteResult note = commands::make_note(document_, request);
  // The note opens in a text window.
  if (note.note >= 0 && view_host_ != nullptr) view_host_->open_text_window(note.note);
}

// A text window on the current writing space; nothing for the top space. Without a current
// space, the space of the reading position, else the cover's.
void QuillmarchMDIFrame::new_text_window_command() {
  if (!document_loaded_ || view_host_ == nullptr) return;
  const SpaceStore& spaces = document_.spaces;
  int16_t space = commands::current_writing_space(target_state());
  if (spaces.is_root(space)) return;
  // Reached with no current space. The history keeps identities rather than indexes, so the entry
  // is looked up again in the store; without a position, space becomes -1 and the cover is tried
  // next.
  if (!spaces.valid(space)) {
    const HistoryEntry* position = reading_.history.current();
    space = position ? spaces.index_of(position->identity()) : int16_t{-1};
  }
  if (!spaces.valid(space) || spaces.is_root(space)) space = spaces.index_of(spaces.cover_identity());
  // A count of 1 is the root alone, so the advice is to create a space. With more spaces but no
  // usable one found, the advice below is to select one.
  if (spaces.count() <= 1) {
    services_.show_alert(AlertLevel::Advice, "Text window", "Please create a writing space.");
    return;
  }
  if (!spaces.valid(space) || spaces.is_root(space)) {
    services_.show_alert(AlertLevel::Advice, "Text window", "Please select a writing space.");
    return;
  }
  view_host_->open_text_window(space);
}

// The keys held at this moment decide the step. Back and follow go straight to the pane instead of
// through command(), so command_done is emitted once, for the tool itself.
void QuillmarchMDIFrame::navigate_tool_command() {
  const Qt::KeyboardModifiers keys = modifier_keys ? modifier_keys() : Qt::KeyboardModifiers();
  switch (commands::navigate_step(keys.testFlag(Qt::ShiftModifier), keys.testFlag(Qt::ControlModifier))) {
    case commands::NavigateStep::kLinkList: browse_links_command(); return;
    case commands::NavigateStep::kBack:
      if (WorkspacePane* pane = pane_of(command_target_window())) pane->command(commands::kPreviousPage);
      return;
    case commands::NavigateStep::kFollow:
      if (WorkspacePane* pane = pane_of(command_target_window())) pane->command(commands::kNavigateTool);
      return;
  }
}

void QuillmarchMDIFrame::set_frame_title() { setWindowTitle(QString("Quillmarch: %1").arg(document_title())); }

QString QuillmarchMDIFrame::document_title() const {
  if (document_.options.title.empty()) return "Untitled";
  return display_to_qstring(document_.options.title);
}

// Must follow the loading or making of the document, since the status bar setting and the title
// are read from its options. The signal comes last, when receivers find the flag, title and layout
// already settled.
void QuillmarchMDIFrame::document_ready() {
  document_loaded_ = true;
  status_bar_shown_ = document_.options.show_status;
  set_frame_title();
  lay_out();
  Q_EMIT document_state_changed();
}

// Commands that test document_loaded_ do nothing from here until document_ready sets it again.
void QuillmarchMDIFrame::document_closed() {
  document_loaded_ = false;
  Q_EMIT document_state_changed();
}

void QuillmarchMDIFrame::set_status_text(const QString& text) { apply_status_text(status_bar_, text, status_bar_shown_); }

QString QuillmarchMDIFrame::status_text() const { return status_bar_->text(); }

// Changes the frame's flag and not the document's options; document_ready sets the flag afresh
// from the options.
void QuillmarchMDIFrame::set_status_bar_shown(bool shown) {
  status_bar_shown_ = shown;
  lay_out();
}

// A snapshot for the rules in commands, taken anew for each decision. Without a current view or an
// active text window the fields about it keep their defaults, so callers need no window checks of
// their own.
commands::TargetState QuillmarchMDIFrame::target_state() const {
  commands::TargetState state;
  state.document_loaded = document_loaded_;
  state.space_count = document_.spaces.count();
  state.top_space = document_.spaces.root_index();
  if (WorkspacePane* view = pane_of(current_view_.data())) {
    state.current_view = view->view_kind();
    state.view_selection = view->selected_space();
  }
  if (WorkspacePane* text = pane_of(active_text_window_.data())) {
    state.has_text_window = true;
    state.text_window_space = text->shown_space();
    state.text_window_editing = text->editing();
  }
  return state;
}

// The frame owns the palette: giving another one, or nullptr, destroys the old. Giving the same
// palette again leaves it alone.
void QuillmarchMDIFrame::set_tool_palette(QWidget* palette) {
  if (tool_palette_ && tool_palette_ != palette) {
    QWidget* old = tool_palette_;
    // Cleared before the deletion, so that code running while the old palette is destroyed no
    // longer finds it here.
    tool_palette_ = nullptr;
    // A palette in a window of this workspace goes with that window, which deletes its contents;
    // deleting the palette alone would leave an empty window behind.
    if (QMdiSubWindow* window = enclosing_window(old); window != nullptr && window->mdiArea() == workspace_) {
      delete window;
    } else {
      delete old;
    }
  }
  tool_palette_ = palette;
}

// The list is in order of opening, oldest first. At 20 entries the oldest is closed, leaving 19,
// and the new one makes 20 again. When the oldest refuses to close, the result is false and the
// new window is not listed.
bool QuillmarchMDIFrame::add_text_window(QMdiSubWindow* window) {
  // Windows destroyed without being removed leave null entries, which must not count towards the
  // limit.
  std::erase_if(text_window_list_, [](const QPointer<QMdiSubWindow>& w) { return w.isNull(); });
  if (text_window_list_.size() >= kMaxTextWindows) {
    QPointer<QMdiSubWindow> oldest = text_window_list_.front();
    // Closing may already have taken the window off the list through window_closing;
    // remove_text_window does nothing for a window it cannot find.
    if (oldest && oldest->close()) remove_text_window(oldest);
    std::erase_if(text_window_list_, [](const QPointer<QMdiSubWindow>& w) { return w.isNull(); });
    if (text_window_list_.size() >= kMaxTextWindows) return false;
  }
  text_window_list_.emplace_back(window);
  return true;
}

// When the active text window goes, the oldest remaining one that shows a valid space takes its
// place. With none, there is no active text window. Removing another window leaves the active one
// as it is.
void QuillmarchMDIFrame::remove_text_window(QMdiSubWindow* window) {
  const auto at = std::find(text_window_list_.begin(), text_window_list_.end(), window);
  if (at == text_window_list_.end()) return;
  text_window_list_.erase(at);
  if (active_text_window_ != window) return;
  active_text_window_ = nullptr;
  for (const auto& entry : text_window_list_) {
    WorkspacePane* pane = pane_of(entry.data());
    if (pane != nullptr && document_.spaces.valid(pane->shown_space())) {
      active_text_window_ = entry;
      break;
    }
  }
}

// When several windows show the space, the one opened first is returned.
QMdiSubWindow* QuillmarchMDIFrame::text_window_for(int16_t space) const {
  for (const auto& entry : text_window_list_) {
    WorkspacePane* pane = pane_of(entry.data());
    if (pane != nullptr && pane->shown_space() == space) return entry;
  }
  return nullptr;
}

// Skips destroyed windows, so a position in the result can differ from one in text_window_list_.
// text_window_spaces and active_text_window_position both count by this result.
std::vector<QMdiSubWindow*> QuillmarchMDIFrame::text_windows() const {
  std::vector<QMdiSubWindow*> windows;
  for (const auto& entry : text_window_list_) {
    if (entry) windows.push_back(entry);
  }
  return windows;
}

std::vector<int16_t> QuillmarchMDIFrame::text_window_spaces() const {
  std::vector<int16_t> spaces;
  for (QMdiSubWindow* window : text_windows()) {
    const WorkspacePane* pane = pane_of(window);
    // A window without a pane still gets an entry, -1, so that the positions of the later windows
    // stay in step with text_windows.
    spaces.push_back(pane ? pane->shown_space() : int16_t{-1});
  }
  return spaces;
}

// With windows A, B and C listed and B active the result is 1; it is -1 when no listed window is
// active.
int QuillmarchMDIFrame::active_text_window_position() const {
  const std::vector<QMdiSubWindow*> windows = text_windows();
  for (std::size_t k = 0; k < windows.size(); ++k) {
    if (windows[k] == active_text_window_.data()) return static_cast<int>(k);
  }
  return -1;
}

QMdiSubWindow* QuillmarchMDIFrame::add_workspace_window(QWidget* frame_widget) {
  QMdiSubWindow* window = qobject_cast<QMdiSubWindow*>(frame_widget);
  // A ready-made subwindow is added as it is, while for a plain widget the workspace makes a
  // subwindow around it. The returned window is the one to keep in either case.
  window = window != nullptr ? workspace_->addSubWindow(window) : workspace_->addSubWindow(frame_widget);
  window->show();
  return window;
}

// Keeps the windows that target_state reads. Activating a text window drops the current view, but
// activating a structure view keeps the active text window, so the page commands can still move
// it. Windows of other kinds change neither.
void QuillmarchMDIFrame::window_activated(QMdiSubWindow* window) {
  // The workspace reports nullptr when no subwindow is active any more. The current view and text
  // window stay, so commands keep their target.
  if (window == nullptr) {
    click_activation_.deactivated();
    return;
  }
  if (window == last_active_) return;  // told twice: by the workspace and by the view
  // Needs the window that was active before, so it must run ahead of the assignment to
  // last_active_.
  click_activation_.activated(window, last_active_.data());
  last_active_ = window;
  WorkspacePane* pane = pane_of(window);
  if (pane == nullptr) return;
  if (pane->view_kind() == commands::ViewKind::kTextWindow) {
    active_text_window_ = window;
    current_view_ = nullptr;
  } else if (commands::is_structure_view(pane->view_kind())) {
    current_view_ = window;
  }
}

// Every reference to the window is dropped while it still exists. remove_text_window may choose a
// successor as the active text window; the last line covers an active window that was not on the
// list.
void QuillmarchMDIFrame::window_closing(QMdiSubWindow* window) {
  if (current_view_ == window) current_view_ = nullptr;
  if (last_active_ == window) last_active_ = nullptr;
  remove_text_window(window);
  if (active_text_window_ == window) active_text_window_ = nullptr;
}

// The deletion waits for the event loop, so a window may ask for it from inside its own event
// handler. If it is destroyed earlier, the guarded pointer is null and the delete does nothing.
void QuillmarchMDIFrame::destroy_later(QWidget* window) {
  QPointer<QWidget> target(window);
  QTimer::singleShot(0, this, [target] { delete target.data(); });
}

void QuillmarchMDIFrame::closeEvent(QCloseEvent* event) {
  // Before the question, because query_save asks only when the document counts as changed, and
  // text still held in a window has to reach it first.
  commit_text_windows();
  if (query_save(*this) == QuerySave::Cancel) {
    // An ignored close event keeps the frame open. This also happens after Yes when the save
    // failed or its dialog was cancelled.
    event->ignore();
    return;
  }
  close_document(*this);
  event->accept();
  Q_EMIT closed();
}

void QuillmarchMDIFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  lay_out();
}

void QuillmarchMDIFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) UPDATE_PALETTES(*this);
}

bool QuillmarchMDIFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    lay_out();
    // The client still has to handle its own resize, so the event is passed on.
    return false;
  }
  return filter_click(watched, event);
}

bool QuillmarchMDIFrame::filter_click(QObject* watched, QEvent* event) {
  // The filter sees the events of the whole application, so everything but these two kinds leaves
  // before the search through the parents.
  if (event->type() != QEvent::Enter && event->type() != QEvent::MouseButtonPress) return false;
  auto* window = qobject_cast<QMdiSubWindow*>(watched);
  if (window == nullptr) window = enclosing_window(watched);
  if (window == nullptr || window->mdiArea() != workspace_ || pane_of(window) == nullptr) return false;
  if (event->type() == QEvent::Enter) {
    // Only entering the subwindow itself counts; entering a widget inside it is passed over.
    if (watched == window) click_activation_.cursor_set(window);
    return false;
  }
  if (window == workspace_->activeSubWindow()) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  QWidget* client = window->widget() != nullptr ? window->widget() : window;
  const QPoint at = client->mapFromGlobal(mouse->globalPosition().toPoint());
  // A press delivered to the subwindow itself, such as on its title bar or border, is outside the
  // client area. One delivered to a widget within counts as inside when it falls in the contents'
  // rectangle.
  const bool inside_client = watched != window && client->rect().contains(at);
  // Either way the frame is activated; only the click itself may be discarded.
  const bool discard = click_activation_.discard_click(window, inside_client);
  // Comes after discard_click, because activating the window leads to window_activated, which
  // updates the state that discard_click decides from.
  workspace_->setActiveSubWindow(window);
  // True stops the event here, so the widget under the mouse never gets the press that only
  // activated its window.
  return discard;
}

void QuillmarchMDIFrame::lay_out() {
  if (client_ == nullptr || workspace_ == nullptr || status_bar_ == nullptr) return;
  const QRect area = client_->rect();
  status_bar_->setVisible(status_bar_shown_);
  if (status_bar_shown_) {
    // In a client area lower than the bar the height would be negative, so it stops at 0.
    workspace_->setGeometry(area.left(), area.top(), area.width(), std::max(0, area.height() - kStatusBarHeight));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. In a client 600 high it
    // is 599, so the bar starts at row 584, just below the workspace's rows 0 to 583.
    status_bar_->setGeometry(area.left(), area.bottom() - kStatusBarHeight + 1, area.width(), kStatusBarHeight);
  } else {
    workspace_->setGeometry(area);
  }
}

}  // namespace qm

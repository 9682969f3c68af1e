// The text window `BookFrameClass` and its control strip MAPREADERBAR, the opening of text
// windows (reuse, the 20-window list, placement) and the carrying out of link following's
// moves. The window's commands are BOOKFRAMEPROC; every one that moves the reader asks link
// following for its Move and hands it to the host.
#include "text/ui/text_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollBar>
#include <QTimer>

#include "commands/command_numbers.h"
#include "navigation/ui/link_dialogs.h"
#include "text/ui/text_print.h"
#include "text/ui/ribbon.h"
#include "text/ui/ruler.h"
#include "views/space_colours.h"
#include "widgets/control_text.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

const BarTemplate& reader_bar_template() {
  namespace c = commands;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The positions and sizes are in dialog units; strip_height turns the bar's own size into
  // pixels.
  static const BarTemplate kTemplate{
      "MAPREADERBAR",
      392,
      20,
      {
          {"HButt", "441;;", c::kControlStrip, 0, 0, 5, 20},
          {"HButt", "443;Back;Backup:Backdn", c::kPreviousPage, 8, 1, 34, 18},
          {"HButt", "445;Links;LinksUp:LinksDn;", c::kBrowseLinks, 44, 1, 34, 18},
          {"HButt", "444;History", c::kHistory, 80, 3, 36, 14},
          {"HButt", "444;;clip1:clip", strip::kBookmarkPage, 120, 3, 16, 14},
          {"HButt", "444;;note1:note2:note3:note2", c::kMarginNote, 138, 3, 16, 14},
          {"HButt", "343;;Butmap", c::kNewMapView, 160, 3, 14, 14},
          {"HButt", "343;;BUTTRE", c::kNewTreemapView, 176, 3, 14, 14},
          {"HButt", "343;;BUTOUTL", c::kNewOutlineView, 192, 3, 14, 14},
          {"HButt", "343;;Butcht", c::kNewChartView, 208, 3, 14, 14},
          {"HButt", "441; ;BUTUP1:BUTUP2", strip::kCompassUp, 228, 4, 12, 12},
          {"HButt", "441; ;BUTLF1:BUTlf2", strip::kCompassLeft, 242, 4, 12, 12},
          {"HButt", "441; ;BUTRT1:BUTRT2", strip::kCompassRight, 256, 4, 12, 12},
          {"HButt", "441; ;BUTDN1:BUTDN2", strip::kCompassDown, 270, 4, 12, 12},
          {"HEdit", "%ss", strip::kTypingField, 288, 4, 100, 12},
      },
  };
  return kTemplate;
}

// These four are shown or hidden together, by one option in set_controls.
constexpr int kViewButtons[] = {commands::kNewMapView, commands::kNewTreemapView, commands::kNewOutlineView,
                                commands::kNewChartView};

// A new window needs resources: short of them the oldest text window closes first, and if
// that is not enough the reader is told and nothing opens.
bool resources_allow_text_window(TextWindowHost& host) {
  Services& services = host.document().services();
  if (services.free_resources_percent() >= kLowResourcesPercent) return true;
  const std::vector<QMdiSubWindow*> windows = host.text_windows();
  if (!windows.empty()) windows.front()->close();
  // The resources are measured again after at most one window has been closed; no second window is
  // given up.
  if (services.free_resources_percent() >= kLowResourcesPercent) return true;
  services.show_alert(AlertLevel::Advice, kCreatingTextSpaceTitle, kTooManyWindowsMessage);
  return false;
}

}  // namespace

int16_t TextWindowHost::choose_link(QWidget* owner, int16_t source, const std::vector<uint8_t>& marks) {
  return run_link_browser(owner, document(), reading(), source, &marks);
}

void TextWindowHost::complete_tunnel_at(QWidget*, int16_t) {}

void TextWindowHost::drop_dragged_link(QWidget*, const DraggedLink&, const QPoint&) {}

// Gives one entry for each window in the host's order, with -1 for a window without a pane.
// Skipping such a window would shift the rest, and the index must agree with text_window_position
// and with the window a Move names.
std::vector<int16_t> text_window_spaces(TextWindowHost& host) {
  std::vector<int16_t> spaces;
  for (QMdiSubWindow* window : host.text_windows()) {
    const WorkspacePane* pane = pane_of(window);
    spaces.push_back(pane ? pane->shown_space() : int16_t{-1});
  }
  return spaces;
}

// Gives the window's place in the same list that text_window_spaces walks, or -1 when the host
// does not list it.
int text_window_position(TextWindowHost& host, QMdiSubWindow* window) {
  const std::vector<QMdiSubWindow*> windows = host.text_windows();
  const auto at = std::find(windows.begin(), windows.end(), window);
  return at == windows.end() ? -1 : static_cast<int>(at - windows.begin());
}

ControlStrip::ControlStrip(TextWindowHost& host, QWidget* parent) : QWidget(parent), host_(host) {
  setObjectName(QStringLiteral("MAPREADERBAR"));
  setAutoFillBackground(true);
  bar_ = make_bar(reader_bar_template(), this, [this](int number, int notification) {
    // The typing field acts on Enter alone, which becomes the submit command; its other
    // notifications end here. The buttons send their own number when clicked.
    if (number == strip::kTypingField) {
      if (notification == kNotifyEnter) host_.command(strip::kSubmitResponse);
      return;
    }
    if (notification == kNotifyClicked) host_.command(number);
  });
  setFont(bar_->font());
  for (QWidget* control : bar_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // A click on a button must not take the keyboard away from the text, so only the typing field
    // can hold the focus.
    if (control_number(control) != strip::kTypingField) control->setFocusPolicy(Qt::NoFocus);
    // Lets eventFilter see the pointer enter and leave each control, for the status line.
    control->installEventFilter(this);
  }
  typing_ = qobject_cast<QLineEdit*>(control(strip::kTypingField));
  if (typing_ != nullptr) typing_->setMaxLength(static_cast<int>(kMaxResponse));
}

QWidget* ControlStrip::control(int number) const { return bar_control(bar_, number); }

int ControlStrip::strip_height() const {
  return bar_dialog_units().to_pixels(0, 0, reader_bar_template().cx, reader_bar_template().cy).height();
}

QSize ControlStrip::sizeHint() const { return bar_->sizeHint().expandedTo(QSize(0, strip_height())); }

void ControlStrip::set_controls(const StripControls& shown, const CompassMoves& moves) {
  for (int number : kViewButtons) {
    if (QWidget* button = control(number)) button->setVisible(shown.views);
  }
  if (typing_ != nullptr) typing_->setVisible(shown.typing);
  const std::pair<int, bool> compass[] = {{strip::kCompassUp, moves.up},
                                          {strip::kCompassLeft, moves.left},
                                          {strip::kCompassRight, moves.right},
                                          {strip::kCompassDown, moves.down}};
  // Two things decide a compass button: the option shows or hides all four, while each is enabled
  // only if the space has a move in that direction.
  for (const auto& [number, enabled] : compass) {
    if (QWidget* button = control(number)) {
      button->setVisible(shown.compass);
      button->setEnabled(enabled);
    }
  }
}

// The events are only watched and still reach the control. A control without a status text leaves
// the status line as it is on entering, but leaving any control clears it.
bool ControlStrip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    const std::string_view text = strip_status_text(control_number(qobject_cast<QWidget*>(watched)));
    if (!text.empty()) host_.show_status(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  } else if (event->type() == QEvent::Leave) {
    host_.show_status(QString());
  }
  return QWidget::eventFilter(watched, event);
}

void ControlStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  bar_->setGeometry(0, 0, width(), height());
}

BookFrameClass::BookFrameClass(TextWindowHost& host) : QWidget(nullptr), host_(host) {
  setObjectName(QStringLiteral("BookFrameClass"));
  setAttribute(Qt::WA_DeleteOnClose);
  pane_ = new QuillmarchClass(*this, host);
  ruler_ = new RulerClass(this);
  ruler_->hide();
  ribbon_ = new Ribbon(host.document(), scalable_font_faces(), this);
  ribbon_->hide();
  ribbon_->status = [this](const QString& text) { host_.show_status(text); };
  // The pane has to exist by now, as the ruler reads its margins at once.
  ruler_->set_target(pane_);
  ribbon_->set_target(pane_);
  pane_->edits_changed = [this] { ribbon_->show_style(); };
  strip_ = new ControlStrip(host, this);
  // The panel gets a function, not a number, so it asks for the space shown at the time of use.
  path_list_ = new PathListPanel(host.document(), host.reading(), [this] { return shown_space(); }, this);
  path_list_->hide();
  // The panel does not load the space itself: link following works out the move, and the host may
  // carry it out in another window that already shows the space.
  path_list_->space_chosen = [this](int16_t space) {
    LinkFollowing following(host_.document(), host_.reading());
    host_.carry_out(following.go_to(text_window_spaces(host_), position(), space));
    update();
  };
  // The test is needed because toggle_path_list would open a list that is already hidden.
  path_list_->hide_requested = [this] {
    if (path_list_shown_) toggle_path_list();
  };
  // Focus given to the frame goes on to the pane, so the keys reach the text.
  setFocusProxy(pane_);
  setMinimumWidth(kMinTextWindowWidth);
  host_.document().context.notifier.add_observer(this);
}

// The notifier must drop this window before it is gone, or it would call a dead object. closing
// does nothing here if the close event has already run it.
BookFrameClass::~BookFrameClass() {
  host_.document().context.notifier.remove_observer(this);
  closing();
}

// The window remembers the space's identity and looks its index up on each call, because deleting
// another space can shift the indexes. The answer is negative when no space is shown or the shown
// one is gone.
int16_t BookFrameClass::shown_space() const {
  if (!shown_) return -1;
  return host_.document().spaces.index_of(*shown_);
}

int BookFrameClass::position() const { return text_window_position(host_, window_); }

void BookFrameClass::fill_window_record(WindowRecord& record) const {
  record.window_class = kWindowClassText;
  record.view_type = static_cast<int16_t>(ViewType::Text);
  record.vertical_scroll = static_cast<int16_t>(pane_->first_visible_line());
}

void BookFrameClass::retitle() {
  const Document& document = host_.document();
  const int16_t index = shown_space();
  if (!document.spaces.valid(index)) return;
  const std::string title = document.spaces.title_of(index);
  const QString caption = display_to_qstring(text_window_caption(title));
  setWindowTitle(caption);
  if (window_) window_->setWindowTitle(caption);
  // The pane is given "-" for the same lengths that title_band_text treats so: 0, and 63 or more.
  pane_->set_title(title.empty() || title.size() > 62 ? std::string("-") : title);
}

void BookFrameClass::update_strip() {
  const Document& document = host_.document();
  strip_->set_controls(strip_controls(document.options), compass_moves(document.spaces, shown_space()));
}

// Stacks the parts from the top: the strip over the full width, then the path list at the left,
// with ribbon, ruler and pane beside it. For a height of 400, a strip of 30 and bars of 50
// together, the pane starts at 80 and is 320 high. It must run after a change to the strip option,
// the path list or the editing mode, since nothing else moves these parts.
void BookFrameClass::lay_out() {
  const bool strip_shown = host_.document().options.show_textbar;
  const int strip_height = strip_shown ? strip_->strip_height() : 0;
  strip_->setVisible(strip_shown);
  strip_->setGeometry(0, 0, width(), strip_height);
  const int below = std::max(0, height() - strip_height);
  const int panel_width = path_list_->width();
  // While hidden, the list is parked just outside the left edge and keeps its width for the next
  // time.
  path_list_->setGeometry(path_list_shown_ ? 0 : -panel_width, strip_height, panel_width, below);
  path_list_->setVisible(path_list_shown_);
  const int left = path_list_shown_ ? panel_width : 0;
  const int right_width = std::max(0, width() - left);
  // The ribbon and the ruler come with editing mode; in reading mode they take no height.
  const bool editing = pane_->editing();
  const int ribbon_height = editing ? kRibbonHeight : 0;
  const int ruler_height = editing ? ruler_->ruler_height() : 0;
  ribbon_->setGeometry(left, strip_height, right_width, ribbon_height);
  ribbon_->setVisible(editing);
  ruler_->setGeometry(left, strip_height + ribbon_height, right_width, ruler_height);
  ruler_->setVisible(editing);
  const int bars = ribbon_height + ruler_height;
  // The height is kept from going negative when the window is too low for its bars.
  pane_->setGeometry(left, strip_height + bars, right_width, std::max(0, below - bars));
  store_window_rect();
}

void BookFrameClass::toggle_path_list() {
  path_list_shown_ = !path_list_shown_;
  lay_out();
  if (path_list_shown_) {
    // A hidden list is not kept up to date, so it is filled again each time it appears.
    path_list_->refresh();
  } else {
    pane_->viewport()->update();
  }
}

// Nothing changes for the root, an invalid space or a mode already set. Text is stored before the
// mode switches, both here and in the other window.
void BookFrameClass::set_editing_mode(bool editing) {
  const Document& document = host_.document();
  const int16_t index = shown_space();
  if (!document.spaces.valid(index) || document.spaces.is_root(index)) return;
  if (editing == pane_->editing()) return;
  if (editing) {
    // One space is edited in one window at a time: another window editing it gives its text
    // to the store and goes back to reading.
    for (QMdiSubWindow* window : host_.text_windows()) {
      BookFrameClass* other = as_text_window(window);
      if (other == nullptr || other == this || other->shown_space() != index || !other->pane()->editing()) continue;
      // This also reloads the space in the windows that show it, this one included, so editing
      // starts here from the text just stored.
      other->commit_text();
      other->pane()->set_editing(false);
      other->lay_out();
    }
  } else {
    commit_text();
  }
  pane_->set_editing(editing);
  lay_out();
  pane_->viewport()->update();
  // Runs the hook set in the constructor, which makes the ribbon show the style again.
  if (pane_->edits_changed) pane_->edits_changed();
}

// Hands the pane's text to the store and, if the pane reports that it did so, reloads the space in
// the other windows showing it. On false those windows are left alone.
bool BookFrameClass::commit_text() {
  const int16_t index = shown_space();
  if (!pane_->commit_text()) return false;
  for (QMdiSubWindow* window : host_.text_windows()) {
    BookFrameClass* other = as_text_window(window);
    if (other != nullptr && other != this && other->shown_space() == index) other->pane()->reload_space(index);
  }
  return true;
}

void BookFrameClass::hide_control_strip() {
  // The option belongs to the document, not to this window; the other windows read it when they
  // are next laid out.
  host_.document().options.show_textbar = false;
  lay_out();
}

void BookFrameClass::store_window_rect() {
  Document& document = host_.document();
  const int16_t index = shown_space();
  // placing_ is set while the program itself moves the window, so that only other changes of place
  // are remembered.
  if (placing_ || !window_ || !document.preferences.remember_windows || !document.spaces.valid(index)) return;
  // The geometry of a minimised or maximised window is not the place to return to.
  if (window_->isMinimized() || window_->isMaximized()) return;
  const QRect at = window_->geometry();
  // Right and bottom are exclusive: a window at 10 with a width of 200 is stored as 10 to 210.
  const Rect16 rect{static_cast<int16_t>(at.left()), static_cast<int16_t>(at.top()),
                    static_cast<int16_t>(at.left() + at.width()), static_cast<int16_t>(at.top() + at.height())};
  WritingSpace record = document.spaces.record_at(index);
  // lay_out calls this for every change of layout, so an unchanged rectangle is not written again.
  if (record.window_rect == rect) return;
  record.window_rect = rect;
  document.spaces.put_space(index, record);
}

void BookFrameClass::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  lay_out();
}

// For the space already shown this only scrolls to the arrival position; the mode and the window's
// place stay as they are. An arrival of 0 or less does not scroll.
void BookFrameClass::show_space(int16_t index, int16_t arrival, bool editing) {
  Document& document = host_.document();
  if (!document.spaces.valid(index) || document.spaces.is_root(index)) return;
  if (index != shown_space()) {
    if (document.preferences.remember_windows && window_ && !window_->isMinimized() && !window_->isMaximized()) {
      QMdiArea* area = window_->mdiArea();
      const QSize room = area ? area->viewport()->size() : QSize(0, 0);
      const std::optional<FittedRect> fitted =
          fit_window_rect(document.spaces.record_at(index).window_rect, room.width(), room.height());
      if (fitted && fitted->usable) {
        // The resize runs lay_out while the old space is still the shown one; without the flag,
        // the new space's rectangle would be saved as the old space's.
        placing_ = true;
        window_->setGeometry(fitted->rect.left, fitted->rect.top, fitted->rect.right - fitted->rect.left,
                             fitted->rect.bottom - fitted->rect.top);
        placing_ = false;
      }
    }
    // The text edited here goes to its space before the pane shows another.
    commit_text();
    const WritingSpace& record = document.spaces.record_at(index);
    // This must follow the commit, which uses shown_ to find the space that the edited text
    // belongs to.
    shown_ = record.identity();
    // A space with no text and no picture is shown in editing mode at once.
    const bool was_editing = pane_->editing();
    // The mode is set before the text is loaded, so the pane already knows it when it loads the
    // page.
    pane_->set_editing(editing || (record.text_length <= 0 && record.picture_data_length <= 0));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    pane_->load_space(index);
    QApplication::restoreOverrideCursor();
    // The ribbon and the ruler come and go with editing mode, and show the new page's style.
    if (pane_->editing() != was_editing) lay_out();
    ribbon_->show_style();
    retitle();
    update_strip();
    if (path_list_shown_) path_list_->refresh();
  }
  if (arrival > 0) pane_->show_position(arrival);
}

// Returns true when the command was dealt with here, even if it had no effect, and false for the
// caller to try elsewhere. Moves are worked out by link following and carried out by the host, so
// after one of them this window may no longer be in front.
bool BookFrameClass::BOOKFRAMEPROC(int number) {
  namespace c = commands;
  Document& document = host_.document();
  LinkFollowing following(document, host_.reading());
  const int16_t shown = shown_space();
  auto structural = [&](StructuralMove move) { host_.carry_out(following.structural(text_window_spaces(host_), position(), move)); };
  switch (number) {
    case c::kPreviousPage: host_.carry_out(following.back(text_window_spaces(host_), position())); break;
    case c::kCoverPage: host_.carry_out(following.cover(text_window_spaces(host_), position())); break;
    case c::kControlStrip:
      document.options.show_textbar = !document.options.show_textbar;
      lay_out();
      break;
    case c::kPathBrowser: toggle_path_list(); break;
    case c::kPrint: print_text_window(*this); break;
    case strip::kSubmitResponse:
    case strip::kTypingField: submit_response(); break;
    case strip::kCompassUp: structural(StructuralMove::Parent); break;
    case strip::kCompassLeft: structural(StructuralMove::PreviousSibling); break;
    case strip::kCompassRight: structural(StructuralMove::NextSibling); break;
    case strip::kCompassDown: structural(StructuralMove::FirstChild); break;
    case c::kNewMapView:
    case c::kNewTreemapView:
    case c::kNewOutlineView:
    case c::kNewChartView:
      // With views turned off in the document, the command is accepted but opens nothing.
      if (document.options.views) host_.open_view(number, shown);
      break;
    case c::kOpenTextWindow:
    // A window already showing the space is brought forward by open_text_frame, so this does not
    // always make a new one.
    case c::kNewTextWindow: open_text_frame(host_, shown, std::nullopt, false); break;
    case c::kNavigateTool:
      // In reading mode an empty request is followed; in editing mode the pane builds the request
      // itself.
      if (!pane_->editing()) {
        pane_->follow(FollowRequest{});
      } else {
        pane_->follow(pane_->navigate_request());
      }
      break;
    case c::kEditMode: toggle_editing_mode(); break;
    // Returns the pane's own answer at once, so the focus step below is skipped.
    case c::kClear: return pane_->edit_command(number);
    default:
      // The pane has first claim on a number not listed above; a colour command is tried only when
      // the pane declines it.
      if (pane_->edit_command(number)) break;
      if (c::is_colour_command(number)) {
        apply_colour_command(document, shown, number);
        break;
      }
      return false;
  }
  // The keys come back to this pane only while its window is still in front: a move to a
  // window kept open elsewhere would otherwise be undone by the focus taking this one back.
  const QMdiArea* area = window_ != nullptr ? window_->mdiArea() : nullptr;
  // A window outside any workspace counts as in front.
  const bool in_front = area == nullptr || area->activeSubWindow() == window_;
  if (pane_ != nullptr && isVisible() && in_front) pane_->setFocus();
  return true;
}

// An empty field is followed too, as a request with an empty response.
void BookFrameClass::submit_response() {
  QLineEdit* field = strip_->typing_field();
  FollowRequest request;
  if (field != nullptr) {
    // The field's own limit counts QString characters; this one counts the bytes left after
    // conversion.
    request.response = qstring_to_display(field->text()).substr(0, kMaxResponse);
    field->clear();
  }
  pane_->follow(request);
}

void BookFrameClass::complete_tunnel(const QPoint&) { host_.complete_tunnel_at(this, shown_space()); }

// Coming to the front counts as a visit to the shown space. The strip is updated as well, since
// options or neighbouring spaces may have changed while another window was active.
void BookFrameClass::activated() {
  Document& document = host_.document();
  const int16_t index = shown_space();
  if (document.spaces.valid(index)) {
    host_.reading().history.add_visit(document.spaces, document.spaces.record_at(index), document.now());
  }
  update_strip();
  pane_->viewport()->update();
  pane_->setFocus();
}

void BookFrameClass::closing() {
  // Both the close event and the destructor lead here. Clearing entered_ first makes the second
  // call do nothing, and a window the host never accepted has nothing to hand back.
  if (!entered_) return;
  entered_ = false;
  // A window whose space is gone writes nothing back (its identity no longer finds it).
  commit_text();
  host_.text_window_closing(window_);
}

// The work is done before the subwindow handles its own close event, while the pane still exists
// and its text can be stored.
bool BookFrameClass::eventFilter(QObject* watched, QEvent* event) {
  // Compared by address: the window may be half destroyed when its children go.
  if (watched == watched_window_ && event->type() == QEvent::Close) closing();
  return QWidget::eventFilter(watched, event);
}

// The index passed in is not needed: looking up the stored identity tells whether the shown space
// was the one removed.
void BookFrameClass::space_removed(int16_t) {
  if (!shown_) return;
  if (shown_space() >= 0) {
    // The list's items carry indexes, which the deletion shifted.
    if (path_list_shown_) path_list_->refresh();
    return;
  }
  // The space is gone: the window closes once the change is over.
  QPointer<QMdiSubWindow> window(window_);
  // A delay of 0 waits for the event loop, so the window is not destroyed while the notifier is
  // still calling its observers. The guarded pointer covers a window that is gone by then.
  QTimer::singleShot(0, this, [window] {
    if (window) window->close();
  });
  // With nothing shown, later removals return at the top, so the close is asked for once.
  shown_.reset();
}

void BookFrameClass::space_renamed(int16_t index) {
  if (index == shown_space()) retitle();
  // The path list names its spaces by title and carries their indexes.
  if (path_list_shown_) path_list_->fill_list();
}

void BookFrameClass::space_recoloured(int16_t index) {
  if (index == shown_space()) pane_->viewport()->update();
}

void BookFrameClass::links_changed() {
  pane_->links_changed();
  if (path_list_shown_) path_list_->refresh();
}

// Gives null for no window and for a subwindow that holds some other kind of widget, so callers
// can walk mixed lists.
BookFrameClass* as_text_window(QMdiSubWindow* window) {
  return window ? qobject_cast<BookFrameClass*>(window->widget()) : nullptr;
}

// Brings forward the window that already shows the space, or else builds one. A true chosen means
// the caller has settled the space: no redirect is applied and this function records no visit. The
// result is null for the root or an invalid space, and when no window can be made.
BookFrameClass* open_text_frame(TextWindowHost& host, int16_t space, std::optional<QRect> rect, bool chosen) {
  Document& document = host.document();
  SpaceStore& spaces = document.spaces;
  // A negative space, such as shown_space gives for an empty window, stands for the cover.
  if (space < 0) space = spaces.cover_index();
  if (!spaces.valid(space) || spaces.is_root(space)) return nullptr;
  if (!chosen) space = arrival_redirect(document, host.reading().history, space);
  // Checked a second time because the redirect may have put another space in its place.
  if (!spaces.valid(space) || spaces.is_root(space)) return nullptr;

  for (QMdiSubWindow* window : host.text_windows()) {
    BookFrameClass* frame = as_text_window(window);
    if (frame != nullptr && frame->shown_space() == space) {
      if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
      // A window that is reused keeps its place; the rectangle passed in is not applied to it.
      window->raise();
      if (!chosen) host.reading().history.add_visit(spaces, spaces.record_at(space), document.now());
      return frame;
    }
  }

  QMdiArea* workspace = host.workspace();
  // Resources are checked only now, since reusing a window needs none. The check may close a
  // window, so the active one is read afterwards.
  if (workspace == nullptr || !resources_allow_text_window(host)) return nullptr;
  QApplication::setOverrideCursor(Qt::BusyCursor);
  std::optional<PaneRect> given;
  // QRect's right() is the last pixel inside, while PaneRect ends one past it: left 10 and width
  // 200 give right() 209, stored as 210.
  if (rect) given = PaneRect{rect->left(), rect->top(), rect->right() + 1, rect->bottom() + 1};
  std::optional<PaneRect> active;
  if (QMdiSubWindow* front = workspace->activeSubWindow()) {
    const QRect at = front->geometry();
    active = PaneRect{at.left(), at.top(), at.right() + 1, at.bottom() + 1};
  }
  const QSize room = workspace->viewport()->size();
  const PaneRect place = text_window_rect(given, spaces.record_at(space).window_rect,
                                          document.preferences.remember_windows, active, room.width(), room.height());

  auto* frame = new BookFrameClass(host);
  frame->placing_ = true;
  QMdiSubWindow* window = workspace->addSubWindow(frame);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setMinimumWidth(kMinTextWindowWidth);
  frame->window_ = window;
  // Kept beside window_ as a bare address for eventFilter, which compares it without using the
  // object behind it.
  frame->watched_window_ = window;
  window->installEventFilter(frame);
  // The host can refuse the window. Deleting the subwindow takes the frame with it, and as
  // entered_ is still false, closing neither stores text nor tells the host. The busy cursor must
  // be restored on this way out too.
  if (!host.enter_text_window(window)) {
    QApplication::restoreOverrideCursor();
    delete window;
    return nullptr;
  }
  frame->entered_ = true;
  // Set before lay_out, which reads it to divide the width.
  frame->path_list_shown_ = document.options.browse_paths;
  window->setGeometry(place.left, place.top, place.width(), place.height());
  // Naming the frame as context ends the connection when the frame is destroyed, so the lambda
  // cannot outlive it.
  QObject::connect(window, &QMdiSubWindow::aboutToActivate, frame, [frame] { frame->activated(); });
  QObject::connect(window, &QMdiSubWindow::windowStateChanged, frame,
                   [frame](Qt::WindowStates before, Qt::WindowStates now) {
                     // Deactivated: the edited text goes to its space.
                     if (before.testFlag(Qt::WindowActive) && !now.testFlag(Qt::WindowActive)) frame->commit_text();
                   });
  frame->lay_out();
  frame->update_strip();
  frame->show_space(space);
  if (!chosen) host.reading().history.add_visit(spaces, spaces.record_at(space), document.now());
  window->show();
  workspace->setActiveSubWindow(window);
  frame->placing_ = false;
  frame->pane_->setFocus();
  QApplication::restoreOverrideCursor();
  return frame;
}

BookFrameClass* reopen_text_window(TextWindowHost& host, const WindowToOpen& window) {
  if (!window.record.is_text_window()) return nullptr;
  // The record's right and bottom are exclusive, so a plain difference gives the size: 10 to 210
  // is 200 wide.
  const QRect rect(window.rect.left, window.rect.top, window.rect.right - window.rect.left,
                   window.rect.bottom - window.rect.top);
  return open_text_frame(host, window.space_index, rect, false);
}

// move.window is an index into the host's window list, in the order link following was given it,
// so the move must be carried out before that list changes. An index outside the list ends the
// move without effect.
void carry_out_text_move(TextWindowHost& host, const Move& move) {
  const std::vector<QMdiSubWindow*> windows = host.text_windows();
  auto window_at = [&](int k) -> BookFrameClass* {
    return k >= 0 && static_cast<std::size_t>(k) < windows.size() ? as_text_window(windows[static_cast<std::size_t>(k)])
                                                                   : nullptr;
  };
  BookFrameClass* frame = nullptr;
  switch (move.kind) {
    case MoveKind::Nothing: return;
    case MoveKind::Activate:
      frame = window_at(move.window);
      if (frame == nullptr || !frame->window()) return;
      if (QMdiArea* area = frame->window()->mdiArea()) area->setActiveSubWindow(frame->window());
      frame->window()->raise();
      // The keys go with it: a pane of another window that kept the focus would bring its
      // own window back to the front when the focus returns to it.
      frame->pane()->setFocus();
      break;
    case MoveKind::Show:
      frame = window_at(move.window);
      if (frame == nullptr) return;
      if (frame->window()) frame->window()->raise();
      // The arrival is passed as 0 because scrolling waits until the end, when the strip has been
      // dealt with.
      frame->show_space(move.space, 0, move.editing);
      break;
    case MoveKind::Open:
      // Link following has already picked the space, so no redirect is applied to it.
      frame = open_text_frame(host, move.space, std::nullopt, true);
      if (frame == nullptr) return;
      frame->pane()->set_editing(move.editing);
      break;
  }
  // Hiding the strip lays the window out again and changes the pane's size, so it comes before the
  // scroll to the arrival position. The new layout also makes room for the ribbon and the ruler.
  if (move.editing) frame->hide_control_strip();
  if (move.arrival > 0) frame->pane()->show_position(move.arrival);
}

}  // namespace qm

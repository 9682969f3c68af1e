// The view frame shared by the chart, outline and treemap: its words, the caption from the
// focus, registration in the 16-view registry, activation and close, the window record, the
// frame's place in the workspace, the bar built from its template, and the openers by command
// and by window record.
#include "views/ui/view_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QPixmap>
#include <QLabel>
#include <QMdiArea>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>

#include "commands/command_numbers.h"
#include "store/structure_edits.h"
#include "widgets/display_text.h"
#include "views/view_opening.h"
#include "views/view_selection.h"

namespace qm {

// The key 0 is skipped when the counter wraps. A window without the key property also reads as 0
// through `toUInt()`, so it can't be mistaken for a view.
ViewWindow next_view_key() {
  static ViewWindow key = 0;
  if (++key == 0) ++key;
  return key;
}

// Looks for the key on the workspace windows, where `enter_workspace` copies it from the frame.
// Keys are not shared, so the search ends at the first match. The close request reaches the
// frame's event filter, which takes the view out of the registry.
void close_view_with_key(QMdiArea* workspace, ViewWindow key) {
  if (workspace == nullptr) return;
  for (QMdiSubWindow* other : workspace->subWindowList()) {
    if (other->property(kViewKeyProperty).toUInt() == key) {
      other->close();
      return;
    }
  }
}

// The order matters: the rectangle is first moved, then shortened, and its size tested last, so a
// tiny workspace can also lead to the default place. In a workspace 250 wide, left -20 and width
// 300 become left 0 and width 250. A side of 71 is refused, one of 72 accepted. A rectangle too
// far right or down is not moved back.
std::optional<QRect> remembered_view_rect(QRect rect, QSize workspace, bool remember_positions) {
  if (!remember_positions) return std::nullopt;
  if (rect.left() < 0) rect.moveLeft(0);
  if (rect.top() < 0) rect.moveTop(0);
  // A workspace side of 0 or less sets no limit, otherwise the rectangle would shrink to nothing.
  if (workspace.width() > 0 && rect.width() > workspace.width()) rect.setWidth(workspace.width());
  if (workspace.height() > 0 && rect.height() > workspace.height()) rect.setHeight(workspace.height());
  if (rect.width() <= 71 || rect.height() <= 71) return std::nullopt;
  return rect;
}

// A kind without a case of its own is recorded as a text window.
ViewType record_view_type(ViewKind kind) {
  switch (kind) {
    case ViewKind::kMap: return ViewType::Map;
    case ViewKind::kChart: return ViewType::Chart;
    case ViewKind::kOutline: return ViewType::Outline;
    case ViewKind::kTreemap: return ViewType::Treemap;
    default: return ViewType::Text;
  }
}

// The result is kept by name alone, the fallback included: the first call for a name without a
// picture settles its shape for later calls.
QCursor view_cursor(const char* name, Qt::CursorShape fallback) {
  // Made once each: a drag asks for a cursor at every move.
  static QHash<QString, QCursor> made;
  const QString key = QLatin1String(name);
  if (auto found = made.constFind(key); found != made.cend()) return *found;
  QCursor cursor(fallback);
  // The first form that exists wins: a cursor picture before an icon of the same name. A cursor
  // made from a pixmap without a hot spot has it in the middle.
  for (const char* form : {":/cursors/%1.svg", ":/cursors/%1.png", ":/icons/%1.svg"}) {
    const QString path = QString::fromLatin1(form).arg(key);
    if (QFile::exists(path)) {
      cursor = QCursor(QPixmap(path));
      break;
    }
  }
  made.insert(key, cursor);
  return cursor;
}

ViewFrame* as_view_frame(QMdiSubWindow* window) {
  return window ? qobject_cast<ViewFrame*>(window->widget()) : nullptr;
}

ViewFrame* open_view_of_command(ViewHost& host, int command, const ViewOpening& opening) {
  switch (command) {
    case commands::kNewChartView: return open_chart_view(host, opening);
    case commands::kNewTreemapView: return open_treemap_view(host, opening);
    case commands::kNewOutlineView: return open_outline_view(host, opening);
    default: return nullptr;
  }
}

// The record names its space by id and creator, which are looked up again here because an index
// holds only for the document as it stands. The scroll positions only travel along in the opening;
// `restore_scroll_or_locate` applies them once the view is shown.
ViewFrame* reopen_structure_view(ViewHost& host, const WindowRecord& record) {
  int command = 0;
  switch (static_cast<ViewType>(record.view_type)) {
    case ViewType::Chart: command = commands::kNewChartView; break;
    case ViewType::Outline: command = commands::kNewOutlineView; break;
    case ViewType::Treemap: command = commands::kNewTreemapView; break;
    default: return nullptr;
  }
  const int16_t space = host.document().spaces.index_of(record.space_id, &record.creator);
  if (space < 0) return nullptr;
  ViewOpening opening;
  opening.space = space;
  opening.rect = QRect(record.left, record.top, record.width, record.height);
  opening.reopening = true;
  opening.scroll = QPoint(record.horizontal_scroll, record.vertical_scroll);
  return open_view_of_command(host, command, opening);
}

// ---- the bar

namespace {

namespace c = commands;

constexpr BarHelp kViewOpeningHelp[] = {
    {c::kNewMapView, "Open a map view"},
    {c::kNewTreemapView, "Open a treemap view"},
    {c::kNewOutlineView, "Open an outline view"},
    {c::kNewChartView, "Open a chart view"},
    {c::kOpenTextWindow, "Open a text window"},
};

constexpr BarHelp kSelectionHelp[] = {
    {c::kLocateSelected, "Locate selected writing space"},
    {c::kSelectPrevious, "Select previous writing space"},
    {c::kSelectParent, "Select writing space that contains this space"},
    {c::kSelectFirstChild, "Select first writing space inside this space"},
    {c::kSelectNext, "Select next writing space"},
};

}  // namespace

std::span<const BarHelp> view_opening_help() { return kViewOpeningHelp; }
std::span<const BarHelp> selection_help() { return kSelectionHelp; }

// Must run before `ViewFrame::set_parts`, which watches only the controls that already have a
// "help" property. Without keyboard focus on the controls, a click on the bar leaves the keys with
// the pane.
void prepare_bar_controls(QWidget* controls, std::initializer_list<std::span<const BarHelp>> help) {
  for (QWidget* control : controls->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    control->setFocusPolicy(Qt::NoFocus);
    const int number = control_number(control);
    const auto has_number = [number](const BarHelp& h) { return h.number == number; };
    for (std::span<const BarHelp> table : help) {
      if (auto found = std::find_if(table.begin(), table.end(), has_number); found != table.end()) {
        control->setProperty("help", QString::fromLatin1(found->help));
        // Ends the search through the tables, so an earlier table overrides a later one with the
        // same number.
        break;
      }
    }
  }
}

ViewBar::ViewBar(QWidget* parent, const BarTemplate& bar, std::initializer_list<std::span<const BarHelp>> help)
    : QWidget(parent), template_(bar) {
  setObjectName(QString::fromLatin1(bar.name.data(), static_cast<qsizetype>(bar.name.size())));
  controls_ = make_bar(bar, this, [this](int number, int notification) {
    QWidget* widget = control(number);
    const bool list = widget != nullptr && qobject_cast<QComboBox*>(widget) != nullptr;
    // A list would otherwise send its command when merely clicked, before anything was chosen; the
    // other controls send theirs only on a click.
    if (list ? notification == kNotifySelectionChanged : notification == kNotifyClicked) emit command(number);
  });
  setFont(controls_->font());
  prepare_bar_controls(controls_, help);
  // Laid out last, because the room the words need depends on the font. The call is needed even
  // after `setFont`, which causes no font change event when the font is already the same.
  lay_out_controls();
}

// `shift` adds up the extra width of the controls placed so far. If a label has 48 pixels and
// wants 60, it keeps its left edge, grows by 12, and the controls after it move 12 to the right;
// the returned width grows by the same 12.
QSize lay_out_bar(const BarTemplate& bar, QWidget* controls) {
  const DialogUnits units = bar_dialog_units();
  int shift = 0;
  const QRect whole = units.to_pixels(0, 0, bar.cx, bar.cy);
  int bottom = whole.height();
  // Controls are moved along in the template's order, which runs from left to right.
  for (const ControlTemplate& c : bar.controls) {
    // A template entry without a widget is passed over and moves nothing.
    QWidget* widget = bar_control(controls, c.number);
    if (widget == nullptr) continue;
    QRect at = units.to_pixels(c.x, c.y, c.cx, c.cy).translated(shift, 0);
    const QSize wanted = widget->sizeHint();
    // Picture buttons keep their places; controls with words ask for the room they need.
    const bool words = !widget->property("qm_picture").isValid() &&
                       (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget) ||
                        qobject_cast<QLabel*>(widget) || qobject_cast<QComboBox*>(widget));
    if (words) {
      if (wanted.width() > at.width()) {
        shift += wanted.width() - at.width();
        at.setWidth(wanted.width());
      }
      if (wanted.height() > at.height()) {
        // Grown about its middle, but never above the bar's top edge.
        at.setTop(std::max(0, at.center().y() - wanted.height() / 2));
        // `setTop` leaves the bottom edge where it was and so changes the height; the wanted
        // height is set again from the new top. With top 4, height 14 and 20 wanted, the middle is
        // 10, the top becomes 0 and the control covers rows 0 to 19.
        at.setHeight(wanted.height());
      }
    }
    widget->setGeometry(at);
    // `bottom()` is the last row inside the rectangle, so adding 2 leaves one free row below the
    // lowest control.
    bottom = std::max(bottom, at.bottom() + 2);
  }
  return {whole.width() + shift, bottom};
}

// The hint is stored first because the resize uses it. The inner widget is at least as wide as the
// hint: a narrow bar cuts its controls off at the right instead of squeezing them.
void ViewBar::lay_out_controls() {
  hint_ = lay_out_bar(template_, controls_);
  controls_->resize(std::max(hint_.width(), width()), hint_.height());
  updateGeometry();
}

void ViewBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Such an event can come before the constructor has made the controls. A new font or style
  // changes the size hints, so the places must be worked out again.
  if (controls_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) lay_out_controls();
}

void ViewBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (controls_) controls_->resize(std::max(hint_.width(), width()), hint_.height());
}

QWidget* ViewBar::control(int id) const { return bar_control(controls_, id); }

std::vector<QWidget*> ViewBar::controls() const {
  std::vector<QWidget*> all;
  for (const ControlTemplate& c : template_.controls) {
    if (QWidget* widget = control(c.number)) all.push_back(widget);
  }
  return all;
}

QSize ViewBar::sizeHint() const { return hint_; }

// ---- the frame

ViewFrame::ViewFrame(ViewHost& host, ViewKind kind, const QString& class_name)
    : QWidget(nullptr), host_(host), kind_(kind) {
  setObjectName(class_name);
  // The key exists from construction on, before there is a workspace window to copy it to.
  setProperty(kViewKeyProperty, QVariant::fromValue<uint>(next_view_key()));
}

// Covers a frame that goes without a close event. After a normal close this does nothing, as
// `closing` acts only once.
ViewFrame::~ViewFrame() { closing(); }

void ViewFrame::set_parts(QWidget* bar, ViewPane* pane) {
  bar_ = bar;
  pane_ = pane;
  // The search goes through all levels, since the controls sit in a widget inside the bar.
  for (QWidget* control : bar->findChildren<QWidget*>()) {
    if (control->property("help").isValid()) control->installEventFilter(this);
  }
  setFocusProxy(pane);
}

ViewWindow ViewFrame::registry_key() const { return property(kViewKeyProperty).toUInt(); }

// The stored index is checked at each reading, so one that has fallen outside the document reads
// as -1 without anyone resetting it.
int16_t ViewFrame::focus() const { return valid_space_or_none(host_.document().spaces, focus_); }
int16_t ViewFrame::selected() const { return valid_space_or_none(host_.document().spaces, selected_); }

void ViewFrame::set_focus(int16_t space) {
  focus_ = space;
  retitle();
}

// Both repaints are asked for before `selected_` changes, while `selected()` still gives the old
// space. The boxes are logical, so the scroll position is subtracted, and 2 pixels are added
// around them for what is drawn at the edge. An invalid space is stored too, but leaves no visit
// in the history.
void ViewFrame::set_selected(int16_t space) {
  Document& doc = host_.document();
  if (pane_ != nullptr) {
    const QPoint scroll = pane_->scroll_position();
    pane_->viewport()->update(pane_->space_rect(selected()).translated(-scroll).adjusted(-2, -2, 2, 2));
    pane_->viewport()->update(pane_->space_rect(space).translated(-scroll).adjusted(-2, -2, 2, 2));
  }
  selected_ = space;
  if (doc.spaces.valid(space)) record_selection(doc, host_.reading(), space);
}

void ViewFrame::retitle() {
  std::optional<std::string> caption = view_caption(kind_, host_.document().spaces, focus_);
  if (!caption) return;
  setWindowTitle(display_to_qstring(*caption));
  if (window_) window_->setWindowTitle(windowTitle());
}

void ViewFrame::fill_window_record(WindowRecord& record) const {
  record.window_class = kWindowClassView;
  record.view_type = static_cast<int16_t>(record_view_type(kind_));
  const QPoint scroll = pane_ != nullptr ? pane_->scroll_position() : QPoint();
  // The record holds 16 bits: a position of 40000 is stored as 32767 instead of wrapping to a
  // negative number.
  record.horizontal_scroll = static_cast<int16_t>(std::clamp(scroll.x(), -32768, 32767));
  record.vertical_scroll = static_cast<int16_t>(std::clamp(scroll.y(), -32768, 32767));
  record.horizontal_offset = 0;
  record.vertical_offset = 0;
}

// The command counts as handled even when the pane has no use for it.
bool ViewFrame::command(int number) {
  if (pane_ != nullptr) pane_->view_command(number);
  return true;
}

void ViewFrame::complete_tunnel(const QPoint& global_point) {
  Document& doc = host_.document();
  if (!doc.tunnel || pane_ == nullptr) return;
  // The tunnel keeps the source by its identity, and the index is looked up only now, at the drop,
  // because deletions in between may have renumbered the spaces.
  const int16_t source = doc.spaces.index_of(doc.tunnel->source);
  pane_->finish_link(source, doc.tunnel->anchor, pane_->space_at_global(global_point));
}

// The words are set directly, not through `set_selected`, which would record a visit and ask the
// old layout for boxes by new numbers. The layout comes after all three are renumbered, because it
// may read any of them.
void ViewFrame::renumber_after_delete(const std::vector<int16_t>& renumbering) {
  focus_ = renumbered(focus_, renumbering);
  selected_ = renumbered(selected_, renumbering);
  if (pane_ != nullptr) {
    pane_->set_clicked_space(renumbered(pane_->clicked_space(), renumbering));
    pane_->lay_out();
  }
  retitle();
}

void ViewFrame::activated() {
  if (pane_ == nullptr) return;
  pane_->lay_out();
  pane_->viewport()->update();
}

// Reached from both the close event and the destructor. The flag is cleared first, so a second
// call, even one made from within the host's answer, returns at once. A frame that never entered a
// workspace was not registered and has nothing to undo. `window_` may already be null when the
// window is being destroyed.
void ViewFrame::closing() {
  if (!registered_) return;
  registered_ = false;
  host_.document().spaces.forget_view(registry_key());
  host_.view_closed(window_);
}

// The bar takes the height it asks for and the pane the rest: at 420 with a bar of 30 the pane
// gets 390. A frame lower than its bar gives the pane height 0, not a negative one.
void ViewFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (bar_ == nullptr || pane_ == nullptr) return;
  const int bar_height = bar_->sizeHint().height();
  bar_->setGeometry(0, 0, width(), bar_height);
  pane_->setGeometry(0, bar_height, width(), std::max(0, height() - bar_height));
}

bool ViewFrame::eventFilter(QObject* watched, QEvent* event) {
  // Compared by address: the window may be half destroyed when its children go.
  if (watched == watched_window_ && event->type() == QEvent::Close) {
    closing();
    // False lets the window go on closing; the filter only takes note of it.
    return false;
  }
  if (event->type() == QEvent::Enter) {
    if (auto* control = qobject_cast<QWidget*>(watched)) {
      const QVariant help = control->property("help");
      if (help.isValid()) host_.show_status(help.toString());
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool ViewFrame::enter_workspace(std::optional<QRect> rect, bool remembered_only) {
  const QString caption = display_to_qstring(initial_view_caption(kind_, document().spaces.document_title()));
  setWindowTitle(caption);
  QMdiSubWindow* window = host_.add_window(this);
  // Nothing is registered yet, so the caller can delete the frame without the host hearing of a
  // closed view.
  if (window == nullptr) return false;
  window_ = window;
  watched_window_ = window;
  window->setWindowTitle(caption);
  window->installEventFilter(this);
  // The key must be on the window before it is registered, because a later view that displaces
  // this one finds it there.
  window->setProperty(kViewKeyProperty, property(kViewKeyProperty));
  QMdiArea* workspace = window->mdiArea();
  if (rect && remembered_only) {
    // Without a workspace the room is taken from the rectangle's own far edges, so one at left 10
    // and 300 wide gets 310 and is not shortened.
    const QSize room = workspace != nullptr ? workspace->viewport()->size() : QSize(rect->right() + 1, rect->bottom() + 1);
    rect = remembered_view_rect(*rect, room, host_.document().preferences.remember_windows);
  }
  if (rect) window->setGeometry(*rect);
  else window->resize(kDefaultViewSize);

  // Registering a view when the registry is full gives back the key of the oldest, whose window is
  // closed here.
  if (std::optional<ViewWindow> oldest = host_.document().spaces.register_view(registry_key()))
    close_view_with_key(workspace, *oldest);
  registered_ = true;
  // The view is laid out before the signal goes out, so its receivers find it up to date. With the
  // frame as context, the connection ends when the frame is destroyed.
  connect(window, &QMdiSubWindow::aboutToActivate, this, [this] {
    activated();
    emit view_activated();
  });
  return true;
}

void ViewFrame::show_and_activate() {
  if (!window_) return;
  // Brings a minimised or maximised window back to its normal size before it is activated.
  window_->showNormal();
  if (QMdiArea* workspace = window_->mdiArea()) workspace->setActiveSubWindow(window_);
}

// Needs the pane from `set_parts`. Call it after the view has been shown and laid out, since a
// scroll bar cuts a value down to its current range. Reopening selects nothing here, which keeps
// the loaded view out of the reading's history.
void ViewFrame::restore_scroll_or_locate(const ViewOpening& opening, int16_t selected) {
  if (opening.reopening) {
    pane_->horizontalScrollBar()->setValue(opening.scroll.x());
    pane_->verticalScrollBar()->setValue(opening.scroll.y());
  } else if (document().spaces.valid(selected)) {
    set_selected(selected);
    pane_->locate(selected);
  }
}

}  // namespace qm

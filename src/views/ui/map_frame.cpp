// The map view's frame `MapFrameClass` and the opening of map views: the frame words, the
// caption from the focus, registration in the 16-view registry (the oldest view closes when
// a 17th opens), activation and close, the window record, and the shell's default dialogs for
// a view host (link browser, link editor, the Title dialog EDIT_TITLE).
#include "views/ui/map_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "navigation/ui/link_dialogs.h"
#include "widgets/display_text.h"
#include "views/ui/map_view.h"
#include "views/ui/view_frame.h"
#include "views/space_colours.h"
#include "views/view_opening.h"
#include "views/view_selection.h"
#include "store/structure_edits.h"

namespace qm {

namespace {

// The Title dialog: edit control 250 limited to 25 characters, OK (1) and Cancel (2).
class EditTitleDialog : public QDialog {
 public:
  EditTitleDialog(QWidget* owner, const QString& title) : QDialog(owner) {
    setObjectName(QStringLiteral("EDIT_TITLE"));
    setWindowTitle(QStringLiteral("Title"));
    setAutoFillBackground(true);
    // The window role takes the button colour, and `setAutoFillBackground` above makes the dialog
    // paint itself with it.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    auto* layout = new QVBoxLayout(this);
    edit_ = new QLineEdit(title, this);
    edit_->setObjectName(QStringLiteral("250"));
    // A title already longer than the limit is cut at once: of 30 characters the first 25 stay.
    // Cutting drops a selection, so `selectAll` comes after it.
    edit_->setMaxLength(25);
    edit_->selectAll();
    layout->addWidget(edit_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
  }
  QString text() const { return edit_->text(); }

 private:
  QLineEdit* edit_;
};

}  // namespace

int16_t ViewHost::browse_links(QWidget* owner, int16_t source, const std::vector<uint8_t>* marks) {
  return run_link_browser(owner, document(), reading(), source, marks);
}

// The link goes into the document first, because the holders are then told to refresh from that
// document and would otherwise still find the previous link there.
void ViewHost::store_in_tunnel(const StoredLink& link) {
  document().tunnel = link;
  for_each_tunnel_holder(workspace(), [this](QWidget&, TunnelHolder& holder) { holder.refresh_tunnel(document()); });
}

// The result matters to callers: `make_carried_link` removes the link it has just made unless this
// gives `kLinkEditorChanged`.
int ViewHost::edit_link(QWidget* owner, int16_t link, bool with_delete) {
  return run_link_editor(owner, document(), link, with_delete);
}

// Cancel gives `nullopt`, while OK on an emptied field gives an empty string, so the caller can
// tell the two apart.
std::optional<std::string> ViewHost::edit_title(QWidget* owner, const std::string& title) {
  EditTitleDialog dialog(owner, display_to_qstring(title));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return qstring_to_display(dialog.text());
}

MapFrameClass::MapFrameClass(ViewHost& host) : QWidget(nullptr), host_(host) {
  setObjectName(QStringLiteral("MapFrameClass"));
  setProperty(kViewKeyProperty, QVariant::fromValue<uint>(next_view_key()));
  bar_ = new MapBar(this);
  pane_ = new MapClass(*this, host);
  connect(bar_, &MapBar::command, this, [this](int id) { pane_->MAPVIEWPROC(id); });
  // Watching the bar's controls lets `eventFilter` show a control's help text when the pointer
  // enters it.
  for (QWidget* control : bar_->controls()) control->installEventFilter(this);
  setFocusProxy(pane_);
}

MapFrameClass::~MapFrameClass() { closing(); }

ViewWindow MapFrameClass::registry_key() const { return property(kViewKeyProperty).toUInt(); }

// The stored numbers can outlive the spaces they name, so readers go through these two checks; a
// negative result means none.
int16_t MapFrameClass::focus() const { return valid_space_or_none(host_.document().spaces, focus_); }
int16_t MapFrameClass::selected() const { return valid_space_or_none(host_.document().spaces, selected_); }

// This changes the focus and caption but does not lay the map out; the caller does that
// afterwards, as `reopen_map_view` does. The links box is only ever switched off here, so a focus
// with few links leaves it as the user set it.
void MapFrameClass::set_focus(int16_t space) {
  Document& doc = host_.document();
  focus_ = space;
  retitle();
  // A focus with more than 75 links between its children turns "Show links" off.
  if (doc.spaces.valid(space) && !show_links_for_focus(doc, space)) bar_->show_links()->setChecked(false);
}

void MapFrameClass::set_selected(int16_t space) {
  Document& doc = host_.document();
  // Taken before `selected_` changes, since afterwards `selected()` would name the new space and
  // the old box would keep its selected look.
  QRect old_rect = pane_->box_rect(selected());
  selected_ = space;
  QPoint scroll = pane_->scroll_position();
  // Boxes are in map coordinates and the viewport is not: a box at x 300 with the map scrolled by
  // 120 lies at 180, and the margin of 2 starts the repaint at 178.
  pane_->viewport()->update(old_rect.translated(-scroll).adjusted(-2, -2, 2, 2));
  pane_->viewport()->update(pane_->box_rect(space).translated(-scroll).adjusted(-2, -2, 2, 2));
  if (doc.spaces.valid(space)) record_selection(doc, host_.reading(), space);
  host_.show_colour(space_colour_number(doc, space));
}

void MapFrameClass::complete_tunnel(const QPoint& global_point) {
  Document& doc = host_.document();
  if (!doc.tunnel) return;
  // The tunnel keeps the source's identity, not its number, so the number is looked up anew. If
  // either end is not a valid space, `make_carried_link` refuses and nothing changes.
  const int16_t source = doc.spaces.index_of(doc.tunnel->source);
  pane_->finish_link(source, doc.tunnel->anchor, pane_->space_at_global(global_point));
}

// The raw fields are mapped, not `focus()` and `selected()`, which would first test the old
// numbers against the spaces the document has now.
void MapFrameClass::renumber_after_delete(const std::vector<int16_t>& renumbering) {
  focus_ = renumbered(focus_, renumbering);
  selected_ = renumbered(selected_, renumbering);
  retitle();
}

// True is returned whatever the number, even one that `MAPVIEWPROC` passes over.
bool MapFrameClass::command(int number) {
  pane_->MAPVIEWPROC(number);
  return true;
}

void MapFrameClass::retitle() {
  std::optional<std::string> caption = view_caption(ViewKind::kMap, host_.document().spaces, focus_);
  // Without a caption the previous title stays.
  if (!caption) return;
  setWindowTitle(display_to_qstring(*caption));
  if (window_) window_->setWindowTitle(windowTitle());
}

// The space's id and creator and the window's rectangle, which `reopen_map_view` also reads, are
// not set here. Both offsets are 0, so a scroll of 250 comes back as 250 - 0 = 250.
void MapFrameClass::fill_window_record(WindowRecord& record) const {
  record.window_class = kWindowClassView;
  record.view_type = static_cast<int16_t>(ViewType::Map);
  QPoint scroll = pane_->scroll_position();
  record.horizontal_scroll = static_cast<int16_t>(scroll.x());
  record.vertical_scroll = static_cast<int16_t>(scroll.y());
  record.map_scale = static_cast<int16_t>(scale_);
  record.zoom = static_cast<int16_t>(scale_);
  record.horizontal_offset = 0;
  record.vertical_offset = 0;
}

// The layout must be fresh before the selected space's box is looked up in it. Only the first
// activation scrolls to that box; later ones leave the user's scroll position alone.
void MapFrameClass::activated() {
  pane_->layout();
  pane_->recompute_scroll_ranges();
  if (first_activation_) {
    first_activation_ = false;
    if (selected() >= 0 && pane_->map_layout().box_of(selected()) >= 0) pane_->locate(selected());
  }
  pane_->viewport()->update();
}

// Both the window's Close event and the destructor lead here. The flag is cleared before the calls
// below, so the second arrival does nothing and the registry and host are told once.
void MapFrameClass::closing() {
  if (!registered_) return;
  registered_ = false;
  host_.document().spaces.forget_view(registry_key());
  host_.view_closed(window_);
}

void MapFrameClass::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  int bar_height = bar_->sizeHint().height();
  bar_->setGeometry(0, 0, width(), bar_height);
  // The pane gets what the bar leaves: with a bar 30 high, a frame of 400 gives it 370, and a
  // frame of 20 gives 0 instead of a negative height.
  pane_->setGeometry(0, bar_height, width(), std::max(0, height() - bar_height));
}

bool MapFrameClass::eventFilter(QObject* watched, QEvent* event) {
  // Compared by address: the window may be half destroyed when its children go.
  if (watched == watched_window_ && event->type() == QEvent::Close) {
    closing();
    // False lets the close go on; the frame only listens.
    return false;
  }
  if (event->type() == QEvent::Enter) {
    if (auto* control = qobject_cast<QWidget*>(watched)) {
      QVariant help = control->property("help");
      if (help.isValid()) host_.show_status(help.toString());
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Gives null for no window and for a window that holds another kind of view.
MapFrameClass* as_map_view(QMdiSubWindow* window) {
  return window ? qobject_cast<MapFrameClass*>(window->widget()) : nullptr;
}

MapFrameClass* open_map_view(ViewHost& host, int16_t space, std::optional<QRect> rect) {
  return open_map_frame(host, space, rect, false);
}

MapFrameClass* open_map_frame(ViewHost& host, int16_t space, std::optional<QRect> rect, bool reopening) {
  Document& doc = host.document();
  if (doc.spaces.count() <= 0) return nullptr;
  ViewSpaces spaces = opening_spaces(ViewKind::kMap, doc.spaces, space, host.current_space());
  auto* frame = new MapFrameClass(host);
  frame->setWindowTitle(QStringLiteral("Quillmarch Map"));
  QMdiSubWindow* window = host.add_window(frame);
  if (!window) {
    // The frame was made without a parent and no window took it, so it is deleted here.
    delete frame;
    return nullptr;
  }
  frame->window_ = window;
  frame->watched_window_ = window;
  window->setWindowTitle(QStringLiteral("Quillmarch Map"));
  window->installEventFilter(frame);
  // The sub-window carries the same key as its frame, so that the search below can find the oldest
  // view of whatever kind by its window alone.
  window->setProperty(kViewKeyProperty, frame->property(kViewKeyProperty));
  if (rect) window->setGeometry(*rect);
  else window->resize(480, 420);

  if (std::optional<ViewWindow> oldest = doc.spaces.register_view(frame->registry_key())) {
    if (QMdiArea* workspace = window->mdiArea()) {
      for (QMdiSubWindow* other : workspace->subWindowList()) {
        if (other != window && other->property(kViewKeyProperty).toUInt() == *oldest) {
          // If the oldest view is a map, this Close reaches its `eventFilter`, and `closing()`
          // there gives up its registration.
          other->close();
          break;
        }
      }
    }
  }
  frame->registered_ = true;

  frame->bar_->scale_list()->setCurrentIndex(map_scale_position(kNormalMapScale));
  // Unlike `set_focus`, this sets the box either way; without a valid focus the links start shown.
  frame->bar_->show_links()->setChecked(doc.spaces.valid(spaces.focus) ? show_links_for_focus(doc, spaces.focus) : true);
  frame->focus_ = spaces.focus;
  frame->retitle();
  // When reopening, no space is selected, so the first activation does not scroll to one.
  frame->selected_ = reopening ? -1 : spaces.selected;
  // Connected before the window is shown and made active, so that the first activation is caught;
  // `selected_` is set by then because `activated()` reads it.
  QObject::connect(window, &QMdiSubWindow::aboutToActivate, frame, [frame] { frame->activated(); });
  window->showNormal();
  if (QMdiArea* workspace = window->mdiArea()) workspace->setActiveSubWindow(window);
  frame->pane_->layout();
  frame->pane_->recompute_scroll_ranges();
  // Reopening a recorded view leaves the reading's history as it is.
  if (reopening) {
    // This focus is provisional: `reopen_map_view` puts the recorded space over it and lays the
    // map out again.
    frame->focus_ = spaces.selected;
    frame->selected_ = -1;
  }
  else if (doc.spaces.valid(spaces.selected)) frame->set_selected(spaces.selected);
  return frame;
}

MapFrameClass* reopen_map_view(ViewHost& host, const WindowRecord& record) {
  Document& doc = host.document();
  // Space numbers shift when spaces are deleted, so the record is matched by id and creator; if
  // the space is gone, no view opens.
  int16_t space = doc.spaces.index_of(record.space_id, &record.creator);
  if (space < 0) return nullptr;
  QRect rect(record.left, record.top, record.width, record.height);
  // The record names the view's top space: open on it as the focus.
  MapFrameClass* frame = open_map_frame(host, space, rect, true);
  if (!frame) return nullptr;
  frame->set_focus(space);
  // A zoom of 0 or less keeps the normal scale. `choose_scale` moves the scroll bars itself, so
  // the recorded scroll is restored after it.
  if (record.zoom > 0) frame->pane()->choose_scale(record.zoom);
  frame->pane()->layout();
  frame->pane()->recompute_scroll_ranges();
  // A scroll bar holds its value within its range, so the ranges are computed first: 250 set while
  // the maximum was still 0 would become 0.
  frame->pane()->horizontalScrollBar()->setValue(record.horizontal_scroll - record.horizontal_offset);
  frame->pane()->verticalScrollBar()->setValue(record.vertical_scroll - record.vertical_offset);
  frame->pane()->viewport()->update();
  return frame;
}

}  // namespace qm

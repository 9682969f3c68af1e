// A window is read only through its WorkspacePane; a window without one is counted and
// closed but never recorded, renamed or invalidated as a view.
#include "shell/window_walks.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "shell/frame.h"

namespace qm {

namespace {

// The window class and view type a view kind is recorded with.
void set_class_and_type(commands::ViewKind kind, WindowRecord& record) {
  using commands::ViewKind;
  record.window_class = kind == ViewKind::kTextWindow ? kWindowClassText : kWindowClassView;
  switch (kind) {
    case ViewKind::kTextWindow: record.view_type = static_cast<int16_t>(ViewType::Text); break;
    case ViewKind::kMap: record.view_type = static_cast<int16_t>(ViewType::Map); break;
    case ViewKind::kTreemap: record.view_type = static_cast<int16_t>(ViewType::Treemap); break;
    case ViewKind::kChart: record.view_type = static_cast<int16_t>(ViewType::Chart); break;
    case ViewKind::kOutline: record.view_type = static_cast<int16_t>(ViewType::Outline); break;
    case ViewKind::kNone: break;
  }
}

}  // namespace

std::vector<QMdiSubWindow*> workspace_windows(const QuillmarchMDIFrame& frame) {
  std::vector<QMdiSubWindow*> windows;
  const QWidget* palette = frame.tool_palette();
  // The system lists a workspace's windows from the front one back; the workspace gives them
  // back to front.
  const QList<QMdiSubWindow*> stacking = frame.workspace()->subWindowList(QMdiArea::StackingOrder);
  for (auto at = stacking.rbegin(); at != stacking.rend(); ++at) {
    QMdiSubWindow* window = *at;
    if (palette != nullptr && (window == palette || window->widget() == palette)) continue;
    windows.push_back(window);
  }
  return windows;
}

void CLOSE_MDI_WINDOWS(QuillmarchMDIFrame& frame) {
  std::vector<QPointer<QMdiSubWindow>> windows;
  for (QMdiSubWindow* window : frame.workspace()->subWindowList(QMdiArea::CreationOrder)) windows.emplace_back(window);
  for (const auto& window : windows) {
    if (window) window->close();
  }
}

void UPDATE_PALETTES(QuillmarchMDIFrame& frame) {
  for (QMdiSubWindow* window : workspace_windows(frame)) window->update();
}

void UPDATE_VIEWS(QuillmarchMDIFrame& frame) {
  for (QMdiSubWindow* window : workspace_windows(frame)) {
    WorkspacePane* pane = pane_of(window);
    if (pane == nullptr || pane->do_not_record() || !commands::is_structure_view(pane->view_kind())) continue;
    window->update();
    for (QWidget* child : window->findChildren<QWidget*>()) child->update();
  }
}

int WINCOUNTER(const QuillmarchMDIFrame& frame) { return static_cast<int>(workspace_windows(frame).size()); }

std::vector<WindowRecord> WINRECORDER(QuillmarchMDIFrame& frame) {
  const std::vector<QMdiSubWindow*> windows = workspace_windows(frame);
  std::vector<WindowRecord> records;
  records.reserve(windows.size());
  const QMdiSubWindow* active = frame.workspace()->activeSubWindow();
  const SpaceStore& spaces = frame.document().spaces;
  for (QMdiSubWindow* window : windows) {
    WorkspacePane* pane = pane_of(window);
    if (pane == nullptr || pane->do_not_record()) continue;
    const bool iconic = window->isMinimized();
    if (iconic) window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowNoState);
    const QRect geometry = window->geometry();
    WindowRecord record;
    record.left = static_cast<int16_t>(geometry.left());
    record.top = static_cast<int16_t>(geometry.top());
    record.width = static_cast<int16_t>(geometry.width());
    record.height = static_cast<int16_t>(geometry.height());
    // The active flag is the word 1, high byte first as the file keeps it.
    if (window == active) record.active = {0, 1};
    set_class_and_type(pane->view_kind(), record);
    const int16_t space = pane->shown_space();
    if (spaces.valid(space)) {
      record.space_id = spaces.record_at(space).id;
      record.creator = spaces.record_at(space).creator;
    }
    pane->fill_window_record(record);
    if (iconic) window->showMinimized();
    records.push_back(record);
  }
  WindowRecord zero_filled;
  zero_filled.window_class = 0;
  records.resize(windows.size(), zero_filled);
  return records;
}

void WINNAMER(QuillmarchMDIFrame& frame, int16_t space) {
  for (QMdiSubWindow* window : workspace_windows(frame)) {
    WorkspacePane* pane = pane_of(window);
    if (pane != nullptr && pane->shown_space() == space) pane->retitle();
  }
}

void WINCLOSER(QuillmarchMDIFrame& frame, int16_t space) {
  const SpaceStore& spaces = frame.document().spaces;
  const int16_t top = spaces.root_index();
  std::vector<QPointer<QMdiSubWindow>> doomed;
  for (QMdiSubWindow* window : workspace_windows(frame)) {
    WorkspacePane* pane = pane_of(window);
    if (pane == nullptr) continue;
    // Climb from the shown space to the given space, the top space or no space; the climb is
    // bounded by the number of spaces so that a damaged tree cannot hold it.
    int16_t at = pane->shown_space();
    for (int steps = 0; steps <= spaces.count() && spaces.valid(at); ++steps) {
      if (at == space) {
        doomed.emplace_back(window);
        break;
      }
      if (at == top) break;
      at = spaces.node_at(at).parent;
    }
  }
  for (const auto& window : doomed) {
    if (window) window->close();
  }
}

}  // namespace qm

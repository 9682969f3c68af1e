/*
 * Finds a window's pane by dynamic cast, trying the window first, then its widget.
 */
#include "widgets/workspace_pane.h"

namespace qm {

WorkspacePane* pane_of(QMdiSubWindow* window) {
  if (window == nullptr) return nullptr;
  if (auto* pane = dynamic_cast<WorkspacePane*>(window)) return pane;
  return dynamic_cast<WorkspacePane*>(window->widget());
}

}  // namespace qm

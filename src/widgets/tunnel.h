// The tunnel of the palette as the workspace windows see it: a window the tunnel is dropped on
// completes the stored link, and the widget that holds the stored link (the palette) shows it
// again whenever a view stores one.
#pragma once

#include <QPoint>
#include <QWidget>

namespace qm {

class Document;

// What a workspace window does when the tunnel is dropped on it: complete the stored link at
// the writing space under the point (screen coordinates). The pane widget of a map view or a
// text window implements it; windows that do not are skipped.
class TunnelDropTarget {
 public:
  virtual ~TunnelDropTarget() = default;
  virtual void complete_tunnel(const QPoint& global_point) = 0;
};

// A widget floating over the workspace windows that holds the tunnel (the tool palette).
class TunnelHolder {
 public:
  virtual ~TunnelHolder() = default;
  // Shows the document's stored link, or none; a stored link whose source is gone is cleared.
  virtual void refresh_tunnel(Document& document) = 0;
};

// Calls `visit` with every visible or hidden tunnel holder among the workspace's children.
template <typename Visit>
void for_each_tunnel_holder(QWidget* workspace, Visit visit) {
  if (!workspace) return;
  for (QWidget* child : workspace->findChildren<QWidget*>()) {
    if (auto* holder = dynamic_cast<TunnelHolder*>(child)) visit(*child, *holder);
  }
}

}  // namespace qm

// What every workspace window (a text window frame or a structure view frame) tells the frame
// and the walks over the workspace: they read a window only through this interface.
#pragma once

#include <QMdiSubWindow>
#include <cstdint>
#include <vector>

#include "commands/command_target.h"
#include "files/document_records.h"

namespace qm {

// What a workspace window tells the frame: the view kind of its inner pane, its do-not-record
// word, the writing space it shows, and the view-specific fields of its window record. The
// widget of every workspace QMdiSubWindow (a text window frame or a view frame) implements it.
class WorkspacePane {
 public:
  virtual ~WorkspacePane() = default;
  virtual commands::ViewKind view_kind() const = 0;
  // The writing space a text window shows, or the focus (top space) of a structure view; -1
  // for none.
  virtual int16_t shown_space() const = 0;
  // The space commands act on: a view's selected space, a text window's shown space; -1 none.
  virtual int16_t selected_space() const { return shown_space(); }
  // Non-zero: the window is skipped when window positions are saved.
  virtual bool do_not_record() const { return false; }
  // Fills the fields only the view knows: window class and view type, scroll positions, and
  // for a map the shared scale, its zoom and offsets. The frame has already filled position,
  // size, the active flag and the space identity; a pane may leave the rest as it finds it.
  virtual void fill_window_record(WindowRecord& record) const = 0;
  // The shown space got a new title: take the caption its kind gives (WINNAMER).
  virtual void retitle() = 0;
  // True for a text window in editing mode.
  virtual bool editing() const { return false; }
  // A command the frame passes to the command target (colours, clean up, rename, browse
  // links, ...). False when the pane does not handle it.
  virtual bool command(int /*number*/) { return false; }
  // A writing space was deleted: every index the window keeps (a view's focus and selected
  // space) takes its new number, -1 for a space that is gone. `renumbering` holds, for every
  // index before the deletion, the index after it. A window that keeps identities has nothing
  // to do.
  virtual void renumber_after_delete(const std::vector<int16_t>& /*renumbering*/) {}
};

// The pane of a workspace window (the window itself or its widget), or nullptr when the
// window is not a text window or a view.
WorkspacePane* pane_of(QMdiSubWindow* window);

}  // namespace qm

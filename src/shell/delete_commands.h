// Deleting a writing space from the desktop: the question of DELETE_DLG (asked only when the
// space contains others), the closing of the windows on the space and inside it, the deletion
// by the store, and the repair of every window left open, whose stored indexes the deletion
// shifted.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <vector>

class QAbstractButton;
class QMdiSubWindow;

namespace qm {

class QuillmarchMDIFrame;

inline constexpr int kDeleteSpaceOnly = 618;
inline constexpr int kDeleteWithContents = 622;
inline constexpr int kDeleteCancel = 2;

// DELETE_DLG: "Delete: %s" with the space's title; its result is the button pressed
// (618, 622, or 2 for Cancel and the close box). Buttons carry their numbers as object names.
class DeleteDialog : public QDialog {
  Q_OBJECT
 public:
  DeleteDialog(QWidget* owner, const QString& title);
  QAbstractButton* button(int number) const;
};

// The choice of DELETE_DLG for a space titled `title` (display set): 618, 622 or 2.
using DeleteAsk = std::function<int(QWidget* owner, const QString& title)>;
int run_delete_dialog(QWidget* owner, const QString& title);

// Deletes a space as the Delete command does: nothing for an index outside the document; the
// root is refused by the store's own alert and no question is asked; a space with children is
// deleted only after the question (Cancel changes nothing). The windows on the space or inside
// it close before the deletion; the others are repaired after it. True when a space was deleted.
bool delete_space_command(QuillmarchMDIFrame& frame, int16_t space, const DeleteAsk& ask = run_delete_dialog);

// "Clear" (105): an editing text window that is the command target clears its selection;
// with a structure view as the command target its current space is deleted.
void clear_command(QuillmarchMDIFrame& frame, const DeleteAsk& ask = run_delete_dialog);

// After a deletion: every workspace window whose shown space (as numbered before, one entry
// per window of `windows`) is gone closes, and every other window renumbers the indexes it
// keeps (a view's focus and selected space).
void repair_windows_after_delete(const std::vector<QMdiSubWindow*>& windows, const std::vector<int16_t>& shown_before,
                                 const std::vector<int16_t>& renumbering);

}  // namespace qm

// The windows are read before the deletion, while their indexes still name the spaces they
// showed, and repaired after it from the store's renumbering: an index kept by a window is
// never read again under the new numbering before it was renumbered.
#include "shell/delete_commands.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/command_numbers.h"
#include "commands/command_target.h"
#include "shell/frame.h"
#include "shell/window_walks.h"
#include "store/structure_edits.h"
#include "widgets/display_text.h"

namespace qm {

DeleteDialog::DeleteDialog(QWidget* owner, const QString& title) : QDialog(owner) {
  setObjectName(QStringLiteral("DELETE_DLG"));
  setWindowTitle(QStringLiteral("Delete: %1").arg(title));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  auto* layout = new QVBoxLayout(this);
  struct Choice {
    int number;
    const char* text;
  };
  for (const Choice& choice : {Choice{kDeleteSpaceOnly, "Delete writing space"},
                               Choice{kDeleteWithContents, "Delete space and spaces it contains"},
                               Choice{kDeleteCancel, "Cancel"}}) {
    auto* button = new QPushButton(QString::fromLatin1(choice.text), this);
    button->setObjectName(QString::number(choice.number));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, number = choice.number] { done(number); });
    layout->addWidget(button);
  }
  // The harmless choice is the default: Enter keeps the space.
  static_cast<QPushButton*>(button(kDeleteCancel))->setDefault(true);
}

QAbstractButton* DeleteDialog::button(int number) const {
  return findChild<QAbstractButton*>(QString::number(number));
}

int run_delete_dialog(QWidget* owner, const QString& title) {
  DeleteDialog dialog(owner, title);
  const int result = dialog.exec();
  return result == kDeleteSpaceOnly || result == kDeleteWithContents ? result : kDeleteCancel;
}

void repair_windows_after_delete(const std::vector<QMdiSubWindow*>& windows, const std::vector<int16_t>& shown_before,
                                 const std::vector<int16_t>& renumbering) {
  std::vector<QPointer<QMdiSubWindow>> doomed;
  for (std::size_t k = 0; k < windows.size() && k < shown_before.size(); ++k) {
    WorkspacePane* pane = pane_of(windows[k]);
    if (pane == nullptr) continue;
    if (reroot_after_delete(shown_before[k], renumbering).action == WindowRepair::Action::Close) {
      doomed.emplace_back(windows[k]);
      continue;
    }
    pane->renumber_after_delete(renumbering);
  }
  for (const auto& window : doomed) {
    if (window) window->close();
  }
}

bool delete_space_command(QuillmarchMDIFrame& frame, int16_t space, const DeleteAsk& ask) {
  Document& document = frame.document();
  SpaceStore& spaces = document.spaces;
  if (!frame.document_loaded() || !spaces.valid(space)) return false;
  if (spaces.is_root(space)) {
    delete_space(document, space, false);  // refused, with the store's alert
    return false;
  }
  bool with_contents = false;
  // The question runs a loop of its own, in which indexes may shift: the space is found again
  // by its identity after it.
  const SpaceIdentity identity = spaces.record_at(space).identity();
  if (delete_asks_question(document, space)) {
    const int choice = ask(&frame, display_to_qstring(spaces.title_of(space)));
    if (choice != kDeleteSpaceOnly && choice != kDeleteWithContents) return false;
    with_contents = choice == kDeleteWithContents;
    space = spaces.index_of(identity);
    if (!spaces.valid(space)) return false;
  }
  WINCLOSER(frame, space);
  space = spaces.index_of(identity);
  if (!spaces.valid(space)) return false;

  std::vector<QMdiSubWindow*> windows;
  std::vector<int16_t> shown_before;
  for (QMdiSubWindow* window : workspace_windows(frame)) {
    WorkspacePane* pane = pane_of(window);
    if (pane == nullptr || window->isHidden()) continue;
    windows.push_back(window);
    shown_before.push_back(pane->shown_space());
  }
  const DeleteResult result = delete_space(document, space, with_contents);
  if (!result.done) return false;
  repair_windows_after_delete(windows, shown_before, result.renumbering);
  return true;
}

void clear_command(QuillmarchMDIFrame& frame, const DeleteAsk& ask) {
  const commands::TargetState state = frame.target_state();
  switch (commands::command_target(state)) {
    case commands::CommandTarget::kTextWindow:
      // A text window clears its selected text; it never deletes the space it shows.
      if (WorkspacePane* text = pane_of(frame.active_text_window())) text->command(commands::kClear);
      return;
    case commands::CommandTarget::kCurrentView:
      delete_space_command(frame, commands::current_writing_space(state), ask);
      return;
    case commands::CommandTarget::kNone: return;
  }
}

}  // namespace qm

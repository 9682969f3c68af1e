// "&Keywords..." from the frame: the dialog opens for the current view's selected space.
#include "shell/keywords_command.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "commands/command_numbers.h"
#include "dialog_driving.h"
#include "shell/file_commands.h"
#include "shell_fixture.h"
#include "store/structure_edits.h"
#include "text/ui/keywords_dialog.h"

namespace qm::testing {
namespace {

TEST(KeywordsCommand, OpensTheDialogForTheSelectedSpace) {
  ShellTest t;
  make_new_document(t.frame);
  const int16_t space = make_space(t.document, "Chosen", {PlaceKind::LastChild, t.document.spaces.root_index()});
  QMdiSubWindow* view = t.open_fake(t.frame, commands::ViewKind::kMap, space);
  t.frame.window_activated(view);
  QString title;
  when_modal([&](QWidget* dialog) {
    title = dialog->findChild<QLabel*>(QString::number(kKeywordsSpaceTitle))->text();
    dialog->close();
  });
  t.frame.command(commands::kKeywords);
  EXPECT_EQ(title, "Chosen");
}

}  // namespace
}  // namespace qm::testing

// "&Keywords..." from the frame: the dialog opens for the current view's selected space.
#include "shell/keywords_command.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "commands/command_numbers.h"
#include "dialog_driving.h"
#include "shell/file_commands.h"
#include "shell/frame_view_host.h"
#include "shell/startup.h"
#include "shell_fixture.h"
#include "store/structure_edits.h"
#include "text/ui/keywords_dialog.h"
#include "text/ui/text_window.h"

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


TEST(KeywordsCommand, ASelectedWordOfAnEditingWindowBecomesAKeywordWithoutTheDialog) {
  ShellTest t;
  FrameViewHost host(t.frame);
  t.frame.set_view_host(&host);
  join_text_windows(t.frame, host);
  make_new_document(t.frame);
  for (QMdiSubWindow* window : t.frame.workspace()->subWindowList()) delete window;
  const int16_t space = make_space(t.document, "Shown", {PlaceKind::LastChild, t.document.spaces.root_index()});
  TextPaneState pane;
  pane.set_text("the garden gate");
  pane.editing = true;
  ASSERT_TRUE(store_from_text_window(t.document.pool, t.document.spaces, space, pane, 1, t.services));
  host.open_text_window(space);
  BookFrameClass* window = as_text_window(t.frame.active_text_window());
  ASSERT_NE(window, nullptr);
  window->BOOKFRAMEPROC(commands::kEditMode);
  QTest::keyClick(window->pane(), Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 4; ++i) QTest::keyClick(window->pane(), Qt::Key_Right);
  for (int i = 0; i < 6; ++i) QTest::keyClick(window->pane(), Qt::Key_Right, Qt::ShiftModifier);
  t.services.yes_no_answers = {true};
  t.frame.command(commands::kKeywords);
  EXPECT_EQ(t.services.questions, std::vector<std::string>{"Create keyword <garden>?"});
  EXPECT_TRUE(t.document.keywords.has_keyword("garden", t.document.spaces.record_at(space).identity()));
  for (QMdiSubWindow* w : t.frame.workspace()->subWindowList()) delete w;
  t.frame.set_view_host(nullptr);
}

}  // namespace
}  // namespace qm::testing

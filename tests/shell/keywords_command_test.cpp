// "&Keywords..." from the frame: the dialog opens for the current view's selected space.
#include "shell/keywords_command.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "commands/command_numbers.h"
#include "dialog_driving.h"
#include "desk_fixture.h"
#include "shell/file_commands.h"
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
  // Tells the frame by hand that this view is the active one, so that the command finds its
  // selected space.
  t.frame.window_activated(view);
  QString title;
  when_modal([&](QWidget* dialog) {
    // The label is found by its control number, used as object name, and read before the dialog
    // closes.
    title = dialog->findChild<QLabel*>(QString::number(kKeywordsSpaceTitle))->text();
    dialog->close();
  });
  t.frame.command(commands::kKeywords);
  EXPECT_EQ(title, "Chosen");
}

TEST(KeywordsCommand, ASelectedWordOfAnEditingWindowBecomesAKeywordWithoutTheDialog) {
  DeskTest t;
  const int16_t space = t.space("Shown");
  t.give_text(space, "the garden gate");
  BookFrameClass* window = t.open_text(space);
  ASSERT_NE(window, nullptr);
  // The word can become a keyword from its selection because the window is in editing mode.
  window->BOOKFRAMEPROC(commands::kEditMode);
  QTest::keyClick(window->pane(), Qt::Key_Home, Qt::ControlModifier);
  // Four steps pass over "the ", and six more with Shift held select the characters 4 to 9, which
  // are "garden".
  for (int i = 0; i < 4; ++i) QTest::keyClick(window->pane(), Qt::Key_Right);
  for (int i = 0; i < 6; ++i) QTest::keyClick(window->pane(), Qt::Key_Right, Qt::ShiftModifier);
  // Answers Yes to the question that replaces the dialog; the next check pins its exact words.
  t.services.yes_no_answers = {true};
  t.frame.command(commands::kKeywords);
  EXPECT_EQ(t.services.questions, std::vector<std::string>{"Create keyword <garden>?"});
  // The keyword is recorded under the space's identity, not under its index.
  EXPECT_TRUE(t.document.keywords.has_keyword("garden", t.document.spaces.record_at(space).identity()));
}

}  // namespace
}  // namespace qm::testing

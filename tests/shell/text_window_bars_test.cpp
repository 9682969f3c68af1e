// The ribbon and the ruler of a text window: laid out above the pane in editing mode, taking
// no height in reading mode, right of the path list when it is shown, and the ribbon's status
// texts reaching the frame's status bar.
#include "text/ui/text_window.h"

#include <gtest/gtest.h>

#include "shell/file_commands.h"
#include "shell/frame_view_host.h"
#include "shell/startup.h"
#include "shell/window_walks.h"
#include "shell_fixture.h"
#include "store/structure_edits.h"
#include "text/ruler_rules.h"
#include "text/ui/ribbon.h"
#include "text/ui/ruler.h"

namespace qm::testing {
namespace {

struct BarsTest : ShellTest {
  BarsTest() : host(frame) {
    frame.set_view_host(&host);
    join_text_windows(frame, host);
    make_new_document(frame);
    for (QMdiSubWindow* window : frame.workspace()->subWindowList()) delete window;
    frame.show();
  }
  ~BarsTest() {
    for (QMdiSubWindow* window : frame.workspace()->subWindowList()) delete window;
    frame.set_view_host(nullptr);
  }
  BookFrameClass* open_with_text(const std::string& title, const std::string& text) {
    const int16_t index = make_space(document, title, Place{PlaceKind::LastChild, 0});
    TextPaneState pane;
    pane.set_text(text);
    pane.editing = true;
    EXPECT_TRUE(store_from_text_window(document.pool, document.spaces, index, pane, 1, services));
    host.open_text_window(index);
    return as_text_window(frame.active_text_window());
  }
  FrameViewHost host;
};

TEST(TextWindowBars, TheRibbonAndRulerStandAboveThePaneOnlyWhileEditing) {
  BarsTest t;
  BookFrameClass* window = t.open_with_text("Harbour", "The boats came in at dusk.");
  ASSERT_NE(window, nullptr);
  const int strip = window->strip()->isVisible() ? window->strip()->height() : 0;
  const int ruler_height = window->ruler()->ruler_height();
  struct Row {
    const char* name;
    bool editing, path_list;
  };
  const Row rows[] = {
      {"reading", false, false},
      {"editing", true, false},
      {"editing with the path list", true, true},
      {"reading with the path list", false, true},
      {"reading again", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (window->path_list_shown() != row.path_list) window->toggle_path_list();
    window->set_editing_mode(row.editing);
    const int left = row.path_list ? window->path_list()->width() : 0;
    const int bars = row.editing ? kRibbonHeight + ruler_height : 0;
    EXPECT_EQ(window->ribbon()->isVisible(), row.editing);
    EXPECT_EQ(window->ruler()->isVisible(), row.editing);
    if (row.editing) {
      EXPECT_EQ(window->ribbon()->geometry(), QRect(left, strip, window->width() - left, kRibbonHeight));
      EXPECT_EQ(window->ruler()->geometry(),
                QRect(left, strip + kRibbonHeight, window->width() - left, ruler_height));
    }
    EXPECT_EQ(window->pane()->geometry(),
              QRect(left, strip + bars, window->width() - left, window->height() - strip - bars));
  }
  window->set_editing_mode(true);
  save_grab(*window, "text_window_editing_bars");
}

TEST(TextWindowBars, TheRibbonsStatusTextsReachTheStatusBar) {
  BarsTest t;
  BookFrameClass* window = t.open_with_text("Quay", "Ropes and nets.");
  ASSERT_NE(window, nullptr);
  window->set_editing_mode(true);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(window->ribbon()->control(ribbon::kCentre), &enter);
  EXPECT_EQ(t.frame.status_text(), "Center text");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(window->ribbon()->control(ribbon::kCentre), &leave);
  EXPECT_EQ(t.frame.status_text(), "");
}

}  // namespace
}  // namespace qm::testing

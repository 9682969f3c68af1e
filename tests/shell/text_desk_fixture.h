// A frame joined to the real text windows as the program joins them, the new document's
// windows closed, for the tests of text windows; `Host` answers what the windows ask.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <string>

#include <gtest/gtest.h>

#include "shell/file_commands.h"
#include "shell/frame_view_host.h"
#include "shell/startup.h"
#include "shell_fixture.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"
#include "text/ui/text_window.h"

namespace qm::testing {

// Stores `text` as a space's text, as an editing text window writes it back.
inline void store_text(ShellTest& test, int16_t index, const std::string& text) {
  TextPaneState pane;
  pane.set_text(text);
  pane.editing = true;
  ASSERT_TRUE(store_from_text_window(test.document.pool, test.document.spaces, index, pane, 1, test.services));
}

template <typename Host = FrameViewHost>
struct TextDeskTest : ShellTest {
  TextDeskTest() : host(frame) {
    frame.set_view_host(&host);
    join_text_windows(frame, host);
    make_new_document(frame);
    close_all();
    frame.show();
  }
  ~TextDeskTest() {
    close_all();
    frame.set_view_host(nullptr);
  }
  void close_all() {
    for (QMdiSubWindow* window : frame.workspace()->subWindowList()) delete window;
  }
  void give_text(int16_t index, const std::string& text) { store_text(*this, index, text); }

  Host host;
};

}  // namespace qm::testing

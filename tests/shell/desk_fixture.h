// A frame joined to the real text windows and map views as the program joins them, for the
// tests of the commands that act on what the desktop shows: deleting, finding and locating.
#pragma once

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <string>
#include <vector>

#include "shell/file_commands.h"
#include "shell/frame_view_host.h"
#include "shell/startup.h"
#include "shell_fixture.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"
#include "text/ui/text_window.h"
#include "text_desk_fixture.h"
#include "views/ui/map_view.h"

namespace qm::testing {

struct DeskTest : ShellTest {
  DeskTest() : host(frame) {
    join_views(frame, host);
    join_text_windows(frame, host);
    make_new_document(frame);
    close_all();
    // Moves end at once, and a text window that goes elsewhere is reused.
    preferences.animation = false;
    preferences.keep_open = false;
    frame.show();
  }
  ~DeskTest() {
    close_all();
    frame.set_view_host(nullptr);
  }
  void close_all() {
    for (QMdiSubWindow* window : frame.workspace()->subWindowList()) delete window;
  }

  int16_t space(const std::string& title, int16_t parent = 0) {
    return make_space(document, title, Place{PlaceKind::LastChild, parent});
  }
  int16_t index_of(const std::string& title) const {
    for (int16_t i = 0; i < document.spaces.count(); ++i) {
      if (document.spaces.title_of(i) == title) return i;
    }
    return -1;
  }
  void give_text(int16_t index, const std::string& text) { store_text(*this, index, text); }
  BookFrameClass* open_text(int16_t index) {
    host.open_text_window(index);
    return as_text_window(frame.active_text_window());
  }
  MapFrameClass* open_map(int16_t index) {
    MapFrameClass* map = open_map_view(host, index);
    if (map != nullptr) frame.workspace()->setActiveSubWindow(map->window());
    QApplication::processEvents();
    return map;
  }
  // Lets closed windows go.
  static void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // The titles shown by the open workspace windows, in creation order: "T:title" for a text
  // window, "M:focus/selected" for a map.
  std::string shown_windows() const {
    std::string out;
    for (QMdiSubWindow* window : frame.workspace()->subWindowList(QMdiArea::CreationOrder)) {
      if (window->isHidden()) continue;
      if (!out.empty()) out += ", ";
      if (BookFrameClass* text = as_text_window(window)) {
        out += "T:" + document.spaces.title_of(text->shown_space());
      } else if (MapFrameClass* map = as_map_view(window)) {
        out += "M:" + document.spaces.title_of(map->focus()) + "/" +
               (map->selected() >= 0 ? document.spaces.title_of(map->selected()) : std::string("-"));
      }
    }
    return out;
  }

  FrameViewHost host;
};

}  // namespace qm::testing

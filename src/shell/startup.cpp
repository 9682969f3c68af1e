// Start-up in its fixed order: the memory pool, the preferences, the frame with its menus,
// the document named on the command line (its options first) or a new one, then the event
// loop. Here the frame is also joined to the structure views: the host they ask and the
// openers the file commands call.
#include "shell/startup.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMdiSubWindow>
#include <optional>

#include "files/options_file.h"
#include "navigation/reading.h"
#include "widgets/control_text.h"
#include "shell/file_commands.h"
#include "shell/frame.h"
#include "shell/frame_place.h"
#include "shell/export_command.h"
#include "shell/frame_view_host.h"
#include "shell/reading_commands.h"
#include "shell/menu_bar.h"
#include "shell/qt_services.h"
#include "shell/tool_palette.h"
#include "shell/window_walks.h"
#include "text/ui/text_window.h"
#include "views/ui/map_view.h"
#include "views/ui/view_frame.h"

namespace qm {

namespace {

void fatal_startup_alert(Services& services, std::string_view text) {
  services.show_alert(AlertLevel::Advice, "Startup", text);
}

}  // namespace

void join_views(QuillmarchMDIFrame& frame, FrameViewHost& host) {
  frame.set_view_host(&host);
  frame.open_map_view = [](QuillmarchMDIFrame& f, int16_t space) { return open_map_view(f, space); };
  frame.locate_in_view = [](QMdiSubWindow* window, int16_t space) {
    if (ViewFrame* view = as_view_frame(window)) {
      if (view->view_pane() == nullptr) return false;
      view->view_pane()->go_to_space(space);
      return true;
    }
    MapFrameClass* map = as_map_view(window);
    if (map == nullptr) return false;
    // As after the map's own link list: the links may have changed in the browser.
    map->pane()->layout();
    map->pane()->go_to_space(space);
    return true;
  };
  frame.reopen_window = [](QuillmarchMDIFrame& f, const WindowToOpen& window) -> QMdiSubWindow* {
    if (f.view_host() == nullptr || window.record.is_text_window()) return nullptr;
    if (window.record.view_type != static_cast<int16_t>(ViewType::Map)) {
      ViewFrame* view = reopen_structure_view(*f.view_host(), window.record);
      return view != nullptr ? view->window() : nullptr;
    }
    MapFrameClass* map = reopen_map_view(*f.view_host(), window.record);
    return map != nullptr ? map->window() : nullptr;
  };
}

void join_text_windows(QuillmarchMDIFrame& frame, FrameViewHost& host) {
  // After every move the margin note dialog follows the space now shown (saving what was
  // typed for the space left).
  frame.carry_out_move = [&host](QuillmarchMDIFrame& moved, const Move& move) {
    carry_out_text_move(host, move);
    refresh_margin_note(moved);
  };
  // Records of text windows reopen here; the views' records go to the opener joined before.
  frame.reopen_window = [&host, views = frame.reopen_window](QuillmarchMDIFrame& f,
                                                             const WindowToOpen& window) -> QMdiSubWindow* {
    if (window.record.is_text_window()) {
      BookFrameClass* text = reopen_text_window(host, window);
      return text != nullptr ? text->window() : nullptr;
    }
    return views ? views(f, window) : nullptr;
  };
}

QSize initial_frame_size(int screen_width) { return {std::min(screen_width, 700), 480}; }

int run_quillmarch(QApplication& application) {
  QtServices services;
  Preferences preferences;
  Document document(services, preferences);
  Reading reading;
  if (!document.pool.make(kStartupPoolBytes) && !document.pool.make(32767)) {
    fatal_startup_alert(services,
                        "Quillmarch needs more memory. Please close some applications or restart your computer.");
    return 0;
  }
  const std::string preferences_path = find_preferences_path();
  read_preferences(preferences_path, document.options, preferences, document.html_export, document.text_export);

  // The host outlives the frame: the views closing with the frame still tell it.
  std::optional<FrameViewHost> host;
  QuillmarchMDIFrame frame(services, document, reading);
  frame.preferences_path = preferences_path;
  services.set_alert_owner(frame.workspace());
  host.emplace(frame);
  join_views(frame, *host);
  join_text_windows(frame, *host);
  frame.html_options_dialog = html_export_options_command;
  install_menu_bar(frame);
  install_tool_palette(frame);

  // The place the frame had when it last closed, else its first size.
  const bool maximised = place_frame(frame, available_screens());
  keep_frame_place(frame);
  frame.setWindowIcon(QIcon(picture_file("QuillmarchIcon")));
  frame.set_frame_title();
  if (maximised) frame.showMaximized();
  else frame.show();

  std::vector<std::string> arguments;
  const QStringList given = application.arguments();
  for (qsizetype i = 1; i < given.size(); ++i) arguments.push_back(QFile::encodeName(given[i]).toStdString());
  start_document(frame, arguments);

  QObject::connect(&frame, &QuillmarchMDIFrame::closed, &application, &QApplication::quit, Qt::QueuedConnection);
  return application.exec();
}

}  // namespace qm

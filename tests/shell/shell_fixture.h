// A frame over a recording seam for the shell's tests: fake workspace windows that carry a
// view kind and a shown space, a scripted file dialog, and a map-view opener that makes such
// fake windows, so that the file commands and walks run without the real views.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "navigation/reading.h"
#include "shell/frame.h"
#include "support/qt_application.h"
#include "support/recording_services.h"

namespace qm::testing {

// A workspace window's pane: a plain widget with the words the walks read.
class FakePane : public QWidget, public WorkspacePane {
 public:
  FakePane(Document& document, commands::ViewKind kind, int16_t space, bool do_not_record = false)
      : document_(document), kind_(kind), space_(space), do_not_record_(do_not_record) {}
  commands::ViewKind view_kind() const override { return kind_; }
  int16_t shown_space() const override { return space_; }
  bool do_not_record() const override { return do_not_record_; }
  void fill_window_record(WindowRecord& record) const override {
    if (kind_ == commands::ViewKind::kMap) record.map_scale = 48;
  }
  void retitle() override {
    ++retitles;
    setWindowTitle(QString::fromStdString(document_.spaces.title_of(space_)));
  }
  bool command(int number) override {
    commands_received.push_back(number);
    return true;
  }
  int retitles = 0;
  std::vector<int> commands_received;

 private:
  Document& document_;
  commands::ViewKind kind_;
  int16_t space_;
  bool do_not_record_;
};

struct FileDialogCall {
  FileDialogKind kind;
  QString initial;
};

class ShellTest {
 public:
  ShellTest() : document(services, preferences), frame((qt_application(), services), document, reading) {
    frame.preferences_path = directory.filePath("qmw.ini").toStdString();
    frame.resize(700, 480);
    frame.choose_file = [this](FileDialogKind kind, const QString& initial) {
      dialog_calls.push_back({kind, initial});
      if (dialog_answers.empty()) return QString();
      QString answer = dialog_answers.front();
      dialog_answers.pop_front();
      return answer;
    };
    frame.open_map_view = [this](QuillmarchMDIFrame& f, int16_t space) {
      return open_fake(f, commands::ViewKind::kMap, space < 0 ? f.document().spaces.root_index() : space);
    };
    frame.reopen_window = [this](QuillmarchMDIFrame& f, const WindowToOpen& window) -> QMdiSubWindow* {
      reopened.push_back(window);
      if (window.record.is_text_window()) return nullptr;
      return open_fake(f, commands::ViewKind::kMap, window.space_index);
    };
  }

  QMdiSubWindow* open_fake(QuillmarchMDIFrame& f, commands::ViewKind kind, int16_t space, bool do_not_record = false) {
    auto* pane = new FakePane(document, kind, space, do_not_record);
    QMdiSubWindow* window = f.add_workspace_window(pane);
    window->resize(300, 200);
    f.workspace()->setActiveSubWindow(window);
    return window;
  }

  // Workspace windows that are still open (closed ones are hidden until deleted).
  std::vector<FakePane*> open_panes() {
    std::vector<FakePane*> panes;
    for (QMdiSubWindow* window : frame.workspace()->subWindowList(QMdiArea::CreationOrder)) {
      if (!window->isHidden()) {
        if (auto* pane = dynamic_cast<FakePane*>(window->widget())) panes.push_back(pane);
      }
    }
    return panes;
  }

  QString path(const QString& name) const { return directory.filePath(name); }

  QTemporaryDir directory;
  RecordingServices services;
  Preferences preferences;
  Document document;
  Reading reading;
  QuillmarchMDIFrame frame;
  std::vector<FileDialogCall> dialog_calls;
  std::deque<QString> dialog_answers;
  std::vector<WindowToOpen> reopened;
};

}  // namespace qm::testing

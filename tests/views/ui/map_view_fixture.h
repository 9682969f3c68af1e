// A map view in a bare workspace for the Qt tests: a view host over a QMdiArea that records
// what the map asks of the shell and answers the Title dialog from a script, a small document
// with spaces at given map positions, and helpers that drive the pane with QTest events.
#pragma once

#include "navigation/reading.h"
#include "store/document.h"
#include "store/structure_edits.h"
#include "views/map_scroll.h"
#include "views/space_colours.h"
#include "views/ui/map_view.h"
#include "navigation/ui/link_dialogs.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QScrollBar>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "support/qt_application.h"
#include "support/recording_services.h"

namespace qm {

class TestViewHost : public ViewHost {
 public:
  TestViewHost(Document& document, Reading& reading, QMdiArea& area)
      : document_(document), reading_(reading), area_(area) {}

  Document& document() override { return document_; }
  Reading& reading() override { return reading_; }
  QMdiArea* workspace() override { return &area_; }
  int16_t current_space() override { return current; }
  bool create_tool_current() override { return create_tool; }
  void open_text_window(int16_t space) override { text_windows.push_back(space); }
  void open_view(int, int16_t) override {}
  void show_status(const QString& text) override { status = text; }
  void release_link_tool() override { ++link_tool_releases; }
  void show_colour(std::optional<int> colour) override { shown_colour = colour; }
  bool tunnel_contains(const QPoint& global) override { return tunnel.contains(global); }
  std::unique_ptr<PrintPage> printer() override { return make_printer ? make_printer() : nullptr; }
  Printing* printing() override { return printing_service; }
  QMdiSubWindow* add_window(QWidget* frame) override { return area_.addSubWindow(frame); }
  void space_retitled(int16_t) override {
    for (QMdiSubWindow* window : area_.subWindowList())
      if (WorkspacePane* pane = pane_of(window)) pane->retitle();
  }
  void delete_current_space() override {}
  void roadmap(int16_t space) override { roadmaps.push_back(space); }
  std::optional<std::string> edit_title(QWidget*, const std::string& title) override {
    titles_asked.push_back(title);
    if (title_answers.empty()) return std::nullopt;
    std::optional<std::string> answer = title_answers.front();
    title_answers.pop_front();
    return answer;
  }

  int16_t current = -1;
  bool create_tool = false;
  std::vector<int16_t> text_windows;
  std::vector<int16_t> roadmaps;
  QString status;
  int link_tool_releases = 0;
  std::optional<int> shown_colour;
  std::vector<std::string> titles_asked;
  std::deque<std::optional<std::string>> title_answers;
  QRect tunnel;  // where the tunnel tool lies on the screen
  std::function<std::unique_ptr<PrintPage>()> make_printer;
  Printing* printing_service = nullptr;  // the printing service a view may ask, none by default

 private:
  Document& document_;
  Reading& reading_;
  QMdiArea& area_;
};

inline constexpr int32_t kQuarterUnit = 0x4000;

class MapViewTest : public ::testing::Test {
 protected:
  testing::RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  Reading reading;
  std::unique_ptr<QMdiArea> area;
  std::unique_ptr<TestViewHost> host;

  void SetUp() override {
    testing::qt_application();
    preferences.animation = false;
    document.make_new();
    reading.start(services);
    area = std::make_unique<QMdiArea>();
    area->resize(1000, 760);
    area->show();
    host = std::make_unique<TestViewHost>(document, reading, *area);
  }
  void TearDown() override {
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    area.reset();
  }

  int16_t root() const { return document.spaces.root_index(); }
  int16_t placed(const std::string& title, int16_t parent, int32_t x_quarters, int32_t y_quarters) {
    int16_t space = make_space(document, title, {PlaceKind::LastChild, parent});
    WritingSpace record = document.spaces.record_at(space);
    record.map_x = x_quarters * kQuarterUnit;
    record.map_y = y_quarters * kQuarterUnit;
    document.spaces.put_space(space, record);
    return space;
  }
  std::string children(int16_t parent) const {
    std::string out;
    for (int16_t c : document.spaces.children(parent)) out += (out.empty() ? "" : " ") + document.spaces.title_of(c);
    return out;
  }

  // Opens a map view 800 x 600 and lays it out.
  MapFrameClass* open_map(int16_t space) {
    MapFrameClass* frame = open_map_view(*host, space, QRect(0, 0, 800, 600));
    if (!frame) return nullptr;
    QCoreApplication::processEvents();
    frame->activated();
    return frame;
  }
  static QWidget* surface(MapFrameClass* frame) { return frame->pane()->viewport(); }
  // A box's centre (or a point inside it) in the pane's client coordinates.
  static QPoint client_point(MapFrameClass* frame, int16_t space, QPoint inside_offset = {0, 0}) {
    QRect box = frame->pane()->box_rect(space);
    return box.center() + inside_offset - frame->pane()->scroll_position();
  }
  // The centre of a space's box as the pane shows it, in client coordinates.
  static QPoint box_centre(MapFrameClass* frame, int16_t space) { return client_point(frame, space); }

  // Press on from, move in steps to `to`, release there.
  static void drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 8; ++i) {
      QPoint at = from + (to - from) * i / 8;
      QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
      QCoreApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
  }
};

// Answers the link editor once it shows: sets the path name, then presses OK or Cancel.
inline void answer_link_editor(const QString& path, bool ok) {
  QTimer::singleShot(10, [path, ok] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* editor = qobject_cast<LinkEditor*>(widget);
      if (!editor || !editor->isVisible()) continue;
      editor->path_field()->setText(path);
      editor->button(ok ? 1 : 2)->click();
      return;
    }
    answer_link_editor(path, ok);
  });
}

// Answers the menus a view shows, one after another: records each menu's items ("|" between
// them) and chooses the item with the next answer's text (an empty answer closes the menu).
class MenuAnswers {
 public:
  explicit MenuAnswers(std::deque<QString> answers) : answers_(std::move(answers)) { arm(); }
  const std::vector<QString>& shown() const { return shown_; }

 private:
  void arm() {
    QTimer::singleShot(10, [this] { poll(); });
  }
  void poll() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) {
      if (!answers_.empty()) arm();
      return;
    }
    QStringList texts;
    QAction* chosen = nullptr;
    const QString answer = answers_.front();
    answers_.pop_front();
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      texts << action->text();
      if (!answer.isEmpty() && action->text() == answer) chosen = action;
    }
    shown_.push_back(texts.join(QLatin1Char('|')));
    if (chosen) {
      menu->setActiveAction(chosen);
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      QTest::keyClick(menu, Qt::Key_Escape);
    }
    if (!answers_.empty()) arm();
  }
  std::deque<QString> answers_;
  std::vector<QString> shown_;
};

}  // namespace qm

// What the view benches share: a bare workspace whose host answers every question of a view
// with "nothing", no animation and no dialogs; the timing of each run as a median; the drag
// steps sent to a pane; and the program's main.
#pragma once

#include "navigation/reading.h"
#include "platform/console_services.h"
#include "store/document.h"
#include "views/ui/map_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMouseEvent>
#include <algorithm>
#include <memory>
#include <vector>

namespace qm {

class BenchHost : public ViewHost {
 public:
  BenchHost(Document& document, Reading& reading, QMdiArea& area) : document_(document), reading_(reading), area_(area) {}
  Document& document() override { return document_; }
  Reading& reading() override { return reading_; }
  QMdiArea* workspace() override { return &area_; }
  int16_t current_space() override { return -1; }
  bool create_tool_current() override { return false; }
  bool use_animation() override { return false; }
  void open_text_window(int16_t) override {}
  void open_view(int, int16_t) override {}
  void show_status(const QString&) override {}
  void release_link_tool() override {}
  void show_colour(std::optional<int>) override {}
  bool tunnel_contains(const QPoint&) override { return false; }
  QMdiSubWindow* add_window(QWidget* frame) override { return area_.addSubWindow(frame); }
  void space_retitled(int16_t) override {}
  void delete_current_space() override {}

 private:
  Document& document_;
  Reading& reading_;
  QMdiArea& area_;
};

// The median of the frame times in milliseconds (0 without any).
inline double median_ms(std::vector<double>& frames) {
  if (frames.empty()) return 0;
  std::nth_element(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2), frames.end());
  return frames[frames.size() / 2];
}

// Runs `step` once a benchmark iteration, timing each, and reports their median.
template <typename Step>
void time_each_run(benchmark::State& state, Step&& step) {
  std::vector<double> frames;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    step();
    frames.push_back(timer.nsecsElapsed() / 1e6);
  }
  state.counters["median_ms"] = median_ms(frames);
}

// A document, a reading and a shown workspace of the given size with its host `Host`; the
// windows go before the host they ask.
template <typename Host = BenchHost>
struct BenchDesk {
  ConsoleServices services;
  Preferences preferences;
  Document document{services, preferences};
  Reading reading;
  std::unique_ptr<Host> host;
  std::unique_ptr<QMdiArea> area;

  void open_workspace(QSize size) {
    area = std::make_unique<QMdiArea>();
    area->resize(size);
    area->show();
    host = std::make_unique<Host>(document, reading, *area);
  }
};

inline void send_mouse(QWidget* surface, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, surface->mapToGlobal(at), button, buttons, {});
  QCoreApplication::sendEvent(surface, &event);
}

// One step of a drag with the left button held: the move and the repaint it asks for.
inline void drag_step(QWidget* surface, QPoint at) {
  send_mouse(surface, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// The benches' main, offscreen unless told otherwise; `before_exit` takes down what must not
// outlive the application.
inline int run_view_benchmarks(int argc, char** argv, void (*before_exit)() = nullptr) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (before_exit) before_exit();
  return 0;
}

}  // namespace qm

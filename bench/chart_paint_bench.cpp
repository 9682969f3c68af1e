// The chart at the format's limit: a document of 32,767 spaces in a tree of fan-out 8, charted
// from the root at "Normal" in an 800 x 600 pane, and a chart of 1,000 spaces printed to PDF.
// Figures, each a median: the layout (the engine's alone and the pane's), a full repaint
// scrolled to the middle, one drag step (the move and the repaint of what it uncovered) and
// the whole print. Goals: 30 ms, 16 ms, 4 ms and 2 s.
#include "navigation/reading.h"
#include "store/document.h"
#include "store/document_generator.h"
#include "views/chart_geometry.h"
#include "views/ui/chart_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "../tests/support/pdf_print_page.h"
#include "platform/console_services.h"
#include "view_bench_host.h"

namespace qm {
namespace {

const QSize kClient(800, 600);

// Prints to a PDF file.
class ChartBenchHost : public BenchHost {
 public:
  using BenchHost::BenchHost;
  std::unique_ptr<PrintPage> printer() override { return std::make_unique<testing::PdfPrintPage>(pdf_path, work); }
  QString pdf_path;
  testing::PdfWork work;
};

struct BenchChart {
  ConsoleServices services;
  Preferences preferences;
  Document document{services, preferences};
  Reading reading;
  std::unique_ptr<QMdiArea> area;
  std::unique_ptr<ChartBenchHost> host;
  ChartFrameClass* frame = nullptr;

  explicit BenchChart(int spaces) {
    preferences.animation = false;
    GeneratorSettings settings;
    settings.spaces = spaces;
    settings.links = 0;
    settings.keywords = 24;
    settings.text_bytes = 0;
    generate_document(document, settings);
    reading.start(services);
    area = std::make_unique<QMdiArea>();
    area->resize(kClient + QSize(100, 140));
    area->show();
    host = std::make_unique<ChartBenchHost>(document, reading, *area);
    ViewOpening opening;
    opening.space = document.spaces.root_index();
    frame = static_cast<ChartFrameClass*>(open_chart_view(*host, opening));
    // The pane's client area at 800 x 600.
    const QSize extra = frame->window()->size() - frame->pane()->viewport()->size();
    frame->window()->resize(kClient + extra);
    QCoreApplication::processEvents();
    frame->pane()->lay_out();
  }
};

BenchChart& large_chart() {
  static BenchChart chart(32767);
  return chart;
}

void BM_ChartGeometryLayout(benchmark::State& state) {
  BenchChart& chart = large_chart();
  ChartLayout layout;
  std::vector<double> frames;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    layout.lay_out(chart.document.spaces, chart.document.spaces.root_index(), kNormalChartSize,
                   {kClient.width(), kClient.height()});
    frames.push_back(timer.nsecsElapsed() / 1e6);
  }
  state.counters["shown"] = static_cast<double>(layout.order().size());
  state.counters["median_ms"] = median_ms(frames);
}
BENCHMARK(BM_ChartGeometryLayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ChartPaneLayout(benchmark::State& state) {
  ChartClass* pane = large_chart().frame->pane();
  std::vector<double> frames;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    pane->lay_out();
    frames.push_back(timer.nsecsElapsed() / 1e6);
  }
  state.counters["median_ms"] = median_ms(frames);
}
BENCHMARK(BM_ChartPaneLayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ChartFullRepaint(benchmark::State& state) {
  ChartClass* pane = large_chart().frame->pane();
  pane->verticalScrollBar()->setValue(0);
  QImage image(kClient, QImage::Format_RGB32);
  std::vector<double> frames;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    pane->paint_chart(painter, QRect(QPoint(0, 0), kClient), pane->scroll_position(), false, false);
    painter.end();
    frames.push_back(timer.nsecsElapsed() / 1e6);
  }
  state.counters["median_ms"] = median_ms(frames);
}
BENCHMARK(BM_ChartFullRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ChartDragStep(benchmark::State& state) {
  ChartClass* pane = large_chart().frame->pane();
  QWidget* surface = pane->viewport();
  pane->verticalScrollBar()->setValue(0);
  // A leaf in the sixth column, near the pane's middle.
  int16_t grabbed = -1;
  for (int y = 280; y < 330 && grabbed < 0; ++y) grabbed = pane->space_at(pane->scroll_position() + QPoint(5 * 122 + 50, y));
  const QPoint start = pane->space_rect(grabbed).center() - pane->scroll_position();
  QMouseEvent press(QEvent::MouseButtonPress, start, surface->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(surface, &press);
  const bool pressed = pane->drag_state() == ChartDrag::Pressed;
  std::vector<double> frames;
  int step = 0;
  for (auto _ : state) {
    ++step;
    const QPoint at(150 + (step % 40) * 13, 40 + (step % 23) * 21);
    QElapsedTimer timer;
    timer.start();
    QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(surface, &move);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    frames.push_back(timer.nsecsElapsed() / 1e6);
  }
  if (!pressed) state.SkipWithError("the press did not take a box");
  // A right release ends the drag without a drop, so the tree stays as it was.
  QMouseEvent release(QEvent::MouseButtonRelease, start, surface->mapToGlobal(start), Qt::RightButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(surface, &release);
  state.counters["median_ms"] = median_ms(frames);
}
BENCHMARK(BM_ChartDragStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ChartPrintToPdf(benchmark::State& state) {
  static BenchChart chart(1000);
  QTemporaryDir directory;
  chart.host->pdf_path = directory.filePath("chart.pdf");
  std::vector<double> runs;
  for (auto _ : state) {
    chart.host->work = {};
    QElapsedTimer timer;
    timer.start();
    chart.frame->pane()->print_chart();
    runs.push_back(timer.nsecsElapsed() / 1e6);
  }
  state.counters["pages"] = chart.host->work.pages_started;
  state.counters["median_ms"] = median_ms(runs);
}
BENCHMARK(BM_ChartPrintToPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

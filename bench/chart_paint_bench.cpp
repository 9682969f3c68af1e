// The chart at the format's limit: a document of 32,767 spaces in a tree of fan-out 8, charted
// from the root at "Normal" in an 800 x 600 pane, and a chart of 1,000 spaces printed to PDF.
// Figures, each a median: the layout (the engine's alone and the pane's), a full repaint
// scrolled to the middle, one drag step (the move and the repaint of what it uncovered) and
// the whole print. Goals: 30 ms, 16 ms, 4 ms and 2 s.
#include "store/document_generator.h"
#include "views/chart_geometry.h"
#include "views/ui/chart_view.h"

#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>

#include "../tests/support/pdf_print_page.h"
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

struct BenchChart : BenchDesk<ChartBenchHost> {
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
    open_workspace(kClient + QSize(100, 140));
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

// The charts are made at their first benchmark and taken down before the application ends,
// since their windows cannot outlive it.
std::unique_ptr<BenchChart>& large_chart_holder() {
  static std::unique_ptr<BenchChart> chart;
  return chart;
}
std::unique_ptr<BenchChart>& printed_chart_holder() {
  static std::unique_ptr<BenchChart> chart;
  return chart;
}
BenchChart& large_chart() {
  if (!large_chart_holder()) large_chart_holder() = std::make_unique<BenchChart>(32767);
  return *large_chart_holder();
}

void BM_ChartGeometryLayout(benchmark::State& state) {
  BenchChart& chart = large_chart();
  ChartLayout layout;
  time_each_run(state, [&] {
    layout.lay_out(chart.document.spaces, chart.document.spaces.root_index(), kNormalChartSize,
                   {kClient.width(), kClient.height()});
  });
  state.counters["shown"] = static_cast<double>(layout.order().size());
}
BENCHMARK(BM_ChartGeometryLayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ChartPaneLayout(benchmark::State& state) {
  ChartClass* pane = large_chart().frame->pane();
  time_each_run(state, [&] { pane->lay_out(); });
}
BENCHMARK(BM_ChartPaneLayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ChartFullRepaint(benchmark::State& state) {
  ChartClass* pane = large_chart().frame->pane();
  pane->verticalScrollBar()->setValue(0);
  QImage image(kClient, QImage::Format_RGB32);
  time_each_run(state, [&] {
    QPainter painter(&image);
    pane->paint_chart(painter, QRect(QPoint(0, 0), kClient), pane->scroll_position(), false, false);
  });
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
  send_mouse(surface, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  const bool pressed = pane->drag_state() == ChartDrag::Pressed;
  int step = 0;
  time_each_run(state, [&] {
    ++step;
    drag_step(surface, QPoint(150 + (step % 40) * 13, 40 + (step % 23) * 21));
  });
  if (!pressed) state.SkipWithError("the press did not take a box");
  // A right release ends the drag without a drop, so the tree stays as it was.
  send_mouse(surface, QEvent::MouseButtonRelease, start, Qt::RightButton, Qt::LeftButton);
}
BENCHMARK(BM_ChartDragStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ChartPrintToPdf(benchmark::State& state) {
  if (!printed_chart_holder()) printed_chart_holder() = std::make_unique<BenchChart>(1000);
  BenchChart& chart = *printed_chart_holder();
  QTemporaryDir directory;
  chart.host->pdf_path = directory.filePath("chart.pdf");
  time_each_run(state, [&] {
    chart.host->work = {};
    chart.frame->pane()->print_chart();
  });
  state.counters["pages"] = chart.host->work.pages_started;
}
BENCHMARK(BM_ChartPrintToPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  return qm::run_view_benchmarks(argc, argv, [] {
    qm::large_chart_holder().reset();
    qm::printed_chart_holder().reset();
  });
}

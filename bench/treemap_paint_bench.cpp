// The treemap at the format's limit: 32,767 writing spaces, each holding up to 8 others, shown
// from the root in an 800 x 600 pane. Four figures, each a median over many frames: the
// geometry's layout alone, the pane's layout (with its colours), a full repaint off screen,
// and one drag step (a move that changes the drop candidate and the repaint it asks for).
// Goals: 30 ms for the layout, 16 ms for the repaint, 4 ms for a drag step.
#include "navigation/reading.h"
#include "store/document.h"
#include "store/document_generator.h"
#include "views/treemap_geometry.h"
#include "views/ui/treemap_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "platform/console_services.h"
#include "view_bench_host.h"

namespace qm {
namespace {

const QSize kClient(800, 600);

struct BenchTreemap {
  ConsoleServices services;
  Preferences preferences;
  Document document{services, preferences};
  Reading reading;
  std::unique_ptr<QMdiArea> area;
  std::unique_ptr<BenchHost> host;
  TreeMapFrameClass* frame = nullptr;

  BenchTreemap() {
    GeneratorSettings settings;
    settings.spaces = 32767;
    settings.links = 0;
    settings.text_bytes = 0;
    generate_document(document, settings);
    reading.start(services);
    area = std::make_unique<QMdiArea>();
    area->resize(kClient + QSize(100, 160));
    area->show();
    host = std::make_unique<BenchHost>(document, reading, *area);
    ViewOpening opening;
    opening.space = document.spaces.root_index();
    opening.rect = QRect(0, 0, kClient.width() + 20, kClient.height() + 60);
    frame = static_cast<TreeMapFrameClass*>(open_treemap_view(*host, opening));
    QCoreApplication::processEvents();
  }
  TreeMapClass* pane() const { return frame->pane(); }
};

// Never destroyed: its workspace must not outlive the application, which main ends first.
BenchTreemap& bench_treemap() {
  static BenchTreemap* treemap = new BenchTreemap;
  return *treemap;
}

void BM_TreemapGeometryLayout(benchmark::State& state) {
  BenchTreemap& treemap = bench_treemap();
  TreemapLayout layout;
  std::vector<double> frames;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    layout.lay_out(treemap.document.spaces, treemap.document.spaces.root_index(), {0, 0, kClient.width(), kClient.height()},
                   kTreemapOrientationTall, 8);
    frames.push_back(timer.nsecsElapsed() / 1e6);
  }
  state.counters["boxes"] = static_cast<double>(layout.boxes().size());
  state.counters["median_ms"] = median_ms(frames);
}
BENCHMARK(BM_TreemapGeometryLayout)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TreemapPaneLayout(benchmark::State& state) {
  TreeMapClass* pane = bench_treemap().pane();
  std::vector<double> frames;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    pane->lay_out();
    frames.push_back(timer.nsecsElapsed() / 1e6);
  }
  state.counters["median_ms"] = median_ms(frames);
}
BENCHMARK(BM_TreemapPaneLayout)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TreemapFullRepaint(benchmark::State& state) {
  TreeMapClass* pane = bench_treemap().pane();
  QImage image(pane->viewport()->size(), QImage::Format_RGB32);
  std::vector<double> frames;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::darkGray);
    pane->paint_layout(painter, pane->treemap_layout(), false, true);
    painter.end();
    frames.push_back(timer.nsecsElapsed() / 1e6);
  }
  state.counters["boxes"] = static_cast<double>(pane->treemap_layout().boxes().size());
  state.counters["median_ms"] = median_ms(frames);
}
BENCHMARK(BM_TreemapFullRepaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TreemapDragStep(benchmark::State& state) {
  BenchTreemap& treemap = bench_treemap();
  TreeMapClass* pane = treemap.pane();
  QWidget* surface = pane->viewport();
  const TreemapLayout& layout = pane->treemap_layout();
  // Pressed: the root's first child; the pointer goes back and forth between two spaces
  // deep inside the last child, so that every step changes the candidate.
  const TreemapBox& first = layout.boxes()[static_cast<std::size_t>(layout.boxes()[0].first_child)];
  const TreemapBox& last =
      layout.boxes()[static_cast<std::size_t>(layout.boxes()[0].first_child + layout.boxes()[0].shown_children - 1)];
  const QPoint start((first.rect.left + first.rect.right) / 2, (first.rect.top + first.rect.bottom) / 2);
  const QPoint targets[2] = {QPoint(last.rect.left + 8, last.rect.bottom - 8), QPoint(last.rect.right - 8, last.rect.top + 30)};
  QMouseEvent press(QEvent::MouseButtonPress, start, surface->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(surface, &press);
  const bool pressed = pane->pressed_space() >= 0;
  std::vector<double> frames;
  int step = 0;
  for (auto _ : state) {
    const QPoint at = targets[++step % 2];
    QElapsedTimer timer;
    timer.start();
    QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(surface, &move);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    frames.push_back(timer.nsecsElapsed() / 1e6);
  }
  if (!pressed) state.SkipWithError("the press found no space");
  // Released where it began: the press only selects, the tree stays as it was.
  QMouseEvent release(QEvent::MouseButtonRelease, start, surface->mapToGlobal(start), Qt::LeftButton, Qt::NoButton, {});
  QCoreApplication::sendEvent(surface, &release);
  state.counters["median_ms"] = median_ms(frames);
}
BENCHMARK(BM_TreemapDragStep)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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

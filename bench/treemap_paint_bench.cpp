// The treemap at the format's limit: 32,767 writing spaces, each holding up to 8 others, shown
// from the root in an 800 x 600 pane. Four figures, each a median over many frames: the
// geometry's layout alone, the pane's layout (with its colours), a full repaint off screen,
// and one drag step (a move that changes the drop candidate and the repaint it asks for).
// Goals: 30 ms for the layout, 16 ms for the repaint, 4 ms for a drag step.
#include "store/document_generator.h"
#include "views/treemap_geometry.h"
#include "views/ui/treemap_view.h"

#include <QPainter>
#include <memory>

#include "view_bench_host.h"

namespace qm {
namespace {

const QSize kClient(800, 600);

struct BenchTreemap : BenchDesk<> {
  TreeMapFrameClass* frame = nullptr;

  BenchTreemap() {
    GeneratorSettings settings;
    settings.spaces = 32767;
    settings.links = 0;
    settings.text_bytes = 0;
    generate_document(document, settings);
    reading.start(services);
    open_workspace(kClient + QSize(100, 160));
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
  time_each_run(state, [&] {
    layout.lay_out(treemap.document.spaces, treemap.document.spaces.root_index(), {0, 0, kClient.width(), kClient.height()},
                   kTreemapOrientationTall, 8);
  });
  state.counters["boxes"] = static_cast<double>(layout.boxes().size());
}
BENCHMARK(BM_TreemapGeometryLayout)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TreemapPaneLayout(benchmark::State& state) {
  TreeMapClass* pane = bench_treemap().pane();
  time_each_run(state, [&] { pane->lay_out(); });
}
BENCHMARK(BM_TreemapPaneLayout)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TreemapFullRepaint(benchmark::State& state) {
  TreeMapClass* pane = bench_treemap().pane();
  QImage image(pane->viewport()->size(), QImage::Format_RGB32);
  time_each_run(state, [&] {
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::darkGray);
    pane->paint_layout(painter, pane->treemap_layout(), false, true);
  });
  state.counters["boxes"] = static_cast<double>(pane->treemap_layout().boxes().size());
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
  send_mouse(surface, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  const bool pressed = pane->pressed_space() >= 0;
  int step = 0;
  time_each_run(state, [&] { drag_step(surface, targets[++step % 2]); });
  if (!pressed) state.SkipWithError("the press found no space");
  // Released where it began: the press only selects, the tree stays as it was.
  send_mouse(surface, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_TreemapDragStep)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace qm

int main(int argc, char** argv) { return qm::run_view_benchmarks(argc, argv); }

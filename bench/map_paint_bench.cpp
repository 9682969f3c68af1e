// The map pane at the size the map must stay smooth at: a focus with 1,000 children, each
// with a colour keyword and three miniatures, and 3,000 links among them with "Show links"
// on, painted off screen at "50%" so that every box, miniature and link is in view. Three
// figures, each a median over many frames: a full repaint, a layout with the link cache
// rebuilt, and one drag step (the move and the repaint of what it uncovered). Goals: 16 ms,
// 16 ms and 4 ms.
#include "store/structure_edits.h"
#include "views/map_cleanup.h"
#include "views/ui/map_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <memory>
#include <random>

#include "view_bench_host.h"

namespace qm {
namespace {

constexpr int kChildren = 1000;
constexpr int kMiniatures = 3;
constexpr int kLinks = 3000;
constexpr int kBenchScale = 24;  // "50%"
const QSize kClient(1920, 1080);

struct BenchMap : BenchDesk<> {
  MapFrameClass* frame = nullptr;
  int16_t focus = -1;
  std::vector<int16_t> children;

  BenchMap() {
    preferences.animation = false;
    document.make_new();
    reading.start(services);
    int16_t root = document.spaces.root_index();
    focus = make_space(document, "Focus", {PlaceKind::LastChild, root});
    std::mt19937 random(1234);
    for (int i = 0; i < kChildren; ++i) {
      int16_t child = make_space(document, "Space " + std::to_string(i), {PlaceKind::LastChild, focus});
      children.push_back(child);
      document.keywords.set_colour_of(document.spaces.record_at(child).identity(), i % 8);
      for (int m = 0; m < kMiniatures; ++m) make_space(document, "Inner", {PlaceKind::LastChild, child});
      clean_up_map(document, child);
    }
    clean_up_map(document, focus);
    for (int i = 0; i < kLinks; ++i) {
      int16_t from = children[random() % kChildren];
      int16_t to = children[random() % kChildren];
      std::string path = i % 3 == 0 ? "Walk " + std::to_string(i % 50) : "";
      std::string guard = i % 7 == 0 ? "yes" : "";
      make_link(document, from, to, path, guard, i % 5 == 0 ? 0 : -1, i % 5 == 0 ? 4 : 0, 0, std::nullopt);
    }
    open_workspace(kClient + QSize(100, 120));
    frame = open_map_view(*host, children.front(), QRect(0, 0, kClient.width() + 40, kClient.height() + 80));
    frame->pane()->choose_scale(kBenchScale);
    frame->bar()->show_links()->setChecked(true);
    frame->pane()->MAPVIEWPROC(425);
    frame->pane()->layout();
    frame->pane()->recompute_scroll_ranges();
    QCoreApplication::processEvents();
  }
};

// Made at the first benchmark and taken down before the application ends, since its windows
// cannot outlive it.
std::unique_ptr<BenchMap>& bench_map_holder() {
  static std::unique_ptr<BenchMap> map;
  return map;
}
BenchMap& bench_map() {
  if (!bench_map_holder()) bench_map_holder() = std::make_unique<BenchMap>();
  return *bench_map_holder();
}

void BM_MapFullRepaint(benchmark::State& state) {
  BenchMap& map = bench_map();
  MapClass* pane = map.frame->pane();
  QImage image(kClient, QImage::Format_RGB32);
  time_each_run(state, [&] {
    QPainter painter(&image);
    pane->paint_map(painter, kClient, true);
  });
  state.counters["links_drawn"] = static_cast<double>(pane->link_cache().links().size());
}
BENCHMARK(BM_MapFullRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MapLayoutWithLinkCache(benchmark::State& state) {
  BenchMap& map = bench_map();
  MapClass* pane = map.frame->pane();
  time_each_run(state, [&] { pane->layout(); });
}
BENCHMARK(BM_MapLayoutWithLinkCache)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MapDragStep(benchmark::State& state) {
  BenchMap& map = bench_map();
  MapClass* pane = map.frame->pane();
  QWidget* surface = pane->viewport();
  int16_t grabbed = map.children[map.children.size() / 2];
  QPoint start = pane->box_rect(grabbed).center() + QPoint(0, 4) - pane->scroll_position();
  send_mouse(surface, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  bool dragging = pane->drag_state() == MapDrag::Body;
  int step = 0;
  time_each_run(state, [&] {
    ++step;
    drag_step(surface, start + QPoint(20 + (step % 40) * 7, 20 + (step % 23) * 5));
  });
  if (!dragging) state.SkipWithError("the press did not grab a box");
  // The drag ends where it began, so that the map stays as it was.
  send_mouse(surface, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_MapDragStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  return qm::run_view_benchmarks(argc, argv, [] { qm::bench_map_holder().reset(); });
}

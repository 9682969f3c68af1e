// The outline pane over a document at the format's limit: 32,767 writing spaces, every one
// expanded, in 32 chapters of 31 sections of 31 spaces each (about 1,000 spaces a chapter)
// and the rest under one more space. Three figures, each a median over many runs: the layout
// of every row with its scroll ranges, a full repaint of a 1920 x 1080 pane scrolled into the
// middle, and collapsing or expanding one chapter (the state, the flip's frames and the
// layout that follows). Goals: 30 ms, 16 ms and 16 ms.
#include "store/structure_edits.h"
#include "views/ui/outline_view.h"

#include <QPainter>
#include <QScrollBar>
#include <memory>

#include "view_bench_host.h"
#include "views/space_colours.h"
#include "views/ui/box_drawing.h"

namespace qm {
namespace {

const QSize kClient(1920, 1080);
constexpr int kChapters = 32;
constexpr int kSections = 31;
constexpr int kLeaves = 31;

struct BenchOutline : BenchDesk<> {
  OutlineFrameClass* frame = nullptr;
  std::vector<int16_t> chapters;

  BenchOutline() {
    document.make_new();
    reading.start(services);
    const int16_t root = document.spaces.root_index();
    for (int c = 0; c < kChapters; ++c) {
      const int16_t chapter = make_space(document, "Chapter " + std::to_string(c), {PlaceKind::LastChild, root});
      chapters.push_back(chapter);
      document.keywords.set_colour_of(document.spaces.record_at(chapter).identity(), c % 8);
      for (int s = 0; s < kSections; ++s) {
        const int16_t section = make_space(document, "Section " + std::to_string(s), {PlaceKind::LastChild, chapter});
        for (int l = 0; l < kLeaves; ++l) make_space(document, "Space " + std::to_string(l), {PlaceKind::LastChild, section});
      }
    }
    const int16_t rest = make_space(document, "The rest", {PlaceKind::LastChild, root});
    while (document.spaces.count() < kMaxRecords) make_space(document, "More", {PlaceKind::LastChild, rest});
    open_workspace(kClient + QSize(100, 140));
    ViewOpening opening;
    opening.space = root;
    opening.rect = QRect(0, 0, kClient.width() + 40, kClient.height() + 80);
    frame = static_cast<OutlineFrameClass*>(open_outline_view(*host, opening));
    QCoreApplication::processEvents();
    OutlineClass* pane = frame->pane();
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum() / 2);
  }
};

// Made at the first benchmark and taken down before the application ends, since its windows
// cannot outlive it.
std::unique_ptr<BenchOutline>& bench_outline_holder() {
  static std::unique_ptr<BenchOutline> outline;
  return outline;
}
BenchOutline& bench_outline() {
  if (!bench_outline_holder()) bench_outline_holder() = std::make_unique<BenchOutline>();
  return *bench_outline_holder();
}

void BM_OutlineLayout(benchmark::State& state) {
  BenchOutline& outline = bench_outline();
  OutlineClass* pane = outline.frame->pane();
  time_each_run(state, [&] { pane->lay_out(); });
  state.counters["spaces"] = outline.document.spaces.count();
  state.counters["rows"] = static_cast<double>(pane->outline_layout().rows().size());
}
BENCHMARK(BM_OutlineLayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OutlineFullRepaint(benchmark::State& state) {
  BenchOutline& outline = bench_outline();
  OutlineClass* pane = outline.frame->pane();
  QImage image(kClient, QImage::Format_RGB32);
  const QColor background = qcolour_of_role(outline.document, ColourRole::Background);
  time_each_run(state, [&] {
    QPainter painter(&image);
    painter.fillRect(image.rect(), background);
    const QPoint scroll = pane->scroll_position();
    painter.translate(-scroll);
    pane->paint_rows(painter, QRect(scroll, kClient));
  });
}
BENCHMARK(BM_OutlineFullRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OutlineToggleChapter(benchmark::State& state) {
  BenchOutline& outline = bench_outline();
  OutlineClass* pane = outline.frame->pane();
  const int16_t chapter = outline.chapters[outline.chapters.size() / 2];
  time_each_run(state, [&] {
    pane->toggle(chapter);
    pane->finish_flip();
  });
  state.counters["subtree"] = 1 + kSections * (1 + kLeaves);
}
BENCHMARK(BM_OutlineToggleChapter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  return qm::run_view_benchmarks(argc, argv, [] { qm::bench_outline_holder().reset(); });
}

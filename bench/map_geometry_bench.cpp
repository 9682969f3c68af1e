// The map of a large focus: 1,000 children, each with a colour keyword and three children of
// its own (the miniatures), and 3,000 links among them, in a document grown to 32,767 spaces
// elsewhere. Measured: a layout with link-cache rebuild, one drag step (restoring the image's
// place and hit-testing the boxes under the pointer) and a drop with its layout.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/console_services.h"
#include "store/structure_edits.h"
#include "views/map_cleanup.h"
#include "views/map_drop.h"
#include "views/map_hit_test.h"
#include "views/map_links.h"
#include "views/map_scroll.h"

namespace qm {
namespace {

constexpr MapSize kClient{1200, 900};
// The centre of the client area, (600, 450), which the benchmarks pass to each layout as its
// origin.
constexpr MapPoint kOrigin{kClient.width / 2, kClient.height / 2};

// Members are built in declaration order, so services and preferences must stay above the
// document, which is constructed from them.
struct LargeMap {
  ConsoleServices services{nullptr, false, 1};
  Preferences preferences;
  Document document{services, preferences};
  int16_t focus = -1;
  std::vector<int16_t> boxes;

  explicit LargeMap(int filler) {
    services.set_fixed_now(3'900'000'000u);
    document.make_new();
    focus = make_space(document, "Focus", {PlaceKind::LastChild, document.spaces.root_index()});
    for (int i = 0; i < 1000; ++i) {
      const int16_t box = make_space(document, "Space " + std::to_string(i), {PlaceKind::LastChild, focus});
      boxes.push_back(box);
      document.keywords.set_colour_of(document.spaces.record_at(box).identity(), i % 8);
      for (int k = 0; k < 3; ++k) make_space(document, "Inner", {PlaceKind::LastChild, box});
    }
    // These go under space 0, not the focus, so they enlarge the document without adding children
    // to the focus.
    for (int i = 0; i < filler; ++i) make_space(document, "Elsewhere", {PlaceKind::LastChild, 0});
    for (int i = 0; i < 3000; ++i) {
      const int16_t from = boxes[static_cast<std::size_t>(i % 1000)];
      // Since 7 and 1000 share no factor, 1,000 successive links reach every box once: i = 0 gives
      // 0 to 3, i = 1 gives 1 to 10. No box links to itself, as 6i + 3 is odd and so never a
      // multiple of 1000. From i = 1000 the same pairs return, so each pair carries three links.
      const int16_t to = boxes[static_cast<std::size_t>((i * 7 + 3) % 1000)];
      make_link(document, from, to, i % 5 ? "" : "walk", i % 3 == 0 ? "yes" : "", i % 2 ? 0 : -1, 5, 0, std::nullopt);
    }
    clean_up_map(document, focus);
  }
};

LargeMap& large_map() {
  // The 4002 covers the focus, its 1,000 boxes, their 3,000 inner spaces and the root, leaving
  // 28,765 fillers. The map is built once, at the first call, and shared, so the moves made by
  // BM_DropAndLayout stay in it for whatever runs later.
  static LargeMap map(32767 - 4002);
  return map;
}

void BM_LayoutWithLinkCache(benchmark::State& state) {
  LargeMap& map = large_map();
  MapLayout layout;
  MapLinkCache cache;
  for (auto _ : state) {
    layout.lay_out(map.document.spaces, map.focus, kNormalMapScale, kOrigin);
    cache.rebuild(map.document, layout);
    benchmark::DoNotOptimize(map_scroll_ranges(layout, kClient));
  }
  state.counters["links"] = static_cast<double>(cache.links().size());
}
BENCHMARK(BM_LayoutWithLinkCache)->Unit(benchmark::kMicrosecond);

void BM_DragStep(benchmark::State& state) {
  LargeMap& map = large_map();
  MapLayout layout;
  layout.lay_out(map.document.spaces, map.focus, kNormalMapScale, kOrigin);
  const MapRect far_corner = layout.boxes().back().rect;
  int32_t step = 0;
  for (auto _ : state) {
    // The pointer sweeps up to 79 right and 39 down from the last box's corner; step 50 gives
    // offsets 50 and 10.
    const MapPoint pointer{far_corner.left + step % 80, far_corner.top + step % 40};
    benchmark::DoNotOptimize(hit_test_map(layout, pointer, false));
    ++step;
  }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

void BM_DropAndLayout(benchmark::State& state) {
  LargeMap& map = large_map();
  MapLayout layout;
  MapLinkCache cache;
  layout.lay_out(map.document.spaces, map.focus, kNormalMapScale, kOrigin);
  const int16_t dragged = map.boxes[500];
  int32_t step = 0;
  for (auto _ : state) {
    // Read afresh on each pass, since the previous drop may have moved the box; this relies on the
    // layout made after that drop.
    const MapRect box = layout.view_rect(dragged);
    // The shift alternates between -24 and +24, so successive drops pull in opposite directions
    // instead of carrying the box steadily away. With a left edge of 100, an even step points at
    // 86 and an odd one at 134.
    const MapPoint pointer{box.left + 10 + (step % 2 ? 24 : -24), box.top + 10};
    drop_space(map.document, layout, {dragged, -1, pointer, {-10, -10}, kClient});
    layout.lay_out(map.document.spaces, map.focus, kNormalMapScale, kOrigin);
    cache.rebuild(map.document, layout);
    ++step;
  }
}
BENCHMARK(BM_DropAndLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();

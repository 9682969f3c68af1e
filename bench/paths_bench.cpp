// The path aids at the sizes the issue names: the path order of one path of N links, whose
// links come in an order that makes most spaces go in before or after one already placed,
// and the path names touching one space that N links leave or reach. Both must grow about
// linearly: compare the times at 1,000 and 10,000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "navigation/path_order.h"
#include "platform/console_services.h"
#include "store/structure_edits.h"

namespace qm {
namespace {

struct Fixture {
  ConsoleServices services{nullptr, false, 1};
  Preferences preferences;
  Document document{services, preferences};
  Fixture() {
    services.set_fixed_now(3'900'000'000u);
    document.make_new();
  }
  void spaces(int n) {
    for (int i = 1; i <= n; ++i) make_space(document, "Space " + std::to_string(i), {PlaceKind::LastChild, 0});
  }
};

// A chain 1 -> 2 -> ... -> N+1 on the path "walk", its links in a shuffled order, with as many
// links of other paths between them.
void BM_PathOrder(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Fixture f;
  f.spaces(n + 1);
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (int i : order) {
    make_link(f.document, static_cast<int16_t>(i), static_cast<int16_t>(i + 1), "walk", "", -1, 0, 0, std::nullopt);
    make_link(f.document, static_cast<int16_t>(i + 1), static_cast<int16_t>(i), "back", "", -1, 0, 0, std::nullopt);
  }
  std::size_t length = 0;
  for (auto _ : state) {
    const std::vector<int16_t> path = path_order(f.document, "walk");
    length = path.size();
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["spaces_on_path"] = static_cast<double>(length);
  state.SetComplexityN(n);
}
BENCHMARK(BM_PathOrder)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

// One space with N links, half leaving and half reaching it, on N / 2 paths (each name twice).
void BM_PathNamesTouching(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Fixture f;
  f.spaces(n + 1);
  for (int i = 0; i < n; ++i) {
    const int16_t other = static_cast<int16_t>(2 + i % n);
    const std::string name = "path " + std::to_string(i / 2);
    if (i % 2 == 0) {
      make_link(f.document, 1, other, name, "", -1, 0, 0, std::nullopt);
    } else {
      make_link(f.document, other, 1, name, "", -1, 0, 0, std::nullopt);
    }
  }
  std::size_t names = 0;
  for (auto _ : state) {
    const PathBrowserNames shown = path_browser_names(f.document, 1, "path 0");
    names = shown.names.size();
    benchmark::DoNotOptimize(shown.names.data());
  }
  state.counters["names"] = static_cast<double>(names);
  state.SetComplexityN(n);
}
BENCHMARK(BM_PathNamesTouching)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();

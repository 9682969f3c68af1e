// Link following and Go to at the sizes a large hypertext reaches: following from a space
// with N outgoing links (every one guarded and failing but the last, the default) in a table
// of 30,000 links, and ">next" over a space with N children after a history of N visits
// (the first go leaves every child visited, so every later one looks at all N children and
// stays on the parent). Each should grow linearly with N.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "navigation/link_following.h"
#include "platform/console_services.h"
#include "store/structure_edits.h"

namespace qm {
namespace {

constexpr int kTableLinks = 30000;

struct Fixture {
  ConsoleServices services{nullptr, false, 1};
  Preferences preferences;
  Document document{services, preferences};
  Reading reading;
  LinkFollowing following{document, reading};
  Fixture() {
    services.set_fixed_now(3'900'000'000u);
    document.make_new();
    reading.start(services);
    preferences.keep_open = false;
  }
  int16_t space(const std::string& title, int16_t parent = 0) {
    return make_space(document, title, {PlaceKind::LastChild, parent});
  }
};

void BM_FollowFromSpaceWithManyLinks(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Fixture f;
  const int16_t source = f.space("Source");
  std::vector<int16_t> others;
  for (int i = 0; i < 64; ++i) others.push_back(f.space("Space " + std::to_string(i)));
  // The source's links are spread through the table among links of other spaces.
  const int stride = kTableLinks / n;
  int made = 0;
  for (int i = 0; i < kTableLinks; ++i) {
    if (i % stride == 0 && made < n) {
      ++made;
      const bool last = made == n;
      make_link(f.document, source, others[static_cast<std::size_t>(i % 64)], "walk", last ? "" : "no", -1, 0, 0,
                std::nullopt);
    } else {
      make_link(f.document, others[static_cast<std::size_t>(i % 64)], others[static_cast<std::size_t>((i + 1) % 64)],
                "other", "", -1, 0, 0, std::nullopt);
    }
  }
  const std::vector<int16_t> windows = {source};
  FollowRequest request;
  request.response = "yes";
  for (auto _ : state) {
    FollowResult result = f.following.follow(windows, 0, request);
    benchmark::DoNotOptimize(result.link);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_FollowFromSpaceWithManyLinks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_NextOverManyChildren(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Fixture f;
  const int16_t parent = f.space("Chapters");
  std::vector<int16_t> children;
  for (int i = 0; i < n; ++i) children.push_back(f.space("Chapter " + std::to_string(i), parent));
  f.document.keywords.create(">next", f.document.spaces.record_at(parent).identity());
  // A history of n entries: every child but the last, then the parent's neighbour.
  const int16_t elsewhere = f.space("Elsewhere");
  for (int i = 0; i + 1 < n; ++i) {
    f.reading.history.add_visit(f.document.spaces, f.document.spaces.record_at(children[static_cast<std::size_t>(i)]),
                                f.services.now());
  }
  f.reading.history.add_visit(f.document.spaces, f.document.spaces.record_at(elsewhere), f.services.now());
  const std::vector<int16_t> windows = {elsewhere};
  for (auto _ : state) {
    Move move = f.following.go_to(windows, 0, parent);
    benchmark::DoNotOptimize(move.space);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_NextOverManyChildren)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();

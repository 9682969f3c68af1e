// The store at the format's limits: building N spaces with N links in two shapes (a tree of
// fan-out 8 and a flat root), deleting a subtree of 1,000 spaces, assigning 20,000 keyword
// assignments, renaming a path of 1,000 links, and asking a space's colour.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/console_services.h"
#include "store/structure_edits.h"

namespace qm {
namespace {

enum Shape { kFanOut8 = 0, kFlat = 1 };

// The document is constructed from services and preferences, so both must stay declared before it:
// members are built in declaration order and destroyed in reverse.
struct Fixture {
  ConsoleServices services{nullptr, false, 1};
  Preferences preferences;
  Document document{services, preferences};
  Fixture() {
    services.set_fixed_now(3'900'000'000u);  // every space made in the same second
    document.make_new();
  }
};

// Spaces 1 .. n-1 under the root (index 0) in the shape, then n links among them on 16 paths.
void build(Document& document, int n, Shape shape) {
  for (int i = 1; i < n; ++i) {
    // The loop number doubles as the new space's index, which holds while indices are handed out
    // in order after the root. With fan-out 8, spaces 1 to 8 go under 0, 9 to 16 under 1 and 17
    // under 2, so a parent is made before its children.
    const int16_t parent = shape == kFlat ? 0 : static_cast<int16_t>((i - 1) / 8);
    make_space(document, "Writing space " + std::to_string(i), {PlaceKind::LastChild, parent});
  }
  const int spaces = document.spaces.count();
  // The test on spaces also keeps the modulus from being zero. Products are reduced in int before
  // they are narrowed: with 32,767 spaces, i = 10,000 links 10,001 to 1 + 70,003 % 32,766 = 4,472.
  for (int i = 0; i < n && spaces > 2; ++i) {
    const int16_t from = static_cast<int16_t>(1 + i % (spaces - 1));
    const int16_t to = static_cast<int16_t>(1 + (i * 7 + 3) % (spaces - 1));
    make_link(document, from, to, "path " + std::to_string(i % 16), i % 3 == 0 ? "yes" : "", i % 2 ? 0 : -1, 5, 0,
              std::nullopt);
  }
}

void BM_BuildStore(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Shape shape = static_cast<Shape>(state.range(1));
  for (auto _ : state) {
    // Made inside the loop so that each run starts from an empty document; its construction and
    // destruction are timed with the build.
    Fixture fixture;
    build(fixture.document, n, shape);
    benchmark::DoNotOptimize(fixture.document.spaces.count());
  }
  state.SetLabel(shape == kFlat ? "flat root" : "fan-out 8");
}
BENCHMARK(BM_BuildStore)
    ->Args({4096, kFanOut8})
    ->Args({32767, kFanOut8})
    ->Args({4096, kFlat})
    ->Args({32767, kFlat})
    ->Unit(benchmark::kMillisecond);

void BM_DeleteSubtreeOf1000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Deleting uses the document up, so each run needs a new one. It is on the heap so that
    // reset() can destroy it while the clock is paused.
    auto fixture = std::make_unique<Fixture>();
    Document& document = fixture->document;
    build(document, 32767 - 1000, kFanOut8);
    const int16_t top = make_space(document, "Subtree", {PlaceKind::LastChild, 0});
    for (int i = 1; i < 1000; ++i) {
      // Counts on the subtree's indices following top without a gap: i = 1 to 8 go under top, i =
      // 9 under top + 1 and i = 999 under top + 124. The links lead out of the subtree, to spaces
      // 2 to 1,000.
      const int16_t parent = static_cast<int16_t>(i < 8 ? top : top + (i - 1) / 8);
      const int16_t made = make_space(document, "inside", {PlaceKind::LastChild, parent});
      make_link(document, made, static_cast<int16_t>(1 + i), "", "", -1, 0, 0, std::nullopt);
      document.keywords.create("k" + std::to_string(i % 50), document.spaces.record_at(made).identity());
    }
    state.ResumeTiming();
    DeleteResult result = delete_space(document, top, true);
    benchmark::DoNotOptimize(result.done);
    state.PauseTiming();
    fixture.reset();
    state.ResumeTiming();
  }
}
// The count is fixed because the library decides how long to run by timed work alone, and the
// untimed building would be repeated for each extra run.
BENCHMARK(BM_DeleteSubtreeOf1000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Assign20000Keywords(benchmark::State& state) {
  Fixture fixture;
  build(fixture.document, 32767, kFanOut8);
  Document& document = fixture.document;
  for (auto _ : state) {
    state.PauseTiming();
    document.keywords.clear();
    state.ResumeTiming();
    for (int k = 0; k < 1000; ++k) {
      document.keywords.create("keyword " + std::to_string(k), document.spaces.record_at(1 + k).identity());
    }
    // Creating gave 1,000 keywords a space each; these 19,000 make up the 20,000. Since 13 and
    // 32,766 share no factor, each goes to a different space: a = 1,000 gives keyword 0 to space
    // 13,001.
    for (int a = 1000; a < 20000; ++a) {
      document.keywords.assign(static_cast<int16_t>(a % 1000), document.spaces.record_at(1 + (a * 13) % 32766).identity());
    }
    benchmark::DoNotOptimize(document.keywords.block_size());
  }
}
BENCHMARK(BM_Assign20000Keywords)->Unit(benchmark::kMillisecond);

void BM_RenamePathOf1000Links(benchmark::State& state) {
  Fixture fixture;
  Document& document = fixture.document;
  build(document, 32767 - 1000, kFanOut8);
  for (int i = 0; i < 1000; ++i) {
    make_link(document, static_cast<int16_t>(1 + i), static_cast<int16_t>(2 + i), "Walk", "", -1, 0, 0, std::nullopt);
  }
  bool forth = true;
  for (auto _ : state) {
    // The direction alternates so that each run finds the 1,000 links under the name it looks for;
    // one direction alone would find them only once.
    int renamed = forth ? document.links.rename_path("Walk", "Stroll through") : document.links.rename_path("Stroll through", "Walk");
    forth = !forth;
    benchmark::DoNotOptimize(renamed);
  }
}
BENCHMARK(BM_RenamePathOf1000Links)->Unit(benchmark::kMillisecond);

void BM_ColourOfASpace(benchmark::State& state) {
  Fixture fixture;
  Document& document = fixture.document;
  build(document, 32767, kFanOut8);
  for (int k = 0; k < 1000; ++k) {
    document.keywords.create("keyword " + std::to_string(k), document.spaces.record_at(1 + k).identity());
  }
  for (int i = 1; i < 32767; i += 3) document.keywords.set_colour_of(document.spaces.record_at(i).identity(), i % 8);
  int16_t at = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(document.keywords.colour_of(document.spaces.record_at(at).identity()));
    // Steps through 1 to 32,766 and back to 1, never reaching the root or overflowing int16_t.
    at = static_cast<int16_t>(at % 32766 + 1);
  }
}
BENCHMARK(BM_ColourOfASpace);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();

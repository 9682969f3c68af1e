// The clipboard formats at size: copying a subtree of 1,000 writing spaces with 3,000 links
// and 1 MB of text (the subtree read out and encoded as "_WritingSpace" with its picture
// data), pasting it back (decoded, checked and made into new spaces and links in the same
// document, whose outside spaces the links join), and copying a styled text of 32,767
// characters with 1,000 runs and 4 pictures as "_QMstyle".
#include <benchmark/benchmark.h>

#include <string>

#include "platform/console_services.h"
#include "store/bytes.h"
#include "store/structure_edits.h"
#include "text/clipboard_formats.h"

namespace qm {
namespace {

struct Fixture {
  ConsoleServices services{nullptr, false, 1};
  Preferences preferences;
  Document document{services, preferences};
  int16_t top = -1;

  // The top space under the root with 999 spaces inside it (fan-out 8), each holding about
  // 1,050 characters; 100 spaces outside; 3,000 links, a tenth of them to the outside.
  Fixture() {
    services.set_fixed_now(3'900'000'000u);
    document.make_new();
    const int16_t root = document.spaces.root_index();
    top = make_space(document, "Top", {PlaceKind::LastChild, root});
    std::vector<int16_t> inside{top};
    for (int i = 1; i < 1000; ++i) {
      const int16_t parent = inside[static_cast<std::size_t>((i - 1) / 8)];
      inside.push_back(make_space(document, "Space " + std::to_string(i), {PlaceKind::LastChild, parent}));
    }
    std::vector<int16_t> outside;
    for (int i = 0; i < 100; ++i) outside.push_back(make_space(document, "Outside " + std::to_string(i), {PlaceKind::LastChild, root}));
    std::string text;
    while (text.size() < 1050) text += "The quick brown fox jumps over the lazy dog. ";
    for (int16_t space : inside) {
      TextPaneState pane;
      pane.set_text(text);
      pane.editing = true;
      store_from_text_window(document.pool, document.spaces, space, pane, 1, services);
    }
    for (int i = 0; i < 3000; ++i) {
      const int16_t from = inside[static_cast<std::size_t>(i % 1000)];
      const int16_t to = i % 10 == 0 ? outside[static_cast<std::size_t>(i % 100)]
                                     : inside[static_cast<std::size_t>((i * 7 + 3) % 1000)];
      make_link(document, from, to, "path " + std::to_string(i % 16), i % 3 == 0 ? "yes" : "", -1, 0, 0, std::nullopt);
    }
  }
};

void BM_CopySubtree(benchmark::State& state) {
  Fixture fixture;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::optional<CopiedSpaces> copied = copy_spaces(fixture.document, fixture.top);
    const std::vector<uint8_t> spaces = encode_writing_spaces(*copied);
    const std::vector<uint8_t> pictures = encode_space_pictures(*copied);
    bytes = spaces.size() + pictures.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetLabel(std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_CopySubtree)->Unit(benchmark::kMillisecond);

void BM_PasteSubtree(benchmark::State& state) {
  Fixture source;
  const std::optional<CopiedSpaces> copied = copy_spaces(source.document, source.top);
  const std::vector<uint8_t> spaces = encode_writing_spaces(*copied);
  const std::vector<uint8_t> pictures = encode_space_pictures(*copied);
  for (auto _ : state) {
    state.PauseTiming();
    auto fixture = std::make_unique<Fixture>();
    state.ResumeTiming();
    const std::optional<CopiedSpaces> pasted = decode_writing_spaces(spaces, pictures);
    const SpacesPasted result = paste_spaces(fixture->document, *pasted, fixture->top, -1);
    benchmark::DoNotOptimize(result.top);
    state.PauseTiming();
    fixture.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PasteSubtree)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CopyStyledText32767(benchmark::State& state) {
  TextPaneState pane;
  std::string text;
  while (text.size() < 32767) text += "Styled words in runs. ";
  text.resize(32767);
  pane.set_text(text);
  pane.styles.assign(2 + 1000 * kStyleRunSize, 0);
  store_u16_be(pane.styles.data(), 1000);
  for (int i = 0; i < 1000; ++i) {
    StyleRun run;
    run.first_character = static_cast<uint32_t>(i * 32);
    run.face = static_cast<uint8_t>(i % 8);
    write_style_run(pane.styles, i, run);
  }
  const std::vector<uint8_t> picture = bitmap_file_24(64, 64, std::vector<uint8_t>(64 * 64 * 3, 200));
  for (int i = 0; i < 4; ++i) {
    PictureEntry entry;
    entry.anchor = static_cast<int16_t>(1000 + i * 8000);
    entry.display = {0, 0, 64, 64};
    pane.pictures.push_back(entry);
    pane.picture_data.push_back(picture);
  }
  for (auto _ : state) {
    const std::vector<uint8_t> bytes = encode_styled_text(styled_range(pane, 0, pane.length()));
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_CopyStyledText32767)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();

// Editing a text at the format's limit: 32,767 characters with 1,000 style runs and 50 text
// links anchored in it, laid out in a 560-pixel pane with fixed-width fonts. The goals: one
// keystroke (the insert, the anchors, the relayout) under 2 ms; storing the text back under
// 2 ms; undoing 1,000 typed words one by one under 200 ms; Select all and bold under 10 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/console_services.h"
#include "store/document.h"
#include "store/structure_edits.h"
#include "text/edit_history.h"
#include "text/edit_model.h"
#include "text/run_font.h"
#include "text/text_layout.h"
#include "text/text_metrics.h"

namespace qm {
namespace {

// Computes widths from the size and character code alone, so line breaks do not depend on
// installed fonts. Size 12 gives widths of 6, 7 or 8, an ascent of 12 and a descent of 3; weight
// changes nothing.
class FixedMetrics : public TextMetrics {
 public:
  FontMeasure measure(const FontDescription& font) override {
    FontMeasure m;
    m.ascent = font.size;
    m.descent = font.size / 4;
    m.internal_leading = font.size / 6;
    for (int c = 0; c < 256; ++c) m.widths[static_cast<std::size_t>(c)] = static_cast<int16_t>(font.size / 2 + c % 3);
    return m;
  }
};

// Holds one text being edited, with its undo history and layout. The constructor loads the text
// into the model and lays it out once; after that an edit leaves the layout stale until lay_out()
// is called, so each benchmark chooses whether relayout is part of its figure.
struct LongEdit {
  ConsoleServices services{nullptr, false, 1};
  Preferences preferences;
  Document document{services, preferences};
  FixedMetrics metrics;
  EditModel model;
  EditHistory history;
  TextLayout layout;
  int16_t space = -1;
  const TextArea area = text_area(PaneGeometry{560, 420, 12, RulerMargins{}, 0});

  explicit LongEdit(int32_t length) {
    document.make_new();
    space = make_space(document, "Long", {PlaceKind::LastChild, document.spaces.root_index()});
    const int16_t other = make_space(document, "Other", {PlaceKind::LastChild, document.spaces.root_index()});
    const char* words[] = {"the ", "reader ", "follows ", "a ", "link ", "through ", "writing ", "spaces, "};
    std::string text;
    for (int i = 0; static_cast<int32_t>(text.size()) < length; ++i) {
      // Stepping by 5 through 8 words visits them all before repeating. Every 40th word has its
      // trailing space replaced by a carriage return, which ends a paragraph without changing the
      // length; the overshoot is cut off below.
      text += words[(i * 5) % 8];
      if (i % 40 == 39) text.back() = '\r';
    }
    text.resize(static_cast<std::size_t>(length));
    std::vector<StyleRun> runs;
    for (uint32_t i = 0; i < 1000; ++i) {
      StyleRun run;
      // Starts must ascend: 0, 32, 64 and so on to 31,968.
      run.first_character = i * 32;
      run.size = static_cast<int16_t>(i % 3 == 0 ? 18 : 12);
      run.face = i % 5 == 0 ? kFaceBold : 0;
      runs.push_back(run);
    }
    for (int i = 0; i < 50; ++i) {
      // Anchors start at 10, 610 and so on to 29,410, so they still fit int16_t after adding 6.
      const auto start = static_cast<int16_t>(i * 600 + 10);
      make_link(document, space, other, "walk", "", start, static_cast<int16_t>(start + 6), 0, std::nullopt);
    }
    TextPaneState pane;
    pane.set_text(text);
    pane.styles = style_table_bytes(runs);
    model.load(std::move(pane), document.spaces.record_at(space).identity(), StyleRun{});
    lay_out();
  }
  void lay_out() {
    // The fonts are worked out anew from the model's current runs at each call, so their cost is
    // part of every timed relayout.
    const RunFonts fonts(model.runs(), RunFontRules{document.options.fonts, "Times New Roman", 0}, metrics);
    layout.lay_out(LayoutText{model.text(), model.runs(), model.pictures(), model.justification()}, fonts, area);
  }
  void type(uint8_t c) {
    // The history has to see the model both before and after the change, so begin() and record()
    // must enclose the edit.
    history.begin(model);
    model.replace_selection(document, std::span(&c, 1));
    history.record(model, UndoKind::Typing);
  }
};

void BM_Keystroke(benchmark::State& state) {
  // One character short of the limit, leaving room for the one that is typed.
  LongEdit edit(kMaxTextLength - 1);
  const int32_t middle = edit.model.length() / 2;
  for (auto _ : state) {
    edit.model.select(middle, middle);
    edit.type('x');
    edit.lay_out();
    benchmark::DoNotOptimize(edit.layout.line_count());
    state.PauseTiming();
    // Takes the typed character out again and empties the history, so that every run starts at the
    // same length with nothing to undo. The layout stays stale here, but the next run lays out
    // after typing.
    edit.model.remove(edit.document, middle, middle + 1);
    edit.model.take_swaps();
    edit.history.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

void BM_Commit(benchmark::State& state) {
  LongEdit edit(kMaxTextLength);
  for (auto _ : state) {
    // The pane state is drawn from the model inside the loop, so the cost of making it counts
    // towards storing.
    TextPaneState pane = edit.model.pane_state(true);
    benchmark::DoNotOptimize(store_from_text_window(edit.document.pool, edit.document.spaces, edit.space, pane,
                                                    1, edit.services));
  }
}
BENCHMARK(BM_Commit)->Unit(benchmark::kMicrosecond);

// The undo alone, then with the relayout the pane makes after each step.
void BM_UndoThousandWords(benchmark::State& state) {
  const bool relayout = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Leaves room for the 5,000 characters typed below, 1,000 words of five characters each.
    // Typing is done with the clock paused, as only the undoing is measured.
    LongEdit edit(kMaxTextLength - 6000);
    edit.model.select(100, 100);
    for (int word = 0; word < 1000; ++word) {
      for (uint8_t c : std::string("word ")) edit.type(c);
    }
    state.ResumeTiming();
    while (edit.history.can_undo()) {
      edit.history.undo(edit.document, edit.model);
      if (relayout) edit.lay_out();
    }
    benchmark::DoNotOptimize(edit.model.length());
  }
}
BENCHMARK(BM_UndoThousandWords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SelectAllBold(benchmark::State& state) {
  LongEdit edit(kMaxTextLength);
  StyleChange bold;
  bold.face_set = kFaceBold;
  StyleChange plain;
  plain.face_clear = kFaceBold;
  bool on = false;
  for (auto _ : state) {
    edit.model.select(0, edit.model.length());
    edit.history.begin(edit.model);
    // Bold and plain alternate so that each run has a change to make; setting bold again on a text
    // already bold would measure much less.
    edit.model.apply_style(edit.document, on ? plain : bold);
    edit.history.record(edit.model, UndoKind::Style);
    edit.lay_out();
    on = !on;
    benchmark::DoNotOptimize(edit.layout.line_count());
  }
}
BENCHMARK(BM_SelectAllBold)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();

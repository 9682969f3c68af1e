// The desktop's way-finding and deleting at the document's limits, offscreen with the
// desktop's own services: Find over 32,767 spaces holding 20 MB of text until the result list
// is filled and painted (a term in almost every space, and one in none), and the deletion of
// a 1,000-space subtree with ten windows open (five text windows, five maps) until every
// window is repaired and the maps laid out again. Goals: under 100 ms and under 50 ms.
#include "navigation/reading.h"
#include "navigation/ui/find_dialog.h"
#include "shell/delete_commands.h"
#include "shell/file_commands.h"
#include "shell/frame.h"
#include "shell/frame_view_host.h"
#include "shell/qt_services.h"
#include "shell/startup.h"
#include "store/document.h"
#include "store/document_generator.h"
#include "views/ui/map_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <optional>

namespace qm {
namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "navigation_dialogs_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

struct Desk {
  explicit Desk(const GeneratorSettings& settings)
      : document((application(), services), preferences), frame(services, document, reading) {
    frame.resize(900, 700);
    host.emplace(frame);
    join_views(frame, *host);
    join_text_windows(frame, *host);
    make_new_document(frame);
    for (QMdiSubWindow* window : frame.workspace()->subWindowList()) delete window;
    generated = generate_document(document, settings);
    preferences.animation = false;
    preferences.keep_open = true;
    frame.show();
  }
  ~Desk() {
    for (QMdiSubWindow* window : frame.workspace()->subWindowList()) delete window;
    frame.set_view_host(nullptr);
  }

  QtServices services;
  Preferences preferences;
  Document document;
  Reading reading;
  QuillmarchMDIFrame frame;
  std::optional<FrameViewHost> host;
  bool generated = false;
};

GeneratorSettings largest() {
  GeneratorSettings settings;
  settings.spaces = 32767;
  settings.links = 32767;
  settings.keywords = 200;
  settings.text_bytes = 20'000'000;
  return settings;
}

// Find until the list is filled and painted, for a query given as the argument's text.
void find_until_painted(benchmark::State& state, const QString& query) {
  static Desk* desk = nullptr;
  if (desk == nullptr) desk = new Desk(largest());
  if (!desk->generated) {
    state.SkipWithError("the document could not be generated");
    return;
  }
  FindDialog dialog(&desk->frame, desk->document, desk->reading);
  dialog.show();
  dialog.query_field()->setText(query);
  QApplication::processEvents();
  for (auto _ : state) {
    dialog.find();
    QApplication::processEvents();
  }
  state.counters["listed"] = dialog.results()->count();
}

void BM_FindListsAlmostEverySpace(benchmark::State& state) { find_until_painted(state, QStringLiteral("e")); }
BENCHMARK(BM_FindListsAlmostEverySpace)->Unit(benchmark::kMillisecond);

void BM_FindListsNothing(benchmark::State& state) { find_until_painted(state, QStringLiteral("zqxjkwv")); }
BENCHMARK(BM_FindListsNothing)->Unit(benchmark::kMillisecond);

// The space of the tree whose subtree holds closest to `size` spaces.
int16_t subtree_near(const Document& document, int size) {
  const SpaceStore& spaces = document.spaces;
  std::vector<int> below(static_cast<std::size_t>(spaces.count()), 1);
  // Children have higher indexes than their parents in a generated tree: add bottom up.
  for (int16_t i = static_cast<int16_t>(spaces.count() - 1); i > 0; --i) {
    const int16_t parent = spaces.node_at(i).parent;
    if (parent >= 0) below[static_cast<std::size_t>(parent)] += below[static_cast<std::size_t>(i)];
  }
  int16_t best = -1;
  for (int16_t i = 1; i < spaces.count(); ++i) {
    if (best < 0 || std::abs(below[static_cast<std::size_t>(i)] - size) <
                        std::abs(below[static_cast<std::size_t>(best)] - size)) {
      best = i;
    }
  }
  return best;
}

void BM_DeleteSubtreeWithTenWindows(benchmark::State& state) {
  GeneratorSettings settings;
  // In a tree of 5,096 spaces the first space below the root holds exactly 1,000.
  settings.spaces = 5096;
  settings.links = 8000;
  settings.text_bytes = 4'000'000;
  int removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Desk desk(settings);
    const int16_t doomed = subtree_near(desk.document, 1000);
    const int before = desk.document.spaces.count();
    // Text windows and maps inside the subtree (they close) and outside it (they are repaired).
    const int16_t last = static_cast<int16_t>(desk.document.spaces.count() - 1);
    for (int16_t space : {int16_t(doomed + 1), int16_t(last), int16_t(last - 7), int16_t(last - 100), int16_t(2)}) {
      desk.host->open_text_window(space);
      open_map_view(*desk.host, space);
    }
    QApplication::processEvents();
    state.ResumeTiming();
    delete_space_command(desk.frame, doomed, [](QWidget*, const QString&) { return kDeleteWithContents; });
    QApplication::processEvents();
    state.PauseTiming();
    removed = before - desk.document.spaces.count();
    state.ResumeTiming();
  }
  state.counters["removed"] = removed;
}
BENCHMARK(BM_DeleteSubtreeWithTenWindows)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();

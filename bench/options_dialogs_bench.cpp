// The document options dialogs at their tables' limits, in a frame run offscreen with the
// desktop's own services (the placard of the picture scan shows): a font table of 1,023
// entries (every installed family, the rest substitutions) and 100 picture files assigned to
// 100 spaces of one picture each. Each figure is one opening until the dialog is shown and
// painted. Goal: under 100 ms each.
#include "navigation/reading.h"
#include "shell/file_commands.h"
#include "shell/frame.h"
#include "shell/options_dialogs.h"
#include "shell/preferences_dialog.h"
#include "shell/qt_services.h"
#include "shell/table_dialogs.h"
#include "store/document.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

namespace qm {
namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "options_dialogs_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

constexpr int kPictureFiles = 100;

struct Bench {
  Bench() : document((application(), services), preferences), frame(services, document, reading) {
    frame.resize(900, 700);
    make_new_document(frame);
    frame.show();
    document.path = directory.filePath("limits.qmw").toStdString();
    DocumentOptions& options = document.options;
    for (int16_t number = 0; !options.fonts.full(); ++number)
      options.fonts.add(number, "Substitute " + std::to_string(number), false);
    document.options.graphics = directory.filePath("pictures").toStdString();
    const std::vector<uint8_t> table = encode_picture_table(std::vector<PictureEntry>(1));
    for (int i = 0; i < kPictureFiles; ++i) {
      const std::string title = "Picture space " + std::to_string(i);
      const int16_t index = make_space(document, title, {PlaceKind::LastChild, document.spaces.root_index()});
      WritingSpace record = *document.spaces.space(index);
      record.picture_table = document.pool.copy_in(table.data(), static_cast<uint32_t>(table.size()));
      record.picture_table_length = static_cast<int32_t>(table.size());
      document.spaces.put_space(index, record);
      options.pictures.add("PIC" + std::to_string(i), title);
    }
  }

  QTemporaryDir directory;
  QtServices services;
  Preferences preferences;
  Document document;
  Reading reading;
  QuillmarchMDIFrame frame;
};

// Opens the dialog made by `make`, shows it and lets it paint; closes it untimed.
template <typename Make>
void open_dialog(benchmark::State& state, Make make) {
  for (auto _ : state) {
    QDialog* dialog = make();
    dialog->show();
    QApplication::processEvents();
    state.PauseTiming();
    dialog->close();
    delete dialog;
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_OpenDocumentOptions(benchmark::State& state) {
  Bench bench;
  open_dialog(state, [&] { return new DocumentOptionsDialog(bench.frame); });
}
BENCHMARK(BM_OpenDocumentOptions)->Unit(benchmark::kMillisecond);

void BM_OpenFontSubstitution(benchmark::State& state) {
  Bench bench;
  open_dialog(state, [&] {
    auto* dialog = new FontSubstitutionDialog(&bench.frame, bench.document.options.fonts, bench.services);
    if (dialog->lines().list()->count() == 0) state.SkipWithError("no substitutions shown");
    return dialog;
  });
}
BENCHMARK(BM_OpenFontSubstitution)->Unit(benchmark::kMillisecond);

void BM_OpenGraphicsOptions(benchmark::State& state) {
  Bench bench;
  open_dialog(state, [&] {
    auto* dialog = new GraphicsOptionsDialog(&bench.frame, bench.document);
    if (dialog->unassigned()->count() != kPictureFiles) state.SkipWithError("the scan missed pictures");
    return dialog;
  });
}
BENCHMARK(BM_OpenGraphicsOptions)->Unit(benchmark::kMillisecond);

void BM_OpenPreferences(benchmark::State& state) {
  Bench bench;
  open_dialog(state, [&] { return new PreferencesDialog(bench.frame); });
}
BENCHMARK(BM_OpenPreferences)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();

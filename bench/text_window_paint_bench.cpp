// Text windows at the format's limits, in a frame run offscreen: a space of 32,767 characters
// with 1,000 style runs and 20 pictures shown in a 560 x 420 pane. Four figures: a full
// repaint of the pane, scrolling one line (the moved pixels and the band uncovered), a click
// on a text link until the destination's page is laid out and painted (effect "none"), and
// opening a document whose file records 20 text windows. Goals: 8 ms, 4 ms, 30 ms, 300 ms.
#include "navigation/reading.h"
#include "shell/file_commands.h"
#include "shell/frame.h"
#include "shell/frame_view_host.h"
#include "shell/startup.h"
#include "store/document.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"
#include "text/text_hit_test.h"
#include "text/ui/text_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QMouseEvent>

#include "platform/console_services.h"

namespace qm {
namespace {

constexpr int kRuns = 1000;
constexpr int kPictures = 20;
const QSize kPane(560, 420);

// Makes the one QApplication at the first call and never deletes it, so it outlives every Bench.
// argc and argv are static because QApplication keeps referring to them for its whole life.
QApplication& application() {
  static int argc = 1;
  static char name[] = "text_window_paint_bench";
  static char* argv[] = {name, nullptr};
  // Must come before the QApplication is constructed, since Qt chooses its platform then. A
  // platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A 24-bit bitmap of w x h pixels, as a picture's data.
std::vector<uint8_t> bitmap(int w, int h) {
  // Bitmap rows are padded to a multiple of four bytes: 120 pixels take 360 bytes as they are,
  // while 121 would take 363 and be padded to 364.
  const int row = (w * 3 + 3) & ~3;
  // The pixels follow a 14-byte file header and a 40-byte information header, hence 54. A 120 x 60
  // picture comes to 54 + 360 * 60 = 21,654 bytes.
  const uint32_t size = 54 + static_cast<uint32_t>(row * h);
  std::vector<uint8_t> bytes(size, 0x80);
  // Writes the low byte first, as the bitmap format requires, whatever the machine's byte order.
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  bytes[26] = 1;
  bytes[27] = 0;
  bytes[28] = 24;
  bytes[29] = 0;
  put32(30, 0);
  put32(34, static_cast<uint32_t>(row * h));
  return bytes;
}

// The long text: words with a text link every so often, 1,000 runs in three sizes and
// colours, 20 pictures on lines of their own.
struct Bench {
  Bench() : document(services, preferences), frame(services, document, reading), host(frame) {
    frame.resize(900, 700);
    frame.set_view_host(&host);
    join_text_windows(frame, host);
    make_new_document(frame);
    // Clears away any windows the new document came with, so that a benchmark starts with only
    // those it opens. subWindowList() returns a copy, which makes deleting during the loop
    // possible.
    for (QMdiSubWindow* window : frame.workspace()->subWindowList()) delete window;
    frame.show();
    preferences.remember_windows = false;
    preferences.keep_open = false;
    document.options.use_text_link_styles = true;
    document.options.text_link_underline = true;
    source = make_space(document, "Long", {PlaceKind::LastChild, 0});
    destination = make_space(document, "Destination", {PlaceKind::LastChild, 0});
    fill(source);
    fill(destination);
    for (int i = 0; i < 300; ++i) {
      // Links cover six characters from 40, 140 and so on to 29,940. The first, at 40 to 45, is
      // the one BM_ClickToDestination clicks, so the two must be changed together.
      const auto start = static_cast<int16_t>(i * 100 + 40);
      make_link(document, source, destination, "walk", "", start, static_cast<int16_t>(start + 6), 0, std::nullopt);
    }
  }
  ~Bench() {
    // The windows go first, while the host and document still exist. The frame then lets go of the
    // host, because host is declared after frame and is therefore destroyed before it.
    for (QMdiSubWindow* window : frame.workspace()->subWindowList()) delete window;
    frame.set_view_host(nullptr);
  }

  void fill(int16_t index) {
    TextPaneState pane;
    std::string text;
    const char* words[] = {"hypertext ", "garden ", "path ", "of ", "forking ", "reading ", "spaces "};
    for (int i = 0; text.size() < static_cast<std::size_t>(kMaxTextLength) - 20; ++i) {
      text += words[i % 7];
      if (i % 40 == 39) text += "\r";
    }
    // The loop stops 10 to 20 characters short of the limit, so this lengthens the text with zero
    // characters to exactly kMaxTextLength.
    text.resize(static_cast<std::size_t>(kMaxTextLength));
    const std::size_t spacing = text.size() / (kPictures + 1);
    for (int p = 0; p < kPictures; ++p) {
      // Dividing by one more than the number of pictures keeps the last away from the end of the
      // text: with 32,767 characters they stand at 1,560, 3,120 and so on to 31,200. Each takes
      // two characters, with its anchor on the first.
      const std::size_t at = spacing * static_cast<std::size_t>(p + 1);
      text[at] = ' ';
      text[at + 1] = ' ';
      PictureEntry entry;
      entry.anchor = static_cast<int16_t>(at);
      entry.display = {0, 0, 120, 60};
      pane.pictures.push_back(entry);
      // Entries and data are parallel lists, so both must be appended in the same step.
      pane.picture_data.push_back(bitmap(120, 60));
    }
    pane.set_text(text);
    std::vector<uint8_t> styles(2 + kRuns * kStyleRunSize, 0);
    // The table opens with the number of runs, high byte first: 1,000 is stored as 3 and 232. The
    // runs follow from byte 2.
    styles[0] = static_cast<uint8_t>(kRuns >> 8);
    styles[1] = static_cast<uint8_t>(kRuns & 0xFF);
    for (int r = 0; r < kRuns; ++r) {
      StyleRun run;
      run.first_character = static_cast<uint32_t>(r * (kMaxTextLength / kRuns));
      run.size = static_cast<int16_t>(12 + (r % 3) * 2);
      run.face = static_cast<uint8_t>(r % 4 == 1 ? kFaceBold : 0);
      // Takes five values from 0 to 0xC000, which stays within 16 bits.
      run.red = static_cast<uint16_t>((r % 5) * 0x3000);
      write_style_run(styles, r, run);
    }
    pane.styles = styles;
    pane.editing = true;
    store_from_text_window(document.pool, document.spaces, index, pane, 1, services);
  }

  BookFrameClass* open_long() {
    host.open_text_window(source);
    BookFrameClass* window = as_text_window(frame.active_text_window());
    // Sizes the whole window so that about kPane is left for the text once the scroll bar, the
    // strip and an allowance for borders are taken off.
    window->window()->resize(kPane.width() + window->pane()->verticalScrollBar()->sizeHint().width() + 8,
                             kPane.height() + window->strip()->strip_height() + 30);
    // Delivers the resize and any pending paints now, so that they do not fall into the caller's
    // timing.
    QApplication::processEvents();
    return window;
  }

  // Must stay the first member: Qt widgets cannot be made before the QApplication, and frame is
  // one. The later members likewise follow those they are built from.
  QApplication& app = application();
  ConsoleServices services;
  Preferences preferences;
  Document document;
  Reading reading;
  QuillmarchMDIFrame frame;
  FrameViewHost host;
  int16_t source = -1;
  int16_t destination = -1;
};

void BM_FullRepaint(benchmark::State& state) {
  Bench bench;
  BookFrameClass* window = bench.open_long();
  QuillmarchClass* pane = window->pane();
  // Reports the size actually painted, since the window's allowances only approximate kPane.
  state.counters["pane_w"] = pane->viewport()->width();
  state.counters["pane_h"] = pane->viewport()->height();
  // repaint() paints before it returns, whereas update() would only queue the work for the event
  // loop.
  for (auto _ : state) pane->viewport()->repaint();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_ScrollOneLine(benchmark::State& state) {
  Bench bench;
  BookFrameClass* window = bench.open_long();
  QuillmarchClass* pane = window->pane();
  QScrollBar* bar = pane->verticalScrollBar();
  // Paints the whole pane once beforehand, so that the first timed scroll has finished pixels to
  // move.
  pane->viewport()->repaint();
  for (auto _ : state) {
    // Returns to the top after the last position: with a maximum of 700, the values run 699, 700,
    // 0.
    const int next = bar->value() + 1 > bar->maximum() ? 0 : bar->value() + 1;
    bar->setValue(next);
    // The uncovered band is painted now, as the event loop paints it.
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ScrollOneLine)->Unit(benchmark::kMillisecond);

void BM_ClickToDestination(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    state.PauseTiming();
    BookFrameClass* window = bench.open_long();
    // The previous run's click left the window at the destination, so the source has to be shown
    // again before the click point is worked out.
    if (window->shown_space() != bench.source) window->show_space(bench.source);
    const TextLayout& layout = window->pane()->text_layout();
    const TextPoint at = position_to_point(layout, 0, 42, CharacterSide::Before);
    // Aims just inside the character and halfway up its line: with a bottom of 20 and a height of
    // 16, that is 12 below the top of the text area.
    const QPoint click(at.x + 2, layout.area().rect.top + at.bottom - at.height / 2);
    state.ResumeTiming();
    QWidget* viewport = window->pane()->viewport();
    const QPointF global = viewport->mapToGlobal(QPointF(click));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(click), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(click), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent() handles each event before returning, so the link has been followed by the time
    // the pane is repainted below. The click needs both the press and the release.
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
    window->pane()->viewport()->repaint();
    state.PauseTiming();
    // Guards the figure: a click that missed the link would otherwise be timed as a very fast
    // jump.
    if (window->shown_space() != bench.destination) state.SkipWithError("the click followed nothing");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClickToDestination)->Unit(benchmark::kMillisecond);

void BM_OpenDocumentWithTwentyTextWindows(benchmark::State& state) {
  Bench bench;
  QTemporaryDir directory;
  std::vector<int16_t> spaces;
  for (int i = 0; i < 20; ++i) {
    const int16_t index = make_space(bench.document, "Window " + std::to_string(i), {PlaceKind::LastChild, 0});
    bench.fill(index);
    bench.host.open_text_window(index);
  }
  const QString path = directory.filePath("twenty.qmw");
  // Answers the file dialog with the temporary path, so that saving runs without a user. The path
  // is captured by value, so the callback holds its own copy.
  bench.frame.choose_file = [path](FileDialogKind, const QString&) { return path; };
  // An error reported before the loop makes the library skip it, so no unsaved file is loaded.
  if (!save_as_command(bench.frame)) state.SkipWithError("the document was not saved");
  for (auto _ : state) {
    load_document_file(bench.frame, path.toStdString(), false);
    // Reopened windows do part of their work through queued events; handling them here makes that
    // work part of the opening time.
    QApplication::processEvents();
    state.PauseTiming();
    // Exactly 20 are expected after every load, which also shows that the previous document's
    // windows were replaced and not added to.
    if (bench.frame.text_windows().size() != 20) state.SkipWithError("not every window reopened");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenDocumentWithTwentyTextWindows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();

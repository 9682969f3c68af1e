// libFuzzer target for the template processor: any bytes are taken as an HTML template and
// made into the page of every writing space of a small document (a tree three deep, texts with
// headings, styles, entities and a picture, basic and text links), through the export's own
// page URLs and text conversion. Beyond the sanitizers and the per-input timeout: a template
// without a circumflex is copied as it is, and the same template gives the same page twice.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/html_export.h"
#include "export/template_language.h"
#include "platform/console_services.h"
#include "store/document.h"
#include "store/structure_edits.h"

namespace {

using namespace qm;

// 2000-01-01 as a timestamp, so that dates never depend on the machine's clock.
constexpr uint32_t kClock = 3'029'529'600u;

void store_text(Document& document, int16_t index, std::string_view text, const std::vector<StyleRun>& runs) {
  TextPaneState pane;
  pane.editing = true;
  pane.set_text(text);
  pane.styles.assign(2 + runs.size() * kStyleRunSize, 0);
  pane.styles[1] = static_cast<uint8_t>(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) write_style_run(pane.styles, static_cast<int>(i), runs[i]);
  store_from_text_window(document.pool, document.spaces, index, pane, kClock, document.services());
}

StyleRun run_at(uint32_t first, int16_t size, uint8_t face) {
  StyleRun run;
  run.first_character = first;
  run.size = size;
  run.face = face;
  return run;
}

struct Fixture {
  ConsoleServices services{nullptr, false, 1};
  Preferences preferences;
  Document document{services, preferences};
  ExportOptions options = ExportOptions::html_defaults();
  std::unique_ptr<HtmlExport> site;
  std::vector<int16_t> spaces;

  Fixture() {
    services.set_fixed_now(kClock + 86400);
    document.make_new();
    document.spaces.set_document_title("Fuzzed & Co");
    const int16_t part = make_space(document, "Part One", {PlaceKind::LastChild, 0});
    const int16_t chapter = make_space(document, "Chapter 1", {PlaceKind::LastChild, part});
    const int16_t scene = make_space(document, "Sc\xE8ne", {PlaceKind::LastChild, chapter});
    const int16_t other = make_space(document, "Other", {PlaceKind::LastChild, 0});
    store_text(document, part, "Title\rSome words & more\r  \rLast line",
               {run_at(0, 24, 0), run_at(5, 12, kFaceBold), run_at(12, 12, kFaceItalic)});
    store_text(document, chapter, "caf\xE9 \x93quoted\x94", {run_at(0, 12, kFaceUnderline)});
    make_link(document, part, chapter, "Tour", "", -1, -1, 0, std::nullopt);
    make_link(document, part, other, "Tour", "", 6, 10, 0, std::nullopt);
    make_link(document, chapter, scene, "", "", 0, 4, 0, std::nullopt);
    make_link(document, scene, part, "", "", -1, -1, 0, std::nullopt);
    spaces = {0, part, chapter, scene, other};
    // No two links share a span, so converting a text never writes a "Links from" page.
    site = std::make_unique<HtmlExport>(document, options, "/nonexistent-export-root");
    site->build_tables(spaces);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Template page_template(bytes);
  TemplateProcessor processor(fixture.document, fixture.options, *fixture.site);
  for (int16_t space : fixture.spaces) {
    StringPageWriter first;
    StringPageWriter second;
    processor.process(page_template, space, first);
    processor.process(page_template, space, second);
    if (first.text != second.text) {
      std::fprintf(stderr, "fuzz_template: the same template gave two different pages for space %d\n", space);
      std::abort();
    }
    if (bytes.find('^') == std::string::npos && first.text != bytes) {
      std::fprintf(stderr, "fuzz_template: a template without tags was not copied as it is\n");
      std::abort();
    }
  }
  return 0;
}

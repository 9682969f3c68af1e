// libFuzzer target for the line parser of the options and preferences files: any bytes are
// read as a preferences file and as a document's options file, the way a document open reads
// them. What the writers then make from the settings must read back to the same file:
// a written file that says something else on its next reading changes a user's settings
// behind their back, so a difference stops the run like a crash.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/options_file.h"
#include "store/document_options.h"
#include "store/export_options.h"
#include "store/preferences.h"

namespace {

using namespace qm;

const std::vector<std::string> kFontFamilies = {"Arial", "Courier New", "Times New Roman"};

struct Settings {
  DocumentOptions options;
  Preferences preferences;
  ExportOptions html = ExportOptions::html_defaults();
  ExportOptions text_export = ExportOptions::text_defaults();
};

// What the writers produce must read back to the same text.
void must_equal(const char* what, const std::string& first, const std::string& second) {
  if (first == second) return;
  std::fprintf(stderr, "%s differs on its second reading.\n--- written first:\n%s\n--- written again:\n%s\n", what,
               first.c_str(), second.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Settings settings;
  read_preferences_text(text, settings.options, settings.preferences, settings.html, settings.text_export);
  const std::string preferences_text = preferences_file_text(settings.preferences);
  read_options_text("Fuzzed", text, settings.options, settings.preferences, settings.html, kFontFamilies);
  const std::string options_text = options_file_text(settings.options, settings.html);

  Settings again;
  read_preferences_text(preferences_text, again.options, again.preferences, again.html, again.text_export);
  must_equal("The preferences file", preferences_text, preferences_file_text(again.preferences));

  read_options_text("Fuzzed", options_text, again.options, again.preferences, again.html, kFontFamilies);
  must_equal("The options file", options_text, options_file_text(again.options, again.html));

  // No file at all: the defaults alone, whatever state the previous reading left.
  read_options_text("Fuzzed", std::nullopt, settings.options, settings.preferences, settings.html, kFontFamilies);
  return 0;
}

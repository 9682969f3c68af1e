// qmw import-twee over the engine's Twee reader and import: the files are read whole, in the
// order given, into one story; the new document is saved with the story's title kept (not
// replaced by the file name, as Save As would).
#include "cli/import_twee_command.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <memory>

#include "cli/command_session.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "export/text_import.h"
#include "export/twee_import.h"
#include "files/document_writer.h"
#include "files/options_file.h"

namespace qm {

namespace {

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return std::nullopt;
  return bytes;
}

void print_report(const TweeImportReport& report, std::FILE* out) {
  const std::string text = twee_import_report_text(report, terminal_text_from_utf8);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

}  // namespace

int run_import_twee(const ImportTweeCommandSettings& settings, std::FILE* out) {
  TweeStory story;
  for (const std::string& path : settings.stories) {
    const std::optional<std::string> bytes = read_file(path);
    if (!bytes) {
      tool_message("could not read \"" + path + "\"");
      return kExitFailure;
    }
    read_story_file(*bytes, path, story);
  }

  CommandSession session(out);
  Document& document = session.document;
  document.make_new();
  const std::string fallback = display_text_from_utf8(document_title_from_path(settings.out));
  const TweeImportReport report = import_twee_story(document, story, fallback);

  const bool saved = save_for_qmw(document, settings.out, false);
  print_report(report, out);
  if (!saved) return kExitFailure;
  return report.problems.empty() ? kExitDone : kExitAlerts;
}

void register_import_twee_command(CLI::App& app, int& status) {
  auto settings = std::make_shared<ImportTweeCommandSettings>();
  CLI::App* command = app.add_subcommand(
      "import-twee",
      "Make a new document of a Twine story: Twee files (.twee, .tw, .tw2) or a published Twine 2 page (.html); "
      "exit status 0 no problem, 1 problems (listed), 2 nothing written");
  command->add_option("OUT", settings->out, "The document file to write")->required();
  command->add_option("STORY", settings->stories, "The story's files, read in this order as one story")
      ->required()
      ->expected(1, -1);
  command->callback([settings, &status] { status = run_import_twee(*settings, stdout); });
}

}  // namespace qm

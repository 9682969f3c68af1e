// qmw export twee over the engine's Twee export. The document is opened as the desktop opens
// it; the Twee file is written whole and checked before the report is printed.
#include "cli/export_twee_command.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <memory>

#include "cli/command_session.h"
#include "cli/commands.h"
#include "cli/export_command.h"
#include "export/twee_export.h"

namespace qm {

namespace {

void print_report(const TweeExportReport& report, std::FILE* out) {
  const std::string text = twee_export_report_text(report);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

}  // namespace

int run_export_twee(const ExportTweeCommandSettings& settings, std::FILE* out) {
  CommandSession session(out);
  if (!session.open_for_reading(settings.file).loaded) return kExitFailure;
  const TweeExport exported = export_twee(session.document);
  std::ofstream file(settings.out, std::ios::binary | std::ios::trunc);
  file.write(exported.twee.data(), static_cast<std::streamsize>(exported.twee.size()));
  file.close();
  if (!file) {
    tool_message("could not write \"" + settings.out + "\"");
    return kExitFailure;
  }
  print_report(exported.report, out);
  return kExitDone;
}

void register_export_twee_command(CLI::App& app, int& status) {
  auto settings = std::make_shared<ExportTweeCommandSettings>();
  CLI::App* twee = export_command(app)->add_subcommand(
      "twee", "Write the document as a Twee 3 story: each writing space but the top one a passage");
  twee->add_option("FILE", settings->file, "The document file")->required();
  twee->add_option("OUT", settings->out, "The Twee file to write")->required();
  twee->callback([settings, &status] { status = run_export_twee(*settings, stdout); });
}

}  // namespace qm

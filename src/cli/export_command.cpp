/*
 * Lets the export formats share one parent command, whichever of them registers first, and turns
 * scope names into the export list's codes.
 */
#include "cli/export_command.h"

#include <CLI/CLI.hpp>

#include "export/export_list.h"

namespace qm {

CLI::App* export_command(CLI::App& app) {
  // The empty filter gives the registered sub-commands; without an argument CLI11 would give only
  // those already parsed.
  for (CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == "export") return command;
  }
  CLI::App* command = app.add_subcommand("export", "Export writing spaces as plain text, as HTML pages or as a Twee story");
  command->require_subcommand(1);
  return command;
}

int16_t export_scope(const std::string& name) {
  if (name == "space") return kScopeThisSpace;
  if (name == "within") return kScopeSpaceAndWithin;
  if (name == "path") return kScopePath;
  return kScopeEntireDocument;
}

}  // namespace qm

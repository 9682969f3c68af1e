// qmw export text over the engine's export list and text export. The document is opened as the
// desktop opens it; the text options start from the text record's defaults, as they are at
// start-up, and the flags of the command change them.
#include "cli/export_text_command.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <memory>

#include "cli/command_session.h"
#include "cli/commands.h"
#include "cli/export_command.h"
#include "cli/find_command.h"
#include "export/export_list.h"
#include "export/text_export.h"

namespace qm {

namespace {

}  // namespace

// The arguments are checked against the scope before the export list is built, so a missing or
// unknown space or path gets a message of its own. The output file is not touched until
// export_text runs.
int run_export_text(const ExportTextCommandSettings& settings) {
  CommandSession session(stdout);
  if (!session.open_for_reading(settings.file).loaded) return kExitFailure;
  Document& document = session.document;

  const int16_t scope = export_scope(settings.scope);
  const bool needs_space = scope == kScopeThisSpace || scope == kScopeSpaceAndWithin;
  // The default -1 stands for an option not given. It is tested as an int, before the index is
  // narrowed to 16 bits for the document.
  if (needs_space && settings.space < 0) {
    tool_message("the scope \"" + settings.scope + "\" needs --space INDEX");
    return kExitFailure;
  }
  if (needs_space && !document.spaces.valid(static_cast<int16_t>(settings.space))) {
    tool_message("there is no writing space " + std::to_string(settings.space));
    return kExitFailure;
  }
  // An empty string means that --path was not given; the path with the empty name has to be asked
  // for as "(---)".
  if (scope == kScopePath && settings.path.empty()) {
    tool_message("the scope \"path\" needs --path NAME");
    return kExitFailure;
  }
  const std::string path_name = display_argument(settings.path, "the path name");

  ExportOptions options = ExportOptions::text_defaults();
  options.export_titles = settings.titles ? 1 : 0;
  options.number_titles = settings.number ? 1 : 0;
  options.indent = settings.indent ? 1 : 0;
  // The flag is worded the other way round from the option: export_text stays 1 unless --no-text
  // is given.
  options.export_text = settings.no_text ? 0 : 1;
  // Without --after the default from text_defaults stands. The cut comes after the conversion, so
  // it counts characters of the display set, not UTF-8 bytes. Escapes are still as typed at this
  // point: "/n" takes two places of the width.
  if (settings.after) {
    const std::string after = display_argument(*settings.after, "the text after each space");
    options.after_each_space = after.substr(0, ExportOptions::kAfterEachSpaceWidth);
  }

  // The scopes "document" and "path" take no --space, so the root stands in for it and the index
  // passed on is not the -1 of an option left out.
  const int16_t space = needs_space ? static_cast<int16_t>(settings.space) : document.spaces.root_index();
  std::optional<std::vector<int16_t>> list =
      build_export_list(document, scope, space, path_name);
  // No list means failure, and the run ends before export_text is given the output path.
  if (!list) return kExitFailure;
  return export_text(document, options, *list, settings.out) == TextExportResult::Written ? kExitDone
                                                                                          : kExitFailure;
}

// The callback shares ownership of settings because the options fill it after this function
// returns. status is written through a reference, so the caller's variable has to last until the
// parse is over.
void register_export_text_command(CLI::App& app, int& status) {
  auto settings = std::make_shared<ExportTextCommandSettings>();
  CLI::App* text = export_command(app)->add_subcommand(
      "text", "Write writing spaces one after another as plain text, as the export dialog's Text does");
  text->add_option("FILE", settings->file, "The document file")->required();
  text->add_option("OUT", settings->out, "The text file to write")->required();
  text->add_option("--scope", settings->scope,
                   "document: every space; space: the one of --space; within: it and the spaces in it; "
                   "path: the spaces along --path")
      ->check(CLI::IsMember({"document", "space", "within", "path"}))
      ->capture_default_str();
  text->add_option("--space", settings->space, "The writing space's index, for the scopes space and within");
  text->add_option("--path", settings->path, "The path's name, for the scope path; \"(---)\" is the empty name");
  // Neither --number nor --indent requires --titles in the parser; each flag is passed on by
  // itself.
  text->add_flag("--titles", settings->titles, "Write each space's title on a line of its own");
  text->add_flag("--number", settings->number, "Begin each title with its section number (with --titles)");
  text->add_flag("--indent", settings->indent, "Indent each title by a tab per level (with --titles)");
  text->add_flag("--no-text", settings->no_text, "Leave out the spaces' texts and the text after each space");
  text->add_option("--after", settings->after,
                   "Text after each space; /n line end, /l line feed, /r carriage return, /t tab "
                   "(default \"- - - - -/n\")");
  text->callback([settings, &status] { status = run_export_text(*settings); });
}

}  // namespace qm

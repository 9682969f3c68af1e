// qmw: Quillmarch's command-line tool over the engine alone. main parses the arguments and
// hands over to one command; a usage error is reported on stderr with exit status 2.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>

#include "cli/command_session.h"
#include "cli/commands.h"
#include "cli/export_html_command.h"
#include "cli/export_text_command.h"
#include "cli/export_twee_command.h"
#include "cli/find_command.h"
#include "cli/import_command.h"
#include "cli/import_twee_command.h"
#include "cli/read_command.h"

namespace {

struct Arguments {
  std::string file;
  std::string out;
  bool json = false;
  bool copy_texts = false;
  std::string help_topic;
  std::string shape = "tree";
  qm::GeneratorSettings generator;
};

// Commands kept in files of their own register themselves; their callbacks run during the
// parse and leave the exit status in command_status.
void add_commands(CLI::App& app, Arguments& arguments, int& command_status) {
  app.set_version_flag("--version", std::string("qmw ") + QM_VERSION);
  app.require_subcommand(0, 1);

  app.add_subcommand("version", "Print the version of qmw");

  app.add_subcommand("help", "Print this text, or the help of one command")
      ->add_option("COMMAND", arguments.help_topic, "The command to explain");

  app.add_subcommand("new", "Save a new document: the root \"Untitled\" alone")
      ->add_option("OUT", arguments.out, "The document file to write")
      ->required();

  CLI::App* info = app.add_subcommand("info", "Print the header, the counts and the tree of titles of a document");
  info->add_flag("--json", arguments.json, "Print everything the document holds as one JSON object");
  info->add_option("FILE", arguments.file, "The document file")->required();

  CLI::App* check = app.add_subcommand("check",
                                       "Load a document and print every alert the load shows; "
                                       "exit status 0 none, 1 alerts, 2 no document");
  check->add_option("FILE", arguments.file, "The document file")->required();
  check->add_flag("--copy-texts", arguments.copy_texts,
                  "Copy the texts into memory of their own, as the desktop program's Open does, "
                  "instead of reading them where the file has them");

  CLI::App* resave = app.add_subcommand("resave", "Load a document and save it to another file");
  resave->add_option("IN", arguments.file, "The document file to read")->required();
  resave->add_option("OUT", arguments.out, "The document file to write")->required();

  qm::GeneratorSettings& settings = arguments.generator;
  CLI::App* generate =
      app.add_subcommand("generate", "Save a synthetic document; the same settings give the same bytes");
  generate->add_option("--spaces", settings.spaces, "Writing spaces, the root included")
      ->check(CLI::Range(1, qm::kMaxRecords))
      ->capture_default_str();
  generate->add_option("--links", settings.links, "Links")->check(CLI::Range(0, qm::kMaxLinks))->capture_default_str();
  generate->add_option("--keywords", settings.keywords, "Keywords")
      ->check(CLI::Range(0, qm::kMaxKeywords))
      ->capture_default_str();
  generate->add_option("--text-bytes", settings.text_bytes, "Total size of all texts, at most 32767 per space")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  generate->add_option("--seed", settings.seed, "Seed of the choices")->capture_default_str();
  generate
      ->add_option("--shape", arguments.shape,
                   "tree: 8 spaces in each; flat: all in the root; chain: each in the one before")
      ->check(CLI::IsMember({"tree", "flat", "chain"}))
      ->capture_default_str();
  generate->add_option("OUT", arguments.out, "The document file to write")->required();

  qm::register_read_command(app, command_status);
  qm::register_find_command(app, command_status);
  qm::register_export_text_command(app, command_status);
  qm::register_export_html_command(app, command_status);
  qm::register_import_command(app, command_status);
  qm::register_import_twee_command(app, command_status);
  qm::register_export_twee_command(app, command_status);
}

int print_help(const CLI::App& app, const std::string& topic) {
  if (topic.empty()) {
    // Not app.help(), which would explain the chosen "help" command itself.
    std::fputs(app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal).c_str(), stdout);
    return qm::kExitDone;
  }
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == topic) {
      std::fputs(command->help(app.get_name()).c_str(), stdout);
      return qm::kExitDone;
    }
  }
  std::fprintf(stderr, "qmw: there is no command \"%s\"; see qmw help\n", topic.c_str());
  return qm::kExitFailure;
}

int run(const CLI::App& app, const Arguments& arguments) {
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  if (chosen.empty()) return print_help(app, {});
  const std::string command = chosen.front()->get_name();
  if (command == "version") {
    std::printf("qmw %s\n", QM_VERSION);
    return qm::kExitDone;
  }
  if (command == "help") return print_help(app, arguments.help_topic);
  if (command == "new") return qm::run_new(arguments.out);
  if (command == "info") return qm::run_info(arguments.file, arguments.json);
  if (command == "check") return qm::run_check(arguments.file, arguments.copy_texts);
  if (command == "resave") return qm::run_resave(arguments.file, arguments.out);
  if (command != "generate") return print_help(app, {});
  qm::GeneratorSettings settings = arguments.generator;
  settings.shape = arguments.shape == "flat"    ? qm::GeneratorShape::Flat
                   : arguments.shape == "chain" ? qm::GeneratorShape::Chain
                                                : qm::GeneratorShape::Tree;
  return qm::run_generate(settings, arguments.out);
}

}  // namespace

int main(int argc, char** argv) {
  qm::use_large_heap_pages();
  qm::leave_documents_at_exit();
  CLI::App app("qmw: work on Quillmarch hypertext documents without the desktop program", "qmw");
  Arguments arguments;
  int command_status = -1;
  add_commands(app, arguments, command_status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    std::fprintf(stderr, "qmw: %s\nsee: qmw help\n", error.what());
    return qm::kExitFailure;
  }
  if (command_status >= 0) return command_status;
  try {
    return run(app, arguments);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qmw: %s\n", error.what());
    return qm::kExitFailure;
  }
}

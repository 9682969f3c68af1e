// qmw import and explode over the engine's split. The options stand for the EXPLODER dialog's
// controls and go through the same corrections; the document is opened as the desktop opens
// it and saved to its own file as Save does.
#include "cli/import_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "cli/command_session.h"
#include "cli/commands.h"
#include "cli/find_command.h"
#include "cli/terminal_text.h"
#include "export/text_export.h"
#include "export/text_import.h"
#include "files/document_reader.h"
#include "files/document_writer.h"
#include "platform/console_services.h"

namespace qm {

namespace {

// Selects the default space and the source of the text in run_split; the steps after that are the
// same for both kinds.
enum class SplitKind { Import, Explode };

// The dialog's settings from the options; a character of a text option that the display set
// cannot hold becomes "?" (reported).
ExplodeSettings explode_settings(const SplitCommandSettings& command, const SplitSource& source) {
  ExplodeSettings settings;
  // Piece sizes are 32-bit, so a longer text is counted as INT32_MAX instead of turning negative
  // in the cast.
  const int32_t length = static_cast<int32_t>(std::min<std::size_t>(source.text.size(), INT32_MAX));
  // A text longer than one piece may be has to be divided, whether or not --several was given.
  settings.several = command.several || length > kMaxPieceSize;
  settings.minimum = command.minimum;
  // With the limit of 30,000, a text of 12,000 characters gets the maximum 12,000, and one of
  // 80,000 gets 30,000 and is divided.
  settings.maximum = command.maximum.value_or(std::min(length, kMaxPieceSize));
  // Runs once both sizes are set, as it corrects them together against the length of the text.
  correct_piece_sizes(settings.minimum, settings.maximum, length);
  settings.name = default_name(source.text);
  if (command.name) {
    settings.name = display_argument(*command.name, "the name");
  }
  // The limit applies to the default name as well as to a given one. The conversion comes first,
  // so characters of the display set are counted and no UTF-8 sequence is cut in half.
  settings.name = settings.name.substr(0, kPieceTitleLength);
  if (command.paragraph) settings.delimiter = "\r";
  // Tested after --paragraph, so the delimiter would win if a caller set both; the parser does not
  // allow the pair.
  if (command.delimiter) {
    const std::string delimiter = display_argument(*command.delimiter, "the delimiter");
    // Both forms are kept: "/t" stays two characters in typed_delimiter and becomes one tab in
    // delimiter, the string for dividing the text.
    settings.typed_delimiter = delimiter;
    settings.delimiter = apply_escapes(delimiter);
  }
  if (command.title_delimiter) {
    const std::string title_delimiter = display_argument(*command.title_delimiter, "the title delimiter");
    settings.typed_title_delimiter = title_delimiter;
    settings.title_delimiter = apply_escapes(title_delimiter);
  }
  settings.delete_delimiter = !command.keep_delimiter;
  return settings;
}

// Opens the document, reads the source, splits it and saves, in that order. Each failure returns
// before the save, so the document's file is written only after a successful split.
int run_split(const SplitCommandSettings& command, SplitKind kind) {
  // Built here and not through CommandSession, whose constructor has no place for the --yes
  // answer. The document is constructed on services and preferences, so it is declared last and
  // destroyed first.
  ConsoleServices services(stdout, command.yes);
  services.print_lines_through(terminal_text);
  Preferences preferences;
  Document document{services, preferences};
  // Opened with the default load settings, not with texts_in_place, which is meant for commands
  // that never save the document.
  if (!open_document_file(document, command.file).loaded) return kExitFailure;

  // For an import, a negative index means the top space. Otherwise the index is clamped before it
  // is narrowed: 40,000 becomes 32,767 and not -25,536, and -5 becomes -1, so a number out of
  // range cannot wrap round to another space.
  const int16_t space = kind == SplitKind::Import && command.space < 0
                            ? document.spaces.root_index()
                            : static_cast<int16_t>(std::clamp(command.space, -1, int{INT16_MAX}));
  std::optional<SplitSource> source = kind == SplitKind::Import
                                          ? read_import_source(document, space, command.text_file)
                                          : read_explode_source(document, space);
  if (!source) return kExitFailure;
  const ExplodeSettings settings = explode_settings(command, *source);
  // A negative result means that the split did not go through; the document in memory is then
  // dropped unsaved.
  if (split_text(document, space, *source, settings) < 0) return kExitFailure;
  // The empty path with save_as false writes to the document's own file.
  return save_for_qmw(document, {}, false) ? kExitDone : kExitFailure;
}

// The options keep references to the fields of settings, so the caller must keep that object alive
// until the parse is over; register_import_command does so through its callbacks.
void add_split_options(CLI::App* command, SplitCommandSettings& settings) {
  command->add_option("--name", settings.name, "Name of the new writing space (default: from the start of the text)");
  command->add_flag("--several", settings.several,
                    "Several writing spaces: the pieces go inside the new space (forced for texts over 30,000 "
                    "characters)");
  command->add_option("--min", settings.minimum, "Fewest characters per piece")->capture_default_str();
  command->add_option("--max", settings.maximum, "Most characters per piece (default and at most 30,000)");
  CLI::Option* paragraph = command->add_flag("--paragraph", settings.paragraph, "Divide at every carriage return");
  CLI::Option* delimiter = command->add_option(
      "--delimiter", settings.delimiter,
      "Divide at this symbol or string; /n line end, /l line feed, /r carriage return, /t tab");
  // Both options set the same delimiter, so the parser refuses them together.
  paragraph->excludes(delimiter);
  command->add_option("--title-delimiter", settings.title_delimiter,
                      "A piece's title is what stands before this string within its first 26 characters");
  command->add_flag("--keep-delimiter", settings.keep_delimiter, "Keep the delimiter at the end of each piece");
  command->add_flag("--yes", settings.yes, "Answer Yes when the file does not look like text");
}

}  // namespace

int run_import(const SplitCommandSettings& settings) { return run_split(settings, SplitKind::Import); }

int run_explode(const SplitCommandSettings& settings) { return run_split(settings, SplitKind::Explode); }

// Each command has its own settings object, kept alive by its callback, so an option given to one
// cannot show up in the other.
void register_import_command(CLI::App& app, int& status) {
  auto import_settings = std::make_shared<SplitCommandSettings>();
  CLI::App* import = app.add_subcommand(
      "import", "Bring a text file into a new writing space, whole or in pieces, and save the document");
  import->add_option("TEXTFILE", import_settings->text_file, "The text file")->required();
  import->add_option("DOC", import_settings->file, "The document file")->required();
  import->add_option("--into", import_settings->space, "The writing space that receives it (default: the top space)");
  add_split_options(import, *import_settings);
  import->callback([import_settings, &status] { status = run_import(*import_settings); });

  auto explode_settings = std::make_shared<SplitCommandSettings>();
  CLI::App* explode = app.add_subcommand(
      "explode", "Cut a writing space's text into pieces inside a new space within it, and save the document");
  explode->add_option("DOC", explode_settings->file, "The document file")->required();
  // Required, unlike --into of import, because run_split puts the top space in for a missing index
  // only when importing.
  explode->add_option("INDEX", explode_settings->space, "The writing space to explode")->required();
  add_split_options(explode, *explode_settings);
  explode->callback([explode_settings, &status] { status = run_explode(*explode_settings); });
}

}  // namespace qm

// qmw find over the engine's Find: the document is opened as the desktop opens it, the query
// and keyword name come from UTF-8 into the display set, and the matches are printed in index
// order. The margin notes searched are those of a reading file, as the dialog searches the
// current reading's.
#include "cli/find_command.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "cli/command_session.h"
#include "cli/commands.h"
#include "navigation/reading_file.h"
#include "navigation/find.h"
#include "navigation/reading.h"
#include "store/character_sets.h"

namespace qm {

// The query and the keyword are converted before the document is opened, so a message about
// replaced characters comes first, even when the file then cannot be read.
int run_find(const FindCommandSettings& settings, std::FILE* out) {
  const std::string query = display_argument(settings.query, "the query");
  const std::string keyword_name = display_argument(settings.keyword, "the keyword");
  // Alerts go to stderr to keep out for the match lines alone, which scripts can then read.
  CommandSession session(stderr);
  const LoadResult loaded = session.open_for_reading(settings.file);
  if (!loaded.loaded) return kExitFailure;
  Document& document = session.document;

  FindOptions options;
  options.query = query;
  options.ignore_case = settings.ignore_case;
  options.search_titles = settings.titles;
  // An empty name leaves the keyword at its default, so no keyword narrows the search. A given
  // name goes from UTF-8 to the display set and then to the stored form, in which the document's
  // keywords are looked up.
  if (!keyword_name.empty()) {
    options.keyword = document.keywords.find(CharacterSets::standard().to_stored(keyword_name));
    if (options.keyword < 0) {
      // The message quotes the keyword as typed, since tool_message takes UTF-8, not the display
      // set.
      tool_message("the document has no keyword \"" + settings.keyword + "\"");
      return kExitFailure;
    }
  }

  // Declared outside the block because find_text is given a pointer to its notes further down.
  Reading reading;
  if (!settings.notes.empty()) {
    // The reading is started before open_reading puts the file's contents in its place;
    // opened.replaced tells whether that happened.
    reading.start(session.services);
    const ReadingOpened opened =
        open_reading(reading, reading_document(document, loaded.file_time), settings.notes, session.services);
    if (!opened.replaced) {
      tool_message("could not read the reading \"" + settings.notes + "\"");
      return kExitFailure;
    }
    options.search_margin_notes = true;
  }

  // Without --notes there is no margin text to search, and a null pointer is passed.
  const std::optional<std::vector<FindMatch>> matches =
      find_text(document, options.search_margin_notes ? &reading.notes : nullptr, options);
  // Unlike in the export commands, a missing result is no failure here: nothing is printed and the
  // status is 0.
  if (!matches) return kExitDone;
  // The lines are gathered and written in one call. A match with index 12 and title "Notes" adds
  // "12 Notes" and a line feed.
  std::string text;
  for (const FindMatch& match : *matches) {
    text += std::to_string(match.index);
    text += ' ';
    text += terminal_text(match.title);
    text += '\n';
  }
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  return kExitDone;
}

// settings is shared with the callback because the options fill it only during the parse.
void register_find_command(CLI::App& app, int& status) {
  auto settings = std::make_shared<FindCommandSettings>();
  CLI::App* find = app.add_subcommand(
      "find", "Print \"INDEX TITLE\" for every writing space that matches a query of terms joined by & | ~ ( )");
  find->add_option("FILE", settings->file, "The document file")->required();
  find->add_option("QUERY", settings->query, "The query; spaces belong to the terms")->required();
  find->add_option("--keyword", settings->keyword, "Only the spaces that carry this keyword");
  find->add_flag("--ignore-case", settings->ignore_case, "Compare upper-cased texts and query");
  find->add_flag("--titles", settings->titles, "Search the titles too");
  find->add_option("--notes", settings->notes, "Search the margin notes of this reading file (.rdg) too");
  find->callback([settings, &status] { status = run_find(*settings, stdout); });
}

}  // namespace qm

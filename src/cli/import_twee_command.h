// qmw import-twee: a Twine story (Twee files, or a published Twine 2 HTML page) made into a new
// document, with a report of what came in and of every problem met on the way.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace qm {

struct ImportTweeCommandSettings {
  std::string out;                  // the document to write
  std::vector<std::string> stories;  // .twee, .tw, .tw2 or .html files; together one story
};

// Adds the command "import-twee" to app. Its callback runs the import and leaves its exit
// status in status.
void register_import_twee_command(CLI::App& app, int& status);

// Reads the story files in order as one story, imports it into a new document and saves it
// to settings.out; the report ("passages: N", "links: N", "tags: N", the characters replaced,
// then "problems: N" and one indented line per problem) and the alerts go to out. 0 when the
// document was saved and there was no problem, 1 when it was saved with problems, 2 when a
// story file could not be read or the document not written.
int run_import_twee(const ImportTweeCommandSettings& settings, std::FILE* out);

}  // namespace qm

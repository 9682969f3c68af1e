// qmw export twee: a document written as a Twee 3 story, with a report of the links Twee could
// not hold as they are.
#pragma once

#include <cstdio>
#include <string>

namespace CLI {
class App;
}

namespace qm {

struct ExportTweeCommandSettings {
  std::string file;  // the document
  std::string out;   // the Twee file to write
};

// Adds "twee" under the command "export" of app (made when not there yet). Its callback runs
// the export and leaves its exit status in status.
void register_export_twee_command(CLI::App& app, int& status);

// Opens the document, writes the Twee file and prints the report (passages, links at their
// anchors and after the text, links kept with a comment, names made unique, tags changed,
// links left out) and the alerts of the load on out. 0 when the file was written; 2 when the
// document could not be read or the file not written.
int run_export_twee(const ExportTweeCommandSettings& settings, std::FILE* out);

}  // namespace qm

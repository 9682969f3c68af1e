// qmw export text: the text export of the export dialog from the command line: a scope, the
// text options, and the file to write.
#pragma once

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace qm {

struct ExportTextCommandSettings {
  std::string file;               // the document
  std::string out;                // the text file to write
  std::string scope = "document";  // document, space, within or path
  int space = -1;                 // the writing space of the scopes space and within
  std::string path;               // UTF-8 name of the path of the scope path; "(---)" the empty name
  bool titles = false;
  bool number = false;
  bool indent = false;
  bool no_text = false;
  std::optional<std::string> after;  // UTF-8, with its escapes; the text record's default when absent
};

// Adds "text" under the command "export" of app (made when not there yet). Its callback runs
// the export and leaves its exit status in status.
void register_export_text_command(CLI::App& app, int& status);

// Alerts of the load and of the export are printed on stdout. 0 when the file was written
// whole; 2 when the document could not be read, the scope's space or path is missing or not
// there, an argument holds a character the display set lacks, or the export failed.
int run_export_text(const ExportTextCommandSettings& settings);

}  // namespace qm

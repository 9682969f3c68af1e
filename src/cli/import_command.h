// qmw import and qmw explode: a text file brought into a document, or a writing space's text
// cut into pieces, with the cutting rules of the EXPLODER dialog given as options; the
// document is saved afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace qm {

struct SplitCommandSettings {
  std::string text_file;  // import: the text file
  std::string file;       // the document
  int space = -1;         // import: --into (the top space when -1); explode: the space exploded
  std::optional<std::string> name;  // UTF-8; the default name of the text when absent
  bool several = false;
  int32_t minimum = 1;
  std::optional<int32_t> maximum;   // the smaller of the text's length and 30,000 when absent
  bool paragraph = false;
  std::optional<std::string> delimiter;        // UTF-8, with its escapes
  std::optional<std::string> title_delimiter;  // UTF-8, with its escapes
  bool keep_delimiter = false;
  bool yes = false;  // answers Yes to the question of the text test
};

// Adds the commands "import" and "explode" to app. Their callbacks run the command and leave
// its exit status in status.
void register_import_command(CLI::App& app, int& status);

// Alerts and the question are printed on stdout. 0 when the new space was made and the
// document saved; 2 when the document could not be read or saved, the import or explode was
// refused or ended (the text test answered No), or an argument holds a character the display
// set lacks.
int run_import(const SplitCommandSettings& settings);
int run_explode(const SplitCommandSettings& settings);

}  // namespace qm

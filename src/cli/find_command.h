// qmw find: Find text over a document from the command line, as the find dialog runs it, so
// that scripts and the speed comparison with grep can search without the desktop program.
#pragma once

#include <cstdio>
#include <string>

namespace CLI {
class App;
}

namespace qm {

struct FindCommandSettings {
  std::string file;       // the document
  std::string query;      // UTF-8, as typed
  std::string keyword;    // UTF-8 name of the keyword to narrow to; empty for any keyword
  bool ignore_case = false;
  bool titles = false;
  std::string notes;      // a reading file whose margin notes are searched too; empty for none
};

// Adds the command "find" to app. Its callback, run during the parse, runs the search and
// leaves its exit status in status.
void register_find_command(CLI::App& app, int& status);

// Prints "INDEX TITLE" (title as UTF-8) for every matching space, in index order, on out;
// alerts of the load go to stderr. 0 when the search ran (matches or none), 2 when the
// document or the reading could not be read or the keyword is not in the document. A
// character of the query or keyword that the display set cannot hold is searched as "?".
int run_find(const FindCommandSettings& settings, std::FILE* out);

}  // namespace qm

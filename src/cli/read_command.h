// qmw read: a terminal reader over the reading engine, so that a hypertext can be read end to
// end without the desktop program, by a person at the keyboard or by a test from a script.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace qm {

struct ReadSettings {
  std::string file;                // the document
  std::string reading;             // a reading file to open first; empty for none
  std::string script;              // the lines to read; empty for standard input
  std::optional<unsigned> seed;    // the random source's seed; nothing for the machine's
  uint32_t fixed_now = 0;          // a fixed clock (timestamp); 0 for the machine's
};

// Adds the command "read" to app. Its callback runs the reader and leaves the reader's exit
// status in status.
void register_read_command(CLI::App& app, int& status);

// Opens the document (and the reading), shows the first space, then reads commands from
// input until ":quit" or its end; everything the reader sees goes to out. 0 when the document
// was read, 2 when it (or the script) could not be opened.
int run_read(const ReadSettings& settings, std::istream& input, std::FILE* out);
// The same with the script file, or standard input, and standard output.
int run_read(const ReadSettings& settings);

}  // namespace qm

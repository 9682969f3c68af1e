// One document for one command: the console seam, the preferences and the document, with
// opening and saving done as the desktop's Open and Save As commands do them.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "cli/terminal_text.h"
#include "files/document_reader.h"
#include "platform/console_services.h"
#include "store/document.h"

namespace qm {

bool save_for_qmw(Document& document, const std::string& path, bool save_as);

// qmw's main calls this once: the process ends with its command, and the system takes a
// document's memory back at once, much faster than freeing its tables one by one. Sessions
// made afterwards leave their document to it. (Not under the leak checker, which would
// rightly report it.)
void leave_documents_at_exit();

// qmw's main calls this once, first: every thread takes its memory from one heap, grown in
// large steps whose memory comes in large pages. A page fault costs as much as clearing a
// good part of a large page, and loading a large document makes thousands of small tables
// and strings. (Not under the sanitizers, which bring their own allocator.)
void use_large_heap_pages();

struct CommandSession {
  // Alerts are printed on `alerts` as "LEVEL: TITLE: TEXT" lines.
  explicit CommandSession(std::FILE* alerts) : services(alerts) { services.print_lines_through(terminal_text); }
  ~CommandSession();
  CommandSession(const CommandSession&) = delete;
  CommandSession& operator=(const CommandSession&) = delete;

  ConsoleServices services;
  Preferences preferences;

 private:
  std::unique_ptr<Document> owned_ = std::make_unique<Document>(services, preferences);

 public:
  Document& document = *owned_;

  // The open command on the file as named, with the options file beside it (its extension
  // made ".sni"). loaded is false when it could not be read or is no document (its alert was
  // printed).
  LoadResult open(const std::string& path) { return open_document_file(document, path); }
  // The same for a command that only reads the document and never saves it: its texts may
  // stay in the file's pages instead of being copied (LoadSettings::texts_in_place).
  LoadResult open_for_reading(const std::string& path) {
    LoadSettings settings;
    settings.texts_in_place = true;
    return open_document_file(document, path, settings);
  }
  // Save As to path (see save_for_qmw).
  bool save_as(const std::string& path) { return save_for_qmw(document, path, true); }
};

// Saves `document` to path (empty: its own file; save_as: it takes the new name), through the
// real save path. A link that does not read correctly is reported and the document saved again
// without it, as Save As after that alert does. False, with a message of qmw on stderr, when
// the file was not written, or written without a space the structure could not describe, or
// without its options file.
bool save_for_qmw(Document& document, const std::string& path, bool save_as);

// "qmw: TEXT" on stderr; TEXT is UTF-8 (it names files and quotes arguments).
void tool_message(const std::string& text);

// A terminal argument (UTF-8) in the display set: each character the set cannot hold becomes
// "?", and a message of qmw says how many of `what` ("the query") did.
std::string display_argument(std::string_view utf8, std::string_view what);

}  // namespace qm

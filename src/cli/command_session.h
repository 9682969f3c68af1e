// One document for one command: the console seam, the preferences and the document, with
// opening and saving done as the desktop's Open and Save As commands do them.
#pragma once

#include <cstdio>
#include <string>

#include "files/document_reader.h"
#include "platform/console_services.h"
#include "store/document.h"

namespace qm {

struct CommandSession {
  // Alerts are printed on `alerts` as "LEVEL: TITLE: TEXT" lines.
  explicit CommandSession(std::FILE* alerts) : services(alerts) {}

  ConsoleServices services;
  Preferences preferences;
  Document document{services, preferences};

  // The open command: the file named (its extension made ".qmw", as Open does) with the
  // options file beside it. loaded is false when it could not be read or is no document
  // (its alert was printed).
  LoadResult open(const std::string& path) { return open_document(document, path); }
  // Save As to path. A link that does not read correctly is reported and the document saved
  // again without it, as Save As after that alert does. False, with a message of qmw on
  // stderr, when the file was not written.
  bool save_as(const std::string& path);
};

// "qmw: TEXT" on stderr.
void tool_message(const std::string& text);

}  // namespace qm

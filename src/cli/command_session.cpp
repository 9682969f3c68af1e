// Saving for the commands that write a document, through the real save path.
#include "cli/command_session.h"

#include "files/document_writer.h"

namespace qm {

namespace {
bool leave_at_exit = false;
}

void leave_documents_at_exit() {
#if !defined(__SANITIZE_ADDRESS__)
  leave_at_exit = true;
#endif
}

CommandSession::~CommandSession() {
  if (leave_at_exit) static_cast<void>(owned_.release());
}

void tool_message(const std::string& text) { std::fprintf(stderr, "qmw: %s\n", text.c_str()); }

bool CommandSession::save_as(const std::string& path) {
  SaveSettings settings;
  settings.save_as = true;
  SaveResult result = save_document(document, path, {}, settings);
  if (result == SaveResult::DamagedLinks) {
    settings.leave_out_damaged_links = true;
    result = save_document(document, path, {}, settings);
  }
  if (result == SaveResult::Saved) return true;
  tool_message("could not write \"" + path + "\"");
  return false;
}

}  // namespace qm

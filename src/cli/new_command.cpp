// qmw new: the new untitled document, the root alone, saved as a file.
#include "cli/command_session.h"
#include "cli/commands.h"

namespace qm {

int run_new(const std::string& out) {
  CommandSession session(stdout);
  new_document(session.document);
  return session.save_as(out) ? kExitDone : kExitFailure;
}

}  // namespace qm

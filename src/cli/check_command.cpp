// qmw check: a document loads as the desktop would load it, and every alert it would show is
// printed, so that scripts can tell a sound file (0) from a damaged one (1) and from a file
// that is no document at all (2).
#include "cli/command_session.h"
#include "cli/commands.h"

namespace qm {

int run_check(const std::string& file, bool copy_texts) {
  CommandSession session(stdout);
  const LoadResult result = copy_texts ? session.open(file) : session.open_for_reading(file);
  if (!result.loaded) return kExitFailure;
  return session.services.alerts.empty() ? kExitDone : kExitAlerts;
}

}  // namespace qm

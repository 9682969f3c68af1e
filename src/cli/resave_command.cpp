// qmw resave: a document loaded and saved again through the desktop's own paths; the alerts of
// both are printed. A damaged file comes out as the desktop would repair it.
#include "cli/command_session.h"
#include "cli/commands.h"

namespace qm {

int run_resave(const std::string& in, const std::string& out) {
  CommandSession session(stdout);
  if (!session.open(in).loaded) return kExitFailure;
  return session.save_as(out) ? kExitDone : kExitFailure;
}

}  // namespace qm

// qmw generate: a synthetic document, the same bytes for the same settings, for tests and
// benchmarks.
#include "cli/command_session.h"
#include "cli/commands.h"

namespace qm {

int run_generate(const GeneratorSettings& settings, const std::string& out) {
  const std::string problem = generator_settings_problem(settings);
  if (!problem.empty()) {
    tool_message(problem);
    return kExitFailure;
  }
  CommandSession session(stdout);
  if (!generate_document(session.document, settings)) {
    tool_message("the document could not be made");
    return kExitFailure;
  }
  return session.save_as(out) ? kExitDone : kExitFailure;
}

}  // namespace qm

// A reading's start: every part back to what a new reading holds.
#include "navigation/reading.h"

namespace qm {

bool Reading::start(Services& services) {
  bookmarks.clear();
  notes.reset();
  current_path.clear();
  return history.make_empty(services);
}

}  // namespace qm

// The user's settings hold only defaults of their own; reading and writing them lives with
// the options file parser, which both files share.
#include "store/preferences.h"

namespace qm {

static_assert(Creator::kCapacity == 7, "the creator name keeps 7 characters");

}  // namespace qm

// Until the outline view is built, its opening command opens nothing.
#include "views/ui/view_frame.h"

namespace qm {

ViewFrame* open_outline_view(ViewHost&, const ViewOpening&) { return nullptr; }

}  // namespace qm

// Until the treemap view is built, its opening command opens nothing.
#include "views/ui/view_frame.h"

namespace qm {

ViewFrame* open_treemap_view(ViewHost&, const ViewOpening&) { return nullptr; }

}  // namespace qm

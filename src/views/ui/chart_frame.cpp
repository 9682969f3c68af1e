// The chart view's frame and its opening.
#include "views/ui/view_frame.h"

namespace qm {

ViewFrame* open_chart_view(ViewHost&, const ViewOpening&) { return nullptr; }

}  // namespace qm

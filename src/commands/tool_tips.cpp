// The tool tip strings by control number, sorted so that a lookup is a binary search.
#include "commands/tool_tips.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qm::commands {

namespace {

// Maps control numbers to status bar texts through one sorted table and builds the hint texts for
// writing spaces. The ascending order is what makes the binary search in tool_tip correct, so it
// is checked at compile time. Returned tips point at string literals and stay valid, while
// view_hint returns a new string. With fewer than 50 entries the array would end in a pair
// numbered 0, which the order check refuses.
constexpr std::array<std::pair<int, std::string_view>, 50> kTips{{
    {102, "Return to the previous writing space"},
    {106, "Examine links from this writing space"},
    {109, "Examine the history of this reading"},
    {140, "Examine or create a margin note"},
    {142, "Hide the ruler"},
    {201, "Select previous writing space"},
    {202, "Select writing space that contains this space"},
    {203, "Select first writing space inside this space"},
    {204, "Select next writing space"},
    {205, "Texture meter"},
    {220, "Open an outline view"},
    {224, "Show or hide text in writing spaces"},
    {226, "Change the scale of this view"},
    {232, "Small treemap titles"},
    {233, "Large treemap titles"},
    {234, "Arrange treemap horizontally"},
    {235, "Arrange treemap vertically"},
    {237, "Examine keywords for this writing space"},
    {238, "Open a text window"},
    {251, "Underline text"},
    {252, "Text size"},
    {253, "Select text font"},
    {254, "Bold text"},
    {255, "Italic text"},
    {268, "Select text color"},
    {270, "Create tool: create new writing spaces"},
    {271, "Note tool: create a writing space linked to the current space."},
    {272, "Navigate tool: follow a link."},
    {301, "Locate selected writing space"},
    {302, "Open a treemap view"},
    {303, "Open a map view"},
    {304, "Type a response to this writing space"},
    {310, "Select writing space that contains this space"},
    {311, "Select previous writing space"},
    {312, "Select next writing space"},
    {313, "Select first writing space inside this space"},
    {402, "Change the scale of this view"},
    {415, "Place (or remove) a bookmark"},
    {419, "Left justify text"},
    {420, "Center text"},
    {421, "Right justify text"},
    {422, "Locate selected space"},
    {424, "Select line spacing"},
    {425, "Show or hide links"},
    {426, "Selection tool: select writing spaces"},
    {427, "Link tool: create a link"},
    {428, "Tunnel tool: Store an incomplete link, or complete a link"},
    {429, "Color tool: set the color of the selected writing space"},
    {501, "Open a chart view"},
    {502, "Broaden focus"},
}};

constexpr size_t kTipCount = kTips.size();

// The comparison is strict, so a number entered twice stops the build just as one out of order
// does. Without that, a lookup would return the first of the two and the other text could not be
// reached.
constexpr bool sorted_by_number() {
  for (size_t i = 1; i < kTipCount; ++i) {
    if (kTips[i - 1].first >= kTips[i].first) return false;
  }
  return true;
}
static_assert(sorted_by_number());

}  // namespace

std::string_view tool_tip(int control) {
  if (control < 100) return {};
  auto first = kTips.begin();
  auto last = kTips.begin() + kTipCount;
  // lower_bound gives the first entry not below the number, which need not be the number itself:
  // 103 lands on 106. The test after it therefore compares the numbers and returns an empty view
  // for a gap or for a number past 502.
  auto found = std::lower_bound(first, last, control,
                                [](const auto& entry, int number) { return entry.first < number; });
  if (found == last || found->first != control) return {};
  return found->second;
}

std::string view_hint(ViewHint hint, std::string_view title) {
  std::string text(title);
  switch (hint) {
    case ViewHint::kOpenTextWindow: return text + ": Double-click to open text window";
    case ViewHint::kFocusInside: return text + ": Double-click to focus inside this space";
    case ViewHint::kViewLinks: return text + ": Click to view links";
    case ViewHint::kTitle: return text;
  }
  // Reached just for a value outside the enumerators; such a hint shows the plain title.
  return text;
}

}  // namespace qm::commands

// Placement follows the workspace's client area; everything else reads the store.
#include "text/text_window_rules.h"

#include <algorithm>

#include "text/text_hit_test.h"

namespace qm {

namespace {

constexpr int kCascadeStep = 20;
constexpr int kSmallestDefault = 100;
constexpr std::size_t kLongestCaption = 62;

struct StatusText {
  int number;
  std::string_view text;
};
constexpr StatusText kStatusTexts[] = {
    {102, "Return to the previous writing space"},
    {106, "Examine links from this writing space"},
    {109, "Examine the history of this reading"},
    {140, "Examine or create a margin note"},
    {strip::kBookmarkPage, "Place (or remove) a bookmark"},
    {303, "Open a map view"},
    {302, "Open a treemap view"},
    {501, "Open a chart view"},
    {220, "Open an outline view"},
    {strip::kCompassUp, "Select writing space that contains this space"},
    {strip::kCompassLeft, "Select previous writing space"},
    {strip::kCompassRight, "Select next writing space"},
    {strip::kCompassDown, "Select first writing space inside this space"},
    {strip::kTypingField, "Type a response to this writing space"},
};

}  // namespace

std::string_view strip_status_text(int number) {
  for (const StatusText& entry : kStatusTexts) {
    if (entry.number == number) return entry.text;
  }
  return {};
}

PaneRect text_window_rect(const std::optional<PaneRect>& given, const Rect16& stored, bool remember_windows,
                          const std::optional<PaneRect>& active_window, int workspace_width, int workspace_height) {
  if (given) return *given;
  if (remember_windows) {
    // A stored rectangle that cannot be fitted, or is not usable once fitted, falls through to the
    // default placement below.
    const std::optional<FittedRect> fitted = fit_window_rect(stored, workspace_width, workspace_height);
    if (fitted && fitted->usable) return {fitted->rect.left, fitted->rect.top, fitted->rect.right, fitted->rect.bottom};
  }
  int left = active_window ? active_window->left + kCascadeStep : 0;
  int top = active_window ? active_window->top + kCascadeStep : 0;
  // Each axis is reset by itself: in a workspace 800 wide, an active window at left 790 gives 810,
  // so left becomes 0 while top may keep its step.
  if (left < 0 || left >= workspace_width) left = 0;
  if (top < 0 || top >= workspace_height) top = 0;
  // The minimum wins over the cut: with a workspace 800 wide and left at 740 only 60 pixels
  // remain, yet the width is 100 and the window reaches past the edge.
  const int width = std::max(kSmallestDefault, std::min(kDefaultTextWindowWidth, workspace_width - left));
  const int height = std::max(kSmallestDefault, std::min(kDefaultTextWindowHeight, workspace_height - top));
  return {left, top, left + width, top + height};
}

std::string text_window_caption(std::string_view title) {
  if (title.empty() || title.size() > kLongestCaption) return "-";
  return std::string(title);
}

StripControls strip_controls(const DocumentOptions& options) {
  return {options.views, options.typing, options.compass};
}

CompassMoves compass_moves(const SpaceStore& spaces, int16_t index) {
  CompassMoves moves;
  // The index is checked before node_at is asked for it; an invalid index or the root leaves all
  // four moves off.
  if (!spaces.valid(index) || spaces.is_root(index)) return moves;
  const TreeNode& node = spaces.node_at(index);
  // A node that names itself as parent counts as having none, so the move up cannot lead back to
  // the same space.
  moves.up = spaces.valid(node.parent) && node.parent != index && !spaces.is_root(node.parent);
  moves.left = spaces.valid(spaces.previous_sibling(index));
  moves.right = spaces.valid(node.next_sibling);
  moves.down = spaces.valid(node.first_child);
  return moves;
}

int wheel_lines(int angle_delta, int& remainder) {
  constexpr int kNotch = 120;
  remainder += angle_delta;
  // Division truncates toward zero, so both directions behave alike. Two turns of 100 give
  // nothing, then one notch with 80 left over; a turn of -50 from 0 gives no notch and leaves -50.
  // The caller must keep the same remainder between calls.
  const int notches = remainder / kNotch;
  remainder -= notches * kNotch;
  return notches * kWheelLinesPerNotch;
}

bool word_click_counts(const PaneRect& word, int32_t x, int32_t y) {
  const PaneRect widened{word.left - kClickSlack, word.top - kClickSlack, word.right + kClickSlack,
                         word.bottom + kClickSlack};
  return widened.contains(x, y);
}

PaneZone pane_zone(int32_t x, int32_t y) {
  if (y < kPaneZone) return PaneZone::Editing;
  if (x < kPaneZone) return PaneZone::Path;
  return PaneZone::Text;
}

std::string_view pane_cursor(int32_t x, int32_t y, bool editing, bool path_list_shown, int32_t text_area_left) {
  // The edge zones are decided first, so the arrow for the left margin can appear only below the
  // top zone and right of the path zone.
  switch (pane_zone(x, y)) {
    case PaneZone::Editing: return editing ? "NoEditCursor" : "EditCursor";
    case PaneZone::Path: return path_list_shown ? "NoPathCursor" : "PathCursor";
    case PaneZone::Text: break;
  }
  if (editing && x < text_area_left) return "RArrowCursor";
  return {};
}

std::optional<PaneRect> picture_link_rect(const TextLayout& layout, std::span<const PictureEntry> pictures,
                                          int first_visible, int32_t anchor_start, const HotRect& hot) {
  // The table may be stored out of anchor order: the nearest laid-out anchor at or after the
  // start, as the request link following gets lists only laid-out pictures.
  std::optional<PaneRect> box;
  int32_t nearest = 0;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const int32_t anchor = pictures[i].anchor;
    // Skips anchors before the start and those no nearer than the best so far; of equal anchors
    // the earlier entry stays. With start 20 and laid-out anchors 40, 10, 25, the 40 is taken, 10
    // skipped, and 25 replaces 40.
    if (anchor < anchor_start || (box && anchor >= nearest)) continue;
    // The nearest anchor moves only when the picture has a rectangle, so one that is not laid out
    // cannot hide a later one that is.
    if (std::optional<PaneRect> at = picture_rect(layout, pictures, first_visible, static_cast<int>(i))) {
      box = at;
      nearest = anchor;
    }
  }
  if (!box) return std::nullopt;
  // All four sides of the hot rectangle are offsets from the picture's top left corner; they are
  // neither scaled nor cut to the picture.
  return PaneRect{box->left + hot.left, box->top + hot.top, box->left + hot.right, box->top + hot.bottom};
}

bool letter_asks_to_edit(char32_t character, bool editing, bool typing) {
  // Editing and the typing field take letters for themselves, so the character is looked at only
  // when both are off.
  if (editing || typing) return false;
  return (character >= U'A' && character <= U'Z') || (character >= U'a' && character <= U'z');
}

}  // namespace qm

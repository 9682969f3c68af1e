// The engine side of the structure views' shared machinery: every rule here is decided from
// the document and the view's focus and selection, and handed back to the Qt layer.
#include "views/view_state.h"

#include <algorithm>

#include "navigation/guard.h"
#include "navigation/link_following.h"
#include "store/character_sets.h"

namespace qm {
namespace {

// Turns a document, a focus and a selection into captions, colours, box geometry, menus and moves,
// which are returned as plain values. Spaces travel as int16_t indexes, and an index is tested
// with valid() before its node or record is read. Colours build on each other from
// space_colour_number up to title_strip_fill, whose result title_text_white then judges. Following
// a link runs from follow_from_selection into follow_link_destination. create_from_menu and
// apply_colour_command edit the document, while record_selection and view_back change the reading
// history.
int16_t parent_of(const SpaceStore& spaces, int16_t space) {
  return spaces.valid(space) ? spaces.node_at(space).parent : -1;
}

// The parent a view focuses on to show a space: the root (its own parent) shows itself.
int16_t showing_parent(const SpaceStore& spaces, int16_t space) {
  // A bad index comes back unchanged, so opening_spaces and go_to_plan check the space before they
  // call this.
  const int16_t parent = parent_of(spaces, space);
  return spaces.valid(parent) ? parent : space;
}

}  // namespace

int16_t valid_space_or_none(const SpaceStore& spaces, int16_t index) { return spaces.valid(index) ? index : -1; }

std::string_view view_name(ViewKind kind) {
  switch (kind) {
    case ViewKind::kMap: return "Quillmarch Map";
    case ViewKind::kChart: return "Chart";
    case ViewKind::kOutline: return "Outline";
    case ViewKind::kTreemap: return "Treemap";
    default: return {};
  }
}

std::string initial_view_caption(ViewKind kind, std::string_view document_title) {
  switch (kind) {
    case ViewKind::kMap: return "Quillmarch Map";
    case ViewKind::kChart: return "Chart: " + std::string(document_title);
    case ViewKind::kOutline: return "Outline: " + std::string(document_title);
    case ViewKind::kTreemap: return "Treemap of " + std::string(document_title);
    default: return {};
  }
}

std::optional<std::string> view_caption(ViewKind kind, const SpaceStore& spaces, int16_t focus) {
  if (!spaces.valid(focus)) return std::nullopt;
  return std::string(view_name(kind)) + ": " + spaces.title_of(focus);
}

ViewSpaces opening_spaces(ViewKind kind, const SpaceStore& spaces, int16_t given, int16_t current) {
  // An invalid `given` falls through to `current` just as -1 does, so a stale index cannot decide
  // where the view opens.
  int16_t space = spaces.valid(given) ? given : spaces.valid(current) ? current : -1;
  if (space < 0) space = kind == ViewKind::kMap ? spaces.root_index() : int16_t{0};
  // In a document without spaces, index 0 fails here too, and both fields stay -1.
  if (!spaces.valid(space)) return {};
  if (kind == ViewKind::kTreemap) return {space, space};
  // Space 7 under parent 3 opens a chart as {3, 7}, while the treemap line above gives {7, 7}.
  return {showing_parent(spaces, space), space};
}

bool open_command_allowed(ViewKind in_view, int command, bool views_option) {
  if (views_option) return true;
  if (command == 220) return false;
  if (command == 501) return in_view != ViewKind::kChart && in_view != ViewKind::kOutline;
  if (command == 303) return in_view != ViewKind::kMap;
  return true;
}

TextWindowOpening text_window_opening(const SpaceStore& spaces, int16_t current) {
  // Counted before the current space is looked at, so a document holding just the root asks for a
  // new space even when the root is current.
  if (spaces.count() <= 1) return {-1, "Please create a writing space."};
  if (!spaces.valid(current)) return {-1, "Please select a writing space."};
  if (spaces.is_root(current)) return {};
  return {current, std::nullopt};
}

bool record_selection(Document& document, Reading& reading, int16_t selected) {
  const SpaceStore& spaces = document.spaces;
  if (!spaces.valid(selected) || spaces.is_root(selected)) return false;
  // The test against the newest entry is left to add_visit, whose answer is passed on.
  return reading.history.add_visit(spaces, spaces.record_at(selected), document.now());
}

int16_t view_back(const Document& document, Reading& reading) {
  History& history = reading.history;
  if (history.count() <= 1) return -1;
  // The count must drop before current() is read, or the space being left would be returned.
  history.set_count(history.count() - 1);
  return document.spaces.index_of(history.current()->identity());
}

std::optional<int> space_colour_number(const Document& document, int16_t space) {
  if (!document.spaces.valid(space)) return std::nullopt;
  return document.keywords.colour_of(document.spaces.record_at(space).identity());
}

Colour space_colour(const Document& document, int16_t space) {
  const std::optional<int> number = space_colour_number(document, space);
  // The test is for a missing number, not for zero: colour 0 is black and counts as a colour.
  if (!number) return role_colour(document, ColourRole::Title);
  const Rgb rgb = colour_rgb(*number);
  return {rgb.r, rgb.g, rgb.b};
}

Colour role_colour(const Document& document, ColourRole role) { return document.options.colours[role]; }

int brightness(Colour colour) { return (colour.r + colour.g + colour.b) / 3; }

Colour title_strip_fill(const Document& document, int16_t space, bool highlighted) {
  return highlighted ? role_colour(document, ColourRole::SelectedTitle) : space_colour(document, space);
}

// The two limits differ, so one colour can get both answers: (255, 126, 0) has brightness 381 / 3
// = 127, which is not white here but is white in text_white_on.
bool title_text_white(Colour fill) { return brightness(fill) < 127; }
bool text_white_on(Colour background) { return brightness(background) < 160; }

int label_font_height(int strip_height) {
  // A strip of 36 gets font 36 and one of 35 drops to 24. At 8 or 9 the font of 10 is taller than
  // the strip.
  if (strip_height > 35) return 36;
  if (strip_height > 23) return 24;
  if (strip_height > 11) return 12;
  if (strip_height > 7) return 10;
  return 6;
}

std::string strip_title(std::string_view display_title, int strip_height) {
  return strip_height <= 10 ? display_upper(display_title) : std::string(display_title);
}

// A strip 10 high takes its title from width 41; at 40 the title does not fit.
bool title_fits_strip(int strip_width, int strip_height) { return strip_height >= 8 && strip_width > 4 * strip_height; }

MapRect title_text_rect(const MapRect& strip, bool centred) {
  return {centred ? strip.left : strip.left + 5, strip.top, strip.right - 1, strip.bottom - 1};
}

MapRect beside_title_rect(const MapRect& box, const MapRect& strip, int horizontal_dpi) {
  const int32_t left = box.right + 2;
  // The bottom equals strip.bottom plus twice the strip's height, so the area is three strips
  // tall. For a strip from 10 to 22 at 96 dpi it is 72 wide and ends at 46.
  return {left, strip.top, left + horizontal_dpi * 3 / 4, 3 * strip.bottom - 2 * strip.top};
}

// A box of 80 x 40 with limit 3 gives min(20, 3) = 3. When both sides are under 4 the division
// gives 0, hence no shadow.
int shadow_depth(int width, int height, int limit) { return std::min(std::max(width, height) / 4, limit); }

std::array<MapPoint, 6> shadow_figure(const MapRect& box, int d) {
  // The points run in order around an L along the box's bottom and right edges, leaving the box
  // itself uncovered. Neighbouring points share an x or a y, so reordering them would make the
  // edges cross or slant.
  return {{{box.left + d, box.bottom},
           {box.left + d, box.bottom + d},
           {box.right + d, box.bottom + d},
           {box.right + d, box.top + d},
           {box.right, box.top + d},
           {box.right, box.bottom}}};
}

int map_shadow_limit(int32_t text_length, int title_strip) {
  if (text_length <= 0 || title_strip <= 3) return 1;
  // A text of 1300 characters gives 1 + 2 = 3; below 512 the limit stays 1. The result is meant as
  // the limit of shadow_depth.
  return 1 + text_length / 512;
}

EmptySlot empty_slot(const MapRect& rect) {
  EmptySlot slot;
  slot.rect = rect;
  const int32_t w = rect.width(), h = rect.height();
  if (h > 3 && w > 3 && w <= 3 * h) {
    const int32_t d = std::min(h / 4, 16);
    if (d > 3) {
      slot.cross_line = true;
      slot.cross_y = rect.top + d;
    }
  }
  return slot;
}

std::vector<ViewMenuItem> space_context_menu(ViewKind kind, const SpaceStore& spaces, int16_t space) {
  if (!spaces.valid(space) || spaces.is_root(space)) return {};
  std::vector<ViewMenuItem> menu = {
      {274, "Open"}, {275, "Focus"}, {143, "Rename"}, {106, "Links"}, {1003, "Roadmap"}};
  if (kind == ViewKind::kChart || kind == ViewKind::kOutline || kind == ViewKind::kTreemap) {
    menu.push_back({0, ""});
    menu.push_back({750, "Create Sibling"});
    menu.push_back({751, "Create Child"});
  }
  return menu;
}

std::vector<ViewMenuItem> children_menu(const SpaceStore& spaces, int16_t focus) {
  if (!spaces.valid(focus)) return {};
  struct Entry {
    std::string title;
    int16_t space;
  };
  std::vector<Entry> entries;
  // Bounds the walk by the number of spaces, so a sibling chain that loops still ends. The 1024
  // limit applies before sorting: it keeps the first children in sibling order, not the first by
  // title. The stable sort leaves equal titles in sibling order.
  int guard = spaces.count();
  for (int16_t child = spaces.node_at(focus).first_child; spaces.valid(child) && guard-- > 0 && entries.size() < 1024;
       child = spaces.node_at(child).next_sibling) {
    entries.push_back({spaces.title_of(child), child});
  }
  // std::string compares its bytes as unsigned characters.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.title < b.title; });
  std::vector<ViewMenuItem> menu;
  menu.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The command carries the space index rather than the menu position, so sorting does not
    // disturb it: space 12 is 8012. Items 15, 30 and so on start columns; i > 0 keeps the first
    // item from doing so.
    menu.push_back({kChildrenMenuBase + entries[i].space, entries[i].title, i > 0 && i % 15 == 0});
  }
  return menu;
}

ViewMenuItem link_menu_item(const Document& document, int16_t link) {
  LinkRecord record;
  std::string path;
  // An unreadable link yields a default item, with command 0 and no text.
  if (document.links.read(link, &record, &path, nullptr) != LinkReadStatus::Done) return {};
  std::string name = CharacterSets::standard().to_display(path);
  if (name.empty()) name = "---";
  return {kLinkMenuBase + link, name + " -> " + document.spaces.title_of(record.destination_id, record.destination_creator)};
}

int16_t create_from_menu(Document& document, int command, int16_t clicked) {
  const SpaceStore& spaces = document.spaces;
  if (!spaces.valid(clicked)) return -1;
  if (command == 750) {
    if (spaces.is_root(clicked)) return -1;
    return make_space(document, "Untitled", Place{PlaceKind::After, clicked});
  }
  if (command == 751) return make_space(document, "Untitled", Place{PlaceKind::FirstChild, clicked});
  return -1;
}

bool apply_colour_command(Document& document, int16_t selected, int command) {
  if (command < kColourlessCommand || command > kColourlessCommand + 8) return false;
  if (!document.spaces.valid(selected) || document.spaces.is_root(selected)) return false;
  // Command 265 becomes colour 265 - 260 - 1 = 4. The range test above keeps the number within 0
  // .. 7, and an empty optional stands for no colour.
  const std::optional<int> colour =
      command == kColourlessCommand ? std::nullopt : std::optional<int>(command - kColourlessCommand - 1);
  document.keywords.set_colour_of(document.spaces.record_at(selected).identity(), colour);
  // Sent after the keyword is set, so an observer that asks for the colour gets the new one.
  document.context.notifier.notify([selected](DocumentObserver& o) { o.space_recoloured(selected); });
  return true;
}

int links_between_children(const Document& document, int16_t focus) {
  const SpaceStore& spaces = document.spaces;
  if (!spaces.valid(focus)) return 0;
  int count = 0;
  int guard = spaces.count();
  for (int16_t child = spaces.node_at(focus).first_child; spaces.valid(child) && guard-- > 0;
       child = spaces.node_at(child).next_sibling) {
    // Only links leaving a child are walked, so a link between two children is counted once, from
    // its source.
    for (int16_t l : document.links.indexes_from(spaces.record_at(child).identity())) {
      LinkRecord record;
      if (document.links.read(l, &record, nullptr, nullptr) != LinkReadStatus::Done) continue;
      const int16_t destination = spaces.index_of(record.destination());
      // The root is its own parent, so without destination != focus a link from a child to a
      // focused root would count as one between children.
      if (destination >= 0 && destination != focus && parent_of(spaces, destination) == focus) ++count;
    }
  }
  return count;
}

bool show_links_for_focus(const Document& document, int16_t focus) {
  return links_between_children(document, focus) <= kMostLinksShownAtOpening;
}

int16_t map_locate_target(const SpaceStore& spaces, int16_t focus, int16_t selected) {
  // selected != focus matters at the root, which is its own parent and would otherwise pass as its
  // own child.
  if (spaces.valid(selected) && selected != focus && parent_of(spaces, selected) == focus) return selected;
  return spaces.valid(focus) ? valid_space_or_none(spaces, spaces.node_at(focus).first_child) : int16_t{-1};
}

int16_t broadened_focus(const SpaceStore& spaces, int16_t focus) {
  if (!spaces.valid(focus) || spaces.is_root(focus)) return -1;
  const int16_t parent = parent_of(spaces, focus);
  return spaces.valid(parent) && parent != focus ? parent : int16_t{-1};
}

int16_t link_tool_source(ViewKind kind, const SpaceStore& spaces, int16_t selected) {
  if (!spaces.valid(selected)) return -1;
  if (kind == ViewKind::kMap ? spaces.is_root(selected) : selected == 0) return -1;
  return selected;
}

int16_t follow_link_destination(Document& document, const Reading& reading, int16_t link) {
  LinkRecord record;
  if (document.links.read(link, &record, nullptr, nullptr) != LinkReadStatus::Done) return -1;
  const int16_t destination = document.spaces.index_of(record.destination());
  if (destination < 0) return -1;
  // The redirect may send the reader to a different space from the one the link records.
  return arrival_redirect(document, reading.history, destination);
}

SelectionFollow follow_from_selection(Document& document, const Reading& reading, int16_t selected) {
  SelectionFollow result;
  if (!document.spaces.valid(selected)) return result;
  std::vector<int16_t> candidates;
  int16_t taken = -1;
  for (int16_t l : document.links.indexes_from(document.spaces.record_at(selected).identity())) {
    LinkRecord record;
    std::string guard;
    if (document.links.read(l, &record, nullptr, &guard) != LinkReadStatus::Done) continue;
    // A guarded link never becomes a candidate: it is taken when true and dropped when false. With
    // links 4 (unguarded), 6 (false) and 9 (true), 9 is taken although 4 comes first; were 9
    // false, 4 would be followed without asking.
    if (guard.empty()) {
      candidates.push_back(l);
    } else if (evaluate_guard(guard, "", reading.history, document.services())) {
      taken = l;
      break;
    }
  }
  if (taken < 0) {
    if (candidates.empty()) return result;
    if (candidates.size() > 1) {
      result.kind = SelectionFollow::Kind::Choose;
      result.candidates = std::move(candidates);
      return result;
    }
    taken = candidates.front();
  }
  result.destination = follow_link_destination(document, reading, taken);
  // When the link leads nowhere the kind stays None, so callers can go by the kind alone.
  if (result.destination >= 0) result.kind = SelectionFollow::Kind::Destination;
  return result;
}

GoToPlan go_to_plan(const SpaceStore& spaces, int16_t focus, int16_t target) {
  GoToPlan plan;
  if (!spaces.valid(target)) return plan;
  plan.final_focus = showing_parent(spaces, target);
  if (!spaces.valid(focus)) {
    plan.end = GoToPlan::End::Jump;
    return plan;
  }
  if (focus == plan.final_focus) {
    plan.end = GoToPlan::End::Locate;
    return plan;
  }
  if (target != focus && spaces.is_within(target, focus)) {
    plan.end = GoToPlan::End::Zoom;
    return plan;
  }
  int16_t current = focus;
  // Each turn moves to a different space, and the count of spaces bounds the climb even if the
  // parents form a loop.
  for (int guard = spaces.count(); guard > 0; --guard) {
    const int16_t next = broadened_focus(spaces, current);
    if (next < 0) {
      plan.end = GoToPlan::End::Jump;
      return plan;
    }
    plan.broaden_to.push_back(next);
    current = next;
    if (current == plan.final_focus) {
      plan.end = GoToPlan::End::Locate;
      return plan;
    }
    // Tested before the zoom test below, so a climb that reaches the root ends as Jump even though
    // the target lies under it.
    if (spaces.is_root(current)) {
      plan.end = GoToPlan::End::Jump;
      return plan;
    }
    // If A holds B and C, and C holds D, going from focus B to D broadens to A, finds D inside it
    // and zooms to final_focus C.
    if (target != current && spaces.is_within(target, current)) {
      plan.end = GoToPlan::End::Zoom;
      return plan;
    }
  }
  plan.end = GoToPlan::End::Jump;
  return plan;
}

}  // namespace qm

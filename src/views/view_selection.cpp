// Focus and selection moves of the views: visits, Back, locate, broaden and the go-to plan.
#include "views/view_selection.h"

#include "views/view_opening.h"

namespace qm {

// Works out where a view's focus and selection go next, using plain int16_t space indexes with -1
// for no answer. Parent lookups feed the focus rules, and go_to_plan repeats broadened_focus to
// climb from the present focus towards a target. The space tree is read, not changed;
// record_selection and view_back alter the reading history, the first through add_visit, the
// second by lowering its count.
int16_t parent_of(const SpaceStore& spaces, int16_t space) {
  return spaces.valid(space) ? spaces.node_at(space).parent : -1;
}

int16_t showing_parent(const SpaceStore& spaces, int16_t space) {
  const int16_t parent = parent_of(spaces, space);
  return spaces.valid(parent) ? parent : space;
}

bool record_selection(Document& document, Reading& reading, int16_t selected) {
  const SpaceStore& spaces = document.spaces;
  if (!spaces.valid(selected) || spaces.is_root(selected)) return false;
  return reading.history.add_visit(spaces, spaces.record_at(selected), document.now());
}

int16_t view_back(const Document& document, Reading& reading) {
  History& history = reading.history;
  // Two entries are the least that leave one for current() to return after the drop. The newest
  // entry stays dropped even when the space of the one before it is gone and -1 comes back.
  if (history.count() <= 1) return -1;
  history.set_count(history.count() - 1);
  return document.spaces.index_of(history.current()->identity());
}

int16_t map_locate_target(const SpaceStore& spaces, int16_t focus, int16_t selected) {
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
  // Climbs one parent at a time. With root R holding A and B, A holding A1 and B holding B1, going
  // from focus A1 to B1 passes A, then R, and ends as Jump with final_focus B.
  int16_t current = focus;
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
    if (spaces.is_root(current)) {
      plan.end = GoToPlan::End::Jump;
      return plan;
    }
    if (target != current && spaces.is_within(target, current)) {
      plan.end = GoToPlan::End::Zoom;
      return plan;
    }
  }
  plan.end = GoToPlan::End::Jump;
  return plan;
}

}  // namespace qm

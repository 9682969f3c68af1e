// Choosing and following links, and Go to.
//
// A request reads the links of its source once, through the link table's index by source,
// and then runs its three stages over that list:
//  1. picture links whose hot rectangle holds the click point;
//  2. text links whose anchor holds the click character, the shortest anchors winning;
//  3. basic links in link order: a true guard at once, "BACK!" goes back, else the first
//     unguarded link as the default.
// Each stage that finds several candidates offers them and ends; the reader's choice comes
// back through follow_chosen. Only stages 1 and 2 bring the arrival position into view.
//
// Go to applies ">reset" first, then (with KEEP_OPEN, or without a window) activates a window
// that already shows the destination; otherwise the window (or a new one) takes the
// destination after ">random" or ">next" may have replaced it by a child.
#include "navigation/link_following.h"

#include <algorithm>

#include "navigation/guard.h"
#include "store/character_sets.h"

namespace qm {

// One link of the source, read once for all three stages. The guard is translated on loading so
// that the stages can test it without translating again; the path stays in the stored set because
// it goes to the reading's current path as it is.
struct LinkFollowing::Candidate {
  int16_t index = -1;
  LinkRecord record;
  std::string path;   // stored set
  std::string guard;  // display set
};

namespace {

constexpr std::string_view kBackGuard = "BACK!";

bool contains(const Rect16& box, const HotRect& hot, ClickPoint point) {
  // The hot rectangle is relative to the corner of the picture's box. Left and top edges belong to
  // it, right and bottom do not: a box at 100 with hot edges 10 and 30 takes x from 110 to 129.
  const int left = box.left + hot.left;
  const int top = box.top + hot.top;
  const int right = box.left + hot.right;
  const int bottom = box.top + hot.bottom;
  return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
}

// A top of -1 marks a link without a hot rectangle; stage 2 uses the same test to leave picture
// links out.
bool is_picture_link(const LinkRecord& record) { return record.hot.top != -1; }

bool resets_history(std::string_view display_guard) {
  // The mark counts only as the first character of the whole guard, not at the start of a later
  // term.
  return !display_guard.empty() && display_guard.front() == kHistoryResetMark;
}

}  // namespace

LinkFollowing::LinkFollowing(Document& document, Reading& reading) : document_(document), reading_(reading) {}

void LinkFollowing::missing() {
  document_.services().alert("link following", "Quillmarch couldn't find that writing space.");
}

FollowResult LinkFollowing::follow(TextWindows windows, int window, const FollowRequest& request) {
  FollowResult result;
  if (window < 0 || window >= static_cast<int>(windows.size())) return result;
  const SpaceStore& spaces = document_.spaces;
  const int16_t source_index = windows[static_cast<std::size_t>(window)];
  if (!spaces.valid(source_index)) return result;
  const SpaceIdentity source = spaces.record_at(source_index).identity();

  std::vector<Candidate> links;
  for (int16_t index : document_.links.indexes_from(source)) {
    Candidate c;
    c.index = index;
    std::string stored_guard;
    // A link that cannot be read is passed over, and the others still compete.
    if (document_.links.read(index, &c.record, &c.path, &stored_guard) != LinkReadStatus::Done) continue;
    c.guard = CharacterSets::standard().to_display(stored_guard);
    // The list must be complete before the stages begin: they keep pointers to its elements, which
    // a later push_back could invalidate.
    links.push_back(std::move(c));
  }
  // A view into the request's own string, cut to the longest response allowed; it must not outlive
  // the request.
  const std::string_view response = std::string_view(request.response).substr(0, kMaxResponse);
  Services& services = document_.services();
  History& history = reading_.history;

  auto offer = [&](const std::vector<const Candidate*>& found) {
    FollowResult offered;
    offered.outcome = FollowOutcome::Offer;
    for (const Candidate* c : found) offered.candidates.push_back(c->index);
    return offered;
  };

  // Stage 1: picture links under the click.
  if (request.click != ClickPoint{0, 0}) {
    std::vector<const Candidate*> found;
    for (const Candidate& c : links) {
      if (!is_picture_link(c.record)) continue;
      // Takes the first picture, in the order of the request, whose anchor is at or after the
      // link's start. With pictures at 10 and 50, a link starting at 12 belongs to the one at 50,
      // so the result depends on that order.
      auto picture = std::find_if(request.pictures.begin(), request.pictures.end(),
                                  [&](const PictureBox& p) { return p.anchor >= c.record.anchor_start; });
      if (picture != request.pictures.end() && contains(picture->display, c.record.hot, request.click)) {
        found.push_back(&c);
      }
    }
    // Finding nothing here is no failure; the request goes on to the text links.
    if (found.size() == 1) return take(windows, window, found.front()->index, true);
    if (found.size() > 1) return offer(found);
  }

  // Stage 2: text links holding the click character, shortest anchors only.
  if (!response.empty()) {
    std::vector<const Candidate*> found;
    // -1 means that no link has been accepted yet, so an anchor of length 0 can still count as the
    // shortest.
    int shortest = -1;
    for (const Candidate& c : links) {
      const LinkRecord& r = c.record;
      if (is_picture_link(r)) continue;
      // Both ends are included: an anchor at 10 with length 5 holds characters 10 to 15.
      if (!(r.anchor_start <= request.click_character && request.click_character <= r.anchor_start + r.anchor_length)) {
        continue;
      }
      // Longer anchors leave before their guard is evaluated, so they draw no random number. Equal
      // lengths go on, since they may have to be offered together.
      if (shortest >= 0 && r.anchor_length > shortest) continue;
      // A link whose guard fails never sets the shortest length, so a longer anchor with a true
      // guard can still win. With the option off, guards of text links are not tested at all.
      if (document_.options.text_guards && !evaluate_display_guard(c.guard, response, history, services)) continue;
      // With lengths 8, 3, 3 and 5, the first 3 throws out the 8, the second joins it and the 5 is
      // skipped, leaving two to offer.
      if (shortest < 0 || r.anchor_length < shortest) found.clear();
      shortest = r.anchor_length;
      found.push_back(&c);
      reading_.current_path = c.path;
      if (resets_history(c.guard)) history.reset(false);
    }
    if (found.size() == 1) return take(windows, window, found.front()->index, true);
    if (found.size() > 1) return offer(found);
  }

  // Stage 3: basic links in link order.
  const Candidate* fallback = nullptr;
  for (const Candidate& c : links) {
    // A start of -1 marks a basic link, one tied to no text; the other links had their turn above.
    if (c.record.anchor_start != -1) continue;
    // Only the first unguarded link is remembered, and it waits until the guarded ones have been
    // tried, wherever they stand. Later unguarded links fall through both tests below.
    if (fallback == nullptr && c.guard.empty()) {
      fallback = &c;
      continue;
    }
    // The guard must match exactly, letter case included, and is checked before evaluation so that
    // it is not taken for a word to compare with the response. An earlier link with a true guard
    // still wins.
    if (c.guard == kBackGuard) {
      FollowResult went;
      went.outcome = FollowOutcome::WentBack;
      went.move = back(windows, window);
      return went;
    }
    if (!c.guard.empty() && evaluate_display_guard(c.guard, response, history, services)) {
      // The reset must come before the move; afterwards it would also wipe out the visit to the
      // destination.
      if (resets_history(c.guard)) history.reset(false);
      return take(windows, window, c.index, false);
    }
  }
  if (fallback != nullptr) return take(windows, window, fallback->index, false);
  result.outcome = FollowOutcome::Beep;
  return result;
}

FollowResult LinkFollowing::follow_chosen(TextWindows windows, int window, int16_t link) {
  if (link < 0 || window < 0 || window >= static_cast<int>(windows.size())) return {};
  const int16_t source_index = windows[static_cast<std::size_t>(window)];
  if (!document_.spaces.valid(source_index)) return {};
  LinkRecord record;
  if (document_.links.read(link, &record, nullptr, nullptr) != LinkReadStatus::Done) return {};
  // The window may show another space by the time the reader chooses, so the link must leave the
  // space shown now. Its guard is not evaluated again.
  if (!(record.source() == document_.spaces.record_at(source_index).identity())) return {};
  return take(windows, window, link, true);
}

FollowResult LinkFollowing::take(TextWindows windows, int window, int16_t link, bool use_arrival) {
  FollowResult result;
  LinkRecord record;
  std::string path;
  if (document_.links.read(link, &record, &path, nullptr) != LinkReadStatus::Done) return result;
  // The path is set before the move, so it changes even when the destination turns out to be
  // missing.
  reading_.current_path = path;
  result.outcome = FollowOutcome::Followed;
  result.link = link;
  result.move = go_to(windows, window, record.destination());
  // A move that did nothing gets no arrival position, as there is no newly shown text to scroll.
  if (use_arrival && result.move.kind != MoveKind::Nothing) result.move.arrival = record.arrival;
  return result;
}

Move LinkFollowing::go_to(TextWindows windows, int window, int16_t index) {
  if (!document_.spaces.valid(index)) {
    missing();
    return {};
  }
  return go_to(windows, window, document_.spaces.record_at(index).identity());
}

Move LinkFollowing::go_to(TextWindows windows, int window, const SpaceIdentity& space) {
  SpaceStore& spaces = document_.spaces;
  // Emptying the history before show() lets ">next" on the same space start over with its first
  // child.
  if (document_.keywords.has_reset(space)) reading_.history.reset(false);
  // An index past the list is treated as no window, so the destination is activated or opened
  // instead of indexing out of range.
  if (window >= static_cast<int>(windows.size())) window = -1;

  if (window < 0 || document_.preferences.keep_open) {
    const int16_t index = spaces.index_of(space);
    if (index < 0) {
      missing();
      return {};
    }
    // The windows are compared with the destination itself, before any redirection, so an open
    // window comes forward without ">random" or ">next" being applied.
    for (std::size_t k = 0; k < windows.size(); ++k) {
      if (windows[k] == index) {
        reading_.history.add_visit(spaces, spaces.record_at(index), document_.now());
        return {MoveKind::Activate, static_cast<int>(k), index, 0, false};
      }
    }
    // Passing -1 asks for a new window even when one was given, which is how the old one stays
    // open.
    return show(windows, -1, index);
  }
  const int16_t index = spaces.index_of(space);
  if (index < 0) {
    missing();
    return {};
  }
  return show(windows, window, index);
}

int16_t arrival_redirect(Document& document, const History& history, int16_t index) {
  const SpaceStore& spaces = document.spaces;
  const SpaceIdentity identity = spaces.record_at(index).identity();
  const TreeNode& node = spaces.node_at(index);

  if (document.keywords.has_random(identity)) {
    const int64_t children = node.child_count;
    int16_t taken = -1;
    for (int draw = 0; draw < kRandomDraws; ++draw) {
      // Scales the draw to a child number in 64 bits: a draw of 16383 with 4 children gives 65532
      // / 32767 = 1, the second child. A draw of 32767 gives k equal to the number of children,
      // which the next line turns away.
      const int64_t k = int64_t{document.services().random()} * children / 32767;
      if (children <= 0 || k >= children) break;
      int16_t child = node.first_child;
      // Siblings are a linked chain, so child k is reached by stepping; the test for a negative
      // index stops at the end of a chain shorter than child_count.
      for (int64_t step = 0; step < k && child >= 0; ++step) child = spaces.node_at(child).next_sibling;
      if (!spaces.valid(child)) break;
      // Recorded before the recency test, so when all draws hit recent spaces the last one is
      // still used. If a later draw breaks off, the child of the draw before it stands.
      taken = child;
      if (!history.recently_visited(spaces.record_at(child).identity())) break;
    }
    // Without a usable child the space itself is shown. Returning here also means that ">random"
    // wins when a space has both keywords.
    return taken >= 0 ? taken : index;
  }
  if (document.keywords.has_next(identity)) {
    // No sibling chain can be longer than the number of spaces, so this bound ends the loop even
    // if the chain runs in a circle.
    int guard = spaces.count();
    for (int16_t child = node.first_child; spaces.valid(child) && guard-- > 0; child = spaces.node_at(child).next_sibling) {
      // Looks at the whole history, unlike ">random", which avoids only the last few visits. Once
      // all children have been visited, the space itself is shown.
      if (!history.visited(spaces.record_at(child).identity())) return child;
    }
  }
  return index;
}

int16_t LinkFollowing::redirect(int16_t index) const { return arrival_redirect(document_, reading_.history, index); }

Move LinkFollowing::show(TextWindows windows, int window, int16_t index) {
  SpaceStore& spaces = document_.spaces;
  // Redirection happens once; keywords on the chosen child are not applied in turn.
  index = redirect(index);
  const int16_t shown = window >= 0 ? windows[static_cast<std::size_t>(window)] : -1;
  // Checked after redirection, because a child may be the space already shown. Returning here adds
  // no visit.
  if (index == shown || spaces.is_root(index)) return {};
  const WritingSpace& record = spaces.record_at(index);
  reading_.history.add_visit(spaces, record, document_.now());
  Move move;
  move.kind = window < 0 ? MoveKind::Open : MoveKind::Show;
  move.window = window;
  move.space = index;
  // A space with neither text nor picture data opens for editing.
  move.editing = record.text_length <= 0 && record.picture_data_length <= 0;
  return move;
}

Move LinkFollowing::back(TextWindows windows, int window) {
  History& history = reading_.history;
  // The last entry is the space read now, so going back needs at least two.
  if (history.count() <= 1) return {};
  history.set_count(history.count() - 1);
  // Held by value because go_to may reset the history or write over its slots. From A, B, C the
  // count is now 2 and the target B; as B is already the last entry, showing it adds no second
  // one.
  const SpaceIdentity target = history.current()->identity();
  Move move = go_to(windows, window, target);
  if (document_.preferences.keep_open && history.count() > 0) history.set_count(history.count() - 1);
  return move;
}

Move LinkFollowing::structural(TextWindows windows, int window, StructuralMove kind) {
  if (window < 0 || window >= static_cast<int>(windows.size())) return {};
  const SpaceStore& spaces = document_.spaces;
  const int16_t index = windows[static_cast<std::size_t>(window)];
  if (!spaces.valid(index)) return {};
  const TreeNode& node = spaces.node_at(index);
  int16_t target = -1;
  switch (kind) {
    // A node that is its own parent has nowhere to go up to.
    case StructuralMove::Parent: target = node.parent == index ? -1 : node.parent; break;
    case StructuralMove::PreviousSibling: target = spaces.previous_sibling(index); break;
    case StructuralMove::NextSibling: target = node.next_sibling; break;
    case StructuralMove::FirstChild: target = node.first_child; break;
  }
  // Stops quietly at the edge of the tree; going on with -1 would raise the missing-space alert.
  if (!spaces.valid(target)) return {};
  return go_to(windows, window, target);
}

Move LinkFollowing::cover(TextWindows windows, int window) {
  const int16_t index = document_.spaces.cover_index();
  if (!document_.spaces.valid(index)) return {};
  return go_to(windows, window, index);
}

std::vector<HistoryRow> LinkFollowing::history_rows() const {
  std::vector<HistoryRow> rows;
  const History& history = reading_.history;
  for (int i = 0; i < history.count(); ++i) {
    const int16_t index = document_.spaces.index_of(history.entry(i).identity());
    // Entries whose space is gone are left out, so a row's position can differ from its entry
    // number. The row carries i for that reason, and visit_entry and rewind need that number.
    if (index >= 0) rows.push_back({i, index, document_.spaces.title_of(index)});
  }
  return rows;
}

Move LinkFollowing::visit_entry(TextWindows windows, int window, int entry) {
  if (entry < 0 || entry >= reading_.history.count()) return {};
  // Adds to the end and cuts nothing: choosing A from A, B, C gives A, B, C, A.
  return go_to(windows, window, reading_.history.entry(entry).identity());
}

Move LinkFollowing::rewind(TextWindows windows, int window, int entry) {
  if (entry < 0 || entry >= reading_.history.count()) return {};
  // The identity is taken before the cut, which drops the chosen entry too; the move then adds it
  // again. Rewinding A, B, C, D to entry 1 leaves A, and the visit makes it A, B.
  const SpaceIdentity target = reading_.history.entry(entry).identity();
  reading_.history.truncate(entry);
  return go_to(windows, window, target);
}

void LinkFollowing::clear_history() { reading_.history.reset(true); }

Move LinkFollowing::use_bookmark(TextWindows windows, int window, int slot) {
  const BookmarkUse use = reading_.bookmarks.use(document_.services(), document_.spaces, reading_.history, slot);
  if (!use.restored) return {};
  Move move;
  if (use.show) move = go_to(windows, window, *use.show);
  // Must come after the move, whose visit may have changed the count; the bookmark's own count has
  // the last word.
  reading_.history.set_count(use.kept_count);
  return move;
}

}  // namespace qm

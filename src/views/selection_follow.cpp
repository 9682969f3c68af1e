// Following from the selection: guards first, then the unguarded links, then the arrival
// keywords of the destination.
#include "views/selection_follow.h"

#include "navigation/guard.h"
#include "navigation/link_following.h"

namespace qm {

// The record names its destination by identity, which index_of turns into the index that space
// holds now; a negative answer is returned before arrival_redirect can see it.
int16_t follow_link_destination(Document& document, const Reading& reading, int16_t link) {
  LinkRecord record;
  if (document.links.read(link, &record, nullptr, nullptr) != LinkReadStatus::Done) return -1;
  const int16_t destination = document.spaces.index_of(record.destination());
  if (destination < 0) return -1;
  return arrival_redirect(document, reading.history, destination);
}

SelectionFollow follow_from_selection(Document& document, const Reading& reading, int16_t selected) {
  SelectionFollow result;
  if (!document.spaces.valid(selected)) return result;
  std::vector<int16_t> candidates;
  int16_t taken = -1;
  // Unguarded links are only set aside until the loop ends, so a guarded link that holds wins even
  // when it comes later: with an unguarded link first and a true guard second, the second is
  // taken.
  for (int16_t l : document.links.indexes_from(document.spaces.record_at(selected).identity())) {
    LinkRecord record;
    std::string guard;
    // An unreadable link is skipped, neither taken nor offered.
    if (document.links.read(l, &record, nullptr, &guard) != LinkReadStatus::Done) continue;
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
  // When the taken link leads nowhere, kind stays None and destination is -1.
  result.destination = follow_link_destination(document, reading, taken);
  if (result.destination >= 0) result.kind = SelectionFollow::Kind::Destination;
  return result;
}

}  // namespace qm

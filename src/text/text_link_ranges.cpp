/*
 * Turns the links leaving a space into sorted, disjoint stretches of text: the anchors are
 * gathered first, then one merge drops the empty ones, sorts the rest and joins them.
 */
#include "text/text_link_ranges.h"

#include <algorithm>

namespace qm {

std::vector<TextRange> merge_text_ranges(std::vector<TextRange> ranges) {
  std::erase_if(ranges, [](const TextRange& r) { return r.end <= r.start; });
  std::sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) { return a.start < b.start; });
  std::vector<TextRange> merged;
  for (const TextRange& range : ranges) {
    // After the sort only the last stretch can meet the next range. [0,5) and [5,8) give [0,8);
    // with [0,5) and [2,4) the max keeps the end at 5.
    if (!merged.empty() && range.start <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, range.end);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

std::vector<TextRange> text_link_ranges(const LinkTable& links, const SpaceIdentity& space) {
  std::vector<TextRange> ranges;
  for (int16_t index : links.indexes_from(space)) {
    LinkRecord record;
    if (links.read(index, &record, nullptr, nullptr) != LinkReadStatus::Done) continue;
    if (record.anchor_start < 0) continue;
    ranges.push_back({record.anchor_start, int32_t{record.anchor_start} + record.anchor_length});
  }
  return merge_text_ranges(std::move(ranges));
}

}  // namespace qm

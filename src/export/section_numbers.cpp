// One depth-first walk from the top space numbers every child list it reaches; a number is then
// read back along the lists that gave it, never along parent fields, which a damaged tree may
// not match.
#include "export/section_numbers.h"

namespace qm {

namespace {

uint32_t decimal_digits(int32_t value) {
  uint32_t digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

SectionNumbers::SectionNumbers(const SpaceStore& spaces)
    : spaces_(spaces),
      position_(static_cast<std::size_t>(spaces.count()), 0),
      numbered_in_(static_cast<std::size_t>(spaces.count()), -1),
      depth_(static_cast<std::size_t>(spaces.count()), 0),
      length_(static_cast<std::size_t>(spaces.count()), 0) {
  const int16_t root = spaces.root_index();
  if (!spaces.valid(root)) return;
  const int count = spaces.count();
  std::vector<bool> placed(static_cast<std::size_t>(count), false);
  placed[root] = true;
  std::vector<int16_t> pending{root};
  std::vector<int16_t> children;
  while (!pending.empty()) {
    const int16_t at = pending.back();
    pending.pop_back();
    in_order_.push_back(at);
    children.clear();
    int32_t position = 0;
    for (int16_t child = spaces.node_at(at).first_child; spaces.valid(child) && position < count;
         child = spaces.node_at(child).next_sibling) {
      if (placed[child]) break;
      placed[child] = true;
      position_[child] = ++position;
      numbered_in_[child] = at;
      depth_[child] = depth_[at] + 1;
      length_[child] = (at == root ? 0 : length_[at] + 1) + decimal_digits(position);
      children.push_back(child);
    }
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

bool SectionNumbers::numbered(int16_t index) const { return spaces_.valid(index) && position_[index] > 0; }

std::string SectionNumbers::of(int16_t index, std::size_t limit) const {
  if (!numbered(index) || length_[index] > limit) return {};
  // Written from the last position back; every list on the way was numbered before the one
  // below it, so the walk ends at the top space after depth steps.
  std::string number(length_[index], '.');
  std::size_t end = number.size();
  for (int16_t at = index; numbered(at); at = numbered_in_[at]) {
    for (int32_t value = position_[at]; value > 0; value /= 10) number[--end] = static_cast<char>('0' + value % 10);
    if (end > 0) --end;  // the "." before it
  }
  return number;
}

int SectionNumbers::depth(int16_t index) const { return spaces_.valid(index) ? depth_[index] : 0; }

}  // namespace qm

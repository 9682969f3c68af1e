// Editing a pane's copy of a writing space. Every operation is built from the self-inverse
// swaps of edit_model.h, recorded as they are made, so that the history can undo any of them
// without knowing what the operation was.
#include "text/edit_model.h"

#include <algorithm>
#include <cstdio>

#include "text/run_font.h"

namespace qm {

namespace {

constexpr TextColour kTextColours[kTextColourCount] = {{0, 0, 0},     {0, 0, 255},   {0, 160, 160}, {0, 180, 0},
                                                       {180, 0, 160}, {255, 0, 0},   {140, 140, 0}, {128, 128, 128}};

// A missing or non-positive size or font number keeps what the run has. Face bits are set before
// they are cleared, so a bit named in both masks ends up off.
StyleRun changed_run(StyleRun run, const StyleChange& change) {
  if (change.size && *change.size > 0) run.size = *change.size;
  if (change.font_number && *change.font_number > 0) run.font_number = *change.font_number;
  run.face = static_cast<uint8_t>((run.face | change.face_set) & ~change.face_clear);
  if (change.colour) set_run_colour(run, *change.colour);
  return run;
}

bool same_style(const StyleRun& a, const StyleRun& b) {
  StyleRun moved = b;
  moved.first_character = a.first_character;
  return a == moved;
}

bool same_colour(const StyleRun& a, const StyleRun& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Anchor arithmetic is done in 32 bits and cut back to the text when stored.
int16_t cut_to(int32_t value, int32_t low, int32_t high) {
  // std::clamp needs its bounds in order; if high falls below low, the inner max makes low win, so
  // cut_to(5, 0, -3) is 0. Both bounds must fit in 16 bits for the cast to keep the value.
  return static_cast<int16_t>(std::clamp(value, low, std::max(low, high)));
}

}  // namespace

TextColour text_colour(int index) { return kTextColours[std::clamp(index, 0, kTextColourCount - 1)]; }

void set_run_colour(StyleRun& run, int index) {
  if (index < 0 || index >= kTextColourCount) return;
  const TextColour colour = kTextColours[index];
  // Each channel goes in the high byte: 160 is stored as 40960. run_colour_index looks at the high
  // byte only, so the low byte plays no part in recognising a colour.
  run.red = static_cast<uint16_t>(colour.red << 8);
  run.green = static_cast<uint16_t>(colour.green << 8);
  run.blue = static_cast<uint16_t>(colour.blue << 8);
}

int run_colour_index(const StyleRun& run) {
  for (int i = 0; i < kTextColourCount; ++i) {
    if (run.red >> 8 == kTextColours[i].red && run.green >> 8 == kTextColours[i].green &&
        run.blue >> 8 == kTextColours[i].blue) {
      return i;
    }
  }
  return -1;
}

// runs_ must hold at least one run from the start, because run_index_at falls back to index 0 and
// its callers read that run without a check.
EditModel::EditModel() { runs_.push_back(StyleRun{}); }

// The pane is taken by value so that its pictures, data and title can be moved out. The selection
// is set last, because select clamps against the new text; pending swaps are dropped, as their
// positions refer to the text held before.
void EditModel::load(TextPaneState pane, const SpaceIdentity& space, const StyleRun& default_run) {
  const int32_t length = std::min(pane.length(), kMaxTextLength);
  text_.assign(pane.text.begin(), pane.text.begin() + length);
  runs_ = style_runs(pane.styles, default_run);
  // A damaged table may start late or go back: the first run covers the text's start and no
  // run starts before the one ahead of it.
  runs_.front().first_character = 0;
  // Starts of 0, 8 and 5 become 0, 8 and 8. The binary searches over runs_ depend on this order.
  for (std::size_t i = 1; i < runs_.size(); ++i) {
    runs_[i].first_character = std::max(runs_[i].first_character, runs_[i - 1].first_character);
  }
  pictures_ = std::move(pane.pictures);
  picture_data_ = std::move(pane.picture_data);
  // Each picture has its bitmap at the same index, and remove reads picture_data_ by picture
  // index, so a short list is filled up with empty entries and a long one is cut.
  picture_data_.resize(pictures_.size());
  space_ = space;
  title_ = std::move(pane.title);
  justification_ = pane.justification;
  selected_picture_ = -1;
  swaps_.clear();
  select(pane.selection_start, pane.selection_end);
}

std::vector<uint8_t> style_table_bytes(std::span<const StyleRun> runs) {
  std::vector<uint8_t> table(2 + runs.size() * kStyleRunSize, 0);
  // The count is stored high byte first, so a count of 300 is written as 1 and 44. Runs past
  // kMaxStyleRuns are left out, and the final resize takes their unused room off the end, so that
  // the size matches the count.
  const auto count = static_cast<uint16_t>(std::min(runs.size(), kMaxStyleRuns));
  table[0] = static_cast<uint8_t>(count >> 8);
  table[1] = static_cast<uint8_t>(count & 0xFF);
  for (std::size_t i = 0; i < count; ++i) write_style_run(table, static_cast<int>(i), runs[i]);
  table.resize(2 + std::size_t{count} * kStyleRunSize);
  return table;
}

TextPaneState EditModel::pane_state(bool editing) const {
  TextPaneState pane;
  pane.text.reserve(text_.size() + 1);
  pane.text.assign(text_.begin(), text_.end());
  pane.text.push_back(0);
  pane.styles = style_table_bytes(runs_);
  pane.pictures = pictures_;
  pane.picture_data = picture_data_;
  pane.title = title_;
  pane.selection_start = static_cast<int16_t>(selection_start_);
  pane.selection_end = static_cast<int16_t>(selection_end_);
  pane.justification = justification_;
  pane.editing = editing;
  return pane;
}

void EditModel::select(int32_t start, int32_t end) {
  // The ends may come in either order and lie outside the text: with 10 characters, select(12, 4)
  // gives 4 to 10.
  start = std::clamp(start, 0, length());
  end = std::clamp(end, 0, length());
  if (end < start) std::swap(start, end);
  selection_start_ = start;
  selection_end_ = end;
}

void EditModel::select_picture(int16_t picture) {
  selected_picture_ = picture >= 0 && static_cast<std::size_t>(picture) < pictures_.size() ? picture : int16_t{-1};
}

// With runs starting at 0, 5, 5 and 9, position 5 gives index 2, the later of the two, and
// position 4 gives index 0. Code that wants the first half of a typing-style pair must look at the
// index before.
std::size_t EditModel::run_index_at(int32_t position) const {
  // The last run whose start is not after the position.
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), position, [](int32_t p, const StyleRun& run) {
    return static_cast<int64_t>(p) < static_cast<int64_t>(run.first_character);
  });
  return after == runs_.begin() ? 0 : static_cast<std::size_t>(after - runs_.begin()) - 1;
}

// Runs at 0 and 5 give run 0 for position 5, since insert moves the second run on; runs at 0, 5
// and 5 give the middle one, which insert leaves in place. The two must agree. The reference
// points into runs_, so copy the run before a splice.
const StyleRun& EditModel::typing_style(int32_t position) const {
  const std::size_t at = run_index_at(position);
  // A typing-style pair at the position: the first of the two is what typing takes.
  if (at > 0 && runs_[at - 1].first_character == static_cast<uint32_t>(position)) return runs_[at - 1];
  if (runs_[at].first_character == static_cast<uint32_t>(position) && position > 0 && at > 0) {
    // A run starting here is moved by an insertion: the text typed takes the run before.
    return runs_[at - 1];
  }
  return runs_[at];
}

SelectionStyle EditModel::selection_style() const {
  SelectionStyle style;
  // At a caret: the style typed text would take, which is what a change there starts from.
  style.run = has_selection() ? runs_[run_index_at(selection_start_)] : typing_style(selection_start_);
  style.face_everywhere = style.run.face;
  if (!has_selection()) return style;
  // The run at the selection's start is the reference, and the later ones are compared with it. A
  // bold italic run followed by a bold one leaves bold in face_everywhere. A run starting exactly
  // at the selection's end is outside and does not count.
  for (std::size_t i = run_index_at(selection_start_) + 1;
       i < runs_.size() && static_cast<int64_t>(runs_[i].first_character) < selection_end_; ++i) {
    const StyleRun& run = runs_[i];
    style.mixed_font |= run.font_number != style.run.font_number;
    style.mixed_size |= run.size != style.run.size;
    style.mixed_colour |= !same_colour(run, style.run);
    style.face_everywhere &= run.face;
  }
  return style;
}

std::string EditModel::selected_text(std::size_t limit) const {
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(selection_end_ - selection_start_), limit);
  return std::string(reinterpret_cast<const char*>(text_.data()) + selection_start_, count);
}

// The swaps.

void EditModel::splice_text(Document&, int32_t at, int32_t count, std::vector<uint8_t> characters) {
  // The swap is built first, as it must save the characters about to go. Its count is that of the
  // new characters: replacing 3 characters at 4 by 5 others records place 4, count 5 and the 3 old
  // ones.
  edit_swap::TextSplice change{at, static_cast<int32_t>(characters.size()),
                               std::vector<uint8_t>(text_.begin() + at, text_.begin() + at + count)};
  text_.erase(text_.begin() + at, text_.begin() + at + count);
  text_.insert(text_.begin() + at, characters.begin(), characters.end());
  // The buffer follows the text: a long text cut short gives its memory back.
  if (text_.capacity() > 2 * text_.size() + 4096) text_.shrink_to_fit();
  swaps_.emplace_back(std::move(change));
}

void EditModel::splice_runs(Document&, std::size_t at, std::size_t count, std::vector<StyleRun> runs) {
  edit_swap::RunSplice change{at, runs.size(), std::vector<StyleRun>(runs_.begin() + static_cast<std::ptrdiff_t>(at),
                                                                     runs_.begin() +
                                                                         static_cast<std::ptrdiff_t>(at + count))};
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(at), runs_.begin() + static_cast<std::ptrdiff_t>(at + count));
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(at), runs.begin(), runs.end());
  swaps_.emplace_back(std::move(change));
}

void EditModel::shift_runs(Document&, std::size_t from, int32_t delta) {
  if (delta == 0 || from >= runs_.size()) return;
  for (std::size_t i = from; i < runs_.size(); ++i) {
    runs_[i].first_character = static_cast<uint32_t>(static_cast<int64_t>(runs_[i].first_character) + delta);
  }
  swaps_.emplace_back(edit_swap::RunShift{from, -delta});
}

void EditModel::set_pictures(Document&, std::vector<PictureEntry> pictures,
                             std::optional<std::vector<std::vector<uint8_t>>> data, int16_t selected) {
  // The old entries are moved into the swap, not copied. Bitmaps go in only when the caller gives
  // a new list of them, so moving or resizing a picture does not make the history hold the picture
  // data.
  edit_swap::Pictures change{std::move(pictures_), std::nullopt, selected_picture_};
  pictures_ = std::move(pictures);
  if (data) {
    change.other_data = std::move(picture_data_);
    picture_data_ = std::move(*data);
  }
  selected_picture_ = selected;
  swaps_.emplace_back(std::move(change));
}

void EditModel::write_anchor(Document& document, int16_t index, const LinkRecord& before, const LinkRecord& after) {
  // Unchanged anchors and failed writes leave no swap, so undo puts back only what was really
  // written.
  if (before == after) return;
  if (!document.links.write_record(index, after)) return;
  swaps_.emplace_back(edit_swap::LinkAnchor{index, after, before});
}

void EditModel::remove_link(Document& document, int16_t index) {
  // Record, path and guard are read before the removal, while the table still has them. The false
  // marks the link as absent, which is how things stand once this swap is recorded.
  edit_swap::LinkPresence held{index, false, {}, {}, {}};
  if (document.links.read(index, &held.record, &held.path, &held.guard) != LinkReadStatus::Done) return;
  if (!document.links.remove(index)) return;
  // The link is held by the history, so that undoing the deletion brings it back.
  swaps_.emplace_back(std::move(held));
}

namespace {

// The link whose record is `record`, looked for first at `index` (the history's links may
// have moved when other links were made or deleted meanwhile); -1 when it is gone.
int16_t find_link(const LinkTable& links, int16_t index, const LinkRecord& record) {
  LinkRecord at;
  if (links.read(index, &at, nullptr, nullptr) == LinkReadStatus::Done && at == record) return index;
  for (int16_t i = 0; i < links.count(); ++i) {
    if (links.read(i, &at, nullptr, nullptr) == LinkReadStatus::Done && at == record) return i;
  }
  return -1;
}

}  // namespace

void EditModel::swap(Document& document, EditSwap& change) {
  // A branch that goes through applies the change and turns the swap into its own inverse, so one
  // object serves undo and redo. A text swap with count 5 and 3 old characters takes the 5 out,
  // puts the 3 back, and then holds count 3 and the 5.
  std::visit(
      [&](auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, edit_swap::TextSplice>) {
          std::vector<uint8_t> taken(text_.begin() + c.at, text_.begin() + c.at + c.count);
          text_.erase(text_.begin() + c.at, text_.begin() + c.at + c.count);
          text_.insert(text_.begin() + c.at, c.other.begin(), c.other.end());
          c.count = static_cast<int32_t>(c.other.size());
          c.other = std::move(taken);
        } else if constexpr (std::is_same_v<T, edit_swap::RunSplice>) {
          const auto at = static_cast<std::ptrdiff_t>(c.at);
          std::vector<StyleRun> taken(runs_.begin() + at, runs_.begin() + at + static_cast<std::ptrdiff_t>(c.count));
          runs_.erase(runs_.begin() + at, runs_.begin() + at + static_cast<std::ptrdiff_t>(c.count));
          runs_.insert(runs_.begin() + at, c.other.begin(), c.other.end());
          c.count = c.other.size();
          c.other = std::move(taken);
        } else if constexpr (std::is_same_v<T, edit_swap::RunShift>) {
          for (std::size_t i = c.from; i < runs_.size(); ++i) {
            runs_[i].first_character = static_cast<uint32_t>(static_cast<int64_t>(runs_[i].first_character) + c.delta);
          }
          c.delta = -c.delta;
        } else if constexpr (std::is_same_v<T, edit_swap::Pictures>) {
          std::swap(pictures_, c.other);
          if (c.other_data) std::swap(picture_data_, *c.other_data);
          std::swap(selected_picture_, c.other_selected);
        } else if constexpr (std::is_same_v<T, edit_swap::LinkAnchor>) {
          const int16_t index = find_link(document.links, c.index, c.current);
          if (index < 0) return;
          document.links.write_record(index, c.other);
          c.index = index;
          std::swap(c.current, c.other);
        } else if constexpr (std::is_same_v<T, edit_swap::LinkPresence>) {
          if (c.present) {
            const int16_t index = find_link(document.links, c.index, c.record);
            if (index < 0) return;
            document.links.remove(index);
            c.index = index;
            c.present = false;
          } else {
            // Back where it stood: appended, then moved up to its place.
            if (!document.links.append(c.record, c.guard, c.path)) return;
            // A link that stood at 2 and is appended at 5 changes places with 4, 3 and 2 in turn,
            // so the others keep their order. If the table has become shorter, the link stays at
            // its end.
            int16_t at = static_cast<int16_t>(document.links.count() - 1);
            const int16_t place = std::clamp<int16_t>(c.index, 0, at);
            for (; at > place; --at) document.links.swap(at, static_cast<int16_t>(at - 1));
            c.index = place;
            c.present = true;
          }
        }
      },
      change);
}

std::vector<EditSwap> EditModel::take_swaps() { return std::exchange(swaps_, {}); }

void EditModel::apply_swaps(Document& document, std::vector<EditSwap>& swaps, bool backwards) {
  if (backwards) {
    // A swap's positions hold only for the state right after it was made, so undo must start with
    // the last. Nothing new is recorded: the swaps passed in are turned round in place.
    for (auto it = swaps.rbegin(); it != swaps.rend(); ++it) swap(document, *it);
  } else {
    for (EditSwap& change : swaps) swap(document, change);
  }
  selected_picture_ = selected_picture_ < static_cast<int16_t>(pictures_.size()) ? selected_picture_ : int16_t{-1};
  select(selection_start_, selection_end_);
  document.context.notifier.mark_changed();
}

// The anchors of the document's links in this space.

void EditModel::update_anchors_for_insert(Document& document, int32_t p, int32_t count, bool extend) {
  // insert calls this after the text has grown, so length is the new one, while the anchors and p
  // still refer to the old text.
  const int32_t length = this->length();
  for (int16_t index : document.links.indexes_from(space_)) {
    LinkRecord record;
    if (document.links.read(index, &record, nullptr, nullptr) != LinkReadStatus::Done) continue;
    if (record.anchor_start < 0) continue;
    LinkRecord moved = record;
    const int32_t start = record.anchor_start;
    const int32_t end = start + std::max<int32_t>(0, record.anchor_length);
    // Take an anchor from 4 to 9 and 3 characters put in. At 2 they move it to 7 to 12; at 4 or 6
    // they make it grow to 4 to 12; at 9 they leave it alone unless extend is set.
    if (start > p) {
      moved.anchor_start = cut_to(start + count, 0, length);
    } else if (p < end || (p == end && extend)) {
      moved.anchor_length = cut_to(end + count - start, 0, length - start);
    }
    write_anchor(document, index, record, moved);
  }
  for (int16_t index : document.links.indexes_to(space_)) {
    LinkRecord record;
    if (document.links.read(index, &record, nullptr, nullptr) != LinkReadStatus::Done) continue;
    // An arrival at the insertion point stays, ahead of the new characters; one of 0 or less is
    // not moved at all.
    if (record.arrival <= 0 || record.arrival <= p) continue;
    LinkRecord moved = record;
    moved.arrival = cut_to(record.arrival + count, 0, length);
    write_anchor(document, index, record, moved);
  }
}

void EditModel::update_anchors_for_delete(Document& document, int32_t a, int32_t b) {
  const int32_t removed = b - a;
  const int32_t length = this->length();
  std::vector<int16_t> gone;
  for (int16_t index : document.links.indexes_from(space_)) {
    LinkRecord record;
    if (document.links.read(index, &record, nullptr, nullptr) != LinkReadStatus::Done) continue;
    if (record.anchor_start < 0) continue;
    const int32_t start = record.anchor_start;
    const int32_t end = start + std::max<int32_t>(0, record.anchor_length);
    // A zero-length anchor (a picture's link) goes only when its character does.
    if (start >= a && end <= b && start < b) {
      // With 4 to 8 deleted, an anchor from 5 to 7 goes, and so does a zero-length one at 4, while
      // a zero-length one at 8 stays and moves to 4. The indexes are only collected here, as a
      // removal would upset the loop.
      gone.push_back(index);
      continue;
    }
    int32_t new_start = start;
    int32_t new_end = end;
    // With 4 to 8 deleted, 10 to 12 becomes 6 to 8, 2 to 10 becomes 2 to 6, 2 to 6 becomes 2 to 4,
    // and 6 to 11 becomes 4 to 7. The test for an anchor around the whole range must come before
    // the two for a partial overlap, one of which it would also meet.
    if (start >= b) {
      new_start = start - removed;
      new_end = end - removed;
    } else if (start <= a && end >= b) {
      new_end = end - removed;
    } else if (start < a && end > a) {
      new_end = a;
    } else if (start >= a && start < b) {
      new_start = a;
      new_end = end - removed;
    }
    LinkRecord moved = record;
    moved.anchor_start = cut_to(new_start, 0, length);
    moved.anchor_length = cut_to(new_end - new_start, 0, length - moved.anchor_start);
    write_anchor(document, index, record, moved);
  }
  for (int16_t index : document.links.indexes_to(space_)) {
    LinkRecord record;
    if (document.links.read(index, &record, nullptr, nullptr) != LinkReadStatus::Done) continue;
    if (record.arrival <= 0 || record.arrival < a) continue;
    LinkRecord moved = record;
    // An arrival inside the deleted range falls back to its start. With 4 to 8 deleted, 6 becomes
    // 4 and 10 becomes 6.
    moved.arrival = cut_to(record.arrival >= b ? record.arrival - removed : a, 0, length);
    write_anchor(document, index, record, moved);
  }
  // From the last to the first, so that the indexes still to go stay where they are.
  std::sort(gone.begin(), gone.end(), std::greater<>());
  for (int16_t index : gone) remove_link(document, index);
}

// The operations.

EditResult EditModel::insert(Document& document, int32_t position, std::span<const uint8_t> characters,
                             const PastedStyles* paste, bool extend_anchors) {
  const auto count = static_cast<int32_t>(std::min<std::size_t>(characters.size(), INT32_MAX));
  if (position < 0 || position > length() || count <= 0) return {};
  // This limit and the one on runs are checked before the first splice, so a refused insertion
  // leaves text, runs and swaps untouched.
  if (static_cast<int64_t>(length()) + count > kMaxTextLength) {
    document.services().beep();
    return {};
  }
  std::vector<StyleRun> pasted_runs;
  if (paste != nullptr) {
    for (const StyleRun& run : paste->runs) {
      // A run that starts past the inserted characters would style text that was not pasted. The
      // others move with the paste: at position 10, a run starting at 3 goes to 13.
      if (static_cast<int64_t>(run.first_character) >= count) continue;
      StyleRun moved = run;
      moved.first_character = static_cast<uint32_t>(position) + run.first_character;
      pasted_runs.push_back(moved);
    }
  }
  // The extra one is for the closing run that may be needed after the pasted text.
  if (runs_.size() + pasted_runs.size() + 1 > kMaxStyleRuns) {
    document.services().beep();
    return {};
  }
  // This is a copy, taken before the runs move: the text after a paste returns to it, and the
  // splices below would invalidate a reference.
  const StyleRun remembered = typing_style(position);

  splice_text(document, position, 0, std::vector<uint8_t>(characters.begin(), characters.begin() + count));

  // Runs from the first starting at or after the position move on; a run at the position
  // stays when it is the text's first run or the typing-style half of a pair (it now covers the
  // inserted text).
  std::size_t from = static_cast<std::size_t>(
      std::lower_bound(runs_.begin(), runs_.end(), static_cast<uint32_t>(position),
                       [](const StyleRun& run, uint32_t p) { return run.first_character < p; }) -
      runs_.begin());
  // Inserting 3 characters at 5 with runs at 0 and 5 moves the second to 8, so run 0 covers the
  // new text. With a pair at 5 only its second half moves to 8. Moving the first run would leave
  // the text's start without a style.
  if (from < runs_.size() && runs_[from].first_character == static_cast<uint32_t>(position)) {
    const bool pair = from + 1 < runs_.size() && runs_[from + 1].first_character == static_cast<uint32_t>(position);
    if (from == 0 || pair) ++from;
  }
  shift_runs(document, from, count);

  if (paste != nullptr) {
    for (const StyleRun& run : pasted_runs) {
      const std::size_t at = run_index_at(static_cast<int32_t>(run.first_character));
      // A run already at that start is replaced, as two on one place would read as a typing-style
      // pair.
      if (runs_[at].first_character == run.first_character) {
        splice_runs(document, at, 1, {run});
      } else {
        splice_runs(document, at + 1, 0, {run});
      }
    }
    const uint32_t after = static_cast<uint32_t>(position + count);
    const std::size_t at = run_index_at(position + count);
    // Without a run here the text after the paste would take on the last pasted style. Pasting 4
    // characters with one run at 6 into a text with one run gives runs at 0, 6 and 10, the last in
    // the old style.
    if (runs_[at].first_character != after && !pasted_runs.empty()) {
      StyleRun back = remembered;
      back.first_character = after;
      splice_runs(document, at + 1, 0, {back});
    }
  }

  bool pictures_move = false;
  for (const PictureEntry& picture : pictures_) pictures_move |= picture.anchor >= position;
  const bool pasted_pictures = paste != nullptr && !paste->pictures.empty();
  if (pictures_move || pasted_pictures) {
    std::vector<PictureEntry> pictures = pictures_;
    for (PictureEntry& picture : pictures) {
      if (picture.anchor >= position) picture.anchor = cut_to(picture.anchor + count, 0, length());
    }
    std::optional<std::vector<std::vector<uint8_t>>> data;
    if (pasted_pictures) {
      data = picture_data_;
      for (std::size_t i = 0; i < paste->pictures.size(); ++i) {
        PictureEntry entry = paste->pictures[i];
        entry.anchor = cut_to(position + entry.anchor, 0, length());
        // Anchors stay in ascending order, and a pasted picture goes behind those already on its
        // character.
        const auto at = std::upper_bound(pictures.begin(), pictures.end(), entry.anchor,
                                         [](int16_t anchor, const PictureEntry& p) { return anchor < p.anchor; });
        // The index is worked out before the insertion, which invalidates the iterator, and puts
        // the bitmap at its entry's place. A picture without data gets an empty one, so that the
        // two lists keep matching.
        const auto k = at - pictures.begin();
        pictures.insert(at, entry);
        data->insert(data->begin() + k, i < paste->picture_data.size() ? paste->picture_data[i] : std::vector<uint8_t>{});
      }
    }
    set_pictures(document, std::move(pictures), std::move(data), -1);
  }

  update_anchors_for_insert(document, position, count, extend_anchors);
  select(position + count, position + count);
  document.context.notifier.mark_changed();
  return {true, position};
}

EditResult EditModel::remove(Document& document, int32_t start, int32_t end) {
  if (start < 0 || start >= end || start > length()) return {};
  end = std::min(end, length());
  if (start >= end) return {};
  const int32_t removed = end - start;
  splice_text(document, start, removed, {});

  // Runs starting inside the range collapse on start; of runs meeting on one character only
  // the last remains (a run starting at end, moved down, wins over those inside).
  const auto first_at_or_after = [this](int32_t p) {
    return static_cast<std::size_t>(std::lower_bound(runs_.begin(), runs_.end(), static_cast<uint32_t>(p),
                                                     [](const StyleRun& run, uint32_t q) { return run.first_character < q; }) -
                                    runs_.begin());
  };
  // Run starts still count in the old text here, so the runs from k up to, not including, m are
  // those that begin inside the deleted range.
  const std::size_t k = first_at_or_after(start);
  const std::size_t m = first_at_or_after(end);
  if (m > k) {
    const bool end_run_lands_here = m < runs_.size() && runs_[m].first_character == static_cast<uint32_t>(end);
    std::vector<StyleRun> kept;
    // Take runs at 0, 4, 6 and 12 with 3 to 8 deleted: the one at 6 moves to 3, because it styles
    // the text from 8 on, the one at 4 goes, and 12 becomes 7. Had a run started at 8, both inner
    // ones would go and it would land on 3.
    if (!end_run_lands_here) {
      StyleRun last = runs_[m - 1];
      last.first_character = static_cast<uint32_t>(start);
      kept.push_back(last);
    }
    splice_runs(document, k, m - k, std::move(kept));
  }
  // The index is looked up again, as the splice may have changed how many runs stand before it.
  shift_runs(document, first_at_or_after(end), -removed);

  bool pictures_change = false;
  for (const PictureEntry& picture : pictures_) pictures_change |= picture.anchor >= start;
  if (pictures_change) {
    std::vector<PictureEntry> pictures;
    std::vector<std::vector<uint8_t>> data;
    bool data_changes = false;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
      PictureEntry picture = pictures_[i];
      if (picture.anchor >= start && picture.anchor < end) {
        data_changes = true;
        continue;
      }
      if (picture.anchor >= end) picture.anchor = static_cast<int16_t>(picture.anchor - removed);
      pictures.push_back(picture);
      data.push_back(picture_data_[i]);
    }
    // When no picture went, the indexes and bitmaps are as before: the swap carries no data and
    // the selected picture stays selected.
    set_pictures(document, std::move(pictures), data_changes ? std::optional(std::move(data)) : std::nullopt,
                 data_changes ? int16_t{-1} : selected_picture_);
  }

  update_anchors_for_delete(document, start, end);
  select(start, start);
  document.context.notifier.mark_changed();
  return {true, start};
}

EditResult EditModel::replace_selection(Document& document, std::span<const uint8_t> characters, bool extend_anchors,
                                        const PastedStyles* paste) {
  const int32_t start = selection_start_;
  const int32_t end = selection_end_;
  // The total is checked before anything is removed, so characters that would make the text too
  // long do not cost the user the selection.
  if (static_cast<int64_t>(length()) - (end - start) + static_cast<int64_t>(characters.size()) > kMaxTextLength) {
    document.services().beep();
    return {};
  }
  EditResult result;
  if (end > start) result = remove(document, start, end);
  // An insertion that does nothing leaves the result of the removal standing, so replacing with no
  // characters counts as a deletion.
  if (EditResult inserted = insert(document, start, characters, paste, extend_anchors)) result = inserted;
  result.from = start;
  return result;
}

EditResult EditModel::apply_style(Document& document, const StyleChange& change) {
  const int32_t s = selection_start_;
  const int32_t e = selection_end_;
  const auto start = static_cast<uint32_t>(s);
  if (s == e) {
    // At the caret: a typing-style pair, the changed run and then the run the text after the
    // caret keeps. A pair already here is changed again, never piled up.
    const std::size_t in_effect = run_index_at(s);
    const bool pair = in_effect > 0 && runs_[in_effect - 1].first_character == start;
    // Setting bold at 5 in a plain text with one run gives runs at 0, 5 and 5: bold, then the old
    // style. Taking bold off again finds the pair, sees that the typed style equals run 0, and
    // leaves runs at 0 and 5.
    StyleRun typed = changed_run(typing_style(s), change);
    typed.first_character = start;
    StyleRun after = runs_[in_effect];
    const bool after_starts_here = after.first_character == start;
    after.first_character = start;
    const std::size_t from = pair ? in_effect - 1 : (after_starts_here ? in_effect : in_effect + 1);
    const std::size_t count = pair ? 2 : (after_starts_here ? 1 : 0);
    // What typing at the caret takes when no pair stands there: the pair is needed only when
    // the changed style differs from it.
    const StyleRun& natural = after_starts_here && from > 0 ? runs_[from - 1] : runs_[in_effect];
    std::vector<StyleRun> placed;
    if (!same_style(typed, natural)) placed.push_back(typed);
    // A run that already started here must stay even when no typed run is needed, since it styles
    // the text after the caret.
    if (after_starts_here || !placed.empty()) placed.push_back(after);
    if (count == 0 && placed.empty()) return {};
    if (runs_.size() - count + placed.size() > kMaxStyleRuns) {
      document.services().beep();
      return {};
    }
    splice_runs(document, from, count, std::move(placed));
    document.context.notifier.mark_changed();
    return {true, s};
  }

  const std::size_t at_s = run_index_at(s);
  const std::size_t at_e = run_index_at(e);
  // A selection of 2 to 6 over runs at 0, 4 and 10 ends with runs at 0, 2, 4, 6 and 10: 2 is run 0
  // changed, 4 is changed in place, and 6 is the run from 4 as it was, so the text behind keeps
  // its look.
  StyleRun first = changed_run(runs_[at_s], change);
  first.first_character = start;
  StyleRun tail = runs_[at_e];
  tail.first_character = static_cast<uint32_t>(e);
  // Runs starting at s and at e are replaced; those strictly between get the change.
  const auto from = static_cast<std::size_t>(
      std::lower_bound(runs_.begin(), runs_.end(), start,
                       [](const StyleRun& run, uint32_t p) { return run.first_character < p; }) -
      runs_.begin());
  std::size_t to = at_e + 1;  // one past the last run starting before or at e
  std::vector<StyleRun> placed{first};
  for (std::size_t i = from; i < to; ++i) {
    const StyleRun& run = runs_[i];
    if (run.first_character > start && static_cast<int64_t>(run.first_character) < e) {
      placed.push_back(changed_run(run, change));
    }
  }
  // Nothing follows a selection that reaches the text's end: typing there goes on in the new
  // style.
  if (e < length()) placed.push_back(tail);
  if (runs_.size() - (to - from) + placed.size() > kMaxStyleRuns) {
    document.services().beep();
    return {};
  }
  splice_runs(document, from, to - from, std::move(placed));
  document.context.notifier.mark_changed();
  return {true, s};
}

EditResult EditModel::toggle_face(Document& document, uint8_t bit) {
  // The style at the selection's start, or the typing style at a caret, decides the direction; a
  // selection that starts bold and goes on plain therefore loses bold throughout.
  const bool on = (selection_style().run.face & bit) != 0;
  StyleChange change;
  (on ? change.face_clear : change.face_set) = bit;
  return apply_style(document, change);
}

EditResult EditModel::move_picture(Document& document, int16_t picture, int32_t dx) {
  if (picture < 0 || static_cast<std::size_t>(picture) >= pictures_.size() || dx == 0) return {};
  std::vector<PictureEntry> pictures = pictures_;
  PictureEntry& entry = pictures[static_cast<std::size_t>(picture)];
  entry.display.left = cut_to(entry.display.left + dx, INT16_MIN, INT16_MAX);
  entry.display.right = cut_to(entry.display.right + dx, INT16_MIN, INT16_MAX);
  // The anchor is read out before the call below, because entry refers into the vector that is
  // moved away. Only the display rectangle changes; the picture stays on its character.
  const int32_t anchor = entry.anchor;
  set_pictures(document, std::move(pictures), std::nullopt, picture);
  document.context.notifier.mark_changed();
  return {true, anchor};
}

EditResult EditModel::resize_picture(Document& document, int16_t picture, int32_t width, int32_t height) {
  if (picture < 0 || static_cast<std::size_t>(picture) >= pictures_.size()) return {};
  std::vector<PictureEntry> pictures = pictures_;
  PictureEntry& entry = pictures[static_cast<std::size_t>(picture)];
  // Left and top stay put, and a width or height under 1 counts as 1: with left at 20, a width of
  // 0 gives right 21.
  const int16_t right = cut_to(entry.display.left + std::max(1, width), INT16_MIN, INT16_MAX);
  const int16_t bottom = cut_to(entry.display.top + std::max(1, height), INT16_MIN, INT16_MAX);
  if (right == entry.display.right && bottom == entry.display.bottom) return {};
  entry.display.right = right;
  entry.display.bottom = bottom;
  const int32_t anchor = entry.anchor;
  set_pictures(document, std::move(pictures), std::nullopt, picture);
  document.context.notifier.mark_changed();
  return {true, anchor};
}

std::string EditModel::dump() const {
  std::string out = "\"";
  for (uint8_t c : text_) out += c == '\r' ? std::string("\\r") : std::string(1, static_cast<char>(c));
  out += "\"";
  for (const StyleRun& run : runs_) {
    char line[96];
    // A run at 0 with font 3, size 12, bold and black is written as "@0 f3 s12 b-- c0"; a colour
    // outside the table shows as c-1.
    std::snprintf(line, sizeof line, " @%u f%d s%d %s%s%s c%d", run.first_character, run.font_number, run.size,
                  run.face & kFaceBold ? "b" : "-", run.face & kFaceItalic ? "i" : "-",
                  run.face & kFaceUnderline ? "u" : "-", run_colour_index(run));
    out += line;
  }
  for (const PictureEntry& picture : pictures_) {
    char line[64];
    std::snprintf(line, sizeof line, " pic@%d %d..%d", picture.anchor, picture.display.left, picture.display.right);
    out += line;
  }
  return out;
}

}  // namespace qm

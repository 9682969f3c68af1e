// Find over the whole document. The query is read twice at most: once against texts and
// titles in the stored set (read through the stored-to-display map, upper-casing too when
// case is ignored) and once against texts already in the display set (margin notes and the
// root's title, which is the document's). Keyword and note lookups are turned into tables by
// space index before the loop, so the loop itself allocates nothing but the matches.
#include "navigation/find.h"

#include <algorithm>
#include <mutex>
#include <span>
#include <thread>
#include <utility>

#include "files/work_slices.h"
#include "navigation/query.h"
#include "text/text_hit_test.h"

namespace qm {

namespace {

std::span<const uint8_t> stored_text(const MemoryPool& pool, const WritingSpace& record) {
  if (record.text == 0 || record.text_length <= 0) return {};
  std::span<const uint8_t> bytes = pool.bytes(record.text);
  return bytes.first(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(record.text_length)));
}

std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// For each space index, whether it carries the keyword.
std::vector<bool> keyword_carriers(const Document& document, int16_t keyword) {
  std::vector<bool> carries(static_cast<std::size_t>(document.spaces.count()), false);
  for (const SpaceIdentity& space : document.keywords.assignments(keyword)) {
    const int16_t index = document.spaces.index_of(space);
    if (index >= 0) carries[static_cast<std::size_t>(index)] = true;
  }
  return carries;
}

// For each space index, its note (the first entry in use with its identity), or null.
std::vector<const MarginNote*> notes_by_index(const Document& document, const MarginNoteTable& notes) {
  std::vector<const MarginNote*> by_index(static_cast<std::size_t>(document.spaces.count()), nullptr);
  const IdentityLookup spaces(document.spaces);  // a reading may hold a note for every space
  for (const MarginNote& note : notes.entries()) {
    if (note.in_use == 0) continue;
    const int16_t index = spaces.find(note.space);
    if (index >= 0 && by_index[static_cast<std::size_t>(index)] == nullptr) {
      by_index[static_cast<std::size_t>(index)] = &note;
    }
  }
  return by_index;
}

}  // namespace

std::optional<std::vector<FindMatch>> find_text(const Document& document, const MarginNoteTable* notes,
                                                const FindOptions& options, const FindMeter* meter) {
  if (options.query.empty() && options.keyword == -1) return std::nullopt;

  const std::string query = options.ignore_case ? display_upper(options.query) : options.query;
  const Query stored_query(query, options.ignore_case ? stored_to_display_upper_map() : stored_to_display_map());
  const Query display_query(query, options.ignore_case ? display_upper_map() : identity_map());

  const SpaceStore& spaces = document.spaces;
  const int16_t count = spaces.count();
  const bool any_keyword = options.keyword == -1;
  std::vector<bool> carries;
  if (!any_keyword) carries = keyword_carriers(document, options.keyword);
  std::vector<const MarginNote*> note_of;
  const bool search_notes = options.search_margin_notes && notes != nullptr && !query.empty();
  if (search_notes) note_of = notes_by_index(document, *notes);
  const int16_t root = spaces.root_index();

  if (meter && meter->range) meter->range(count);
  // The spaces are searched in slices on several threads (the search only reads); each slice
  // keeps its matches in index order, and the slices are joined in order. The meter is moved
  // by the calling thread alone, over the slices it searches itself.
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex joined;
  std::vector<std::pair<std::size_t, std::vector<FindMatch>>> slices;
  work_in_slices(static_cast<std::size_t>(count), [&](std::size_t first, std::size_t last) {
    const bool moves_meter = meter && meter->position && std::this_thread::get_id() == caller;
    std::vector<FindMatch> matches;
    for (auto i = static_cast<int16_t>(first); i < static_cast<int16_t>(last); ++i) {
      if (moves_meter && i % 16 == 0) meter->position(i);
      if (!any_keyword && !carries[static_cast<std::size_t>(i)]) continue;
      bool matched = query.empty();
      if (!matched) {
        const WritingSpace& record = spaces.record_at(i);
        // A space without text is still tested on its title and its note: an empty space
        // whose title matches is found with Search titles on.
        const std::span<const uint8_t> text = stored_text(document.pool, record);
        matched = !text.empty() && stored_query.evaluate(text).value;
        if (!matched && options.search_titles) {
          matched = i == root ? display_query.evaluate(spaces.title_of(i)).value
                              : stored_query.evaluate(bytes_of(record.title.view())).value;
        }
        if (!matched && search_notes) {
          const MarginNote* note = note_of[static_cast<std::size_t>(i)];
          matched = note != nullptr && display_query.evaluate(note->text).value;
        }
      }
      if (matched) matches.push_back({i, spaces.title_of(i)});
    }
    const std::lock_guard<std::mutex> lock(joined);
    slices.emplace_back(first, std::move(matches));
  });
  std::sort(slices.begin(), slices.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FindMatch> matches;
  for (auto& slice : slices) matches.insert(matches.end(), slice.second.begin(), slice.second.end());
  if (meter && meter->position) meter->position(0);
  return matches;
}

std::optional<FindHit> find_in_space(const Document& document, int16_t index, std::string_view query,
                                     bool ignore_case) {
  if (!document.spaces.valid(index)) return std::nullopt;
  const std::string compared = ignore_case ? display_upper(query) : std::string(query);
  const Query parsed(compared, ignore_case ? stored_to_display_upper_map() : stored_to_display_map());
  const std::span<const uint8_t> text = stored_text(document.pool, document.spaces.record_at(index));
  if (text.empty()) return std::nullopt;
  const QueryMatch found = parsed.match(text);
  if (!found.value || found.hit < 0) return std::nullopt;
  // The term that was found, never past the text's end.
  const int32_t end = std::min<int32_t>(found.hit + found.length, static_cast<int32_t>(text.size()));
  return FindHit{found.hit, end};
}

std::optional<PaneRect> hit_frame_rect(const TextLayout& layout, int first_visible, const FindHit& hit) {
  const int32_t start = std::clamp<int32_t>(hit.start, 0, layout.text_length());
  const int32_t end = std::clamp<int32_t>(hit.end, start, layout.text_length());
  if (end <= start) return std::nullopt;
  const int line = layout.line_of_position(start);
  const int32_t last = std::min(end, layout.line_end(line)) - 1;
  const TextPoint from = position_to_point(layout, first_visible, start, CharacterSide::Before);
  const TextPoint to = position_to_point(layout, first_visible, std::max(last, start), CharacterSide::After);
  const int32_t bottom = layout.area().rect.top + from.bottom;
  return PaneRect{from.x, bottom - from.height, std::max(to.x, from.x + 1), bottom};
}

}  // namespace qm

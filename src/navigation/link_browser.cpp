// Rows and actions of the link browser and link editor. The rows list the links leaving one
// space through the link table's source index, so filling the browser of a space costs time in
// proportion to that space's links, not to the whole table.
#include "navigation/link_browser.h"

#include <algorithm>

#include "navigation/guard.h"
#include "navigation/query.h"
#include "store/character_sets.h"

namespace qm {

namespace {

// printf's "%-W.Ws": cut to width characters, then padded with spaces to width.
void append_field(std::string& out, std::string_view text, std::size_t width) {
  // substr stops at the end of a short text, so the padding below cannot go negative: "ab" in a
  // field of 26 gets 24 spaces.
  const std::string_view cut = text.substr(0, width);
  out += cut;
  out.append(width - cut.size(), ' ');
}

constexpr std::string_view kOutOfMemoryTitle = "Link";
constexpr std::string_view kOutOfMemoryText = "Out of memory.";

}  // namespace

std::string link_row_text(char kind_mark, bool guard_holds, std::string_view path, std::string_view title,
                          std::string_view guard) {
  std::string out;
  // Two marks, three tabs and the fields of 26, 26 and 32 make 89 characters, the exact length of
  // each row.
  out.reserve(2 + 3 + 26 + 26 + 32);
  out += kind_mark;
  out += guard_holds ? '>' : ' ';
  out += '\t';
  append_field(out, path, 26);
  out += '\t';
  append_field(out, title, 26);
  out += '\t';
  append_field(out, guard, 32);
  return out;
}

std::vector<LinkRow> link_browser_rows(const Document& document, int16_t source_index,
                                       const std::vector<uint8_t>* marks, const GuardHoldsForAny& guard_holds) {
  std::vector<LinkRow> rows;
  const std::optional<WritingSpace> source = document.spaces.space(source_index);
  if (!source) return rows;
  const CharacterSets& sets = CharacterSets::standard();
  for (int16_t link : document.links.indexes_from(source->identity())) {
    // The limit counts rows made, not links looked at, so unmarked or unreadable links do not use
    // it up.
    if (rows.size() >= static_cast<std::size_t>(kMaxLinkRows)) break;
    // The size test must come before the byte is read, because marks may be shorter than the link
    // table.
    if (marks != nullptr &&
        (static_cast<std::size_t>(link) >= marks->size() || (*marks)[static_cast<std::size_t>(link)] == 0)) {
      continue;
    }
    LinkRecord record;
    std::string path;
    std::string guard;
    if (document.links.read_checked(link, &record, &path, &guard) != LinkReadStatus::Done) continue;
    const SpaceIdentity destination = record.destination();
    // Calling an empty std::function would throw, so without a test the row simply gets no ">".
    // The guard goes in untranslated, as the callback expects the stored set; only the text shown
    // below is converted.
    const bool holds = guard_holds && guard_holds(guard);
    rows.push_back({link, link_row_text(link_kind_mark(record.kind()), holds, sets.to_display(path),
                                        document.spaces.title_of(destination.id, destination.creator),
                                        sets.to_display(guard))});
  }
  return rows;
}

std::vector<LinkRow> link_browser_rows(const Document& document, int16_t source_index,
                                       const std::vector<uint8_t>* marks, const History& history, Services& services) {
  // The lambda holds history and services by reference, which is enough because the rows are
  // complete before this call returns.
  return link_browser_rows(document, source_index, marks, [&](std::string_view stored_guard) {
    return evaluate_guard(stored_guard, "*", history, services);
  });
}

LinkBrowserButtons link_browser_buttons(int row_count, int selected_row) {
  LinkBrowserButtons buttons;
  const bool selected = selected_row >= 0 && selected_row < row_count;
  buttons.follow = buttons.edit = buttons.remove = selected;
  // Of three rows, the first can only be demoted, the last only promoted and the middle one both.
  // A single row can do neither.
  buttons.promote = selected && row_count >= 2 && selected_row > 0;
  buttons.demote = selected && row_count >= 2 && selected_row < row_count - 1;
  return buttons;
}

namespace {

int exchange_rows(LinkTable& links, const std::vector<LinkRow>& rows, int selected_row, int other_row) {
  const int count = static_cast<int>(rows.size());
  // Both rows need the test: promoting row 0 gives -1 as the other row, while demoting with no
  // selection gives the existing row 0 as the other one and -1 as the selected.
  if (selected_row < 0 || selected_row >= count || other_row < 0 || other_row >= count) return -1;
  if (!links.swap(rows[static_cast<std::size_t>(selected_row)].link, rows[static_cast<std::size_t>(other_row)].link)) {
    return -1;
  }
  // The rows still show the old order; this is the position where the moved link appears once they
  // are filled again.
  return other_row;
}

}  // namespace

int promote_link(LinkTable& links, const std::vector<LinkRow>& rows, int selected_row) {
  return exchange_rows(links, rows, selected_row, selected_row - 1);
}

int demote_link(LinkTable& links, const std::vector<LinkRow>& rows, int selected_row) {
  return exchange_rows(links, rows, selected_row, selected_row + 1);
}

bool replace_link(LinkTable& links, Services& services, int16_t link, std::string_view display_path,
                  std::string_view display_guard) {
  LinkRecord record;
  // The record is read only to be handed back unchanged to replace(), since this edit concerns the
  // path and guard alone.
  if (links.read(link, &record, nullptr, nullptr) != LinkReadStatus::Done) return false;
  const CharacterSets& sets = CharacterSets::standard();
  // The cut is made before translation, so the limits count characters of the display set.
  const std::string path = sets.to_stored(display_path.substr(0, kMaxPathName));
  const std::string guard = sets.to_stored(display_guard.substr(0, kMaxGuardField));
  // replace() takes the guard before the path, the reverse of this function's own parameters.
  if (!links.replace(link, record, guard, path)) {
    services.alert(kOutOfMemoryTitle, kOutOfMemoryText);
    return false;
  }
  return true;
}

bool rename_path_enabled(std::string_view edited_display_name, std::string_view stored_name) {
  // The stored name is translated first so that both sides are upper-cased in the same set;
  // changing "Path" to "PATH" leaves the button disabled.
  return display_upper(edited_display_name) != display_upper(CharacterSets::standard().to_display(stored_name));
}

std::string rename_path_question(std::string_view old_display_name, std::string_view new_display_name, int count) {
  std::string out = "Rename path <";
  out += old_display_name;
  out += "> to <";
  out += new_display_name;
  out += "> (";
  out += std::to_string(count);
  // Only 2 or more gets the plural, so a count of 0 also reads "link".
  out += count >= 2 ? " links)?" : " link)?";
  return out;
}

int rename_link_path(LinkTable& links, Services& services, int16_t link, std::string_view new_display_name) {
  std::string old_name;
  // The old name stays in the stored set, as the link table needs it for counting and renaming; it
  // is translated only for the question.
  if (links.read(link, nullptr, &old_name, nullptr) != LinkReadStatus::Done) return 0;
  const CharacterSets& sets = CharacterSets::standard();
  const int count = static_cast<int>(links.links_of_path(old_name).size());
  // Cutting before the question means the reader confirms the very name that will be written.
  const std::string_view new_name = new_display_name.substr(0, kMaxPathName);
  if (!services.ask_yes_no(rename_path_question(sets.to_display(old_name), new_name, count))) return 0;
  const int renamed = links.rename_path(old_name, sets.to_stored(new_name));
  // A negative result is the table's failure, passed on after the alert.
  if (renamed < 0) services.alert(kOutOfMemoryTitle, kOutOfMemoryText);
  return renamed;
}

}  // namespace qm

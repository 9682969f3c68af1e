// The link browser and link editor without their dialogs: the rows listing the links that
// leave a writing space, which buttons are enabled, Promote and Demote through Swap links, the
// editor's Replace and the rename-path question. The dialogs show the rows and carry out the
// answers; every change goes through the link table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "navigation/history.h"
#include "platform/services.h"
#include "store/document.h"

namespace qm {

// The link browser shows at most this many rows.
inline constexpr int kMaxLinkRows = 255;

// Whether a guard field, as the link holds it (stored set), is true with the response "*";
// the ">" mark of a row. Link following's guard evaluation supplies it (it needs the reading's
// history and the random source).
using GuardHoldsForAny = std::function<bool(std::string_view stored_guard)>;

// One row: the link it shows and its text, made with "%c%c\t%-26.26s\t%-26.26s\t%-32.32s"
// from the kind mark, ">" or a space, the path name, the destination's title and the guard
// field (display set, each padded or cut).
struct LinkRow {
  int16_t link = -1;
  std::string text;
  bool operator==(const LinkRow&) const = default;
};

// The row text from its parts (path, title and guard in the display set).
std::string link_row_text(char kind_mark, bool guard_holds, std::string_view path, std::string_view title,
                          std::string_view guard);

// The rows for the links leaving the space at source_index, in link order, at most 255. With
// marks (one byte per link, non-zero for a candidate; a link past its end is not marked) only
// the marked links are listed. Links that cannot be read are left out. Empty for an index
// outside the document.
std::vector<LinkRow> link_browser_rows(const Document& document, int16_t source_index,
                                       const std::vector<uint8_t>* marks, const GuardHoldsForAny& guard_holds);
// The same with the ">" mark from the guard evaluation of link following, over the reading's
// history and the random source ("?(N)" terms draw a number for each row that has one).
std::vector<LinkRow> link_browser_rows(const Document& document, int16_t source_index,
                                       const std::vector<uint8_t>* marks, const History& history, Services& services);

// The buttons enabled for a selected row (-1 for none) among row_count rows.
struct LinkBrowserButtons {
  bool follow = false;
  bool edit = false;
  bool remove = false;
  bool promote = false;
  bool demote = false;
  bool operator==(const LinkBrowserButtons&) const = default;
};
LinkBrowserButtons link_browser_buttons(int row_count, int selected_row);

// Promote exchanges the selected row's link with the link of the row above (Demote: below)
// in the link table, leaving the links of other spaces between them where they are. Returns
// the row to select after the caller refills the rows, or -1 (nothing changed) when the row
// cannot move or a link index is outside the table.
int promote_link(LinkTable& links, const std::vector<LinkRow>& rows, int selected_row);
int demote_link(LinkTable& links, const std::vector<LinkRow>& rows, int selected_row);

// The link editor's OK: the link gets the edited path name and guard field (display set; cut
// to 63 and 195 characters), its record unchanged. False for an index outside the table; when
// the table cannot grow the "Link" / "Out of memory." alert is shown and false returned, the
// link as it was.
bool replace_link(LinkTable& links, Services& services, int16_t link, std::string_view display_path,
                  std::string_view display_guard);

// Whether "Rename Path" is enabled: the edited name (display set) differs from the link's
// stored path name ignoring letter case.
bool rename_path_enabled(std::string_view edited_display_name, std::string_view stored_name);

// "Rename path <OLD> to <NEW> (N link)?" with "links" when the count is 2 or more; both names in
// the display set.
std::string rename_path_question(std::string_view old_display_name, std::string_view new_display_name, int count);

// The editor's Rename Path button for link `link`: counts the links of its path, asks the
// question, and on yes renames every link of that path to the new name (display set). Returns
// the number of links renamed: 0 when the answer is No or the index is outside the table, -1
// with the "Link" / "Out of memory." alert when the table cannot grow. Either way the editor
// then closes giving 1.
int rename_link_path(LinkTable& links, Services& services, int16_t link, std::string_view new_display_name);

}  // namespace qm

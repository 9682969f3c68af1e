/*
 * Turns selected text into a keyword for a space, lists the keywords as text and places the
 * dialog; the three functions share no state, and only the first changes the document, once the
 * user agrees.
 */
#include "text/keywords_dialog_rules.h"

#include "store/character_sets.h"

namespace qm {

bool keyword_from_selection(Document& document, int16_t space, std::string_view selected) {
  if (!document.spaces.valid(space) || selected.empty()) return false;
  // A name never holds a line end or a tab; a selection of more than one line is no keyword.
  if (selected.find_first_of("\r\n\t") != std::string_view::npos) return false;
  // Cut before conversion, so the question shows the same shortened name that is looked up and
  // stored.
  const std::string name(selected.substr(0, kKeywordNameLength));
  const std::string stored = CharacterSets::standard().to_stored(name);
  const SpaceIdentity identity = document.spaces.record_at(space).identity();
  Services& services = document.services();
  const int16_t found = document.keywords.find(stored);
  if (found < 0) {
    if (!services.ask_yes_no("Create keyword <" + name + ">?")) return false;
    document.keywords.create(stored, identity);
    return true;
  }
  if (!services.ask_yes_no("Assign keyword <" + name + ">?")) return false;
  document.keywords.assign(found, identity);
  return true;
}

std::string keyword_list_text(const KeywordTable& keywords) {
  std::string out;
  const CharacterSets& sets = CharacterSets::standard();
  for (int16_t i = 0; i < keywords.count(); ++i) {
    const std::optional<KeywordEntry> entry = keywords.keyword(i);
    // An index without an entry gives no line, so there may be fewer lines than count().
    if (!entry) continue;
    out += sets.to_display(entry->name);
    out += '\t';
    out += std::to_string(entry->assignment_count);
    out += '\n';
  }
  return out;
}

DialogPlace keywords_dialog_place(int workspace_width, int workspace_height, const PlaceRect* active,
                                  int dialog_width, int dialog_height) {
  if (active == nullptr) return {0, 0};
  const int room_left = active->left;
  const int room_right = workspace_width - (active->left + active->width);
  DialogPlace place;
  // The wider side wins, a tie going right: workspace 1000, active left 100 and width 300 leave
  // 100 against 600, so a 200-wide dialog gets x 800.
  place.x = room_right >= room_left ? workspace_width - dialog_width : 0;
  const int bottom = active->top + active->height;
  // With height 600, top 100, bottom 500 and a 200-high dialog, 700 overshoots, so y becomes 100.
  if (bottom + dialog_height <= workspace_height) {
    place.y = bottom;
  } else if (active->top + dialog_height <= workspace_height) {
    place.y = active->top;
  } else {
    place.y = 0;
  }
  return place;
}

}  // namespace qm

// The store-level recipes of structure editing that every view and tool follows: making a
// writing space in a place, moving, renaming, deleting with or without contents, and making
// a link. Deleting reports which windows must close or show another index; the engine never
// touches a window itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/document.h"

namespace qm {

enum class PlaceKind { FirstChild, After, Before, LastChild };

// Where a space goes: as the first or last child of the anchor, or after or before it.
struct Place {
  PlaceKind kind = PlaceKind::LastChild;
  int16_t anchor = -1;
};

// Makes a writing space titled in the display set and places it. Returns its index, or -1
// (reported) when the store cannot grow.
int16_t make_space(Document& document, std::string_view title, Place place,
                   std::optional<Rect16> window_rect = std::nullopt);

// Moves a space to another place, keeping its identity, links, keywords and contents.
// Refused (false) for the root, and for a place inside the space itself, which would cut the
// space and its contents off the tree.
bool move_space(Document& document, int16_t index, Place place);

// Sets the title (display set, cut to 25 characters).
bool rename_space(Document& document, int16_t index, std::string_view title);

// Sets a space's map position (16.16 fixed point units: the centre of its box relative to the
// centre of its parent's map). Sets the changed flag and tells the observers that the space
// moved. False, changing nothing, for a bad index.
bool set_map_position(Document& document, int16_t index, int32_t x, int32_t y);

// Gives a space a colour: the colour keyword of number `colour` (0 black .. 7 grey) is
// assigned, made when the document has none of that name, and every other colour keyword is
// taken away; no colour takes them all away. Sets the changed flag and tells the observers
// that the space was recoloured. False, changing nothing, for a bad index or colour number.
bool recolour_space(Document& document, int16_t index, std::optional<int> colour);

// True when deleting the space asks the question of the delete dialog (it has children).
bool delete_asks_question(const Document& document, int16_t index);

struct DeleteResult {
  bool done = false;
  // For every index before the deletion: the index after it, or -1 when the space is gone.
  std::vector<int16_t> renumbering;
};

// Deletes a space: the tunnel's stored link to it, its links, its children (deleted with
// contents, else moved in order to the end of its parent's child list), its blocks, its
// keywords, and the record itself. The root is never deleted (an Advice alert).
DeleteResult delete_space(Document& document, int16_t index, bool with_contents);

// What a window showing a space does after a deletion.
struct WindowRepair {
  enum class Action { Keep, Close, ShowIndex } action = Action::Keep;
  int16_t index = -1;  // the index to show for ShowIndex
};
// For a text window or a structure view's top space.
WindowRepair reroot_after_delete(int16_t shown, const std::vector<int16_t>& renumbering);
// A structure view's selected space after a deletion: -1 when it was deleted.
int16_t renumbered(int16_t index, const std::vector<int16_t>& renumbering);

// Makes a link from source to destination: link id now, the current creator, the anchor
// [anchor_start, anchor_end) or none when anchor_start is negative, the arrival position and
// the hot rectangle or none. Nothing is made (false) when either end is the root.
bool make_link(Document& document, int16_t source, int16_t destination, std::string_view path,
               std::string_view guard, int16_t anchor_start, int16_t anchor_end, int16_t arrival,
               std::optional<Rect16> hot_rect);

}  // namespace qm

// The reader's way-finding aids besides following links: the path names that touch a writing
// space, the order of the spaces along one path, the locate list of every space, and the
// roadmap's two lists of the spaces linking to and from a centre space.
//
// Path order invariant: every space appears at most once; a link whose ends are both in the
// order adds nothing, a link with one end in it puts the other end right beside that end.
// The order is kept as a doubly linked list over space indexes, so that inserting in the
// middle costs nothing however long the path is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/document.h"
#include "store/space_identity.h"

namespace qm {

// How a browser shows the empty path name.
inline constexpr std::string_view kEmptyPathName = "(---)";
// The most characters of the path combo box's text that the path list takes.
inline constexpr std::size_t kPathListNameLimit = 256;

// A list item: a writing space shown by a text, carrying the space's index.
struct SpaceItem {
  int16_t index = -1;
  std::string text;  // display character set
  bool operator==(const SpaceItem&) const = default;
};

// The path name of a link as a browser shows it: converted to the display set, "(---)" for
// the empty name. stored_path_name is the inverse: "(---)" gives the empty name, any other
// display text is converted to the stored set.
std::string displayed_path_name(std::string_view stored_name);
std::string stored_path_name(std::string_view displayed_name);

// The path names (stored set, as the links hold them) of every link whose source or
// destination is the space, once each, in link order of their first link. Names are told
// apart byte for byte. Empty for a space no link touches.
std::vector<std::string> path_names_touching(const LinkTable& links, const SpaceIdentity& space);

// The space indexes along the path named `stored_name` (stored set), built from its links
// (path hash equal and name equal byte for byte) in link order. A link whose source or
// destination is not in the document adds nothing. At most as many entries as spaces.
std::vector<int16_t> path_order(const Document& document, std::string_view stored_name);

// What the path browser panel shows for the shown space: the combo box's names (display
// set, "(---)" for the empty one) and which of them is the current path (-1 when none is).
struct PathBrowserNames {
  std::vector<std::string> names;
  int selected = -1;
  bool operator==(const PathBrowserNames&) const = default;
};
PathBrowserNames path_browser_names(const Document& document, int16_t shown_index, std::string_view current_path);

// The path list for the combo box's text (display set, cut to 256 characters, "(---)" for the
// empty name): the spaces of the path order by title, and the position of the shown space's
// item, or -1 when the shown space is not on the path.
struct PathList {
  std::vector<SpaceItem> items;
  int highlighted = -1;
  bool operator==(const PathList&) const = default;
};
PathList path_list(const Document& document, std::string_view combo_text, int16_t shown_index);
// The same for a path named as the links store it (stored set, compared byte for byte).
PathList stored_path_list(const Document& document, std::string_view stored_name, int16_t shown_index);

// The locate box's list: every writing space but the root, in index order, by title.
std::vector<SpaceItem> locate_list(const Document& document);

// The roadmap of a centre space: on the right the destinations of the links leaving it, on
// the left the sources of the links reaching it, each in link order as "TITLE" or
// "TITLE (PATH)" when the link's path name is not empty. A link whose other end is not in
// the document is left out. Nothing for the root or an index outside the document.
struct Roadmap {
  int16_t centre = -1;
  std::vector<SpaceItem> left;
  std::vector<SpaceItem> right;
  bool operator==(const Roadmap&) const = default;
};
std::optional<Roadmap> roadmap(const Document& document, int16_t centre);

// One line per entry of a path order, "index title", for tests.
std::string dump_path_order(const Document& document, const std::vector<int16_t>& order);

}  // namespace qm

// The keyword table: every keyword of a document in keyword order, each with the writing
// spaces it is assigned to, and the reserved names that give a space its colour, page-change
// effect, sound and link-following behaviour. The records are kept in structured form and the
// file's keywords section is produced on demand, so that assigning one space moves no bytes.
//
// Invariants:
//  - records_[i] is keyword i; its assignments are in assignment order and hold each space
//    at most once; held is exactly the sorted keys of its assignments;
//  - a keyword whose last assignment is removed is removed at once; keywords with no
//    assignment exist only when a file brought them in;
//  - first_by_name_ maps the ASCII upper-cased name of every keyword to the lowest index with
//    that name; the reserved caches are derived from the names the same way. Appending a
//    keyword extends them; removing one rebuilds them in one pass.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/counted_string.h"
#include "store/space_identity.h"
#include "store/store_context.h"

namespace qm {

using KeywordName = CountedString<26>;

// The file record: a 26-byte name, a u32 assignment count, then 12 bytes per assignment
// (u32 space id and the 8-byte creator).
inline constexpr std::size_t kKeywordRecordBase = 30;
inline constexpr std::size_t kKeywordAssignmentSize = 12;
inline constexpr int kMaxKeywords = kMaxRecords;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The eight named colours, numbered 0 to 7 in the order in which their keywords are tried:
// the colour keyword's name, the colour the colour button gives text, and the palette-relative
// colour in which a writing space holding the keyword is drawn.
struct NamedColour {
  std::string_view name;
  Rgb text;
  Rgb space;
};
inline constexpr std::array<NamedColour, 8> kNamedColours = {{
    {"black", {0, 0, 0}, {0, 0, 0}},
    {"blue", {0, 0, 255}, {0, 0, 255}},
    {"cyan", {0, 160, 160}, {0, 255, 255}},
    {"green", {0, 180, 0}, {0, 196, 0}},
    {"magenta", {180, 0, 160}, {255, 0, 255}},
    {"red", {255, 0, 0}, {255, 0, 0}},
    {"yellow", {140, 140, 0}, {255, 255, 0}},
    {"grey", {128, 128, 128}, {160, 160, 160}},
}};

// The colour keywords' names, numbered as kNamedColours, and the effect keywords, numbered 0
// to 9, in the order in which they are tried.
inline constexpr std::array<std::string_view, kNamedColours.size()> kColourKeywords = [] {
  std::array<std::string_view, kNamedColours.size()> names{};
  for (std::size_t c = 0; c < names.size(); ++c) names[c] = kNamedColours[c].name;
  return names;
}();
inline constexpr std::array<std::string_view, 10> kEffectKeywords = {
    "none",        "wipe_left",  "wipe_top",    "wipe_right",   "wipe_bottom",
    "slide_left",  "slide_top",  "slide_right", "slide_bottom", "dissolve"};

// The palette-relative colour of colour number 0..7 (a writing space's colour); black for any
// other number.
Rgb colour_rgb(int colour);
// The number of an effect name compared exactly ("dissolve" gives 9), as the EFFECT option
// and effect keywords name effects; nothing for any other name.
std::optional<int> effect_number(std::string_view name);

// What keyword(index) reports: the name in the stored character set and how many spaces hold it.
struct KeywordEntry {
  std::string name;
  uint32_t assignment_count = 0;
  bool operator==(const KeywordEntry&) const = default;
};

class KeywordTable {
 public:
  explicit KeywordTable(StoreContext& context);

  int16_t count() const { return static_cast<int16_t>(records_.size()); }

  // Nothing for an index outside 0 .. count() - 1.
  std::optional<KeywordEntry> keyword(int16_t index) const;
  // The spaces holding keyword `index`, in assignment order; empty for a bad index.
  std::vector<SpaceIdentity> assignments(int16_t index) const;

  // The lowest index whose name equals `name` ignoring ASCII letter case, or -1.
  int16_t find(std::string_view name) const;
  // False for a bad index.
  bool holds(int16_t index, const SpaceIdentity& space) const;
  // find, then holds; false when there is no keyword of that name.
  bool has_keyword(std::string_view name, const SpaceIdentity& space) const;

  // Every change below sets the changed flag and tells the observers that keywords changed.

  // Appends a new keyword assigned to that one space and returns its index. The name is taken
  // up to a NUL and cut to 25 characters; no existing keyword of that name is looked for.
  // -1, with the table as before, when the table is full (an Advice alert) or cannot grow
  // ("Creating keyword", "Out of memory").
  int16_t create(std::string_view name, const SpaceIdentity& space);
  // Adds the space after the keyword's last assignment. False, changing nothing, for a bad
  // index, a space that already holds the keyword, or when it cannot grow ("Assigning
  // keyword", "Out of memory.", the table as before).
  bool assign(int16_t index, const SpaceIdentity& space);
  // Removes the space from the keyword; a keyword left without assignments is removed and the
  // later keywords move down one index. False, changing nothing, for a bad index or a space
  // that does not hold the keyword.
  bool unassign(int16_t index, const SpaceIdentity& space);
  // Removes the space from every keyword (a space being deleted), dropping the keywords it
  // held alone.
  void remove_space(const SpaceIdentity& space);
  // As remove_space for each listed space, in one pass over all assignments.
  void remove_spaces(const std::vector<SpaceIdentity>& spaces);

  // The file's keywords section: its size (30 + 12 x N per record, the header's keywords
  // size), its largest record (0 when there are none) and its bytes, records back to back
  // with counts and ids big-endian.
  uint32_t block_size() const;
  uint32_t largest_record_size() const;
  std::vector<uint8_t> encode() const;

  // Empties the table (closing a document, or before loading one). Neither clear nor adopt
  // sets the changed flag, which loading clears; both tell the observers.
  void clear();
  // Replaces the table by the first records of a keywords section read from a file, at most
  // `count`, that lie whole inside the bytes; a record running past the end and whatever
  // follows it are dropped. A space assigned twice to one keyword is kept once. Returns how
  // many records were kept. When the table cannot grow for a non-empty section: alert
  // "Reading keywords", "Out of memory.", and the table is left empty.
  int16_t adopt(std::span<const uint8_t> section, int16_t count);

  // The reserved names. Colour and link-following names are found as find finds them; effect
  // names are compared exactly; a sound keyword is any whose name begins with exactly "P:".

  // 0 black .. 7 grey: the first colour keyword, in colour order, that the space holds.
  std::optional<int> colour_of(const SpaceIdentity& space) const;
  // Removes every other colour keyword from the space and assigns that colour's keyword,
  // creating it when the document has none of that name; with nothing, removes every colour
  // keyword from the space. A number outside 0..7 does nothing. When the colour cannot be
  // assigned (its alert is shown) the space keeps its colours.
  void set_colour_of(const SpaceIdentity& space, std::optional<int> colour);
  // 0..9: the first effect keyword, in effect order, that the space holds; nothing means the
  // default effect applies.
  std::optional<int> effect_of(const SpaceIdentity& space) const;
  // The sound file of the first sound keyword, in keyword order, that the space holds: the
  // rest of the name with everything after its last full stop replaced by "wav", or cut to
  // 8 characters followed by ".wav" when it has no full stop. Stored character set.
  std::optional<std::string> sound_of(const SpaceIdentity& space) const;
  bool has_reset(const SpaceIdentity& space) const;   // ">reset"
  bool has_random(const SpaceIdentity& space) const;  // ">random"
  bool has_next(const SpaceIdentity& space) const;    // ">next"

  // One line per keyword: "index name: id/creator id/creator ...".
  std::string dump() const;

  struct IdentityHash {
    std::size_t operator()(const SpaceIdentity& space) const;
  };
  struct KeywordRecord {
    KeywordName name;
    std::vector<SpaceIdentity> assignments;
    std::vector<IdentityKey> held;  // the assignments' keys, sorted
  };
  // adopt in two steps: prepare touches nothing but its arguments (a load runs it on another
  // thread while the spaces are read), adopt then takes what it made.
  struct Prepared {
    bool empty_section = true;
    bool out_of_memory = false;
    std::vector<KeywordRecord> records;
    std::size_t assignments = 0;
  };
  static Prepared prepare(std::span<const uint8_t> section, int16_t count);
  int16_t adopt(Prepared prepared);

 private:
  bool valid(int16_t index) const { return index >= 0 && index < count(); }
  bool holds_at(int16_t index, const SpaceIdentity& space) const;
  void index_name(int16_t index);
  // Undoes index_name of the last record after a failed append.
  void unindex_last(int16_t index) noexcept;
  void rebuild_index();
  // Removes the records marked emptied, in one pass, and rebuilds the index.
  void drop_emptied(const std::vector<bool>& emptied);
  void changed();

  StoreContext& context_;
  std::vector<KeywordRecord> records_;
  std::size_t total_assignments_ = 0;
  std::unordered_map<std::string, int16_t> first_by_name_;
  // The lowest index of each colour name, then of ">reset", ">random", ">next"; -1 none.
  std::array<int16_t, kColourKeywords.size() + 3> reserved_{};
  // Every index whose name is exactly each effect name, in keyword order.
  std::array<std::vector<int16_t>, kEffectKeywords.size()> effect_indexes_;
  // Every index whose name begins "P:", in keyword order.
  std::vector<int16_t> sound_indexes_;
};

}  // namespace qm

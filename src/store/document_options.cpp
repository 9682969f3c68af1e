// Defaults of a document's options, the font table's numbering and lookup rules, and the
// names under which a space's pictures are looked for in the graphics directory.
#include "store/document_options.h"

#include <algorithm>

#include "store/preferences.h"

namespace qm {
namespace {

// Resolves font numbers, face names, effect names and space titles by table lookup, and assembles
// a new document's options. The font table keeps its entries in a vector beside two maps, and
// every entry appended is indexed at once, so the maps must change together with the vector.
// Picture paths ask the assigned-file table first and fall back to a name built from the title.
// The effect names stand in the order of TransitionEffect, because the enum value is the index.
constexpr std::array<std::string_view, kTransitionEffectCount> kEffectNames = {
    "none", "wipe_left", "wipe_top", "wipe_right", "wipe_bottom",
    "slide_left", "slide_top", "slide_right", "slide_bottom", "dissolve",
};

// Folding by hand keeps the result independent of the locale and accepts negative char values,
// which std::toupper does not.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The size test must come first, since std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

}  // namespace

ColourSet ColourSet::defaults() {
  ColourSet set;
  set[ColourRole::SelectedTitle] = {255, 128, 0};
  set[ColourRole::Title] = {196, 98, 0};
  set[ColourRole::Shadow] = {96, 96, 96};
  set[ColourRole::TextLink] = {255, 0, 128};
  set[ColourRole::TextLinkText] = {0, 0, 0};
  set[ColourRole::Background] = {128, 128, 128};
  set[ColourRole::Link] = {196, 64, 64};
  set[ColourRole::GuardLink] = {228, 114, 0};
  set[ColourRole::Body] = {240, 240, 240};
  return set;
}

std::string_view transition_effect_name(TransitionEffect effect) {
  auto index = static_cast<std::size_t>(effect);
  // A value outside the enum's range reads as "none".
  return index < kEffectNames.size() ? kEffectNames[index] : kEffectNames[0];
}

TransitionEffect transition_effect_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kEffectNames.size(); ++i) {
    if (equal_ignoring_case(name, kEffectNames[i])) return static_cast<TransitionEffect>(i);
  }
  return TransitionEffect::None;
}

bool FontTable::add(int16_t number, std::string_view face, bool from_system) {
  if (full()) return false;
  entries_.push_back({number, std::string(face), from_system});
  // Indexing takes the entry's position from the table size, so it must follow the push.
  index_entry(entries_.back());
  return true;
}

void FontTable::index_entry(const FontEntry& entry) {
  // try_emplace leaves an existing number alone: if positions 0 and 3 both carry number 5, lookups
  // keep finding position 0.
  first_of_number_.try_emplace(entry.number, entries_.size() - 1);
  auto found = by_face_.find(entry.face);
  if (found == by_face_.end()) found = by_face_.emplace(entry.face, FaceIndex{}).first;
  FaceIndex& index = found->second;
  if (entry.from_system) {
    if (!index.smallest_system || entry.number < *index.smallest_system) index.smallest_system = entry.number;
  } else if (!index.first_user) {
    index.first_user = entry.number;
  }
}

void FontTable::add_system_families(const std::vector<std::string>& families) {
  for (const std::string& family : families) {
    if (full()) return;
    // Each add is indexed immediately, so this also skips a family listed twice.
    if (by_face_.contains(family)) continue;
    // With three entries present the next family gets 4099; the size limit keeps the highest at
    // 5118, within int16_t.
    add(static_cast<int16_t>(kSystemNumberBase + static_cast<int>(entries_.size())), family, true);
  }
}

void FontTable::remove_user_entries() {
  std::vector<FontEntry> kept;
  for (FontEntry& entry : entries_) {
    if (entry.from_system) kept.push_back(std::move(entry));
  }
  // Removal shifts positions, so both maps are emptied and rebuilt in the old order; kept entries
  // retain their numbers.
  clear();
  for (FontEntry& entry : kept) {
    entries_.push_back(std::move(entry));
    index_entry(entries_.back());
  }
}

void FontTable::clear() {
  entries_.clear();
  first_of_number_.clear();
  by_face_.clear();
}

bool FontTable::has_number(int16_t number) const { return first_of_number_.contains(number); }

// The returned view points into the table or at default_face, so it must not outlive either or a
// change to the entries.
std::string_view FontTable::face_of(int16_t number, std::string_view default_face) const {
  auto found = first_of_number_.find(number);
  return found == first_of_number_.end() ? default_face : std::string_view(entries_[found->second].face);
}

int16_t FontTable::number_of(std::string_view face) const {
  auto found = by_face_.find(face);
  if (found == by_face_.end()) return 0;
  const FaceIndex& index = found->second;
  if (index.first_user) return *index.first_user;
  return index.smallest_system.value_or(0);
}

bool PictureFileTable::add(std::string_view file_name, std::string_view space_title) {
  if (entries_.size() >= kMaxEntries) return false;
  entries_.push_back({std::string(file_name), std::string(space_title)});
  return true;
}

std::optional<std::string_view> PictureFileTable::file_for(std::string_view space_title, int n) const {
  if (n < 0) return std::nullopt;
  for (const PictureFileEntry& entry : entries_) {
    // n counts down only on a title match: for n = 1 the first match lowers it to 0 and the second
    // is returned.
    if (equal_ignoring_case(entry.space_title, space_title) && n-- == 0) return entry.file_name;
  }
  return std::nullopt;
}

std::string picture_base_name_from_title(std::string_view space_title, int picture) {
  std::string name;
  for (char c : space_title) {
    if (name.size() == 8) break;
    char upper = ascii_upper(c);
    // Codes up to "0" (blanks, punctuation, "0" itself) never start or join a name.
    if (static_cast<unsigned char>(upper) <= '0') continue;
    // "2nd Act 10" gives "NDACT1": the leading 2 has no letter before it, and the 0 is dropped.
    if (ascii_letter(upper) || (!name.empty() && ascii_digit(upper))) name.push_back(upper);
  }
  if (name.empty()) name = "File";
  // The code wraps like a character's would for numbers past 207.
  if (picture > 0) name.push_back(static_cast<char>(static_cast<unsigned char>((48 + picture) & 0xFF)));
  return name;
}

std::string picture_file_path(const PictureFileTable& table, std::string_view graphics_directory,
                              std::string_view space_title, int picture) {
  std::string path(graphics_directory);
  path += '/';
  // With one file assigned to "Intro", picture 0 uses it and picture 1 falls back to "INTRO1".
  if (auto assigned = table.file_for(space_title, picture)) {
    path += *assigned;
  } else {
    path += picture_base_name_from_title(space_title, picture);
  }
  // The extension is added to assigned names too, so the table must hold them without it.
  path += ".bmp";
  return path;
}

DocumentOptions DocumentOptions::defaults(const Preferences& preferences,
                                          const std::vector<std::string>& font_families) {
  DocumentOptions options;
  options.show_status = preferences.prefer_status;
  options.show_textbar = preferences.prefer_textbar;
  // Saved first because the next assignment replaces the whole colour set.
  Colour text_link_text = options.colours[ColourRole::TextLinkText];
  options.colours = preferences.colours;
  options.colours[ColourRole::TextLinkText] = text_link_text;
  options.fonts.add_system_families(font_families);
  return options;
}

}  // namespace qm

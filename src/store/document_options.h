// A document's presentation settings as its options file holds them: title, fonts and
// justification, reading switches, colours, the font table that gives style runs their face
// names, and the picture-file table that says where a space's pictures live on disk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/spaces.h"

namespace qm {

struct Preferences;

struct Colour {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Colour&) const = default;
};

// Positions in the colour record. Positions 3 and 4 are carried but never stored or shown.
enum class ColourRole : std::size_t {
  SelectedTitle = 0,  // "SELECTED_TITLE_COLOR", "Highlight"
  Title = 1,          // "TITLE_COLOR", "Frame"
  Shadow = 2,         // "SHADOW_COLOR"
  Unnamed3 = 3,
  Unnamed4 = 4,
  TextLink = 5,       // "TEXT_LINK_COLOR": the marking of text links
  TextLinkText = 6,   // "TEXT_LINK_TEXT_COLOR": the text of text links
  Background = 7,     // "BACKGROUND_COLOR", "Map Background"
  Link = 8,           // "LINK_COLOR"
  GuardLink = 9,      // "GUARD_LINK_COLOR"
  Body = 10,          // "BODY_COLOR"
};
inline constexpr std::size_t kColourRoleCount = 11;

// The nine colour keys in the order the options and preferences files write them.
struct ColourKey {
  std::string_view key;
  ColourRole role;
};
inline constexpr std::array<ColourKey, 9> kColourKeys = {{
    {"TITLE_COLOR", ColourRole::Title},
    {"SELECTED_TITLE_COLOR", ColourRole::SelectedTitle},
    {"SHADOW_COLOR", ColourRole::Shadow},
    {"BACKGROUND_COLOR", ColourRole::Background},
    {"TEXT_LINK_COLOR", ColourRole::TextLink},
    {"TEXT_LINK_TEXT_COLOR", ColourRole::TextLinkText},
    {"LINK_COLOR", ColourRole::Link},
    {"GUARD_LINK_COLOR", ColourRole::GuardLink},
    {"BODY_COLOR", ColourRole::Body},
}};

// The eleven colours of a colour record, by position.
struct ColourSet {
  std::array<Colour, kColourRoleCount> colours{};

  // The colours of a new document and of preferences without colour lines. The two unnamed
  // entries are black.
  static ColourSet defaults();

  Colour& operator[](ColourRole role) { return colours[static_cast<std::size_t>(role)]; }
  const Colour& operator[](ColourRole role) const { return colours[static_cast<std::size_t>(role)]; }
  bool operator==(const ColourSet&) const = default;
};

// Page-change effects, in the order of their index.
enum class TransitionEffect : uint8_t {
  None,
  WipeLeft,
  WipeTop,
  WipeRight,
  WipeBottom,
  SlideLeft,
  SlideTop,
  SlideRight,
  SlideBottom,
  Dissolve,
};
inline constexpr int kTransitionEffectCount = 10;

// "none", "wipe_left", ... "dissolve".
std::string_view transition_effect_name(TransitionEffect effect);
// The effect of that name compared ignoring letter case; None for any other name.
TransitionEffect transition_effect_from_name(std::string_view name);

struct FontEntry {
  int16_t number = 0;
  std::string face;
  bool from_system = false;  // added from the installed families; not shown for substitution
  bool operator==(const FontEntry&) const = default;
};

// The font numbers that style runs carry, with their face names. Entries keep the order in
// which they were added; lookups go through indexes so that checking every style run of a
// large document stays linear.
class FontTable {
 public:
  static constexpr std::size_t kMaxEntries = 1023;
  static constexpr int kSystemNumberBase = 4096;

  const std::vector<FontEntry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool full() const { return entries_.size() >= kMaxEntries; }

  // Appends an entry; false (nothing added) when the table is full.
  bool add(int16_t number, std::string_view face, bool from_system);
  // Adds every family not yet named in the table (exact comparison), numbered 4096 + the
  // entry count at that moment, with the from-system flag; stops when the table is full.
  void add_system_families(const std::vector<std::string>& families);
  // Removes every entry without the from-system flag (those the user edits).
  void remove_user_entries();
  void clear();

  bool has_number(int16_t number) const;
  // The face of the first entry with this number, or default_face when no entry has it.
  std::string_view face_of(int16_t number, std::string_view default_face) const;
  // The number of a face, compared exactly: the first entry without the from-system flag
  // wins at once; otherwise the smallest number among the matching from-system entries;
  // 0 when no entry names the face.
  int16_t number_of(std::string_view face) const;

  bool operator==(const FontTable& other) const { return entries_ == other.entries_; }

 private:
  struct FaceIndex {
    std::optional<int16_t> first_user;
    std::optional<int16_t> smallest_system;
  };
  void index_entry(const FontEntry& entry);

  std::vector<FontEntry> entries_;
  std::map<int16_t, std::size_t> first_of_number_;
  std::map<std::string, FaceIndex, std::less<>> by_face_;
};

struct PictureFileEntry {
  std::string file_name;    // base name of a bitmap file in the graphics directory
  std::string space_title;  // display character set
  bool operator==(const PictureFileEntry&) const = default;
};

// Picture files assigned to writing spaces by title, in the order they were given.
class PictureFileTable {
 public:
  static constexpr std::size_t kMaxEntries = 100;

  const std::vector<PictureFileEntry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  // Appends an entry; false (nothing added) when the table is full.
  bool add(std::string_view file_name, std::string_view space_title);
  void clear() { entries_.clear(); }
  // The file name of the (n + 1)-th entry whose title equals this one ignoring letter case.
  std::optional<std::string_view> file_for(std::string_view space_title, int n) const;

  bool operator==(const PictureFileTable&) const = default;

 private:
  std::vector<PictureFileEntry> entries_;
};

// The base name made from a space's title for its picture number `picture` (from 0): the
// title upper-cased, keeping up to 8 ASCII letters and digits above "0" of which the first is
// a letter ("File" when none is kept), and for picture 1 on the character 48 + picture added.
std::string picture_base_name_from_title(std::string_view space_title, int picture);

// Where picture number `picture` of a space is looked for: the graphics directory, "/", the
// base name (the assigned file when the table has one for this picture, else the name made
// from the title) and ".bmp". The directory is joined as it stands, even when empty.
std::string picture_file_path(const PictureFileTable& table, std::string_view graphics_directory,
                              std::string_view space_title, int picture);

struct DocumentOptions {
  std::string title;       // display character set; taken from the file name on reading
  std::string wallpaper;   // bitmap file drawn as wallpaper; empty for none
  TransitionEffect effect = TransitionEffect::None;
  std::string graphics;    // directory of picture files

  int16_t text_font_size = 12;  // points; also the standard size for detecting headings
  std::string text_font_face = "Times New Roman";
  int16_t title_font_size = 0;  // 0 (or below): no title band
  std::string title_font_face = "Arial";
  // The height last given to the label font; making the drawing resources leaves 36 here,
  // and the options file carries what is here.
  int16_t label_font_height = -6;
  std::string label_font_face = "Arial";
  int16_t enlarge = 0;  // points added to every style run's size on the screen

  Justification text_justify = Justification::Left;
  Justification title_justify = Justification::Centre;
  bool texture_meter = false;

  bool text_guards = true;
  bool views = true;
  bool browse_paths = false;
  bool show_status = true;   // default: the preference PREFER_STATUS
  bool show_textbar = true;  // default: the preference PREFER_TEXTBAR
  bool typing = false;
  bool compass = false;
  bool use_text_link_styles = false;
  // These three and the text-link text colour keep their last value when another
  // document's options are read without them.
  bool text_link_underline = false;
  bool text_link_bold = false;
  bool text_link_use_color = false;
  bool expand_windows = false;  // accepted and kept, no further effect

  // Accepted, kept and written back; no further effect.
  std::string about_address;  // at most 128 characters
  std::string yes_text;
  std::string no_text;

  PictureFileTable pictures;
  FontTable fonts;
  ColourSet colours = ColourSet::defaults();
  // The background of text windows; none means the system's window colour. Never written.
  std::optional<Colour> text_background;

  static constexpr std::size_t kMaxAboutAddress = 128;

  // The options of a new document: the values above, the status bar and control strip from
  // the preferences, every colour but the text-link text colour (black) from the preference
  // colours, no picture files, and the font table made from the installed families.
  static DocumentOptions defaults(const Preferences& preferences, const std::vector<std::string>& font_families);

  // The face of a font number, the default text face when the table does not have it.
  std::string_view face_of(int16_t font_number) const { return fonts.face_of(font_number, text_font_face); }

  bool operator==(const DocumentOptions&) const = default;
};

}  // namespace qm

// The one line parser of the options and preferences files, the keys of both tables, and the
// writers. Values are parsed from views into the line; numbers saturate rather than overflow,
// so that no bytes of a hand-edited or damaged file can do harm.
#include "files/options_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "files/file_replacement.h"

namespace qm {
namespace {

// Changes only a to z, whatever the locale; bytes of accented characters pass through as they are.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal takes the length from a alone and would
  // otherwise read past the end of a shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

// The useful part of a line: at most 511 characters, up to the first ";", carriage return or
// NUL, tabs turned into spaces.
std::string useful_part(std::string_view line) {
  // A line that begins with ";" comes out empty, which is how comment lines, the writers' own
  // headings among them, end up as Skipped.
  std::string useful;
  for (char c : line.substr(0, kMaxOptionsLineLength)) {
    if (c == ';' || c == '\r' || c == '\0' || c == '\n') break;
    useful.push_back(c == '\t' ? ' ' : c);
  }
  return useful;
}

// Tabs, carriage returns, line feeds and semicolons never reach the scanner.
bool is_separator(char c) { return c == ' ' || c == ','; }

// Walks once through a line, handing out views into text that the caller must keep alive. It is
// cheap to copy, and a copy moves on independently, which TITLE_FONT uses to look one token ahead.
class LineScanner {
 public:
  explicit LineScanner(std::string_view text) : text_(text) {}

  // The next token, or nothing when only separators are left.
  std::optional<std::string_view> token() {
    while (at_ < text_.size() && is_separator(text_[at_])) ++at_;
    // Because the separators are passed first, a token that is returned has at least one
    // character; set_justification relies on this when it takes front().
    if (at_ == text_.size()) return std::nullopt;
    std::size_t start = at_;
    while (at_ < text_.size() && !is_separator(text_[at_])) ++at_;
    std::string_view found = text_.substr(start, at_ - start);
    // Passing this one separator matters to rest(): in "10,Arial" the token is "10" and the rest
    // "Arial"; without this step the rest would be ",Arial", since rest() trims only spaces.
    if (at_ < text_.size()) ++at_;  // the separator that ended the token
    return found;
  }

  // The rest of the line without its leading and trailing blanks, or nothing when blank.
  std::optional<std::string_view> rest() {
    std::string_view rest = text_.substr(at_);
    // The line counts as used up even when the rest is blank, so a later token() finds nothing.
    at_ = text_.size();
    std::size_t first = rest.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    std::size_t last = rest.find_last_not_of(' ');
    return rest.substr(first, last - first + 1);
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// A decimal integer the way the run-time library reads one: leading blanks, an optional
// sign, the digits up to the first other character; 0 when there are none. Saturates far
// beyond any field instead of overflowing.
int64_t parse_number(std::string_view text) {
  // Examples: " -12abc" gives -12, "abc" gives 0, and "+-5" gives 0 because only one sign is
  // taken.
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\v' || text[at] == '\f')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  constexpr int64_t kCeiling = int64_t{1} << 40;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // The ceiling is applied after every digit, so the product never exceeds ten times 2^40, far
    // inside 64 bits, however long the run of digits.
    value = std::min(kCeiling, value * 10 + (text[at] - '0'));
  }
  return negative ? -value : value;
}

int16_t parse_s16(std::string_view text) {
  // Clamped before the narrowing, so "40000" becomes 32767 instead of wrapping round to a negative
  // number.
  return static_cast<int16_t>(std::clamp<int64_t>(parse_number(text), std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

uint8_t parse_colour_level(std::string_view text) {
  // Out-of-range levels go to the nearest end: "300" gives 255 and "-5" gives 0.
  return static_cast<uint8_t>(std::clamp<int64_t>(parse_number(text), 0, 255));
}

// Anything other than YES, in whatever case, counts as no, including "1" and "TRUE".
bool parse_flag(std::string_view token) { return equal_ignoring_case(token, "YES"); }

// A value cut to its longest length, without the blanks the cut may leave at its end (the
// reader drops those, so writing them would not read back the same).
std::string cut(std::string_view text, std::size_t length) {
  // With a length of 8, "abcdefg hij" is first cut to "abcdefg " and then loses the blank, leaving
  // "abcdefg". The length counts bytes, not characters.
  std::string_view kept = text.substr(0, length);
  while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) kept.remove_suffix(1);
  return std::string(kept);
}

// TEXT_JUSTIFY and TITLE_JUSTIFY go by the first letter; another letter leaves the value.
void set_justification(std::string_view token, Justification& justification) {
  // front() needs a token that is not empty, which LineScanner::token guarantees.
  switch (ascii_upper(token.front())) {
    case 'L': justification = Justification::Left; break;
    case 'C': justification = Justification::Centre; break;
    case 'R': justification = Justification::Right; break;
    default: break;
  }
}

std::string_view justification_word(Justification justification) {
  switch (justification) {
    case Justification::Centre: return "Center";
    case Justification::Right: return "Right";
    case Justification::Left: break;
  }
  // Left, and any value outside the enumeration, is written as "Left", so the line always carries
  // a word the reader knows.
  return "Left";
}

// Ties a key to the member it sets. The reader and the writer walk the same table, so a flag added
// to it is both read and written.
struct FlagKey {
  std::string_view key;
  bool DocumentOptions::*flag;
};

// The written flags in the order the writer gives them; EXPAND_WINDOWS is read only.
constexpr std::array<FlagKey, 11> kWrittenFlags = {{
    {"TEXT_GUARDS", &DocumentOptions::text_guards},
    {"VIEWS", &DocumentOptions::views},
    {"BROWSE_PATHS", &DocumentOptions::browse_paths},
    {"SHOW_STATUS", &DocumentOptions::show_status},
    {"SHOW_TEXTBAR", &DocumentOptions::show_textbar},
    {"TYPING", &DocumentOptions::typing},
    {"COMPASS", &DocumentOptions::compass},
    {"USE_TEXT_LINK_STYLES", &DocumentOptions::use_text_link_styles},
    {"TEXT_LINK_UNDERLINE", &DocumentOptions::text_link_underline},
    {"TEXT_LINK_BOLD", &DocumentOptions::text_link_bold},
    {"TEXT_LINK_USE_COLOR", &DocumentOptions::text_link_use_color},
}};

// The export flags are 16-bit numbers holding 0 or 1, not bools, and so need a table of their own.
// Only the reader uses it: a key added here also needs its line in options_file_text.
struct HtmlFlagKey {
  std::string_view key;
  int16_t ExportOptions::*flag;
};

constexpr std::array<HtmlFlagKey, 6> kHtmlFlags = {{
    {"HTML_SPECIAL_CHARS", &ExportOptions::special_chars},
    {"HTML_HEADINGS", &ExportOptions::headings},
    {"HTML_OUTLINELINKS", &ExportOptions::outline_links},
    {"HTML_BASICLINKS", &ExportOptions::basic_links},
    {"HTML_TEXTLINKS", &ExportOptions::text_links},
    {"HTML_TITLES", &ExportOptions::export_titles},
}};

// Shared by apply_preference and preferences_file_text, so that the two cannot disagree about the
// keys.
struct PreferenceFlagKey {
  std::string_view key;
  bool Preferences::*flag;
};

// In the order the preferences writer gives them.
constexpr std::array<PreferenceFlagKey, 5> kPreferenceFlags = {{
    {"KEEP_OPEN", &Preferences::keep_open},
    {"REMEMBER_WINDOWS", &Preferences::remember_windows},
    {"PREFER_STATUS", &Preferences::prefer_status},
    {"PREFER_TEXTBAR", &Preferences::prefer_textbar},
    {"ANIMATION", &Preferences::animation},
}};

// Three numbers separated by spaces or commas, so "255,128,0" and "255 128 0" give the same
// colour.
std::optional<Colour> parse_colour(LineScanner& in) {
  auto red = in.token();
  auto green = in.token();
  auto blue = in.token();
  // A line with fewer than three values gives no colour, and the caller keeps the one it had
  // instead of taking half a change.
  if (!red || !green || !blue) return std::nullopt;
  return Colour{parse_colour_level(*red), parse_colour_level(*green), parse_colour_level(*blue)};
}

// Number, then the face as the rest of the line. A line with a number but no face sets
// only the number.
void parse_font(LineScanner& in, int16_t& size, std::string& face) {
  auto number = in.token();
  if (!number) return;
  // The size is set before the face is looked for. A first word that is not a number reads as 0
  // and is still used up as the size.
  size = parse_s16(*number);
  if (auto rest = in.rest()) face = std::string(*rest);
}

// Returns whether the key is known, not whether a value was set: a known key with nothing after it
// leaves the setting alone and still returns true. Keys must arrive in capitals, as the
// comparisons are exact.
bool apply_html_option(std::string_view key, LineScanner& in, ExportOptions& html) {
  // The limit is the longest value kept, in bytes; anything beyond it is dropped by cut().
  struct TextKey {
    std::string_view key;
    std::string ExportOptions::*text;
    std::size_t limit;
  };
  static constexpr std::array<TextKey, 4> kTexts = {{
      {"HTML_TEMPLATE", &ExportOptions::template_path, 255},
      {"HTML_URL", &ExportOptions::url, 127},
      {"HTML_EXT", &ExportOptions::page_extension, 8},
      {"HTML_IMG_EXT", &ExportOptions::image_extension, 8},
  }};
  for (const TextKey& entry : kTexts) {
    if (key == entry.key) {
      if (auto value = in.rest()) html.*entry.text = cut(*value, entry.limit);
      return true;
    }
  }
  if (key == "HTML_IMG_FORMAT") {
    if (auto value = in.token()) html.image_format = parse_s16(*value);
    return true;
  }
  for (const HtmlFlagKey& entry : kHtmlFlags) {
    if (key == entry.key) {
      // Stored as exactly 1 or 0; the writer treats every value other than 0 as YES.
      if (auto value = in.token()) html.*entry.flag = parse_flag(*value) ? 1 : 0;
      return true;
    }
  }
  if (key == "HTML_PARAGRAPHS") {
    // "YES" means standard paragraphs, the setting 0.
    if (auto value = in.token()) html.paragraphs = parse_flag(*value) ? 0 : 1;
    return true;
  }
  return false;
}

// Tries the keys one after another and hands what is left to apply_html_option, so export settings
// are reported as document options too. As there, true means that the key is known, even when its
// value is missing or unusable.
bool apply_document_option(std::string_view key, LineScanner& in, DocumentOptions& options, ExportOptions& html) {
  if (key == "TITLE") {
    if (auto value = in.rest()) options.title = std::string(*value);
    return true;
  }
  if (key == "WALLPAPER") {
    // NO stands for no wallpaper and is not taken as a file name; the value stays what it was
    // before the line. The writer puts NO when the name is empty.
    if (auto value = in.rest(); value && !equal_ignoring_case(*value, "NO")) options.wallpaper = std::string(*value);
    return true;
  }
  if (key == "EFFECT") {
    if (auto value = in.token()) options.effect = transition_effect_from_name(*value);
    return true;
  }
  if (key == "GRAPHICS") {
    if (auto value = in.rest()) options.graphics = std::string(*value);
    return true;
  }
  if (key == "TEXT_FONT") {
    parse_font(in, options.text_font_size, options.text_font_face);
    return true;
  }
  if (key == "TITLE_FONT") {
    // The copy reads the first word without moving the real scanner, so that parse_font can still
    // read that same word as the size when it is not NONE.
    LineScanner look_ahead = in;
    if (auto value = look_ahead.token(); value && equal_ignoring_case(*value, "NONE")) {
      // NONE is kept as size 0 and the face is left unchanged. The writer then gives the number 0
      // and the face, not the word NONE, and parse_font reads that back to the same size.
      options.title_font_size = 0;
    } else {
      parse_font(in, options.title_font_size, options.title_font_face);
    }
    return true;
  }
  if (key == "LABEL_FONT") {
    parse_font(in, options.label_font_height, options.label_font_face);
    return true;
  }
  if (key == "ENLARGE") {
    // The whole rest is taken, but the number ends at the first character that is not a digit, so
    // "150 %" gives 150.
    if (auto value = in.rest()) options.enlarge = parse_s16(*value);
    return true;
  }
  if (key == "TEXT_JUSTIFY" || key == "TITLE_JUSTIFY") {
    if (auto value = in.token()) {
      // Both keys share the code; the key decides which of the two settings is passed by
      // reference.
      set_justification(*value, key == "TEXT_JUSTIFY" ? options.text_justify : options.title_justify);
    }
    return true;
  }
  if (key == "METER") {
    if (auto value = in.token()) {
      // Only these three words have a meaning here; any other leaves the meter as it was, unlike
      // the plain flags, where an unknown word means no.
      if (equal_ignoring_case(*value, "TEXTURE")) {
        options.texture_meter = true;
      } else if (equal_ignoring_case(*value, "NO") || equal_ignoring_case(*value, "NONE")) {
        options.texture_meter = false;
      }
    }
    return true;
  }
  // Reached only after the named keys above have been ruled out, so a key that appears both there
  // and in this table would never be handled here.
  for (const FlagKey& entry : kWrittenFlags) {
    if (key == entry.key) {
      if (auto value = in.token()) options.*entry.flag = parse_flag(*value);
      return true;
    }
  }
  // Kept out of kWrittenFlags because that table also drives the writer, which would then write
  // this key as well.
  if (key == "EXPAND_WINDOWS") {
    if (auto value = in.token()) options.expand_windows = parse_flag(*value);
    return true;
  }
  if (key == "ABOUT_ADDRESS") {
    if (auto value = in.rest()) options.about_address = cut(*value, DocumentOptions::kMaxAboutAddress);
    return true;
  }
  if (key == "YES" || key == "NO") {
    // YES and NO are keys here, at the start of the line, and have nothing to do with the flag
    // words that parse_flag reads as values.
    if (auto value = in.token()) (key == "YES" ? options.yes_text : options.no_text) = std::string(*value);
    return true;
  }
  if (key == "BITMAP") {
    auto file = in.token();
    auto title = in.rest();
    // Both parts are needed. The file name is a single token and the title takes the rest of the
    // line, so the title may contain spaces and commas.
    if (file && title) options.pictures.add(*file, *title);
    return true;
  }
  if (key == "FONT") {
    auto number = in.token();
    auto face = in.rest();
    // A number without a face adds nothing to the table. The number is clamped to 16 bits like the
    // other sizes.
    if (number && face) options.fonts.add(parse_s16(*number), *face, false);
    return true;
  }
  // kColourKeys also drives append_colour_lines, so the names read and the names written are the
  // same.
  for (const ColourKey& entry : kColourKeys) {
    if (key == entry.key) {
      if (auto colour = parse_colour(in)) options.colours[entry.role] = *colour;
      return true;
    }
  }
  if (key == "TEXT_BACKGROUND_COLOR") {
    if (auto colour = parse_colour(in)) options.text_background = *colour;
    return true;
  }
  return apply_html_option(key, in, html);
}

// Tried only after apply_document_option has refused the key, so a key known to both would go to
// the document options.
bool apply_preference(std::string_view key, LineScanner& in, Preferences& preferences) {
  if (key == "CREATOR") {
    // Cut to the capacity of Creator before it is handed over; a blank value keeps the present
    // creator.
    if (auto value = in.rest()) preferences.set_creator(cut(*value, Creator::kCapacity));
    return true;
  }
  for (const PreferenceFlagKey& entry : kPreferenceFlags) {
    if (key == entry.key) {
      if (auto value = in.token()) preferences.*entry.flag = parse_flag(*value);
      return true;
    }
  }
  return false;
}

std::optional<std::string> read_whole_file(const std::string& path) {
  std::error_code error;
  // On Linux a directory can be opened as a stream and fails only when it is read, so it is turned
  // away beforehand. An error in this test counts as "not a directory", and opening the file then
  // decides.
  if (std::filesystem::is_directory(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return text;
}

// Replaced whole, as a document is: a failed or killed write leaves the old file.
bool write_whole_file(const std::string& path, const std::string& text) {
  return replace_file(path, text_bytes(text)) == FileReplacement::Done;
}

// The tab between key and value is turned into a space by useful_part, which makes it an ordinary
// separator for the reader.
void append_line(std::string& out, std::string_view key, std::string_view value) {
  out += key;
  out += '\t';
  out += value;
  out += '\n';
}

void append_colour_lines(std::string& out, const ColourSet& colours) {
  for (const ColourKey& entry : kColourKeys) {
    const Colour& colour = colours[entry.role];
    append_line(out, entry.key,
                std::to_string(colour.r) + ' ' + std::to_string(colour.g) + ' ' + std::to_string(colour.b));
  }
}

std::string_view yes_no(bool flag) { return flag ? "YES" : "NO"; }

}  // namespace

// Handles one line for both kinds of file: the key alone decides which of the three objects
// changes. A line of either kind is therefore obeyed in either file, and the result tells the
// caller which group it belonged to.
SettingsLine apply_settings_line(std::string_view line, DocumentOptions& options, Preferences& preferences,
                                 ExportOptions& html) {
  // Must outlive the scanner and its tokens, which are views into this string; settings that keep
  // text make their own copy.
  std::string useful = useful_part(line);
  LineScanner in(useful);
  auto first = in.token();
  if (!first) return SettingsLine::Skipped;
  // Copied because the tokens cannot be changed. Only the key is put in capitals; the value keeps
  // its case, as titles, paths and faces need.
  std::string key(*first);
  std::transform(key.begin(), key.end(), key.begin(), ascii_upper);
  if (apply_document_option(key, in, options, html)) return SettingsLine::DocumentOption;
  if (apply_preference(key, in, preferences)) return SettingsLine::Preference;
  return SettingsLine::Unknown;
}

// Applies the lines in order, so a later line for the same setting replaces an earlier one, while
// BITMAP and FONT lines are each passed on to their tables. Unknown lines are passed over without
// stopping the rest.
void apply_settings_text(std::string_view text, DocumentOptions& options, Preferences& preferences,
                         ExportOptions& html) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    // With no line feed left, end is npos and the view takes the whole remainder, so a last line
    // without a line feed is still applied.
    std::string_view line = text.substr(0, end);
    apply_settings_line(line, options, preferences, html);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Takes the name after the last slash and drops its last extension only: "/a/tale.old.txt" gives
// "tale.old".
std::string document_title_from_path(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string options_path_for(std::string_view document_path) {
  std::size_t slash = document_path.find_last_of('/');
  std::size_t dot = document_path.find_last_of('.');
  // The dot must come after the last slash, or a dot in a directory name would be taken for an
  // extension: "/my.dir/tale" becomes "/my.dir/tale.sni", and "/a/tale.txt" becomes "/a/tale.sni".
  bool has_extension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  std::string path(has_extension ? document_path.substr(0, dot) : document_path);
  path += ".sni";
  return path;
}

// Starts from defaults so that nothing of the previous document stays behind, apart from the text
// link settings carried over below, then lets the file override them. Without file text the
// defaults and the given title stand.
void read_options_text(std::string_view title, std::optional<std::string_view> file_text,
                       DocumentOptions& options, Preferences& preferences, ExportOptions& html,
                       const std::vector<std::string>& font_families) {
  DocumentOptions fresh = DocumentOptions::defaults(preferences, {});
  fresh.text_link_underline = options.text_link_underline;
  fresh.text_link_bold = options.text_link_bold;
  fresh.text_link_use_color = options.text_link_use_color;
  fresh.colours[ColourRole::TextLinkText] = options.colours[ColourRole::TextLinkText];
  // Set before the file is applied, so that a TITLE line in it wins over the title made from the
  // path.
  fresh.title = std::string(title);
  options = std::move(fresh);
  if (file_text) apply_settings_text(*file_text, options, preferences, html);
  // After the file, so that a saved table keeps its numbers and is not doubled by the
  // installed families on every reopening.
  options.fonts.add_system_families(font_families);
}

// Returns whether a file was read. The options are reset in either case, so a false result still
// leaves a complete set, titled after the path or, without a path, untitled.
bool read_options(const std::optional<std::string>& options_path, DocumentOptions& options,
                  Preferences& preferences, ExportOptions& html, const std::vector<std::string>& font_families) {
  std::optional<std::string> text;
  if (options_path) text = read_whole_file(*options_path);
  std::string title = options_path ? document_title_from_path(*options_path) : std::string();
  if (text) {
    read_options_text(title, std::string_view(*text), options, preferences, html, font_families);
  } else {
    read_options_text(title, std::nullopt, options, preferences, html, font_families);
  }
  return text.has_value();
}

// Builds the whole text in memory so that it can be written in one replacement. Every key written
// here is one that apply_document_option or apply_html_option recognises.
std::string options_file_text(const DocumentOptions& options, const ExportOptions& html) {
  std::string out;
  // The leading semicolon makes the reader skip this line; the title that counts is the one in the
  // TITLE line.
  out += ";  Quillmarch for Windows Options for <";
  out += options.title;
  out += ">\n;\n";
  append_line(out, "TITLE", options.title);
  // An empty name is written as NO, so that the line still has a value and the reader does not
  // take it for a file name.
  append_line(out, "WALLPAPER", options.wallpaper.empty() ? std::string_view("NO") : options.wallpaper);
  append_line(out, "EFFECT", transition_effect_name(options.effect));
  append_line(out, "GRAPHICS", options.graphics);
  // The size comes before the face because parse_font takes the first token as the number and all
  // the rest as the face, spaces included.
  auto font_line = [&out](std::string_view key, int16_t size, const std::string& face) {
    append_line(out, key, std::to_string(size) + '\t' + face);
  };
  font_line("TEXT_FONT", options.text_font_size, options.text_font_face);
  font_line("TITLE_FONT", options.title_font_size, options.title_font_face);
  font_line("LABEL_FONT", options.label_font_height, options.label_font_face);
  append_line(out, "ENLARGE", std::to_string(options.enlarge));
  append_line(out, "TEXT_JUSTIFY", justification_word(options.text_justify));
  append_line(out, "TITLE_JUSTIFY", justification_word(options.title_justify));
  for (const FlagKey& entry : kWrittenFlags) append_line(out, entry.key, yes_no(options.*entry.flag));
  // These three lines are left out when empty; the reader then keeps the values it started from.
  if (!options.about_address.empty()) append_line(out, "ABOUT_ADDRESS", options.about_address);
  if (!options.yes_text.empty()) append_line(out, "YES", options.yes_text);
  if (!options.no_text.empty()) append_line(out, "NO", options.no_text);
  for (const PictureFileEntry& entry : options.pictures.entries()) {
    append_line(out, "BITMAP", entry.file_name + '\t' + entry.space_title);
  }
  out += '\n';
  for (const FontEntry& entry : options.fonts.entries()) {
    append_line(out, "FONT", std::to_string(entry.number) + '\t' + entry.face);
  }
  out += '\n';
  append_colour_lines(out, options.colours);
  out += '\n';
  append_line(out, "HTML_TEMPLATE", html.template_path);
  append_line(out, "HTML_URL", html.url);
  append_line(out, "HTML_EXT", html.page_extension);
  append_line(out, "HTML_IMG_EXT", html.image_extension);
  append_line(out, "HTML_IMG_FORMAT", std::to_string(html.image_format));
  append_line(out, "HTML_SPECIAL_CHARS", yes_no(html.special_chars != 0));
  append_line(out, "HTML_HEADINGS", yes_no(html.headings != 0));
  append_line(out, "HTML_OUTLINELINKS", yes_no(html.outline_links != 0));
  append_line(out, "HTML_BASICLINKS", yes_no(html.basic_links != 0));
  append_line(out, "HTML_TEXTLINKS", yes_no(html.text_links != 0));
  // Turned round, as in the reader: setting 0 is written as YES and any other as NO, so the value
  // keeps its meaning through a save and a reload.
  append_line(out, "HTML_PARAGRAPHS", yes_no(html.paragraphs == 0));
  append_line(out, "HTML_TITLES", yes_no(html.export_titles != 0));
  return out;
}

bool write_options(const std::string& options_path, const DocumentOptions& options, const ExportOptions& html) {
  return write_whole_file(options_path, options_file_text(options, html));
}

// Resets the preferences, both export settings and the document's colours before applying the
// text, so a key missing from the file takes its default and not a value from an earlier read.
// Other document options are changed only by lines that name them.
void read_preferences_text(std::optional<std::string_view> file_text, DocumentOptions& options,
                           Preferences& preferences, ExportOptions& html, ExportOptions& text_export) {
  // Uses the title font size as it stands before the file is applied; a TITLE_FONT line in the
  // file does not alter these defaults afterwards.
  html = ExportOptions::html_defaults(options.title_font_size);
  text_export = ExportOptions::text_defaults();
  preferences = Preferences{};
  options.colours = ColourSet::defaults();
  if (file_text) apply_settings_text(*file_text, options, preferences, html);
  // The parser puts colours only into the document options, so they are copied from there once all
  // the lines are applied. Copied earlier, the preferences would hold just the defaults.
  preferences.colours = options.colours;
}

// As in read_options, the result tells whether the file was read; when it was not, all the
// settings are at their defaults.
bool read_preferences(const std::string& path, DocumentOptions& options, Preferences& preferences,
                      ExportOptions& html, ExportOptions& text_export) {
  std::optional<std::string> text = read_whole_file(path);
  if (text) {
    read_preferences_text(std::string_view(*text), options, preferences, html, text_export);
  } else {
    read_preferences_text(std::nullopt, options, preferences, html, text_export);
  }
  return text.has_value();
}

std::string preferences_file_text(const Preferences& preferences) {
  std::string out = ";  Quillmarch for Windows   Preference Settings\n";
  for (const PreferenceFlagKey& entry : kPreferenceFlags) {
    out += entry.key;
    // Small letters and a space serve as well as capitals and a tab: parse_flag ignores case and
    // the scanner accepts either blank.
    out += preferences.*entry.flag ? " yes\n" : " no\n";
  }
  out += "CREATOR ";
  // With no creator the line has only its key, and apply_preference then leaves the default in
  // place.
  out += preferences.creator.view();
  out += '\n';
  append_colour_lines(out, preferences.colours);
  return out;
}

bool write_preferences(const std::string& path, const Preferences& preferences) {
  return write_whole_file(path, preferences_file_text(preferences));
}

}  // namespace qm

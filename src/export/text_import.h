// Text import and explode: a plain text (a file's bytes, or a writing space's text) goes into a
// new writing space inside the current one, whole or cut into pieces by size and by a
// delimiter. Here are the text test, default names, the piece-end rule, the text conversion,
// the map layout of the pieces, and the EXPLODER dialog's state and field corrections, so the
// dialog only shows and sets them. Every text here is in the display set.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/character_sets.h"
#include "store/document.h"

namespace qm {

// The largest piece, and the most of a text that "One writing space" may take.
inline constexpr int32_t kMaxPieceSize = 30000;
// A title found before a title delimiter, or a default name, has at most this many characters.
inline constexpr std::size_t kPieceTitleLength = 25;
// How far ahead a title delimiter is looked for.
inline constexpr int32_t kTitleSearchLength = 26;

// The cutting rules, kept for the application's run (the dialog shows the last values).
struct ExplodeSettings {
  std::string name;             // of the new writing space, at most 25 characters
  bool several = false;         // false: one writing space
  int32_t minimum = 1;          // characters per piece
  int32_t maximum = kMaxPieceSize;
  std::string delimiter;        // as the split uses it: empty (no division), "\r" (Paragraph), or typed
  std::string title_delimiter;  // as the split uses it; empty: none
  bool delete_delimiter = true;
  // The fields as last typed, escapes not applied, for the dialog to show again.
  std::string typed_delimiter;
  std::string typed_title_delimiter;
};

// The text test over the first 1000 bytes of a file: letters (A to Z, a to z; in a file that
// is valid UTF-8 every byte of a letter's sequence, otherwise the letters of the display set)
// and the longest run of letters that no blank, tab, carriage return, line feed, vertical tab
// or form feed breaks (a UTF-8 letter counts once in a run).
struct TextTest {
  int looked_at = 0;
  int letters = 0;
  int longest_run = 0;
  // False when the run is over 35 letters or letters are less than half the bytes looked at:
  // the user is then asked whether to go on.
  bool looks_like_text() const { return longest_run <= 35 && 2 * letters >= looked_at; }
};
TextTest text_test(std::string_view file_bytes);

// A file's bytes as display-set text: a leading UTF-8 byte order mark is dropped; a file that
// is valid UTF-8 and holds non-ASCII bytes is converted from UTF-8 (unmapped counts the "?"
// it made); any other file is taken as display-set bytes already.
struct ImportedText {
  std::string text;
  int unmapped = 0;
};
ImportedText imported_display_text(std::string_view file_bytes);

// A letter of the display set: A to Z, a to z and the set's accented and other letters (the
// text test of a file that is not UTF-8, and the default-name rule, count them as letters).
bool is_display_letter(uint8_t c);

// The default name of a stretch of text: characters that are neither letters nor digits are
// skipped; nothing left gives "Untitled"; else up to 25 characters, or 22 and "..." when more
// than 25 are left; carriage returns, line feeds and tabs in it become blanks.
std::string default_name(std::string_view text);

// The end of the piece that starts at position p, by the piece-end rule: with a delimiter,
// the first place from p + minimum to the smaller of p + maximum and the text's end, less the
// delimiter's length, where the delimiter stands; else that smaller end. p at or past the end
// gives p; p + minimum past the end gives the end.
int32_t piece_end(std::string_view text, int32_t p, std::string_view delimiter, int32_t minimum, int32_t maximum);

// The text conversion for a new space: line feeds are dropped, each tab becomes five blanks.
std::string converted_text(std::string_view text);

// Where piece k of n goes on the map (16.16 map units): columns = integer square root of n,
// plus 1; x = (column - columns / 2) * 2.5, y = row * 2.5.
struct MapPlace {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const MapPlace&) const = default;
};
MapPlace piece_map_place(int k, int n);

// The minimum and maximum fields corrected when one of them loses the focus: the minimum into
// 1 .. the smallest of the length, the maximum and 30,000; then the maximum into the minimum
// .. the smaller of the length and 30,000, and at least 1.
void correct_piece_sizes(int32_t& minimum, int32_t& maximum, int32_t length);

// The EXPLODER dialog's controls.
struct ExploderDialog {
  std::string source_name;  // the static text: the file's name or the space's title
  int32_t length = 0;       // the disabled size field
  bool one_space_enabled = true;  // false for a text over 30,000 characters
  bool several = false;           // "Several writing spaces" (else "One writing space")
  bool divide = false;            // "Divide spaces at:"
  bool paragraph = true;          // "Paragraph" (else "Symbol or string")
  int32_t minimum = 1;
  int32_t maximum = 1;
  std::string name;             // "Name of new writing space", at most 26 characters
  std::string delimiter;        // as typed
  std::string title_delimiter;  // as typed
  bool delete_delimiter = true;
  // Enabling: the minimum, maximum and "Divide spaces at:"; the delimiter fields, "Symbol or
  // string", "Paragraph" and "Delete delimiter".
  bool sizes_enabled = false;
  bool delimiter_enabled = false;
};

// The dialog at start, from the kept settings, the source's name and its text: the name field
// holds the default name of the text's start. Up to 30,000 characters the radio buttons show
// the kept several flag and "Divide spaces at:" is checked with it; a longer text forces
// "Several writing spaces" and leaves "Divide spaces at:" unchecked.
ExploderDialog open_exploder(const ExplodeSettings& kept, std::string_view source_name, std::string_view text);
// Redoes the enabling after a click on the radio buttons or on "Divide spaces at:"; enabling
// the delimiter controls selects "Paragraph".
void update_exploder_enabling(ExploderDialog& dialog);
// OK: the settings the split uses (the sizes corrected as on leaving their fields), which
// are also the new kept settings. Without "Divide spaces at:" both delimiters are emptied;
// with it the delimiter is a carriage return for "Paragraph" or the typed string, and the
// title delimiter is the typed one, each with its escapes applied.
ExplodeSettings accept_exploder(const ExploderDialog& dialog, const ExplodeSettings& kept);

// What is cut: the text in the display set and, for explode, the space's style table (the
// stored bytes, a run count and 20-byte runs); empty for import.
struct SplitSource {
  std::string name;  // for the dialog: the file's name or the space's title
  std::string text;
  std::vector<uint8_t> styles;
  bool explode = false;  // alerts are titled "Explode" rather than "Import"
};

// Import's steps before the dialog. Refuses, with the Advice "Please select a writing space
// to hold the imported text.", an invalid current space. An unreadable or empty file ends it
// silently; no memory for it gives "Import" / "Out of memory.". When the text test fails the
// user is asked; No ends it. The text is imported_display_text of the bytes; when it made any
// "?", their number is reported in a "Note!" alert titled "Import". Nothing when the import
// ends.
std::optional<SplitSource> read_import_source(Document& document, int16_t current, const std::string& path);
// Explode's steps before the dialog: the space must be valid and not index 0 ("Please select
// a writing space to explode."), with text ("That space is empty."). The caller has stored a
// text window's pending edits first.
std::optional<SplitSource> read_explode_source(Document& document, int16_t current);

// The split after OK: a new space named settings.name as the first inside `current`, holding
// the whole text or, as its contained spaces, the pieces; the pieces are laid out on the map.
// Returns the new space's index, or -1 when it could not be made (reported). A text over
// 30,000 characters is always cut into pieces. A piece whose converted text would pass 32,767
// characters is cut there and the rest starts the next piece; a whole text that would pass it
// keeps its first 32,767 characters, with an alert. When the document is full the split stops
// with an alert and keeps what it made. Shows the placard "Import" with a meter in kilobytes.
int16_t split_text(Document& document, int16_t current, const SplitSource& source, const ExplodeSettings& settings);

// The pieces the split would make, without making them: title, converted text and where each
// came from in the source. Without a title delimiter a piece is named by the default name of
// its own text; when the title delimiter does not occur within 26 characters the title is a
// copy of the first 25 and the piece's text starts where the title did. A piece whose text
// converts to nothing (line feeds alone) makes no space.
struct Piece {
  std::string title;
  std::string text;          // converted
  int32_t start = 0;         // where the piece's text starts in the source
  int32_t end = 0;           // where it ends, the kept delimiter included
  bool titled_by_delimiter = false;  // the title was found before a title delimiter
};
std::vector<Piece> cut_pieces(std::string_view text, const ExplodeSettings& settings);

}  // namespace qm

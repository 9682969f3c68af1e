// Text import and explode. The cut is made first, as a list of pieces over the source text, and
// the spaces afterwards, so the cutting rules are testable without a document.
//
// Cutting invariants (every step of the position moves it forward, so the cut ends):
//  - a piece whose delimiter was found ends at it; the position moves past the delimiter;
//  - a piece cut at the maximum, or at the end of the text, had no delimiter: the position
//    moves to its end and nothing of the text is passed over but the blanks that follow;
//  - a piece cut because its converted text reached 32,767 characters is followed at once by
//    the next piece, which starts with the rest;
//  - every character of the source is in a title found before a title delimiter, in a title
//    delimiter, in a piece's text, in a deleted delimiter, in the blanks, tabs and line ends
//    passed over after a piece, or is a line feed the conversion drops.
#include "export/text_import.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "export/text_export.h"
#include "store/bytes.h"
#include "store/character_sets.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"

namespace qm {

namespace {

constexpr int kTextTestBytes = 1000;
constexpr int kTabBlanks = 5;

bool is_ascii_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

bool breaks_word(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool is_blank_or_line_end(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Letters of the scripts a text file of today is likely to hold: Latin, Greek, Cyrillic,
// Armenian, Hebrew, Arabic, the Indic and South-East Asian blocks, Georgian, Hangul, kana and
// the CJK ideographs. Coarse block ranges: the test only tells text from other bytes.
bool is_unicode_letter(char32_t c) {
  if (c < 0x80) return is_ascii_letter(static_cast<uint8_t>(c));
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
  if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
  struct Range {
    char32_t first;
    char32_t last;
  };
  static constexpr Range kRanges[] = {
      {0x250, 0x2AF},   {0x370, 0x3FF},   {0x400, 0x52F},   {0x531, 0x587},  {0x5D0, 0x5F2},
      {0x620, 0x64A},   {0x671, 0x6D3},   {0x900, 0xDFF},   {0xE01, 0xE30},  {0x10A0, 0x10FF},
      {0x1100, 0x11FF}, {0x1E00, 0x1FFF}, {0x3041, 0x30FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
      {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}};
  for (const Range& range : kRanges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

std::string_view without_byte_order_mark(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return bytes.substr(3);
  return bytes;
}

// The first place from `from` up to `last_start` (inclusive) where the delimiter stands, or -1.
int32_t find_delimiter(std::string_view text, int32_t from, int32_t last_start, std::string_view delimiter) {
  if (delimiter.empty() || from > last_start) return -1;
  const std::string_view window = text.substr(from, static_cast<std::size_t>(last_start - from) + delimiter.size());
  const std::size_t found = window.find(delimiter);
  return found == std::string_view::npos ? -1 : from + static_cast<int32_t>(found);
}

struct EndFound {
  int32_t end = 0;
  bool delimiter_found = false;
};

// The piece-end rule, telling also whether the end is a found delimiter.
EndFound find_piece_end(std::string_view text, int32_t p, std::string_view delimiter, int32_t minimum,
                        int32_t maximum) {
  const int64_t length = static_cast<int64_t>(text.size());
  if (p >= length) return {p, false};
  const int64_t s = int64_t{p} + minimum;
  if (s > length) return {static_cast<int32_t>(length), false};
  const int32_t e = static_cast<int32_t>(std::min(int64_t{p} + maximum, length));
  if (delimiter.empty()) return {e, false};
  const int32_t found = find_delimiter(text, static_cast<int32_t>(s), e - static_cast<int32_t>(delimiter.size()), delimiter);
  if (found < 0) return {e, false};
  return {found, true};
}

std::string title_characters(std::string_view raw) {
  std::string title(raw.substr(0, kPieceTitleLength));
  for (char& c : title) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return title;
}

// How far the converted text of raw[from, ...) may go: the end of raw[from, to) or, when its
// conversion would pass 32,767 characters, the first character that would pass it.
int32_t converted_limit(std::string_view raw, int32_t from, int32_t to) {
  int32_t converted = 0;
  for (int32_t i = from; i < to; ++i) {
    const char c = raw[i];
    const int32_t width = c == '\n' ? 0 : c == '\t' ? kTabBlanks : 1;
    if (converted + width > kMaxTextLength) return i;
    converted += width;
  }
  return to;
}

std::vector<StyleRun> runs_of(std::span<const uint8_t> table) {
  std::vector<StyleRun> runs;
  const int count = style_run_count(table);
  if (table.size() < 2 + kStyleRunSize * static_cast<std::size_t>(count)) return runs;
  runs.reserve(count);
  for (int i = 0; i < count; ++i) runs.push_back(read_style_run(table, i, StyleRun{}));
  return runs;
}

std::vector<uint8_t> style_table(const std::vector<StyleRun>& runs) {
  if (runs.empty()) return {};
  std::vector<uint8_t> table(2 + kStyleRunSize * runs.size(), 0);
  store_u16_be(table.data(), static_cast<uint16_t>(runs.size()));
  for (std::size_t i = 0; i < runs.size(); ++i) write_style_run(table, static_cast<int>(i), runs[i]);
  return table;
}

// The runs of a piece [start, end) of the source: the run in effect at its start moved to 0,
// and every run starting inside it moved back by the start. Offsets are taken through the
// conversion (converted_at[i] is where source character i lands) and runs past the piece's
// converted length are left out.
std::vector<uint8_t> piece_styles(const std::vector<StyleRun>& runs, const std::vector<int32_t>& converted_at,
                                  int32_t start, int32_t end, int32_t converted_length) {
  if (runs.empty()) return {};
  auto after_start = std::upper_bound(runs.begin(), runs.end(), static_cast<uint32_t>(start),
                                      [](uint32_t at, const StyleRun& run) { return at < run.first_character; });
  std::vector<StyleRun> piece;
  if (after_start != runs.begin()) {
    StyleRun first = *std::prev(after_start);
    first.first_character = 0;
    piece.push_back(first);
  }
  const int32_t base = converted_at[start];
  for (auto it = after_start; it != runs.end() && it->first_character < static_cast<uint32_t>(end); ++it) {
    if (it->first_character <= static_cast<uint32_t>(start)) continue;  // a table out of order
    const int32_t offset = converted_at[it->first_character] - base;
    if (offset >= converted_length) break;
    StyleRun run = *it;
    run.first_character = static_cast<uint32_t>(offset);
    piece.push_back(run);
  }
  return style_table(piece);
}

bool store_text(Document& document, int16_t index, std::string_view converted, std::vector<uint8_t> styles) {
  TextPaneState pane;
  pane.editing = true;
  pane.set_text(converted);
  pane.styles = std::move(styles);
  pane.justification = document.default_justification();
  return store_from_text_window(document.pool, document.spaces, index, pane, document.now(), document.services());
}

std::string_view source_title(const SplitSource& source) { return source.explode ? "Explode" : "Import"; }

}  // namespace

TextTest text_test(std::string_view file_bytes) {
  TextTest test;
  const std::string_view window = file_bytes.substr(0, kTextTestBytes);
  const bool utf8 = is_valid_utf8(file_bytes);
  int run = 0;
  std::size_t i = 0;
  while (i < window.size()) {
    const uint8_t c = static_cast<uint8_t>(window[i]);
    int length = 1;
    bool letter = false;
    if (utf8 && c >= 0x80) {
      char32_t code = 0;
      length = decode_utf8(window, i, code);
      if (length == 0) break;  // a sequence cut off by the end of the window
      letter = is_unicode_letter(code);
    } else {
      letter = utf8 ? is_ascii_letter(c) : is_display_letter(c);
    }
    if (letter) {
      test.letters += length;
      test.longest_run = std::max(test.longest_run, ++run);
    } else if (breaks_word(c)) {
      run = 0;
    }
    i += length;
  }
  test.looked_at = static_cast<int>(window.size());
  return test;
}

ImportedText imported_display_text(std::string_view file_bytes) {
  const std::string_view bytes = without_byte_order_mark(file_bytes);
  ImportedText imported;
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  if (!ascii && is_valid_utf8(bytes)) {
    imported.text = display_text_from_utf8(bytes, &imported.unmapped);
  } else {
    imported.text = std::string(bytes);
  }
  return imported;
}

bool is_display_letter(uint8_t c) {
  if (is_ascii_letter(c)) return true;
  switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
      return true;
    default:
      return c >= 0xC0 && c != 0xD7 && c != 0xF7;
  }
}

std::string default_name(std::string_view text) {
  std::size_t start = 0;
  auto letter_or_digit = [](char c) {
    return is_display_letter(static_cast<uint8_t>(c)) || is_digit(static_cast<uint8_t>(c));
  };
  while (start < text.size() && !letter_or_digit(text[start])) ++start;
  if (start == text.size()) return "Untitled";
  const std::string_view rest = text.substr(start);
  std::string name = rest.size() > kPieceTitleLength ? std::string(rest.substr(0, 22)) + "..."
                                                     : std::string(rest);
  for (char& c : name) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return name;
}

int32_t piece_end(std::string_view text, int32_t p, std::string_view delimiter, int32_t minimum, int32_t maximum) {
  return find_piece_end(text, p, delimiter, minimum, maximum).end;
}

std::string converted_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') continue;
    if (c == '\t') {
      out.append(kTabBlanks, ' ');
    } else {
      out += c;
    }
  }
  return out;
}

MapPlace piece_map_place(int k, int n) {
  int root = 0;
  while ((root + 1) * (root + 1) <= n) ++root;
  const int columns = root + 1;
  const int column = k % columns;
  const int row = k / columns;
  return {(column - columns / 2) * kMapSpacing, row * kMapSpacing};
}

void correct_piece_sizes(int32_t& minimum, int32_t& maximum, int32_t length) {
  const int32_t top = std::min(length, kMaxPieceSize);
  minimum = std::clamp(minimum, int32_t{1}, std::max(int32_t{1}, std::min(top, maximum)));
  maximum = std::max(int32_t{1}, std::clamp(maximum, minimum, std::max(minimum, top)));
}

ExploderDialog open_exploder(const ExplodeSettings& kept, std::string_view source_name, std::string_view text) {
  ExploderDialog dialog;
  dialog.source_name = std::string(source_name);
  dialog.length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  if (dialog.length <= kMaxPieceSize) {
    dialog.several = kept.several;
    dialog.divide = kept.several;
  } else {
    dialog.several = true;
    dialog.one_space_enabled = false;
  }
  dialog.minimum = 1;
  dialog.maximum = std::min(dialog.length, kMaxPieceSize);
  dialog.name = default_name(text).substr(0, 26);
  dialog.delimiter = kept.typed_delimiter;
  dialog.title_delimiter = kept.typed_title_delimiter;
  dialog.delete_delimiter = true;
  update_exploder_enabling(dialog);
  return dialog;
}

void update_exploder_enabling(ExploderDialog& dialog) {
  if (!dialog.one_space_enabled) dialog.several = true;
  dialog.sizes_enabled = dialog.several;
  dialog.delimiter_enabled = dialog.several && dialog.divide;
  if (dialog.delimiter_enabled) dialog.paragraph = true;
}

ExplodeSettings accept_exploder(const ExploderDialog& dialog, const ExplodeSettings& kept) {
  ExplodeSettings settings = kept;
  settings.name = dialog.name.substr(0, kPieceTitleLength);
  settings.several = dialog.several || !dialog.one_space_enabled;
  settings.minimum = dialog.minimum;
  settings.maximum = dialog.maximum;
  correct_piece_sizes(settings.minimum, settings.maximum, dialog.length);
  if (!dialog.divide) {
    settings.delimiter.clear();
    settings.title_delimiter.clear();
  } else {
    // The title delimiter field is enabled with either choice, and is taken with either.
    settings.delimiter = dialog.paragraph ? std::string("\r") : apply_escapes(dialog.delimiter);
    settings.title_delimiter = apply_escapes(dialog.title_delimiter);
  }
  settings.typed_delimiter = dialog.delimiter;
  settings.typed_title_delimiter = dialog.title_delimiter;
  settings.delete_delimiter = dialog.delete_delimiter;
  return settings;
}

std::vector<Piece> cut_pieces(std::string_view text, const ExplodeSettings& settings) {
  std::vector<Piece> pieces;
  const int32_t length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  int32_t minimum = settings.minimum;
  int32_t maximum = settings.maximum;
  correct_piece_sizes(minimum, maximum, length);
  const std::string_view delimiter = settings.delimiter;
  const std::string_view title_delimiter = settings.title_delimiter;
  int32_t p = 0;
  while (p < length) {
    Piece piece;
    if (!title_delimiter.empty()) {
      const int32_t window_end = std::min(p + kTitleSearchLength, length);
      const int32_t found =
          find_delimiter(text, p, window_end - static_cast<int32_t>(title_delimiter.size()), title_delimiter);
      if (found >= 0) {
        piece.title = title_characters(text.substr(p, found - p));
        piece.titled_by_delimiter = true;
        p = found + static_cast<int32_t>(title_delimiter.size());
      } else {
        // The title is a copy of the piece's first characters; the piece's text starts where
        // the title did, so nothing of the text is lost.
        piece.title = title_characters(text.substr(p, window_end - p));
      }
    }

    const EndFound found = find_piece_end(text, p, delimiter, minimum, maximum);
    // A piece without a title delimiter is named from its own text.
    if (title_delimiter.empty()) piece.title = default_name(text.substr(p, found.end - p));
    int32_t end = found.end;
    if (found.delimiter_found && !settings.delete_delimiter) end += static_cast<int32_t>(delimiter.size());
    const int32_t cut = converted_limit(text, p, end);
    int32_t next = 0;
    if (cut < end) {
      end = cut;
      next = cut;
    } else {
      next = found.end + (found.delimiter_found ? static_cast<int32_t>(delimiter.size()) : 0);
      while (next < length && is_blank_or_line_end(text[next])) ++next;
    }
    piece.start = p;
    piece.end = end;
    piece.text = converted_text(text.substr(p, end - p));
    // A stretch of line feeds alone converts to nothing: it makes no writing space.
    if (!piece.text.empty() || (piece.titled_by_delimiter && !piece.title.empty())) pieces.push_back(std::move(piece));
    p = std::max(next, p + (next > p ? 0 : 1));
  }
  return pieces;
}

std::optional<SplitSource> read_import_source(Document& document, int16_t current, const std::string& path) {
  Services& services = document.services();
  if (!document.spaces.valid(current)) {
    services.show_alert(AlertLevel::Advice, "Import", "Please select a writing space to hold the imported text.");
    return std::nullopt;
  }
  std::string bytes;
  try {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
  } catch (const std::bad_alloc&) {
    services.show_alert(AlertLevel::Warning, "Import", "Out of memory.");
    return std::nullopt;
  }
  const std::string_view content = without_byte_order_mark(bytes);
  if (content.empty()) return std::nullopt;
  if (!text_test(content).looks_like_text() &&
      !services.ask_yes_no("This doesn't seem to be a text file. Do you wish to continue?")) {
    return std::nullopt;
  }
  ImportedText imported = imported_display_text(content);
  if (imported.unmapped > 0) {
    const std::string count = std::to_string(imported.unmapped);
    services.show_alert(AlertLevel::Note, "Import",
                        imported.unmapped == 1
                            ? "1 character of this file has no place in the character set; it became \"?\"."
                            : count + " characters of this file have no place in the character set; each became \"?\".");
  }
  SplitSource source;
  source.name = std::filesystem::path(path).filename().string();
  source.text = std::move(imported.text);
  return source;
}

std::optional<SplitSource> read_explode_source(Document& document, int16_t current) {
  Services& services = document.services();
  if (!document.spaces.valid(current) || current == 0) {
    services.show_alert(AlertLevel::Advice, "Explode", "Please select a writing space to explode.");
    return std::nullopt;
  }
  const WritingSpace& record = document.spaces.record_at(current);
  std::optional<std::vector<uint8_t>> text = plain_text(document.pool, record);
  if (!text || text->size() <= 1) {
    services.show_alert(AlertLevel::Advice, "Explode", "That space is empty.");
    return std::nullopt;
  }
  SplitSource source;
  source.explode = true;
  source.name = document.spaces.title_of(current);
  source.text.assign(text->begin(), text->end() - 1);
  if (record.styles != 0 && record.styles_length > 0) {
    std::span<const uint8_t> styles = document.pool.bytes(record.styles);
    styles = styles.first(std::min<std::size_t>(styles.size(), static_cast<std::size_t>(record.styles_length)));
    source.styles.assign(styles.begin(), styles.end());
  }
  return source;
}

int16_t split_text(Document& document, int16_t current, const SplitSource& source, const ExplodeSettings& settings) {
  Services& services = document.services();
  const std::string_view text = source.text;
  const int32_t length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  const std::vector<StyleRun> runs = runs_of(source.styles);
  std::vector<int32_t> converted_at;
  if (!runs.empty()) {
    converted_at.resize(text.size() + 1);
    int32_t at = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      converted_at[i] = at;
      at += text[i] == '\n' ? 0 : text[i] == '\t' ? kTabBlanks : 1;
    }
    converted_at[text.size()] = at;
  }

  services.placard_show("Import");
  services.placard_range(length / 1024);
  const int16_t made = make_space(document, settings.name, Place{PlaceKind::FirstChild, current});
  if (made < 0) {
    services.placard_close();
    return -1;
  }

  if (!settings.several && length <= kMaxPieceSize) {
    const int32_t cut = converted_limit(text, 0, length);
    if (cut < length) {
      services.show_alert(AlertLevel::Advice, source_title(source),
                          "With its tabs made blanks this text passes 32,767 characters, the most a writing space "
                          "can hold; only its first 32,767 characters were kept.");
    }
    const std::string converted = converted_text(text.substr(0, cut));
    store_text(document, made, converted,
               piece_styles(runs, converted_at, 0, cut, static_cast<int32_t>(converted.size())));
    services.placard_close();
    return made;
  }

  const std::vector<Piece> pieces = cut_pieces(text, settings);
  std::vector<int16_t> placed;
  placed.reserve(pieces.size());
  for (const Piece& piece : pieces) {
    if (document.spaces.count() >= kMaxRecords) {
      services.show_alert(AlertLevel::Advice, source_title(source),
                          "The document holds 32,767 writing spaces, the most it can hold; the rest of the text "
                          "was not divided into writing spaces.");
      break;
    }
    const Place place = placed.empty() ? Place{PlaceKind::FirstChild, made} : Place{PlaceKind::After, placed.back()};
    const int16_t index = make_space(document, piece.title, place);
    if (index < 0) break;
    store_text(document, index, piece.text,
               piece_styles(runs, converted_at, piece.start, piece.end, static_cast<int32_t>(piece.text.size())));
    placed.push_back(index);
    services.placard_position(piece.end / 1024);
  }
  services.placard_close();

  const int n = static_cast<int>(placed.size());
  if (n >= 2) {
    for (int k = 0; k < n; ++k) {
      WritingSpace record = document.spaces.record_at(placed[k]);
      const MapPlace place = piece_map_place(k, n);
      record.map_x = place.x;
      record.map_y = place.y;
      document.spaces.put_space(placed[k], record);
    }
  }
  return made;
}

}  // namespace qm

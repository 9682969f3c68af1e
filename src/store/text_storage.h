// A writing space's contents in the pool: its text (stored character set), style table
// (big-endian runs, exactly as in the file), picture table and picture data; and the copy of
// them into a text pane's state and back. Pool blocks hold the style and picture tables in
// file byte order, so that saving copies them as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/memory_pool.h"
#include "store/spaces.h"

namespace qm {

class FontTable;
class PictureFileTable;

inline constexpr int32_t kMaxTextLength = 32767;
inline constexpr std::size_t kStyleRunSize = 20;
inline constexpr std::size_t kPictureEntrySize = 18;

// Face bits of a style run.
inline constexpr uint8_t kFaceBold = 0x1;
inline constexpr uint8_t kFaceItalic = 0x2;
inline constexpr uint8_t kFaceUnderline = 0x4;

struct StyleRun {
  uint32_t first_character = 0;
  int16_t line_height = 10;
  int16_t ascent = 8;
  int16_t font_number = 0;
  uint8_t face = 0;
  uint8_t filler = 0;
  int16_t size = 12;
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  bool operator==(const StyleRun&) const = default;
};

struct PictureEntry {
  uint32_t data_size = 0;
  uint32_t data_offset = 0;
  int16_t anchor = 0;         // character position at which the picture stands
  Rect16 display;             // left, top, right, bottom as shown
  bool operator==(const PictureEntry&) const = default;
};

// Style table bytes: a u16 run count, then the runs.
uint16_t style_run_count(std::span<const uint8_t> table);
// Run i, or the default run when the table is too short or i is not below the run count.
StyleRun read_style_run(std::span<const uint8_t> table, int i, const StyleRun& default_run);
// Writes run i back when i is below the run count (and the bytes are there).
void write_style_run(std::span<uint8_t> table, int i, const StyleRun& run);
// A table of one run.
std::vector<uint8_t> single_run_table(const StyleRun& run);

// Picture table bytes (18-byte entries, file byte order; the rectangle as top, left, bottom,
// right) to entries and back.
std::vector<PictureEntry> decode_picture_table(std::span<const uint8_t> table);
std::vector<uint8_t> encode_picture_table(const std::vector<PictureEntry>& entries);

// What a text pane holds of the space it shows. Text is in the display character set.
struct TextPaneState {
  std::vector<uint8_t> text;  // text length + 1 bytes, the last 0
  std::vector<uint8_t> styles;
  std::vector<PictureEntry> pictures;
  std::vector<std::vector<uint8_t>> picture_data;  // one per picture; empty when it has none
  std::string title;
  int16_t selection_start = 0;
  int16_t selection_end = 0;
  Justification justification = Justification::Left;
  bool editing = false;

  int32_t length() const { return text.empty() ? 0 : static_cast<int32_t>(text.size()) - 1; }
  void set_text(std::string_view display_text);
};

// The defaults a space without a style table is shown with.
struct TextDefaults {
  int16_t font_number = 0;  // the number of the default face in the font table
  int16_t size = 12;        // the default text size
};
StyleRun default_style_run(const TextDefaults& defaults);

// Copies a space's contents into a pane. False, with an alert, when memory is short.
bool show_in_text_window(const MemoryPool& pool, const WritingSpace& record, const TextDefaults& defaults,
                         TextPaneState& pane, Services& services);

// Stores a pane in editing mode back into the space at index: text (at most 32,767
// characters), justification, styles and pictures, modified = now. Every new block is had
// before an old one is freed, so a failed allocation leaves the space as it was (reported).
bool store_from_text_window(MemoryPool& pool, SpaceStore& spaces, int16_t index, TextPaneState& pane,
                            uint32_t now, Services& services);

// The text of a space in the display set, text length + 1 bytes with a final 0; nothing when
// the text is empty or its block is missing.
std::optional<std::vector<uint8_t>> plain_text(const MemoryPool& pool, const WritingSpace& record);

// Checks a loaded space's style table: when its run count does not fit its length, the
// "Style checking" alert (false); otherwise every run whose font number the font table lacks
// adds an entry {that number, the default face, not from the system}. The space's title is
// asked for only when the alert is shown.
bool check_style_table(const MemoryPool& pool, const WritingSpace& record,
                       const std::function<std::string()>& display_title,
                       FontTable& fonts, std::string_view default_face, Services& services);

// The image of a bitmap file: the whole file when its first 14 bytes begin with "BM" and the
// size its header gives is no larger than the file really is (then that many bytes); else
// nothing.
std::optional<std::vector<uint8_t>> read_bitmap_file(const std::string& path);

// Rebuilds the picture data of a loaded space that has a picture table but no picture data,
// from the bitmap files its pictures are named by (the picture file table, else the title);
// a picture whose file cannot be read gets offset and size 0. Nothing for no pictures or more
// than 256. The record is stored.
void rebuild_picture_data(MemoryPool& pool, SpaceStore& spaces, int16_t index, const PictureFileTable& pictures,
                          std::string_view graphics_directory);

// Frees a space's four blocks and clears its contents fields (the caller stores the record).
void free_contents(MemoryPool& pool, WritingSpace& record);

}  // namespace qm

/*
 * Moves a writing space's contents between pool blocks, where text is in the stored character set
 * and tables are big-endian, and a text pane, which keeps its own copies with text in the display
 * set. Going out, show_in_text_window reads a record's blocks through block_bytes and the table
 * decoders; coming back, store_from_text_window encodes the pane, makes new pool blocks, frees the
 * old ones through free_contents and only then puts the record back. Records are edited as copies,
 * so a change counts only once put_space is called. The style check and the picture rebuild work
 * directly on a space's blocks, without a pane.
 */
#include "store/text_storage.h"

#include <algorithm>
#include <cstring>

#include <fstream>
#include <iterator>

#include "store/bytes.h"
#include "store/character_sets.h"
#include "store/document_options.h"

namespace qm {

namespace {

// Where run i begins in a style table: after the 2-byte run count.
std::size_t style_run_at(int i) { return 2 + static_cast<std::size_t>(i) * kStyleRunSize; }
constexpr std::size_t kRunFontNumber = 8;  // the run's font number field

// The recorded length and the real block size may differ, so the shorter one wins: a 10-byte block
// recorded as 50 bytes gives 10. Block 0 or a length of 0 or less gives an empty span. The result
// is a view into the pool, not a copy.
std::span<const uint8_t> block_bytes(const MemoryPool& pool, uint32_t block, int32_t length) {
  if (block == 0 || length <= 0) return {};
  std::span<const uint8_t> bytes = pool.bytes(block);
  return bytes.first(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(length)));
}

}  // namespace

uint16_t style_run_count(std::span<const uint8_t> table) {
  return table.size() >= 2 ? load_u16_be(table.data()) : 0;
}

// Run 0 starts at byte 2 and run 1 at byte 22, so reading run 1 needs a table of at least 42
// bytes. The run count is only the table's own claim, which is why the reader is tested for
// failure as well as the index.
StyleRun read_style_run(std::span<const uint8_t> table, int i, const StyleRun& default_run) {
  if (i < 0 || i >= style_run_count(table)) return default_run;
  const std::size_t at = style_run_at(i);
  ByteReader in(table, at);
  const RecordBytes<kStyleRunSize> p = in.record<kStyleRunSize>();
  if (in.failed()) return default_run;
  StyleRun run;
  run.first_character = load_be_at<uint32_t, 0>(p);
  run.line_height = load_be_at<int16_t, 4>(p);
  run.ascent = load_be_at<int16_t, 6>(p);
  run.font_number = load_be_at<int16_t, kRunFontNumber>(p);
  run.face = load_be_at<uint8_t, 10>(p);
  run.filler = load_be_at<uint8_t, 11>(p);
  run.size = load_be_at<int16_t, 12>(p);
  run.red = load_be_at<uint16_t, 14>(p);
  run.green = load_be_at<uint16_t, 16>(p);
  run.blue = load_be_at<uint16_t, 18>(p);
  return run;
}

// Neither the run count nor the table's size changes here, so a run can be replaced but not
// appended. The field offsets must match those in read_style_run.
void write_style_run(std::span<uint8_t> table, int i, const StyleRun& run) {
  if (i < 0 || i >= style_run_count(table)) return;
  const std::size_t at = style_run_at(i);
  if (at + kStyleRunSize > table.size()) return;
  uint8_t* p = table.data() + at;
  store_u32_be(p, run.first_character);
  store_s16_be(p + 4, run.line_height);
  store_s16_be(p + 6, run.ascent);
  store_s16_be(p + kRunFontNumber, run.font_number);
  p[10] = run.face;
  p[11] = run.filler;
  store_s16_be(p + 12, run.size);
  store_u16_be(p + 14, run.red);
  store_u16_be(p + 16, run.green);
  store_u16_be(p + 18, run.blue);
}

std::vector<uint8_t> single_run_table(const StyleRun& run) {
  std::vector<uint8_t> table(2 + kStyleRunSize, 0);
  // The count has to be in place first, because write_style_run ignores an index that is not below
  // it and the run would stay all zero.
  store_u16_be(table.data(), 1);
  write_style_run(table, 0, run);
  return table;
}

std::vector<PictureEntry> decode_picture_table(std::span<const uint8_t> table) {
  // The division drops an incomplete last entry: 40 bytes give two entries and the remaining 4 are
  // ignored. It also means each record read below lies whole in the table.
  std::vector<PictureEntry> entries(table.size() / kPictureEntrySize);
  ByteReader in(table);
  for (PictureEntry& e : entries) {
    const RecordBytes<kPictureEntrySize> p = in.record<kPictureEntrySize>();
    e.data_size = load_be_at<uint32_t, 0>(p);
    e.data_offset = load_be_at<uint32_t, 4>(p);
    e.anchor = load_be_at<int16_t, 8>(p);
    e.display.top = load_be_at<int16_t, 10>(p);
    e.display.left = load_be_at<int16_t, 12>(p);
    e.display.bottom = load_be_at<int16_t, 14>(p);
    e.display.right = load_be_at<int16_t, 16>(p);
  }
  return entries;
}

// The exact inverse of decode_picture_table, field for field; a change to one layout needs the
// same change in the other.
std::vector<uint8_t> encode_picture_table(const std::vector<PictureEntry>& entries) {
  std::vector<uint8_t> table(entries.size() * kPictureEntrySize);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    uint8_t* p = table.data() + i * kPictureEntrySize;
    const PictureEntry& e = entries[i];
    store_u32_be(p, e.data_size);
    store_u32_be(p + 4, e.data_offset);
    store_s16_be(p + 8, e.anchor);
    store_s16_be(p + 10, e.display.top);
    store_s16_be(p + 12, e.display.left);
    store_s16_be(p + 14, e.display.bottom);
    store_s16_be(p + 16, e.display.right);
  }
  return table;
}

// The added 0 is what length() subtracts, so an empty string leaves one byte and a length of 0.
// Styles, pictures and selection are left alone.
void TextPaneState::set_text(std::string_view display_text) {
  text.assign(display_text.begin(), display_text.end());
  text.push_back(0);
}

// Only the font number and size come from the defaults; the rest keeps StyleRun's initial values,
// such as line height 10, ascent 8 and black.
StyleRun default_style_run(const TextDefaults& defaults) {
  StyleRun run;
  run.font_number = defaults.font_number;
  run.size = defaults.size;
  return run;
}

bool show_in_text_window(const MemoryPool& pool, const WritingSpace& record, const TextDefaults& defaults,
                         TextPaneState& pane, Services& services) {
  const auto& sets = CharacterSets::standard();
  const int32_t length = std::max<int32_t>(record.text_length, 0);
  std::vector<uint8_t> text;
  try {
    // The extra byte stays 0 as the terminator the pane expects. Since the whole buffer starts as
    // zeros, a block shorter than the recorded length leaves zeros after its text.
    text.assign(static_cast<std::size_t>(length) + 1, 0);
  } catch (const std::bad_alloc&) {
    services.alert("Format text", "Out of memory (1)");
    return false;
  }
  std::span<const uint8_t> stored = block_bytes(pool, record.text, length);
  std::copy(stored.begin(), stored.end(), text.begin());
  sets.translate_to_display(text.data(), static_cast<std::size_t>(length));
  pane.text = std::move(text);

  std::span<const uint8_t> styles = block_bytes(pool, record.styles, record.styles_length);
  // The recorded length decides here, not the bytes found. A nonzero length with block 0 leaves
  // the pane an empty table, for which read_style_run answers with its default run.
  if (record.styles_length != 0) {
    pane.styles.assign(styles.begin(), styles.end());
  } else {
    try {
      pane.styles = single_run_table(default_style_run(defaults));
    } catch (const std::bad_alloc&) {
      services.alert("Format Text", "Out of memory (2)");
      return false;
    }
  }

  const uint8_t title_length = record.title.length();
  pane.title = (title_length == 0 || title_length > 62) ? "-" : sets.to_display(record.title.view());

  // The pane may still hold another space's pictures, and the code below fills these lists only
  // when there is a picture table.
  pane.pictures.clear();
  pane.picture_data.clear();
  std::span<const uint8_t> table = block_bytes(pool, record.picture_table, record.picture_table_length);
  const std::size_t count = static_cast<std::size_t>(std::max<int32_t>(record.picture_table_length, 0)) / kPictureEntrySize;
  if (count > 0) {
    pane.pictures = decode_picture_table(table);
    // Both lists are matched by index, so each picture gets a slot even if its data turns out to
    // be unusable.
    pane.picture_data.resize(pane.pictures.size());
    std::span<const uint8_t> data = block_bytes(pool, record.picture_data, record.picture_data_length);
    for (std::size_t i = 0; i < pane.pictures.size(); ++i) {
      const PictureEntry& e = pane.pictures[i];
      // A picture whose data lies outside the space's picture data stays empty.
      if (e.data_size == 0 || e.data_offset > data.size() || e.data_size > data.size() - e.data_offset) continue;
      auto first = data.begin() + e.data_offset;
      pane.picture_data[i].assign(first, first + e.data_size);
    }
  }

  // The record may hold the two ends in either order; 9 and 4 become start 4 and end 9. If both
  // alignment flags are set, centred wins.
  pane.selection_start = std::min(record.selection_start, record.selection_end);
  pane.selection_end = std::max(record.selection_start, record.selection_end);
  pane.justification = (record.format_flags & kFlagCentred)          ? Justification::Centre
                       : (record.format_flags & kFlagRightJustified) ? Justification::Right
                                                                     : Justification::Left;
  return true;
}

// Needs a pane in editing mode and an existing space, otherwise it returns false without an alert.
// The pane's title and selection are not written to the record.
bool store_from_text_window(MemoryPool& pool, SpaceStore& spaces, int16_t index, TextPaneState& pane, uint32_t now,
                            Services& services) {
  if (!pane.editing) return false;
  std::optional<WritingSpace> found = spaces.space(index);
  if (!found) return false;
  WritingSpace record = *found;
  const auto& sets = CharacterSets::standard();

  const int32_t length = std::min(pane.length(), kMaxTextLength);
  // Translation is done on this copy so that the pane's own text stays in the display set. The
  // final 0 is left out, since the record carries the length separately.
  std::vector<uint8_t> stored(pane.text.begin(), pane.text.begin() + length);
  sets.translate_to_stored(stored.data(), stored.size());

  std::vector<uint32_t> made;
  auto give_back = [&pool, &made] {
    for (uint32_t block : made) pool.free(block);
  };
  // Empty content succeeds with block 0 and takes nothing from the pool, so false means only that
  // an allocation failed. Each block obtained is noted in made, for give_back to release.
  auto copy_in = [&pool, &made](const uint8_t* bytes, std::size_t count, uint32_t& block) {
    block = 0;
    if (count == 0) return true;
    block = pool.copy_in(bytes, static_cast<uint32_t>(count));
    if (block == 0) return false;
    made.push_back(block);
    return true;
  };

  uint32_t text_block = 0;
  uint32_t style_block = 0;
  uint32_t data_block = 0;
  uint32_t table_block = 0;
  std::vector<PictureEntry> entries = pane.pictures;
  // The data list sets the number of pictures: surplus entries are dropped and lacking ones get
  // default values.
  entries.resize(pane.picture_data.size());
  std::vector<uint8_t> data;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Offsets and sizes are computed afresh because the data is packed end to end. Pictures of
    // 100, 0 and 50 bytes get offsets 0, 100 and 100, and 150 bytes are stored.
    entries[i].data_offset = static_cast<uint32_t>(data.size());
    entries[i].data_size = static_cast<uint32_t>(pane.picture_data[i].size());
    data.insert(data.end(), pane.picture_data[i].begin(), pane.picture_data[i].end());
  }
  const std::vector<uint8_t> table = encode_picture_table(entries);
  if (!copy_in(stored.data(), stored.size(), text_block) ||
      !copy_in(pane.styles.data(), pane.styles.size(), style_block) ||
      !copy_in(data.data(), data.size(), data_block) || !copy_in(table.data(), table.size(), table_block)) {
    give_back();
    services.alert("Store text",
                   "Out of memory. The text of this writing space was not stored; it is still in its window.");
    return false;
  }

  // This must come before the new block numbers are assigned, or it would free the new blocks.
  // From here until put_space the stored record still names freed blocks, so there must be no
  // early return in between.
  free_contents(pool, record);
  record.text = text_block;
  record.text_length = length;
  // Both alignment bits are cleared so that an earlier choice can't linger; left is the absence of
  // both, and the other flag bits survive.
  record.format_flags &= ~(kFlagCentred | kFlagRightJustified);
  if (pane.justification == Justification::Centre) record.format_flags |= kFlagCentred;
  if (pane.justification == Justification::Right) record.format_flags |= kFlagRightJustified;
  record.styles = style_block;
  record.styles_length = static_cast<int32_t>(pane.styles.size());
  record.picture_data = data_block;
  record.picture_data_length = static_cast<int32_t>(data.size());
  record.picture_table = table_block;
  record.picture_table_length = static_cast<int32_t>(table.size());
  record.modified = now;
  spaces.put_space(index, record);

  // The window keeps showing what it had: its text is translated back for it unchanged.
  return true;
}

std::optional<std::vector<uint8_t>> plain_text(const MemoryPool& pool, const WritingSpace& record) {
  if (record.text_length <= 0 || record.text == 0) return std::nullopt;
  std::span<const uint8_t> stored = block_bytes(pool, record.text, record.text_length);
  if (stored.empty()) return std::nullopt;
  std::vector<uint8_t> out(static_cast<std::size_t>(record.text_length) + 1, 0);
  std::copy(stored.begin(), stored.end(), out.begin());
  // Only the bytes really copied are translated; any padding up to the recorded length, and the
  // terminator, remain 0.
  CharacterSets::standard().translate_to_display(out.data(), stored.size());
  return out;
}

bool check_style_table(const MemoryPool& pool, const WritingSpace& record,
                       const std::function<std::string()>& display_title,
                       FontTable& fonts, std::string_view default_face, Services& services) {
  if (record.styles == 0 || record.styles_length <= 0) return true;
  std::span<const uint8_t> table = block_bytes(pool, record.styles, record.styles_length);
  const uint16_t runs = style_run_count(table);
  // The order matters: a recorded length of 1 would wrap when 2 is subtracted, but the first test
  // has already caught it. Three runs need 62 bytes, so a length of 61 gives 59 / 20 = 2 and
  // fails. The last test holds the block's real size to the same need.
  if (table.size() < 2 || (static_cast<std::size_t>(record.styles_length) - 2) / kStyleRunSize < runs ||
      table.size() < 2 + runs * kStyleRunSize) {
    services.alert("Style checking", "Format information about writing space <" + display_title() +
                                         "> appears to be invalid.");
    return false;
  }
  // Every run lies whole in the table (checked above): only its font number is read.
  for (int i = 0; i < runs; ++i) {
    const int16_t number = load_s16_be(table.data() + style_run_at(i) + kRunFontNumber);
    if (!fonts.has_number(number)) fonts.add(number, default_face, false);
  }
  return true;
}

std::optional<std::vector<uint8_t>> read_bitmap_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const uint32_t claimed = load_u32_le(bytes.data() + 2);
  // The header's size is believed only when the file really holds that many bytes.
  if (claimed < 14 || claimed > bytes.size()) return std::nullopt;
  // Bytes beyond the claimed size are cut off: a 1000-byte file whose header says 900 yields 900.
  bytes.resize(claimed);
  return bytes;
}

// Entries keep their anchor and display rectangle; only offset and size are replaced. Each
// picture's index takes part in choosing its file, so the order of entries must not change.
void rebuild_picture_data(MemoryPool& pool, SpaceStore& spaces, int16_t index, const PictureFileTable& pictures,
                          std::string_view graphics_directory) {
  std::optional<WritingSpace> found = spaces.space(index);
  if (!found) return;
  WritingSpace record = *found;
  const std::size_t count = static_cast<std::size_t>(std::max<int32_t>(record.picture_table_length, 0)) / kPictureEntrySize;
  if (count == 0 || count > 256 || record.picture_table == 0) return;
  std::vector<PictureEntry> entries = decode_picture_table(block_bytes(pool, record.picture_table, record.picture_table_length));
  const std::string title = spaces.title_of(index);
  std::vector<uint8_t> data;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::optional<std::vector<uint8_t>> image =
        read_bitmap_file(picture_file_path(pictures, graphics_directory, title, static_cast<int>(i)));
    if (image) {
      entries[i].data_offset = static_cast<uint32_t>(data.size());
      entries[i].data_size = static_cast<uint32_t>(image->size());
      data.insert(data.end(), image->begin(), image->end());
    } else {
      entries[i].data_offset = 0;
      entries[i].data_size = 0;
    }
  }
  const std::vector<uint8_t> table = encode_picture_table(entries);
  const uint32_t table_block = pool.copy_in(table.data(), static_cast<uint32_t>(table.size()));
  // When no image could be read, block 0 is a valid result and not a failure, which is why the
  // test below also looks at whether data is empty.
  const uint32_t data_block = data.empty() ? 0 : pool.copy_in(data.data(), static_cast<uint32_t>(data.size()));
  if (table_block == 0 || (!data.empty() && data_block == 0)) {
    pool.free(table_block);
    pool.free(data_block);
    return;
  }
  // The old blocks go only after both new ones exist, so a failed allocation leaves the space
  // untouched.
  pool.free(record.picture_table);
  pool.free(record.picture_data);
  record.picture_table = table_block;
  record.picture_data = data_block;
  record.picture_data_length = static_cast<int32_t>(data.size());
  spaces.put_space(index, record);
}

void free_contents(MemoryPool& pool, WritingSpace& record) {
  // Each field is set to 0 once its block is freed, so a second call on the same record frees
  // nothing twice.
  for (uint32_t* block : {&record.text, &record.styles, &record.picture_data, &record.picture_table}) {
    if (*block != 0) pool.free(*block);
    *block = 0;
  }
  record.text_length = record.styles_length = record.picture_data_length = record.picture_table_length = 0;
}

}  // namespace qm

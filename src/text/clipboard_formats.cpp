/*
 * Carries styled text and whole writing spaces, with their pictures and links, to and from
 * clipboard blocks, and wraps device-independent bitmaps and raw pixels as bitmap files. Copying
 * gathers from a pane or the document into plain structures (styled_range, copy_spaces), which the
 * encoders write as little-endian, length-prefixed blocks. The decoders check those blocks and
 * rebuild the structures, and paste_spaces then adds the spaces to a document. Order ties the
 * steps together: spaces travel containers first, and picture bytes are matched to their spaces by
 * position. Picture offsets count from the start of the picture data that goes with them.
 */
#include "text/clipboard_formats.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "store/bytes.h"
#include "store/character_sets.h"
#include "text/bitmap.h"

namespace qm {

namespace {

// These sizes add up to the pixel offset of a file: a 40-byte header without colours or masks puts
// the pixels at 14 + 40 = 54.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr uint32_t kBitFields = 3;

// The container's identity comes first and the space's own second, 24 bytes in all;
// decode_writing_spaces reads them at offsets 0 and 12.
static_assert(kClipboardTreeEntrySize == 2 * (4 + 8), "a tree entry is two identities");
static_assert(kClipboardPathAt == kLinkRecordSize && kClipboardGuardAt == kClipboardPathAt + kMaxPathName + 1,
              "the path field follows the record and holds the longest name with its zero");
static_assert(kClipboardLinkEntrySize == kClipboardGuardAt + kMaxGuardField + 1,
              "the guard field holds the longest guard with its zero");

// Little-endian appends, as every integer of the clipboard formats is written, with the
// formats' counted strings and length-prefixed blocks.
class LittleWriter : public ByteWriter {
 public:
  explicit LittleWriter(std::vector<uint8_t>& out) : ByteWriter(out, ByteOrder::Little) {}
  using ByteWriter::bytes;
  // Writes all N bytes, whatever the count inside says, so the fields after it stay at their fixed
  // offsets.
  template <std::size_t N>
  void counted(const CountedString<N>& s) { bytes(s.bytes); }
  // Counterpart of read_block: a 4-byte length, then the bytes without padding. An empty block is
  // just a zero length.
  void block(std::span<const uint8_t> b) {
    u32(static_cast<uint32_t>(b.size()));
    bytes(b);
  }
};

// Nothing is checked here: the caller must know that at + N lies within the bytes, as the record
// and link readers do by taking views of full size first.
template <std::size_t N>
CountedString<N> counted_at(std::span<const uint8_t> bytes, std::size_t at) {
  CountedString<N> s;
  std::memcpy(s.bytes.data(), bytes.data() + at, N);
  return s;
}

// Like counted_at, these two read at a fixed offset without a bounds check, so the block's size
// must be known beforehand.
int16_t s16_le(std::span<const uint8_t> b, std::size_t at) { return static_cast<int16_t>(load_u16_le(b.data() + at)); }
uint32_t u32_le(std::span<const uint8_t> b, std::size_t at) { return load_u32_le(b.data() + at); }

// A length-prefixed block: its bytes, or nothing when the length runs past the end.
std::optional<std::span<const uint8_t>> read_block(ByteReader& in) {
  // A zero length gives an empty span, which callers must keep apart from nothing: empty is a
  // valid block, nothing means damaged data.
  const uint32_t length = in.u32_le();
  if (in.failed() || !in.has(length)) return std::nullopt;
  return in.view(length);
}

// Tests just the two signature letters, not the headers. The size comes first so that an empty or
// one-byte block is never indexed.
bool is_bitmap_image(std::span<const uint8_t> data) { return data.size() >= 2 && data[0] == 'B' && data[1] == 'M'; }

// True when [offset, offset + size) lies inside a block of block_size bytes.
bool inside(uint32_t offset, uint32_t size, std::size_t block_size) {
  // The sum is kept in 64 bits so that two large 32-bit values cannot wrap round to a small end.
  // In a block of 15 bytes, offset 10 with size 5 ends at 15 and passes; size 6 does not.
  uint64_t end = 0;
  return checked_add(offset, size, block_size, end) && end <= block_size;
}

// A stored style table is a 2-byte count and that many 20-byte runs, or nothing at all.
bool style_table_whole(std::span<const uint8_t> table) {
  // Empty means text without styles and is accepted.
  if (table.empty()) return true;
  // The count may be read only after the table is known to have two bytes. The size must match
  // exactly: 3 runs need 2 + 3 * 20 = 62 bytes, neither more nor fewer.
  return table.size() >= 2 && table.size() == 2 + std::size_t{style_run_count(table)} * kStyleRunSize;
}

// Picture entries in host order: size, offset, anchor, left, top, right, bottom.
void put_host_picture(LittleWriter& out, const PictureEntry& e) {
  // Must write exactly kPictureEntrySize bytes, because the encoders work out the table's length
  // from the number of entries before calling this. The order has to agree with the offsets in
  // host_pictures.
  out.u32(e.data_size);
  out.u32(e.data_offset);
  out.s16(e.anchor);
  out.s16(e.display.left);
  out.s16(e.display.top);
  out.s16(e.display.right);
  out.s16(e.display.bottom);
}

// Inverse of put_host_picture. The division would drop a partial entry silently, so both decoders
// refuse a table that is not a multiple of the entry size before they call this.
std::vector<PictureEntry> host_pictures(std::span<const uint8_t> table) {
  std::vector<PictureEntry> entries(table.size() / kPictureEntrySize);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = i * kPictureEntrySize;
    PictureEntry& e = entries[i];
    e.data_size = u32_le(table, at);
    e.data_offset = u32_le(table, at + 4);
    e.anchor = s16_le(table, at + 8);
    e.display = {s16_le(table, at + 10), s16_le(table, at + 12), s16_le(table, at + 14), s16_le(table, at + 16)};
  }
  return entries;
}

// The 148-byte record in host order: the fields in record order, the window rectangle left,
// top, right, bottom. The contents fields carry what the copy had in them.
void put_host_record(LittleWriter& out, const WritingSpace& r) {
  // The order of these calls is the format. host_record reads the same fields at fixed offsets, so
  // a field added, moved or resized here must change there too, and the total must stay
  // kClipboardRecordSize.
  out.u32(r.id);
  out.counted(r.creator);
  out.counted(r.title);
  out.counted(r.entry_script);
  out.counted(r.reserved_text);
  out.u32(r.modified);
  out.u32(r.text);
  out.s32(r.text_length);
  out.u32(r.styles);
  out.s32(r.styles_length);
  out.u32(r.picture_data);
  out.s32(r.picture_data_length);
  out.u32(r.picture_table);
  out.s32(r.picture_table_length);
  out.s32(r.map_x);
  out.s32(r.map_y);
  out.u32(r.reserved116);
  out.u32(r.reserved120);
  out.s16(r.reserved124);
  out.s16(r.selection_start);
  out.s16(r.selection_end);
  out.s16(r.window_rect.left);
  out.s16(r.window_rect.top);
  out.s16(r.window_rect.right);
  out.s16(r.window_rect.bottom);
  out.s16(r.reserved138);
  out.u32(r.format_flags);
  out.u32(r.reserved144);
}

// Needs a full record of bytes. The text, style and picture block numbers it restores belong to
// the document the copy was made from; paste_spaces replaces them, with their lengths, before the
// record is stored.
WritingSpace host_record(std::span<const uint8_t> b) {
  WritingSpace r;
  r.id = u32_le(b, 0);
  r.creator = counted_at<8>(b, 4);
  r.title = counted_at<26>(b, 12);
  r.entry_script = counted_at<22>(b, 38);
  r.reserved_text = counted_at<12>(b, 60);
  r.modified = u32_le(b, 72);
  r.text = u32_le(b, 76);
  r.text_length = static_cast<int32_t>(u32_le(b, 80));
  r.styles = u32_le(b, 84);
  r.styles_length = static_cast<int32_t>(u32_le(b, 88));
  r.picture_data = u32_le(b, 92);
  r.picture_data_length = static_cast<int32_t>(u32_le(b, 96));
  r.picture_table = u32_le(b, 100);
  r.picture_table_length = static_cast<int32_t>(u32_le(b, 104));
  r.map_x = static_cast<int32_t>(u32_le(b, 108));
  r.map_y = static_cast<int32_t>(u32_le(b, 112));
  r.reserved116 = u32_le(b, 116);
  r.reserved120 = u32_le(b, 120);
  r.reserved124 = s16_le(b, 124);
  r.selection_start = s16_le(b, 126);
  r.selection_end = s16_le(b, 128);
  r.window_rect = {s16_le(b, 130), s16_le(b, 132), s16_le(b, 134), s16_le(b, 136)};
  r.reserved138 = s16_le(b, 138);
  r.format_flags = u32_le(b, 140);
  r.reserved144 = u32_le(b, 144);
  return r;
}

// The 60-byte link record in host order (the hot rectangle left, top, right, bottom; the
// last four bytes never swapped).
void put_host_link(LittleWriter& out, const LinkRecord& r) {
  // Pairs with host_link, which reads by offset; the sum of these writes must stay
  // kLinkRecordSize, since the path field follows directly.
  out.u32(r.link_id);
  out.counted(r.creator);
  out.u32(r.source_id);
  out.counted(r.source_creator);
  out.s16(r.anchor_start);
  out.s16(r.anchor_length);
  out.u32(r.destination_id);
  out.counted(r.destination_creator);
  out.s16(r.arrival);
  out.s16(r.reserved42);
  out.u32(r.reserved44);
  out.s16(r.hot.left);
  out.s16(r.hot.top);
  out.s16(r.hot.right);
  out.s16(r.hot.bottom);
  out.bytes(r.reserved56);
}

// Takes exactly the record part of a link entry; the path and guard behind it are read separately
// by terminated.
LinkRecord host_link(std::span<const uint8_t> b) {
  LinkRecord r;
  r.link_id = u32_le(b, 0);
  r.creator = counted_at<8>(b, 4);
  r.source_id = u32_le(b, 12);
  r.source_creator = counted_at<8>(b, 16);
  r.anchor_start = s16_le(b, 24);
  r.anchor_length = s16_le(b, 26);
  r.destination_id = u32_le(b, 28);
  r.destination_creator = counted_at<8>(b, 32);
  r.arrival = s16_le(b, 40);
  r.reserved42 = s16_le(b, 42);
  r.reserved44 = u32_le(b, 44);
  r.hot = {s16_le(b, 48), s16_le(b, 50), s16_le(b, 52), s16_le(b, 54)};
  std::memcpy(r.reserved56.data(), b.data() + 56, r.reserved56.size());
  return r;
}

void put_identity(LittleWriter& out, const SpaceIdentity& identity) {
  out.u32(identity.id);
  out.counted(identity.creator);
}

// A zero-terminated field of a link entry; nothing when its zero byte is missing.
std::optional<std::string> terminated(std::span<const uint8_t> field) {
  // The text ends at the first zero and whatever follows it in the field is ignored. A field
  // filled to its last byte without a zero is refused, not cut.
  const auto zero = std::find(field.begin(), field.end(), uint8_t{0});
  if (zero == field.end()) return std::nullopt;
  return std::string(field.begin(), zero);
}

// Gives a view of pool memory, not a copy. Block number 0 or a length of zero or less gives an
// empty view, and a length beyond the block is cut to the block's size, so a wrong length in a
// record cannot read past it.
std::span<const uint8_t> block_of(const MemoryPool& pool, uint32_t block, int32_t length) {
  if (block == 0 || length <= 0) return {};
  std::span<const uint8_t> bytes = pool.bytes(block);
  return bytes.first(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(length)));
}

}  // namespace

// Copies a range as if it were a text of its own: run starts, picture anchors and picture offsets
// all become relative to the copy. With runs at 0, 10 and 20, the range 12 to 20 yields a single
// run at 0, in the style of the run at 10.
StyledText styled_range(const TextPaneState& pane, int32_t start, int32_t end) {
  const int32_t length = pane.length();
  start = std::clamp(start, int32_t{0}, length);
  // The lower limit is the clamped start, so a reversed range becomes an empty one instead of a
  // negative length.
  end = std::clamp(end, start, length);
  StyledText out;
  out.text.assign(pane.text.begin() + start, pane.text.begin() + end);

  const int runs = style_run_count(pane.styles);
  // A table that is empty or of the wrong size leaves the copy without styles; the text and
  // pictures are still copied.
  if (style_table_whole(pane.styles) && runs > 0) {
    std::vector<StyleRun> copied;
    const StyleRun none;
    // Starting from 0 means that the first run also covers a range that begins before it.
    int in_effect = 0;
    for (int i = 0; i < runs; ++i) {
      const StyleRun run = read_style_run(pane.styles, i, none);
      // No early exit: the last run at or before the start wins, also when several runs share a
      // first character.
      if (run.first_character <= static_cast<uint32_t>(start)) in_effect = i;
    }
    StyleRun first = read_style_run(pane.styles, in_effect, none);
    // The style in effect began before the range or at its start, so its run moves to 0 and the
    // copied text is styled from its first character.
    first.first_character = 0;
    copied.push_back(first);
    for (int i = in_effect + 1; i < runs; ++i) {
      StyleRun run = read_style_run(pane.styles, i, none);
      if (run.first_character <= static_cast<uint32_t>(start)) continue;
      // Relies on the runs being in ascending order. A run starting exactly at the end would style
      // nothing in the copy, and decode_styled_text would refuse it.
      if (run.first_character >= static_cast<uint32_t>(end)) break;
      run.first_character -= static_cast<uint32_t>(start);
      copied.push_back(run);
    }
    out.styles.assign(2 + copied.size() * kStyleRunSize, 0);
    // The style table keeps its stored form with a big-endian count, even inside the clipboard
    // block, where the length in front of it is little-endian.
    store_u16_be(out.styles.data(), static_cast<uint16_t>(copied.size()));
    for (std::size_t i = 0; i < copied.size(); ++i) write_style_run(out.styles, static_cast<int>(i), copied[i]);
  }

  // Indexes are collected, not entries, so that sorting keeps each entry with its data in the
  // parallel list.
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < pane.pictures.size() && i < pane.picture_data.size(); ++i) {
    const int16_t anchor = pane.pictures[i].anchor;
    // The end is exclusive. Data without the bitmap signature is passed over here because
    // decode_styled_text would reject the whole paste for it.
    if (anchor >= start && anchor < end && is_bitmap_image(pane.picture_data[i])) chosen.push_back(i);
  }
  // Stable, so pictures at the same character keep the pane's order.
  std::stable_sort(chosen.begin(), chosen.end(),
                   [&](std::size_t a, std::size_t b) { return pane.pictures[a].anchor < pane.pictures[b].anchor; });
  // Offsets are dealt out anew for data packed end to end in sorted order, as encode_styled_text
  // writes it. For the range 10 to 20 with a 100-byte picture at 15 and a 50-byte one at 12, the
  // entries become anchor 2, offset 0 and anchor 5, offset 50.
  uint32_t offset = 0;
  for (std::size_t i : chosen) {
    PictureEntry entry = pane.pictures[i];
    entry.data_size = static_cast<uint32_t>(pane.picture_data[i].size());
    entry.data_offset = offset;
    entry.anchor = static_cast<int16_t>(entry.anchor - start);
    offset += entry.data_size;
    out.pictures.push_back(entry);
    out.picture_data.push_back(pane.picture_data[i]);
  }
  return out;
}

// Unpacks the style table into separate runs for pasting. Run starts and picture anchors stay
// relative to the start of the pasted text.
PastedStyles pasted_styles(const StyledText& styled) {
  PastedStyles out;
  const StyleRun none;
  for (int i = 0; i < style_run_count(styled.styles); ++i) out.runs.push_back(read_style_run(styled.styles, i, none));
  out.pictures = styled.pictures;
  out.picture_data = styled.picture_data;
  return out;
}

// Writes three blocks: style table, picture entries, picture data. The data must follow the order
// of the entries without gaps, or the offsets set by styled_range and picture_paste would point at
// the wrong bytes.
std::vector<uint8_t> encode_styled_text(const StyledText& styled) {
  std::vector<uint8_t> bytes;
  LittleWriter out(bytes);
  out.block(styled.styles);
  out.u32(static_cast<uint32_t>(styled.pictures.size() * kPictureEntrySize));
  for (const PictureEntry& e : styled.pictures) put_host_picture(out, e);
  std::size_t data_size = 0;
  for (const auto& data : styled.picture_data) data_size += data.size();
  out.u32(static_cast<uint32_t>(data_size));
  for (const auto& data : styled.picture_data) out.bytes(data);
  return bytes;
}

// The text travels apart from these blocks, so its length is passed in to check run starts and
// anchors against. One bad value refuses the whole block; no partly decoded result is returned.
std::optional<StyledText> decode_styled_text(std::span<const uint8_t> bytes, int32_t text_length) {
  ByteReader in(bytes);
  const auto styles = read_block(in);
  if (!styles) return std::nullopt;
  const auto table = read_block(in);
  if (!table) return std::nullopt;
  const auto data = read_block(in);
  if (!data) return std::nullopt;
  // Must come before the loop below, which reads as many runs as the count says.
  if (!style_table_whole(*styles) || table->size() % kPictureEntrySize != 0) return std::nullopt;

  // Runs in order of first character, each starting inside the text (a run at its very end
  // would restyle the text that follows the pasted part).
  const StyleRun none;
  uint32_t previous = 0;
  for (int i = 0; i < style_run_count(*styles); ++i) {
    const uint32_t first = read_style_run(*styles, i, none).first_character;
    // A run at 0 is allowed even for empty text. With a text length of 10, a run at 9 passes and
    // one at 10 does not.
    const bool starts_inside = first == 0 || static_cast<int64_t>(first) < text_length;
    // Equal starts are allowed, falling ones are not: 0, 5, 5 passes and 0, 5, 3 fails.
    if (!starts_inside || first < previous) return std::nullopt;
    previous = first;
  }

  StyledText out;
  out.styles.assign(styles->begin(), styles->end());
  out.pictures = host_pictures(*table);
  for (const PictureEntry& e : out.pictures) {
    if (e.anchor < 0 || e.anchor >= text_length) return std::nullopt;
    // The range has to be checked before subspan, which does no checking of its own.
    if (!inside(e.data_offset, e.data_size, data->size())) return std::nullopt;
    const std::span<const uint8_t> picture = data->subspan(e.data_offset, e.data_size);
    if (!is_bitmap_image(picture)) return std::nullopt;
    // Each picture gets its own copy of the bytes, pushed in step with the entries so that both
    // lists share an index.
    out.picture_data.emplace_back(picture.begin(), picture.end());
  }
  return out;
}

// Converts to the display character set first, noting what could not be mapped, then makes every
// line end a single carriage return: "a\r\nb\nc" becomes a, CR, b, CR, c. A carriage return on its
// own stays as it is.
PastedText pasted_text_from_utf8(std::string_view utf8) {
  PastedText out;
  const std::string display = display_text_from_utf8(utf8, &out.unmapped);
  out.text.reserve(display.size());
  for (std::size_t i = 0; i < display.size(); ++i) {
    const char c = display[i];
    if (c == '\r' && i + 1 < display.size() && display[i + 1] == '\n') {
      out.text.push_back('\r');
      // Steps over the line feed of the pair, which would otherwise add a second line end.
      ++i;
    } else {
      out.text.push_back(c == '\n' ? uint8_t{'\r'} : static_cast<uint8_t>(c));
    }
  }
  return out;
}

// Builds a paste of two spaces with the picture anchored at the first and one style run over both.
// The width and height must fit in 16 bits, as the display rectangle stores them.
StyledText picture_paste(const StyleRun& run_at_selection, std::vector<uint8_t> bitmap_file, int width, int height) {
  StyledText out;
  out.text = {' ', ' '};
  StyleRun run = run_at_selection;
  run.first_character = 0;
  out.styles = single_run_table(run);
  PictureEntry entry;
  // The size is taken here because the file's bytes are moved away below.
  entry.data_size = static_cast<uint32_t>(bitmap_file.size());
  entry.data_offset = 0;
  entry.anchor = 0;
  entry.display = {0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
  out.pictures.push_back(entry);
  out.picture_data.push_back(std::move(bitmap_file));
  return out;
}

// Such a bitmap is a file without its 14-byte file header, so the work is to find where the pixels
// begin and put that header in front.
std::optional<std::vector<uint8_t>> bitmap_file_from_dib(std::span<const uint8_t> dib) {
  ByteReader in(dib);
  const uint32_t header_size = in.u32_le();
  // The header must lie wholly in the data; that is what makes the fixed offsets below readable,
  // up to byte 35 for the long headers.
  if (in.failed() || header_size > dib.size()) return std::nullopt;
  uint64_t colours = 0;
  uint64_t masks = 0;
  if (header_size == kCoreHeaderSize) {
    const uint16_t bits = load_u16_le(dib.data() + 10);
    // Colours after a core header take 3 bytes each: 8 bits give 256 * 3 = 768 bytes.
    if (bits <= 8) colours = (uint64_t{1} << bits) * 3;
  } else if (header_size >= kInfoHeaderSize) {
    const uint16_t bits = load_u16_le(dib.data() + 14);
    const uint32_t compression = u32_le(dib, 16);
    const uint32_t used = u32_le(dib, 32);
    // A colour count in the header wins at any depth, since a 24-bit picture may carry a colour
    // table too. Zero means the full table for 8 bits or fewer, 256 * 4 = 1024 bytes at 8 bits.
    // The product is formed in 64 bits because the count can be any 32-bit value.
    if (used != 0) {
      colours = uint64_t{used} * 4;
    } else if (bits <= 8) {
      colours = (uint64_t{1} << bits) * 4;
    }
    // The three masks of a bit-field picture follow a 40-byte header, before the bits.
    if (compression == kBitFields && header_size == kInfoHeaderSize) masks = 12;
  } else {
    return std::nullopt;
  }
  // An 8-bit picture with a 40-byte header and full table has its pixels at 14 + 40 + 1024 = 1078;
  // one with bit fields and no table has them at 14 + 40 + 12 = 66.
  uint64_t bits_at = kFileHeaderSize + header_size + colours + masks;
  if (bits_at > kFileHeaderSize + dib.size()) return std::nullopt;
  std::vector<uint8_t> file(kFileHeaderSize + dib.size());
  file[0] = 'B';
  file[1] = 'M';
  store_u32_le(file.data() + 2, static_cast<uint32_t>(file.size()));
  store_u32_le(file.data() + 10, static_cast<uint32_t>(bits_at));
  std::copy(dib.begin(), dib.end(), file.begin() + kFileHeaderSize);
  // Settles whether the finished headers make sense. It covers the headers and colour table, not
  // the pixels.
  if (!read_bitmap_info(file)) return std::nullopt;
  return file;
}

// Returns an empty file when a dimension is not positive or the pixel bytes do not match the
// dimensions exactly.
std::vector<uint8_t> bitmap_file_24(int width, int height, std::span<const uint8_t> rgb) {
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3) return {};
  // Rows in the file are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and a stride of
  // 12, while 4 pixels take 12 and need no padding.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  const std::size_t bits_at = kFileHeaderSize + kInfoHeaderSize;
  // Starts as zeros, which already serve as the row padding and as the header fields not set
  // below, among them the compression (none).
  std::vector<uint8_t> file(bits_at + stride * height, 0);
  uint8_t* p = file.data();
  p[0] = 'B';
  p[1] = 'M';
  store_u32_le(p + 2, static_cast<uint32_t>(file.size()));
  store_u32_le(p + 10, static_cast<uint32_t>(bits_at));
  store_u32_le(p + 14, kInfoHeaderSize);
  store_u32_le(p + 18, static_cast<uint32_t>(width));
  // A positive height declares rows stored bottom to top, which the loop below must match.
  store_u32_le(p + 22, static_cast<uint32_t>(height));
  store_u16_le(p + 26, 1);
  store_u16_le(p + 28, 24);
  store_u32_le(p + 34, static_cast<uint32_t>(stride * height));
  // Rows bottom to top, each pixel blue, green, red.
  for (int y = 0; y < height; ++y) {
    uint8_t* row = p + bits_at + stride * static_cast<std::size_t>(height - 1 - y);
    const uint8_t* from = rgb.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      row[x * 3] = from[x * 3 + 2];
      row[x * 3 + 1] = from[x * 3 + 1];
      row[x * 3 + 2] = from[x * 3];
    }
  }
  return file;
}

// Gathers a space with its subtree and the links that touch any of them. Everything is copied out
// of the pool, so the result does not depend on later changes to the document.
std::optional<CopiedSpaces> copy_spaces(const Document& document, int16_t index) {
  const SpaceStore& spaces = document.spaces;
  if (!spaces.valid(index)) return std::nullopt;
  CopiedSpaces copied;
  // The chosen space, then depth first: first child and its subtree, then the next sibling.
  // The walk never enters the root again (it is its own parent) and visits each space once.
  std::vector<bool> seen(spaces.count(), false);
  // Pairs of a space and its container. The chosen space is given itself as container, which is
  // how decode_writing_spaces recognises the top of a copy.
  std::vector<std::pair<int16_t, int16_t>> stack{{index, index}};
  const int16_t root = spaces.root_index();
  while (!stack.empty()) {
    // Taken by value, because pop_back destroys the element.
    const auto [at, container] = stack.back();
    stack.pop_back();
    // Checked again on leaving the stack, since a space can be pushed more than once before it is
    // first visited.
    if (seen[at]) continue;
    seen[at] = true;
    const WritingSpace& record = spaces.record_at(at);
    CopiedSpace space;
    space.container = spaces.record_at(container).identity();
    space.identity = record.identity();
    space.record = record;
    const auto text = block_of(document.pool, record.text, record.text_length);
    space.text.assign(text.begin(), text.end());
    const auto styles = block_of(document.pool, record.styles, record.styles_length);
    space.styles.assign(styles.begin(), styles.end());
    space.pictures = decode_picture_table(block_of(document.pool, record.picture_table, record.picture_table_length));
    const auto data = block_of(document.pool, record.picture_data, record.picture_data_length);
    space.picture_data.assign(data.begin(), data.end());
    // A picture whose data the space does not hold (a file that could not be read, a paste
    // without pictures) is not shown; it travels as one without data.
    for (PictureEntry& e : space.pictures) {
      // The range test comes first so that subspan is never asked for bytes outside the data. A
      // size of 0 is the mark that decode_writing_spaces skips when it checks pictures.
      if (!inside(e.data_offset, e.data_size, data.size()) || !is_bitmap_image(data.subspan(e.data_offset, e.data_size))) {
        e.data_size = 0;
        e.data_offset = 0;
      }
    }
    copied.spaces.push_back(std::move(space));
    const std::vector<int16_t> children = spaces.children(at);
    // Pushed in reverse so that the first child is popped first: children A, B, C go on as C, B,
    // A. Siblings thus keep their order when paste_spaces appends them one after another.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      if (*child != root && !seen[*child]) stack.emplace_back(*child, at);
    }
  }

  std::vector<int16_t> touching;
  for (const CopiedSpace& space : copied.spaces) {
    const std::vector<int16_t> links = document.links.indexes_touching(space.identity);
    touching.insert(touching.end(), links.begin(), links.end());
  }
  // A link between two copied spaces is found once from each end. Sorting brings the duplicates
  // together for unique and puts the links in index order.
  std::sort(touching.begin(), touching.end());
  touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
  for (int16_t link : touching) {
    CopiedLink entry;
    // A link that cannot be read is left out and the copy goes on.
    if (document.links.read(link, &entry.record, &entry.path, &entry.guard) == LinkReadStatus::Done) {
      copied.links.push_back(std::move(entry));
    }
  }
  return copied;
}

// Writes the count, the tree of identities, then for each space its record, text, styles and
// picture entries, and last the links. The picture bytes are not among them; encode_space_pictures
// writes those as a block of their own.
std::vector<uint8_t> encode_writing_spaces(const CopiedSpaces& copied) {
  std::vector<uint8_t> bytes;
  LittleWriter out(bytes);
  const std::size_t n = copied.spaces.size();
  // decode_writing_spaces refuses any other value here.
  out.u32(2);
  out.u16(static_cast<uint16_t>(n));
  out.u32(static_cast<uint32_t>(n * kClipboardTreeEntrySize));
  for (const CopiedSpace& space : copied.spaces) {
    put_identity(out, space.container);
    put_identity(out, space.identity);
  }
  // Same order as the tree entries above: the decoder pairs a record with its tree entry by
  // position.
  for (const CopiedSpace& space : copied.spaces) {
    out.u32(kClipboardRecordSize);
    put_host_record(out, space.record);
    out.block(space.text);
    out.block(space.styles);
    out.u32(static_cast<uint32_t>(space.pictures.size() * kPictureEntrySize));
    for (const PictureEntry& e : space.pictures) put_host_picture(out, e);
  }
  out.u32(static_cast<uint32_t>(copied.links.size() * kClipboardLinkEntrySize));
  for (const CopiedLink& link : copied.links) {
    put_host_link(out, link.record);
    // Cutting to the longest name leaves room for at least one zero in the field, without which
    // terminated would refuse the entry.
    const std::string path = link.path.substr(0, kMaxPathName);
    const std::string guard = link.guard.substr(0, kMaxGuardField);
    out.bytes({reinterpret_cast<const uint8_t*>(path.data()), path.size()});
    out.zeros(kClipboardGuardAt - kClipboardPathAt - path.size());
    out.bytes({reinterpret_cast<const uint8_t*>(guard.data()), guard.size()});
    out.zeros(kClipboardLinkEntrySize - kClipboardGuardAt - guard.size());
  }
  return bytes;
}

// One block for each space, empty ones included, so that position alone tells which space the data
// belongs to.
std::vector<uint8_t> encode_space_pictures(const CopiedSpaces& copied) {
  std::vector<uint8_t> bytes;
  LittleWriter out(bytes);
  out.u32(static_cast<uint32_t>(copied.spaces.size()));
  for (const CopiedSpace& space : copied.spaces) out.block(space.picture_data);
  return bytes;
}

// Reads what encode_writing_spaces wrote, with the picture data as an optional second block. Any
// damage refuses the whole copy, so paste_spaces never sees part of one.
std::optional<CopiedSpaces> decode_writing_spaces(std::span<const uint8_t> bytes, std::span<const uint8_t> pictures) {
  ByteReader in(bytes);
  if (in.u32_le() != 2) return std::nullopt;
  const uint16_t n = in.u16_le();
  if (in.failed() || n == 0 || n > kMaxRecords) return std::nullopt;
  // The length is redundant with the count and must agree with it: 3 spaces need 3 * 24 = 72
  // bytes.
  if (in.u32_le() != n * kClipboardTreeEntrySize || !in.has(n * kClipboardTreeEntrySize)) return std::nullopt;
  CopiedSpaces copied;
  copied.spaces.resize(n);
  for (CopiedSpace& space : copied.spaces) {
    const std::span<const uint8_t> entry = in.view(kClipboardTreeEntrySize);
    space.container = {u32_le(entry, 0), counted_at<8>(entry, 4)};
    space.identity = {u32_le(entry, 12), counted_at<8>(entry, 16)};
  }
  // The first space must be its own container, as copy_spaces makes it.
  if (!(copied.spaces[0].container == copied.spaces[0].identity)) return std::nullopt;

  for (CopiedSpace& space : copied.spaces) {
    if (in.u32_le() != kClipboardRecordSize || !in.has(kClipboardRecordSize)) return std::nullopt;
    space.record = host_record(in.view(kClipboardRecordSize));
    const auto text = read_block(in);
    if (!text) return std::nullopt;
    const auto styles = read_block(in);
    if (!styles || !style_table_whole(*styles)) return std::nullopt;
    const auto table = read_block(in);
    if (!table || table->size() % kPictureEntrySize != 0) return std::nullopt;
    space.text.assign(text->begin(), text->end());
    space.styles.assign(styles->begin(), styles->end());
    space.pictures = host_pictures(*table);
  }

  const auto links = read_block(in);
  if (!links || links->size() % kClipboardLinkEntrySize != 0) return std::nullopt;
  // The block is known to be a whole number of entries, so the last subspan ends exactly at its
  // end.
  for (std::size_t at = 0; at < links->size(); at += kClipboardLinkEntrySize) {
    const std::span<const uint8_t> entry = links->subspan(at, kClipboardLinkEntrySize);
    CopiedLink link;
    link.record = host_link(entry.first(kLinkRecordSize));
    auto path = terminated(entry.subspan(kClipboardPathAt, kClipboardGuardAt - kClipboardPathAt));
    auto guard = terminated(entry.subspan(kClipboardGuardAt));
    if (!path || !guard) return std::nullopt;
    link.path = std::move(*path);
    link.guard = std::move(*guard);
    copied.links.push_back(std::move(link));
  }

  // An empty block means the pictures did not come along: the entries are kept as they are and no
  // data is attached. Otherwise the count must equal the number of spaces.
  if (!pictures.empty()) {
    ByteReader data_in(pictures);
    if (data_in.u32_le() != n) return std::nullopt;
    for (CopiedSpace& space : copied.spaces) {
      const auto data = read_block(data_in);
      if (!data) return std::nullopt;
      for (const PictureEntry& e : space.pictures) {
        if (e.data_size == 0) continue;
        if (!inside(e.data_offset, e.data_size, data->size()) ||
            !is_bitmap_image(data->subspan(e.data_offset, e.data_size))) {
          return std::nullopt;
        }
      }
      space.picture_data.assign(data->begin(), data->end());
    }
  }
  return copied;
}

// Adds the copies after the space "after", or as last child of "focus" when "after" is negative.
// Containers must come before their children, since a parent is looked up among the copies made so
// far. If memory or the store gives out midway, the copies already placed stay, and links are
// still made for them.
SpacesPasted paste_spaces(Document& document, const CopiedSpaces& copied, int16_t after, int16_t focus) {
  SpacesPasted result;
  SpaceStore& spaces = document.spaces;
  if (copied.spaces.empty() || !spaces.valid(after >= 0 ? after : focus)) return result;
  // Tested before anything changes, so a copy that is too large leaves the document untouched.
  if (spaces.count() + copied.spaces.size() > static_cast<std::size_t>(kMaxRecords)) {
    document.services().show_alert(AlertLevel::Advice, kPasteTitle, "The document cannot hold that many writing spaces.");
    return result;
  }
  // Old identity -> index of its copy; the first copy of an identity wins.
  std::map<IdentityKey, int16_t> copies;
  // Every identity the data names: a new identity is none of them, so that a link to a space
  // outside the copy can never bind to a copy that happened to get that space's identity.
  std::vector<IdentityKey> named;
  for (const CopiedSpace& space : copied.spaces) {
    named.push_back(IdentityKey::of(space.record.identity()));
    named.push_back(IdentityKey::of(space.identity));
    named.push_back(IdentityKey::of(space.container));
  }
  for (const CopiedLink& link : copied.links) {
    named.push_back(IdentityKey::of(link.record.source()));
    named.push_back(IdentityKey::of(link.record.destination()));
  }
  // The binary search in taken depends on this order.
  std::sort(named.begin(), named.end());
  // An id is raised until neither the document nor the copied data uses the identity: if 7 is in
  // the document and 8 is named in the data, the copy gets 9.
  auto taken = [&](const WritingSpace& record) {
    return spaces.index_of(record.id, &record.creator) >= 0 ||
           std::binary_search(named.begin(), named.end(), IdentityKey::of(record.identity()));
  };
  MemoryPool& pool = document.pool;
  // Empty content needs no block and gives 0, which block_of reads as empty; nothing is returned
  // only when the pool could not make the block.
  auto block = [&pool](const std::vector<uint8_t>& bytes) -> std::optional<uint32_t> {
    if (bytes.empty()) return 0u;
    const uint32_t number = pool.copy_in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (number == 0) return std::nullopt;
    return number;
  };

  for (const CopiedSpace& space : copied.spaces) {
    WritingSpace record = space.record;
    const std::vector<uint8_t> table = encode_picture_table(space.pictures);
    const auto text = block(space.text);
    const auto styles = block(space.styles);
    const auto picture_table = block(table);
    const auto picture_data = block(space.picture_data);
    // The four blocks stand or fall together: those already made are freed, because no record will
    // ever refer to them.
    if (!text || !styles || !picture_table || !picture_data) {
      for (auto made : {text, styles, picture_table, picture_data}) {
        if (made) pool.free(*made);
      }
      document.services().show_alert(AlertLevel::Warning, kPasteTitle, "Out of memory (1).");
      break;
    }
    // From here the record points at the new blocks, with lengths taken from what was actually
    // stored and not from the copied record.
    record.text = *text;
    record.text_length = static_cast<int32_t>(space.text.size());
    record.styles = *styles;
    record.styles_length = static_cast<int32_t>(space.styles.size());
    record.picture_table = *picture_table;
    record.picture_table_length = static_cast<int32_t>(table.size());
    record.picture_data = *picture_data;
    record.picture_data_length = static_cast<int32_t>(space.picture_data.size());
    while (taken(record)) ++record.id;

    const int16_t index = spaces.add_space(spaces.make_node(), record);
    if (index < 0) {
      // The record never entered the store, so its blocks have to be freed here.
      free_contents(pool, record);
      break;
    }
    // Filed under the old identity, not the possibly raised one, because containers and link ends
    // in the copied data use the old one.
    copies.emplace(IdentityKey::of(space.record.identity()), index);
    if (result.top < 0) {
      result.top = index;
      if (after >= 0) {
        spaces.insert_after(after, index);
      } else {
        spaces.append_last_child(focus, index);
      }
      continue;
    }
    const auto container = copies.find(IdentityKey::of(space.container));
    // The second test catches a space that names itself as its container, which would otherwise
    // become its own child. Both cases go under the top copy and are counted for the alert at the
    // end.
    if (container == copies.end() || container->second == index) {
      ++result.placed_under_top;
      spaces.append_last_child(result.top, index);
    } else {
      spaces.append_last_child(container->second, index);
    }
  }
  if (result.top < 0) return result;

  // A link end that names a copied space goes to its copy; one that names a space of this
  // document stays; a link with an end in neither, or with no copied end at all, is left out.
  for (const CopiedLink& link : copied.links) {
    LinkRecord record = link.record;
    bool copied_end = false;
    bool ends_known = true;
    // Changes the id and creator in place. Copies are looked up first, so pasting into the same
    // document ties the link to the new copy and not to the space it was copied from.
    auto rebind = [&](uint32_t& id, Creator& creator) {
      const auto copy = copies.find(IdentityKey::of({id, creator}));
      if (copy != copies.end()) {
        id = spaces.record_at(copy->second).id;
        creator = spaces.record_at(copy->second).creator;
        copied_end = true;
      } else if (spaces.index_of(id, &creator) < 0) {
        ends_known = false;
      }
    };
    rebind(record.source_id, record.source_creator);
    rebind(record.destination_id, record.destination_creator);
    // Copying A alone with a link from A to B gives a link from the new A to B if this document
    // has B; if not, the link is counted as left out.
    if (!copied_end || !ends_known) {
      ++result.links_left_out;
      continue;
    }
    // When a link cannot be added the rest are not tried, and they are not counted as left out.
    if (!document.links.append(record, link.guard, link.path)) break;
    ++result.links_made;
  }

  // Alerts wait until all spaces and links are in place, so each kind is shown once with its final
  // count.
  if (result.placed_under_top > 0) document.services().show_alert(AlertLevel::Alert, kPasteTitle, kInconsistentPaste);
  if (result.links_left_out > 0) {
    document.services().show_alert(
        AlertLevel::Advice, kPasteTitle,
        result.links_left_out == 1
            ? "1 link was left out: the writing space at its other end is not in this document."
            : std::to_string(result.links_left_out) +
                  " links were left out: the writing spaces at their other ends are not in this document.");
  }
  return result;
}

}  // namespace qm

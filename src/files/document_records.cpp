/*
 * Converts the document file's fixed records to and from host structs, one encode and decode pair
 * for each kind of record. A pair shares nothing but its offsets: the numbers in the encoder and
 * the decoder are written out separately, so a field moved in one has to move in the other.
 * Encoders write through a bare pointer and rely on the caller for room for a whole record, while
 * decoders take the offset as a template argument. Nothing here judges a value; counts, lengths
 * and offsets pass through as they stand, and the document writer puts file offsets into a space
 * record before encoding it.
 */
#include "files/document_records.h"

#include <cstring>
#include <utility>

#include "store/bytes.h"

namespace qm {

namespace {

// Copies the whole N-byte field whatever the string's count says, so bytes past the count reach
// the file too. N comes from the field's type, so the next field's offset must lie N further on:
// the 8-byte creator at 4 ends at 12, where the title starts.
template <std::size_t N>
void put_string(uint8_t* out, const CountedString<N>& s) {
  std::memcpy(out, s.bytes.data(), N);
}

// At and N are spelled out by the caller, N being the width that put_string takes from the type of
// the same field. All N bytes are kept, so a decoded string encodes back to the same bytes.
template <std::size_t At, std::size_t N, std::size_t Size>
CountedString<N> get_string(RecordBytes<Size> in) {
  CountedString<N> s;
  copy_bytes_at<At>(in, s.bytes);
  return s;
}

// Writes 8 bytes, member by member, because the order in the file is not the left-first order used
// for rectangles elsewhere. Copying the struct whole would also miss the byte order.
void put_file_rect(uint8_t* out, const Rect16& r) {
  store_s16_be(out, r.top);
  store_s16_be(out + 2, r.left);
  store_s16_be(out + 4, r.bottom);
  store_s16_be(out + 6, r.right);
}

// Must keep the order of put_file_rect; with At = 130 the four words come from 130, 132, 134 and
// 136.
template <std::size_t At, std::size_t Size>
Rect16 get_file_rect(RecordBytes<Size> in) {
  Rect16 r;
  r.top = load_be_at<int16_t, At>(in);
  r.left = load_be_at<int16_t, At + 2>(in);
  r.bottom = load_be_at<int16_t, At + 4>(in);
  r.right = load_be_at<int16_t, At + 6>(in);
  return r;
}

// The u32 fields [At, At + 4 x Count) of a record.
template <std::size_t At, std::size_t Count, std::size_t Size, std::size_t... I>
std::array<uint32_t, Count> get_u32s(RecordBytes<Size> in, std::index_sequence<I...>) {
  // The offset is a template argument, so a loop variable cannot supply it; the index pack makes
  // each one a constant. For the header, At = 24 and Count = 14 read the offsets 24, 28 and so on
  // up to 76.
  return {load_be_at<uint32_t, At + 4 * I>(in)...};
}
// Callers use this form; it only builds the indices 0 to Count - 1 that the overload above
// expands.
template <std::size_t At, std::size_t Count, std::size_t Size>
std::array<uint32_t, Count> get_u32s(RecordBytes<Size> in) {
  return get_u32s<At, Count>(in, std::make_index_sequence<Count>());
}

}  // namespace

// Needs 106 writable bytes at out. The document writer passes the start of the file's bytes, where
// it has kept at least that much room before the texts.
void encode_header(const DocumentHeader& h, uint8_t* out) {
  std::memset(out, 0, kHeaderSize);
  store_s16_be(out + 0, h.version);
  put_string(out + 2, h.header_name);
  store_s16_be(out + 10, h.space_count);
  store_s16_be(out + 12, h.keyword_count);
  store_s16_be(out + 14, h.link_count);
  store_s16_be(out + 16, h.reserved16);
  store_s16_be(out + 18, h.reserved18);
  store_s16_be(out + 20, h.reserved20);
  store_s16_be(out + 22, h.reserved22);
  // Position in this list decides the place in the file: entry i goes to 24 + 4 x i, so
  // links_offset, entry 9, lands at 60. The list in decode_header must have the same order, and an
  // entry added or removed would shift the later ones.
  const uint32_t sections[] = {h.text_offset,      h.text_size,      h.spaces_offset,   h.spaces_size,
                               h.structure_offset, h.structure_size, h.keywords_offset, h.keywords_size,
                               h.largest_keyword,  h.links_offset,   h.links_size,      h.windows_offset,
                               h.windows_size,     h.reserved76};
  for (std::size_t i = 0; i < std::size(sections); ++i) store_u32_be(out + 24 + 4 * i, sections[i]);
  store_s16_be(out + 80, h.reserved80);
  store_s16_be(out + 82, h.reserved82);
  store_s16_be(out + 84, h.reserved84);
  store_s16_be(out + 86, h.space_record_size);
  store_s16_be(out + 88, h.link_record_size);
  // Four bytes wide among two-byte fields, so the next field is at 94 and not at 92.
  store_u32_be(out + 90, h.reserved90);
  store_s16_be(out + 94, h.reserved94);
  store_s16_be(out + 96, h.reserved96);
  store_s16_be(out + 98, h.reserved98);
  store_s16_be(out + 100, h.reserved100);
  store_s16_be(out + 102, h.reserved102);
  store_s16_be(out + 104, h.reserved104);
}

// Returns the fields unchecked: a negative count or an offset beyond the file comes back as it was
// read, and the caller has to test it.
DocumentHeader decode_header(RecordBytes<kHeaderSize> in) {
  DocumentHeader h;
  h.version = load_be_at<int16_t, 0>(in);
  h.header_name = get_string<2, 8>(in);
  h.space_count = load_be_at<int16_t, 10>(in);
  h.keyword_count = load_be_at<int16_t, 12>(in);
  h.link_count = load_be_at<int16_t, 14>(in);
  h.reserved16 = load_be_at<int16_t, 16>(in);
  h.reserved18 = load_be_at<int16_t, 18>(in);
  h.reserved20 = load_be_at<int16_t, 20>(in);
  h.reserved22 = load_be_at<int16_t, 22>(in);
  // Pointers to the members, in the order encode_header writes them, so that the values read in
  // one go can be handed out by index below.
  uint32_t* sections[] = {&h.text_offset,      &h.text_size,      &h.spaces_offset,   &h.spaces_size,
                          &h.structure_offset, &h.structure_size, &h.keywords_offset, &h.keywords_size,
                          &h.largest_keyword,  &h.links_offset,   &h.links_size,      &h.windows_offset,
                          &h.windows_size,     &h.reserved76};
  // The count is taken from the pointer list, so the number of values read and the number of
  // members filled cannot differ.
  const std::array<uint32_t, std::size(sections)> values = get_u32s<24, std::size(sections)>(in);
  for (std::size_t i = 0; i < values.size(); ++i) *sections[i] = values[i];
  h.reserved80 = load_be_at<int16_t, 80>(in);
  h.reserved82 = load_be_at<int16_t, 82>(in);
  h.reserved84 = load_be_at<int16_t, 84>(in);
  h.space_record_size = load_be_at<int16_t, 86>(in);
  h.link_record_size = load_be_at<int16_t, 88>(in);
  h.reserved90 = load_be_at<uint32_t, 90>(in);
  h.reserved94 = load_be_at<int16_t, 94>(in);
  h.reserved96 = load_be_at<int16_t, 96>(in);
  h.reserved98 = load_be_at<int16_t, 98>(in);
  h.reserved100 = load_be_at<int16_t, 100>(in);
  h.reserved102 = load_be_at<int16_t, 102>(in);
  h.reserved104 = load_be_at<int16_t, 104>(in);
  return h;
}

// The four contents fields are written as they are. In the store they name pool blocks, which mean
// nothing in a file, so document_file_bytes replaces them with offsets in a copy of the record
// first.
void encode_space(const WritingSpace& r, uint8_t* out) {
  std::memset(out, 0, kSpaceRecordSize);
  store_u32_be(out + 0, r.id);
  put_string(out + 4, r.creator);
  put_string(out + 12, r.title);
  put_string(out + 38, r.entry_script);
  put_string(out + 60, r.reserved_text);
  store_u32_be(out + 72, r.modified);
  store_u32_be(out + 76, r.text);
  store_s32_be(out + 80, r.text_length);
  store_u32_be(out + 84, r.styles);
  store_s32_be(out + 88, r.styles_length);
  // The picture data fields come before the picture table fields here, although the writer lays
  // the table's bytes down first. Each has its own offset, so the two orders need not agree.
  store_u32_be(out + 92, r.picture_data);
  store_s32_be(out + 96, r.picture_data_length);
  store_u32_be(out + 100, r.picture_table);
  store_s32_be(out + 104, r.picture_table_length);
  store_s32_be(out + 108, r.map_x);
  store_s32_be(out + 112, r.map_y);
  store_u32_be(out + 116, r.reserved116);
  store_u32_be(out + 120, r.reserved120);
  store_s16_be(out + 124, r.reserved124);
  store_s16_be(out + 126, r.selection_start);
  store_s16_be(out + 128, r.selection_end);
  put_file_rect(out + 130, r.window_rect);
  store_s16_be(out + 138, r.reserved138);
  store_u32_be(out + 140, r.format_flags);
  store_u32_be(out + 144, r.reserved144);
}

// The contents fields still hold file offsets after this, not pool blocks, and the lengths are
// signed and unchecked. The record is not fit for the store until the caller has dealt with both.
WritingSpace decode_space(RecordBytes<kSpaceRecordSize> in) {
  WritingSpace r;
  r.id = load_be_at<uint32_t, 0>(in);
  r.creator = get_string<4, 8>(in);
  r.title = get_string<12, 26>(in);
  r.entry_script = get_string<38, 22>(in);
  r.reserved_text = get_string<60, 12>(in);
  r.modified = load_be_at<uint32_t, 72>(in);
  r.text = load_be_at<uint32_t, 76>(in);
  r.text_length = load_be_at<int32_t, 80>(in);
  r.styles = load_be_at<uint32_t, 84>(in);
  r.styles_length = load_be_at<int32_t, 88>(in);
  r.picture_data = load_be_at<uint32_t, 92>(in);
  r.picture_data_length = load_be_at<int32_t, 96>(in);
  r.picture_table = load_be_at<uint32_t, 100>(in);
  r.picture_table_length = load_be_at<int32_t, 104>(in);
  r.map_x = load_be_at<int32_t, 108>(in);
  r.map_y = load_be_at<int32_t, 112>(in);
  r.reserved116 = load_be_at<uint32_t, 116>(in);
  r.reserved120 = load_be_at<uint32_t, 120>(in);
  r.reserved124 = load_be_at<int16_t, 124>(in);
  r.selection_start = load_be_at<int16_t, 126>(in);
  r.selection_end = load_be_at<int16_t, 128>(in);
  r.window_rect = get_file_rect<130>(in);
  r.reserved138 = load_be_at<int16_t, 138>(in);
  r.format_flags = load_be_at<uint32_t, 140>(in);
  r.reserved144 = load_be_at<uint32_t, 144>(in);
  return r;
}

// The four fields fill the 24 bytes exactly (4 + 8 + 4 + 8), so nothing needs clearing first.
void encode_structure(const StructureRecord& record, uint8_t* out) {
  store_u32_be(out, record.parent.id);
  put_string(out + 4, record.parent.creator);
  store_u32_be(out + 12, record.child.id);
  put_string(out + 16, record.child.creator);
}

StructureRecord decode_structure(RecordBytes<kStructureRecordSize> in) {
  StructureRecord record;
  record.parent.id = load_be_at<uint32_t, 0>(in);
  record.parent.creator = get_string<4, 8>(in);
  record.child.id = load_be_at<uint32_t, 12>(in);
  record.child.creator = get_string<16, 8>(in);
  return record;
}

// Top goes before left and width before height, while the struct declares left first; the fields
// are therefore written by name.
void encode_window(const WindowRecord& w, uint8_t* out) {
  std::memset(out, 0, kWindowRecordSize);
  store_s16_be(out + 0, w.top);
  store_s16_be(out + 2, w.left);
  store_s16_be(out + 4, w.width);
  store_s16_be(out + 6, w.height);
  store_s16_be(out + 8, w.window_class);
  // Copied as raw bytes with no change of order, since is_active looks at both bytes and either
  // may be the one set.
  std::memcpy(out + 10, w.active.data(), 2);
  store_u32_be(out + 12, w.space_id);
  put_string(out + 16, w.creator);
  // Six values at 24, 28 and on to 44, ending at 48 where the next field starts.
  for (std::size_t i = 0; i < w.reserved24.size(); ++i) store_u32_be(out + 24 + 4 * i, w.reserved24[i]);
  store_s16_be(out + 48, w.reserved48);
  store_s16_be(out + 50, w.reserved50);
  store_s16_be(out + 52, w.vertical_scroll);
  store_s16_be(out + 54, w.reserved54);
  store_s16_be(out + 56, w.reserved56);
  store_s16_be(out + 58, w.horizontal_scroll);
  store_s16_be(out + 60, w.view_type);
  std::memcpy(out + 62, w.reserved62.data(), 4);
  store_s16_be(out + 66, w.map_scale);
  store_s16_be(out + 68, w.zoom);
  store_s16_be(out + 70, w.horizontal_offset);
  store_s16_be(out + 72, w.vertical_offset);
  std::memcpy(out + 74, w.reserved74.data(), 6);
}

WindowRecord decode_window(RecordBytes<kWindowRecordSize> in) {
  WindowRecord w;
  w.top = load_be_at<int16_t, 0>(in);
  w.left = load_be_at<int16_t, 2>(in);
  w.width = load_be_at<int16_t, 4>(in);
  w.height = load_be_at<int16_t, 6>(in);
  w.window_class = load_be_at<int16_t, 8>(in);
  copy_bytes_at<10>(in, w.active);
  w.space_id = load_be_at<uint32_t, 12>(in);
  w.creator = get_string<16, 8>(in);
  // The number of values comes from the member's own type, so changing the array's size changes
  // the read with it; the offsets after it would still have to be moved by hand.
  w.reserved24 = get_u32s<24, std::tuple_size_v<decltype(w.reserved24)>>(in);
  w.reserved48 = load_be_at<int16_t, 48>(in);
  w.reserved50 = load_be_at<int16_t, 50>(in);
  w.vertical_scroll = load_be_at<int16_t, 52>(in);
  w.reserved54 = load_be_at<int16_t, 54>(in);
  w.reserved56 = load_be_at<int16_t, 56>(in);
  w.horizontal_scroll = load_be_at<int16_t, 58>(in);
  w.view_type = load_be_at<int16_t, 60>(in);
  copy_bytes_at<62>(in, w.reserved62);
  w.map_scale = load_be_at<int16_t, 66>(in);
  w.zoom = load_be_at<int16_t, 68>(in);
  w.horizontal_offset = load_be_at<int16_t, 70>(in);
  w.vertical_offset = load_be_at<int16_t, 72>(in);
  copy_bytes_at<74>(in, w.reserved74);
  return w;
}

}  // namespace qm

#include "files/document_records.h"

#include <cstring>

#include "store/bytes.h"

namespace qm {

namespace {

template <std::size_t N>
void put_string(uint8_t* out, const CountedString<N>& s) {
  std::memcpy(out, s.bytes.data(), N);
}

template <std::size_t N>
CountedString<N> get_string(const uint8_t* in) {
  CountedString<N> s;
  std::memcpy(s.bytes.data(), in, N);
  return s;
}

void put_file_rect(uint8_t* out, const Rect16& r) {
  store_s16_be(out, r.top);
  store_s16_be(out + 2, r.left);
  store_s16_be(out + 4, r.bottom);
  store_s16_be(out + 6, r.right);
}

Rect16 get_file_rect(const uint8_t* in) {
  Rect16 r;
  r.top = load_s16_be(in);
  r.left = load_s16_be(in + 2);
  r.bottom = load_s16_be(in + 4);
  r.right = load_s16_be(in + 6);
  return r;
}

}  // namespace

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
  store_u32_be(out + 90, h.reserved90);
  store_s16_be(out + 94, h.reserved94);
  store_s16_be(out + 96, h.reserved96);
  store_s16_be(out + 98, h.reserved98);
  store_s16_be(out + 100, h.reserved100);
  store_s16_be(out + 102, h.reserved102);
  store_s16_be(out + 104, h.reserved104);
}

DocumentHeader decode_header(const uint8_t* in) {
  DocumentHeader h;
  h.version = load_s16_be(in + 0);
  h.header_name = get_string<8>(in + 2);
  h.space_count = load_s16_be(in + 10);
  h.keyword_count = load_s16_be(in + 12);
  h.link_count = load_s16_be(in + 14);
  h.reserved16 = load_s16_be(in + 16);
  h.reserved18 = load_s16_be(in + 18);
  h.reserved20 = load_s16_be(in + 20);
  h.reserved22 = load_s16_be(in + 22);
  uint32_t* sections[] = {&h.text_offset,      &h.text_size,      &h.spaces_offset,   &h.spaces_size,
                          &h.structure_offset, &h.structure_size, &h.keywords_offset, &h.keywords_size,
                          &h.largest_keyword,  &h.links_offset,   &h.links_size,      &h.windows_offset,
                          &h.windows_size,     &h.reserved76};
  for (std::size_t i = 0; i < std::size(sections); ++i) *sections[i] = load_u32_be(in + 24 + 4 * i);
  h.reserved80 = load_s16_be(in + 80);
  h.reserved82 = load_s16_be(in + 82);
  h.reserved84 = load_s16_be(in + 84);
  h.space_record_size = load_s16_be(in + 86);
  h.link_record_size = load_s16_be(in + 88);
  h.reserved90 = load_u32_be(in + 90);
  h.reserved94 = load_s16_be(in + 94);
  h.reserved96 = load_s16_be(in + 96);
  h.reserved98 = load_s16_be(in + 98);
  h.reserved100 = load_s16_be(in + 100);
  h.reserved102 = load_s16_be(in + 102);
  h.reserved104 = load_s16_be(in + 104);
  return h;
}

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

WritingSpace decode_space(const uint8_t* in) {
  WritingSpace r;
  r.id = load_u32_be(in + 0);
  r.creator = get_string<8>(in + 4);
  r.title = get_string<26>(in + 12);
  r.entry_script = get_string<22>(in + 38);
  r.reserved_text = get_string<12>(in + 60);
  r.modified = load_u32_be(in + 72);
  r.text = load_u32_be(in + 76);
  r.text_length = load_s32_be(in + 80);
  r.styles = load_u32_be(in + 84);
  r.styles_length = load_s32_be(in + 88);
  r.picture_data = load_u32_be(in + 92);
  r.picture_data_length = load_s32_be(in + 96);
  r.picture_table = load_u32_be(in + 100);
  r.picture_table_length = load_s32_be(in + 104);
  r.map_x = load_s32_be(in + 108);
  r.map_y = load_s32_be(in + 112);
  r.reserved116 = load_u32_be(in + 116);
  r.reserved120 = load_u32_be(in + 120);
  r.reserved124 = load_s16_be(in + 124);
  r.selection_start = load_s16_be(in + 126);
  r.selection_end = load_s16_be(in + 128);
  r.window_rect = get_file_rect(in + 130);
  r.reserved138 = load_s16_be(in + 138);
  r.format_flags = load_u32_be(in + 140);
  r.reserved144 = load_u32_be(in + 144);
  return r;
}

void encode_structure(const StructureRecord& record, uint8_t* out) {
  store_u32_be(out, record.parent.id);
  put_string(out + 4, record.parent.creator);
  store_u32_be(out + 12, record.child.id);
  put_string(out + 16, record.child.creator);
}

StructureRecord decode_structure(const uint8_t* in) {
  StructureRecord record;
  record.parent.id = load_u32_be(in);
  record.parent.creator = get_string<8>(in + 4);
  record.child.id = load_u32_be(in + 12);
  record.child.creator = get_string<8>(in + 16);
  return record;
}

void encode_window(const WindowRecord& w, uint8_t* out) {
  std::memset(out, 0, kWindowRecordSize);
  store_s16_be(out + 0, w.top);
  store_s16_be(out + 2, w.left);
  store_s16_be(out + 4, w.width);
  store_s16_be(out + 6, w.height);
  store_s16_be(out + 8, w.window_class);
  std::memcpy(out + 10, w.active.data(), 2);
  store_u32_be(out + 12, w.space_id);
  put_string(out + 16, w.creator);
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

WindowRecord decode_window(const uint8_t* in) {
  WindowRecord w;
  w.top = load_s16_be(in + 0);
  w.left = load_s16_be(in + 2);
  w.width = load_s16_be(in + 4);
  w.height = load_s16_be(in + 6);
  w.window_class = load_s16_be(in + 8);
  std::memcpy(w.active.data(), in + 10, 2);
  w.space_id = load_u32_be(in + 12);
  w.creator = get_string<8>(in + 16);
  for (std::size_t i = 0; i < w.reserved24.size(); ++i) w.reserved24[i] = load_u32_be(in + 24 + 4 * i);
  w.reserved48 = load_s16_be(in + 48);
  w.reserved50 = load_s16_be(in + 50);
  w.vertical_scroll = load_s16_be(in + 52);
  w.reserved54 = load_s16_be(in + 54);
  w.reserved56 = load_s16_be(in + 56);
  w.horizontal_scroll = load_s16_be(in + 58);
  w.view_type = load_s16_be(in + 60);
  std::memcpy(w.reserved62.data(), in + 62, 4);
  w.map_scale = load_s16_be(in + 66);
  w.zoom = load_s16_be(in + 68);
  w.horizontal_offset = load_s16_be(in + 70);
  w.vertical_offset = load_s16_be(in + 72);
  std::memcpy(w.reserved74.data(), in + 74, 6);
  return w;
}

}  // namespace qm

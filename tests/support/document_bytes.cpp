// The document file fixtures: every field written at its documented place, big-endian, with
// rectangles as top, left, bottom, right. Nothing here calls the engine's encoders.
#include "support/document_bytes.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstdio>
#include <span>
#include <utility>

namespace qm::testing {

FileBytes& FileBytes::u8(uint8_t v) {
  bytes.push_back(v);
  return *this;
}

// High byte first: 0x1234 is appended as 12 34. Each appender returns the object, so a record can
// be written as one chain in file order.
FileBytes& FileBytes::u16(uint16_t v) {
  bytes.push_back(static_cast<uint8_t>(v >> 8));
  bytes.push_back(static_cast<uint8_t>(v));
  return *this;
}

// The cast keeps the bit pattern, so -1 is written as FF FF.
FileBytes& FileBytes::s16(int16_t v) { return u16(static_cast<uint16_t>(v)); }

FileBytes& FileBytes::u32(uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
  return *this;
}

FileBytes& FileBytes::raw(std::string_view characters) {
  bytes.insert(bytes.end(), characters.begin(), characters.end());
  return *this;
}

FileBytes& FileBytes::raw(const std::vector<uint8_t>& data) {
  bytes.insert(bytes.end(), data.begin(), data.end());
  return *this;
}

FileBytes& FileBytes::zeros(std::size_t count) {
  bytes.insert(bytes.end(), count, 0);
  return *this;
}

FileBytes& FileBytes::pad_to(std::size_t size) {
  if (bytes.size() < size) bytes.resize(size, 0);
  return *this;
}

// n is the size of the whole field, length byte included, so it must be at least 1 and the text is
// cut to n - 1 characters. With n = 26, "Ann" gives the byte 3, three characters and 22 zeros.
FileBytes& FileBytes::counted(std::size_t n, std::string_view text) {
  const std::size_t length = std::min(text.size(), n - 1);
  u8(static_cast<uint8_t>(length));
  raw(text.substr(0, length));
  return zeros(n - 1 - length);
}

FileBytes& FileBytes::rect(const Rect16& r) { return s16(r.top).s16(r.left).s16(r.bottom).s16(r.right); }

// Overwrites bytes in place and never lengthens the vector: at() throws if the offset lies outside
// what has been written.
void FileBytes::put_s16_at(std::size_t offset, int16_t v) {
  bytes.at(offset) = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  bytes.at(offset + 1) = static_cast<uint8_t>(v);
}

void FileBytes::put_u32_at(std::size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The order of the calls is the file layout. The number in a reserved field's name is its offset
// in the record, which helps in checking a change: reserved76 follows 76 bytes of earlier fields.
void put_header(FileBytes& out, const DocumentHeader& h) {
  // Measured from the current end, so the check also holds when something precedes the record. The
  // variable is read by the assert alone, which disappears under NDEBUG, hence maybe_unused.
  [[maybe_unused]] const std::size_t start = out.size();
  out.s16(h.version).counted(h.header_name);
  out.s16(h.space_count).s16(h.keyword_count).s16(h.link_count);
  out.s16(h.reserved16).s16(h.reserved18).s16(h.reserved20).s16(h.reserved22);
  out.u32(h.text_offset).u32(h.text_size);
  out.u32(h.spaces_offset).u32(h.spaces_size);
  out.u32(h.structure_offset).u32(h.structure_size);
  out.u32(h.keywords_offset).u32(h.keywords_size).u32(h.largest_keyword);
  out.u32(h.links_offset).u32(h.links_size);
  out.u32(h.windows_offset).u32(h.windows_size);
  out.u32(h.reserved76);
  out.s16(h.reserved80).s16(h.reserved82).s16(h.reserved84);
  out.s16(h.space_record_size).s16(h.link_record_size);
  out.u32(h.reserved90);
  out.s16(h.reserved94).s16(h.reserved96).s16(h.reserved98).s16(h.reserved100);
  out.s16(h.reserved102).s16(h.reserved104);
  assert(out.size() - start == 106);
}

// Strings are copied as the record holds them, and reserved fields are written too, so bytes
// without a known meaning still take part in comparisons. Picture data comes before the picture
// table here, although lay_out places their contents the other way round.
void put_space(FileBytes& out, const WritingSpace& r) {
  [[maybe_unused]] const std::size_t start = out.size();
  out.u32(r.id).counted(r.creator).counted(r.title).counted(r.entry_script).counted(r.reserved_text);
  out.u32(r.modified);
  out.u32(r.text).s32(r.text_length);
  out.u32(r.styles).s32(r.styles_length);
  out.u32(r.picture_data).s32(r.picture_data_length);
  out.u32(r.picture_table).s32(r.picture_table_length);
  out.s32(r.map_x).s32(r.map_y);
  out.u32(r.reserved116).u32(r.reserved120).s16(r.reserved124);
  out.s16(r.selection_start).s16(r.selection_end);
  out.rect(r.window_rect);
  out.s16(r.reserved138).u32(r.format_flags).u32(r.reserved144);
  assert(out.size() - start == 148);
}

// Two 12-byte identities make 24 bytes, the figure lay_out multiplies by; the two must change
// together.
void put_structure(FileBytes& out, const SpaceIdentity& parent, const SpaceIdentity& child) {
  out.u32(parent.id).counted(parent.creator).u32(child.id).counted(child.creator);
}

// Takes 26 bytes of name, 4 of count and 12 for each space. lay_out computes the same 30 + 12 * n
// for the section size, so a keyword in two spaces takes 54 bytes.
void put_keyword(FileBytes& out, std::string_view name, const std::vector<SpaceIdentity>& spaces) {
  out.counted(26, name).u32(static_cast<uint32_t>(spaces.size()));
  for (const SpaceIdentity& space : spaces) out.u32(space.id).counted(space.creator);
}

namespace {

void put_link_part(FileBytes& out, std::string_view text) {
  out.u8(static_cast<uint8_t>(text.size())).raw(text);
  // The length byte counts towards the even size: "abc" fills 4 bytes and needs no padding, "ab"
  // fills 3 and gets a zero, and an empty part becomes two zero bytes.
  if ((1 + text.size()) % 2 != 0) out.u8(0);
}

}  // namespace

void put_link_entry(FileBytes& out, std::string_view path, const LinkRecord& r, std::string_view guard) {
  put_link_part(out, path);
  // Taken after the path part, whose length varies, so that the assert measures the fixed record
  // alone.
  [[maybe_unused]] const std::size_t start = out.size();
  out.u32(r.link_id).counted(r.creator);
  out.u32(r.source_id).counted(r.source_creator);
  out.s16(r.anchor_start).s16(r.anchor_length);
  out.u32(r.destination_id).counted(r.destination_creator);
  out.s16(r.arrival).s16(r.reserved42).u32(r.reserved44);
  out.s16(r.hot.top).s16(r.hot.left).s16(r.hot.bottom).s16(r.hot.right);
  out.bytes.insert(out.bytes.end(), r.reserved56.begin(), r.reserved56.end());
  assert(out.size() - start == 60);
  put_link_part(out, guard);
}

// The loops over the reserved arrays rely on the array sizes in WindowRecord; the closing assert
// catches a size that no longer adds up to 80.
void put_window(FileBytes& out, const WindowRecord& w) {
  [[maybe_unused]] const std::size_t start = out.size();
  out.s16(w.top).s16(w.left).s16(w.width).s16(w.height).s16(w.window_class);
  out.u8(w.active[0]).u8(w.active[1]);
  out.u32(w.space_id).counted(w.creator);
  for (uint32_t word : w.reserved24) out.u32(word);
  out.s16(w.reserved48).s16(w.reserved50).s16(w.vertical_scroll).s16(w.reserved54).s16(w.reserved56);
  out.s16(w.horizontal_scroll).s16(w.view_type);
  for (uint8_t b : w.reserved62) out.u8(b);
  out.s16(w.map_scale).s16(w.zoom).s16(w.horizontal_offset).s16(w.vertical_offset);
  for (uint8_t b : w.reserved74) out.u8(b);
  assert(out.size() - start == 80);
}

void put_style_table(FileBytes& out, const std::vector<StyleRun>& runs) {
  out.u16(static_cast<uint16_t>(runs.size()));
  for (const StyleRun& run : runs) {
    out.u32(run.first_character).s16(run.line_height).s16(run.ascent).s16(run.font_number);
    out.u8(run.face).u8(run.filler).s16(run.size).u16(run.red).u16(run.green).u16(run.blue);
  }
}

// The size is written before the offset. Swapping them would keep the entry at 18 bytes, so no
// length check would notice.
void put_picture_entry(FileBytes& out, const PictureEntry& entry) {
  out.u32(entry.data_size).u32(entry.data_offset).s16(entry.anchor).rect(entry.display);
}

std::vector<uint8_t> style_table_bytes(const std::vector<StyleRun>& runs) {
  FileBytes out;
  put_style_table(out, runs);
  return out.bytes;
}

std::vector<uint8_t> picture_table_bytes(const std::vector<PictureEntry>& entries) {
  FileBytes out;
  for (const PictureEntry& entry : entries) put_picture_entry(out, entry);
  return out.bytes;
}

std::vector<uint8_t> small_bitmap(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
  // Rounds a row up to a multiple of 4 bytes, as the bitmap format requires. Two pixels take 6
  // bytes, and (6 + 3) / 4 * 4 gives 8; with two rows that makes 16 bytes of pixels and a file of
  // 70.
  const uint32_t row = static_cast<uint32_t>((width * 3 + 3) / 4 * 4);
  const uint32_t pixels = row * static_cast<uint32_t>(height);
  const uint32_t file_size = 14 + 40 + pixels;
  std::vector<uint8_t> out;
  // Bitmap files are little-endian, the reverse of the document file, so FileBytes cannot be used
  // here.
  auto le16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  out.push_back('B');
  out.push_back('M');
  le32(file_size);
  le16(0);
  le16(0);
  // Pixels start right after the 14-byte file header and the 40-byte information header, whose own
  // size comes next.
  le32(54);
  le32(40);
  le32(static_cast<uint32_t>(width));
  le32(static_cast<uint32_t>(height));
  // One plane, 24 bits a pixel, no compression, then the size of the pixel rows with their
  // padding.
  le16(1);
  le16(24);
  le32(0);
  le32(pixels);
  le32(2835);
  le32(2835);
  le32(0);
  le32(0);
  // A positive height means rows run from the bottom up; with a single colour the order makes no
  // difference.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The format stores blue first and red last, the reverse of the parameter order.
      out.push_back(blue);
      out.push_back(green);
      out.push_back(red);
    }
    // Adds the 0 to 3 zeros that complete the row, two of them for a width of 2.
    out.resize(out.size() + (row - static_cast<uint32_t>(width) * 3), 0);
  }
  return out;
}

namespace {

struct Layout {
  DocumentHeader header;
  std::vector<WritingSpace> records;  // with the contents fields as offsets
  std::vector<uint8_t> text_section;  // padded
};

// Works out every offset before anything is written. The contents go first, because each section
// starts where the one before it ends and the text section's size is known only once all contents
// are placed.
Layout lay_out(const DocumentFile& file) {
  Layout layout;
  layout.header = file.header;
  FileBytes text;
  // Offsets count from the start of the text section, not of the file. The first contents placed
  // also have offset 0, so it is the length of 0 that marks absent contents.
  auto place = [&](const auto& data, uint32_t& offset, int32_t& length) {
    if (data.empty()) {
      offset = 0;
      length = 0;
      return;
    }
    offset = static_cast<uint32_t>(text.size());
    length = static_cast<int32_t>(data.size());
    text.bytes.insert(text.bytes.end(), data.begin(), data.end());
  };
  for (const FileSpace& space : file.spaces) {
    // A copy, so the fixture keeps its record and lay_out can run again with the same result.
    WritingSpace r = space.record;
    place(space.text, r.text, r.text_length);
    place(space.styles, r.styles, r.styles_length);
    place(space.picture_table, r.picture_table, r.picture_table_length);
    place(space.picture_data, r.picture_data, r.picture_data_length);
    layout.records.push_back(r);
  }
  // Rounds the section up to a multiple of 4: 10 bytes become 12, and an empty section stays
  // empty.
  text.pad_to((text.size() + 3) / 4 * 4);
  layout.text_section = text.bytes;

  DocumentHeader& h = layout.header;
  h.space_count = static_cast<int16_t>(file.spaces.size());
  h.keyword_count = static_cast<int16_t>(file.keywords.size());
  h.link_count = static_cast<int16_t>(file.links.size());
  h.text_offset = file.text_offset;
  h.text_size = static_cast<uint32_t>(layout.text_section.size());
  // With the text at 200 and 12 bytes long, the spaces start at 212; two spaces take 296 bytes and
  // put the structure at 508.
  h.spaces_offset = h.text_offset + h.text_size;
  h.spaces_size = static_cast<uint32_t>(148 * file.spaces.size());
  h.structure_offset = h.spaces_offset + h.spaces_size;
  h.structure_size = static_cast<uint32_t>(24 * file.structure.size());
  h.keywords_offset = h.structure_offset + h.structure_size;
  h.keywords_size = 0;
  h.largest_keyword = 0;
  for (const FileKeyword& keyword : file.keywords) {
    const uint32_t size = static_cast<uint32_t>(30 + 12 * keyword.spaces.size());
    h.keywords_size += size;
    // The largest keyword is measured in bytes of its whole record, not in spaces, and stays 0
    // without keywords.
    h.largest_keyword = std::max(h.largest_keyword, size);
  }
  h.links_offset = h.keywords_offset + h.keywords_size;
  // Link entries vary with their path and guard, so they are written to a scratch buffer just to
  // learn the section's size.
  FileBytes links;
  for (const FileLink& link : file.links) put_link_entry(links, link.path, link.record, link.guard);
  h.links_size = static_cast<uint32_t>(links.size());
  h.windows_offset = h.links_offset + h.links_size;
  h.windows_size = static_cast<uint32_t>(80 * file.windows.size());
  return layout;
}

}  // namespace

DocumentHeader DocumentFile::built_header() const { return lay_out(*this).header; }

// The sections must be written in the order in which lay_out added up their offsets. text_offset
// must be at least 106, the header's size: pad_to cannot shorten, so a smaller value would leave
// the sections behind their stated offsets.
std::vector<uint8_t> DocumentFile::build() const {
  const Layout layout = lay_out(*this);
  FileBytes out;
  put_header(out, layout.header);
  out.pad_to(text_offset);
  out.raw(layout.text_section);
  // Uses the laid-out records, which hold file offsets; those in spaces may still hold pool
  // blocks.
  for (const WritingSpace& record : layout.records) put_space(out, record);
  for (const StructureRecord& record : structure) put_structure(out, record.parent, record.child);
  for (const FileKeyword& keyword : keywords) put_keyword(out, keyword.name, keyword.spaces);
  for (const FileLink& link : links) put_link_entry(out, link.path, link.record, link.guard);
  for (const WindowRecord& window : windows) put_window(out, window);
  return out.bytes;
}

LinkRecord link_record(const SpaceIdentity& from, const SpaceIdentity& to) {
  LinkRecord r;
  r.link_id = 77;
  r.creator.set("Ann");
  r.source_id = from.id;
  r.source_creator = from.creator;
  r.destination_id = to.id;
  r.destination_creator = to.creator;
  return r;
}

WritingSpace space_record(uint32_t id, std::string_view creator, std::string_view title) {
  WritingSpace r;
  r.id = id;
  r.creator.set(creator);
  r.title.set(title);
  r.modified = id;
  return r;
}

// Replaces all four contents, so an argument left at its default removes what the space had. The
// new data must not lie in a block being replaced, since that block is freed before the copy is
// made.
void give_contents(Document& document, int16_t index, std::string_view text, const std::vector<uint8_t>& styles,
                   const std::vector<uint8_t>& picture_table, const std::vector<uint8_t>& picture_data) {
  WritingSpace record = document.spaces.record_at(index);
  auto block = [&](const uint8_t* data, std::size_t size, uint32_t& field, int32_t& length) {
    document.pool.free(field);
    field = size == 0 ? 0 : document.pool.copy_in(data, static_cast<uint32_t>(size));
    length = static_cast<int32_t>(size);
    // Running out of pool stops the program at once; otherwise a test would go on with a space
    // that lacks its contents.
    if (size != 0 && field == 0) std::abort();
  };
  block(reinterpret_cast<const uint8_t*>(text.data()), text.size(), record.text, record.text_length);
  block(styles.data(), styles.size(), record.styles, record.styles_length);
  block(picture_table.data(), picture_table.size(), record.picture_table, record.picture_table_length);
  block(picture_data.data(), picture_data.size(), record.picture_data, record.picture_data_length);
  // The changes were made to a copy, so until this call the stored record still names the freed
  // blocks.
  document.spaces.put_space(index, record);
}

// The bytes are copied, so the result stays valid when the pool changes later. Its record still
// carries the document's block values, which lay_out replaces with offsets when the file is built.
FileSpace file_space_of(const Document& document, int16_t index) {
  FileSpace space;
  space.record = document.spaces.record_at(index);
  auto bytes = [&](uint32_t block) {
    std::span<const uint8_t> view = document.pool.bytes(block);
    return std::vector<uint8_t>(view.begin(), view.end());
  };
  const std::vector<uint8_t> text = bytes(space.record.text);
  space.text.assign(text.begin(), text.end());
  space.styles = bytes(space.record.styles);
  space.picture_table = bytes(space.record.picture_table);
  space.picture_data = bytes(space.record.picture_data);
  return space;
}

DocumentFile expected_file(const Document& document, const std::vector<WindowRecord>& windows) {
  DocumentFile file;
  file.header = document.header;
  file.header.version = 70;
  file.header.space_record_size = 148;
  file.header.link_record_size = 60;
  // 106 is the end of the header; an offset inside it would make the text overlap the header's
  // fields.
  file.text_offset = document.header.text_offset < 106 ? 200 : document.header.text_offset;
  const SpaceStore& spaces = document.spaces;
  for (int16_t i = 0; i < spaces.count(); ++i) {
    FileSpace space = file_space_of(document, i);
    // Refers to the record in the local fixture space, so the document's own rectangle stays as it
    // is. With left 10 and right 60 the width is 50, and right becomes 260.
    Rect16& r = space.record.window_rect;
    if (r.right - r.left < 100) r.right = static_cast<int16_t>(r.left + 250);
    if (r.bottom - r.top < 100) r.bottom = static_cast<int16_t>(r.top + 150);
    file.spaces.push_back(space);
  }
  const int16_t root = spaces.root_index();
  if (root >= 0) {
    const SpaceIdentity root_identity = spaces.record_at(root).identity();
    // The root is entered first as its own parent. Without a root the structure section stays
    // empty, while the spaces are still written.
    file.structure.push_back({root_identity, root_identity});
    // Marks spaces already entered. A space reached a second time is skipped with everything below
    // it, so the walk ends even if the children form a loop.
    std::vector<bool> described(static_cast<std::size_t>(spaces.count()), false);
    described[static_cast<std::size_t>(root)] = true;
    // Each entry: a parent and the children still to describe, last first.
    std::vector<std::pair<int16_t, std::vector<int16_t>>> stack;
    // Children are reversed so that pop_back takes them in their proper order: A, B is held as B,
    // A and yields A first.
    auto push = [&](int16_t parent) {
      std::vector<int16_t> kids = spaces.children(parent);
      std::reverse(kids.begin(), kids.end());
      stack.emplace_back(parent, kids);
    };
    push(root);
    while (!stack.empty()) {
      // References into the top of the stack. push(child) below may move the stack's storage and
      // leave them dangling, so they must not be used after it; the next round takes them afresh.
      auto& [parent, pending] = stack.back();
      if (pending.empty()) {
        stack.pop_back();
        continue;
      }
      const int16_t child = pending.back();
      pending.pop_back();
      if (described[static_cast<std::size_t>(child)]) continue;
      described[static_cast<std::size_t>(child)] = true;
      // Each parent is entered before its children, and a child's whole branch before its next
      // sibling. A root R with children A and B, and C under A, gives R-R, R-A, A-C, R-B.
      file.structure.push_back({spaces.record_at(parent).identity(), spaces.record_at(child).identity()});
      push(child);
    }
  }
  for (int16_t k = 0; k < document.keywords.count(); ++k) {
    file.keywords.push_back({document.keywords.keyword(k)->name, document.keywords.assignments(k)});
  }
  for (int16_t l = 0; l < document.links.count(); ++l) {
    FileLink link;
    // Links that do not read are left out, and the header's link count follows this list, so it
    // can be lower than the document's own count.
    if (document.links.read(l, &link.record, &link.path, &link.guard) == LinkReadStatus::Done) file.links.push_back(link);
  }
  file.windows = windows;
  return file;
}

std::string byte_difference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  if (actual == expected) return {};
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  // Shows up to 12 bytes from the first difference. When one vector is the beginning of the other,
  // the shorter has nothing left there and shows as (end).
  auto hex = [at](const std::vector<uint8_t>& bytes) {
    std::string out;
    for (std::size_t i = at; i < bytes.size() && i < at + 12; ++i) {
      // Two hexadecimal digits, a space and the closing zero fill the 4 characters exactly.
      char piece[4];
      std::snprintf(piece, sizeof piece, "%02x ", bytes[i]);
      out += piece;
    }
    return out.empty() ? std::string("(end)") : out;
  };
  return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
         "; first difference at offset " + std::to_string(at) + ": actual " + hex(actual) + "expected " +
         hex(expected);
}

}  // namespace qm::testing

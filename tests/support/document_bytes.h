// Document file fixtures built field by field from the file's documented layout, without the
// engine's own encoders, so that a test shows the bytes it depends on and an encoder that
// moves or swaps a field disagrees with them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/document_records.h"
#include "store/counted_string.h"
#include "store/document_header.h"
#include "store/links.h"
#include "store/space_identity.h"
#include "store/document.h"
#include "store/spaces.h"
#include "store/text_storage.h"

namespace qm::testing {

// Appends big-endian fields to a byte vector, and patches fields already written.
class FileBytes {
 public:
  std::vector<uint8_t> bytes;

  std::size_t size() const { return bytes.size(); }
  FileBytes& u8(uint8_t v);
  FileBytes& s16(int16_t v);
  FileBytes& u16(uint16_t v);
  FileBytes& u32(uint32_t v);
  FileBytes& s32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  FileBytes& raw(std::string_view characters);
  FileBytes& raw(const std::vector<uint8_t>& data);
  FileBytes& zeros(std::size_t count);
  // Zeros up to an absolute size (nothing when already there).
  FileBytes& pad_to(std::size_t size);
  // A counted string field of n bytes: length byte, characters, zeros.
  FileBytes& counted(std::size_t n, std::string_view text);
  // A counted string field copied as it is held, insignificant bytes included.
  template <std::size_t N>
  FileBytes& counted(const CountedString<N>& s) {
    bytes.insert(bytes.end(), s.bytes.begin(), s.bytes.end());
    return *this;
  }
  // A file rectangle: top, left, bottom, right.
  FileBytes& rect(const Rect16& r);

  void put_s16_at(std::size_t offset, int16_t v);
  void put_u32_at(std::size_t offset, uint32_t v);
};

// One record at a time, in file order.
void put_header(FileBytes& out, const DocumentHeader& header);
// The contents fields are written as the record holds them (file offsets).
void put_space(FileBytes& out, const WritingSpace& record);
void put_structure(FileBytes& out, const SpaceIdentity& parent, const SpaceIdentity& child);
void put_keyword(FileBytes& out, std::string_view name, const std::vector<SpaceIdentity>& spaces);
// Path name part, the 60-byte record, guard part; each part is length byte and characters,
// padded to an even size. The length bytes are the strings' lengths, whatever they are.
void put_link_entry(FileBytes& out, std::string_view path, const LinkRecord& record, std::string_view guard);
void put_window(FileBytes& out, const WindowRecord& record);
// A style table: u16 run count, then 20 bytes per run.
void put_style_table(FileBytes& out, const std::vector<StyleRun>& runs);
void put_picture_entry(FileBytes& out, const PictureEntry& entry);

std::vector<uint8_t> style_table_bytes(const std::vector<StyleRun>& runs);
std::vector<uint8_t> picture_table_bytes(const std::vector<PictureEntry>& entries);

// The complete image of a small 24-bit bitmap file ("BM", file header, information header,
// pixel rows padded to 4 bytes), every pixel of one colour.
std::vector<uint8_t> small_bitmap(int width, int height, uint8_t red, uint8_t green, uint8_t blue);

// A writing space of a fixture file with its contents; the record's contents fields are
// replaced by the offsets and lengths of the strings here (an empty string is absent).
struct FileSpace {
  FileSpace() = default;
  explicit FileSpace(const WritingSpace& r) : record(r) {}

  WritingSpace record;
  std::string text;  // stored character set
  std::vector<uint8_t> styles;
  std::vector<uint8_t> picture_table;
  std::vector<uint8_t> picture_data;
};

struct FileKeyword {
  std::string name;
  std::vector<SpaceIdentity> spaces;
};

struct FileLink {
  std::string path;
  LinkRecord record;
  std::string guard;
};

// A whole document file as the writer lays it out: header, zero gap, then the text, spaces,
// structure, keywords, links and windows sections back to back. build() fills the header's
// counts and section fields (the other header fields are written as given) and normalises
// nothing: a record is written with the window rectangle it holds.
struct DocumentFile {
  DocumentHeader header = DocumentHeader::new_document();
  uint32_t text_offset = 200;
  std::vector<FileSpace> spaces;
  std::vector<StructureRecord> structure;
  std::vector<FileKeyword> keywords;
  std::vector<FileLink> links;
  std::vector<WindowRecord> windows;

  // The header as build() writes it.
  DocumentHeader built_header() const;
  std::vector<uint8_t> build() const;
};

// A basic link from one space to another: link id 77, creator "Ann", no anchor.
LinkRecord link_record(const SpaceIdentity& from, const SpaceIdentity& to);

// A space record as a new document makes it: id, creator, title, modified = id, window
// rectangle none (-1, -1, 500, 360), everything else zero.
WritingSpace space_record(uint32_t id, std::string_view creator, std::string_view title);

// Gives space `index` of the document these contents as new pool blocks (an empty string
// gives no block); the record is stored.
void give_contents(Document& document, int16_t index, std::string_view text, const std::vector<uint8_t>& styles = {},
                   const std::vector<uint8_t>& picture_table = {}, const std::vector<uint8_t>& picture_data = {});

// A space of the document as a fixture space: its record and the bytes of its blocks.
FileSpace file_space_of(const Document& document, int16_t index);

// The file the documented layout makes of a document: its header's carried fields, the text
// section at the header's text offset (200 when that is inside the header), every record with
// its window rectangle normalised (narrower than 100: right = left + 250; lower than 100:
// bottom = top + 150), the structure of a depth-first walk from the root over the spaces
// reachable from it, every keyword and every link that reads, and the given windows.
DocumentFile expected_file(const Document& document, const std::vector<WindowRecord>& windows = {});

// Empty when the two byte strings are equal; else their sizes and the first offset where
// they differ, with a few bytes of each from there, in hexadecimal.
std::string byte_difference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected);

}  // namespace qm::testing

// The fixed records of the document file, converted field by field between the file's
// big-endian order and the host: the 106-byte header, the 148-byte writing space record,
// the 24-byte structure record and the 80-byte window record. A file rectangle is stored
// top, left, bottom, right; a window record's first two words are top, left. A decoder is
// given exactly its record's bytes (ByteReader::record), and its fields' places are checked
// against the record's size when compiled.
#pragma once

#include <array>
#include <cstdint>

#include "store/bytes.h"
#include "store/counted_string.h"
#include "store/document_header.h"
#include "store/space_identity.h"
#include "store/spaces.h"

namespace qm {

inline constexpr std::size_t kHeaderSize = 106;
inline constexpr std::size_t kSpaceRecordSize = 148;
inline constexpr std::size_t kStructureRecordSize = 24;
inline constexpr std::size_t kWindowRecordSize = 80;

void encode_header(const DocumentHeader& header, uint8_t* out);
DocumentHeader decode_header(RecordBytes<kHeaderSize> in);

// The contents fields carry what the caller put there (offsets in the file).
void encode_space(const WritingSpace& record, uint8_t* out);
WritingSpace decode_space(RecordBytes<kSpaceRecordSize> in);

struct StructureRecord {
  SpaceIdentity parent;
  SpaceIdentity child;
};
void encode_structure(const StructureRecord& record, uint8_t* out);
StructureRecord decode_structure(RecordBytes<kStructureRecordSize> in);

// Window classes and view types of a window record.
inline constexpr int16_t kWindowClassView = 1;
inline constexpr int16_t kWindowClassText = 2;
inline constexpr int16_t kWindowClassTextOld = 5;
enum class ViewType : int16_t { Text = 0, Map = 1, Chart = 2, Outline = 3, Treemap = 4 };

// One workspace window as the file records it, host order: left and top first.
struct WindowRecord {
  int16_t left = 0;
  int16_t top = 0;
  int16_t width = 0;
  int16_t height = 0;
  int16_t window_class = kWindowClassText;
  std::array<uint8_t, 2> active{};  // copied as they are; any non-zero byte means active
  uint32_t space_id = 0;
  Creator creator;
  std::array<uint32_t, 6> reserved24{};
  int16_t reserved48 = 0;
  int16_t reserved50 = 0;
  int16_t vertical_scroll = 0;
  int16_t reserved54 = 0;
  int16_t reserved56 = 0;
  int16_t horizontal_scroll = 0;
  int16_t view_type = 0;
  std::array<uint8_t, 4> reserved62{};
  int16_t map_scale = 0;
  int16_t zoom = 0;
  int16_t horizontal_offset = 0;
  int16_t vertical_offset = 0;
  std::array<uint8_t, 6> reserved74{};

  bool is_active() const { return active[0] != 0 || active[1] != 0; }
  bool is_text_window() const { return window_class == kWindowClassText || window_class == kWindowClassTextOld; }
  SpaceIdentity space() const { return {space_id, creator}; }
  bool operator==(const WindowRecord&) const = default;
};
void encode_window(const WindowRecord& record, uint8_t* out);
WindowRecord decode_window(RecordBytes<kWindowRecordSize> in);

}  // namespace qm

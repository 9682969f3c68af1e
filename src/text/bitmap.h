// Decoding the bitmap images that writing spaces hold as pictures: the file header, the core
// (12-byte) or information (40 bytes and longer) header, the colour table, and the pixels at
// 1, 4, 8, 16, 24 or 32 bits, uncompressed, run-length encoded (8 and 4 bits) or with bit
// fields (16 and 32 bits). Every length and offset is checked against the image's bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm {

struct PaletteColour {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const PaletteColour&) const = default;
};

// The facts of a bitmap's header, as pictures are measured.
struct BitmapInfo {
  int width = 0;
  int height = 0;           // positive; top_down says the row order in the file
  int bits_per_pixel = 0;
  uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  bool top_down = false;
  std::size_t header_size = 0;
  std::vector<PaletteColour> palette;  // the colour table; empty for 16 bits and more
};

// A decoded picture, rows top to bottom.
struct DecodedBitmap {
  int width = 0;
  int height = 0;
  // For pictures of 8 bits or fewer: one palette index per pixel, and the palette.
  std::vector<PaletteColour> palette;
  std::vector<uint8_t> indexes;
  // Always: red, green, blue per pixel.
  std::vector<uint8_t> rgb;
  bool paletted() const { return !palette.empty(); }
};

// Reads the headers and colour table; nothing when they are not those of a bitmap or do not fit.
std::optional<BitmapInfo> read_bitmap_info(std::span<const uint8_t> image);

// Decodes the whole picture; nothing when any part of it is damaged or missing. Pictures of
// more than 16,384 pixels in either direction are refused.
std::optional<DecodedBitmap> decode_bitmap(std::span<const uint8_t> image);

}  // namespace qm

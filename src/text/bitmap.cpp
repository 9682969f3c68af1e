#include "text/bitmap.h"

#include <algorithm>

#include "store/bytes.h"

namespace qm {

namespace {

constexpr int kLargestSide = 16384;
constexpr uint32_t kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kBitsOffsetField = 10;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kLongestHeader = 256;
// The most pixels one two-byte run of a run-length encoded picture gives.
constexpr uint64_t kPixelsPerRun = 255;

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t top = 0;  // the channel's largest value
  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    int bits = 0;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u) != 0) ++bits;
    top = (uint64_t{1} << bits) - 1;
  }
  uint8_t of(uint32_t pixel) const {
    if (top == 0) return 0;
    const uint64_t value = std::min<uint64_t>((pixel & mask) >> shift, top);
    return static_cast<uint8_t>(value * 255u / top);
  }
};

// Bytes in one stored row of an uncompressed picture: whole 32-bit words.
uint64_t row_stride(int width, int bits) { return (static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32 * 4; }

// The stored rows of an uncompressed picture, when the bytes hold all of them.
std::optional<uint64_t> stride_if_rows_fit(std::span<const uint8_t> pixels, int width, int height, int bits) {
  const uint64_t stride = row_stride(width, bits);
  uint64_t total = 0;
  if (!checked_multiply(stride, static_cast<uint64_t>(height), pixels.size(), total)) return std::nullopt;
  return stride;
}

// Decodes run-length encoded palette indexes (8 bits, or 4 bits two to a byte) into indexes,
// rows bottom first. Runs and pixels past the right edge are dropped; a move or row end past
// the top row, the end mark or the end of the data ends the picture, whatever it left unset
// keeping index 0.
void decode_runs(std::span<const uint8_t> pixels, bool four, int w, int h, std::vector<uint8_t>& indexes) {
  ByteReader in(pixels);
  int x = 0;
  int y = 0;
  // Writes up to count pixels of the current row; value(i) gives the i-th.
  auto put = [&](int count, auto value) {
    uint8_t* row = indexes.data() + static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w);
    const int kept = std::min(count, w - x);
    for (int i = 0; i < kept; ++i) row[x + i] = value(i);
    x = std::min(x + count, w);
  };
  while (y < h) {
    const uint8_t n = in.u8();
    const uint8_t v = in.u8();
    if (in.failed()) return;
    if (n > 0) {
      const uint8_t high = four ? static_cast<uint8_t>(v >> 4) : v;
      const uint8_t low = four ? static_cast<uint8_t>(v & 15) : v;
      put(n, [high, low](int i) { return i % 2 == 0 ? high : low; });
    } else if (v == 0) {
      x = 0;
      ++y;
    } else if (v == 1) {
      return;
    } else if (v == 2) {
      const uint8_t dx = in.u8();
      const uint8_t dy = in.u8();
      if (in.failed()) return;
      x = std::min(x + dx, w);
      y += dy;
    } else {
      const std::size_t count = four ? (std::size_t{v} + 1) / 2 : v;
      const std::span<const uint8_t> run = in.view(count);
      if (in.failed()) return;
      if (four) {
        put(v, [run](int i) { return static_cast<uint8_t>(i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 15); });
      } else {
        put(v, [run](int i) { return run[i]; });
      }
      if (count % 2 != 0) in.skip(1);  // absolute runs end on a word boundary
    }
  }
}

}  // namespace

std::optional<BitmapInfo> read_bitmap_info(std::span<const uint8_t> image) {
  ByteReader in(image);
  if (in.u8() != 'B' || in.u8() != 'M' || !in.seek(kFileHeaderSize)) return std::nullopt;
  BitmapInfo info;
  info.header_size = in.u32_le();
  const bool core = info.header_size == kCoreHeaderSize;
  if (core) {
    info.width = in.u16_le();
    info.height = in.u16_le();
    in.skip(2);  // planes
    info.bits_per_pixel = in.u16_le();
  } else if (info.header_size >= kInfoHeaderSize && info.header_size <= kLongestHeader && in.has(info.header_size - 4)) {
    const int32_t width = in.s32_le();
    const int32_t height = in.s32_le();
    if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    info.width = width;
    info.top_down = height < 0;
    info.height = height < 0 ? -height : height;
    in.skip(2);  // planes
    info.bits_per_pixel = in.u16_le();
    info.compression = in.u32_le();
  } else {
    return std::nullopt;
  }
  if (in.failed()) return std::nullopt;
  if (info.width <= 0 || info.height <= 0 || info.width > kLargestSide || info.height > kLargestSide) return std::nullopt;
  const int bits = info.bits_per_pixel;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  // Colours in the table: the colours-used field of a long enough information header when not
  // 0 (no more than the depth can index), else 2, 16 or 256 by the depth; none from 16 bits up.
  std::size_t colours = bits <= 8 ? (std::size_t{1} << bits) : 0;
  if (!core && bits <= 8) {
    ByteReader used_field(image, kFileHeaderSize + 32);
    const uint32_t used = used_field.u32_le();
    if (used != 0) colours = std::min<std::size_t>(used, colours);
  }
  const std::size_t entry = core ? 3 : 4;
  std::size_t table_at = kFileHeaderSize + info.header_size;
  // Bit-field masks follow a 40-byte header.
  if (!core && info.compression == kBitFields && info.header_size == kInfoHeaderSize) table_at += 12;
  ByteReader table(image, table_at);
  if (!table.has(colours * entry)) return std::nullopt;
  info.palette.resize(colours);
  for (PaletteColour& colour : info.palette) {
    colour.b = table.u8();
    colour.g = table.u8();
    colour.r = table.u8();
    table.skip(entry - 3);
  }
  return info;
}

std::optional<DecodedBitmap> decode_bitmap(std::span<const uint8_t> image) {
  std::optional<BitmapInfo> found = read_bitmap_info(image);
  if (!found) return std::nullopt;
  const BitmapInfo& info = *found;
  ByteReader header(image, kBitsOffsetField);
  const uint32_t bits_offset = header.u32_le();
  if (header.failed() || bits_offset >= image.size()) return std::nullopt;
  const std::span<const uint8_t> pixels = image.subspan(bits_offset);
  const int w = info.width;
  const int h = info.height;
  const int bits = info.bits_per_pixel;
  const uint64_t count = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  const bool rle = (info.compression == kRle8 && bits == 8) || (info.compression == kRle4 && bits == 4);

  // Nothing is allocated before the bytes are known to hold what the header promises: every
  // stored row of an uncompressed picture, and for a run-length encoded one no more pixels
  // than its runs could give. The run-length rows are stored bottom first only.
  std::optional<uint64_t> stride;
  if (bits <= 8) {
    if (info.palette.empty()) return std::nullopt;
    if (rle) {
      if (info.top_down || count > pixels.size() / 2 * kPixelsPerRun) return std::nullopt;
    } else if (info.compression != kNone || !(stride = stride_if_rows_fit(pixels, w, h, bits))) {
      return std::nullopt;
    }
  } else {
    const bool bit_fields = info.compression == kBitFields && bits != 24;
    if ((info.compression != kNone && !bit_fields) || !(stride = stride_if_rows_fit(pixels, w, h, bits))) {
      return std::nullopt;
    }
  }

  DecodedBitmap out;
  out.width = w;
  out.height = h;
  out.rgb.assign(count * 3, 0);
  // The row of the picture (top first) that file row y holds.
  auto target_row = [&](int y) { return static_cast<std::size_t>(info.top_down ? y : h - 1 - y); };
  auto stored_row = [&](int y) { return pixels.subspan(static_cast<std::size_t>(y) * *stride, *stride); };

  if (bits <= 8) {
    out.palette = info.palette;
    out.indexes.assign(count, 0);
    if (rle) {
      decode_runs(pixels, bits == 4, w, h, out.indexes);
    } else {
      const unsigned mask = (1u << bits) - 1;
      for (int y = 0; y < h; ++y) {
        const std::span<const uint8_t> row = stored_row(y);
        uint8_t* into = out.indexes.data() + target_row(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
          const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
          into[x] = static_cast<uint8_t>((row[bit / 8] >> (8 - bits - bit % 8)) & mask);
        }
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      const uint8_t index = out.indexes[i];
      if (index >= out.palette.size()) return std::nullopt;
      const PaletteColour& c = out.palette[index];
      out.rgb[i * 3] = c.r;
      out.rgb[i * 3 + 1] = c.g;
      out.rgb[i * 3 + 2] = c.b;
    }
    return out;
  }

  uint32_t masks[3] = {0, 0, 0};
  if (bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bits == 32) {
    masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
  }
  if (info.compression == kBitFields) {
    // Right after a 40-byte header, or its own fields in a longer one: the same place.
    ByteReader fields(image, kFileHeaderSize + kInfoHeaderSize);
    for (uint32_t& mask : masks) mask = fields.u32_le();
    if (fields.failed()) return std::nullopt;
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  for (int y = 0; y < h; ++y) {
    const std::span<const uint8_t> row = stored_row(y);
    uint8_t* into = out.rgb.data() + target_row(y) * static_cast<std::size_t>(w) * 3;
    for (int x = 0; x < w; ++x) {
      const std::size_t at = static_cast<std::size_t>(x);
      if (bits == 24) {
        into[at * 3] = row[at * 3 + 2];
        into[at * 3 + 1] = row[at * 3 + 1];
        into[at * 3 + 2] = row[at * 3];
        continue;
      }
      const uint32_t pixel = bits == 16 ? load_u16_le(row.data() + at * 2) : load_u32_le(row.data() + at * 4);
      into[at * 3] = red.of(pixel);
      into[at * 3 + 1] = green.of(pixel);
      into[at * 3 + 2] = blue.of(pixel);
    }
  }
  return out;
}

}  // namespace qm

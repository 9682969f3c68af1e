#include "text/bitmap.h"

#include <algorithm>

#include "store/bytes.h"

namespace qm {

namespace {

constexpr int kLargestSide = 16384;
constexpr uint32_t kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u) != 0) ++bits;
  }
  uint8_t of(uint32_t pixel) const {
    if (bits == 0) return 0;
    const uint32_t value = (pixel & mask) >> shift;
    const uint32_t top = (1u << bits) - 1;
    return static_cast<uint8_t>(value * 255u / top);
  }
};

}  // namespace

std::optional<BitmapInfo> read_bitmap_info(std::span<const uint8_t> image) {
  if (image.size() < 14 + 12 || image[0] != 'B' || image[1] != 'M') return std::nullopt;
  BitmapInfo info;
  info.header_size = load_u32_le(image.data() + 14);
  const uint8_t* h = image.data() + 14;
  bool core = false;
  if (info.header_size == 12) {
    core = true;
    info.width = load_u16_le(h + 4);
    info.height = load_u16_le(h + 6);
    info.bits_per_pixel = load_u16_le(h + 10);
  } else if (info.header_size >= 40 && info.header_size <= 256 && 14 + info.header_size <= image.size()) {
    const int32_t width = load_s32_le(h + 4);
    const int32_t height = load_s32_le(h + 8);
    if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    info.width = width;
    info.top_down = height < 0;
    info.height = height < 0 ? -height : height;
    info.bits_per_pixel = load_u16_le(h + 14);
    info.compression = load_u32_le(h + 16);
  } else {
    return std::nullopt;
  }
  if (info.width <= 0 || info.height <= 0 || info.width > kLargestSide || info.height > kLargestSide) return std::nullopt;
  const int bits = info.bits_per_pixel;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  // Colours in the table: the colours-used field of a long enough information header when not
  // 0, else 2, 16 or 256 by the depth; none from 16 bits up.
  std::size_t colours = bits <= 8 ? (std::size_t{1} << bits) : 0;
  if (!core && info.header_size > 35 && bits <= 8) {
    const uint32_t used = load_u32_le(h + 32);
    if (used != 0) colours = std::min<std::size_t>(used, std::size_t{1} << bits);
  }
  const std::size_t entry = core ? 3 : 4;
  std::size_t table_at = 14 + info.header_size;
  // Bit-field masks follow a 40-byte header.
  if (!core && info.compression == kBitFields && info.header_size == 40) table_at += 12;
  if (table_at + colours * entry > image.size()) return std::nullopt;
  info.palette.resize(colours);
  for (std::size_t c = 0; c < colours; ++c) {
    const uint8_t* p = image.data() + table_at + c * entry;
    info.palette[c] = {p[2], p[1], p[0]};
  }
  return info;
}

std::optional<DecodedBitmap> decode_bitmap(std::span<const uint8_t> image) {
  std::optional<BitmapInfo> found = read_bitmap_info(image);
  if (!found) return std::nullopt;
  const BitmapInfo& info = *found;
  const uint32_t bits_offset = load_u32_le(image.data() + 10);
  if (bits_offset >= image.size()) return std::nullopt;
  std::span<const uint8_t> pixels = image.subspan(bits_offset);
  const int w = info.width;
  const int h = info.height;
  const int bits = info.bits_per_pixel;
  DecodedBitmap out;
  out.width = w;
  out.height = h;
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  out.rgb.assign(count * 3, 0);
  // The row of the picture (top first) that file row y holds.
  auto target_row = [&](int y) { return info.top_down ? y : h - 1 - y; };

  if (bits <= 8) {
    if (info.palette.empty()) return std::nullopt;
    out.palette = info.palette;
    out.indexes.assign(count, 0);
    if (info.compression == kNone) {
      const std::size_t stride = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
      if (stride * static_cast<std::size_t>(h) > pixels.size()) return std::nullopt;
      for (int y = 0; y < h; ++y) {
        const uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * stride;
        uint8_t* into = out.indexes.data() + static_cast<std::size_t>(target_row(y)) * w;
        for (int x = 0; x < w; ++x) {
          const std::size_t bit = static_cast<std::size_t>(x) * bits;
          into[x] = static_cast<uint8_t>((row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
        }
      }
    } else if ((info.compression == kRle8 && bits == 8) || (info.compression == kRle4 && bits == 4)) {
      const bool four = bits == 4;
      if (info.top_down) return std::nullopt;
      int x = 0;
      int y = 0;
      std::size_t at = 0;
      auto put = [&](int value) {
        if (x < w && y < h) out.indexes[static_cast<std::size_t>(target_row(y)) * w + x] = static_cast<uint8_t>(value);
        ++x;
      };
      bool ended = false;
      while (!ended) {
        if (at + 2 > pixels.size()) return std::nullopt;
        const uint8_t n = pixels[at];
        const uint8_t v = pixels[at + 1];
        at += 2;
        if (n > 0) {
          for (int i = 0; i < n; ++i) put(four ? ((i % 2 == 0) ? v >> 4 : v & 15) : v);
        } else if (v == 0) {
          x = 0;
          ++y;
        } else if (v == 1) {
          ended = true;
        } else if (v == 2) {
          if (at + 2 > pixels.size()) return std::nullopt;
          x += pixels[at];
          y += pixels[at + 1];
          at += 2;
        } else {
          const std::size_t bytes = four ? (static_cast<std::size_t>(v) + 1) / 2 : v;
          if (at + bytes > pixels.size()) return std::nullopt;
          for (int i = 0; i < v; ++i) {
            const uint8_t b = pixels[at + (four ? i / 2 : i)];
            put(four ? ((i % 2 == 0) ? b >> 4 : b & 15) : b);
          }
          at += (bytes + 1) & ~std::size_t{1};
        }
        if (y > h) return std::nullopt;
      }
    } else {
      return std::nullopt;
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

  const std::size_t stride = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
  if (stride * static_cast<std::size_t>(h) > pixels.size()) return std::nullopt;
  uint32_t masks[3] = {0, 0, 0};
  if (bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bits == 32) {
    masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
  }
  if (info.compression == kBitFields && bits != 24) {
    const std::size_t at = 14 + 40;
    if (at + 12 > image.size()) return std::nullopt;
    for (int i = 0; i < 3; ++i) masks[i] = load_u32_le(image.data() + at + 4 * i);
  } else if (info.compression != kNone) {
    return std::nullopt;
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * stride;
    uint8_t* into = out.rgb.data() + static_cast<std::size_t>(target_row(y)) * w * 3;
    for (int x = 0; x < w; ++x) {
      if (bits == 24) {
        into[x * 3] = row[x * 3 + 2];
        into[x * 3 + 1] = row[x * 3 + 1];
        into[x * 3 + 2] = row[x * 3];
        continue;
      }
      const uint32_t pixel = bits == 16 ? load_u16_le(row + x * 2) : load_u32_le(row + x * 4);
      into[x * 3] = red.of(pixel);
      into[x * 3 + 1] = green.of(pixel);
      into[x * 3 + 2] = blue.of(pixel);
    }
  }
  return out;
}

}  // namespace qm

// libFuzzer target for the bitmap decoder: any bytes are read as the image of a bitmap file,
// the way a picture of a writing space or the wallpaper is read, and a decoded picture is
// written as GIF and JPEG as the HTML export writes it. Beyond the sanitizers it checks that a
// decoded picture agrees with its header, that every palette index is in the palette, and
// that what the decoder allocated is bounded by the bytes it was given (at most 8 pixels a
// byte uncompressed, 255 pixels a two-byte run), so no header can make it take more.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "export/picture_formats.h"
#include "text/bitmap.h"

namespace {

using namespace qm;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_bitmap: %s\n", what.c_str());
  std::abort();
}

// Small enough to write as GIF and JPEG on every run.
constexpr uint64_t kLargestEncoded = 64 * 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> image(data, size);
  const std::optional<BitmapInfo> info = read_bitmap_info(image);
  const std::optional<DecodedBitmap> picture = decode_bitmap(image);
  if (!picture) return 0;
  if (!info) fail("a picture decoded without a header that reads");
  if (picture->width != info->width || picture->height != info->height) fail("the picture's size is not its header's");
  const uint64_t pixels = static_cast<uint64_t>(picture->width) * static_cast<uint64_t>(picture->height);
  if (picture->rgb.size() != pixels * 3) fail("the colours do not cover the picture");
  if (pixels > uint64_t{size} / 2 * 255 + uint64_t{size} * 8) {
    fail("the picture holds more pixels than its bytes could give: " + std::to_string(pixels));
  }
  if (picture->paletted()) {
    if (picture->indexes.size() != pixels) fail("the palette indexes do not cover the picture");
    for (uint8_t index : picture->indexes) {
      if (index >= picture->palette.size()) fail("an index outside the palette");
    }
  }
  if (pixels <= kLargestEncoded) {
    for (PictureFormat format : {PictureFormat::Gif, PictureFormat::Jpg}) {
      if (!encode_picture(image, format)) fail("a decoded picture could not be written");
    }
  }
  return 0;
}

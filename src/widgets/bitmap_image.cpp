// One conversion from the decoder's rows of red, green and blue to a 32-bit image, the
// format the raster painter draws without converting again.
#include "widgets/bitmap_image.h"

#include <optional>
#include <vector>

#include "store/text_storage.h"
#include "text/bitmap.h"

namespace qm {

QImage bitmap_image(const DecodedBitmap& picture) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  if (picture.rgb.size() < row_bytes * static_cast<std::size_t>(picture.height)) return {};
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  if (image.isNull()) return {};  // no memory for it
  for (int y = 0; y < picture.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const uint8_t* rgb = picture.rgb.data() + static_cast<std::size_t>(y) * row_bytes;
    for (int x = 0; x < picture.width; ++x) row[x] = qRgb(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
  }
  return image;
}

QImage bitmap_image(std::span<const uint8_t> bmp) {
  std::optional<DecodedBitmap> picture = decode_bitmap(bmp);
  return picture ? bitmap_image(*picture) : QImage();
}

QImage bitmap_file_image(const std::string& path) {
  std::optional<std::vector<uint8_t>> bytes = read_bitmap_file(path);
  return bytes ? bitmap_image(*bytes) : QImage();
}

}  // namespace qm

// Pictures as Qt images: a writing space's stored picture, a picture file or the wallpaper,
// decoded by the engine's bitmap decoder and handed to the painter as one RGB image, drawn
// pixel for pixel (never smoothed when a display rectangle scales it).
#pragma once

#include <QImage>
#include <cstdint>
#include <span>
#include <string>

namespace qm {

struct DecodedBitmap;

// The image of a bitmap file's bytes, rows top to bottom, in the colours the decoder gives;
// a null image when the picture cannot be decoded.
QImage bitmap_image(std::span<const uint8_t> bmp);
QImage bitmap_image(const DecodedBitmap& picture);
// The picture file at the path, read as pictures are read; a null image when it is missing,
// not a bitmap file, or damaged.
QImage bitmap_file_image(const std::string& path);

}  // namespace qm

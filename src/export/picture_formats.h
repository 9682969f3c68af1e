// Writing a stored picture (the image of a bitmap file) in the format an HTML export names:
// BMP as stored, GIF through giflib (pictures of 8 bits or fewer keep their palette, deeper
// ones are reduced to 256 colours), JPG through libjpeg-turbo.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

// The image formats of the HTML export settings: 0 BMP, 1 GIF, 2 JPG.
enum class PictureFormat : int16_t { Bmp = 0, Gif = 1, Jpg = 2 };

// The file bytes of the picture in the format; nothing when the stored image cannot be
// decoded or the encoder fails.
std::optional<std::vector<uint8_t>> encode_picture(std::span<const uint8_t> bmp_image, PictureFormat format);

}  // namespace qm

/*
 * Turns a BMP image held in memory into the bytes of a BMP, GIF or JPEG file. A BMP request is
 * answered with a copy of the input, while the other two decode it first and pass the pixels to
 * one encoder each. Both encoders write to memory, and a failure reported by their library becomes
 * an empty optional, so the caller gets no partial output.
 */
#include "export/picture_formats.h"

#include <gif_lib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>

#include <csetjmp>

#include "text/bitmap.h"

namespace qm {

namespace {

// giflib takes a return value other than count as a failed write.
int write_to_vector(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

// A paletted picture keeps its own colours and indexes; an RGB one is reduced to at most 256
// colours.
std::optional<std::vector<uint8_t>> encode_gif(const DecodedBitmap& picture) {
  std::vector<GifColorType> colours;
  std::vector<GifByteType> indexes;
  if (picture.paletted()) {
    for (const PaletteColour& c : picture.palette) colours.push_back({c.r, c.g, c.b});
    indexes.assign(picture.indexes.begin(), picture.indexes.end());
  } else {
    // The quantizer wants separate colour planes, so the interleaved bytes are split: pixel 2
    // comes from bytes 6, 7 and 8.
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    std::vector<GifByteType> red(count), green(count), blue(count);
    for (std::size_t i = 0; i < count; ++i) {
      red[i] = picture.rgb[i * 3];
      green[i] = picture.rgb[i * 3 + 1];
      blue[i] = picture.rgb[i * 3 + 2];
    }
    // Goes in as the room in the colour map and comes back as the number of colours used.
    int size = 256;
    colours.resize(256);
    indexes.resize(count);
    if (GifQuantizeBuffer(picture.width, picture.height, &size, red.data(), green.data(), blue.data(),
                          indexes.data(), colours.data()) != GIF_OK) {
      return std::nullopt;
    }
    colours.resize(static_cast<std::size_t>(size));
  }
  // A GIF colour map holds a power of two entries, at least 2.
  int map_size = 2;
  while (map_size < static_cast<int>(colours.size())) map_size *= 2;
  // With 5 colours the map grows to 8, the last three entries being black filler.
  colours.resize(static_cast<std::size_t>(map_size), GifColorType{0, 0, 0});

  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_to_vector, &error);
  if (gif == nullptr) return std::nullopt;
  ColorMapObject* map = GifMakeMapObject(map_size, colours.data());
  bool ok = map != nullptr;
  ok = ok && EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, map) == GIF_OK;
  ok = ok && EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < picture.height; ++y) {
    ok = EGifPutLine(gif, indexes.data() + static_cast<std::size_t>(y) * picture.width, picture.width) == GIF_OK;
  }
  // Closing also runs after a failed step, since it releases the encoder; on success it writes the
  // trailer, so out is complete only now.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (map != nullptr) GifFreeMapObject(map);
  if (!ok) return std::nullopt;
  return out;
}

struct JpegError {
  // Must stay the first member: jpeg_failed casts the manager's address back to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Must not return to libjpeg, whose default handler would end the process.
void jpeg_failed(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(error->jump, 1);
}

std::optional<std::vector<uint8_t>> encode_jpeg(const DecodedBitmap& picture) {
  jpeg_compress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpeg_failed;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Zero on the direct call; a jump from jpeg_failed lands here with 1.
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return std::nullopt;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs the colour space set above, and would reset the quality if called after it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg advances next_scanline itself; at width 10, row 2 starts at byte 60.
    JSAMPROW row = const_cast<JSAMPROW>(picture.rgb.data() + static_cast<std::size_t>(info.next_scanline) * picture.width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> encode_picture(std::span<const uint8_t> bmp_image, PictureFormat format) {
  if (format == PictureFormat::Bmp) {
    // The size is tested first so that a shorter span is never indexed.
    if (bmp_image.size() < 2 || bmp_image[0] != 'B' || bmp_image[1] != 'M') return std::nullopt;
    return std::vector<uint8_t>(bmp_image.begin(), bmp_image.end());
  }
  std::optional<DecodedBitmap> picture = decode_bitmap(bmp_image);
  if (!picture) return std::nullopt;
  return format == PictureFormat::Gif ? encode_gif(*picture) : encode_jpeg(*picture);
}

}  // namespace qm

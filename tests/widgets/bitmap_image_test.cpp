// Pictures become Qt images pixel for pixel as the decoder reads them, damaged ones become
// null images, and the wallpaper's tiles line up with the scroll position.
#include "widgets/bitmap_image.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/qt_application.h"
#include "text/bitmap.h"
#include "widgets/wallpaper.h"

namespace qm {
namespace {

const std::filesystem::path kSuite = std::filesystem::path(QM_CORPUS_DIR) / "bmp";

std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Whether the image shows exactly the decoded picture.
::testing::AssertionResult same_pixels(const QImage& image, const DecodedBitmap& picture) {
  if (image.width() != picture.width || image.height() != picture.height)
    return ::testing::AssertionFailure() << "size " << image.width() << "x" << image.height() << ", decoded "
                                         << picture.width << "x" << picture.height;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* rgb = picture.rgb.data() + (static_cast<std::size_t>(y) * picture.width + x) * 3;
      if (image.pixel(x, y) != qRgb(rgb[0], rgb[1], rgb[2]))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(BitmapImage, EveryPictureOfTheSuiteConvertsAsTheDecoderReadsIt) {
  if (!std::filesystem::is_directory(kSuite)) GTEST_SKIP() << "the picture corpus is absent: " << kSuite;
  int good = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSuite)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = file_bytes(entry.path());
    const std::optional<DecodedBitmap> picture = decode_bitmap(bytes);
    const QImage image = bitmap_image(bytes);
    // The suite's "g" pictures are good ones, every layout the decoder reads; its "b" ones
    // are damaged.
    if (name.starts_with("bmpsuite-g-")) {
      ASSERT_TRUE(picture.has_value());
      ++good;
    }
    if (name == "bmpsuite-b-badwidth.bmp" || name == "bmpsuite-b-shortfile.bmp") {
      EXPECT_TRUE(image.isNull());
    }
    if (!picture) {
      EXPECT_TRUE(image.isNull());
      continue;
    }
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_TRUE(same_pixels(image, *picture));
    // Read from the file it is the same picture.
    EXPECT_EQ(bitmap_file_image(entry.path().string()), image);
  }
  EXPECT_GE(good, 12);
}

TEST(BitmapImage, CutAndDamagedPicturesGiveNullImages) {
  if (!std::filesystem::is_directory(kSuite)) GTEST_SKIP() << "the picture corpus is absent: " << kSuite;
  for (const char* name : {"bmpsuite-g-pal4rle.bmp", "bmpsuite-g-pal8.bmp", "bmpsuite-g-rgb16.bmp",
                           "bmpsuite-g-pal8os2.bmp"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = file_bytes(kSuite / name);
    ASSERT_FALSE(bytes.empty());
    for (std::size_t cut = 0; cut < bytes.size(); cut += 5) {
      const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      const QImage image = bitmap_image(prefix);
      EXPECT_EQ(image.isNull(), !decode_bitmap(prefix).has_value()) << "cut at " << cut;
    }
    // Cut inside the pixels: refused, but for a run-length picture, which ends softly where its
    // runs end and keeps the rows it has.
    const std::vector<uint8_t> half(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    const bool runs = std::string_view(name).find("rle") != std::string_view::npos;
    EXPECT_EQ(bitmap_image(half).isNull(), !runs);
  }
  EXPECT_TRUE(bitmap_image(std::vector<uint8_t>{}).isNull());
  EXPECT_TRUE(bitmap_image(std::vector<uint8_t>{'B', 'M', 0, 0}).isNull());
  EXPECT_TRUE(bitmap_file_image("/nonexistent/picture.bmp").isNull());
}

TEST(Wallpaper, TilesLineUpWithTheScrollPosition) {
  testing::qt_application();
  // A 3 x 2 tile of six colours: every pixel tells which tile pixel it is.
  QImage tile(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) tile.setPixel(x, y, qRgb(40 * x, 100 * y, 7));
  }
  struct Row {
    const char* name;
    QRect area;
    QPoint offset;
  };
  const Row rows[] = {
      {"not scrolled", {0, 0, 11, 7}, {0, 0}},
      {"scrolled right and down", {0, 0, 11, 7}, {5, 3}},
      {"a whole number of tiles", {0, 0, 11, 7}, {6, 4}},
      {"scrolled before the origin", {0, 0, 11, 7}, {-4, -1}},
      {"an area inside the pane", {4, 2, 5, 3}, {1, 1}},
      {"an area far from the origin", {7, 5, 4, 2}, {-301, 1000}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QImage pane(12, 8, QImage::Format_RGB32);
    pane.fill(Qt::white);
    {
      QPainter painter(&pane);
      tile_wallpaper(painter, row.area, tile, row.offset);
    }
    for (int y = 0; y < pane.height(); ++y) {
      for (int x = 0; x < pane.width(); ++x) {
        const QRgb want = row.area.contains(x, y)
                              ? tile.pixel(((x + row.offset.x()) % 3 + 3) % 3, ((y + row.offset.y()) % 2 + 2) % 2)
                              : qRgb(255, 255, 255);
        ASSERT_EQ(pane.pixel(x, y), want) << x << "," << y;
      }
    }
  }
  // No tile: nothing drawn.
  QImage pane(4, 4, QImage::Format_RGB32);
  pane.fill(Qt::white);
  QPainter painter(&pane);
  tile_wallpaper(painter, pane.rect(), QImage(), {2, 2});
  painter.end();
  EXPECT_EQ(pane.pixel(1, 1), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace qm

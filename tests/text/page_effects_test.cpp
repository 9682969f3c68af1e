// The page-change effects: their steps and what each reveals of the new page, played over a
// model picture in which every pixel tells which page and which pixel it came from; the
// dissolve's tile order; and the effect a space's keywords choose.
#include "text/page_effects.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "page_change_fixture.h"

namespace qm {
namespace {

// A picture whose pixel is (page, x, y) packed: page 0 the old page, 1 the new one.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<int64_t> pixels;
  Picture(int32_t w, int32_t h, int page) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) at(x, y) = pixel(page, x, y);
    }
  }
  static int64_t pixel(int page, int32_t x, int32_t y) { return int64_t{page} << 40 | int64_t{x} << 20 | y; }
  int64_t& at(int32_t x, int32_t y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  int64_t at(int32_t x, int32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Makes the step's copies on the shown picture as a pane would.
void apply(Picture& shown, const Picture& page, const PageStep& step) {
  for (const PageCopy& copy : step) {
    ASSERT_GT(copy.from.width(), 0);
    ASSERT_GT(copy.from.height(), 0);
    ASSERT_GE(copy.from.left, 0);
    ASSERT_GE(copy.from.top, 0);
    ASSERT_LE(copy.from.right, shown.width);
    ASSERT_LE(copy.from.bottom, shown.height);
    ASSERT_LE(copy.to_x + copy.from.width(), shown.width);
    ASSERT_LE(copy.to_y + copy.from.height(), shown.height);
    const Picture source = copy.source == PageSource::Shown ? shown : page;
    for (int32_t y = copy.from.top; y < copy.from.bottom; ++y) {
      for (int32_t x = copy.from.left; x < copy.from.right; ++x)
        shown.at(copy.to_x + x - copy.from.left, copy.to_y + y - copy.from.top) = source.at(x, y);
    }
  }
}

TEST(PageEffects, StepsAndWhatTheyCopyOnAPaneOf560By420) {
  // b = 70, c = 52.
  using enum PageSource;
  struct Row {
    const char* name;
    int effect;
    std::size_t steps;
    std::size_t step;  // 0-based
    PageStep copies;
  };
  const Row rows[] = {
      {"none: the whole page", 0, 1, 0, {{NewPage, {0, 0, 560, 420}, 0, 0}}},
      {"an unknown effect is none", 12, 1, 0, {{NewPage, {0, 0, 560, 420}, 0, 0}}},
      {"wipe_left, first step", 1, 7, 0, {{Shown, {70, 0, 560, 420}, 0, 0}, {NewPage, {0, 0, 70, 420}, 490, 0}}},
      {"wipe_left, sixth step", 1, 7, 5, {{Shown, {70, 0, 560, 420}, 0, 0}, {NewPage, {0, 0, 420, 420}, 140, 0}}},
      {"wipe_left ends with the whole page", 1, 7, 6, {{NewPage, {0, 0, 560, 420}, 0, 0}}},
      {"wipe_top, third step", 2, 7, 2, {{Shown, {0, 52, 560, 420}, 0, 0}, {NewPage, {0, 0, 560, 156}, 0, 264}}},
      {"wipe_right, second step", 3, 7, 1, {{Shown, {0, 0, 490, 420}, 70, 0}, {NewPage, {420, 0, 560, 420}, 0, 0}}},
      {"wipe_bottom, sixth step", 4, 7, 5, {{Shown, {0, 0, 560, 368}, 0, 52}, {NewPage, {0, 108, 560, 420}, 0, 0}}},
      {"slide_left, first step", 5, 7, 0, {{NewPage, {0, 0, 70, 420}, 490, 0}}},
      {"slide_top, third step", 6, 7, 2, {{NewPage, {0, 0, 560, 156}, 0, 264}}},
      {"slide_right, first step", 7, 7, 0, {{NewPage, {490, 0, 560, 420}, 0, 0}}},
      {"slide_bottom, fourth step", 8, 7, 3, {{NewPage, {0, 212, 560, 420}, 0, 0}}},
      {"dissolve ends with the whole page", 9, 7, 6, {{NewPage, {0, 0, 560, 420}, 0, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<PageStep> steps = page_change_steps(row.effect, 560, 420);
    ASSERT_EQ(steps.size(), row.steps);
    EXPECT_EQ(steps[row.step], row.copies);
  }
  EXPECT_TRUE(page_change_steps(1, 0, 420).empty());
  EXPECT_TRUE(page_change_steps(9, 560, 0).empty());
}

// Where the pixel (x, y) of the shown picture comes from after step k (1..6) of a wipe or
// slide, by the effect's description: the old page moved (or standing), the new page coming
// in at the far edge.
int64_t expected_pixel(int effect, int32_t w, int32_t h, int32_t k, int32_t x, int32_t y) {
  const int32_t kb = k * (w / 8);
  const int32_t kc = k * (h / 8);
  const bool wipe = effect <= 4;
  switch (wipe ? effect : effect - 4) {
    case 1:
      return x >= w - kb ? Picture::pixel(1, x - (w - kb), y) : Picture::pixel(0, wipe ? x + kb : x, y);
    case 2:
      return y >= h - kc ? Picture::pixel(1, x, y - (h - kc)) : Picture::pixel(0, x, wipe ? y + kc : y);
    case 3:
      return x < kb ? Picture::pixel(1, w - kb + x, y) : Picture::pixel(0, wipe ? x - kb : x, y);
    default:
      return y < kc ? Picture::pixel(1, x, h - kc + y) : Picture::pixel(0, x, wipe ? y - kc : y);
  }
}

TEST(PageEffects, EveryStepShowsWhatTheEffectDescribesAndTheLastShowsTheNewPage) {
  for (auto [w, h] : {std::pair{48, 32}, std::pair{61, 27}, std::pair{5, 3}}) {
    for (int effect = 0; effect < kPageEffectCount; ++effect) {
      SCOPED_TRACE("effect " + std::to_string(effect) + " on " + std::to_string(w) + "x" + std::to_string(h));
      const Picture page(w, h, 1);
      Picture shown(w, h, 0);
      const std::vector<PageStep> steps = page_change_steps(effect, w, h);
      for (std::size_t s = 0; s < steps.size(); ++s) {
        apply(shown, page, steps[s]);
        if (effect >= 1 && effect <= 8 && s + 1 < steps.size()) {
          const int32_t k = static_cast<int32_t>(s) + 1;
          for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x)
              ASSERT_EQ(shown.at(x, y), expected_pixel(effect, w, h, k, x, y)) << "step " << k << " at " << x << "," << y;
          }
        }
      }
      EXPECT_EQ(shown.pixels, page.pixels);
    }
  }
}

TEST(PageEffects, DissolveTilesFollowTheShiftRegisterAndStayInsideThePane) {
  struct Row {
    int32_t width, height;
    int32_t tile_w, tile_h;
    int32_t columns, rows;  // tile columns and rows that fit
  };
  const Row rows[] = {
      {560, 420, 5, 4, 112, 105},
      {255, 255, 2, 2, 127, 127},
      {127, 90, 1, 1, 127, 90},
      {1280, 1024, 11, 9, 116, 113},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
    const std::vector<PaneRect> tiles = dissolve_tiles(row.width, row.height);
    // The sequence runs through every number 1 .. 16,383 once; tile 0 (column 0, row 0) never
    // comes, the last whole copy draws it.
    EXPECT_EQ(tiles.size(), static_cast<std::size_t>(row.columns * row.rows - 1));
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const PaneRect& tile : tiles) {
      EXPECT_EQ(tile.width(), row.tile_w);
      EXPECT_EQ(tile.height(), row.tile_h);
      EXPECT_EQ(tile.left % row.tile_w, 0);
      EXPECT_EQ(tile.top % row.tile_h, 0);
      EXPECT_LE(tile.right, row.width);
      EXPECT_LE(tile.bottom, row.height);
      EXPECT_TRUE(seen.insert({tile.left, tile.top}).second) << "twice: " << tile.left << "," << tile.top;
    }
  }
  // The order itself: 1, then 1 is odd: (1 ^ 0x6A00) / 2 = 0x3500 (column 0, row 106), then halves.
  const std::vector<PaneRect> tiles = dissolve_tiles(127, 127);  // tiles of one pixel
  ASSERT_GE(tiles.size(), 3u);
  EXPECT_EQ(tiles[0], (PaneRect{1, 0, 2, 1}));
  EXPECT_EQ(tiles[1], (PaneRect{0, 106, 1, 107}));
  EXPECT_EQ(tiles[2], (PaneRect{0, 53, 1, 54}));
  EXPECT_TRUE(dissolve_tiles(0, 10).empty());
}

TEST(PageEffects, DissolveDrawsItsTilesInAsManyBatchesAsAWipeHasSteps) {
  const std::vector<PaneRect> tiles = dissolve_tiles(560, 420);
  const std::vector<PageStep> steps = page_change_steps(kPageEffectDissolve, 560, 420);
  ASSERT_EQ(steps.size(), static_cast<std::size_t>(kPageEffectSteps) + 1);
  std::size_t drawn = 0;
  for (int s = 0; s < kPageEffectSteps; ++s) {
    const PageStep& batch = steps[static_cast<std::size_t>(s)];
    // Even batches: each within one tile of a sixth.
    EXPECT_LE(batch.size(), tiles.size() / kPageEffectSteps + 1);
    EXPECT_GE(batch.size() + kPageEffectSteps, tiles.size() / kPageEffectSteps);
    for (const PageCopy& copy : batch) {
      ASSERT_EQ(copy.from, tiles[drawn]);
      EXPECT_EQ(copy.source, PageSource::NewPage);
      EXPECT_EQ(copy.to_x, copy.from.left);
      EXPECT_EQ(copy.to_y, copy.from.top);
      ++drawn;
    }
  }
  EXPECT_EQ(drawn, tiles.size());
}

TEST(PageEffects, TheSpacesFirstEffectKeywordElseTheDocumentsDefault) {
  testing::PageChangeDocument fixture;
  Document& document = fixture.document;
  const int16_t plain = fixture.space("Plain");
  const int16_t two = fixture.space("Two effects");
  const int16_t odd = fixture.space("Odd case");
  const int16_t one = fixture.space("One effect");
  fixture.keyword("dissolve", two);
  fixture.keyword("wipe_top", two);  // comes first in effect order
  fixture.keyword("Dissolve", odd);  // effect names are compared exactly
  fixture.keyword("slide_right", one);
  struct Row {
    const char* name;
    int16_t space;
    TransitionEffect option;
    int effect;
  };
  const Row rows[] = {
      {"no keyword, the default none", plain, TransitionEffect::None, 0},
      {"no keyword, the document's default", plain, TransitionEffect::SlideLeft, 5},
      {"first in effect order", two, TransitionEffect::SlideLeft, 2},
      {"an effect name in other letter case is no effect", odd, TransitionEffect::WipeBottom, 4},
      {"the keyword over the default", one, TransitionEffect::Dissolve, 7},
      {"no such space", 999, TransitionEffect::WipeRight, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    document.options.effect = row.option;
    EXPECT_EQ(page_effect_for(document, row.space), row.effect);
  }
}

}  // namespace
}  // namespace qm

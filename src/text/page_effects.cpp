/*
 * Turns an effect number and a pane size into the list of picture copies that carries a page
 * change. The wipes and slides are built one step at a time from eighths of the pane, and the
 * dissolve deals shuffled tiles into batches. Both leave pixels uncovered, so the sequence relies
 * on the whole-page copy appended at the end. The steps must be played in order, since a wipe's
 * later steps move what the earlier ones left on screen.
 */
#include "text/page_effects.h"

#include <algorithm>

#include "store/document.h"

namespace qm {

namespace {

PaneRect rect(int32_t left, int32_t top, int32_t right, int32_t bottom) { return {left, top, right, bottom}; }

// Step k (1..6) of a wipe or slide: how far the new page has come in, which part of it shows
// and where; for a wipe, the move of the shown picture first.
PageStep edge_step(int effect, int32_t w, int32_t h, int32_t k) {
  // Whole eighths, remainder dropped: at w = 100, b is 12 and step 6 shows 72 columns of the new
  // page.
  const int32_t b = w / 8;
  const int32_t c = h / 8;
  const bool wipe = effect <= 4;
  const int direction = wipe ? effect : effect - 4;  // 1 left, 2 top, 3 right, 4 bottom
  PageStep step;
  // Drops empty parts, which keeps the rule that a copy's source is never empty; a pane under 8
  // pixels wide has b = 0 and so no strip to bring in sideways.
  auto add = [&step](PageSource source, PaneRect from, int32_t x, int32_t y) {
    if (from.width() > 0 && from.height() > 0) step.push_back({source, from, x, y});
  };
  switch (direction) {
    case 1:
      // The move must precede the new strip, or it would shift the strip just drawn.
      if (wipe) add(PageSource::Shown, rect(b, 0, w, h), 0, 0);
      add(PageSource::NewPage, rect(0, 0, k * b, h), w - k * b, 0);
      break;
    case 2:
      if (wipe) add(PageSource::Shown, rect(0, c, w, h), 0, 0);
      add(PageSource::NewPage, rect(0, 0, w, k * c), 0, h - k * c);
      break;
    case 3:
      if (wipe) add(PageSource::Shown, rect(0, 0, w - b, h), b, 0);
      add(PageSource::NewPage, rect(w - k * b, 0, w, h), 0, 0);
      break;
    default:
      if (wipe) add(PageSource::Shown, rect(0, 0, w, h - c), 0, c);
      add(PageSource::NewPage, rect(0, h - k * c, w, h), 0, 0);
      break;
  }
  return step;
}

}  // namespace

std::vector<PaneRect> dissolve_tiles(int32_t width, int32_t height) {
  std::vector<PaneRect> tiles;
  if (width <= 0 || height <= 0) return tiles;
  const int32_t tile_w = width / 128 + 1;
  const int32_t tile_h = height / 128 + 1;
  // The sequence never reaches 0, so the top left tile is never listed.
  uint32_t v = 1;
  do {
    const int32_t x = static_cast<int32_t>(v % 128) * tile_w;
    const int32_t y = static_cast<int32_t>(v / 128) * tile_h;
    if (x + tile_w <= width && y + tile_h <= height) tiles.push_back(rect(x, y, x + tile_w, y + tile_h));
    v = (v & 1) ? (v ^ 0x6A00u) / 2 : v / 2;
  } while (v != 1);
  return tiles;
}

std::vector<PageStep> page_change_steps(int effect, int32_t width, int32_t height) {
  std::vector<PageStep> steps;
  if (width <= 0 || height <= 0) return steps;
  if (effect >= 1 && effect <= 8) {
    for (int32_t k = 1; k <= kPageEffectSteps; ++k) steps.push_back(edge_step(effect, width, height, k));
  } else if (effect == kPageEffectDissolve) {
    const std::vector<PaneRect> tiles = dissolve_tiles(width, height);
    // Rounded up, so there can be fewer than six batches: 13 tiles give 3, 3, 3, 3 and 1. Without
    // tiles the batch is 0, but the loop below does not run.
    const std::size_t batch = (tiles.size() + kPageEffectSteps - 1) / kPageEffectSteps;
    for (std::size_t first = 0; first < tiles.size(); first += batch) {
      PageStep& step = steps.emplace_back();
      const std::size_t end = std::min(tiles.size(), first + batch);
      step.reserve(end - first);
      for (std::size_t t = first; t < end; ++t) step.push_back({PageSource::NewPage, tiles[t], tiles[t].left, tiles[t].top});
    }
  }
  steps.push_back({{PageSource::NewPage, rect(0, 0, width, height), 0, 0}});
  return steps;
}

int page_effect_for(const Document& document, int16_t space) {
  if (document.spaces.valid(space)) {
    if (std::optional<int> effect = document.keywords.effect_of(document.spaces.record_at(space).identity()))
      return *effect;
  }
  return static_cast<int>(document.options.effect);
}

}  // namespace qm

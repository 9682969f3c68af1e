// Painting a laid-out text onto a pane: the title band, the lines from the first visible one
// with their runs' fonts and colours, text links in the link style, the selection, pictures,
// and the colour bar, in that order. Glyphs are placed at the edge table's positions, so what
// is drawn is exactly what hit testing and the caret read.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <optional>
#include <span>
#include <string>

#include "store/document_options.h"
#include "store/text_storage.h"
#include "text/run_font.h"
#include "text/text_layout.h"
#include "text/text_link_ranges.h"

namespace qm {

// How text links are drawn when the document uses text-link styles.
struct TextLinkStyle {
  bool use_colour = false;
  Colour colour;
  bool underline = false;
  bool bold = false;
};

struct TextPaint {
  const TextLayout* layout = nullptr;
  std::span<const uint8_t> text;         // display set, the text's characters
  std::span<const StyleRun> runs;        // as laid out
  const RunFontRules* font_rules = nullptr;
  std::span<const PictureEntry> pictures;
  std::span<const QImage> picture_images;  // one per picture entry; a null image draws nothing
  int first_visible = 0;

  // Anchors drawn in the link style; empty when the document does not use text-link styles.
  std::span<const TextRange> link_ranges;
  TextLinkStyle link_style;

  bool editing = false;
  int32_t selection_start = 0;
  int32_t selection_end = 0;
  int selected_picture = -1;
  QColor link_colour = Qt::red;  // the frame of the selected picture

  QColor background = Qt::white;
  std::string title;              // display set
  int title_font_height = 0;      // 0 or less: no title
  std::string title_face = "Arial";
  Justification title_justify = Justification::Centre;
  std::optional<Colour> space_colour;  // the writing space's own colour: the bar at the left
  int pane_width = 0;
  int pane_height = 0;
};

// The title as the band shows it: its first 25 characters, or "-" for a length of 0 or 63
// and more.
std::string title_band_text(std::string_view title);

// Paints the whole pane; gives the number of lines drawn (the pane's lines per page is that
// less one).
int paint_text_pane(QPainter& painter, const TextPaint& paint);

// The outlines round the text anchors while Ctrl is held, in a 1-pixel dark red pen.
void paint_link_boxes(QPainter& painter, const TextLayout& layout, int first_visible,
                      std::span<const TextRange> anchors);

}  // namespace qm

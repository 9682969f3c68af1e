// Printing a text window's whole text: the screen's line table as it stands, one unit of it
// a point, pages broken between lines by the engine's page rules (text/text_pages.h); each
// line at its left and at its baseline less the page's offset, its characters in segments in
// their runs' fonts without the screen's enlargement, pictures in their places. No title,
// selection, link style or colour bar is printed.
#pragma once

#include <QImage>
#include <QRect>
#include <span>

#include "store/text_storage.h"
#include "text/run_font.h"
#include "text/text_layout.h"
#include "widgets/print_page.h"

namespace qm {

class BookFrameClass;

// What is printed: a laid-out text and what it was laid out from. The font rules are those
// of printing (no enlargement).
struct TextPrint {
  const TextLayout* layout = nullptr;
  std::span<const uint8_t> text;  // display set, the text's characters
  std::span<const StyleRun> runs;
  const RunFontRules* font_rules = nullptr;
  std::span<const PictureEntry> pictures;
  std::span<const QImage> picture_images;  // one per picture entry; a null image draws nothing
};

// The height in points of a printable rectangle of a device with that vertical resolution.
int32_t printable_points_high(const QRect& printable, int dots_per_inch_y);

// The number of pages the text prints on, for a page measured before printing (at least 1;
// 0 when the page has no height).
int text_print_pages(const TextLayout& layout, const PrintMeasure& page);

enum class TextPrintOutcome { Printed, Cancelled, Failed };

// Starts the document "Quillmarch" on the page, lays every page out and prints the wanted
// ones, and ends the document. Failed when the document, a page or the drawing on it could
// not be started or a page could not be ended (what was started is ended); Cancelled when the
// printer was cancelled, which stops printing after the page it happened on.
TextPrintOutcome print_text(PrintPage& page, const TextPrint& text);

// The text window's Print command: the pages are counted on the printing service's page, the
// print dialog offers them, and the text is printed; a failure is reported by the service.
// Nothing happens when the window shows no space or its host has no printing service.
void print_text_window(BookFrameClass& window);

}  // namespace qm

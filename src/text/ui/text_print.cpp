/*
 * Prints the text of a text window by reusing the line table laid out for the screen.
 * print_text_window gathers the pane's state and images, offers a page count to the print dialog
 * and hands everything to print_text. That breaks the lines into pages again for the chosen device
 * and sets up clipping and scale for each wanted page, and TextPagePainter then draws the page in
 * layout units. The painter holds references and spans, so the gathered data must outlive the
 * printing.
 */
#include "text/ui/text_print.h"

#include <QPainter>
#include <algorithm>

#include "text/text_hit_test.h"
#include "text/text_pages.h"
#include "text/ui/qt_text_metrics.h"
#include "text/ui/text_window.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

constexpr int kPointsPerInch = 72;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kTab = 9;

// Built anew for each page. The constructor dereferences the layout pointer, so it must not be
// null.
class TextPagePainter {
 public:
  TextPagePainter(QPainter& painter, const TextPrint& text) : painter_(painter), text_(text), layout_(*text.layout) {}

  // Draws the page's lines with the layout's y `offset` at the painter's origin.
  void paint(const TextPage& page) {
    for (int line = page.first_line; line < page.end_line; ++line) {
      const LayoutLine& entry = layout_.line(line);
      if (entry.picture >= 0) {
        paint_picture(entry.picture, page.offset);
      } else {
        paint_line(line, entry.baseline - page.offset);
      }
    }
  }

 private:
  // With runs starting at 0, 5 and 9, position 6 finds the run at 9 as the first one after it and
  // returns index 1. A position before the first run gets index 0. The caller indexes the runs
  // with the result, so there must be at least one.
  std::size_t run_at(int32_t p) const {
    // Runs are in order of their first characters; the last one not after p applies.
    auto after = std::upper_bound(text_.runs.begin(), text_.runs.end(), static_cast<uint32_t>(p),
                                  [](uint32_t q, const StyleRun& run) { return q < run.first_character; });
    return after == text_.runs.begin() ? 0 : static_cast<std::size_t>(after - text_.runs.begin()) - 1;
  }

  void paint_line(int line, int32_t baseline) {
    const LayoutLine& entry = layout_.line(line);
    // The line's end is limited to the text's size, because the characters are read by position.
    const int32_t end = std::min<int32_t>(layout_.line_end(line), static_cast<int32_t>(text_.text.size()));
    int32_t p = entry.start;
    while (p < end) {
      const std::size_t run = run_at(p);
      // Extends the segment while the run stays the same: a line over [10, 20) with a new run at
      // 14 is drawn as [10, 14) and [14, 20).
      int32_t q = p + 1;
      while (q < end && run_at(q) == run) ++q;
      paint_segment(entry, p, q, baseline, text_.runs[run]);
      p = q;
    }
  }

  void paint_segment(const LayoutLine& line, int32_t from, int32_t to, int32_t baseline, const StyleRun& run) {
    std::string characters;
    for (int32_t p = from; p < to; ++p) {
      const uint8_t c = text_.text[static_cast<std::size_t>(p)];
      if (c == kCarriageReturn || c == 0) continue;
      characters += static_cast<char>(c == kTab ? ' ' : c);
    }
    if (characters.empty()) return;
    // A later segment starts at the layout's edge of the character before it, not where the last
    // drawing ended, so differing printer font widths do not add up along the line.
    const int32_t x = from > line.start ? line.left + layout_.edge(from - 1) : line.left;
    const Colour colour = run_colour(run);
    painter_.setFont(qt_font(run_font(run, *text_.font_rules)));
    painter_.setPen(QColor(colour.r, colour.g, colour.b));
    painter_.drawText(QPointF(x, baseline), display_to_qstring(characters));
  }

  void paint_picture(int picture, int32_t offset) {
    const auto rect = picture_rect(layout_, text_.pictures, 0, picture);
    // A picture without a rectangle or an image leaves its place on the page blank.
    if (!rect || static_cast<std::size_t>(picture) >= text_.picture_images.size()) return;
    const QImage& image = text_.picture_images[static_cast<std::size_t>(picture)];
    if (image.isNull()) return;
    // picture_rect places the text area's top at the layout's 0.
    const int32_t top = rect->top - layout_.area().rect.top - offset;
    painter_.drawImage(QRect(rect->left, top, rect->width(), rect->height()), image);
  }

  QPainter& painter_;
  const TextPrint& text_;
  const TextLayout& layout_;
};

}  // namespace

int32_t printable_points_high(const QRect& printable, int dots_per_inch_y) {
  if (dots_per_inch_y <= 0 || printable.height() <= 0) return 0;
  // Widened to 64 bits so the product cannot overflow, then rounded down: 3300 dots at 300 per
  // inch give 792 points.
  return static_cast<int32_t>(int64_t{printable.height()} * kPointsPerInch / dots_per_inch_y);
}

int text_print_pages(const TextLayout& layout, const PrintMeasure& page) {
  const std::vector<int32_t> bottoms = line_bottoms(layout);
  return static_cast<int>(text_pages(bottoms, printable_points_high(page.printable, page.dots_per_inch_y)).size());
}

TextPrintOutcome print_text(PrintPage& page, const TextPrint& text) {
  if (!page.start_document(QStringLiteral("Quillmarch"))) return TextPrintOutcome::Failed;
  QPaintDevice* device = page.device();
  const QRect printable = page.printable();
  const int dpi_x = device ? device->logicalDpiX() : 0;
  const int dpi_y = device ? device->logicalDpiY() : 0;
  const std::vector<int32_t> bottoms = line_bottoms(*text.layout);
  const std::vector<TextPage> pages = text_pages(bottoms, printable_points_high(printable, dpi_y));
  // Without a device both resolutions are 0, so the outcome is Failed and the loop is skipped, but
  // the document started above is still ended.
  TextPrintOutcome outcome = pages.empty() || dpi_x <= 0 || printable.width() <= 0 ? TextPrintOutcome::Failed
                                                                                     : TextPrintOutcome::Printed;
  // One painter for the whole document: a printer's job runs from the painter's beginning to
  // its end, and each further page is turned by start_page.
  QPainter painter;
  for (std::size_t k = 0; k < pages.size() && outcome == TextPrintOutcome::Printed; ++k) {
    // Page numbers count from 1. An unwanted page is skipped before start_page, so it takes no
    // sheet.
    if (!page.page_wanted(static_cast<int>(k) + 1)) continue;
    if (page.cancelled()) {
      outcome = TextPrintOutcome::Cancelled;
      break;
    }
    // The painter begins once, after the first wanted page has started; later pages find it
    // active.
    if (!page.start_page() || (!painter.isActive() && !painter.begin(device))) {
      outcome = TextPrintOutcome::Failed;
      break;
    }
    painter.save();
    // The clip is in device dots, so it is set before the origin moves and the scale changes. The
    // save and restore around the page keep these from adding up on the next one.
    painter.setClipRect(printable);
    painter.translate(printable.topLeft());
    painter.scale(double(dpi_x) / kPointsPerInch, double(dpi_y) / kPointsPerInch);
    TextPagePainter(painter, text).paint(pages[k]);
    painter.restore();
    if (!page.end_page()) outcome = TextPrintOutcome::Failed;
    // Checked only after a page that ended well, so a cancellation does not hide a failure.
    if (outcome == TextPrintOutcome::Printed && page.cancelled()) outcome = TextPrintOutcome::Cancelled;
  }
  if (painter.isActive()) painter.end();
  page.end_document();
  return outcome;
}

void print_text_window(BookFrameClass& window) {
  QuillmarchClass* pane = window.pane();
  Printing* printing = window.host().printing();
  if (pane == nullptr || printing == nullptr || window.shown_space() < 0) return;
  const Document& document = window.host().document();
  const TextPaneState& state = pane->state();
  const std::vector<StyleRun> runs = style_runs(state.styles, default_style_run(document.text_defaults()));
  std::vector<QImage> images;
  for (const std::vector<uint8_t>& data : state.picture_data) {
    images.push_back(pane->picture_image ? pane->picture_image(data) : QImage());
  }
  // Makes one image per picture entry; entries without data get null images.
  images.resize(state.pictures.size());
  const RunFontRules rules{document.options.fonts, document.options.text_font_face, 0};
  const TextPrint text{&pane->text_layout(),
                       std::span<const uint8_t>(state.text.data(), static_cast<std::size_t>(state.length())),
                       runs,
                       &rules,
                       state.pictures,
                       images};
  // Counted before a printer is chosen, so the number printed can differ if the chosen page has
  // another height.
  const int pages = text_print_pages(pane->text_layout(), printing->page_measure());
  std::unique_ptr<PrintPage> page = printing->choose_printer(&window, pages);
  // No page from the dialog means nothing is printed and no error is reported.
  if (!page) return;
  if (print_text(*page, text) == TextPrintOutcome::Failed) printing->report_print_error(-1);
}

}  // namespace qm

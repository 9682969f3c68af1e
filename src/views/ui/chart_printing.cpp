// Printing the chart: every page of the print plan is laid out, and the pages the user asked
// for are drawn, each a slice of the chart's area at one scale for both axes.
#include "views/ui/chart_view.h"

#include <QApplication>
#include <QPainter>

#include "widgets/display_text.h"
#include "widgets/wait_cursor.h"
#include "views/ui/box_drawing.h"

namespace qm {

MapRect ChartClass::print_area() const {
  const MapRect area = layout_.area();
  if (area.empty()) return area;
  return {area.left - kChartPrintWidening, area.top - kChartPrintWidening, area.right + kChartPrintWidening,
          area.bottom + kChartPrintWidening};
}

void ChartClass::print_chart() {
  Document& doc = document();
  const WaitCursor wait;
  Printing* printing = host().printing();
  auto print_error = [&doc, printing] {
    if (printing != nullptr) printing->report_print_error(-1);
    else doc.services().show_alert(AlertLevel::Warning, "Print", "print error (-1)");
  };
  const MapRect area = print_area();
  std::unique_ptr<PrintPage> printer;
  if (printing != nullptr) {
    // The pages are counted on the page printing would use now and offered in the dialog.
    const PrintMeasure measure = printing->page_measure();
    const ChartPrintPlan offered = chart_print_plan(area, to_map_rect(measure.printable), 0, measure.dots_per_inch_y);
    QApplication::restoreOverrideCursor();
    printer = printing->choose_printer(this, static_cast<int>(offered.pages.size()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    printer = host().printer();
  }
  if (!printer) return;
  if (!printer->start_document(QStringLiteral("Quillmarch"))) {
    print_error();
    return;
  }
  // The printer chosen lays the pages out again: it may not be the one measured.
  QPaintDevice* device = printer->device();
  const ChartPrintPlan plan =
      chart_print_plan(area, to_map_rect(printer->printable()), 0, device != nullptr ? device->logicalDpiY() : 0);
  if (plan.pages.empty() || device == nullptr) {
    printer->end_document();
    doc.services().show_alert(AlertLevel::Warning, "Print", "Quillmarch is unable to print on this printer.");
    return;
  }
  const bool monochrome = printer->colours() <= 2;
  // One painter for the whole document: the pages after the first are begun on it.
  std::optional<QPainter> painter;
  for (std::size_t i = 0; i < plan.pages.size(); ++i) {
    if (printer->cancelled()) break;
    if (!printer->page_wanted(static_cast<int>(i) + 1)) continue;
    if (!printer->start_page()) {
      print_error();
      break;
    }
    if (!painter) painter.emplace(device);
    const ChartPrintPage& page = plan.pages[i];
    painter->save();
    painter->setClipRect(to_qrect(page.target));
    painter->translate(page.target.left, page.target.top);
    painter->scale(plan.factor, plan.factor);
    painter->translate(-page.source.left, -page.source.top);
    paint_chart(*painter, to_qrect(page.source), QPoint(0, 0), true, monochrome);
    painter->restore();
    if (!printer->end_page()) {
      print_error();
      break;
    }
  }
  if (painter) painter->end();
  printer->end_document();
}

}  // namespace qm

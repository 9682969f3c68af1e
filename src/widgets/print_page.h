// The printed document as the printing service hands it to whatever prints (a text window, a
// map, a chart, an outline, a treemap): pages drawn one after another on a paint device.
#pragma once

#include <QPaintDevice>
#include <QRect>
#include <QString>
#include <memory>

class QWidget;

namespace qm {

// One printed document. The printer is held from the object's making to its destruction.
class PrintPage {
 public:
  virtual ~PrintPage() = default;
  // Starts the document with its title; false when it could not be started.
  virtual bool start_document(const QString& title) = 0;
  virtual bool start_page() = 0;
  // What the page is drawn on, and its printable rectangle in the device's pixels.
  virtual QPaintDevice* device() = 0;
  virtual QRect printable() const = 0;
  // The colours the printer shows; two or fewer draw the boxes in their monochrome form.
  virtual int colours() const = 0;
  virtual bool end_page() = 0;
  virtual void end_document() = 0;
  // Whether page n (from 1) of the document lies in the pages the user asked for. A printer
  // lays out every page and draws only the wanted ones, so that page numbers and breaks stay
  // those of the whole document; start_page and end_page are called for wanted pages only.
  virtual bool page_wanted(int /*page*/) const { return true; }
  // The printer was cancelled by the user while printing; printing stops quietly.
  virtual bool cancelled() const { return false; }
};

// The page a printer would print on, measured before the print dialog is shown so that a
// printer can count its pages: the printable rectangle in device pixels and the resolution.
struct PrintMeasure {
  QRect printable;
  int dots_per_inch_x = 72;
  int dots_per_inch_y = 72;
};

// The printing service as a printer of several pages asks it (the shell answers).
class Printing {
 public:
  virtual ~Printing() = default;
  // The page of the printer that printing would use now; a default page when there is none.
  virtual PrintMeasure page_measure() = 0;
  // The print dialog offering pages 1 to `pages` (0: the caller cannot count them, no page
  // numbers are offered). Null when the user cancelled or the printer was refused (the
  // service has said why).
  virtual std::unique_ptr<PrintPage> choose_printer(QWidget* owner, int pages) = 0;
  // The "Print" alert for a failure of the job or a page (a code of the print job: -3
  // cancelled, -4 out of disk, -5 out of memory, anything else a print error).
  virtual void report_print_error(int code) = 0;
};

}  // namespace qm

// The printing service: the printer of the program's run (the one chosen last, kept until the
// program ends), the print dialog that chooses it and the pages, the printer set-up dialog,
// the printed document over it that every printer draws on, and the "Print" alerts.
//
// The page is the paper less half an inch on every side, measured in the printer's own
// pixels, so every resolution keeps the same margin. "All" pages means every page. Without
// any printer the page is Qt's default page, so that pages can still be counted, and a job
// that has nowhere to go is refused with the printer alert.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services.h"
#include "widgets/print_page.h"

class QPrinter;
class QWidget;

namespace qm {

class QuillmarchMDIFrame;

// Codes of a failed print job.
inline constexpr int kPrintError = -1;
inline constexpr int kPrintCancelled = -3;
inline constexpr int kPrintOutOfDisk = -4;
inline constexpr int kPrintOutOfMemory = -5;

// The text of the "Print" alert for a code.
std::string print_error_text(int code);

// What the print dialog offers for a document of some pages.
struct PageOffer {
  bool pages_offered = false;  // the user may choose a range of pages
  int from = 1;                // the range shown at first
  int to = 1;
  int minimum = 1;             // the limits of the range
  int maximum = 999;
  bool operator==(const PageOffer&) const = default;
};
// Pages 1 to the count (kept within 1 to 999); no page numbers for 0.
PageOffer page_offer(int pages);

// The pages the user chose, counted from 1.
struct PageChoice {
  bool all = true;
  int first = 1;
  int last = 1;
  bool wanted(int page) const { return all || (page >= first && page <= last); }
};

class PrintService : public Printing {
 public:
  // Alerts go to `services`, which outlives the service.
  explicit PrintService(Services& services);
  ~PrintService() override;

  // The print dialog on the printer with the offer; true for OK, with the chosen printer,
  // range and pages left in the printer. Replaced in tests.
  std::function<bool(QWidget* owner, QPrinter& printer, const PageOffer& offer)> print_dialog;
  // The printer set-up dialog on the printer; its changes stay in the printer on OK.
  std::function<bool(QWidget* owner, QPrinter& printer)> setup_dialog;

  // Printing
  PrintMeasure page_measure() override;
  std::unique_ptr<PrintPage> choose_printer(QWidget* owner, int pages) override;
  void report_print_error(int code) override;

  // Printer set-up (221).
  void print_setup(QWidget* owner);

  // The printer of the run, made for the default printer on first use.
  QPrinter& printer();
  // The pages chosen in the last print dialog.
  const PageChoice& pages_chosen() const { return chosen_; }
  // True while a job is open.
  bool printing() const { return printing_; }

 private:
  friend class ServicePrintPage;
  Services& services_;
  std::unique_ptr<QPrinter> printer_;
  PageChoice chosen_;
  bool printing_ = false;
};

// The paper of a printer less the half-inch margins, in its pixels.
QRect printable_page(QPrinter& printer);

// Commands 221 of the frame: the printer set-up.
void print_setup_command(QuillmarchMDIFrame& frame);

}  // namespace qm

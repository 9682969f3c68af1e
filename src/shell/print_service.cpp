// The printer is one QPrinter for the whole run: the print dialog and the set-up dialog both
// edit it, so a printer, paper or range chosen once is offered again next time. A job is the
// time from start_document to end_document of one ServicePrintPage; the QPrinter's own job
// runs from the beginning of the printer's painter to its end.
#include "shell/print_service.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cstdio>

#include "shell/frame.h"

namespace qm {

namespace {

constexpr int kMostPages = 999;

}  // namespace

std::string print_error_text(int code) {
  switch (code) {
    case kPrintOutOfMemory: return "Out of memory";
    case kPrintOutOfDisk: return "print error: out of disk space";
    case kPrintCancelled: return "Printing cancelled";
    default: break;
  }
  char text[32];
  std::snprintf(text, sizeof text, "print error (%d)", code);
  return text;
}

PageOffer page_offer(int pages) {
  PageOffer offer;
  if (pages <= 0) return offer;
  offer.pages_offered = true;
  offer.to = std::clamp(pages, 1, kMostPages);
  return offer;
}

QRect printable_page(QPrinter& printer) {
  printer.setFullPage(true);
  const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  // Half an inch of the printer's own pixels on each side.
  const int across = printer.logicalDpiX() / 2;
  const int down = printer.logicalDpiY() / 2;
  return paper.adjusted(across, down, -across, -down);
}

// The printed document over the service's printer, for the pages chosen in the dialog.
class ServicePrintPage : public PrintPage {
 public:
  explicit ServicePrintPage(PrintService& service) : service_(service), printer_(service.printer()), chosen_(service.chosen_) {}
  ~ServicePrintPage() override { end_document(); }

  bool start_document(const QString& title) override {
    printer_.setDocName(title);
    printer_.setFullPage(true);
    open_ = true;
    service_.printing_ = true;
    return printer_.isValid();
  }
  bool start_page() override {
    if (cancelled()) return false;
    // The first page comes with the painter's beginning; each further one is turned.
    if (pages_ > 0 && !printer_.newPage()) return false;
    ++pages_;
    return true;
  }
  QPaintDevice* device() override { return &printer_; }
  QRect printable() const override { return printable_page(printer_); }
  int colours() const override { return printer_.colorMode() == QPrinter::GrayScale ? 2 : 256; }
  bool end_page() override {
    note_state();
    return printer_.printerState() != QPrinter::Error && !aborted_;
  }
  void end_document() override {
    note_state();
    if (!open_) return;
    open_ = false;
    service_.printing_ = false;
    if (aborted_) service_.report_print_error(kPrintCancelled);
  }
  bool page_wanted(int page) const override { return chosen_.wanted(page); }
  bool cancelled() const override {
    note_state();
    return aborted_;
  }

 private:
  // The printer forgets an abort once its painter has ended: it is kept from when it is seen.
  void note_state() const {
    if (printer_.printerState() == QPrinter::Aborted) aborted_ = true;
  }

  PrintService& service_;
  QPrinter& printer_;
  const PageChoice chosen_;
  int pages_ = 0;
  bool open_ = false;
  mutable bool aborted_ = false;
};

PrintService::PrintService(Services& services) : services_(services) {
  print_dialog = [](QWidget* owner, QPrinter& printer, const PageOffer& offer) {
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, offer.pages_offered);
    if (offer.pages_offered) {
      dialog.setMinMax(offer.minimum, offer.maximum);
      printer.setFromTo(offer.from, offer.to);
    }
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    return dialog.exec() == QDialog::Accepted;
  };
  setup_dialog = [](QWidget* owner, QPrinter& printer) {
    QPageSetupDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
  };
}

PrintService::~PrintService() = default;

QPrinter& PrintService::printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

PrintMeasure PrintService::page_measure() {
  QPrinter& chosen = printer();
  return {printable_page(chosen), chosen.logicalDpiX(), chosen.logicalDpiY()};
}

std::unique_ptr<PrintPage> PrintService::choose_printer(QWidget* owner, int pages) {
  QPrinter& chosen = printer();
  const PageOffer offer = page_offer(pages);
  if (!print_dialog || !print_dialog(owner, chosen, offer)) return nullptr;
  chosen_ = PageChoice{};
  if (offer.pages_offered && chosen.printRange() == QPrinter::PageRange && chosen.fromPage() > 0) {
    chosen_ = {false, chosen.fromPage(), std::max(chosen.fromPage(), chosen.toPage())};
  }
  // Without a printer Qt writes a PDF file; with no file named there is nowhere to print.
  const bool nowhere = chosen.outputFormat() == QPrinter::PdfFormat && chosen.outputFileName().isEmpty();
  if (!chosen.isValid() || nowhere) {
    services_.show_alert(AlertLevel::Warning, "Print", "Quillmarch is unable to print on this printer.");
    return nullptr;
  }
  return std::make_unique<ServicePrintPage>(*this);
}

void PrintService::report_print_error(int code) {
  services_.show_alert(AlertLevel::Warning, "Print", print_error_text(code));
}

void PrintService::print_setup(QWidget* owner) {
  if (setup_dialog) setup_dialog(owner, printer());
}

void print_setup_command(QuillmarchMDIFrame& frame) { frame.print_service().print_setup(&frame); }

}  // namespace qm

// Printing to a PDF file in tests: a PrintPage over QPdfWriter (US Letter at 300 dots an
// inch, half-inch margins, like the printing service's default page), and the pages read back
// with poppler's pdfinfo and pdftotext. Header only: the Qt test programs include it.
#pragma once

#include "widgets/print_page.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <set>

namespace qm::testing {

// The pages the test asks for, the failures it wants, and what happened.
struct PdfWork {
  std::set<int> wanted;  // empty: every page
  bool document_fails = false;
  bool cancel_after_first_page = false;
  int colours = 256;
  int pages_started = 0;
  bool document_ended = false;
  QString title;
};

class PdfPrintPage : public PrintPage {
 public:
  PdfPrintPage(const QString& path, PdfWork& work, int dpi = 300) : work_(work), path_(path), dpi_(dpi) {}
  bool start_document(const QString& title) override {
    work_.title = title;
    if (work_.document_fails) return false;
    writer_ = std::make_unique<QPdfWriter>(path_);
    writer_->setResolution(dpi_);
    writer_->setPageSize(QPageSize(QPageSize::Letter));
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    writer_->setTitle(title);
    return true;
  }
  bool start_page() override {
    if (!writer_) return false;
    if (work_.pages_started > 0 && !writer_->newPage()) return false;
    ++work_.pages_started;
    return true;
  }
  QPaintDevice* device() override { return writer_.get(); }
  // Half an inch inside the sheet on every side.
  QRect printable() const override {
    const int margin = dpi_ / 2;
    return QRect(margin, margin, dpi_ * 17 / 2 - 2 * margin, dpi_ * 11 - 2 * margin);
  }
  int colours() const override { return work_.colours; }
  bool end_page() override { return true; }
  void end_document() override {
    work_.document_ended = true;
    writer_.reset();
  }
  bool page_wanted(int page) const override { return work_.wanted.empty() || work_.wanted.count(page) != 0; }
  bool cancelled() const override { return work_.cancel_after_first_page && work_.pages_started >= 1; }

 private:
  PdfWork& work_;
  QString path_;
  int dpi_;
  std::unique_ptr<QPdfWriter> writer_;
};

// True when poppler's tools are at hand (tests that read PDF files back skip without them).
inline bool pdf_tools_present() {
  return !QStandardPaths::findExecutable("pdfinfo").isEmpty() && !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

// The page count pdfinfo reports, or nothing when the file cannot be read.
inline std::optional<int> pdf_page_count(const QString& path) {
  QProcess info;
  info.start("pdfinfo", {path});
  if (!info.waitForFinished(30000) || info.exitCode() != 0) return std::nullopt;
  for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  }
  return std::nullopt;
}

// The text of each page, in order (pdftotext's form feeds split them).
inline std::optional<QStringList> pdf_page_texts(const QString& path) {
  QProcess text;
  text.start("pdftotext", {"-layout", path, "-"});
  if (!text.waitForFinished(30000) || text.exitCode() != 0) return std::nullopt;
  QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split('\f');
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

}  // namespace qm::testing

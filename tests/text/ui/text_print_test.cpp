// A laid-out text printed page by page: onto a picture of a sheet at 100 dots an inch, to see
// where one unit of the text lands and what a line taller than the page leaves, and onto PDF
// files read back with poppler, to see the pages and the words on them.
#include "text/ui/text_print.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <set>

#include "support/pdf_print_page.h"
#include "support/qt_application.h"
#include "text/fake_text_metrics.h"

namespace qm {
namespace {

// A US Letter sheet at 100 dots an inch with half-inch margins; it holds one page, so the
// test asks for one page of the document.
class SheetPage : public PrintPage {
 public:
  explicit SheetPage(int wanted) : wanted_(wanted) {
    sheet.setDotsPerMeterX(3937);
    sheet.setDotsPerMeterY(3937);
    sheet.fill(Qt::white);
  }
  bool start_document(const QString&) override { return true; }
  bool start_page() override {
    ++pages_started;
    return true;
  }
  QPaintDevice* device() override { return &sheet; }
  QRect printable() const override { return QRect(50, 50, 750, 1000); }
  int colours() const override { return 256; }
  bool end_page() override { return true; }
  void end_document() override { ended = true; }
  bool page_wanted(int page) const override { return page == wanted_; }

  QImage sheet{850, 1100, QImage::Format_RGB32};
  int pages_started = 0;
  bool ended = false;

 private:
  int wanted_;
};

// "Before the picture", a picture 100 units wide and 2000 high (a page holds 720), and
// "After the picture", laid out over the fixed-width fake in a pane 400 wide.
struct TallPictureText {
  TallPictureText() {
    qm::testing::qt_application();
    text.text = "Before the picture\r  After the picture";
    text.pictures = {qm::testing::picture_at(19, 100, 2000)};
    qm::testing::LaidOutText& laid = text;
    PaneGeometry pane = qm::testing::narrow_pane();
    pane.width = 400;
    laid.lay_out(pane);
    picture.fill(Qt::red);
    images = {picture};
  }
  TextPrint print() const {
    return {&text.layout, text.bytes(), text.runs, &rules, text.pictures, images};
  }
  qm::testing::LaidOutText text;
  RunFontRules rules{text.fonts, "Times New Roman", 0};
  QImage picture{10, 10, QImage::Format_RGB32};
  std::vector<QImage> images;
};

bool red(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::red); }

TEST(TextPrint, OneUnitIsAPointAndALineTallerThanThePageIsClippedOnAPageOfItsOwn) {
  TallPictureText tall;
  ASSERT_EQ(text_print_pages(tall.text.layout, {QRect(50, 50, 750, 1000), 100, 100}), 3) << tall.text.dump();
  SheetPage page(2);
  EXPECT_EQ(print_text(page, tall.print()), TextPrintOutcome::Printed);
  EXPECT_EQ(page.pages_started, 1);
  EXPECT_TRUE(page.ended);
  const QImage& sheet = page.sheet;
  // The picture's left is the text area's 48 units, its right 148: at 100/72 dots a unit they
  // land 66.7 and 205.6 dots inside the printable rectangle.
  EXPECT_FALSE(red(sheet, 112, 500));
  EXPECT_TRUE(red(sheet, 120, 500));
  EXPECT_TRUE(red(sheet, 250, 500));
  EXPECT_FALSE(red(sheet, 260, 500));
  // It fills the page from the printable top to the printable bottom and is cut off there.
  EXPECT_FALSE(red(sheet, 200, 49));
  EXPECT_TRUE(red(sheet, 200, 50));
  EXPECT_TRUE(red(sheet, 200, 1049));
  EXPECT_FALSE(red(sheet, 200, 1050));
  QWidget holder;
  const QString path = qm::testing::save_grab(holder, "text_print_tall_picture");
  if (!path.isEmpty()) sheet.save(path);
}

TEST(TextPrint, PagesComeOutAsTheyWereAskedFor) {
  if (!qm::testing::pdf_tools_present()) GTEST_SKIP() << "poppler's pdfinfo and pdftotext are not installed";
  struct Row {
    const char* name;
    std::set<int> wanted;
    bool document_fails;
    bool cancel_after_first_page;
    TextPrintOutcome outcome;
    std::vector<QString> pages;  // the words of each page printed; none: no file
  };
  const Row rows[] = {
      {"every page: the picture alone between the lines before and after it", {}, false, false,
       TextPrintOutcome::Printed, {"Before the picture", "", "After the picture"}},
      {"the pages asked for", {1, 3}, false, false, TextPrintOutcome::Printed,
       {"Before the picture", "After the picture"}},
      {"cancelled after the first page", {}, false, true, TextPrintOutcome::Cancelled, {"Before the picture"}},
      {"the document refused", {}, true, false, TextPrintOutcome::Failed, {}},
  };
  TallPictureText tall;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir directory;
    const QString path = directory.filePath("text.pdf");
    qm::testing::PdfWork work;
    work.wanted = row.wanted;
    work.document_fails = row.document_fails;
    work.cancel_after_first_page = row.cancel_after_first_page;
    {
      qm::testing::PdfPrintPage page(path, work);
      EXPECT_EQ(print_text(page, tall.print()), row.outcome);
    }
    EXPECT_EQ(work.title, "Quillmarch");
    if (row.pages.empty()) {
      EXPECT_FALSE(QFile::exists(path));
      continue;
    }
    const std::optional<QStringList> texts = qm::testing::pdf_page_texts(path);
    ASSERT_TRUE(texts.has_value());
    ASSERT_EQ(texts->size(), static_cast<qsizetype>(row.pages.size()));
    for (std::size_t k = 0; k < row.pages.size(); ++k) {
      EXPECT_EQ(texts->at(static_cast<qsizetype>(k)).simplified(), row.pages[k]) << k;
    }
  }
}

}  // namespace
}  // namespace qm

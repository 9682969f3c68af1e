// Printing from the frame: Print (222) reaches the active text window or the current map,
// which print through the printing service onto a PDF file that is read back; the print
// dialog and the set-up dialog are answered by the test. Also the service's own rules: the
// pages offered, the pages wanted, the half-inch margins at every resolution, the refusals
// and the "Print" alerts.
#include "shell/print_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include "commands/command_numbers.h"
#include "shell/file_commands.h"
#include "shell/frame_view_host.h"
#include "shell/startup.h"
#include "text_desk_fixture.h"
#include "store/structure_edits.h"
#include "support/pdf_print_page.h"
#include "text/ui/text_window.h"
#include "views/ui/map_view.h"

namespace qm::testing {
namespace {

namespace c = commands;

// How the test answers the print dialog.
struct DialogAnswer {
  // Rows in the tests fill this by position: {true, false, 3, 5, true} accepts the dialog, prints
  // pages 3 to 5 and sends them to the PDF. Left at its defaults, it accepts and prints everything
  // to the PDF.
  bool ok = true;
  bool all = true;
  int from = 0;
  int to = 0;
  // When false the printer gets an empty file name, which leaves it with no file to print to.
  bool to_file = true;
};

// The tests build this by hand instead of through TEST_F, so they can skip before a frame exists
// and make a fresh frame for each row of a table. A test sets answer and pdf, opens a window and
// sends kPrint; the replaced print dialog notes the offer in offers and applies the answer to the
// printer.
struct PrintTest : ShellTest {
  PrintTest() : host(frame) {
    join_views(frame, host);
    join_text_windows(frame, host);
    make_new_document(frame);
    // Windows opened along with the new document are removed, so the active window or current view
    // is the one the test opens itself.
    for (QMdiSubWindow* window : frame.workspace()->subWindowList()) delete window;
    frame.show();
    // The function reads answer and pdf when the dialog is asked for, not now, so a test may
    // change both between prints.
    frame.print_service().print_dialog = [this](QWidget*, QPrinter& printer, const PageOffer& offer) {
      // Noted before the answer is looked at, so a cancelled dialog still counts as shown.
      offers.push_back(offer);
      if (!answer.ok) return false;
      printer.setOutputFormat(QPrinter::PdfFormat);
      // An empty name switches printing to a file off again, which undoes the PDF format set just
      // above.
      printer.setOutputFileName(answer.to_file ? pdf : QString());
      printer.setPageSize(QPageSize(QPageSize::Letter));
      printer.setPrintRange(answer.all ? QPrinter::AllPages : QPrinter::PageRange);
      printer.setFromTo(answer.from, answer.to);
      return true;
    };
  }
  // host is a member of this struct and goes before the frame in its base, so the windows are
  // deleted and the frame lets go of the host while both still exist.
  ~PrintTest() {
    for (QMdiSubWindow* window : frame.workspace()->subWindowList()) delete window;
    frame.set_view_host(nullptr);
  }

  // Spaces are added as the last child of index 0, the same index whose map the map tests open.
  int16_t space(const std::string& title) { return make_space(document, title, Place{PlaceKind::LastChild, 0}); }
  void give_text(int16_t index, const std::string& text) { store_text(*this, index, text); }
  // A text window on a space whose text is `lines` paragraphs "Line 001 of the tale" ...
  BookFrameClass* open_tale(int lines) {
    std::string text;
    for (int n = 1; n <= lines; ++n) {
      char line[32];
      // There is no space between "Line" and the number, so pdftotext gives "Line001" as a single
      // word that can be looked up in word_boxes. The carriage return ends the paragraph.
      std::snprintf(line, sizeof line, "Line%03d of the tale\r", n);
      text += line;
    }
    const int16_t tale = space("Tale");
    give_text(tale, text);
    host.open_text_window(tale);
    // The result can be null when no text window became active, so callers assert on it before
    // printing.
    return as_text_window(frame.active_text_window());
  }
  // The line labels each page of the PDF shows, in order.
  std::vector<std::vector<int>> labels_by_page() {
    std::vector<std::vector<int>> pages;
    const std::optional<QStringList> texts = pdf_page_texts(pdf);
    // A PDF that cannot be read gives no pages at all, while a page without labels gives an empty
    // list in its place, so positions still match page numbers.
    if (!texts) return pages;
    // Exactly three digits are matched, which holds for tales of up to 999 lines; "Line007"
    // becomes 7.
    static const QRegularExpression label(QStringLiteral("Line(\\d{3}) of the tale"));
    for (const QString& page : *texts) {
      std::vector<int> labels;
      for (const QRegularExpressionMatch& match : label.globalMatch(page)) labels.push_back(match.captured(1).toInt());
      pages.push_back(labels);
    }
    return pages;
  }

  // A copy of the printed file beside the grab pictures, for a person to look at.
  void keep_printout(const QString& name) const {
#ifdef QM_GRAB_DIR
    QDir().mkpath(QStringLiteral(QM_GRAB_DIR));
    const QString kept = QStringLiteral(QM_GRAB_DIR) + "/" + name + ".pdf";
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(kept);
    QFile::copy(pdf, kept);
#else
    (void)name;
#endif
  }

  // Where pdftotext finds each word of the PDF, in points from the sheet's top-left corner.
  struct WordBox {
    QString word;
    double left, top, right, bottom;
  };
  // Gives an empty list, and leaves title as it was, when pdftotext cannot be started, takes over
  // 30 seconds or fails. The words are taken raw from its HTML output, so a character such as an
  // ampersand would appear as its entity.
  std::vector<WordBox> word_boxes(QString* title = nullptr) const {
    QProcess text;
    text.start("pdftotext", {"-bbox", pdf, "-"});
    std::vector<WordBox> boxes;
    if (!text.waitForFinished(30000) || text.exitCode() != 0) return boxes;
    const QString html = QString::fromUtf8(text.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QRegularExpressionMatch& m : word.globalMatch(html)) {
      // The word is the fifth group in the pattern but the first field of WordBox; the four
      // numbers follow in the order left, top, right, bottom.
      boxes.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble()});
    }
    static const QRegularExpression named(QStringLiteral("<title>([^<]*)</title>"));
    if (title) *title = named.match(html).captured(1);
    return boxes;
  }

  FrameViewHost host;
  // The test may point this elsewhere after construction, for example at a folder that does not
  // exist, to make the print fail.
  QString pdf = path("printed.pdf");
  DialogAnswer answer;
  // One entry for each time the print dialog was asked for, so its size shows that a command asked
  // exactly once.
  std::vector<PageOffer> offers;
};

TEST(Print, ATextWindowPrintsItsWholeTextPageAfterPageInOrder) {
  if (!pdf_tools_present()) GTEST_SKIP() << "poppler's pdfinfo and pdftotext are not installed";
  PrintTest t;
  BookFrameClass* window = t.open_tale(100);
  ASSERT_NE(window, nullptr);
  t.frame.command(c::kPrint);
  ASSERT_EQ(t.offers.size(), 1u);
  // A copy, not a reference: the prints further down add to offers, which may move its elements
  // while offered.to is still needed.
  const PageOffer offered = t.offers[0];
  EXPECT_TRUE(offered.pages_offered);
  EXPECT_EQ(offered.from, 1);
  EXPECT_EQ(offered.maximum, 999);
  ASSERT_GE(offered.to, 2) << "a hundred lines need more than one page";
  EXPECT_EQ(pdf_page_count(t.pdf), offered.to) << "the pages offered are the pages printed";
  const std::vector<std::vector<int>> all = t.labels_by_page();
  ASSERT_EQ(static_cast<int>(all.size()), offered.to);
  t.keep_printout("print_text_window");
  // Every line once, in order, each page going on where the page before stopped.
  std::vector<int> read;
  for (const std::vector<int>& page : all) {
    // A blank sheet would not show in the joined list of labels, so it is checked for here.
    EXPECT_FALSE(page.empty());
    read.insert(read.end(), page.begin(), page.end());
  }
  std::vector<int> expected(100);
  for (int n = 0; n < 100; ++n) expected[static_cast<std::size_t>(n)] = n + 1;
  EXPECT_EQ(read, expected);
  EXPECT_EQ(t.services.alert_dump(), "");

  // The pages chosen in the dialog are those pages of the whole print, nothing else.
  struct Row {
    const char* name;
    int from, to;
    std::vector<int> pages;  // of the whole print, from 1
  };
  const Row rows[] = {
      {"the second page alone", 2, 2, {2}},
      {"from the second page to the end", 2, offered.to, {}},
      {"the first page alone", 1, 1, {1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this, a print that failed would leave the previous PDF in place and its pages would
    // be read as the new result.
    QFile::remove(t.pdf);
    t.answer = {true, false, row.from, row.to, true};
    t.frame.command(c::kPrint);
    std::vector<std::vector<int>> expected_pages;
    // Pages count from 1 and the vector from 0, so the row 2 to 2 expects only all[1], the labels
    // of the second page in the full print.
    for (int page = row.from; page <= row.to; ++page) expected_pages.push_back(all[static_cast<std::size_t>(page) - 1]);
    EXPECT_EQ(t.labels_by_page(), expected_pages);
  }
  EXPECT_EQ(t.services.alert_dump(), "");
}

TEST(Print, OneUnitOfTheScreenTextIsAPointAndTheScreensEnlargementIsNotPrinted) {
  if (!pdf_tools_present()) GTEST_SKIP() << "poppler's pdfinfo and pdftotext are not installed";
  struct Printed {
    double left, height, line_step;
  };
  std::vector<Printed> printed;
  // The same two-line tale is printed without enlargement and with 12, each in its own frame, so
  // the two sets of measurements can be compared.
  for (int enlarge : {0, 12}) {
    SCOPED_TRACE(enlarge);
    PrintTest t;
    // Set before the window opens, so that its text is laid out with the enlargement from the
    // start.
    t.document.options.enlarge = enlarge;
    ASSERT_NE(t.open_tale(2), nullptr);
    t.frame.command(c::kPrint);
    QString title;
    const std::vector<PrintTest::WordBox> words = t.word_boxes(&title);
    EXPECT_EQ(title, "Quillmarch");
    ASSERT_GE(words.size(), 2u);
    const auto first = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.word == "Line001"; });
    const auto second = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.word == "Line002"; });
    ASSERT_TRUE(first != words.end() && second != words.end());
    // The line step is taken from bottom edge to bottom edge of the two words, which keeps it
    // apart from the height of the letters.
    printed.push_back({first->left, first->bottom - first->top, second->bottom - first->bottom});
  }
  // The text area's left is 36 pixels into the pane: 36 points inside the half-inch margin.
  EXPECT_NEAR(printed[0].left, 72.0, 0.5);
  EXPECT_NEAR(printed[1].left, 72.0, 0.5);
  // The letters print at their own size whatever the screen adds to them...
  EXPECT_NEAR(printed[1].height, printed[0].height, 0.5);
  // ...on the lines the enlarged screen text was laid out on.
  EXPECT_GT(printed[1].line_step, printed[0].line_step + 8);
}

TEST(Print, TheCurrentMapPrintsOnOnePageWithoutPageNumbers) {
  if (!pdf_tools_present()) GTEST_SKIP() << "poppler's pdfinfo and pdftotext are not installed";
  PrintTest t;
  t.space("Quay");
  t.space("Tower");
  QMdiSubWindow* map = open_map_view(t.frame, 0);
  ASSERT_NE(map, nullptr);
  // kPrint goes to the current view, so the map must be current before the command is sent.
  ASSERT_EQ(t.frame.current_view(), map);
  t.frame.command(c::kPrint);
  ASSERT_EQ(t.offers.size(), 1u);
  // The map offers no choice of pages, unlike the text window, which offers a counted range.
  EXPECT_FALSE(t.offers[0].pages_offered);
  EXPECT_EQ(pdf_page_count(t.pdf), 1);
  t.keep_printout("print_map");
  const std::optional<QStringList> pages = pdf_page_texts(t.pdf);
  ASSERT_TRUE(pages && pages->size() == 1);
  EXPECT_TRUE(pages->at(0).contains("Quay")) << pages->at(0).toStdString();
  EXPECT_TRUE(pages->at(0).contains("Tower")) << pages->at(0).toStdString();
  EXPECT_EQ(t.services.alert_dump(), "");
}

// Both kinds of window go through the same three failures. They share the alert for having nowhere
// to print, but a refused job is worded differently: the text window reports the error number and
// the map gives its own "Map view" message.
TEST(Print, APrintThatCannotBeMadeSaysWhyAndPrintsNothing) {
  struct Row {
    const char* name;
    bool map;  // else a text window
    DialogAnswer answer;
    bool unwritable;
    const char* alerts;
  };
  const char* unable = "Warning: Print: Quillmarch is unable to print on this printer.\n";
  const Row rows[] = {
      {"text: the dialog cancelled", false, {false, true, 0, 0, true}, false, ""},
      {"text: nowhere to print, no printer and no file", false, {true, true, 0, 0, false}, false, unable},
      {"text: the printer refuses the job", false, {true, true, 0, 0, true}, true, "Warning: Print: print error (-1)\n"},
      {"map: the dialog cancelled", true, {false, true, 0, 0, true}, false, ""},
      {"map: nowhere to print", true, {true, true, 0, 0, false}, false, unable},
      {"map: the printer refuses the job", true, {true, true, 0, 0, true}, true, "Warning: Map view: Print error\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PrintTest t;
    // The folder is never made, so the PDF cannot be opened for writing although the dialog was
    // accepted and a file name given.
    if (row.unwritable) t.pdf = t.path("no such folder/printed.pdf");
    t.answer = row.answer;
    if (row.map) {
      t.space("Quay");
      ASSERT_NE(open_map_view(t.frame, 0), nullptr);
    } else {
      ASSERT_NE(t.open_tale(3), nullptr);
    }
    t.frame.command(c::kPrint);
    // The dialog appears once in every row, so having nowhere to print is reported after the user
    // has answered, not before.
    EXPECT_EQ(t.offers.size(), 1u);
    EXPECT_EQ(t.services.alert_dump(), row.alerts);
    EXPECT_FALSE(QFile::exists(t.pdf));
    // A failed or cancelled job must not leave the service marked as printing.
    EXPECT_FALSE(t.frame.print_service().printing());
  }
}

TEST(Print, TheDialogOffersThePagesCountedAndAllMeansEveryPage) {
  struct Row {
    const char* name;
    int pages;
    DialogAnswer answer;
    PageOffer offer;
    std::vector<int> wanted, unwanted;
  };
  // The 999 limit applies to the numbers offered, not to the pages printed: with 1500 pages the
  // offer is 1 to 999, yet with all chosen page 1500 is still wanted. With a count of 0 no range
  // is offered, so an answer of 3 to 5 is ignored and pages 1, 2 and 6 are wanted too.
  const Row rows[] = {
      {"uncounted pages are not offered; all", 0, {}, {false, 1, 1, 1, 999}, {1, 2, 999, 1000, 5000}, {}},
      {"counted pages are offered; all is every page, past 999", 4, {}, {true, 1, 4, 1, 999}, {1, 4, 999, 1000}, {}},
      {"a count past the limit offers 999", 1500, {}, {true, 1, 999, 1, 999}, {1, 1500}, {}},
      {"a range", 9, {true, false, 3, 5, true}, {true, 1, 9, 1, 999}, {3, 4, 5}, {1, 2, 6, 9}},
      {"a range from an uncounted print is all", 0, {true, false, 3, 5, true}, {false, 1, 1, 1, 999}, {1, 2, 6}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PrintTest t;
    t.answer = row.answer;
    // Called directly with a page count, so any count can be tried without laying out a text of
    // that length; nothing is drawn on the page.
    std::unique_ptr<PrintPage> page = t.frame.print_service().choose_printer(&t.frame, row.pages);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(t.offers.size(), 1u);
    EXPECT_EQ(t.offers[0], row.offer);
    for (int n : row.wanted) EXPECT_TRUE(page->page_wanted(n)) << n;
    for (int n : row.unwanted) EXPECT_FALSE(page->page_wanted(n)) << n;
  }
}

TEST(Print, MarginsAreHalfAnInchAtEveryResolution) {
  // No fixture is built here, and QPrinter needs the Qt application to exist first.
  qt_application();
  struct Row {
    int dpi;
  };
  for (const Row& row : {Row{72}, Row{150}, Row{300}, Row{1200}}) {
    SCOPED_TRACE(row.dpi);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(row.dpi);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    const QRect page = printable_page(printer);
    // Letter is 8.5 by 11 inches; half an inch goes on every side.
    EXPECT_EQ(page, QRect(row.dpi / 2, row.dpi / 2, row.dpi * 15 / 2, row.dpi * 10)) << row.dpi;
  }
}

TEST(Print, PrinterSetUpChangesThePagePagesAreCountedOn) {
  PrintTest t;
  PrintService& service = t.frame.print_service();
  // Whatever printers the machine has (none at all gives Qt's default page), there is a page.
  const PrintMeasure before = service.page_measure();
  // Only the sign is checked, since the size and resolution depend on the machine's default
  // printer.
  EXPECT_GT(before.printable.height(), 0);
  EXPECT_GT(before.dots_per_inch_y, 0);
  int shown = 0;
  service.setup_dialog = [&](QWidget*, QPrinter& printer) {
    ++shown;
    // The dialog gets the service's own printer, not a copy, which is why the settings made here
    // show in the next page_measure.
    EXPECT_EQ(&printer, &service.printer());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A5));
    return true;
  };
  t.frame.command(c::kPrintSetup);
  EXPECT_EQ(shown, 1);
  const PrintMeasure after = service.page_measure();
  EXPECT_EQ(after.dots_per_inch_y, 300);
  const QRect a5 = QPageSize(QPageSize::A5).rectPixels(300);
  // At 300 dots per inch half an inch is 150 dots, so the left and top edges move in by 150 and
  // the right and bottom edges by -150.
  EXPECT_EQ(after.printable, a5.adjusted(150, 150, -150, -150));
}

TEST(Print, ErrorCodesHaveTheirMessages) {
  struct Row {
    int code;
    const char* alert;
  };
  // The first three codes have wording of their own. The others, kPrintError among them, share one
  // message that carries the number, so -2 and 7 are reported without needing a name.
  const Row rows[] = {
      {kPrintOutOfMemory, "Warning: Print: Out of memory\n"},
      {kPrintOutOfDisk, "Warning: Print: print error: out of disk space\n"},
      {kPrintCancelled, "Warning: Print: Printing cancelled\n"},
      {kPrintError, "Warning: Print: print error (-1)\n"},
      {-2, "Warning: Print: print error (-2)\n"},
      {7, "Warning: Print: print error (7)\n"},
  };
  for (const Row& row : rows) {
    // New for each row, so the dump holds that row's alert alone. It is declared before the
    // service that refers to it and so outlives it.
    RecordingServices services;
    PrintService service(services);
    service.report_print_error(row.code);
    EXPECT_EQ(services.alert_dump(), row.alert) << row.code;
  }
}

}  // namespace
}  // namespace qm::testing

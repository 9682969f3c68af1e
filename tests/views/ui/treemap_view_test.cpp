// The treemap view in an offscreen workspace: opening with its bar, the settings and focus
// commands, dragging a space into another, double clicks, the status bar, the create tool,
// printing to PDF, changes made elsewhere, and reopening from a window record.
#include "views/ui/map_view_fixture.h"

#include "commands/command_numbers.h"
#include "views/ui/treemap_view.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>

#include "support/pdf_print_page.h"

namespace qm {
namespace {

// Fixture for tests that send mouse and key input to a treemap or call its commands, then read the
// result from the frame, the pane's layout, the document and the host. No tree is built in
// advance: a test calls make_harbour before opening a view, and the members stay -1 until then.
class TreemapViewTest : public MapViewTest {
 protected:
  // Root "Untitled" holds Harbour (with Quay, Tower, Lighthouse; Quay holds Crane and Dock) and
  // Market; spaces are made in that order.
  int16_t harbour = -1, quay = -1, tower = -1, lighthouse = -1, market = -1;
  // Each space is added behind its existing siblings, so the root's children read "Harbour Market"
  // and Harbour's read "Quay Tower Lighthouse"; the tests compare against these strings. Calling
  // it again after make_new sets the members to the indices of the new tree.
  void make_harbour() {
    harbour = child("Harbour", root());
    market = child("Market", root());
    quay = child("Quay", harbour);
    tower = child("Tower", harbour);
    lighthouse = child("Lighthouse", harbour);
    child("Crane", quay);
    child("Dock", quay);
  }
  // Adding as the last child makes the order of calls the order of siblings. It works on the
  // document alone, so a test can also call it while a view is open to make a change the view did
  // not start.
  int16_t child(const std::string& title, int16_t parent) {
    return make_space(document, title, {PlaceKind::LastChild, parent});
  }
  // Events are run once after opening so that pending show, resize and layout work is done before
  // a test asks for rectangles. The static cast checks nothing and lets a null result through,
  // which is why callers assert on the frame first. With -1 as the space the view falls back on
  // the host's current one.
  TreeMapFrameClass* open_treemap(int16_t space) {
    ViewOpening opening;
    opening.space = space;
    opening.rect = QRect(0, 0, 800, 600);
    auto* frame = static_cast<TreeMapFrameClass*>(open_treemap_view(*host, opening));
    QCoreApplication::processEvents();
    return frame;
  }
  // Mouse events of a scroll area arrive at its viewport, not at the area itself, and space_rect
  // uses the viewport's coordinates too, so points taken from one fit the other.
  static QWidget* surface(TreeMapFrameClass* frame) { return frame->pane()->viewport(); }
  // The fractions run from 0 at the left or top edge to 1 at the right or bottom, and the offset
  // is cut to whole pixels: fx 0.6 of a 205 pixel wide space gives 123. The point may still lie on
  // a child that covers that part of the space.
  static QPoint inside(TreeMapFrameClass* frame, int16_t space, double fx, double fy) {
    const QRect r = frame->pane()->space_rect(space);
    return QPoint(r.left() + int(r.width() * fx), r.top() + int(r.height() * fy));
  }
  // A number without a button behind it also gives false, so only a true result proves that the
  // control exists.
  static bool checked(TreeMapFrameClass* frame, int control) {
    auto* button = qobject_cast<QAbstractButton*>(frame->bar()->control(control));
    return button != nullptr && button->isChecked();
  }
  // The event is delivered before this returns, so its effect can be checked on the next line. A
  // move is caused by no button, hence the first NoButton; the buttons argument says what is held
  // down meanwhile, which separates a drag from plain hovering.
  static void move_to(QWidget* widget, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, buttons, {});
    QCoreApplication::sendEvent(widget, &move);
  }
};

TEST_F(TreemapViewTest, OpensOnTheGivenSpaceTallAndSmallFillingThePane) {
  make_harbour();
  host->current = harbour;
  // No space is given here, so Harbour can only come from host->current.
  TreeMapFrameClass* frame = open_treemap(-1);
  ASSERT_NE(frame, nullptr);
  TreeMapClass* pane = frame->pane();
  EXPECT_EQ(frame->objectName(), QStringLiteral("TreeMapFrameClass"));
  EXPECT_EQ(pane->objectName(), QStringLiteral("TreeMapClass"));
  EXPECT_EQ(frame->bar()->objectName(), QStringLiteral("TREEMAPBAR"));
  EXPECT_EQ(pane->property("qm_view_kind").toInt(), 3);
  // The current space itself is the focus and the selected space.
  EXPECT_EQ(frame->focus(), harbour);
  EXPECT_EQ(frame->selected(), harbour);
  EXPECT_EQ(frame->window()->windowTitle(), QStringLiteral("Treemap: Harbour"));
  EXPECT_EQ(frame->window()->size(), QSize(800, 600));
  EXPECT_TRUE(checked(frame, commands::kTreemapTall));
  EXPECT_TRUE(checked(frame, commands::kTreemapSmallTitles));
  EXPECT_FALSE(checked(frame, commands::kTreemapWide));
  EXPECT_FALSE(checked(frame, commands::kTreemapLargeTitles));
  EXPECT_FALSE(pane->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(pane->verticalScrollBar()->isVisible());
  // The focus takes the whole pane; its three children share it below the title strip.
  EXPECT_EQ(pane->space_rect(harbour), surface(frame)->rect());
  // Box 0 is the focus itself, so this counts the children drawn directly inside Harbour and
  // leaves out Crane and Dock. Market lies outside the focus and therefore has an empty rectangle.
  EXPECT_EQ(pane->treemap_layout().boxes()[0].shown_children, 3);
  EXPECT_TRUE(pane->space_rect(market).isEmpty());
  EXPECT_EQ(reading.history.count(), 1);
  testing::save_grab(*frame, QStringLiteral("treemap_opened"));

  // Each pair of buttons is a group of its own: "Large" leaves "Tall" pressed.
  qobject_cast<QAbstractButton*>(frame->bar()->control(commands::kTreemapLargeTitles))->click();
  EXPECT_TRUE(checked(frame, commands::kTreemapLargeTitles));
  EXPECT_FALSE(checked(frame, commands::kTreemapSmallTitles));
  EXPECT_TRUE(checked(frame, commands::kTreemapTall));
  EXPECT_EQ(frame->title_size(), 14);
  EXPECT_EQ(pane->treemap_layout().title_height(), pane->title_height());
  // Quay is the first child, so its top edge shows that the larger strip really pushed the
  // children down: a title height of 20 would put it at 24.
  EXPECT_EQ(pane->space_rect(quay).top(), 1 + pane->title_height() + 3);
  testing::save_grab(*frame, QStringLiteral("treemap_large_titles"));
}

// Each row opens a fresh window, performs one action and compares focus, selection and
// orientation. Broadening moves only the focus: from Quay it goes to Harbour while Quay stays
// selected.
TEST_F(TreemapViewTest, SettingsAndFocusCommands) {
  make_harbour();
  struct Row {
    const char* name;
    int16_t* opened_on;
    std::function<void(TreeMapFrameClass*)> act;
    int16_t* focus;
    int16_t* selected;
    int orientation;
  };
  // The rows hold pointers to space indices, so the root's index needs a variable they can point
  // to.
  int16_t root_space = root();
  const Row rows[] = {
      {"wide", &harbour, [](TreeMapFrameClass* f) { f->pane()->view_command(commands::kTreemapWide); }, &harbour,
       &harbour, 3},
      {"wide then tall", &harbour,
       [](TreeMapFrameClass* f) {
         // Tall is also the state a new view starts in, so the row goes to wide first to show that
         // the command really switches back.
         f->pane()->view_command(commands::kTreemapWide);
         f->pane()->view_command(commands::kTreemapTall);
       },
       &harbour, &harbour, 1},
      {"broaden", &quay, [](TreeMapFrameClass* f) { f->pane()->view_command(commands::kBroadenFocus); }, &harbour,
       &quay, 1},
      {"up arrow", &quay, [](TreeMapFrameClass* f) { QTest::keyClick(f->pane(), Qt::Key_Up); }, &harbour, &quay, 1},
      {"broaden at the root does nothing", &root_space,
       [](TreeMapFrameClass* f) { f->pane()->view_command(commands::kBroadenFocus); }, &root_space, &root_space, 1},
      {"locate focuses on the parent", &quay,
       [](TreeMapFrameClass* f) { f->pane()->view_command(commands::kMapLocate); }, &harbour, &quay, 1},
      {"focus on the clicked space", &harbour,
       [this](TreeMapFrameClass* f) {
         // The focus command acts on the clicked space, which is set directly here in place of a
         // mouse click; without it the command would have no Tower to go to.
         f->pane()->set_clicked_space(tower);
         f->pane()->view_command(commands::kFocusSpace);
       },
       &tower, &tower, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TreeMapFrameClass* frame = open_treemap(*row.opened_on);
    ASSERT_NE(frame, nullptr);
    row.act(frame);
    EXPECT_EQ(frame->focus(), *row.focus);
    EXPECT_EQ(frame->selected(), *row.selected);
    EXPECT_EQ(frame->orientation(), row.orientation);
    // The layout keeps a focus of its own, so it is checked besides the frame's: a frame that
    // changed without laying out again would fail here.
    EXPECT_EQ(frame->pane()->treemap_layout().focus(), *row.focus);
    EXPECT_EQ(frame->window()->windowTitle(), "Treemap: " + QString::fromStdString(document.spaces.title_of(*row.focus)));
    area->closeAllSubWindows();
    // A window that deletes itself on closing does so through a deferred event. Sending those
    // events by type carries out the deletion now, so no frame from this row is left to react to
    // the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The half of the target on which the drag ends decides the place among its children: Market
// becomes Harbour's last child at the lower right and its first at the upper left.
TEST_F(TreemapViewTest, DraggingASpaceOntoAnotherMovesItInside) {
  struct Row {
    const char* name;
    double fx, fy;  // where on Harbour the drag ends
    std::string harbour_children;
    std::string root_children;
  };
  const Row rows[] = {
      {"lower right: last child", 0.9, 0.9, "Quay Tower Lighthouse Market", "Harbour"},
      {"upper left: first child", 0.1, 0.1, "Market Quay Tower Lighthouse", "Harbour"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The drop changes the tree, so every row starts from a new document and takes its indices
    // again.
    document.make_new();
    make_harbour();
    TreeMapFrameClass* frame = open_treemap(root());
    ASSERT_NE(frame, nullptr);
    TreeMapClass* pane = frame->pane();
    const QPoint from = inside(frame, market, 0.5, 0.5);
    // Points on Harbour's own area: its title strip for the upper left, the gap below its
    // last child for the lower right, so that Harbour itself is under the pointer.
    const QRect h = pane->space_rect(harbour);
    // QRect's right() and bottom() are the last pixels inside the rectangle, so one less is still
    // within Harbour but beyond its children.
    const QPoint to = row.fx > 0.5 ? QPoint(h.right() - 1, h.bottom() - 1) : QPoint(h.left() + 4, h.top() + 3);
    QTest::mousePress(surface(frame), Qt::LeftButton, {}, from);
    EXPECT_EQ(pane->pressed_space(), market);
    // The button must be given as held, since this is a drag. Two pixels do not leave Market, so
    // the candidate is still the pressed space, which stands for no move.
    move_to(surface(frame), from + QPoint(2, 2), Qt::LeftButton);
    EXPECT_EQ(pane->drop_candidate(), market);  // still inside the pressed space
    move_to(surface(frame), to, Qt::LeftButton);
    EXPECT_EQ(pane->drop_candidate(), harbour);
    if (row.fx > 0.5) testing::save_grab(*frame, QStringLiteral("treemap_drag_candidate"));
    // Until the release only the candidate changes; the release moves the space, selects it and
    // clears the pressed space to -1.
    QTest::mouseRelease(surface(frame), Qt::LeftButton, {}, to);
    EXPECT_EQ(children(harbour), row.harbour_children);
    EXPECT_EQ(children(root()), row.root_children);
    EXPECT_EQ(frame->selected(), market);
    EXPECT_EQ(pane->pressed_space(), -1);
    // Laid out again: Market is now inside Harbour's rectangle.
    EXPECT_TRUE(pane->space_rect(harbour).contains(pane->space_rect(market)));
    testing::save_grab(*frame, QStringLiteral("treemap_dropped_%1").arg(row.fx > 0.5 ? "last" : "first"));
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(TreemapViewTest, ASpaceIsNeverDroppedIntoItselfAndAClickSelects) {
  make_harbour();
  TreeMapFrameClass* frame = open_treemap(root());
  ASSERT_NE(frame, nullptr);
  TreeMapClass* pane = frame->pane();
  // From Harbour onto its own child Quay: Quay lies inside Harbour, so the candidate stays
  // Harbour and the release only selects it.
  const QPoint from = inside(frame, harbour, 0.5, 0.02);
  const QPoint to = inside(frame, quay, 0.5, 0.5);
  QTest::mousePress(surface(frame), Qt::LeftButton, {}, from);
  move_to(surface(frame), to, Qt::LeftButton);
  EXPECT_EQ(pane->drop_candidate(), harbour);
  QTest::mouseRelease(surface(frame), Qt::LeftButton, {}, to);
  EXPECT_EQ(children(root()), "Harbour Market");
  EXPECT_EQ(children(harbour), "Quay Tower Lighthouse");
  EXPECT_EQ(frame->selected(), harbour);
  // The release counts as a click on the space that was pressed, not on Quay, where the pointer
  // ended up.
  EXPECT_EQ(pane->clicked_space(), harbour);
  EXPECT_EQ(reading.history.count(), 1);  // Harbour's visit; the root records none
}

TEST_F(TreemapViewTest, DoubleClickOpensATextWindowOnTheStripElseFocuses) {
  make_harbour();
  TreeMapFrameClass* frame = open_treemap(root());
  ASSERT_NE(frame, nullptr);
  const QRect q = frame->pane()->space_rect(quay);
  // Two pixels below the top edge is inside Quay's title strip, so a text window opens and the
  // focus stays on the root.
  QTest::mouseDClick(surface(frame), Qt::LeftButton, {}, q.topLeft() + QPoint(q.width() / 2, 2));
  EXPECT_EQ(host->text_windows, std::vector<int16_t>{quay});
  EXPECT_EQ(frame->focus(), root());
  // This point is three quarters of the way down Quay, well below the strip. It changes the focus,
  // and the list of text windows keeps its single entry.
  QTest::mouseDClick(surface(frame), Qt::LeftButton, {}, q.center() + QPoint(0, q.height() / 4));
  EXPECT_EQ(host->text_windows.size(), 1u);
  // Quay's body is covered by its children: the double click lands on the deepest space.
  const int16_t under = frame->pane()->space_at(q.center() + QPoint(0, q.height() / 4));
  EXPECT_EQ(frame->focus(), under);
  EXPECT_EQ(frame->selected(), under);
  EXPECT_TRUE(frame->pane()->space_rect(under) == surface(frame)->rect());
}

TEST_F(TreemapViewTest, StatusBarNamesTheSpaceUnderThePointerWhenItChanges) {
  make_harbour();
  TreeMapFrameClass* frame = open_treemap(harbour);
  ASSERT_NE(frame, nullptr);
  move_to(surface(frame), inside(frame, tower, 0.5, 0.5));
  EXPECT_EQ(host->status, QStringLiteral("Tower"));
  // The marker text shows whether the status is written at all: a second move within Tower must
  // leave it, while writing "Tower" again would replace it.
  host->status = QStringLiteral("left alone");
  move_to(surface(frame), inside(frame, tower, 0.6, 0.6));
  EXPECT_EQ(host->status, QStringLiteral("left alone"));
  move_to(surface(frame), inside(frame, lighthouse, 0.5, 0.5));
  EXPECT_EQ(host->status, QStringLiteral("Lighthouse"));
  // The pixel at (2, 2) is in the strip of the focus, above its children, so the focus is named
  // too.
  move_to(surface(frame), QPoint(2, 2));
  EXPECT_EQ(host->status, QStringLiteral("Harbour"));
}

TEST_F(TreemapViewTest, TheCreateToolMakesAChildOfTheClickedSpace) {
  make_harbour();
  TreeMapFrameClass* frame = open_treemap(harbour);
  ASSERT_NE(frame, nullptr);
  host->create_tool = true;
  // The host answers the title question from this list, so no dialog waits for input. "Untitled"
  // in titles_asked below is the title the view proposed.
  host->title_answers.push_back(std::string("Bollard"));
  QTest::mouseClick(surface(frame), Qt::LeftButton, {}, inside(frame, tower, 0.5, 0.5));
  EXPECT_EQ(children(tower), "Bollard");
  EXPECT_EQ(host->titles_asked, std::vector<std::string>{"Untitled"});
  // Tower had no children before, so the new space is the first one.
  const int16_t bollard = document.spaces.children(tower)[0];
  EXPECT_EQ(frame->selected(), bollard);
  EXPECT_FALSE(frame->pane()->space_rect(bollard).isEmpty());
}

TEST_F(TreemapViewTest, ChangesMadeElsewhereAreLaidOut) {
  make_harbour();
  TreeMapFrameClass* frame = open_treemap(harbour);
  ASSERT_NE(frame, nullptr);
  // The view is not told directly; it has to notice the change in the document. Events are run
  // before looking, so a layout that is put off until then counts as well.
  const int16_t pier = child("Pier", harbour);
  QCoreApplication::processEvents();
  EXPECT_FALSE(frame->pane()->space_rect(pier).isEmpty());
  // Market is outside the focus, so Tower must lose its rectangle. The assert makes sure the move
  // took place before that is judged.
  ASSERT_TRUE(move_space(document, tower, {PlaceKind::LastChild, market}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(frame->pane()->space_rect(tower).isEmpty());
}

// Printing makes a layout for the page, and the test compares the screen's layout and title height
// before and after to show that they are untouched, also when the document is refused.
TEST_F(TreemapViewTest, PrintsOnePageWithItsOwnLayout) {
  if (!testing::pdf_tools_present()) GTEST_SKIP() << "poppler's pdfinfo and pdftotext are not installed";
  QTemporaryDir folder;
  struct Row {
    const char* name;
    bool fails;
    int colours;
    std::string alerts;
  };
  const Row rows[] = {
      {"colour", false, 256, ""},
      {"monochrome", false, 2, ""},
      {"document refused", true, 256, "Warning: Print: print error (-1)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    document.make_new();
    // Alerts add up in the services, so they are emptied for each row to be compared with its own
    // text alone.
    services.alerts.clear();
    make_harbour();
    TreeMapFrameClass* frame = open_treemap(harbour);
    ASSERT_NE(frame, nullptr);
    TreeMapClass* pane = frame->pane();
    const std::string screen = pane->treemap_layout().dump(document.spaces);
    const int screen_e = pane->title_height();
    const QString path = folder.filePath(QString::fromLatin1(row.name) + ".pdf");
    testing::PdfWork work;
    work.document_fails = row.fails;
    work.colours = row.colours;
    // The factory refers to path and work, which live only for this row. It has to be set again
    // before each print, and both must outlive the command.
    host->make_printer = [&] { return std::make_unique<testing::PdfPrintPage>(path, work); };
    pane->view_command(commands::kPrint);

    EXPECT_EQ(services.alert_dump(), row.alerts);
    // This holds for the refused row as well, so the title must be handed over before the document
    // can fail.
    EXPECT_EQ(work.title, QStringLiteral("Quillmarch"));
    // The screen keeps its title size and its layout.
    EXPECT_EQ(frame->title_size(), 8);
    EXPECT_EQ(pane->title_height(), screen_e);
    EXPECT_EQ(pane->treemap_layout().dump(document.spaces), screen);
    if (row.fails) {
      EXPECT_EQ(work.pages_started, 0);
    } else {
      EXPECT_EQ(work.pages_started, 1);
      EXPECT_TRUE(work.document_ended);
      EXPECT_EQ(testing::pdf_page_count(path), 1);
      const std::optional<QStringList> pages = testing::pdf_page_texts(path);
      // The texts are optional and must be present before they are read; the page count is
      // asserted for the same reason, since pages->at(0) follows.
      ASSERT_TRUE(pages.has_value());
      ASSERT_EQ(pages->size(), 1);
      for (const char* title : {"Harbour", "Quay", "Tower", "Lighthouse", "Crane", "Dock"})
        EXPECT_TRUE(pages->at(0).contains(QLatin1String(title))) << title << "\n" << pages->at(0).toStdString();
    }
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(TreemapViewTest, ReopensFromItsWindowRecord) {
  make_harbour();
  TreeMapFrameClass* frame = open_treemap(quay);
  ASSERT_NE(frame, nullptr);
  WindowRecord record;
  frame->fill_window_record(record);
  EXPECT_EQ(record.view_type, static_cast<int16_t>(ViewType::Treemap));
  const WritingSpace& shown = document.spaces.record_at(quay);
  // The record names the space by id and creator rather than by index, and the test fills these in
  // along with the geometry before reopening.
  record.space_id = shown.id;
  record.creator = shown.creator;
  record.left = 20;
  record.top = 30;
  record.width = 500;
  record.height = 400;
  // Taken after the first opening, so the later comparison shows that reopening from a record adds
  // no visit to the history.
  const int visits = reading.history.count();
  area->closeAllSubWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  auto* again = qobject_cast<TreeMapFrameClass*>(reopen_structure_view(*host, record));
  ASSERT_NE(again, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(again->focus(), quay);
  EXPECT_EQ(again->window()->geometry(), QRect(20, 30, 500, 400));
  EXPECT_EQ(reading.history.count(), visits);
  // Quay holds Crane and Dock, so two shown children confirm that the new view was laid out and
  // not merely given its focus.
  EXPECT_EQ(again->pane()->treemap_layout().boxes()[0].shown_children, 2);
}

}  // namespace
}  // namespace qm

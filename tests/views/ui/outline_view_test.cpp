// The outline view driven offscreen: opening, the triangle's flip, the drags that indent,
// outdent and reorder, the commands of the bar and the frame, and printing to PDF.
#include "views/ui/outline_view.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>

#include "commands/command_numbers.h"
#include "map_view_fixture.h"
#include "support/pdf_print_page.h"

namespace qm {
namespace {

namespace c = commands;

// The fixture builds one small tree in a fresh document and gives the tests ways to open an
// outline on it, find a row in pixels and print the rows as text. Tests send mouse events to the
// pane's viewport at points from row_point, then read the result from the layout, the frame or the
// recording host. A point is good only until rows move or the pane scrolls, so it is worked out
// again after such a change.
class OutlineViewTest : public MapViewTest {
 protected:
  // Root
  //   A
  //     A1
  //     A2
  //   B
  //     B1
  //   C
  void SetUp() override {
    // The base set-up has to come first, because child needs the document and its root. Each child
    // is appended last under its parent, so the order of these calls is the order of the siblings.
    MapViewTest::SetUp();
    a = child("A", root());
    a1 = child("A1", a);
    a2 = child("A2", a);
    b = child("B", root());
    b1 = child("B1", b);
    c_ = child("C", root());
  }
  int16_t child(const std::string& title, int16_t parent) {
    return make_space(document, title, {PlaceKind::LastChild, parent});
  }
  OutlineFrameClass* open_outline(int16_t space) {
    ViewOpening opening;
    opening.space = space;
    opening.rect = QRect(0, 0, 600, 500);
    // The cast is unchecked and relies on open_outline_view returning an outline frame or null. A
    // null result is passed on, and every test asserts on it before using the frame.
    auto* frame = static_cast<OutlineFrameClass*>(open_outline_view(*host, opening));
    if (frame == nullptr) return nullptr;
    // Pending events are handled before the frame is returned, so that tests take pixel positions
    // from a window that has settled.
    QCoreApplication::processEvents();
    return frame;
  }
  // Mouse events belong to the viewport, the child widget that shows the scrolled contents. Key
  // presses go to the pane itself.
  static QWidget* surface(OutlineFrameClass* frame) { return frame->pane()->viewport(); }
  // A point of a space's row in client coordinates: dx from the row's left, dy from its top.
  static QPoint row_point(OutlineFrameClass* frame, int16_t space, int dx, int dy) {
    // space_rect answers in coordinates of the whole outline, so the scroll position is subtracted
    // to reach the viewport. A row at top 14 with dy 7 gives y 21 while nothing is scrolled.
    const QRect row = frame->pane()->space_rect(space);
    return row.topLeft() + QPoint(dx, dy) - frame->pane()->scroll_position();
  }
  // In the dump, + marks an expanded space, - a collapsed one and . one without children. The
  // indent is two blanks a level, @ gives the row's top and h its height.
  std::string rows(OutlineFrameClass* frame) const {
    return frame->pane()->outline_layout().dump(document.spaces);
  }
  // A double click as the desktop delivers it: a click, a second press, the double click and
  // the second release.
  static void double_click(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(widget, Qt::LeftButton, modifiers, at);
    QTest::mousePress(widget, Qt::LeftButton, modifiers, at);
    QTest::mouseDClick(widget, Qt::LeftButton, modifiers, at);
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, at);
  }


 public:
  // The ids must be public: a TEST_F body is a derived class, and it could not form
  // &OutlineViewTest::a from a protected member.
  int16_t a = -1, a1 = -1, a2 = -1, b = -1, b1 = -1, c_ = -1;
};

TEST_F(OutlineViewTest, OpensOnTheParentWithTheSpaceSelectedAndNeverChangesTheDocument) {
  // Building the tree is itself a change to the document, so the mark is cleared here. The check
  // at the end then speaks only of opening and clicking.
  document.context.notifier.clear_changed();
  OutlineFrameClass* frame = open_outline(a1);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->objectName(), "OutlineFrameClass");
  EXPECT_EQ(frame->pane()->objectName(), "OutlineClass");
  EXPECT_EQ(frame->bar()->objectName(), "OUTLINEBAR");
  EXPECT_EQ(frame->view_setting(), 14);
  EXPECT_EQ(frame->focus(), a);
  EXPECT_EQ(frame->selected(), a1);
  EXPECT_EQ(frame->window()->windowTitle(), "Outline: A");
  EXPECT_EQ(rows(frame),
            "+ A @0 h14\n"
            "  . A1 @14 h14\n"
            "  . A2 @28 h14\n");
  // Collapsing and expanding are the view's: the document stays unchanged.
  frame->pane()->focus_on(a);
  QTest::mouseClick(surface(frame), Qt::LeftButton, {}, row_point(frame, a, 5, 5));
  // finish_flip takes a running flip to its end without waiting it out, so the next click meets
  // settled rows.
  frame->pane()->finish_flip();
  QTest::mouseClick(surface(frame), Qt::LeftButton, {}, row_point(frame, a, 5, 5));
  frame->pane()->finish_flip();
  EXPECT_FALSE(document.context.notifier.changed());
  EXPECT_GT(reading.history.count(), 0);
  testing::save_grab(*frame, QStringLiteral("outline_opened"));
}

TEST_F(OutlineViewTest, TheTriangleFlipsThroughItsFramesAndCollapsesOnlyWhenReleasedOnIt) {
  OutlineFrameClass* frame = open_outline(a);
  ASSERT_NE(frame, nullptr);
  OutlineClass* pane = frame->pane();
  // This point stays right through the whole test. A's row starts at 14 whether it is expanded or
  // collapsed, since only the rows below it move.
  const QPoint triangle = row_point(frame, a, 6, 7);

  QTest::mousePress(surface(frame), Qt::LeftButton, {}, triangle);
  EXPECT_EQ(pane->triangle_picture(a), "Arrowh");
  QTest::mouseRelease(surface(frame), Qt::LeftButton, {}, triangle);
  EXPECT_TRUE(pane->flipping());
  EXPECT_EQ(pane->triangle_picture(a), "Arrowh3");
  EXPECT_TRUE(pane->outline_layout().shown(a1));  // laid out when the flip ends
  // The wait runs the event loop, which lets the flip advance and finish on its own. Here
  // finish_flip would hide a flip that never ends.
  QTest::qWait(150);
  EXPECT_FALSE(pane->flipping());
  EXPECT_EQ(pane->triangle_picture(a), "Arrow2");
  EXPECT_EQ(rows(frame),
            "+ Untitled @0 h14\n"
            "  - A @14 h14\n"
            "  + B @28 h14\n"
            "    . B1 @42 h14\n"
            "  . C @56 h14\n");
  testing::save_grab(*frame, QStringLiteral("outline_collapsed"));

  // Pressed and released away from the triangle: nothing changes.
  QTest::mousePress(surface(frame), Qt::LeftButton, {}, triangle);
  // The move is built by hand so that it reports the left button as still held, which makes it
  // part of the press and not a plain hover.
  QMouseEvent away(QEvent::MouseMove, triangle + QPoint(60, 0), surface(frame)->mapToGlobal(triangle + QPoint(60, 0)),
                   Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(surface(frame), &away);
  EXPECT_EQ(pane->triangle_picture(a), "Arrow2");
  QTest::mouseRelease(surface(frame), Qt::LeftButton, {}, triangle + QPoint(60, 0));
  EXPECT_FALSE(pane->flipping());
  EXPECT_FALSE(pane->outline_layout().shown(a1));

  // Expanding shows its own frames; a click into the pane ends a flip at its last frame.
  QTest::mouseClick(surface(frame), Qt::LeftButton, {}, triangle);
  EXPECT_EQ(pane->triangle_picture(a), "Arrowh2");
  // This click lands while the flip is still at its first picture. It has to finish the flip, lay
  // out A's children and still do its own work of selecting the root.
  QTest::mouseClick(surface(frame), Qt::LeftButton, {}, row_point(frame, root(), 30, 5));
  EXPECT_FALSE(pane->flipping());
  EXPECT_TRUE(pane->outline_layout().shown(a1));
  EXPECT_EQ(frame->selected(), root());

  // The focus's own triangle only selects.
  QTest::mouseClick(surface(frame), Qt::LeftButton, {}, row_point(frame, root(), 6, 7));
  EXPECT_FALSE(pane->flipping());
  EXPECT_TRUE(pane->outline_layout().shown(a));
}

TEST_F(OutlineViewTest, DragsIndentOutdentAndPlaceRows) {
  // A case names its rows by pointer to member, not by id, because the ids are assigned again for
  // each case. The last four strings are the children expected after the drop and the cursor
  // expected just before it.
  struct Row {
    const char* name;
    int16_t OutlineViewTest::*dragged;
    int16_t OutlineViewTest::*target;
    QPoint press;  // from the dragged row's top left
    QPoint to;     // from the target row's top left
    const char* root_children;
    const char* a_children;
    const char* b_children;
    const char* cursor_part;
  };
  // Rows are 140 wide; a press 19 pixels into the title carries the image's left edge 5
  // pixels left of the pointer.
  const Row table[] = {
      {"indent", &OutlineViewTest::a2, &OutlineViewTest::a2, {19, 7}, {90, 7}, "A B C", "A1", "B1", "Right"},
      {"outdent", &OutlineViewTest::a1, &OutlineViewTest::a1, {19, 7}, {-16, 7}, "A A1 B C", "A2", "B1", "Left"},
      {"before", &OutlineViewTest::c_, &OutlineViewTest::b1, {19, 7}, {40, 2}, "A B", "A1 A2", "C B1", "Up"},
      {"after", &OutlineViewTest::c_, &OutlineViewTest::b1, {19, 7}, {40, 10}, "A B", "A1 A2", "B1 C", "Down"},
      {"inside", &OutlineViewTest::c_, &OutlineViewTest::a, {19, 7}, {110, 7}, "A B", "C A1 A2", "B1", "Right"},
      {"into itself", &OutlineViewTest::a, &OutlineViewTest::a1, {19, 7}, {110, 7}, "A B C", "A1 A2", "B1", ""},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    // Each drop changes the tree, so every case starts from a new one. Calling TearDown before
    // SetUp keeps the pairs balanced with the calls the test framework makes around the body.
    TearDown();
    SetUp();
    OutlineFrameClass* frame = open_outline(a);
    ASSERT_NE(frame, nullptr);
    const int16_t dragged = this->*row.dragged;
    const QPoint from = row_point(frame, dragged, row.press.x(), row.press.y());
    const QPoint to = row_point(frame, this->*row.target, row.to.x(), row.to.y());
    QTest::mousePress(surface(frame), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 6; ++i) {
      // Multiplying before dividing makes the sixth step land exactly on the target. For the
      // outdent case the way is -16 - 19 = -35 pixels, so the first step moves about 6 pixels left
      // and the last one the full 35.
      const QPoint at = from + (to - from) * i / 6;
      QMouseEvent move(QEvent::MouseMove, at, surface(frame)->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
      QCoreApplication::sendEvent(surface(frame), &move);
    }
    // The candidate is read while the button is still down, because the release carries out the
    // drop.
    const OutlineHit candidate = frame->pane()->drop_candidate();
    // The suffix is added only to a name that is not empty: "Right" becomes "RightCursor", while a
    // refused drop, such as A into its own child A1, expects an empty name.
    EXPECT_EQ(std::string(outline_drag_cursor(candidate.part)), std::string(row.cursor_part) + (*row.cursor_part ? "Cursor" : ""));
    testing::save_grab(*frame, QStringLiteral("outline_drag_%1").arg(QLatin1String(row.name)).replace(' ', '_'));
    QTest::mouseRelease(surface(frame), Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
    EXPECT_EQ(children(root()), row.root_children);
    EXPECT_EQ(children(a), row.a_children);
    EXPECT_EQ(children(b), row.b_children);
    EXPECT_EQ(document.spaces.check_invariants(), "");
    // A moved row must not vanish into a closed parent. In the indent case A2 goes under A1, which
    // had no children before, and still has to be shown.
    EXPECT_TRUE(frame->pane()->outline_layout().shown(dragged) || dragged == a);
  }
}

TEST_F(OutlineViewTest, BarCommandsAndKeysWalkTheTree) {
  OutlineFrameClass* frame = open_outline(a);
  ASSERT_NE(frame, nullptr);
  OutlineClass* pane = frame->pane();
  struct Step {
    int key;
    int16_t OutlineViewTest::*selected;
  };
  const Step steps[] = {
      {Qt::Key_Right, &OutlineViewTest::a1},  // first child
      {Qt::Key_Down, &OutlineViewTest::a2},   // next sibling
      {Qt::Key_Down, &OutlineViewTest::a2},   // none: nothing
      {Qt::Key_Up, &OutlineViewTest::a1},     // previous sibling
      {Qt::Key_Left, &OutlineViewTest::a},    // parent
  };
  for (const Step& step : steps) {
    QTest::keyClick(pane, static_cast<Qt::Key>(step.key));
    EXPECT_EQ(frame->selected(), this->*step.selected) << step.key;
    // All the spaces visited here have rows under the root, so walking among them leaves the focus
    // alone.
    EXPECT_EQ(frame->focus(), root());
  }
  // A space that is not shown becomes the focus.
  pane->focus_on(a1);
  EXPECT_EQ(frame->focus(), a);
  EXPECT_EQ(frame->window()->windowTitle(), "Outline: A");
  QTest::keyClick(pane, Qt::Key_Left);  // A: shown
  // With A as the focus there are rows only for A, A1 and A2. Moving to its sibling B therefore
  // makes B itself the focus, not the root above it.
  QTest::keyClick(pane, Qt::Key_Down);  // B: not shown under A
  EXPECT_EQ(frame->selected(), b);
  EXPECT_EQ(frame->focus(), b);
  // Back goes to A again and makes it shown.
  QTest::keyClick(pane, Qt::Key_Backspace);
  EXPECT_EQ(frame->selected(), a);
  EXPECT_TRUE(pane->outline_layout().shown(a));

  // "Show text": rows of spaces with text grow.
  const std::string words = "Out along the quay the boats lay keeled over in the mud.";
  // The record is a copy, so the document learns of the text only through put_space. The bytes are
  // written between lock and unlock, and the length is stored beside the handle. A handle of 0
  // means the allocation failed.
  WritingSpace record = document.spaces.record_at(a1);
  record.text = document.pool.allocate(static_cast<uint32_t>(words.size()));
  ASSERT_NE(record.text, 0u);
  std::copy(words.begin(), words.end(), document.pool.lock(record.text));
  document.pool.unlock(record.text);
  record.text_length = static_cast<int32_t>(words.size());
  document.spaces.put_space(a1, record);
  frame->show_text()->click();
  // The row with text is 84 high, six plain rows of 14, and 280 wide, twice the plain 140.
  EXPECT_EQ(pane->space_rect(a1).height(), 84);
  EXPECT_EQ(pane->space_rect(a1).width(), 280);
  testing::save_grab(*frame, QStringLiteral("outline_show_text"));
}

TEST_F(OutlineViewTest, DoubleClicksStatusTextAndReopeningFromItsRecord) {
  OutlineFrameClass* frame = open_outline(a);
  ASSERT_NE(frame, nullptr);
  OutlineClass* pane = frame->pane();
  double_click(surface(frame), row_point(frame, b1, 40, 7));
  EXPECT_EQ(host->text_windows, std::vector<int16_t>{b1});
  // On a triangle a double click toggles once: its first click did.
  double_click(surface(frame), row_point(frame, b, 6, 7));
  pane->finish_flip();
  EXPECT_FALSE(pane->outline_layout().shown(b1));
  // The count is still the one from B1, so a double click on a triangle opens no text window.
  EXPECT_EQ(host->text_windows.size(), 1u);
  // With Shift the space's parent becomes the focus.
  double_click(surface(frame), row_point(frame, a2, 40, 7), Qt::ShiftModifier);
  EXPECT_EQ(frame->focus(), a);
  EXPECT_EQ(frame->selected(), a2);

  QTest::mouseMove(surface(frame), row_point(frame, a1, 60, 7));
  EXPECT_EQ(host->status, "A1");
  // The focus is now A with three rows, which end at y 42. This point lies well below them, and
  // the status text must be cleared.
  QTest::mouseMove(surface(frame), QPoint(400, 300));
  EXPECT_EQ(host->status, "");

  WindowRecord record;
  frame->fill_window_record(record);
  const WritingSpace& shown = document.spaces.record_at(frame->shown_space());
  // The id and creator of the shown space are filled in here, as is the window's place and size.
  // Reopening finds the focus from this record, but the selection is not restored and comes back
  // as -1.
  record.space_id = shown.id;
  record.creator = shown.creator;
  record.left = 10;
  record.top = 10;
  record.width = 300;
  record.height = 200;
  EXPECT_EQ(record.view_type, static_cast<int16_t>(ViewType::Outline));
  auto* again = static_cast<OutlineFrameClass*>(reopen_structure_view(*host, record));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->focus(), a);
  EXPECT_EQ(again->selected(), -1);
  EXPECT_EQ(again->window()->size(), QSize(300, 200));
  EXPECT_TRUE(again->pane()->outline_layout().shown(a2));
}

TEST_F(OutlineViewTest, ExpandAllRestructuringAndCreation) {
  OutlineFrameClass* frame = open_outline(a);
  ASSERT_NE(frame, nullptr);
  OutlineClass* pane = frame->pane();
  pane->toggle(a);
  pane->toggle(b);  // ends A's flip at once
  pane->finish_flip();
  EXPECT_FALSE(pane->outline_layout().shown(b1));
  frame->command(c::kOutlineExpandAll);
  EXPECT_TRUE(pane->outline_layout().shown(a1));
  EXPECT_TRUE(pane->outline_layout().shown(b1));

  frame->set_selected(a);
  // With A selected, the first command moves the siblings after it, B and C, to the end of its
  // children. The second moves all of A's children out to stand right after A.
  frame->command(c::kOutlineRestructureFirst);
  EXPECT_EQ(children(root()), "A");
  EXPECT_EQ(children(a), "A1 A2 B C");
  frame->command(c::kOutlineRestructureSecond);
  EXPECT_EQ(children(root()), "A A1 A2 B C");
  frame->set_selected(root());
  // The root has no parent that could take its children, so the command must leave the tree as it
  // is.
  frame->command(c::kOutlineRestructureSecond);
  EXPECT_EQ(children(root()), "A A1 A2 B C");
  QCoreApplication::processEvents();
  // The rows are the root, A, A1, A2, B, B1 and C: B1 stayed under B through both moves.
  EXPECT_EQ(pane->outline_layout().rows().size(), 7u);

  // Create Child of the clicked space: expanded, selected, and the Title dialog asked.
  host->title_answers.push_back("New");
  // The create commands act on the clicked space, not on the selected one, which is the root at
  // this point. The child goes before B1 and the sibling right after B.
  pane->set_clicked_space(b);
  pane->OUTLINEPROC(c::kCreateChild);
  QCoreApplication::processEvents();
  EXPECT_EQ(children(b), "New B1");
  EXPECT_EQ(document.spaces.title_of(frame->selected()), "New");
  EXPECT_TRUE(pane->outline_layout().shown(frame->selected()));
  pane->set_clicked_space(b);
  pane->OUTLINEPROC(c::kCreateSibling);
  EXPECT_EQ(children(root()), "A A1 A2 B Untitled C");

  // The create tool makes a child of the row clicked.
  host->create_tool = true;
  QTest::mouseClick(surface(frame), Qt::LeftButton, {}, row_point(frame, c_, 40, 7));
  EXPECT_EQ(children(c_), "Untitled");
}

// The row's menu offers the roadmap of the row clicked, and choosing it opens that roadmap.
TEST_F(OutlineViewTest, TheRowsMenuOpensTheRoadmapOfTheClickedRow) {
  OutlineFrameClass* frame = open_outline(a);
  ASSERT_NE(frame, nullptr);
  // C is selected while B is clicked, so a menu that used the selection would open the wrong
  // roadmap.
  frame->set_selected(c_);
  bool offered = false;
  // The timer is set before the right press because the open menu runs its own event loop and
  // holds the test there. The lambda must end the menu on its normal paths: Return chooses the
  // action, and otherwise close is called, or the test would hang.
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->data().toInt() != c::kRoadmap) continue;
      offered = action->isEnabled();
      if (!offered) break;
      menu->setActiveAction(action);
      QTest::keyClick(menu, Qt::Key_Return);
      return;
    }
    menu->close();
  });
  const QPoint on_b = row_point(frame, b, 40, 7);
  QTest::mousePress(surface(frame), Qt::RightButton, {}, on_b);
  QTest::mouseRelease(surface(frame), Qt::RightButton, {}, on_b);
  QCoreApplication::processEvents();
  EXPECT_TRUE(offered);
  EXPECT_EQ(host->roadmaps, std::vector<int16_t>{b});
}

TEST_F(OutlineViewTest, ManyRowsScrollPastSixteenBitsAndLocate) {
  int16_t last = -1;
  // C is the root's last child, so the final space made here is the bottom row. The 3000 rows
  // alone take 42000 pixels, more than the 32767 a signed 16-bit position can hold.
  for (int k = 0; k < 3000; ++k) last = child("R" + std::to_string(k), c_);
  OutlineFrameClass* frame = open_outline(a);
  ASSERT_NE(frame, nullptr);
  OutlineClass* pane = frame->pane();
  EXPECT_GT(pane->verticalScrollBar()->maximum(), 3000 * 14 - 600);
  pane->go_to_space(last);
  const QRect row = pane->space_rect(last).translated(-pane->scroll_position());
  EXPECT_TRUE(pane->viewport()->rect().contains(row)) << row.top();
  EXPECT_EQ(pane->verticalScrollBar()->singleStep(), 14);
  // A page step is one row less than the viewport, so one row stays in view from page to page.
  EXPECT_EQ(pane->verticalScrollBar()->pageStep(), pane->viewport()->height() - 14);
}

TEST_F(OutlineViewTest, PrintsPagesWithBulletsAndPageBreaks) {
  if (!testing::pdf_tools_present()) GTEST_SKIP() << "pdfinfo and pdftotext are not installed";
  for (int k = 1; k <= 100; ++k) {
    char title[8];
    // The fixed width keeps titles distinct in a text search: "S031" is not part of any other
    // title here.
    std::snprintf(title, sizeof title, "S%03d", k);
    child(title, c_);
  }
  OutlineFrameClass* frame = open_outline(a);
  ASSERT_NE(frame, nullptr);
  QTemporaryDir directory;
  struct Case {
    const char* name;
    std::set<int> wanted;
    int pages;
    const char* first_title;  // on the first printed page
    const char* not_there;
  };
  // 300 dots an inch, printable from half an inch: the page area runs from 180 to 612 points
  // (page 1 starts at 72): 38 rows on page 1 (the root, A, A1, A2, B, B1, C, S001..S031),
  // then 30 a page.
  const Case cases[] = {
      {"all", {}, 4, "Untitled", nullptr},
      {"second", {2}, 1, "S032", "S031"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testing::PdfWork work;
    work.wanted = k.wanted;
    const QString path = directory.filePath(QString::fromLatin1(k.name) + ".pdf");
    // The lambda refers to path and work of this pass, so it is set again for every case and must
    // not be called once the pass is over.
    host->make_printer = [&] { return std::make_unique<testing::PdfPrintPage>(path, work); };
    frame->command(c::kPrint);
    EXPECT_EQ(work.title, "Quillmarch");
    EXPECT_TRUE(work.document_ended);
    EXPECT_EQ(testing::pdf_page_count(path), k.pages);
    std::optional<QStringList> texts = testing::pdf_page_texts(path);
    ASSERT_TRUE(texts.has_value());
    ASSERT_FALSE(texts->isEmpty());
    EXPECT_TRUE(texts->first().contains(QLatin1String(k.first_title))) << texts->first().toStdString();
    if (k.not_there) {
      EXPECT_FALSE(texts->first().contains(QLatin1String(k.not_there)));
    }
#ifdef QM_GRAB_DIR
    // Kept beside the grabbed pictures for a person to look at.
    QDir().mkpath(QStringLiteral(QM_GRAB_DIR));
    // QFile::copy does not overwrite, so a file kept from an earlier run has to be removed first.
    QFile::remove(QStringLiteral(QM_GRAB_DIR "/outline_print_%1.pdf").arg(QLatin1String(k.name)));
    QFile::copy(path, QStringLiteral(QM_GRAB_DIR "/outline_print_%1.pdf").arg(QLatin1String(k.name)));
#endif
  }
  // No alert may come from the successful prints. The check also lets the count of 1 below stand
  // for the failing print alone.
  EXPECT_TRUE(services.alerts.empty());

  testing::PdfWork failing;
  failing.document_fails = true;
  host->make_printer = [&] { return std::make_unique<testing::PdfPrintPage>(directory.filePath("x.pdf"), failing); };
  frame->command(c::kPrint);
  ASSERT_EQ(services.alerts.size(), 1u);
  EXPECT_EQ(services.alerts[0].title, "Print");
}

}  // namespace
}  // namespace qm

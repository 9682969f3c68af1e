// The chart view in an offscreen workspace: opening on generated documents and from a window
// record, the arrow keys, dragging a box onto each drop zone, a right release during a drag,
// focusing and creating, the 32-bit ranges, and printing to PDF over several pages.
#include "views/ui/map_view_fixture.h"

#include <QComboBox>
#include <QApplication>
#include <map>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include "commands/command_numbers.h"
#include "store/document_generator.h"
#include "support/bare_tree.h"
#include "support/pdf_print_page.h"
#include "views/ui/chart_view.h"

namespace qm {
namespace {

namespace c = commands;

// Fixture for chart tests: a test builds spaces with child() or generate(), opens a chart with
// open_chart(), then aims mouse events at the pane's viewport. Mouse positions have to be in
// viewport coordinates, so centre_of() does the conversion from the chart's own coordinates.
// Spaces are passed around as int16_t indexes into the document's store, which a deletion can
// renumber.
class ChartViewTest : public MapViewTest {
 protected:
  // Appends after the parent's existing children, so sibling order in the tests is creation order.
  // The expected lists such as "A B C" rest on that.
  int16_t child(const std::string& title, int16_t parent) {
    return make_space(document, title, {PlaceKind::LastChild, parent});
  }
  void generate(int spaces, GeneratorShape shape = GeneratorShape::Tree) {
    ASSERT_TRUE(generate_document(document, testing::bare_tree(spaces, shape)));
  }
  // Goes through open_chart_view() as the program would. A null result survives the cast, which is
  // why callers assert on the frame first. Events are pumped before returning so that pending
  // resizes and layouts are done when a test measures boxes.
  ChartFrameClass* open_chart(int16_t space, std::optional<QRect> rect = QRect(0, 0, 800, 600)) {
    ViewOpening opening;
    opening.space = space;
    opening.rect = rect;
    auto* frame = static_cast<ChartFrameClass*>(open_chart_view(*host, opening));
    QCoreApplication::processEvents();
    return frame;
  }
  static QWidget* surface(ChartFrameClass* frame) { return frame->pane()->viewport(); }
  // space_rect() is in chart coordinates, so the scroll position is taken off to get a viewport
  // point. The result goes stale as soon as the pane scrolls or lays out again; call this again
  // after either. The offset picks a drop zone within the box.
  static QPoint centre_of(ChartFrameClass* frame, int16_t space, QPoint offset = {0, 0}) {
    return frame->pane()->space_rect(space).center() + offset - frame->pane()->scroll_position();
  }
  static void move_to(QWidget* widget, QPoint at) {
    // A move has no button of its own, hence NoButton, but it reports the left one as held, which
    // a drag needs. sendEvent() delivers it before returning, so the pane's state can be checked
    // on the next line.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(widget, &move);
  }
  static void drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 6; ++i) move_to(widget, from + (to - from) * i / 6);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
  }
};

TEST_F(ChartViewTest, OpeningFocusesOnTheParentAndNeverChangesTheDocument) {
  generate(200);
  // Generating the document may leave the changed flag set. Clearing it here makes the later check
  // speak for the chart alone.
  document.context.notifier.clear_changed();
  const int16_t space = 20;  // in space 2, itself in the root
  // Opening on a space puts the focus on its parent and selects the space itself: asking for 20
  // gives focus 2 and selection 20.
  ChartFrameClass* frame = open_chart(space);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->objectName(), "ChartFrameClass");
  EXPECT_EQ(frame->pane()->objectName(), "ChartClass");
  EXPECT_EQ(frame->view_kind(), ViewKind::kChart);
  EXPECT_EQ(frame->focus(), 2);
  EXPECT_EQ(frame->selected(), space);
  EXPECT_EQ(frame->window()->windowTitle().toStdString(), "Chart: " + document.spaces.title_of(int16_t(2)));
  EXPECT_EQ(frame->bar()->size_list()->currentText(), "Normal");
  EXPECT_EQ(frame->bar()->objectName(), "CHARTBAR");
  EXPECT_TRUE(frame->pane()->chart_layout().shown(space));
  // The selected space was located: its box is wholly in the pane.
  const QRect box = frame->pane()->space_rect(space).translated(-frame->pane()->scroll_position());
  // The box must fit whole, not merely overlap, so a chart that scrolled just far enough to show
  // an edge of it fails here.
  EXPECT_TRUE(surface(frame)->rect().contains(box)) << box.x() << "," << box.y();
  // Scrolling and resizing lay the chart out again, and still nothing in the document changes.
  frame->pane()->verticalScrollBar()->setValue(frame->pane()->verticalScrollBar()->maximum());
  frame->window()->resize(500, 400);
  QCoreApplication::processEvents();
  EXPECT_FALSE(document.context.notifier.changed());
  // The open view is entered in the registry exactly once; a count of 2 would mean that opening or
  // laying out again had registered it twice.
  EXPECT_EQ(std::count(document.spaces.view_registry().begin(), document.spaces.view_registry().end(),
                       frame->registry_key()),
            1);
  testing::save_grab(*frame->window(), QStringLiteral("chart_open_generated"));
}

TEST_F(ChartViewTest, PlacementTakesARememberedRectangleOnlyWhenUsable) {
  // Each row gives the rectangle handed to the opening and the size expected of the window. 480 x
  // 420 is the size used when the rectangle is refused, either because remembering is off or
  // because 60 x 60 is too small.
  struct Row {
    const char* name;
    bool remember;
    QRect given;
    QSize size;
  };
  const Row rows[] = {
      {"remembered", true, QRect(10, 20, 500, 300), QSize(500, 300)},
      {"not remembered", false, QRect(10, 20, 500, 300), QSize(480, 420)},
      {"too small", true, QRect(10, 20, 60, 60), QSize(480, 420)},
      {"negative corner kept whole", true, QRect(-40, -10, 300, 200), QSize(300, 200)},
  };
  for (const Row& row : rows) {
    // The preference has to be set before the chart opens, because placement is settled during
    // opening and the size is checked straight afterwards.
    preferences.remember_windows = row.remember;
    ChartFrameClass* frame = open_chart(root(), row.given);
    ASSERT_NE(frame, nullptr) << row.name;
    EXPECT_EQ(frame->window()->size(), row.size) << row.name;
    // For the corner (-40, -10) the window keeps its 300 x 200 size and is moved, not cut down, so
    // that its top left corner is inside the workspace.
    EXPECT_GE(frame->window()->x(), 0) << row.name;
    EXPECT_GE(frame->window()->y(), 0) << row.name;
    frame->window()->close();
  }
}

TEST_F(ChartViewTest, AWindowRecordReopensTheChartOnItsFocus) {
  generate(100);
  ChartFrameClass* frame = open_chart(12);
  ASSERT_NE(frame, nullptr);
  // Puts the scroll bar at a known end of its range, so that the record has a definite position to
  // carry and the reopened chart one to restore.
  frame->pane()->verticalScrollBar()->setValue(frame->pane()->verticalScrollBar()->minimum());
  WindowRecord record;
  // The record names the focus, not the selected space. An ordinary opening would move up to the
  // parent, but reopening has to land on the recorded space itself, as the comparison of the two
  // focuses shows.
  const WritingSpace& focus = document.spaces.record_at(frame->focus());
  record.space_id = focus.id;
  record.creator = focus.creator;
  record.left = 30;
  record.top = 40;
  record.width = 600;
  record.height = 450;
  // The identity and rectangle are filled in by the caller; this call adds the window class, the
  // view type and the scroll position checked below.
  frame->fill_window_record(record);
  EXPECT_EQ(record.window_class, kWindowClassView);
  EXPECT_EQ(record.view_type, static_cast<int16_t>(ViewType::Chart));
  EXPECT_EQ(record.vertical_scroll, frame->pane()->verticalScrollBar()->minimum());
  // Counted before reopening, because restoring a window must not add a visit to the reading
  // history.
  const int visits = reading.history.count();
  ViewFrame* again = reopen_structure_view(*host, record);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->view_kind(), ViewKind::kChart);
  EXPECT_EQ(again->focus(), frame->focus());
  EXPECT_EQ(again->window()->geometry(), QRect(30, 40, 600, 450));
  EXPECT_EQ(again->view_pane()->scroll_position().y(), record.vertical_scroll);
  EXPECT_EQ(reading.history.count(), visits);
  // A record of a space that is gone opens nothing.
  record.space_id = 0xDEAD;
  EXPECT_EQ(reopen_structure_view(*host, record), nullptr);
}

TEST_F(ChartViewTest, TwoChartsKeepTheirOwnLayouts) {
  generate(300);
  ChartFrameClass* large = open_chart(1);
  ASSERT_NE(large, nullptr);
  large->pane()->choose_size(3);
  // A text copy of the layout, taken after the size is chosen and before the second chart exists.
  // If the two charts shared layout state, opening or resizing the second would make the later
  // dump differ.
  const std::string before = large->pane()->chart_layout().dump();
  ChartFrameClass* tiny = open_chart(30);
  ASSERT_NE(tiny, nullptr);
  tiny->pane()->choose_size(0);
  EXPECT_EQ(large->pane()->chart_layout().dump(), before);
  // Shows that the dump does tell layouts apart; without this the equality above could hold for a
  // dump that ignored the differences.
  EXPECT_NE(tiny->pane()->chart_layout().dump(), before);
  EXPECT_EQ(large->size_code(), 3);
  EXPECT_EQ(tiny->size_code(), 0);
}

TEST_F(ChartViewTest, ArrowKeysWalkTheTree) {
  const int16_t a = child("A", root());
  const int16_t b = child("B", root());
  const int16_t a1 = child("A1", a);
  struct Row {
    const char* name;
    Qt::Key key;
    // The focus and selection expected after the key. The focus stays on the root throughout the
    // table because each space reached is already in the root's chart.
    int16_t focus, selected;
  };
  // Rows run one after another from A selected in the root's chart.
  const Row rows[] = {
      {"right: first child", Qt::Key_Right, root(), a1},
      {"down without a next sibling stays", Qt::Key_Down, root(), a1},
      {"left: the parent", Qt::Key_Left, root(), a},
      {"down: next sibling", Qt::Key_Down, root(), b},
      {"up: previous sibling", Qt::Key_Up, root(), a},
      {"left: the root", Qt::Key_Left, root(), root()},
      {"left on the root selects it again", Qt::Key_Left, root(), root()},
  };
  // Opening on A gives focus root and selection A, the state the first row starts from. Reordering
  // the rows would break them, since each starts where the one before ended.
  ChartFrameClass* frame = open_chart(a);
  ASSERT_NE(frame, nullptr);
  for (const Row& row : rows) {
    QTest::keyClick(frame->pane(), row.key);
    EXPECT_EQ(frame->focus(), row.focus) << row.name;
    EXPECT_EQ(frame->selected(), row.selected) << row.name;
  }
  // Left on a selected focus widens the focus first.
  frame->pane()->focus_on(a);
  ASSERT_EQ(frame->focus(), a);
  QTest::keyClick(frame->pane(), Qt::Key_Left);
  EXPECT_EQ(frame->focus(), root());
  EXPECT_EQ(frame->selected(), root());
  EXPECT_EQ(frame->window()->windowTitle(), "Chart: Untitled");
}

TEST_F(ChartViewTest, DroppingOnEachZoneMovesTheSpace) {
  // A row describes one drag and the child lists expected afterwards. An empty target stands for
  // the chart's background, and -3 or 3 pixels from the centre is enough to choose the upper or
  // lower half of a 13-pixel box.
  struct Row {
    const char* name;
    const char* dragged;
    const char* target;
    QPoint offset;  // from the target's centre
    bool takes;  // the target is the drop candidate while dragging
    const char* root_children;
    const char* target_children;
  };
  // "Normal" boxes are 110 x 13: the right quarter begins 27 pixels right of the centre.
  const Row rows[] = {
      {"right quarter: first child", "C", "A", {35, 0}, true, "A B", "C A1"},
      {"upper left: previous sibling", "C", "A", {-20, -3}, true, "C A B", "A1"},
      {"lower left: next sibling", "C", "A", {-20, 3}, true, "A C B", "A1"},
      {"onto its own descendant", "A", "A1", {0, 0}, false, "A B C", "X"},
      {"onto the background", "C", "", {0, 0}, false, "A B C", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A move restructures the tree, so each row starts from a new document with the same five
    // spaces. The indexes are collected again because those of the previous document no longer
    // apply.
    document.make_new();
    std::map<std::string, int16_t> space;
    space["A"] = child("A", root());
    space["B"] = child("B", root());
    space["C"] = child("C", root());
    space["A1"] = child("A1", space["A"]);
    space["X"] = child("X", space["A1"]);
    ChartFrameClass* frame = open_chart(root());
    ASSERT_NE(frame, nullptr);
    const int16_t dragged = space[row.dragged];
    // The background has no box to aim at, so a fixed point clear of the boxes is used instead.
    const QPoint to = *row.target ? centre_of(frame, space[row.target], row.offset) : QPoint(700, 30);
    QTest::mousePress(surface(frame), Qt::LeftButton, {}, centre_of(frame, dragged));
    // The box is dragged in six steps, as a pointer would move, not in one jump. The last step
    // works out to exactly the target point: from + (to - from) * 6 / 6.
    for (int i = 1; i <= 6; ++i) move_to(surface(frame), centre_of(frame, dragged) + (to - centre_of(frame, dragged)) * i / 6);
    // Checked while the button is still down, because the release ends the drag. A space cannot go
    // beneath its own descendant, so dragging A over A1 gives -1, as the background does.
    EXPECT_EQ(frame->pane()->drop_candidate(), row.takes ? space[row.target] : int16_t(-1));
    if (row.takes) {
      testing::save_grab(*frame, QStringLiteral("chart_drag_%1").arg(row.offset.x() > 0 ? "child" : row.offset.y() < 0 ? "before" : "after"));
    }
    QTest::mouseRelease(surface(frame), Qt::LeftButton, {}, to);
    EXPECT_EQ(children(root()), row.root_children);
    // The test on the name also keeps the map clean: looking up "" with operator[] would insert an
    // entry with index 0 and check the wrong space.
    if (*row.target) {
      EXPECT_EQ(children(space[row.target]), row.target_children);
    }
    // The dragged space stays selected whether or not the drop moved it, and its index is still
    // good, because moving a space changes its place in the tree and not its number.
    EXPECT_EQ(frame->selected(), dragged);
    EXPECT_EQ(frame->pane()->drag_state(), ChartDrag::None);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The charts hold indexes into the document, so they are closed before the next row replaces
    // it.
    area->closeAllSubWindows();
  }
}

TEST_F(ChartViewTest, ARightReleaseDuringADragEndsTheWholeDrag) {
  const int16_t a = child("A", root());
  const int16_t b = child("B", root());
  ChartFrameClass* frame = open_chart(root());
  ASSERT_NE(frame, nullptr);
  const QPoint from = centre_of(frame, b);
  const QPoint onto = centre_of(frame, a, {35, 0});
  QTest::mousePress(surface(frame), Qt::LeftButton, {}, from);
  move_to(surface(frame), (from + onto) / 2);
  move_to(surface(frame), onto);
  // These two assertions make sure a drag with a live target is under way. Without them the None
  // and -1 expected after the right release could pass on a drag that had never begun.
  ASSERT_EQ(frame->pane()->drag_state(), ChartDrag::Pressed);
  ASSERT_EQ(frame->pane()->drop_candidate(), a);
  QTest::mousePress(surface(frame), Qt::RightButton, {}, onto);
  QTest::mouseRelease(surface(frame), Qt::RightButton, {}, onto);
  EXPECT_EQ(frame->pane()->drag_state(), ChartDrag::None);
  EXPECT_EQ(frame->pane()->pressed_space(), -1);
  EXPECT_EQ(frame->pane()->drop_candidate(), -1);
  // A grab left behind would keep sending the mouse to this pane, so other widgets would stop
  // getting clicks.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  // The left release that follows drops nothing.
  QTest::mouseRelease(surface(frame), Qt::LeftButton, {}, onto);
  // Had the left release still dropped B on the right quarter of A, B would now be A's child and
  // the root would list just "A".
  EXPECT_EQ(children(root()), "A B");
  testing::save_grab(*frame, QStringLiteral("chart_after_right_release"));
}

TEST_F(ChartViewTest, ADragPastTheEdgeScrollsAndTheStatusBarNamesTheBox) {
  generate(200, GeneratorShape::Flat);
  ChartFrameClass* frame = open_chart(root());
  ASSERT_NE(frame, nullptr);
  const int16_t first = document.spaces.node_at(root()).first_child;
  // Starts from zero so that the position after one scrolling step equals the step itself.
  frame->pane()->verticalScrollBar()->setValue(0);
  const QPoint from = centre_of(frame, root());
  // No press comes before these two moves, so they act as hovering: over a box the status bar
  // takes its title, over the background it is emptied.
  move_to(surface(frame), from);
  EXPECT_EQ(host->status.toStdString(), document.spaces.title_of(root()));
  move_to(surface(frame), QPoint(700, 5));
  EXPECT_EQ(host->status, "");
  const int height = surface(frame)->height();
  QTest::mousePress(surface(frame), Qt::LeftButton, {}, centre_of(frame, first));
  const QPoint below(300, height + 5);
  move_to(surface(frame), below);
  // Five pixels beyond the bottom edge scroll the chart by a third of the viewport's height, in
  // whole pixels: a height of 560 would give 186. The move above the top edge then takes the same
  // step back to 0.
  EXPECT_EQ(frame->pane()->scroll_position().y(), height / 3);
  move_to(surface(frame), QPoint(300, -5));
  EXPECT_EQ(frame->pane()->scroll_position().y(), 0);
  QTest::mouseRelease(surface(frame), Qt::LeftButton, {}, QPoint(300, -5));
  // The drag ended outside the viewport, so the first child keeps its place.
  EXPECT_EQ(document.spaces.node_at(root()).first_child, first);
}

TEST_F(ChartViewTest, TheContextMenuOfABoxActsOnIt) {
  const int16_t a = child("A", root());
  const int16_t a1 = child("A1", a);
  ChartFrameClass* frame = open_chart(a);
  ASSERT_NE(frame, nullptr);
  {
    // The answer has to be in place before the click that brings up the menu. The block limits it
    // to this one menu, and the next click gets its own.
    MenuAnswers answers({QStringLiteral("Focus")});
    QTest::mousePress(surface(frame), Qt::RightButton, {}, centre_of(frame, a));
    QTest::mouseRelease(surface(frame), Qt::RightButton, {}, centre_of(frame, a));
    ASSERT_EQ(answers.shown(), std::vector<QString>{"Open|Focus|Rename|Links|Roadmap|Create Sibling|Create Child"});
  }
  // The chart opened with the root as focus and A selected, so the change of focus to A comes from
  // the menu entry.
  EXPECT_EQ(frame->focus(), a);
  EXPECT_EQ(frame->selected(), a);
  {
    MenuAnswers answers({QStringLiteral("Open")});
    QTest::mousePress(surface(frame), Qt::RightButton, {}, centre_of(frame, a1));
    QTest::mouseRelease(surface(frame), Qt::RightButton, {}, centre_of(frame, a1));
  }
  // Exactly one window, for A1: the entry acts on the box that was clicked, not on A, which was
  // selected when the menu opened.
  EXPECT_EQ(host->text_windows, std::vector<int16_t>{a1});
  // The root and the background offer none: the press passes without a menu.
  frame->pane()->focus_on(root());
  QTest::mousePress(surface(frame), Qt::RightButton, {}, centre_of(frame, root()));
  QTest::mousePress(surface(frame), Qt::RightButton, {}, QPoint(700, 20));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ChartViewTest, TheLinkToolLinksTheSelectedSpaceToTheBoxUnderTheRelease) {
  struct Row {
    const char* name;
    bool ok;
    bool onto_map;  // released over a map view beside the chart
    int links;
  };
  const Row rows[] = {
      {"ok", true, false, 1},
      {"cancel", false, false, 0},
      {"onto a map", true, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    document.make_new();
    const int16_t quay = child("Quay", root());
    const int16_t tower = child("Tower", root());
    MapFrameClass* map = nullptr;
    if (row.onto_map) {
      // Placed from x = 500, to the right of the chart's 480 pixels, so that the two views do not
      // overlap and the release point belongs to just one of them.
      map = open_map_view(*host, quay, QRect(500, 0, 480, 420));
      ASSERT_NE(map, nullptr);
      map->activated();
    }
    ChartFrameClass* frame = open_chart(quay, QRect(0, 0, 480, 420));
    ASSERT_NE(frame, nullptr);
    // The host's counter runs on across the rows, so it is reset to let each row expect exactly
    // one release of the tool.
    host->link_tool_releases = 0;
    frame->command(c::kLinkTool);
    ASSERT_TRUE(frame->pane()->drawing_link());
    // The destination is found in global coordinates, then turned into the chart's own. The
    // release is sent to the chart even when the point lies over the map, since the chart is the
    // view drawing the link; the position may then be outside its viewport.
    const QPoint global = row.onto_map ? map->pane()->viewport()->mapToGlobal(map->pane()->box_rect(tower).center() -
                                                                              map->pane()->scroll_position())
                                       : surface(frame)->mapToGlobal(centre_of(frame, tower));
    const QPoint at = surface(frame)->mapFromGlobal(global);
    // Arranged before the release, because the release is what brings up the link editor.
    answer_link_editor(QStringLiteral("Walk"), row.ok);
    QTest::mouseRelease(surface(frame), Qt::LeftButton, {}, at);
    EXPECT_FALSE(frame->pane()->drawing_link());
    // The tool is given up once whether the editor was accepted or cancelled.
    EXPECT_EQ(host->link_tool_releases, 1);
    ASSERT_EQ(document.links.count(), row.links);
    if (row.links) {
      LinkRecord record;
      ASSERT_EQ(document.links.read(0, &record, nullptr, nullptr), LinkReadStatus::Done);
      // A link refers to its ends by identity, so both are turned back into indexes before they
      // are compared.
      EXPECT_EQ(document.spaces.index_of(record.source()), quay);
      EXPECT_EQ(document.spaces.index_of(record.destination()), tower);
    }
    // The view that took the drop selects the destination, whatever the editor said.
    EXPECT_EQ(row.onto_map ? map->selected() : frame->selected(), tower);
    area->closeAllSubWindows();
  }
}

TEST_F(ChartViewTest, DoubleClicksFocusWithShiftElseOpenATextWindow) {
  const int16_t a = child("A", root());
  const int16_t a1 = child("A1", a);
  ChartFrameClass* frame = open_chart(a);
  ASSERT_NE(frame, nullptr);
  QTest::mouseDClick(surface(frame), Qt::LeftButton, {}, centre_of(frame, a1));
  EXPECT_EQ(host->text_windows, std::vector<int16_t>{a1});
  // With Shift the same gesture narrows the chart to A, and the root above it is no longer laid
  // out, as the last check confirms.
  QTest::mouseDClick(surface(frame), Qt::LeftButton, Qt::ShiftModifier, centre_of(frame, a));
  EXPECT_EQ(frame->focus(), a);
  EXPECT_EQ(frame->selected(), a);
  EXPECT_EQ(frame->window()->windowTitle(), "Chart: A");
  EXPECT_FALSE(frame->pane()->chart_layout().shown(root()));
}

TEST_F(ChartViewTest, CreatingChildrenAndSiblingsAsksForTheTitle) {
  const int16_t a = child("A", root());
  child("B", root());
  ChartFrameClass* frame = open_chart(a);
  ASSERT_NE(frame, nullptr);
  // The rows build on one another. New children go in front of the old ones, giving "Dune Cove",
  // while a sibling goes directly after the space it was asked for, giving "A Eddy B".
  struct Row {
    const char* name;
    int command;  // 0: a click with the create tool
    const char* title;
    const char* root_children;
    const char* a_children;
  };
  const Row rows[] = {
      {"create tool on a box", 0, "Cove", "A B", "Cove"},
      {"create child", c::kCreateChild, "Dune", "A B", "Dune Cove"},
      {"create sibling", c::kCreateSibling, "Eddy", "A Eddy B", "Dune Cove"},
  };
  for (const Row& row : rows) {
    host->title_answers = {std::string(row.title)};
    // Emptied for each row, so that the single "Untitled" expected below is the one request this
    // row made.
    host->titles_asked.clear();
    if (row.command == 0) {
      host->create_tool = true;
      QTest::mouseClick(surface(frame), Qt::LeftButton, {}, centre_of(frame, a));
      host->create_tool = false;
    } else {
      // The create commands work on the clicked space. By now the selection has moved to the space
      // created in the row before, so A has to be named again here.
      frame->pane()->set_clicked_space(a);
      frame->command(row.command);
    }
    EXPECT_EQ(host->titles_asked, std::vector<std::string>{"Untitled"}) << row.name;
    EXPECT_EQ(children(root()), row.root_children) << row.name;
    EXPECT_EQ(children(a), row.a_children) << row.name;
    EXPECT_EQ(document.spaces.title_of(frame->selected()), row.title) << row.name;
    EXPECT_TRUE(frame->pane()->chart_layout().shown(frame->selected())) << row.name;
  }
}

TEST_F(ChartViewTest, RestructuringCommandsOfTheFrame) {
  const int16_t a = child("A", root());
  child("B", root());
  child("C", root());
  ChartFrameClass* frame = open_chart(a);
  ASSERT_NE(frame, nullptr);
  // With A selected, its siblings B and C become its children in the same order. The second
  // command undoes this, lifting A's children back to follow it.
  frame->command(c::kChartRestructureFirst);
  EXPECT_EQ(children(root()), "A");
  EXPECT_EQ(children(a), "B C");
  // The last child being in the layout shows that the chart was laid out again after the change.
  EXPECT_TRUE(frame->pane()->chart_layout().shown(document.spaces.children(a).back()));
  frame->command(c::kChartRestructureSecond);
  EXPECT_EQ(children(root()), "A B C");
  EXPECT_EQ(children(a), "");
}

// The frame keeps indexes: after a deletion they take their new numbers, so the chart still
// shows and selects the same spaces (and never a space past the end of the store).
TEST_F(ChartViewTest, ADeletionElsewhereRenumbersTheFocusAndSelection) {
  const int16_t a = child("A", root());
  const int16_t b = child("B", root());
  const int16_t b1 = child("B1", b);
  const int16_t b2 = child("B2", b);
  ChartFrameClass* frame = open_chart(b2);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->focus(), b);
  // The clicked space is a third stored index beside the focus and the selection, and must be
  // renumbered with them.
  frame->pane()->set_clicked_space(b1);
  const DeleteResult result = delete_space(document, a, false);
  ASSERT_TRUE(result.done);
  // The deletion reports how the indexes moved, and the frame is told here by hand. The local b,
  // b1 and b2 still hold the old numbers, so the checks below compare titles.
  frame->renumber_after_delete(result.renumbering);
  EXPECT_EQ(document.spaces.title_of(frame->focus()), "B");
  EXPECT_EQ(document.spaces.title_of(frame->selected()), "B2");
  EXPECT_EQ(document.spaces.title_of(frame->pane()->clicked_space()), "B1");
  EXPECT_EQ(frame->window()->windowTitle(), "Chart: B");
  EXPECT_TRUE(frame->pane()->chart_layout().shown(frame->selected()));
  // B, B1 and B2. The deleted A is not in this chart, so the count stays at three.
  EXPECT_EQ(frame->pane()->chart_layout().order().size(), 3u);
  // repaint() draws at once, so an index left unchanged would be used here, inside the test.
  frame->pane()->viewport()->repaint();
  testing::save_grab(*frame, QStringLiteral("chart_after_delete"));
}

TEST_F(ChartViewTest, LocatingASpaceOutsideTheChartMakesItTheFocus) {
  const int16_t a = child("A", root());
  const int16_t b = child("B", root());
  const int16_t b1 = child("B1", b);
  ChartFrameClass* frame = open_chart(child("A1", a));
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->focus(), a);
  // B1 is in another branch from the focus A. Going to it makes B1 itself the focus, whereas
  // opening a chart on it would have chosen its parent B.
  frame->pane()->go_to_space(b1);
  EXPECT_EQ(frame->focus(), b1);
  EXPECT_EQ(frame->selected(), b1);
  EXPECT_EQ(frame->window()->windowTitle(), "Chart: B1");
}

// 3,000 leaves at "Large" need a half range of 30,000 pixels; the last box can be scrolled to.
TEST_F(ChartViewTest, ThreeThousandLeavesAtLargeScrollToTheLastBox) {
  // One root and 3,000 leaves.
  generate(3001, GeneratorShape::Flat);
  ChartFrameClass* frame = open_chart(root());
  ASSERT_NE(frame, nullptr);
  // The scroll range depends on the box size, so the size is chosen before the maximum is read.
  frame->pane()->choose_size(3);
  EXPECT_EQ(frame->pane()->verticalScrollBar()->maximum(), 30000);
  const int16_t last = document.spaces.last_child(root());
  frame->pane()->go_to_space(last);
  const QRect box = frame->pane()->space_rect(last).translated(-frame->pane()->scroll_position());
  // Makes sure the pane really travelled far down the range, so the check that follows is made at
  // a large coordinate.
  EXPECT_GT(frame->pane()->scroll_position().y(), 16384);
  EXPECT_TRUE(surface(frame)->rect().contains(box)) << box.y();
  testing::save_grab(*frame, QStringLiteral("chart_last_of_3000_large"));
}

TEST_F(ChartViewTest, LocateAnimatesWithUseAnimationOn) {
  generate(400, GeneratorShape::Flat);
  preferences.animation = true;
  ChartFrameClass* frame = open_chart(root());
  ASSERT_NE(frame, nullptr);
  // Settles whatever movement opening may have begun, so that the animation seen next belongs to
  // go_to_space().
  frame->pane()->finish_animation();
  const int16_t last = document.spaces.last_child(root());
  frame->pane()->go_to_space(last);
  EXPECT_TRUE(frame->pane()->animating());
  // Frames come on the animator's timer until the last one.
  for (int i = 0; i < 400 && frame->pane()->animating(); ++i) QTest::qWait(5);
  EXPECT_FALSE(frame->pane()->animating());
  const QRect box = frame->pane()->space_rect(last).translated(-frame->pane()->scroll_position());
  EXPECT_TRUE(surface(frame)->rect().contains(box));
}

TEST_F(ChartViewTest, SizesDrawTitlesByTheirRules) {
  const int16_t a = child("Harbour", root());
  child("Lighthouse", a);
  child("Quay", root());
  ChartFrameClass* frame = open_chart(a);
  ASSERT_NE(frame, nullptr);
  for (int size = 0; size < 4; ++size) {
    frame->pane()->choose_size(size);
    // Lets the new size reach the widgets before the picture is taken.
    QCoreApplication::processEvents();
    testing::save_grab(*frame, QStringLiteral("chart_size_%1").arg(QString::fromLatin1(kChartSizeNames[size].data())));
  }
  // The loop ends on code 3, and the frame and the bar's list must agree on it.
  EXPECT_EQ(frame->size_code(), 3);
  EXPECT_EQ(frame->bar()->size_list()->currentText(), "Large");
}

// Adds printing to a PDF file in a temporary directory. The host's make_printer hands out a page
// that writes to path and notes in work what happened to the job; tests set fields of work before
// printing to choose pages or force a failure, and read it afterwards.
class ChartPrintTest : public ChartViewTest {
 protected:
  QTemporaryDir directory;
  testing::PdfWork work;
  QString path;
  void SetUp() override {
    // The base set-up comes first because host is used below. Skipping here also keeps the test
    // body from running, so the print tests need no check of their own.
    ChartViewTest::SetUp();
    if (!testing::pdf_tools_present()) GTEST_SKIP() << "poppler's pdfinfo and pdftotext are not installed";
    path = directory.filePath("chart.pdf");
    // The lambda makes a new page for each job. It reads path and work through this, which is
    // sound because the fixture outlives the printing, and a later job writes over the same file.
    host->make_printer = [this] { return std::make_unique<testing::PdfPrintPage>(path, work); };
  }
  // The titles "Space 001" ... as children of the root.
  void make_children(int count) {
    // Padding to three digits keeps one title from being part of another: "Space 1" would also be
    // found in "Space 10", and the searches for titles on pages would go wrong.
    for (int i = 1; i <= count; ++i) child(QStringLiteral("Space %1").arg(i, 3, 10, QChar('0')).toStdString(), root());
  }
};

TEST_F(ChartPrintTest, ASmallChartPrintsOnOnePageAtOnePointAPixel) {
  make_children(3);
  ChartFrameClass* frame = open_chart(root());
  ASSERT_NE(frame, nullptr);
  frame->command(c::kPrint);
  EXPECT_EQ(work.title, "Quillmarch");
  EXPECT_TRUE(work.document_ended);
  ASSERT_EQ(testing::pdf_page_count(path), 1);
  const std::optional<QStringList> texts = testing::pdf_page_texts(path);
  ASSERT_TRUE(texts);
  for (const char* title : {"Untitled", "Space 001", "Space 002", "Space 003"})
    EXPECT_TRUE(texts->front().contains(QLatin1String(title))) << title;
}

// A page of 850 x 1100 pixels at 100 dots an inch, half-inch margins: the printed picture.
class ImagePage : public PrintPage {
 public:
  // Keeps a reference, so the image must outlive the page. The test reads the image after the
  // print job has finished with the page.
  explicit ImagePage(QImage& page) : page_(page) {}
  bool start_document(const QString&) override {
    // The image is created when the document starts, so an image that is still null afterwards
    // means that printing never got this far.
    page_ = QImage(850, 1100, QImage::Format_RGB32);
    // 3937 dots a metre times 0.0254 is 100 dots an inch.
    page_.setDotsPerMeterX(3937);
    page_.setDotsPerMeterY(3937);
    return true;
  }
  bool start_page() override {
    // A new QImage has undefined contents, and the test takes everything that is not white for
    // ink, so the page must be filled before drawing.
    page_.fill(Qt::white);
    return true;
  }
  QPaintDevice* device() override { return &page_; }
  QRect printable() const override { return QRect(50, 50, 750, 1000); }
  int colours() const override { return 256; }
  bool end_page() override { return true; }
  void end_document() override {}

 private:
  QImage& page_;
};

// One screen pixel prints as one point: at 100 dots an inch the chart's 20-pixel border and
// boxes keep their proportions instead of being stretched over the page.
TEST_F(ChartViewTest, AChartThatFitsPrintsAtOnePointAPixel) {
  child("Quay", root());
  child("Tower", root());
  ChartFrameClass* frame = open_chart(root());
  ASSERT_NE(frame, nullptr);
  QImage page;
  host->make_printer = [&page] { return std::make_unique<ImagePage>(page); };
  frame->pane()->print_chart();
  ASSERT_FALSE(page.isNull());
  // The bounds start inside out, so the first inked pixel sets all four. On a blank page right and
  // bottom stay at -1 and the checks fail.
  int left = page.width(), right = -1, top = page.height(), bottom = -1;
  for (int y = 0; y < page.height(); ++y) {
    // In Format_RGB32 a scan line is a row of QRgb values, which allows the cast and the plain
    // comparison with opaque white.
    const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
    for (int x = 0; x < page.width(); ++x) {
      if (line[x] == qRgb(255, 255, 255)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Printed dots for one screen pixel, about 1.389, when a pixel takes one point of 1/72 inch.
  const double k = 100.0 / 72.0;
  // The area runs from the root's left stub (-6) less 20 to the children's shadows (234) and
  // 20 more; the page's printable area begins at 50.
  EXPECT_NEAR(left, 50 + 14 * k, 2);
  // 254 * 1.389 is about 353, which puts the right end of the ink near 403. A chart stretched over
  // the page would reach towards 800, where the printable area ends.
  EXPECT_NEAR(right, 50 + 254 * k, 2);
  // Two leaves: boxes from the first child's top to the last child's shadow, 17 + 13 + 2 high.
  EXPECT_NEAR(bottom - top, 32 * k, 3);
  EXPECT_NEAR(top, 50 + 20 * k, 2);
  // The blank widget serves to get a file path from save_grab(); the printed image is then saved
  // over that file. An empty path means there is nowhere to save it.
  QWidget holder;
  holder.resize(page.size());
  const QString path = testing::save_grab(holder, QStringLiteral("chart_print_page"));
  if (!path.isEmpty()) page.save(path);
}

// 299 leaves at "Normal" make an area 5,119 pixels high (17 a leaf, less the last gap, and 20
// around): at 300 dots an inch that is 21,329 dots over pages of 3,000, so eight pages.
TEST_F(ChartPrintTest, ATallChartPrintsOverSeveralPagesInOrder) {
  make_children(299);
  ChartFrameClass* frame = open_chart(root());
  ASSERT_NE(frame, nullptr);
  frame->command(c::kPrint);
  ASSERT_EQ(testing::pdf_page_count(path), 8);
  const std::optional<QStringList> texts = testing::pdf_page_texts(path);
  ASSERT_TRUE(texts);
  ASSERT_EQ(texts->size(), 8);
  // Titles are looked up in order, and the page found may not be lower than the one before. A
  // title that is on no page leaves page at -1, which fails the same check.
  int page_before = 0;
  for (int i = 1; i <= 299; ++i) {
    const QString title = QStringLiteral("Space %1").arg(i, 3, 10, QChar('0'));
    int page = -1;
    for (int p = 0; p < texts->size() && page < 0; ++p)
      if ((*texts)[p].contains(title)) page = p;
    ASSERT_GE(page, page_before) << title.toStdString();
    page_before = page;
  }
  // Page indexes start at 0, so the last title stands on the eighth page.
  EXPECT_EQ(page_before, 7);
  // Only the pages asked for are drawn; the others are still laid out.
  work = {};
  // Page numbers here count from 1, so 2 is the page kept as texts[1]. Clearing work beforehand
  // makes pages_started count this job alone, and the earlier texts are still in memory although
  // the file is written over.
  work.wanted = {2, 3};
  frame->command(c::kPrint);
  EXPECT_EQ(work.pages_started, 2);
  ASSERT_EQ(testing::pdf_page_count(path), 2);
  const std::optional<QStringList> chosen = testing::pdf_page_texts(path);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->front().trimmed(), (*texts)[1].trimmed());
}

// The printing service's dialog is offered the pages the chart counts on the service's page,
// and a failure is reported through the service.
TEST_F(ChartPrintTest, ThePrintDialogOffersThePagesCounted) {
  // US Letter at 300 dots an inch with half-inch margins, as the PDF printer has it.
  struct Service : Printing {
    QString path;
    testing::PdfWork& work;
    std::vector<int> offered;
    std::vector<int> errors;
    Service(const QString& p, testing::PdfWork& w) : path(p), work(w) {}
    // The pages are counted from this measure before a printer has been chosen. 2250 x 3000 dots
    // at 300 an inch is 7.5 x 10 inches, and the match with the PDF page is what lets the offered
    // count equal the printed one.
    PrintMeasure page_measure() override { return {QRect(150, 150, 2250, 3000), 300, 300}; }
    std::unique_ptr<PrintPage> choose_printer(QWidget*, int pages) override {
      // Notes the count the dialog would show, then returns a page at once in place of a user's
      // choice.
      offered.push_back(pages);
      return std::make_unique<testing::PdfPrintPage>(path, work);
    }
    void report_print_error(int code) override { errors.push_back(code); }
  } service(path, work);
  // The host is given the address of a local object, so the pointer is cleared at the end of the
  // test before service is destroyed.
  host->printing_service = &service;
  make_children(299);
  ChartFrameClass* frame = open_chart(root());
  ASSERT_NE(frame, nullptr);
  frame->command(c::kPrint);
  EXPECT_EQ(service.offered, std::vector<int>{8});
  EXPECT_EQ(testing::pdf_page_count(path), 8);
  work = {};
  work.document_fails = true;
  frame->command(c::kPrint);
  // The failed start is reported as -1 through the service, and no alert is shown as well. The
  // next test has no service, and there the same failure becomes an alert.
  EXPECT_EQ(service.errors, std::vector<int>{-1});
  EXPECT_TRUE(services.alerts.empty());
  host->printing_service = nullptr;
}

TEST_F(ChartPrintTest, APrinterWithoutRoomOrThatFailsIsReported) {
  make_children(2);
  ChartFrameClass* frame = open_chart(root());
  ASSERT_NE(frame, nullptr);
  struct NoRoom : testing::PdfPrintPage {
    using PdfPrintPage::PdfPrintPage;
    // An empty rectangle leaves nothing to lay pages out on.
    QRect printable() const override { return {}; }
  };
  host->make_printer = [this] { return std::make_unique<NoRoom>(path, work); };
  frame->command(c::kPrint);
  // No page is begun, yet the document is ended: the job is closed properly even when it is given
  // up for lack of room.
  EXPECT_EQ(work.pages_started, 0);
  EXPECT_TRUE(work.document_ended);
  // Stops the test here if there is no alert, because back() on an empty list is undefined.
  ASSERT_FALSE(services.alerts.empty());
  EXPECT_EQ(services.alerts.back(),
            (testing::RecordedAlert{AlertLevel::Warning, "Print", "Quillmarch is unable to print on this printer."}));
  // Puts the ordinary page back, so that the next alert comes from the failing document and not
  // from the missing room.
  host->make_printer = [this] { return std::make_unique<testing::PdfPrintPage>(path, work); };
  work = {};
  work.document_fails = true;
  frame->command(c::kPrint);
  EXPECT_EQ(services.alerts.back(), (testing::RecordedAlert{AlertLevel::Warning, "Print", "print error (-1)"}));
}

}  // namespace
}  // namespace qm

// Text windows in the frame, driven as a reader drives them: clicks on link words, a typed
// response, Back, the compass, the link list, wheel and keys, window reuse and the 20-window
// list, a deletion elsewhere, recorded windows reopening after a save, the path list and the
// edge zones, the Ctrl-held picture links, the edit question, empty spaces and the resources
// check. Pictures of what is shown are saved under the grab folder.
#include "text/ui/text_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "commands/command_numbers.h"
#include "shell/file_commands.h"
#include "shell/frame_view_host.h"
#include "shell/menu_bar.h"
#include "shell/startup.h"
#include "shell/window_walks.h"
#include "text_desk_fixture.h"
#include "store/structure_edits.h"
#include "support/document_bytes.h"
#include "text/ruler_rules.h"
#include "text/text_hit_test.h"
#include "text/ui/ruler.h"

namespace qm::testing {
namespace {

namespace c = commands;

// The frame's host with the link list answered by the test.
class ListAnsweringHost : public FrameViewHost {
 public:
  using FrameViewHost::FrameViewHost;
  // Stands in for the list a reader would choose from. `marks` has one entry per link, and a
  // non-zero entry offers the link of that index. Marks {0, 1, 1} give offered = {1, 2};
  // answer_position 1 then returns link 2, while -1 or a position past the end returns -1, no
  // choice.
  int16_t choose_link(QWidget*, int16_t source, const std::vector<uint8_t>& marks) override {
    offered_source = source;
    // Only the latest request is kept, so a test reads the links of the last list and not a
    // mixture of several.
    offered.clear();
    for (std::size_t i = 0; i < marks.size(); ++i) {
      if (marks[i] != 0) offered.push_back(static_cast<int16_t>(i));
    }
    if (answer_position < 0 || static_cast<std::size_t>(answer_position) >= offered.size()) return -1;
    return offered[static_cast<std::size_t>(answer_position)];
  }
  // A position within `offered`, not a link index. The default -1 declines the list.
  int answer_position = -1;
  // Stays -1 until a list is asked for, which tells "never asked" from a request for a real space.
  int16_t offered_source = -1;
  std::vector<int16_t> offered;
};

// Tests build this as a local object, often once per table row, so each row begins with an empty
// document, a fresh history and no windows.
struct TextWindowTest : TextDeskTest<ListAnsweringHost> {

  // New spaces go last among their parent's children, so the order of the calls is the order from
  // left to right in the tree. Parent 0 is the root.
  int16_t space(const std::string& title, int16_t parent = 0) {
    return make_space(document, title, Place{PlaceKind::LastChild, parent});
  }
  // A text link on the first occurrence of `word` in the source's text.
  void text_link(int16_t from, const std::string& text, const std::string& word, int16_t to) {
    // The word must occur in the text: a failed find would turn into -1, the value these tests use
    // for a link without an anchor. The end is exclusive, so "garden" in kGardenText is anchored
    // at 37 to 43.
    const auto start = static_cast<int16_t>(text.find(word));
    // A failing ASSERT leaves only this helper, which therefore has to return void; the calling
    // test goes on.
    ASSERT_TRUE(make_link(document, from, to, "walk", "", start, static_cast<int16_t>(start + word.size()), 0,
                          std::nullopt));
  }

  // Returns the window that is active after the request, which may be an existing one showing the
  // space already, and is null if there is no active text window.
  BookFrameClass* open(int16_t index) {
    host.open_text_window(index);
    return active();
  }
  // The gate, whose word "garden" is a link to the Garden (a space with no text), opened.
  struct Gate {
    int16_t gate = -1;
    int16_t garden = -1;
    BookFrameClass* window = nullptr;
  };
  // Defined further down because it uses kGardenText, which is declared after the class.
  Gate open_gate();
  BookFrameClass* active() { return as_text_window(frame.active_text_window()); }
  // One entry per window in the order the windows were opened, oldest first. A window that turns
  // its page keeps its place, so this is not the order in which spaces were visited.
  std::vector<int16_t> shown() { return frame.text_window_spaces(); }

  // The middle of character `position` of the pane's text.
  static QPoint point_of(BookFrameClass* window, int32_t position) {
    // The x is halfway between the character's two edges. The y is the line's bottom, counted from
    // the top of the text area, less half its height: edges 100 and 108, area top 10, bottom 34
    // and height 16 give (104, 36). The point holds only while the pane keeps its scroll position
    // and layout, so work it out just before the click.
    const TextLayout& layout = window->pane()->text_layout();
    const int first = window->pane()->first_visible_line();
    const TextPoint before = position_to_point(layout, first, position, CharacterSide::Before);
    const TextPoint after = position_to_point(layout, first, position, CharacterSide::After);
    return {(before.x + after.x) / 2, layout.area().rect.top + before.bottom - before.height / 2};
  }
  static void click(BookFrameClass* window, const QPoint& at) {
    // The pane is a scroll area, so mouse events belong to its viewport, and the points are in the
    // viewport's coordinates.
    QTest::mouseClick(window->pane()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }

};

// Tests find their places by searching for "garden" (at 37) and "home" (at 50), so both words must
// stay when the sentence changes, and their first occurrences must be the ones meant.
const std::string kGardenText = "You stand at the gate. Walk into the garden or go home.";

TextWindowTest::Gate TextWindowTest::open_gate() {
  Gate made;
  made.gate = space("The gate");
  made.garden = space("Garden");
  give_text(made.gate, kGardenText);
  text_link(made.gate, kGardenText, "garden", made.garden);
  // Opened last, so the window finds the text and the link in place from the start. The garden is
  // deliberately left without text; tests that want to read there add it themselves.
  made.window = open(made.gate);
  return made;
}

TEST(TextWindow, AClickOnALinkWordShowsItsDestination) {
  for (bool keep_open : {true, false}) {
    SCOPED_TRACE(keep_open);
    TextWindowTest t;
    // Set before anything is opened or followed, since it decides whether the click opens a second
    // window or reuses the first.
    t.preferences.keep_open = keep_open;
    const int16_t gate = t.space("The gate");
    const int16_t garden = t.space("Garden");
    t.give_text(gate, kGardenText);
    t.give_text(garden, "Roses everywhere.");
    t.text_link(gate, kGardenText, "garden", garden);
    BookFrameClass* window = t.open(gate);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->window()->windowTitle(), "The gate");
    if (keep_open) save_grab(*window->window(), "text_window_gate");

    // A word that is no link: nothing to follow, a beep.
    t.click(window, t.point_of(window, static_cast<int32_t>(kGardenText.find("home"))));
    EXPECT_EQ(t.services.beeps, 1);
    EXPECT_EQ(t.shown(), std::vector<int16_t>{gate});

    // Two characters in is the "r" of "garden", well inside the anchor, so rounding at the word's
    // edge plays no part.
    t.click(window, t.point_of(window, static_cast<int32_t>(kGardenText.find("garden") + 2)));
    // The active window is asked for again rather than using `window`: with KEEP_OPEN the garden
    // has a window of its own.
    ASSERT_NE(t.active(), nullptr);
    EXPECT_EQ(t.active()->shown_space(), garden);
    EXPECT_EQ(t.active()->window()->windowTitle(), "Garden");
    // With KEEP_OPEN the gate stays open beside the garden; without it the window turns the page.
    EXPECT_EQ(t.shown(), keep_open ? std::vector<int16_t>({gate, garden}) : std::vector<int16_t>({garden}));
    // The gate and the garden make two entries with either setting; the click on "home" before
    // must have added none.
    EXPECT_EQ(t.reading.history.count(), 2);
    if (keep_open) save_grab(*t.active()->window(), "text_window_garden");
  }
}

TEST(TextWindow, AWordClickCountsOnlyWhenReleasedNearTheWord) {
  struct Row {
    int beyond;  // pixels past the word's right edge at release
    bool follows;
  };
  // These rows put the tolerance somewhere from 2 up to, but not including, 10 pixels past the
  // edge. They do not pin the exact value.
  for (const Row& row : {Row{0, true}, Row{2, true}, Row{10, false}}) {
    SCOPED_TRACE(row.beyond);
    TextWindowTest t;
    t.preferences.keep_open = false;
    const auto [gate, garden, window] = t.open_gate();
    // The position of the word's last letter: 37 + 5 = 42, the "n". The press lands two letters
    // earlier, on the "d", so only the release point varies between rows.
    const int32_t end = static_cast<int32_t>(kGardenText.find("garden") + 5);
    const QPoint press = t.point_of(window, end - 2);
    // The 0 is the first visible line; the text is short and has not been scrolled.
    const TextPoint right = position_to_point(window->pane()->text_layout(), 0, end, CharacterSide::After);
    const QPoint release(right.x + row.beyond, press.y());
    QWidget* viewport = window->pane()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, press);
    // The move comes before the release, so the pane sees the pointer travel as it would under a
    // hand.
    QTest::mouseMove(viewport, release);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, release);
    EXPECT_EQ(t.shown(), std::vector<int16_t>{row.follows ? garden : gate});
  }
}

TEST(TextWindow, ATypedResponseFollowsTheLinkWhoseGuardHolds) {
  TextWindowTest t;
  t.document.options.typing = true;
  t.preferences.keep_open = false;
  const int16_t door = t.space("Door");
  const int16_t yes = t.space("Inside");
  const int16_t no = t.space("Outside");
  t.give_text(door, "Do you open the door?");
  // The link guarded by "no" is made first. If guards were ignored, "yes" would lead Outside, so
  // reaching Inside proves that the response chose the link. Both links have -1 for an anchor and
  // cannot be clicked in the text.
  ASSERT_TRUE(make_link(t.document, door, no, "", "no", -1, -1, 0, std::nullopt));
  ASSERT_TRUE(make_link(t.document, door, yes, "", "yes", -1, -1, 0, std::nullopt));
  BookFrameClass* window = t.open(door);
  QLineEdit* field = window->strip()->typing_field();
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->isVisible());

  // Typed into the field and submitted with Enter.
  QTest::keyClicks(field, "yes");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(t.shown(), std::vector<int16_t>{yes});
  EXPECT_TRUE(field->text().isEmpty());

  // Typed into the pane: the keys reach the field, Return submits.
  t.host.open_text_window(door);
  window = t.active();
  ASSERT_EQ(window->shown_space(), door);
  QTest::keyClicks(window->pane(), "no");
  EXPECT_EQ(window->strip()->typing_field()->text(), "no");
  QTest::keyClick(window->pane(), Qt::Key_Return);
  // Without KEEP_OPEN the door's window turns its page; the first window stays on Inside.
  EXPECT_EQ(t.shown(), (std::vector<int16_t>{yes, no}));
  save_grab(*t.active()->window(), "text_window_typed");
}

TEST(TextWindow, WithoutTypingTheFieldIsHiddenAndWithoutViewsTheViewButtons) {
  struct Row {
    bool typing, views, compass;
  };
  // The options are switched together, all off and then all on. The last group of controls must be
  // visible in both rows, as no option here governs it.
  for (const Row& row : {Row{false, false, false}, Row{true, true, true}}) {
    TextWindowTest t;
    t.document.options.typing = row.typing;
    t.document.options.views = row.views;
    t.document.options.compass = row.compass;
    const int16_t alone = t.space("Alone");
    t.give_text(alone, "A space of its own.");
    BookFrameClass* window = t.open(alone);
    ControlStrip* strip = window->strip();
    // isVisible is true only when the parents are shown as well, so these checks also require that
    // the window is really on screen.
    EXPECT_EQ(strip->typing_field()->isVisible(), row.typing);
    for (int number : {c::kNewMapView, c::kNewTreemapView, c::kNewOutlineView, c::kNewChartView}) {
      EXPECT_EQ(strip->control(number)->isVisible(), row.views) << number;
    }
    for (int number : {strip::kCompassUp, strip::kCompassLeft, strip::kCompassRight, strip::kCompassDown}) {
      EXPECT_EQ(strip->control(number)->isVisible(), row.compass) << number;
    }
    for (int number : {c::kControlStrip, c::kPreviousPage, c::kBrowseLinks, c::kHistory, strip::kBookmarkPage,
                       c::kMarginNote}) {
      EXPECT_TRUE(strip->control(number)->isVisible()) << number;
    }
    if (row.views) save_grab(*window->window(), "text_window_strip");
  }
}

TEST(TextWindow, TheCompassAndBackMoveThroughTheTree) {
  TextWindowTest t;
  t.document.options.compass = true;
  t.preferences.keep_open = false;
  const int16_t p = t.space("P");
  // Q is made before R under the same parent, which makes Q the left neighbour and R the right
  // one.
  const int16_t q = t.space("Q", p);
  const int16_t r = t.space("R", p);
  for (int16_t index : {p, q, r}) t.give_text(index, "Somewhere in the tree.");
  BookFrameClass* window = t.open(q);
  ControlStrip* strip = window->strip();
  // From Q: up to P and right to R exist; nothing to the left or inside.
  EXPECT_TRUE(strip->control(strip::kCompassUp)->isEnabled());
  EXPECT_FALSE(strip->control(strip::kCompassLeft)->isEnabled());
  EXPECT_TRUE(strip->control(strip::kCompassRight)->isEnabled());
  EXPECT_FALSE(strip->control(strip::kCompassDown)->isEnabled());

  QTest::mouseClick(qobject_cast<QAbstractButton*>(strip->control(strip::kCompassRight)), Qt::LeftButton);
  EXPECT_EQ(window->shown_space(), r);
  EXPECT_EQ(window->window()->windowTitle(), "R");
  QTest::keyClick(window->pane(), Qt::Key_Up);  // the arrow keys are the compass too
  EXPECT_EQ(window->shown_space(), p);
  // P lies directly inside the root, which is never shown: up does nothing.
  EXPECT_FALSE(strip->control(strip::kCompassUp)->isEnabled());
  // The command is sent past the disabled button, so this checks that the command itself refuses
  // to show the root.
  t.frame.command(strip::kCompassUp);
  EXPECT_EQ(window->shown_space(), p);
  // P contains both Q and R; down goes to the first of them.
  t.frame.command(strip::kCompassDown);
  EXPECT_EQ(window->shown_space(), q);

  // Back retraces Q <- P <- R <- Q.
  QTest::mouseClick(qobject_cast<QAbstractButton*>(strip->control(c::kPreviousPage)), Qt::LeftButton);
  EXPECT_EQ(window->shown_space(), p);
  QTest::keyClick(window->pane(), Qt::Key_Backspace);
  EXPECT_EQ(window->shown_space(), r);
  t.frame.command(c::kPreviousPage);
  EXPECT_EQ(window->shown_space(), q);
  EXPECT_EQ(t.shown(), std::vector<int16_t>{q});
}

// With windows kept open, Back brings the earlier window forward and the keyboard goes with
// it, so that the window it was pressed in does not take the front back when its focus
// returns (as it does after a menu closes).
TEST(TextWindow, BackToAWindowKeptOpenLeavesItInFrontWithTheKeys) {
  TextWindowTest t;
  t.preferences.keep_open = true;
  t.frame.activateWindow();
  // Qt reports a focus widget only while the application has an active window, so the focus checks
  // below would fail without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&t.frame));
  const TextWindowTest::Gate made = t.open_gate();
  // Without text the garden would open in editing mode with its strip hidden, and the strip's Back
  // button is needed below.
  t.give_text(made.garden, "Roses everywhere.");
  t.click(made.window, t.point_of(made.window, static_cast<int32_t>(kGardenText.find("garden") + 2)));
  BookFrameClass* garden = t.active();
  ASSERT_NE(garden, nullptr);
  ASSERT_EQ(garden->shown_space(), made.garden);
  // Lets queued activation and focus changes take effect before the focus is checked.
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), garden->pane());

  ControlStrip* strip = garden->strip();
  QTest::mouseClick(qobject_cast<QAbstractButton*>(strip->control(c::kPreviousPage)), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_NE(t.active(), nullptr);
  // Three things have to agree: the frame's active text window, the widget with the keyboard focus
  // and the workspace's active subwindow. Bringing the window forward without the focus would pass
  // the first check and fail the second.
  EXPECT_EQ(t.active()->shown_space(), made.gate);
  EXPECT_EQ(QApplication::focusWidget(), made.window->pane());
  EXPECT_EQ(t.frame.workspace()->activeSubWindow(), made.window->window());
}

TEST(TextWindow, SeveralEqualAnchorsOfferTheLinkListWithJustThem) {
  for (int answer : {-1, 1}) {
    SCOPED_TRACE(answer);
    TextWindowTest t;
    t.preferences.keep_open = false;
    const int16_t gate = t.space("The gate");
    const int16_t garden = t.space("Garden");
    const int16_t orchard = t.space("Orchard");
    const int16_t home = t.space("Home");
    t.give_text(gate, kGardenText);
    // The link on "home" is made first so that a position in the offered list differs from a link
    // index: the garden's link is 1 and the orchard's 2. Answer 1 must lead to the orchard; taking
    // it for a link index would lead to the garden.
    t.text_link(gate, kGardenText, "home", home);
    t.text_link(gate, kGardenText, "garden", garden);
    t.text_link(gate, kGardenText, "garden", orchard);
    t.host.answer_position = answer;
    BookFrameClass* window = t.open(gate);
    t.click(window, t.point_of(window, static_cast<int32_t>(kGardenText.find("garden"))));
    EXPECT_EQ(t.host.offered_source, gate);
    EXPECT_EQ(t.host.offered, (std::vector<int16_t>{1, 2}));
    // A declined list, answer -1, leaves the window on the gate.
    EXPECT_EQ(t.shown(), std::vector<int16_t>{answer < 0 ? gate : orchard});
  }
}

TEST(TextWindow, TheWheelAndThePageKeysScrollInReadingMode) {
  TextWindowTest t;
  const int16_t long_space = t.space("Long");
  std::string text;
  // Each line ends in a carriage return, the paragraph end in the pane's text, so there are at
  // least 120 lines whatever the window's width.
  for (int i = 0; i < 120; ++i) text += "Line " + std::to_string(i) + " of a long text.\r";
  t.give_text(long_space, text);
  BookFrameClass* window = t.open(long_space);
  QuillmarchClass* pane = window->pane();
  QScrollBar* bar = pane->verticalScrollBar();
  // The checks below need room to scroll by whole pages; in a text that nearly fits, the end of
  // the range would cut the jumps short.
  ASSERT_GT(bar->maximum(), 20);
  EXPECT_TRUE(bar->isEnabled());

  // One notch down, three lines; one notch up, back.
  auto wheel = [&](int delta) {
    QWheelEvent event(QPointF(50, 50), pane->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane->viewport(), &event);
  };
  wheel(-120);
  EXPECT_EQ(pane->first_visible_line(), 3);
  wheel(120);
  EXPECT_EQ(pane->first_visible_line(), 0);

  // repaint draws at once, so the page size is read from a pane that has been drawn.
  pane->repaint();
  const int page = pane->lines_per_page();
  EXPECT_GT(page, 3);
  QTest::keyClick(pane, Qt::Key_PageDown);
  EXPECT_EQ(pane->first_visible_line(), page);
  // Space pages down just as Page Down does. Pages do not overlap: with 20 lines to a page, the
  // first visible line goes 0, 20, 40 and back to 20.
  QTest::keyClick(pane, Qt::Key_Space);
  EXPECT_EQ(pane->first_visible_line(), 2 * page);
  QTest::keyClick(pane, Qt::Key_PageUp);
  EXPECT_EQ(pane->first_visible_line(), page);
  QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(pane->first_visible_line(), bar->maximum());
  save_grab(*window->window(), "text_window_end");
  // At the last page, Page Down returns to the top.
  QTest::keyClick(pane, Qt::Key_PageDown);
  EXPECT_EQ(pane->first_visible_line(), 0);
  QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(pane->first_visible_line(), 0);
  // Scrolls through the bar instead of the keys. The bar's value is the first visible line itself,
  // so one step is one line and both must read 1.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(pane->first_visible_line(), 1);
  EXPECT_EQ(bar->value(), 1);
}

TEST(TextWindow, AWindowShowingTheSpaceIsReusedAndTheTwentyFirstClosesTheOldest) {
  TextWindowTest t;
  t.preferences.remember_windows = false;
  std::vector<int16_t> spaces;
  // One space more than the 20 windows allowed.
  for (int i = 0; i < 21; ++i) spaces.push_back(t.space("Space " + std::to_string(i)));
  BookFrameClass* first = t.open(spaces[0]);
  BookFrameClass* second = t.open(spaces[1]);
  // The default place: 20 pixels right of and below the active window, 560 by 420 at most.
  EXPECT_EQ(second->window()->geometry().topLeft(), first->window()->geometry().topLeft() + QPoint(20, 20));
  EXPECT_LE(second->window()->width(), 560);
  // Asking for a space already on show returns the same window and adds none, so two windows are
  // still open afterwards.
  EXPECT_EQ(t.open(spaces[0]), first);
  EXPECT_EQ(t.frame.text_windows().size(), 2u);

  // Adds 18 windows to the two already open and so reaches the limit exactly, without closing any.
  for (int i = 2; i < 20; ++i) t.open(spaces[static_cast<std::size_t>(i)]);
  EXPECT_EQ(t.frame.text_windows().size(), 20u);
  t.open(spaces[20]);
  QApplication::processEvents();
  const std::vector<int16_t> now = t.shown();
  EXPECT_EQ(now.size(), 20u);
  // The first window was closed although its space was asked for again after the second had
  // opened. Age is counted from when a window was opened, not from when it was last brought
  // forward.
  EXPECT_EQ(now.front(), spaces[1]);
  EXPECT_EQ(now.back(), spaces[20]);
  EXPECT_EQ(t.active()->shown_space(), spaces[20]);
}

TEST(TextWindow, AWindowKeepsItsSpaceWhenAnotherIsDeletedAndClosesWithItsOwn) {
  TextWindowTest t;
  const int16_t a = t.space("Alpha");
  const int16_t b = t.space("Beta");
  t.give_text(b, "Beta's own text.");
  BookFrameClass* on_a = t.open(a);
  BookFrameClass* on_b = t.open(b);
  // The pointer turns null when the window is destroyed, so it can be tested afterwards where a
  // plain pointer would dangle.
  QPointer<QMdiSubWindow> window_a(on_a->window());
  ASSERT_TRUE(delete_space(t.document, a, true).done);
  QApplication::processEvents();
  // processEvents does not carry out deferred deletions, so they are delivered explicitly here.
  // The next check accepts a window that is destroyed or one that is merely hidden.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window_a.isNull() || window_a->isHidden());
  // Beta moved down one index; its window shows it still, under its own title.
  EXPECT_EQ(on_b->shown_space(), t.document.spaces.index_of(on_b->shown_identity().value()));
  EXPECT_EQ(t.document.spaces.title_of(on_b->shown_space()), "Beta");
  EXPECT_EQ(t.shown(), std::vector<int16_t>{on_b->shown_space()});
}

TEST(TextWindow, TheLeftEdgeShowsThePathListAndChoosingASpaceGoesThere) {
  TextWindowTest t;
  t.preferences.keep_open = false;
  const int16_t a = t.space("Start");
  const int16_t b = t.space("Bridge");
  const int16_t c = t.space("Castle");
  const int16_t d = t.space("Dungeon");
  const std::string start_text = "Cross the bridge to the castle.";
  for (int16_t index : {a, b, c, d}) t.give_text(index, index == a ? start_text : "Stones and water.");
  const auto start = static_cast<int16_t>(start_text.find("bridge"));
  // "bridge" starts at 10, so the anchor is 10 to 16. The path "tour" runs from Start through
  // Bridge to Castle, while "detour" has the single link from Bridge to Dungeon.
  ASSERT_TRUE(make_link(t.document, a, b, "tour", "", start, static_cast<int16_t>(start + 6), 0, std::nullopt));
  ASSERT_TRUE(make_link(t.document, b, c, "tour", "", -1, -1, 0, std::nullopt));
  ASSERT_TRUE(make_link(t.document, b, d, "detour", "", -1, -1, 0, std::nullopt));
  BookFrameClass* window = t.open(a);
  t.click(window, t.point_of(window, start + 1));  // follows "tour": the current path
  ASSERT_EQ(window->shown_space(), b);
  ASSERT_FALSE(window->path_list_shown());
  // This viewport and the window serve the rest of the walk, because without KEEP_OPEN following a
  // link turns the page in the same window.
  QWidget* viewport = window->pane()->viewport();

  // A press at the left edge that leaves the zone before coming up does nothing.
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(2, 60));
  QTest::mouseMove(viewport, QPoint(40, 60));
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
  EXPECT_FALSE(window->path_list_shown());

  t.click(window, QPoint(2, 60));
  ASSERT_TRUE(window->path_list_shown());
  PathListPanel* panel = window->path_list();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->geometry().left(), 0);
  EXPECT_EQ(window->pane()->geometry().left(), panel->width());
  QComboBox* names = panel->path_names();
  QListWidget* spaces = panel->path_spaces();
  // Bridge lies on both paths, so both names are offered, and the path just followed is the one
  // selected.
  ASSERT_EQ(names->count(), 2);
  EXPECT_EQ(names->itemText(0), "tour");
  EXPECT_EQ(names->itemText(1), "detour");
  EXPECT_EQ(names->currentText(), "tour");
  // Reads the list afresh at each call, since choosing a path or moving to another space fills it
  // again.
  auto items = [&] {
    QStringList texts;
    for (int i = 0; i < spaces->count(); ++i) texts << spaces->item(i)->text();
    return texts.join('|').toStdString();
  };
  EXPECT_EQ(items(), "Start|Bridge|Castle");
  EXPECT_EQ(spaces->currentRow(), 1);  // the shown space
  save_grab(*window->window(), "text_window_path_list");

  // Another path fills the list again; a double click on a space goes there along it.
  names->setCurrentIndex(1);
  // setCurrentIndex alone does not emit activated, so the signal of a user's choice is sent by
  // hand.
  Q_EMIT names->activated(1);
  // No link named "detour" leads into Bridge, so this path begins there, and Start is not on it.
  EXPECT_EQ(items(), "Bridge|Dungeon");
  // A double click as the system sends it: a press and release, then the second press.
  const QPoint dungeon = spaces->visualItemRect(spaces->item(1)).center();
  QTest::mouseClick(spaces->viewport(), Qt::LeftButton, Qt::NoModifier, dungeon);
  QTest::mouseDClick(spaces->viewport(), Qt::LeftButton, Qt::NoModifier, dungeon);
  EXPECT_EQ(window->shown_space(), d);
  EXPECT_EQ(t.reading.current_path, "detour");
  // Only "detour" reaches Dungeon, so "tour" drops out of the names.
  EXPECT_EQ(names->count(), 1);
  EXPECT_EQ(names->currentText(), "detour");
  EXPECT_EQ(spaces->currentRow(), 1);

  // The small button hides the panel; the pane takes the whole width again.
  QTest::mouseClick(panel->hide_button(), Qt::LeftButton);
  EXPECT_FALSE(window->path_list_shown());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(window->pane()->geometry().left(), 0);
  // The menu's command shows it again.
  t.frame.command(c::kPathBrowser);
  EXPECT_TRUE(window->path_list_shown());

  // With BROWSE_PATHS a new window opens with its path list shown.
  t.document.options.browse_paths = true;
  BookFrameClass* second = t.open(c);
  ASSERT_NE(second, window);
  EXPECT_TRUE(second->path_list_shown());
  // Castle lies on "tour" alone, hence a single name.
  EXPECT_EQ(second->path_list()->path_names()->count(), 1);
}

TEST(TextWindow, TheCursorNamesTheZoneUnderThePointer) {
  TextWindowTest t;
  const int16_t a = t.space("Alpha");
  t.give_text(a, "Alpha's text, with some words in it.");
  BookFrameClass* window = t.open(a);
  QuillmarchClass* pane = window->pane();
  QWidget* viewport = pane->viewport();
  // Measured in the viewport's coordinates while the path list is hidden. The rows built on it
  // also have the list hidden.
  const int area_left = pane->text_layout().area().rect.left;
  struct Row {
    const char* name;
    QPoint at;
    bool editing, path_list;
    // The pane's own name for its cursor; an empty name means the ordinary arrow.
    std::string cursor;
  };
  const Row rows[] = {
      {"top edge", {80, 2}, false, false, "EditCursor"},
      {"left edge", {2, 60}, false, false, "PathCursor"},
      {"over the text", {area_left + 10, 60}, false, false, ""},
      {"left edge with the list shown", {2, 60}, false, true, "NoPathCursor"},
      {"top edge in editing mode", {80, 2}, true, false, "NoEditCursor"},
      {"left of the text in editing mode", {area_left - 10, 60}, true, false, "RArrowCursor"},
      {"left of the text in reading mode", {area_left - 10, 60}, false, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (window->path_list_shown() != row.path_list) window->toggle_path_list();
    window->set_editing_mode(row.editing);
    // The pointer first goes to a neutral place, so every row enters its zone afresh after the
    // mode has changed, and a cursor left from the row before cannot pass for the right one.
    QTest::mouseMove(viewport, QPoint(150, 150));
    QTest::mouseMove(viewport, row.at);
    EXPECT_EQ(pane->cursor_name(), row.cursor);
    // The named cursors are all drawn from bitmaps, so the shape proves that the viewport really
    // got one and that the name is not just a record.
    EXPECT_EQ(viewport->cursor().shape(), row.cursor.empty() ? Qt::ArrowCursor : Qt::BitmapCursor);
  }
}

TEST(TextWindow, CtrlOutlinesThePictureLinksHotRectangles) {
  TextWindowTest t;
  const int16_t album = t.space("Album");
  const int16_t beach = t.space("Beach");
  TextPaneState pane_state;
  // The two spaces after "Look" are at 4 and 5; the picture is anchored on the first, at 4.
  pane_state.set_text("Look  here.");
  PictureEntry picture;
  picture.anchor = 4;
  picture.display = {0, 0, 60, 40};
  const std::vector<uint8_t> bitmap = small_bitmap(60, 40, 0, 160, 0);
  picture.data_size = static_cast<uint32_t>(bitmap.size());
  // Entry and bytes are added together because the two lists are matched by position: picture 0
  // has its data in picture_data[0], and data_size is the length of those bytes.
  pane_state.pictures.push_back(picture);
  pane_state.picture_data.push_back(bitmap);
  pane_state.editing = true;
  ASSERT_TRUE(store_from_text_window(t.document.pool, t.document.spaces, album, pane_state, 1, t.services));
  // The link is anchored on character 4, the picture's, with a hot rectangle inside it: left 10,
  // top 8, right 40, bottom 30, counted from the picture's own corner.
  ASSERT_TRUE(make_link(t.document, album, beach, "shore", "", 4, 5, 0, Rect16{10, 8, 40, 30}));
  BookFrameClass* window = t.open(album);
  QuillmarchClass* pane = window->pane();
  const std::optional<PaneRect> shown = picture_rect(pane->text_layout(), pane->state().pictures, 0, 0);
  ASSERT_TRUE(shown);
  // A point on the rectangle's left side: x is its left edge, 10, and y is 20, between its top at
  // 8 and its bottom at 30.
  const QPoint hot_left(shown->left + 10, shown->top + 20);
  const QColor dark_red(64, 0, 0);
  // Shows that the colour is not there beforehand, so finding it later can only come from the
  // outline.
  EXPECT_NE(pane->viewport()->grab().toImage().pixelColor(hot_left), dark_red);
  QTest::keyPress(pane, Qt::Key_Control);
  // One grab serves all the checks made while the key is down. It draws the viewport afresh, so no
  // pending paint has to be waited for.
  const QImage held = pane->viewport()->grab().toImage();
  EXPECT_EQ(held.pixelColor(hot_left), dark_red);
  // The right edge is exclusive: with right = 40 the last outlined column is 39, and the top row
  // is 8.
  EXPECT_EQ(held.pixelColor(shown->left + 39, shown->top + 8), dark_red);  // top right corner
  EXPECT_NE(held.pixelColor(shown->left + 25, shown->top + 20), dark_red);  // the inside stays
  save_grab(*window->window(), "text_window_picture_link_boxes");
  QTest::keyRelease(pane, Qt::Key_Control);
  EXPECT_NE(pane->viewport()->grab().toImage().pixelColor(hot_left), dark_red);
}

TEST(TextWindow, ALetterTypedInReadingModeAsksWhetherToEdit) {
  struct Row {
    const char* name;
    bool typing;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool answer;
    bool asked, editing;
  };
  const Row rows[] = {
      {"a letter, No", false, Qt::Key_E, Qt::NoModifier, false, true, false},
      {"a letter, Yes", false, Qt::Key_E, Qt::ShiftModifier, true, true, true},
      {"a digit", false, Qt::Key_5, Qt::NoModifier, true, false, false},
      {"Ctrl and a letter", false, Qt::Key_E, Qt::ControlModifier, true, false, false},
      {"with the typing field, letters are a response", true, Qt::Key_E, Qt::NoModifier, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TextWindowTest t;
    // Set before the window opens: with a typing field, the same letter belongs to the response
    // and must raise no question.
    t.document.options.typing = row.typing;
    const int16_t a = t.space("Alpha");
    t.give_text(a, "Alpha's text.");
    BookFrameClass* window = t.open(a);
    // An answer is queued even for rows where no question is expected. Those rows would answer
    // Yes, so a stray question would show up in the list of questions and in the editing mode too.
    t.services.yes_no_answers.push_back(row.answer);
    QTest::keyClick(window->pane(), row.key, row.modifiers);
    EXPECT_EQ(t.services.questions, row.asked ? std::vector<std::string>{"Do you want to edit this space?"}
                                              : std::vector<std::string>{});
    EXPECT_EQ(window->editing(), row.editing);
    // Editing mode asks nothing more.
    if (row.editing) {
      QTest::keyClick(window->pane(), Qt::Key_F);
      EXPECT_EQ(t.services.questions.size(), 1u);
    }
  }
}

TEST(TextWindow, AnEmptySpaceReachedByALinkOpensInEditingModeWithTheStripHidden) {
  TextWindowTest t;
  t.preferences.keep_open = false;
  const int16_t other = t.space("Other");
  t.give_text(other, "Somewhere else.");
  // A second window, on a space with text, that stays untouched while the other one reaches the
  // empty space. It shows when a change of the shared flag becomes visible elsewhere.
  BookFrameClass* beside = t.open(other);
  // Without KEEP_OPEN the second opening would turn the page of the first window.
  t.preferences.keep_open = true;
  const auto [gate, garden, window] = t.open_gate();
  t.preferences.keep_open = false;
  ASSERT_NE(window, beside);
  ASSERT_TRUE(window->strip()->isVisible());
  EXPECT_FALSE(window->editing());

  // With KEEP_OPEN off again, the garden replaces the gate in the same window, so `window` stays
  // valid for all that follows.
  t.click(window, t.point_of(window, static_cast<int32_t>(kGardenText.find("garden") + 1)));
  ASSERT_EQ(window->shown_space(), garden);
  EXPECT_TRUE(window->editing());
  EXPECT_FALSE(window->strip()->isVisible());
  // Only the ribbon and the ruler stand above the pane.
  EXPECT_EQ(window->pane()->geometry().top(), kRibbonHeight + window->ruler()->ruler_height());
  // The strip is hidden through an option of the document, not a state of the window, which is why
  // other windows follow it and why going back to a space with text does not restore it.
  EXPECT_FALSE(t.document.options.show_textbar);
  // An empty page still has its colour bar down the left edge.
  t.document.keywords.set_colour_of(t.document.spaces.record_at(garden).identity(), 2);
  const Rgb rgb = colour_rgb(2);
  // The pixel at x = 1 is inside the bar, and y = 100 is well down an empty page, so the bar is
  // shown to run down the page and not just beside a line of text.
  EXPECT_EQ(window->pane()->viewport()->grab().toImage().pixelColor(1, 100), QColor(rgb.r, rgb.g, rgb.b));
  save_grab(*window->window(), "text_window_empty_space");
  // The flag is every window's; the other one follows at its next layout.
  EXPECT_TRUE(beside->strip()->isVisible());
  // The size has to change really, here by 10 pixels each way; setting the same size again would
  // cause no layout.
  beside->window()->resize(beside->window()->size() + QSize(10, 10));
  EXPECT_FALSE(beside->strip()->isVisible());

  // Back on a space with text the window reads again; the strip stays hidden until shown.
  t.frame.command(c::kPreviousPage);
  ASSERT_EQ(window->shown_space(), gate);
  // The mode is chosen for each page as it is shown, so the window leaves editing mode by itself
  // on reaching the gate's text.
  EXPECT_FALSE(window->editing());
  EXPECT_FALSE(window->strip()->isVisible());
  t.frame.command(c::kControlStrip);
  EXPECT_TRUE(window->strip()->isVisible());
}

TEST(TextWindow, ShortResourcesCloseTheOldestWindowAndMaySayNoWindowOpens) {
  struct Row {
    const char* name;
    // The list is used up one check at a time. With {5, 40} the first check is short, the oldest
    // window closes and the second check passes. With {9, 9} the second is short too, so the
    // window is refused. The rows rely on a limit above 9 and no higher than 40.
    std::deque<int> free;  // per cent free at each check
    bool opens;
  };
  const Row rows[] = {
      {"enough", {50}, true},
      {"enough once the oldest closed", {5, 40}, true},
      {"still short", {9, 9}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TextWindowTest t;
    const int16_t a = t.space("Alpha");
    const int16_t b = t.space("Beta");
    const int16_t g = t.space("Gamma");
    for (int16_t index : {a, b, g}) t.give_text(index, "Some text.");
    t.open(a);
    t.open(b);
    // Set only after the first two windows are open, so their openings do not use up the values
    // meant for the third.
    t.services.free_resources = row.free;
    t.open(g);
    QApplication::processEvents();
    const bool closed_oldest = row.free.front() < kLowResourcesPercent;
    std::vector<int16_t> expected;
    // The oldest window is closed before the second check, so it is gone even in the last row,
    // where no new window takes its place.
    if (!closed_oldest) expected.push_back(a);
    expected.push_back(b);
    if (row.opens) expected.push_back(g);
    EXPECT_EQ(t.shown(), expected);
    EXPECT_EQ(t.services.alert_dump(),
              row.opens ? "" : "Advice: creating text space: Too many windows are already open. Please close some windows first\n");
  }
}

TEST(TextWindow, TheRightButtonDoesNothingInReadingMode) {
  TextWindowTest t;
  t.preferences.keep_open = false;
  const auto [gate, garden, window] = t.open_gate();
  const int16_t links = t.document.links.count();
  QWidget* viewport = window->pane()->viewport();
  const QPoint word = t.point_of(window, static_cast<int32_t>(kGardenText.find("garden") + 1));
  QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, word);
  // A drag from the linked word to another place, followed by a plain click on the word, covers
  // both gestures. Neither may follow the link or add a new one.
  QTest::mouseMove(viewport, word + QPoint(80, 40));
  QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, word + QPoint(80, 40));
  QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, word);
  EXPECT_EQ(t.shown(), std::vector<int16_t>{gate});
  EXPECT_EQ(t.document.links.count(), links);
  // Unlike a left click on a word without a link, the right button does not even beep.
  EXPECT_EQ(t.services.beeps, 0);
}

TEST(TextWindow, AnAmpersandInATitleIsALetterInTheWindowsMenu) {
  TextWindowTest t;
  MenuBar* menus = install_menu_bar(t.frame);
  BookFrameClass* window = t.open(t.space("Salt & Pepper"));
  EXPECT_EQ(window->window()->windowTitle(), "Salt & Pepper");
  QMenu* list = menus->popup(commands::Popup::kWindows);
  // The list is filled when the menu is about to show, so the signal is sent by hand and no popup
  // has to be opened.
  emit list->aboutToShow();
  QStringList texts;
  for (QAction* action : list->actions()) texts << action->text();
  // In a menu's text "&1" makes 1 the access key, while a doubled ampersand shows as one. The
  // title keeps its single ampersand in the window's own caption.
  EXPECT_TRUE(texts.contains("&1 Salt && Pepper")) << texts.join('|').toStdString();
}

TEST(TextWindow, RecordedTextWindowsReopenWhenTheDocumentIsOpened) {
  TextWindowTest t;
  t.preferences.remember_windows = false;
  const int16_t a = t.space("Alpha");
  const int16_t b = t.space("Beta");
  t.give_text(a, "Alpha's text.");
  // The two rectangles differ in every number and replace the default placing, so a window
  // reopened at a default place or with the other's rectangle would be noticed.
  t.open(a)->window()->setGeometry(10, 20, 300, 200);
  t.open(b)->window()->setGeometry(60, 40, 320, 220);
  const std::vector<WindowRecord> records = WINRECORDER(t.frame);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].window_class, kWindowClassText);
  // The first record is the active window, which is Beta, opened last. After loading, Alpha still
  // heads the list and Beta is active, so the reopening must restore the original order and not
  // simply follow the records.
  EXPECT_TRUE(records[0].is_active());

  const QString path = t.path("tour.qmw");
  // The answer has to be queued before the command, which takes its file name from the dialog.
  t.dialog_answers.push_back(path);
  ASSERT_TRUE(save_as_command(t.frame));
  ASSERT_TRUE(load_document_file(t.frame, path.toStdString(), false));
  std::vector<std::pair<QString, QRect>> reopened;
  for (QMdiSubWindow* window : t.frame.text_windows()) reopened.emplace_back(window->windowTitle(), window->geometry());
  ASSERT_EQ(reopened.size(), 2u);
  EXPECT_EQ(reopened[0], std::make_pair(QString("Alpha"), QRect(10, 20, 300, 200)));
  EXPECT_EQ(reopened[1], std::make_pair(QString("Beta"), QRect(60, 40, 320, 220)));
  ASSERT_NE(t.active(), nullptr);
  // The document has been read anew, so the space is recognised by its title rather than by an
  // index from before the save.
  EXPECT_EQ(t.document.spaces.title_of(t.active()->shown_space()), "Beta");
  save_grab(t.frame, "text_window_reopened");
}

}  // namespace
}  // namespace qm::testing

namespace qm::testing {
namespace {

TEST(TextWindow, StartingOnADocumentWithoutRecordedWindowsShowsItsCoverMaximised) {
  QString path;
  {
    // The inner block ends the first fixture, with its frame and document, before a second one
    // loads the file, so nothing in memory can help the start.
    TextWindowTest t;
    const int16_t cover = t.space("A guided tour");
    t.space("Second");
    t.give_text(cover, "Welcome to the tour. Click a word to go on; the garden waits.");
    path = t.path("cover.qmw");
    t.dialog_answers.push_back(path);
    // Open windows would be recorded in the file and reopened instead of the cover. subWindowList
    // returns a copy, so deleting windows during the loop does not disturb it.
    for (QMdiSubWindow* window : t.frame.workspace()->subWindowList()) delete window;
    ASSERT_TRUE(save_as_command(t.frame));
    // The copy lies outside the first fixture's own folder, so it does not depend on that
    // fixture's lifetime. QFile::copy does not overwrite an existing file, which is why the copy
    // is removed at the end of the test.
    QFile::copy(path, QDir::temp().filePath("qm_text_window_cover.qmw"));
  }
  TextWindowTest t;
  ASSERT_TRUE(load_document_file(t.frame, QDir::temp().filePath("qm_text_window_cover.qmw").toStdString(), true));
  ASSERT_NE(t.active(), nullptr);
  EXPECT_EQ(t.active()->window()->windowTitle(), "A guided tour");
  EXPECT_TRUE(t.active()->window()->isMaximized());
  save_grab(t.frame, "text_window_startup");
  QFile::remove(QDir::temp().filePath("qm_text_window_cover.qmw"));
}

TEST(TextWindow, TheMenusNewTextWindowOpensOnTheCurrentSpaceOrSaysWhy) {
  TextWindowTest t;
  // The top space alone: there is nothing to read.
  t.frame.command(commands::kNewTextWindow);
  EXPECT_EQ(t.services.alert_dump(), "Advice: Text window: Please create a writing space.\n");
  EXPECT_TRUE(t.shown().empty());

  // No current space and no reading position: the cover, the top space's first child.
  const int16_t cover = t.space("Cover");
  const int16_t second = t.space("Second");
  t.give_text(cover, "The cover's text.");
  t.give_text(second, "The second page.");
  // Drops the earlier advice, so the empty dump below speaks for the second command alone.
  t.services.alerts.clear();
  t.frame.command(commands::kNewTextWindow);
  EXPECT_EQ(t.services.alert_dump(), "");
  EXPECT_EQ(t.shown(), std::vector<int16_t>{cover});

  // Back and Cover from the menu move the active text window.
  t.preferences.keep_open = false;
  t.frame.command(commands::kNewTextWindow);  // the window showing the cover comes forward
  EXPECT_EQ(t.shown(), std::vector<int16_t>{cover});
  // go_to works out the move from the windows on show, and the host then carries it out. This
  // takes the window to the second page without needing a link between the two spaces.
  t.host.carry_out(LinkFollowing(t.document, t.reading).go_to(t.shown(), 0, second));
  EXPECT_EQ(t.shown(), std::vector<int16_t>{second});
  t.frame.command(commands::kCoverPage);
  EXPECT_EQ(t.shown(), std::vector<int16_t>{cover});
  // Going to the cover was itself recorded as a visit, so one step back leads to the second page,
  // still in the same single window.
  t.frame.command(commands::kPreviousPage);
  EXPECT_EQ(t.shown(), std::vector<int16_t>{second});
}

}  // namespace
}  // namespace qm::testing

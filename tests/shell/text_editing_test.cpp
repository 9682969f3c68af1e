// Writing in text windows as an author does: entering editing mode, typing, styling with the
// keys, undoing, dragging a link out of the text, and saving; the saved file is read back
// with the document reader. Every path that must give an editing window's text to the store
// first (saving, the save question, closing, showing another space, a second window) has a
// row, and a window whose space is deleted writes nothing back.
#include "text/ui/text_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "commands/command_numbers.h"
#include "files/document_reader.h"
#include "navigation/ui/find_dialog.h"
#include "navigation/ui/link_dialogs.h"
#include "shell/delete_commands.h"
#include "shell/file_commands.h"
#include "shell/frame_view_host.h"
#include "shell/menu_bar.h"
#include "shell/navigation_commands.h"
#include "shell/startup.h"
#include "text_desk_fixture.h"
#include "store/structure_edits.h"
#include "support/document_bytes.h"
#include "text/run_font.h"
#include "text/text_hit_test.h"
#include "views/ui/view_frame.h"

namespace qm::testing {
namespace {

namespace c = commands;

// The frame's host with the link editor answered "changed" at once.
class EditorAnsweringHost : public FrameViewHost {
 public:
  using FrameViewHost::FrameViewHost;
  // Answers for the link editor without opening a box, so a drag that makes a link runs to its end
  // inside the release event and the test goes straight on. The link number is kept first, so a
  // test can tell how often the editor was asked for.
  int edit_link(QWidget*, int16_t link, bool) override {
    edited.push_back(link);
    return kLinkEditorChanged;
  }
  std::vector<int16_t> edited;
};

// Joins the host above to the real text windows. The helpers fall into two sides that must not be
// mixed up: stored_text reads the document's store, while pane_text reads what a window holds,
// including typing that has not been committed yet.
struct TextEditingTest : TextDeskTest<EditorAnsweringHost> {

  int16_t space(const std::string& title) {
    return make_space(document, title, Place{PlaceKind::LastChild, document.spaces.root_index()});
  }
  // Goes through the host as a command would, then takes whichever text window the frame has as
  // active. It relies on opening making the window active, and callers check the result for null.
  BookFrameClass* open(int16_t index) {
    host.open_text_window(index);
    return as_text_window(frame.active_text_window());
  }
  // A window on a space with text, in editing mode with the caret at the end.
  BookFrameClass* edit(int16_t index) {
    BookFrameClass* window = open(index);
    if (window == nullptr) return nullptr;
    // The command switches the mode over, so it turns editing on only for a window that opened in
    // reading mode. A space without text opens in editing mode already, and this call would turn
    // it off; give the space text before using edit.
    window->BOOKFRAMEPROC(c::kEditMode);
    // Ctrl+End gives each test a known start: for "one two" the caret stands at 7, and the
    // expected selections below count from there.
    QTest::keyClick(window->pane(), Qt::Key_End, Qt::ControlModifier);
    return window;
  }
  // Reads the record in the store, so an edit still held by a window does not show here. The last
  // byte that plain_text gives is dropped because it is not part of the text, so the vector must
  // hold at least that byte; a space without text gives an empty string.
  std::string stored_text(int16_t index) {
    const std::optional<std::vector<uint8_t>> text = plain_text(document.pool, document.spaces.record_at(index));
    return text ? std::string(text->begin(), text->end() - 1) : std::string();
  }
  // One byte stands for one character, in the display set rather than UTF-8, so an e with an acute
  // accent compares as the single byte E9.
  static std::string pane_text(BookFrameClass* window) {
    const std::span<const uint8_t> text = window->pane()->model().text();
    return {text.begin(), text.end()};
  }
  // Gives a point in the pane's viewport for a text position: x is halfway between the two sides
  // of the position, y half a line height above the line's bottom. With the area's top at 4, a
  // bottom of 20 and a height of 16, y is 4 + 20 - 8 = 16. It is worked out from the first visible
  // line, so a point taken before scrolling or a change of layout must be taken again.
  static QPoint point_of(BookFrameClass* window, int32_t position) {
    const TextLayout& layout = window->pane()->text_layout();
    const int first = window->pane()->first_visible_line();
    const TextPoint before = position_to_point(layout, first, position, CharacterSide::Before);
    const TextPoint after = position_to_point(layout, first, position, CharacterSide::After);
    return {(before.x + after.x) / 2, layout.area().rect.top + before.bottom - before.height / 2};
  }

};

// The positions checked at the end come from the typing: "The path" fills 0 to 8, " bends" goes to
// 14, " north" to 20, and the Tab's spaces to 25.
TEST(TextEditing, AnAuthorWritesStylesUndoesAndSavesAndTheFileHoldsIt) {
  TextEditingTest t;
  const int16_t walk = t.space("Walk");
  const int16_t wood = t.space("Wood");
  t.give_text(walk, "The path");
  t.give_text(wood, "Trees.");
  BookFrameClass* window = t.edit(walk);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->editing());
  QWidget* pane = window->pane();
  QTest::keyClicks(pane, " bends");
  // With nothing selected, Ctrl+B sets the face for the characters typed next, so bold starts at
  // 14; the second Ctrl+B ends it at 20.
  QTest::keyClick(pane, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClicks(pane, " north");
  QTest::keyClick(pane, Qt::Key_B, Qt::ControlModifier);
  // Tab puts in five spaces here, taking the text from 20 to 25 characters. It also parts the
  // typing for Undo: the undo below takes back "oops" and leaves the spaces.
  QTest::keyClick(pane, Qt::Key_Tab);
  QTest::keyClicks(pane, "oops");
  EXPECT_EQ(TextEditingTest::pane_text(window), "The path bends north     oops");
  // The menu names what Undo takes back; the pane undoes the last word.
  EXPECT_EQ(menu_state_of(t.frame).undo_name, "Typing");
  t.frame.command(c::kUndo);
  EXPECT_EQ(TextEditingTest::pane_text(window), "The path bends north     ");
  EXPECT_EQ(menu_state_of(t.frame).redo_name, "Typing");
  // Takes away one of the five spaces, leaving 24 characters; the accented letter that follows
  // brings the length back to 25.
  QTest::keyClick(pane, Qt::Key_Backspace);
  // A character the display set cannot hold is refused with a beep.
  const int beeps = t.services.beeps;
  // The event is built by hand so that it carries U+0101 as its text, with no key code that stands
  // for it.
  QKeyEvent macron(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x0101)));
  QApplication::sendEvent(pane, &macron);
  // Counted from the figure taken just before, so earlier beeps do not matter. That the refused
  // character left the text alone is seen in the comparison after the next input.
  EXPECT_EQ(t.services.beeps, beeps + 1);
  // A dead key's composed character comes through the input method.
  QInputMethodEvent composed;
  composed.setCommitString(QString(QChar(0x00E9)));
  QApplication::sendEvent(pane, &composed);
  EXPECT_EQ(TextEditingTest::pane_text(window), "The path bends north    \xE9");

  // Select "path" by a double click and drag a link from it to the window on Wood.
  QTest::mouseDClick(window->pane()->viewport(), Qt::LeftButton, Qt::NoModifier, TextEditingTest::point_of(window, 5));
  // Position 5 is the "a" of "path", which runs from 4 to 8. These are the anchor start 4 and
  // length 4 looked for in the saved link.
  EXPECT_EQ(window->pane()->model().selected_text(255), "path");
  BookFrameClass* other = t.open(wood);
  ASSERT_NE(other, nullptr);
  // Shifted right and down so that part of the Wood window stays clear of the Walk window; the
  // drop point must lie on that part.
  other->window()->move(other->window()->x() + 250, other->window()->y() + 150);
  const QPoint from = TextEditingTest::point_of(window, 5);
  QTest::mousePress(window->pane()->viewport(), Qt::RightButton, Qt::NoModifier, from);
  // A point of the Wood window that the Walk window does not cover.
  const QPoint over = t.frame.workspace()->viewport()->mapToGlobal(
      QPoint(window->window()->geometry().right() + 40, other->window()->y() + 100));
  // The release goes to the pane where the press began, as Qt delivers it while a button is held.
  // The drop point is therefore turned from screen coordinates into that pane's own, where it lies
  // outside its bounds.
  QTest::mouseRelease(window->pane()->viewport(), Qt::RightButton, Qt::NoModifier,
                      window->pane()->viewport()->mapFromGlobal(over));
  ASSERT_EQ(t.host.edited.size(), 1u);
  save_grab(*t.frame.workspace(), "text_editing_walk");

  // Save As writes what the window holds; the reader reads it back.
  t.dialog_answers.push_back(t.path("walk"));
  // The answer queued for the file name has no extension, and the file is then opened as
  // "walk.qmw", so this also checks that saving adds one.
  t.frame.command(c::kSaveAs);
  // A second document with its own services and preferences, so that what is checked comes from
  // the file and not from the document still open.
  RecordingServices services;
  Preferences preferences;
  Document read(services, preferences);
  ASSERT_TRUE(open_document_file(read, t.path("walk.qmw").toStdString()).loaded);
  int16_t stored = -1;
  // The space is looked up by title, so the test does not depend on the index it gets when the
  // file is read. If none matches, stored stays -1 and the assertion stops the test before the
  // index is used.
  for (int16_t i = 0; i < read.spaces.count(); ++i) {
    if (read.spaces.title_of(i) == "Walk") stored = i;
  }
  ASSERT_GE(stored, 0);
  const std::optional<std::vector<uint8_t>> text = plain_text(read.pool, read.spaces.record_at(stored));
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text->begin(), text->end() - 1), "The path bends north    \xE9");
  const WritingSpace& record = read.spaces.record_at(stored);
  std::string faces;
  // Each run is written as its first character followed by "b" for bold or "-" for not bold, so a
  // run starting at 14 in bold adds "14b ".
  for (const StyleRun& run : style_runs(read.pool.bytes(record.styles), StyleRun{})) {
    faces += std::to_string(run.first_character) + (run.face & kFaceBold ? "b " : "- ");
  }
  // Bold covers 14 to 20, which is " north" with its leading space. The text is 25 characters
  // long, so the last run starts at its very end and covers no character.
  EXPECT_EQ(faces, "0- 14b 20- 25- ");
  ASSERT_EQ(read.links.count(), 1);
  LinkRecord link;
  read.links.read(0, &link, nullptr, nullptr);
  EXPECT_EQ(link.anchor_start, 4);
  EXPECT_EQ(link.anchor_length, 4);
  // The link names its destination by id and creator, not by index, so the pair is looked up in
  // the document that was read.
  EXPECT_EQ(read.spaces.title_of(link.destination_id, link.destination_creator), "Wood");
}

TEST(TextEditing, ALinkDraggedOutOfTheTextEndsOnTheSpaceUnderItInEveryStructureView) {
  // Each view gets a fresh document and frame, so the counts of one link below hold for each
  // command by itself.
  for (int command : {c::kNewChartView, c::kNewOutlineView, c::kNewTreemapView}) {
    SCOPED_TRACE(command);
    TextEditingTest t;
    const int16_t walk = t.space("Walk");
    const int16_t wood = t.space("Wood");
    t.give_text(walk, "The path");
    BookFrameClass* window = t.edit(walk);
    ASSERT_NE(window, nullptr);
    // The text window takes the left 300 pixels and the view starts at 310, so neither covers the
    // other and the drop point can only fall on the view.
    window->window()->setGeometry(0, 0, 300, 300);
    QTest::mouseDClick(window->pane()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       TextEditingTest::point_of(window, 5));
    ASSERT_EQ(window->pane()->model().selected_text(255), "path");

    // The treemap is opened on the top space so that Wood, its child, is among the boxes drawn;
    // the other two views are opened on Wood itself.
    t.host.open_view(command, command == c::kNewTreemapView ? t.document.spaces.root_index() : wood);
    ViewFrame* view = as_view_frame(t.frame.workspace()->activeSubWindow());
    ASSERT_NE(view, nullptr);
    view->window()->setGeometry(310, 0, 480, 420);
    // Lets the view take its new size before the boxes are measured.
    QApplication::processEvents();
    ViewPane* pane = view->view_pane();
    const QRect box = pane->space_rect(wood);
    ASSERT_FALSE(box.isEmpty());
    // The box is measured in the view's whole content, so the scroll position is taken off to
    // reach the viewport and from there the screen.
    const QPoint over = pane->viewport()->mapToGlobal(box.center() - pane->scroll_position());
    // Checks the aim before the drag, so that a later failure points at the link making and not at
    // a missed box.
    ASSERT_EQ(pane->space_at_global(over), wood);

    // Opening the view made it the active window; the text window is made active again so that the
    // drag starts from it.
    t.frame.workspace()->setActiveSubWindow(window->window());
    QTest::mousePress(window->pane()->viewport(), Qt::RightButton, Qt::NoModifier, TextEditingTest::point_of(window, 5));
    QTest::mouseRelease(window->pane()->viewport(), Qt::RightButton, Qt::NoModifier,
                        window->pane()->viewport()->mapFromGlobal(over));
    ASSERT_EQ(t.host.edited.size(), 1u);
    ASSERT_EQ(t.document.links.count(), 1);
    LinkRecord link;
    t.document.links.read(0, &link, nullptr, nullptr);
    EXPECT_EQ(t.document.spaces.index_of(link.destination()), wood);
    EXPECT_EQ(link.anchor_start, 4);
    EXPECT_EQ(link.anchor_length, 4);
  }
}

// Each row runs one way out of an edit on text that only the window holds, then looks in the store
// for it.
TEST(TextEditing, NoEditIsLostOnTheWayToTheStore) {
  // The name goes into the failure messages, then is the step under test, and asks_to_save tells
  // whether that step must put the save question.
  struct Row {
    const char* name;
    std::function<void(TextEditingTest&, BookFrameClass*)> then;
    bool asks_to_save;
  };
  const Row rows[] = {
      {"Save", [](TextEditingTest& t, BookFrameClass*) {
         // The document has no file yet, so Save needs a name; the answer is queued before the
         // command runs.
         t.dialog_answers.push_back(t.path("saved"));
         t.frame.command(c::kSave);
       }, false},
      {"the save question of Close", [](TextEditingTest& t, BookFrameClass*) { t.frame.command(c::kClose); }, true},
      {"the save question of New", [](TextEditingTest& t, BookFrameClass*) { t.frame.command(c::kNew); }, true},
      {"leaving editing mode", [](TextEditingTest& t, BookFrameClass*) { t.frame.command(c::kEditMode); }, false},
      {"closing the window", [](TextEditingTest&, BookFrameClass* w) { w->window()->close(); }, false},
      {"Exit", [](TextEditingTest& t, BookFrameClass*) { t.frame.command(c::kExit); }, true},
      {"showing another space", [](TextEditingTest& t, BookFrameClass* w) { w->show_space(t.space("Other")); },
       false},
      {"a command that reads the texts", [](TextEditingTest& t, BookFrameClass*) { t.frame.command(c::kFindText); },
       false},
      {"deleting another space", [](TextEditingTest& t, BookFrameClass*) {
         const int16_t other = t.space("Other");
         // The callback answers the command's question with 0 in place of a box, so the deletion
         // goes through without waiting for a user.
         EXPECT_TRUE(delete_space_command(t.frame, other, [](QWidget*, const QString&) { return 0; }));
       }, false},
      {"a search of the open find dialog", [](TextEditingTest& t, BookFrameClass*) {
         FindDialog* dialog = find_dialog(t.frame);
         ASSERT_NE(dialog, nullptr);
         // The stored text is "Go" and " on" is typed after the dialog was opened, so one result
         // for "on" can come only if the search took in the window's latest text.
         dialog->query_field()->setText("on");
         dialog->find();
         EXPECT_EQ(dialog->results()->count(), 1);
       }, false},
  };
  for (const Row& row : rows) {
    TextEditingTest t;
    const int16_t walk = t.space("Walk");
    t.give_text(walk, "Go");
    BookFrameClass* window = t.edit(walk);
    ASSERT_NE(window, nullptr) << row.name;
    // An open find dialog searches whatever the windows hold when its Find is pressed.
    t.frame.command(c::kFindText);
    QTest::keyClicks(window->pane(), " on");
    // Clearing the flag here takes the typing out of the account; what sets it again must be the
    // style change alone.
    t.document.context.notifier.clear_changed();
    // Only a style change, made after the changed flag went: it must count too.
    window->pane()->toggle_face(kFaceItalic);
    EXPECT_TRUE(t.document.changed()) << row.name;
    // The services count save questions over the whole test, so the figure is taken just before
    // the step and compared after it.
    const int questions = t.services.save_questions;
    row.then(t, window);
    // The same index is read after Close, New and Exit too, so those rows rely on the document
    // still holding Walk when the command returns.
    EXPECT_EQ(t.stored_text(walk), "Go on") << row.name;
    // Checks both ways: a row that expects the question fails without it, and a row that expects
    // none fails if one was put.
    EXPECT_EQ(t.services.save_questions > questions, row.asks_to_save) << row.name;
  }
}

TEST(TextEditing, OneWindowEditsASpaceAndTheOthersFollowItsCommits) {
  TextEditingTest t;
  const int16_t walk = t.space("Walk");
  const int16_t wood = t.space("Wood");
  t.give_text(walk, "Go");
  t.give_text(wood, "Trees");
  BookFrameClass* first = t.edit(walk);
  QTest::keyClicks(first->pane(), " on");
  BookFrameClass* second = t.open(wood);
  ASSERT_NE(second, first);
  // Activating the second window took the first one's text to the store.
  second->show_space(walk);
  EXPECT_EQ(TextEditingTest::pane_text(second), "Go on");
  // The first window has kept its editing mode while another was active, so typing goes on at the
  // end of "Go on".
  t.frame.workspace()->setActiveSubWindow(first->window());
  QTest::keyClicks(first->pane(), " now");
  // Committed by hand while the first window stays active, so the second window's new text cannot
  // come from a change of window.
  first->commit_text();
  EXPECT_EQ(TextEditingTest::pane_text(second), "Go on now") << "the second window follows each commit";
  second->set_editing_mode(true);
  EXPECT_FALSE(first->editing()) << "the space is edited in one window at a time";
  EXPECT_TRUE(second->editing());

  // A window whose space is deleted closes and writes nothing back.
  QTest::keyClicks(second->pane(), "!");
  // The pointer turns null when the window object is destroyed, so it can be asked about
  // afterwards; the plain pointer second must not be used from here on. The "!" just typed leaves
  // something uncommitted that a closing window could write back.
  QPointer<QMdiSubWindow> gone(second->window());
  delete_space(t.document, walk, false);
  // Runs the event loop for a moment, so that a window closing through a posted event is gone
  // before the check.
  QTest::qWait(10);
  EXPECT_TRUE(gone.isNull());
  for (int16_t i = 0; i < t.document.spaces.count(); ++i) EXPECT_NE(t.document.spaces.title_of(i), "Walk");
}

// Each row starts in editing mode with the caret at the end of its text, does one thing, and gives
// the text, the selection and the link's length expected after it.
TEST(TextEditing, KeysAndClicksOfTheEditingPane) {
  struct Row {
    const char* name;
    std::string text;
    // The end is not part of the anchor: 2 and 6 in "a link" mark "link", four characters. A start
    // of -1 means that no link is made, and anchor_length_after is then not looked at.
    int16_t anchor_start, anchor_end;  // a text link's anchor in it
    std::function<void(TextEditingTest&, BookFrameClass*)> act;
    std::string after;
    int32_t selection_start, selection_end;
    int16_t anchor_length_after;
  };
  const Row rows[] = {
      {"Shift+Space at a link's end does not lengthen it", "a link", 2, 6,
       [](TextEditingTest&, BookFrameClass* w) { QTest::keyClick(w->pane(), Qt::Key_Space, Qt::ShiftModifier); },
       "a link ", 7, 7, 4},
      {"another character there does", "a link", 2, 6,
       [](TextEditingTest&, BookFrameClass* w) { QTest::keyClicks(w->pane(), "s"); }, "a links", 7, 7, 5},
      {"Ctrl+Left goes to the start of the word", "one two", -1, -1,
       [](TextEditingTest&, BookFrameClass* w) { QTest::keyClick(w->pane(), Qt::Key_Left, Qt::ControlModifier); },
       "one two", 4, 4, 0},
      {"Shift+Left extends from the caret", "one two", -1, -1,
       [](TextEditingTest&, BookFrameClass* w) {
         // The caret goes from 7 to 6 and then to 5 while the other end stays at 7, giving the
         // selection 5 to 7.
         QTest::keyClick(w->pane(), Qt::Key_Left, Qt::ShiftModifier);
         QTest::keyClick(w->pane(), Qt::Key_Left, Qt::ShiftModifier);
       },
       "one two", 5, 7, 0},
      {"Up from the first line goes to 0", "one two", -1, -1,
       [](TextEditingTest&, BookFrameClass* w) { QTest::keyClick(w->pane(), Qt::Key_Up); }, "one two", 0, 0, 0},
      {"Select all and Clear", "one two", -1, -1,
       [](TextEditingTest&, BookFrameClass* w) {
         w->BOOKFRAMEPROC(c::kSelectAll);
         EXPECT_TRUE(w->pane()->edit_command(c::kClear));
       },
       "", 0, 0, 0},
      {"Shift+click extends the selection", "one two", -1, -1,
       [](TextEditingTest&, BookFrameClass* w) {
         // The plain click drops the caret at 1 and fixes that end; the Shift+click then moves the
         // other end to 5, whatever the caret was before.
         QTest::mouseClick(w->pane()->viewport(), Qt::LeftButton, Qt::NoModifier, TextEditingTest::point_of(w, 1));
         QTest::mouseClick(w->pane()->viewport(), Qt::LeftButton, Qt::ShiftModifier, TextEditingTest::point_of(w, 5));
       },
       "one two", 1, 5, 0},
      {"a drag selects", "one two", -1, -1,
       [](TextEditingTest&, BookFrameClass* w) {
         QWidget* viewport = w->pane()->viewport();
         QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, TextEditingTest::point_of(w, 6));
         // A move changes no button but reports the left one as held, which makes it part of the
         // drag. The drag runs backwards from 6 to 2, yet the selection is given in order, as 2 to
         // 6.
         QMouseEvent move(QEvent::MouseMove, TextEditingTest::point_of(w, 2), viewport->mapToGlobal(TextEditingTest::point_of(w, 2)),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(viewport, &move);
         QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, TextEditingTest::point_of(w, 2));
       },
       "one two", 2, 6, 0},
      {"colour commands colour the selected text", "one two", -1, -1,
       [](TextEditingTest& t, BookFrameClass* w) {
         w->BOOKFRAMEPROC(c::kSelectAll);
         // The colour's index is its distance from the first colour command, so this command must
         // give the first run index 5.
         t.frame.command(c::kFirstColour + 5);
         EXPECT_EQ(run_colour_index(w->pane()->model().runs().front()), 5);
       },
       "one two", 0, 7, 0},
  };
  for (const Row& row : rows) {
    TextEditingTest t;
    const int16_t walk = t.space("Walk");
    const int16_t wood = t.space("Wood");
    t.give_text(walk, row.text);
    if (row.anchor_start >= 0) {
      // Made before the window opens, so the editing pane has the anchor from the start and can
      // adjust it as the text changes.
      ASSERT_TRUE(make_link(t.document, walk, wood, "", "", row.anchor_start, row.anchor_end, 0, std::nullopt));
    }
    BookFrameClass* window = t.edit(walk);
    ASSERT_NE(window, nullptr) << row.name;
    row.act(t, window);
    EXPECT_EQ(TextEditingTest::pane_text(window), row.after) << row.name;
    EXPECT_EQ(window->pane()->model().selection_start(), row.selection_start) << row.name;
    EXPECT_EQ(window->pane()->model().selection_end(), row.selection_end) << row.name;
    if (row.anchor_start >= 0) {
      LinkRecord link;
      // Read straight after the action with no commit in between, so the link's length must follow
      // the typing at once.
      t.document.links.read(0, &link, nullptr, nullptr);
      EXPECT_EQ(link.anchor_length, row.anchor_length_after) << row.name;
    }
  }
}

TEST(TextEditing, PicturesAreSelectedMovedUndoneAndGiveAreaLinks) {
  TextEditingTest t;
  const int16_t album = t.space("Album");
  const int16_t beach = t.space("Beach");
  t.give_text(beach, "Sand.");
  // The picture goes into the store through a pane state built by hand, since give_text stores
  // text alone. Its entry and its bitmap go into two lists that are matched by position, so one
  // must be added to each.
  TextPaneState stored;
  stored.set_text("Look  here.");
  PictureEntry picture;
  // Position 4 is the first of the two spaces in "Look  here."; the picture hangs on that
  // character, and deleting it later takes the picture away.
  picture.anchor = 4;
  picture.display = {0, 0, 60, 40};
  stored.pictures.push_back(picture);
  stored.picture_data.push_back(small_bitmap(60, 40, 0, 160, 0));
  stored.editing = true;
  ASSERT_TRUE(store_from_text_window(t.document.pool, t.document.spaces, album, stored, 1, t.services));
  BookFrameClass* window = t.edit(album);
  QuillmarchClass* pane = window->pane();
  QWidget* viewport = pane->viewport();
  const std::optional<PaneRect> shown = picture_rect(pane->text_layout(), pane->model().pictures(), 0, 0);
  ASSERT_TRUE(shown);
  const QPoint inside(shown->left + 20, shown->top + 20);
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_EQ(pane->model().selected_picture(), 0);
  EXPECT_EQ(pane->model().selection_start(), 4) << "the caret goes to the picture's anchor";

  // Shift and a drag move it sideways, held inside the text area.
  const int32_t room = pane->text_layout().area().rect.right - shown->right;
  QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier, inside);
  QMouseEvent move(QEvent::MouseMove, inside + QPoint(30, 5), viewport->mapToGlobal(inside + QPoint(30, 5)),
                   Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(viewport, &move);
  save_grab(*window->window(), "text_editing_picture_move");
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier, inside + QPoint(30, 5));
  // The drag asks for 30 pixels to the right, but the picture stops at the edge of the text area:
  // with a room of 12 it would move 12. The 5 pixels downwards have no part in this figure.
  EXPECT_EQ(pane->model().pictures()[0].display.left, std::min(30, room));
  // One undo takes back the whole drag. It is also needed for what follows, since the points below
  // are worked out from the place measured before the move.
  t.frame.command(c::kUndo);
  EXPECT_EQ(pane->model().pictures()[0].display.left, 0);

  // A plain press on the selected picture draws an area; a right drag makes a picture link.
  const QPoint corner(shown->left + 10, shown->top + 8);
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, corner);
  QMouseEvent draw(QEvent::MouseMove, corner + QPoint(30, 22), viewport->mapToGlobal(corner + QPoint(30, 22)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &draw);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, corner + QPoint(30, 22));
  BookFrameClass* other = t.open(beach);
  other->window()->move(300, 150);
  // Five pixels inside the corner of the area just drawn, so the right drag starts within it.
  QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, corner + QPoint(5, 5));
  const QPoint over = t.frame.workspace()->viewport()->mapToGlobal(
      QPoint(window->window()->geometry().right() + 40, other->window()->y() + 100));
  QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, viewport->mapFromGlobal(over));
  ASSERT_EQ(t.document.links.count(), 1);
  LinkRecord link;
  t.document.links.read(0, &link, nullptr, nullptr);
  EXPECT_EQ(link.anchor_start, 4);
  // The area is kept relative to the picture's corner: the press was at 10, 8 and the drag went 30
  // across and 22 down, which gives 40, 30 for the far corner.
  EXPECT_EQ(link.hot, (HotRect{10, 8, 40, 30}));
  EXPECT_EQ(t.document.spaces.title_of(link.destination_id, link.destination_creator), "Beach");

  // Deleting the picture's character removes the picture and its link; undo brings both back.
  t.frame.workspace()->setActiveSubWindow(window->window());
  pane->setFocus();
  QTest::keyClick(pane, Qt::Key_Home);
  // Four steps from the start of the line put the caret at 4, just before the picture's character,
  // so Delete removes that one.
  for (int i = 0; i < 4; ++i) QTest::keyClick(pane, Qt::Key_Right);
  QTest::keyClick(pane, Qt::Key_Delete);
  EXPECT_TRUE(pane->model().pictures().empty());
  EXPECT_EQ(t.document.links.count(), 0);
  t.frame.command(c::kUndo);
  EXPECT_EQ(pane->model().pictures().size(), 1u);
  EXPECT_EQ(t.document.links.count(), 1);
}

TEST(TextEditing, TheRibbonAndTheRulerWorkOnTheEditedText) {
  TextEditingTest t;
  const int16_t walk = t.space("Walk");
  t.give_text(walk, "A long walk through the wood.");
  BookFrameClass* window = t.edit(walk);
  QuillmarchClass* pane = window->pane();
  window->BOOKFRAMEPROC(c::kSelectAll);
  // The control is found by number and must be a button; the assertion stops the test before a
  // null one is clicked.
  auto* bold = qobject_cast<QAbstractButton*>(window->ribbon()->control(254));
  ASSERT_NE(bold, nullptr);
  bold->click();
  EXPECT_EQ(pane->model().runs().front().face & kFaceBold, kFaceBold);
  pane->set_justification(Justification::Centre);
  // The justification was set on the pane directly, so the ribbon is told to show the current
  // style before the picture is taken.
  window->ribbon()->show_style();
  save_grab(*window->window(), "text_editing_ribbon");
  // Leaving editing mode takes the window's text and format to the store, which is why the
  // record's flag is read after this and not before.
  t.frame.command(c::kEditMode);
  EXPECT_FALSE(window->editing());
  EXPECT_NE(t.document.spaces.record_at(walk).format_flags & kFlagCentred, 0) << "the justification is stored";
  // Undo is the pane's: nothing to undo outside editing mode.
  EXPECT_TRUE(menu_state_of(t.frame).undo_name.empty() || !menu_state_of(t.frame).target.text_window_editing);
}

TEST(TextEditing, ADragBelowThePaneScrollsAndExtendsOnTheTimer) {
  TextEditingTest t;
  const int16_t walk = t.space("Walk");
  std::string text;
  // Eighty lines, each ended by a carriage return, to give the pane more text than it shows, so
  // that there is something to scroll to.
  for (int i = 0; i < 80; ++i) text += "Line " + std::to_string(i) + "\r";
  t.give_text(walk, text);
  BookFrameClass* window = t.edit(walk);
  QuillmarchClass* pane = window->pane();
  // Entering editing mode put the caret at the end of the text, so the pane is brought back to the
  // top. This must come before the start point is worked out, which depends on the first visible
  // line.
  pane->scroll_to_line(0);
  QWidget* viewport = pane->viewport();
  const QPoint start = TextEditingTest::point_of(window, 2);
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
  const QPoint below(start.x(), viewport->height() + 20);
  QMouseEvent move(QEvent::MouseMove, below, viewport->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  // Taken after the move but before any waiting, so a larger value later can only come from the
  // timer, as no further mouse event is sent.
  const int32_t first_end = pane->model().selection_end();
  QTest::qWait(QuillmarchClass::kAutoScrollMs * 6);
  EXPECT_GT(pane->first_visible_line(), 0);
  EXPECT_GT(pane->model().selection_end(), first_end) << "the selection follows the lines scrolled in";
  // The end where the press fell stays at 2 however far the pane scrolls.
  EXPECT_EQ(pane->model().selection_start(), 2);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, below);
  const int after_release = pane->first_visible_line();
  // Waits over several timer periods again, with the button up; a timer still running would change
  // the first line in that time.
  QTest::qWait(QuillmarchClass::kAutoScrollMs * 3);
  EXPECT_EQ(pane->first_visible_line(), after_release) << "releasing the button stops the scrolling";
}

TEST(TextEditing, AnEmptySpaceOpensForEditingAndALetterAsksInReadingMode) {
  TextEditingTest t;
  const int16_t empty = t.space("Empty");
  BookFrameClass* window = t.open(empty);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->editing());
  // The space opened in editing mode because it is empty, so the same command that starts editing
  // elsewhere ends it here.
  window->BOOKFRAMEPROC(c::kEditMode);
  EXPECT_FALSE(window->editing());
  // The answer is queued before the key, because the question is put while the key is being
  // handled.
  t.services.yes_no_answers.push_back(true);
  QTest::keyClicks(window->pane(), "W");
  EXPECT_TRUE(window->editing());
  EXPECT_EQ(TextEditingTest::pane_text(window), "W") << "Yes types the letter";
}

}  // namespace
}  // namespace qm::testing

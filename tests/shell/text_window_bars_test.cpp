// The ribbon and the ruler of a text window: laid out above the pane in editing mode, taking
// no height in reading mode, right of the path list when it is shown, and the ribbon's status
// texts reaching the frame's status bar.
#include "text/ui/text_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

#include "commands/command_numbers.h"
#include "shell/file_commands.h"
#include "shell/frame_view_host.h"
#include "shell/startup.h"
#include "shell/window_walks.h"
#include "text_desk_fixture.h"
#include "store/structure_edits.h"
#include "text/run_font.h"
#include "text/ruler_rules.h"
#include "text/ui/ribbon.h"
#include "text/ui/ruler.h"

namespace qm::testing {
namespace {

// Each test makes its own BarsTest as a local object, so documents, windows and options never
// carry over from one test to the next.
struct BarsTest : TextDeskTest<> {
  // The text is stored in the space's record first and the window opened afterwards, so the window
  // finds a page to read and starts in reading mode; a space without text would open in editing
  // mode. The result is whatever text window is active, null if none is, so callers assert on it
  // before use.
  BookFrameClass* open_with_text(const std::string& title, const std::string& text) {
    const int16_t index = make_space(document, title, Place{PlaceKind::LastChild, 0});
    TextPaneState pane;
    pane.set_text(text);
    pane.editing = true;
    EXPECT_TRUE(store_from_text_window(document.pool, document.spaces, index, pane, 1, services));
    host.open_text_window(index);
    return as_text_window(frame.active_text_window());
  }
};

TEST(TextWindowBars, TheRibbonAndRulerStandAboveThePaneOnlyWhileEditing) {
  BarsTest t;
  BookFrameClass* window = t.open_with_text("Harbour", "The boats came in at dusk.");
  ASSERT_NE(window, nullptr);
  // A hidden strip takes no height, so it counts as 0 here and the expected positions below hold
  // either way.
  const int strip = window->strip()->isVisible() ? window->strip()->height() : 0;
  const int ruler_height = window->ruler()->ruler_height();
  struct Row {
    const char* name;
    bool editing, path_list;
  };
  // The rows run in order on one window, so each tests a change from the row before. The last
  // repeats the first to show that the bars and the path list give all their space back.
  const Row rows[] = {
      {"reading", false, false},
      {"editing", true, false},
      {"editing with the path list", true, true},
      {"reading with the path list", false, true},
      {"reading again", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The path list can only be toggled, so the current state is compared first; an unconditional
    // toggle would put every second row out of step.
    if (window->path_list_shown() != row.path_list) window->toggle_path_list();
    window->set_editing_mode(row.editing);
    const int left = row.path_list ? window->path_list()->width() : 0;
    const int bars = row.editing ? kRibbonHeight + ruler_height : 0;
    EXPECT_EQ(window->ribbon()->isVisible(), row.editing);
    EXPECT_EQ(window->ruler()->isVisible(), row.editing);
    // The bars' rectangles are compared only while they are shown; in reading mode their
    // visibility and the pane's rectangle settle the matter.
    if (row.editing) {
      EXPECT_EQ(window->ribbon()->geometry(), QRect(left, strip, window->width() - left, kRibbonHeight));
      EXPECT_EQ(window->ruler()->geometry(),
                QRect(left, strip + kRibbonHeight, window->width() - left, ruler_height));
    }
    // The pane gets what remains: it begins below the strip and the bars and right of the path
    // list, and its height shrinks by exactly what its top moved down.
    EXPECT_EQ(window->pane()->geometry(),
              QRect(left, strip + bars, window->width() - left, window->height() - strip - bars));
  }
  window->set_editing_mode(true);
  save_grab(*window, "text_window_editing_bars");
}

TEST(TextWindowBars, TheRibbonsStatusTextsReachTheStatusBar) {
  BarsTest t;
  BookFrameClass* window = t.open_with_text("Quay", "Ropes and nets.");
  ASSERT_NE(window, nullptr);
  window->set_editing_mode(true);
  // The events are sent straight to the control and handled before sendEvent returns, so the
  // status text can be read at once and no real pointer is needed.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(window->ribbon()->control(ribbon::kCentre), &enter);
  EXPECT_EQ(t.frame.status_text(), "Center text");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(window->ribbon()->control(ribbon::kCentre), &leave);
  EXPECT_EQ(t.frame.status_text(), "");
}

// The stored runs of a space, as "@first f<font> s<size> face<bits>" each.
std::string stored_runs(Document& document, int16_t index) {
  // The runs are read back from the stored record, not from the pane, so they show only what a
  // commit has written. An unreadable record gives a text that no expected dump equals.
  TextPaneState stored;
  if (!show_in_text_window(document.pool, document.spaces.record_at(index), document.text_defaults(), stored,
                           document.services())) {
    return "(not readable)";
  }
  std::string dump;
  for (const StyleRun& run : style_runs(stored.styles, default_style_run(document.text_defaults()))) {
    dump += "@" + std::to_string(run.first_character) + " f" + std::to_string(run.font_number) + " s" +
            std::to_string(run.size) + " face" + std::to_string(run.face) + ";";
  }
  return dump;
}

TEST(TextWindowBars, TheRibbonStylesTheSelectionAndTheCommitStoresIt) {
  BarsTest t;
  BookFrameClass* window = t.open_with_text("Harbour", "The boats came in at dusk.");
  ASSERT_NE(window, nullptr);
  const int16_t index = window->shown_space();
  window->set_editing_mode(true);
  Ribbon* ribbon = window->ribbon();
  // With the whole text selected, each choice below covers every character, which is why a single
  // run starting at 0 is expected at the end.
  ASSERT_TRUE(window->pane()->edit_command(commands::kSelectAll));

  QTest::mouseClick(qobject_cast<QAbstractButton*>(ribbon->control(ribbon::kBold)), Qt::LeftButton);
  auto* size = qobject_cast<QComboBox*>(ribbon->control(ribbon::kSize));
  // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
  // the test emits it itself. The same goes for the font list below.
  size->setCurrentIndex(size->findText("24"));
  emit size->activated(size->currentIndex());
  // A face the font table lacks is entered into it and applied by its new number.
  t.document.options.fonts.clear();
  // With 4096 the only number in the table, the added face gets the next one, 4097, which both the
  // table and the stored run must show.
  t.document.options.fonts.add(4096, "Liberation Sans", true);
  auto* faces = qobject_cast<QComboBox*>(ribbon->control(ribbon::kFont));
  const int serif = faces->findText("Liberation Serif");
  ASSERT_GE(serif, 0) << "the face is not installed";
  faces->setCurrentIndex(serif);
  emit faces->activated(serif);
  QTest::mouseClick(qobject_cast<QAbstractButton*>(ribbon->control(ribbon::kRightJustify)), Qt::LeftButton);
  EXPECT_TRUE(t.document.changed());

  // Leaving editing mode commits the page; the record may be read only after this.
  window->set_editing_mode(false);
  const int16_t new_face = t.document.options.fonts.number_of("Liberation Serif");
  EXPECT_EQ(new_face, 4097);
  EXPECT_EQ(stored_runs(t.document, index), "@0 f4097 s24 face1;");
  // The mask 0x30 picks out the two justification bits: 0x20 is right, and 0x10 is centred in the
  // next test.
  EXPECT_EQ(t.document.spaces.record_at(index).format_flags & 0x30, 0x20u) << "right-justified";
}

TEST(TextWindowBars, AJustificationAloneIsStoredAtTheCommit) {
  BarsTest t;
  BookFrameClass* window = t.open_with_text("Pier", "Gulls.");
  ASSERT_NE(window, nullptr);
  // Making the space and storing its text come before this line. Clearing the flag here means that
  // only the click on the button can set it again.
  t.document.context.notifier.clear_changed();
  window->set_editing_mode(true);
  QTest::mouseClick(qobject_cast<QAbstractButton*>(window->ribbon()->control(ribbon::kCentre)), Qt::LeftButton);
  EXPECT_TRUE(t.document.changed()) << "the save question must be asked for it";
  window->set_editing_mode(false);
  EXPECT_EQ(t.document.spaces.record_at(window->shown_space()).format_flags & 0x30, 0x10u);
}

TEST(TextWindowBars, TheRibbonShowsTheStyleAtTheCaretAndTheRulerMovesTheText) {
  BarsTest t;
  BookFrameClass* window = t.open_with_text("Quay", "Ropes and nets.");
  ASSERT_NE(window, nullptr);
  window->set_editing_mode(true);
  QuillmarchClass* pane = window->pane();
  ASSERT_TRUE(pane->edit_command(commands::kSelectAll));
  StyleChange bold;
  bold.face_set = kFaceBold;
  // The style is applied to the pane directly, past the ribbon, so a checked Bold button proves
  // that the ribbon follows the pane.
  pane->apply_style(bold);
  EXPECT_TRUE(qobject_cast<QAbstractButton*>(window->ribbon()->control(ribbon::kBold))->isChecked());

  const int left_before = pane->text_layout().area().rect.left;
  RulerClass* ruler = window->ruler();
  const int y = ruler->height() - 2;  // the left margin marker's half
  // The pointer travels from 37 to 110, which is 73 pixels, yet the margin ends at 108 and the
  // text moves by 72. The marker settles on a position of the ruler's own near the pointer, so the
  // expected numbers are not the raw mouse positions.
  QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(37, y));
  QTest::mouseMove(ruler, QPoint(60, y));
  QTest::mouseMove(ruler, QPoint(110, y));
  QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(110, y));
  EXPECT_EQ(pane->margins().left, 108);
  EXPECT_EQ(pane->text_layout().area().rect.left, left_before + 72);
  save_grab(*window, "text_window_ruler_dragged");
}

TEST(TextWindowBars, AnEmptySpaceOpensWithItsRibbonAndRuler) {
  BarsTest t;
  const int16_t empty = make_space(t.document, "Blank", Place{PlaceKind::LastChild, 0});
  // No text is stored and the mode is never set by the test, so editing mode and both bars come
  // from the opening itself.
  t.host.open_text_window(empty);
  BookFrameClass* window = as_text_window(t.frame.active_text_window());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->editing());
  EXPECT_TRUE(window->ribbon()->isVisible());
  EXPECT_TRUE(window->ruler()->isVisible());
}

}  // namespace
}  // namespace qm::testing

// Where new text windows go, what their strip shows, the compass's moves, the wheel's lines,
// the slack of a word click, the edge zones and their cursors, where picture links stand and
// which letters ask to edit.
#include "text/text_window_rules.h"

#include <gtest/gtest.h>

#include "fake_text_metrics.h"
#include "text/text_hit_test.h"

#include "store/document.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

TEST(TextWindowRules, ANewWindowTakesTheGivenTheStoredOrTheDefaultPlace) {
  // The -1 corner marks a place that was never stored; the size beside it is valid but must not be
  // used.
  const Rect16 none{-1, -1, 500, 360};
  struct Row {
    const char* name;
    std::optional<PaneRect> given;
    Rect16 stored;
    bool remember;
    std::optional<PaneRect> active;
    int width, height;
    PaneRect expected;
  };
  // A given place wins over a stored one, and a stored one over the default of 560 x 420. A stored
  // place that sticks out keeps its size and is shifted: 700 .. 900 in a workspace 800 wide
  // becomes 600 .. 800. Beside an active window the new one starts 20 pixels right of and below
  // its top left corner. In the "at least 100" row the cut at 650 would leave 30 pixels from 620,
  // so the width is raised to 100 and the window passes the workspace's edge.
  const Row rows[] = {
      {"given", PaneRect{5, 6, 200, 300}, {10, 10, 300, 300}, true, std::nullopt, 800, 600, {5, 6, 200, 300}},
      {"stored", std::nullopt, {10, 10, 300, 300}, true, std::nullopt, 800, 600, {10, 10, 300, 300}},
      {"stored moved inside", std::nullopt, {700, 10, 900, 300}, true, std::nullopt, 800, 600, {600, 10, 800, 300}},
      {"stored too small", std::nullopt, {10, 10, 60, 300}, true, std::nullopt, 800, 600, {0, 0, 560, 420}},
      {"not remembered", std::nullopt, {10, 10, 300, 300}, false, std::nullopt, 800, 600, {0, 0, 560, 420}},
      {"none stored", std::nullopt, none, true, std::nullopt, 800, 600, {0, 0, 560, 420}},
      {"beside the active", std::nullopt, none, true, PaneRect{30, 40, 300, 300}, 800, 600, {50, 60, 610, 480}},
      {"cut to the workspace", std::nullopt, none, true, PaneRect{300, 200, 400, 300}, 700, 480, {320, 220, 700, 480}},
      {"at least 100", std::nullopt, none, true, PaneRect{600, 400, 700, 450}, 650, 450, {620, 420, 720, 520}},
      {"start outside moved to 0", std::nullopt, none, true, PaneRect{900, 700, 950, 750}, 800, 600, {0, 0, 560, 420}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(text_window_rect(row.given, row.stored, row.remember, row.active, row.width, row.height), row.expected)
        << row.name;
  }
}

TEST(TextWindowRules, CaptionsAndStatusTexts) {
  EXPECT_EQ(text_window_caption("Salt & Pepper"), "Salt & Pepper");
  EXPECT_EQ(text_window_caption(""), "-");
  // 62 characters is the longest title shown; one more gives the same "-" as an empty title, not a
  // shortened text.
  EXPECT_EQ(text_window_caption(std::string(62, 'a')), std::string(62, 'a'));
  EXPECT_EQ(text_window_caption(std::string(63, 'a')), "-");
  EXPECT_EQ(strip_status_text(strip::kTypingField), "Type a response to this writing space");
  EXPECT_EQ(strip_status_text(102), "Return to the previous writing space");
  // A number without a status text gives an empty string.
  EXPECT_EQ(strip_status_text(104), "");
}

TEST(TextWindowRules, TheCompassMovesThatExist) {
  testing::RecordingServices services;
  Preferences preferences;
  Document document(services, preferences);
  document.make_new();
  // The tree under test is P below the root, Q and R below P, and S below R. Creation order
  // matters, since LastChild puts R after Q and so makes them neighbours.
  const int16_t p = make_space(document, "P", {PlaceKind::LastChild, 0});
  const int16_t q = make_space(document, "Q", {PlaceKind::LastChild, p});
  const int16_t r = make_space(document, "R", {PlaceKind::LastChild, p});
  const int16_t s = make_space(document, "S", {PlaceKind::LastChild, r});
  struct Row {
    int16_t space;
    CompassMoves expected;
  };
  // The four flags stand for parent, previous sibling, next sibling and child, as the rows show: Q
  // has P above it and R after it, while R has Q before it and S below it. P has the root as its
  // parent, yet its first flag is false, so the root is not offered as a move. The root itself and
  // the index -1 give no moves.
  for (const Row& row : {Row{p, {false, false, false, true}}, Row{q, {true, false, true, false}},
                         Row{r, {true, true, false, true}}, Row{s, {true, false, false, false}},
                         Row{0, {}}, Row{-1, {}}}) {
    EXPECT_EQ(compass_moves(document.spaces, row.space), row.expected) << row.space;
  }
}

TEST(TextWindowRules, AWheelNotchIsThreeLinesAndSmallStepsAddUp) {
  // The caller keeps the remainder from one call to the next; a fresh one for each event would
  // lose the small steps.
  int remainder = 0;
  EXPECT_EQ(wheel_lines(120, remainder), 3);
  EXPECT_EQ(wheel_lines(-240, remainder), -6);
  // Half a notch gives 0 lines rather than one, though it is worth one and a half. The 60 is
  // carried over, the next 60 completes the notch, and all three lines come at once.
  EXPECT_EQ(wheel_lines(60, remainder), 0);
  EXPECT_EQ(wheel_lines(60, remainder), 3);
  EXPECT_EQ(remainder, 0);
}

TEST(TextWindowRules, AWordClickCountsWithinThreePixelsOfTheWord) {
  const PaneRect word{10, 20, 50, 36};
  struct Row {
    int x, y;
    bool counts;
  };
  // The slack is half-open like the rectangle itself: x counts from 10 - 3 = 7 up to but not
  // including 50 + 3 = 53, and y from 17 up to but not including 39. Hence 52 counts while 53 does
  // not, and 7 counts while 6 does not.
  for (const Row& row : {Row{10, 20, true}, Row{52, 30, true}, Row{7, 17, true}, Row{53, 30, false},
                         Row{30, 39, false}, Row{6, 30, false}}) {
    EXPECT_EQ(word_click_counts(word, row.x, row.y), row.counts) << row.x << "," << row.y;
  }
}

TEST(TextWindowRules, TheEdgeZonesAndTheCursorOverThem) {
  struct Row {
    const char* name;
    int32_t x, y;
    bool editing, path_shown;
    PaneZone zone;
    std::string_view cursor;
  };
  // The text begins at this x. Between the left edge zone and here, an editing pane shows the
  // right-pointing arrow, as at x = 20.
  constexpr int32_t kAreaLeft = 36;
  // Both zones are five pixels deep, 0 to 4, so (5, 5) is already text. At (2, 2) both would
  // match, and the top edge has to be tested first. The cursor names follow the current state: the
  // "No" form appears when editing is on or the path list is shown, and each zone looks only at
  // its own flag.
  const Row rows[] = {
      {"top edge, reading", 60, 4, false, false, PaneZone::Editing, "EditCursor"},
      {"top edge, editing", 60, 0, true, false, PaneZone::Editing, "NoEditCursor"},
      {"the corner belongs to the top edge", 2, 2, false, true, PaneZone::Editing, "EditCursor"},
      {"left edge, list hidden", 4, 40, false, false, PaneZone::Path, "PathCursor"},
      {"left edge, list shown", 0, 40, true, true, PaneZone::Path, "NoPathCursor"},
      {"just inside the zones", 5, 5, false, false, PaneZone::Text, ""},
      {"left of the text in editing mode", 20, 40, true, false, PaneZone::Text, "RArrowCursor"},
      {"left of the text in reading mode", 20, 40, false, false, PaneZone::Text, ""},
      {"over the text", 80, 40, true, false, PaneZone::Text, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(pane_zone(row.x, row.y), row.zone);
    EXPECT_EQ(pane_cursor(row.x, row.y, row.editing, row.path_shown, kAreaLeft), row.cursor);
  }
}

TEST(TextWindowRules, OnlyALetterInReadingModeWithoutTypingAsksToEdit) {
  struct Row {
    char32_t character;
    bool editing, typing, asks;
  };
  // '@' and '[' stand right before 'A' and right after 'Z' in ASCII, so they catch a range that is
  // one too wide. The accented letter shows that only the unaccented Latin letters ask to edit.
  const Row rows[] = {
      {U'a', false, false, true},  {U'Z', false, false, true},  {U'm', true, false, false},
      {U'm', false, true, false},  {U'7', false, false, false}, {U'@', false, false, false},
      {U'[', false, false, false}, {U'\u00e9', false, false, false},
  };
  for (const Row& row : rows) {
    // The cast prints the character as a number, since a char32_t is not written as a character to
    // a narrow stream.
    SCOPED_TRACE(static_cast<uint32_t>(row.character));
    EXPECT_EQ(letter_asks_to_edit(row.character, row.editing, row.typing), row.asks);
  }
}

TEST(TextWindowRules, APictureLinkStandsOnTheFirstPictureFromItsAnchor) {
  // Pictures at characters 1 and 4, stored out of anchor order; both 10 wide.
  testing::LaidOutText laid_out;
  laid_out.text = "a  b  c";
  // The order here is what the test depends on: index 0 is the picture at character 4 and index 1
  // the one at character 1. A search that stopped at the first entry at or after the anchor would
  // pick the wrong picture for anchors 0 and 1.
  laid_out.pictures = {testing::picture_at(4, 10, 20), testing::picture_at(1, 10, 10)};
  laid_out.lay_out(testing::narrow_pane());
  // The last argument is the index in the stored list, so the first picture in the text is asked
  // for with 1.
  const PaneRect first = *picture_rect(laid_out.layout, laid_out.pictures, 0, 1);
  const PaneRect second = *picture_rect(laid_out.layout, laid_out.pictures, 0, 0);
  // The hot rectangle is measured from the picture's top left corner, so both its corners are
  // shifted by the picture's left and top in the expected rectangles.
  const HotRect hot{2, 3, 8, 9};
  struct Row {
    const char* name;
    int32_t anchor_start;
    std::optional<PaneRect> rect;
  };
  // The nearest picture at or after the anchor is taken, the anchor's own character included: 0
  // and 1 lead to the picture at 1, and 2 to the one at 4. From 5 on there is none left, and the
  // search does not go back to an earlier picture.
  const Row rows[] = {
      {"before every picture: the first", 0, PaneRect{first.left + 2, first.top + 3, first.left + 8, first.top + 9}},
      {"on the first picture's anchor", 1, PaneRect{first.left + 2, first.top + 3, first.left + 8, first.top + 9}},
      {"between them: the later one", 2,
       PaneRect{second.left + 2, second.top + 3, second.left + 8, second.top + 9}},
      {"after every picture: none", 5, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(picture_link_rect(laid_out.layout, laid_out.pictures, 0, row.anchor_start, hot), row.rect);
  }
}

}  // namespace
}  // namespace qm

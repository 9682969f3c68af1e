// Where new text windows go, what their strip shows, the compass's moves, the wheel's lines
// and the slack of a word click.
#include "text/text_window_rules.h"

#include <gtest/gtest.h>

#include "store/document.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

TEST(TextWindowRules, ANewWindowTakesTheGivenTheStoredOrTheDefaultPlace) {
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
  EXPECT_EQ(text_window_caption(std::string(62, 'a')), std::string(62, 'a'));
  EXPECT_EQ(text_window_caption(std::string(63, 'a')), "-");
  EXPECT_EQ(strip_status_text(strip::kTypingField), "Type a response to this writing space");
  EXPECT_EQ(strip_status_text(102), "Return to the previous writing space");
  EXPECT_EQ(strip_status_text(104), "");
}

TEST(TextWindowRules, TheCompassMovesThatExist) {
  testing::RecordingServices services;
  Preferences preferences;
  Document document(services, preferences);
  document.make_new();
  const int16_t p = make_space(document, "P", {PlaceKind::LastChild, 0});
  const int16_t q = make_space(document, "Q", {PlaceKind::LastChild, p});
  const int16_t r = make_space(document, "R", {PlaceKind::LastChild, p});
  const int16_t s = make_space(document, "S", {PlaceKind::LastChild, r});
  struct Row {
    int16_t space;
    CompassMoves expected;
  };
  for (const Row& row : {Row{p, {false, false, false, true}}, Row{q, {true, false, true, false}},
                         Row{r, {true, true, false, true}}, Row{s, {true, false, false, false}},
                         Row{0, {}}, Row{-1, {}}}) {
    EXPECT_EQ(compass_moves(document.spaces, row.space), row.expected) << row.space;
  }
}

TEST(TextWindowRules, AWheelNotchIsThreeLinesAndSmallStepsAddUp) {
  int remainder = 0;
  EXPECT_EQ(wheel_lines(120, remainder), 3);
  EXPECT_EQ(wheel_lines(-240, remainder), -6);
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
  for (const Row& row : {Row{10, 20, true}, Row{52, 30, true}, Row{7, 17, true}, Row{53, 30, false},
                         Row{30, 39, false}, Row{6, 30, false}}) {
    EXPECT_EQ(word_click_counts(word, row.x, row.y), row.counts) << row.x << "," << row.y;
  }
}

}  // namespace
}  // namespace qm

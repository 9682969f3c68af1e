/*
 * Tests what the keywords dialog relies on without opening it: making a keyword from selected
 * text, listing keywords with their counts, and choosing the dialog's place. The first two work on
 * a fresh Document over RecordingServices, which supplies queued yes/no answers and keeps the
 * questions asked. Spaces are made before keywords, because creating a keyword takes the identity
 * of a space that carries it. The placement test needs only rectangles.
 */
#include "text/keywords_dialog_rules.h"

#include <gtest/gtest.h>

#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

struct ShortcutRow {
  const char* name;
  std::string selected;
  // Two rows that expect no question still queue a yes, so a question asked by mistake would show
  // up in the questions and could change the counts too.
  std::deque<bool> answers;
  bool handled;
  std::vector<std::string> questions;
  std::string keywords;  // name:count ... after the shortcut
};

TEST(KeywordShortcut, MakesOrAssignsTheSelectedWordAfterOneQuestion) {
  const std::string long_name = "abcdefghijklmnopqrstuvwxy";  // 25 characters
  const std::vector<ShortcutRow> rows = {
      {"a new word", "garden", {true}, true, {"Create keyword <garden>?"}, "Red:1 " + long_name + ":1 garden:1 "},
      {"an existing keyword in another case", "RED", {true}, true, {"Assign keyword <RED>?"},
       "Red:2 " + long_name + ":1 "},
      {"a longer selection cut to a name's length", long_name + "z and more", {true}, true,
       {"Assign keyword <" + long_name + ">?"}, "Red:1 " + long_name + ":2 "},
      {"No opens the dialog", "garden", {false}, false, {"Create keyword <garden>?"}, "Red:1 " + long_name + ":1 "},
      {"an empty selection", "", {}, false, {}, "Red:1 " + long_name + ":1 "},
      {"a selection over a line end", "red\rroses", {true}, false, {}, "Red:1 " + long_name + ":1 "},
      {"a selection with a tab", "red\troses", {true}, false, {}, "Red:1 " + long_name + ":1 "},
  };
  for (const ShortcutRow& row : rows) {
    RecordingServices services;
    Preferences preferences;
    Document document(services, preferences);
    document.make_new();
    const int16_t other = make_space(document, "Other", {PlaceKind::LastChild, document.spaces.root_index()});
    const int16_t space = make_space(document, "Shown", {PlaceKind::LastChild, document.spaces.root_index()});
    // Both keywords start on the other space, so assigning one to the shown space raises its count
    // from 1 to 2.
    document.keywords.create("Red", document.spaces.record_at(other).identity());
    document.keywords.create(long_name, document.spaces.record_at(other).identity());
    services.yes_no_answers = row.answers;

    EXPECT_EQ(keyword_from_selection(document, space, row.selected), row.handled) << row.name;
    EXPECT_EQ(services.questions, row.questions) << row.name;
    std::string keywords;
    for (int16_t i = 0; i < document.keywords.count(); ++i) {
      const KeywordEntry entry = *document.keywords.keyword(i);
      keywords += entry.name + ":" + std::to_string(entry.assignment_count) + " ";
    }
    EXPECT_EQ(keywords, row.keywords) << row.name;
  }
}

TEST(KeywordList, OneDisplaySetLinePerKeywordEvenWithoutSpaces) {
  RecordingServices services;
  Preferences preferences;
  Document document(services, preferences);
  document.make_new();
  const int16_t a = make_space(document, "A", {PlaceKind::LastChild, document.spaces.root_index()});
  const int16_t b = make_space(document, "B", {PlaceKind::LastChild, document.spaces.root_index()});
  const SpaceIdentity first = document.spaces.record_at(a).identity();
  document.keywords.create("caf\x8E", first);  // stored e acute
  document.keywords.assign(0, document.spaces.record_at(b).identity());
  document.keywords.create("blue", first);
  EXPECT_EQ(keyword_list_text(document.keywords), "caf\xE9\t2\nblue\t1\n");
  // A keyword section from a file may hold a keyword no space carries.
  std::vector<uint8_t> section(30, 0);
  // The byte 4 is the name's length and the name follows; the rest stays zero, so the count is 0.
  // Adopting replaces the two keywords made above.
  section[0] = 4;
  std::copy_n("lone", 4, section.begin() + 1);
  document.keywords.adopt(section, 1);
  EXPECT_EQ(keyword_list_text(document.keywords), "lone\t0\n");
}

TEST(KeywordsDialogPlace, BesideTheActiveWindow) {
  struct Row {
    const char* name;
    std::optional<PlaceRect> active;
    int x, y;
  };
  // A workspace of 800 x 600 and a dialog of 200 x 150.
  const std::vector<Row> rows = {
      {"no active window", std::nullopt, 0, 0},
      {"more room right, fits below", PlaceRect{10, 10, 300, 200}, 600, 210},
      {"as much room right as left", PlaceRect{100, 10, 600, 200}, 600, 210},
      {"more room left", PlaceRect{500, 10, 250, 200}, 0, 210},
      {"not below: at the window's top", PlaceRect{10, 300, 300, 250}, 600, 300},
      {"neither: the workspace's top", PlaceRect{10, 500, 300, 90}, 600, 0},
  };
  // The window {10, 10, 300, 200} ends at x 310, leaving 490 pixels right against 10 left, so the
  // dialog sits at the right edge, 800 - 200 = 600. Its top is the window's bottom, 10 + 200 =
  // 210. With a bottom at 550 another 150 would pass 600, so the window's top is tried, then 0.
  for (const Row& row : rows) {
    const DialogPlace place = keywords_dialog_place(800, 600, row.active ? &*row.active : nullptr, 200, 150);
    EXPECT_EQ(place.x, row.x) << row.name;
    EXPECT_EQ(place.y, row.y) << row.name;
  }
}

}  // namespace
}  // namespace qm

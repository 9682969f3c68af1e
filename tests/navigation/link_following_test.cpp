/*
 * Checks how a response or click in a space is turned into a link to follow and then into a move
 * between windows. Picture links are tried first, then text links whose anchor holds the clicked
 * character, then basic links with neither. The chosen link's destination may be redirected by its
 * keywords before the move is worked out and the visit recorded. Evaluating guards can empty the
 * history along the way, so the tests check both the result and the history left behind. Windows
 * are a list of space numbers, and the requesting one is given by its position.
 */
#include "navigation/link_following.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reading_fixture.h"

namespace qm {
namespace {

using testing::ReadingFixture;

class LinkFollowingTest : public ReadingFixture {
 protected:
  void SetUp() override {
    ReadingFixture::SetUp();
    // With this off a move replaces the space in the requesting window, so the result depends on
    // the link alone. Tests of separate windows turn it on themselves.
    preferences.keep_open = false;
    for (const char* t : {"S", "A", "B", "C", "D"}) space(t);
    windows = {index_of("S")};
    // The history has to agree with the window: S is shown, so S is the current entry.
    visit("S");
  }

  FollowResult follow(const std::string& response, int click_character = 0, ClickPoint click = kNoClickPoint,
                      std::vector<PictureBox> pictures = {}) {
    FollowRequest request;
    request.response = response;
    request.click_character = click_character;
    request.click = click;
    request.pictures = std::move(pictures);
    // The request comes from window 0, so the links considered are those leaving the space shown
    // there.
    return following.follow(windows, 0, request);
  }
  // "outcome space arrival": "followed A 0", "offer 1 2", "back B", "beep".
  std::string describe(const FollowResult& r) const {
    switch (r.outcome) {
      case FollowOutcome::Nothing: return "nothing";
      case FollowOutcome::Beep: return "beep";
      case FollowOutcome::WentBack: return "back " + title(r.move.space);
      case FollowOutcome::Followed: return "followed " + title(r.move.space) + " " + std::to_string(r.move.arrival);
      case FollowOutcome::Offer: {
        std::string out = "offer";
        for (int16_t link : r.candidates) out += " " + std::to_string(link);
        return out;
      }
    }
    return "?";
  }

  std::vector<int16_t> windows;
};

TEST_F(LinkFollowingTest, ChoosesTheLinkByStage) {
  struct Case {
    const char* name;
    std::function<void()> links;
    std::string response;
    int click_character;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"shortest anchor wins",
       [this] {
         // Character 15 lies in both anchors, 10 to 22 and 14 to 19. The length of 5 beats 12
         // although the longer anchor comes first.
         link("S", "A", "", 10, 12, "walk", 40);
         link("S", "B", "", 14, 5, "walk", 7);
       },
       "word", 15, "followed B 7"},
      {"equal anchors are offered together",
       [this] {
         // Links 1 and 2 cover character 14 with the same length, so neither wins. Link 0 is
         // shorter, but its anchor ends at 3 and does not count.
         link("S", "C", "", 0, 3);
         link("S", "A", "", 10, 5);
         link("S", "B", "", 12, 5);
       },
       "word", 14, "offer 1 2"},
      {"a shorter anchor later discards earlier candidates",
       [this] {
         // Two candidates of length 5 are already collected when the third, 12 to 14, turns out
         // shorter. They must be dropped, or the reader would be offered a list.
         link("S", "A", "", 10, 5);
         link("S", "B", "", 10, 5);
         link("S", "C", "", 12, 2, "walk", 3);
       },
       "word", 13, "followed C 3"},
      {"the anchor's end character still counts",
       [this] { link("S", "A", "", 10, 5, "walk", 2); },
       "word", 15, "followed A 2"},
      {"a text link's guard must hold with TEXT_GUARDS",
       [this] {
         // Character 12 is inside the anchor, but "other" does not match "word". The search then
         // falls through to the basic link.
         link("S", "A", "other", 10, 5);
         link("S", "B");
       },
       "word", 12, "followed B 0"},
      {"an empty response skips the text links",
       [this] {
         // The click would hit the first anchor, yet an empty response leaves text links out. Nor
         // does that link become the basic default, although it is unguarded and comes first.
         link("S", "A", "", 10, 5);
         link("S", "B");
       },
       "", 12, "followed B 0"},
      {"a typed response reaches a text link anchored at 0",
       [this] { link("S", "A", "", 0, 4, "walk", 9); },
       "yes", 0, "followed A 9"},
      {"basic: a true guard is followed at once",
       [this] {
         // The search stops at the first guard that holds, so the BACK! link after it is not
         // reached.
         link("S", "A", "yes");
         link("S", "B");
         link("S", "C", "BACK!");
       },
       "yes", 0, "followed A 0"},
      {"basic: BACK! is reached before the default is used",
       [this] {
         // "yes" fails for an empty response and B is only remembered as the default. The search
         // goes on, meets BACK! and returns to D, the visit before S; the link's own destination,
         // C, is not used.
         link("S", "A", "yes");
         link("S", "B");
         link("S", "C", "BACK!");
       },
       "", 0, "back D"},
      {"basic: the first unguarded link is the default",
       [this] {
         // Once B is the default, the later unguarded link does not replace it.
         link("S", "A", "no");
         link("S", "B");
         link("S", "C");
       },
       "maybe", 0, "followed B 0"},
      {"basic: a guarded link after the default may still win",
       [this] {
         // The default is used only when the search ends without a guard that holds, so order does
         // not protect B from C.
         link("S", "B");
         link("S", "C", "maybe");
       },
       "maybe", 0, "followed C 0"},
      {"basic: links of other spaces are not considered",
       [this] {
         // The unguarded link leaves A, not S, so it cannot serve as a default here.
         link("A", "B");
         link("S", "C", "no");
       },
       "maybe", 0, "beep"},
      {"nothing qualifies: beep", [this] { link("S", "A", "no"); }, "word", 3, "beep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (document.links.count() > 0) document.links.remove(0);
    // Following a link adds a visit, so each case starts again from D, S. D must come before S for
    // the BACK! case to have somewhere to go.
    reading.history.make_empty(services);
    visit("D");
    visit("S");
    c.links();
    EXPECT_EQ(describe(follow(c.response, c.click_character)), c.expected);
  }
}

TEST_F(LinkFollowingTest, TextGuardsOffLetsAnyTextLinkQualify) {
  // The guard "other" would fail for "word". With the option off it is not asked, and being on the
  // clicked character is enough.
  document.options.text_guards = false;
  link("S", "A", "other", 10, 5, "walk", 4);
  link("S", "B");
  EXPECT_EQ(describe(follow("word", 12)), "followed A 4");
}

TEST_F(LinkFollowingTest, OfferedLinksAreFollowedOrCancelled) {
  link("S", "A", "", 10, 5, "first", 6);
  link("S", "B", "", 10, 5, "second", 8);
  FollowResult offered = follow("word", 11);
  ASSERT_EQ(describe(offered), "offer 0 1");
  // A choice of -1 means the reader cancelled, so no visit may be recorded.
  EXPECT_EQ(describe(following.follow_chosen(windows, 0, -1)), "nothing");
  EXPECT_EQ(history(), "S");

  EXPECT_EQ(describe(following.follow_chosen(windows, 0, 1)), "followed B 8");
  // The path changes when the offered link is chosen, not when the list is offered.
  EXPECT_EQ(reading.current_path, "second");
  EXPECT_EQ(history(), "S B");
}

TEST_F(LinkFollowingTest, PictureLinksUseTheHotRectangleOfTheirPicture) {
  // Two pictures; the link anchored at 20 is placed on the second one (the first whose anchor
  // is not before 20), at (100, 50) in the window.
  const std::vector<PictureBox> pictures = {{5, {0, 0, 40, 40}}, {20, {100, 50, 200, 150}}};
  link("S", "A", "", 20, 1, "pic", 3, Rect16{10, 10, 30, 30});
  // This anchor covers 30 to 34 and the request below clicks character 31, so a click that misses
  // the picture link shows up as B instead of a beep.
  link("S", "B", "", 30, 4);
  struct Case {
    ClickPoint click;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{115, 65}, "followed A 3"},  // inside (110..130, 60..80)
      {{110, 60}, "followed A 3"},  // the top-left corner belongs to the rectangle
      {{130, 65}, "followed B 0"},  // the right edge does not; the text link takes over
      {{15, 15}, "followed B 0"},   // the same place on the first picture
      {{0, 0}, "followed B 0"},     // (0, 0) is no click point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click.x);
    // A followed link leaves A or B as the current entry, so the history is put back to S for the
    // next click.
    reading.history.make_empty(services);
    visit("S");
    EXPECT_EQ(describe(follow("word", 31, c.click, pictures)), c.expected);
  }
}

TEST_F(LinkFollowingTest, NoClickPointStillTestsPictureLinksAtMinusOne) {
  // The rectangle reaches from -5 to 5 around the picture's corner at (0, 0), so it contains the
  // point (-1, -1) that stands for no click. Being a picture link, it comes before the basic link
  // B.
  link("S", "A", "", 0, 1, "pic", 0, Rect16{-5, -5, 5, 5});
  link("S", "B");
  EXPECT_EQ(describe(follow("", 0, kNoClickPoint, {{0, {0, 0, 50, 50}}})), "followed A 0");
}

TEST_F(LinkFollowingTest, ResetMarkGuardsEmptyTheHistory) {
  visit("A");
  visit("B");
  // The mark makes the guard true for any response and empties the history while it is being
  // evaluated. The visit to C comes afterwards and is the only entry left.
  link("S", "C", "\xB4" "go");
  windows = {index_of("S")};
  EXPECT_EQ(describe(follow("no")), "followed C 0");
  EXPECT_EQ(history(), "C");

  // As a text link candidate, even when the request then offers a list.
  reading.history.make_empty(services);
  visit("A");
  // Both anchors hold character 11 with the same length, so a list is offered. The history is
  // emptied even though nothing has been followed yet: testing the guard is enough.
  link("S", "D", "\xB4", 10, 2);
  link("S", "B", "", 10, 2);
  EXPECT_EQ(describe(follow("word", 11)), "offer 1 2");
  EXPECT_EQ(history(), "");
}

TEST_F(LinkFollowingTest, CurrentPathFollowsTheChosenLink) {
  link("S", "A", "", -1, 0, "Journey");
  follow("");
  EXPECT_EQ(reading.current_path, "Journey");
}

TEST_F(LinkFollowingTest, DestinationKeywordsRedirectTheMove) {
  // D holds P, Q, R.
  for (const char* t : {"P", "Q", "R"}) space(t, index_of("D"));
  // The keyword on D leads to the first of its children that is not in the history. P and R have
  // been visited, which leaves Q.
  keyword(">next", "D");
  visit("P");
  visit("R");
  visit("S");
  EXPECT_EQ(title(following.go_to(windows, 0, identity("D")).space), "Q");

  // All children visited, or none: the destination itself.
  visit("Q");
  visit("S");
  EXPECT_EQ(title(following.go_to(windows, 0, identity("D")).space), "D");
  // A has no keyword, so the move goes to A itself.
  EXPECT_EQ(title(following.go_to(windows, 0, identity("A")).space), "A");
}

TEST_F(LinkFollowingTest, RandomChildAvoidsTheLastSevenVisits) {
  for (const char* t : {"P", "Q", "R", "T"}) space(t, index_of("D"));
  keyword(">random", "D");
  struct Case {
    const char* name;
    std::vector<std::string> recent;
    std::deque<int> random;
    std::string expected;
    int draws;
  };
  // k = r x 4 / 32767: 0 -> P, 8192 -> Q, 16384 -> R, 24576 -> T, 32767 -> none.
  const std::vector<Case> cases = {
      {"first draw not recent", {}, {8192}, "Q", 1},
      {"recent children are drawn again", {"Q", "R"}, {8192, 16384, 24576}, "T", 3},
      {"no such child: the destination stays", {}, {32767}, "D", 1},
      {"after ten draws the last child is used", {"P"}, std::deque<int>(12, 0), "P", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reading.history.make_empty(services);
    for (const std::string& t : c.recent) visit(t);
    // S becomes current after the recent children, as it would be when the reader leaves from
    // there. It also takes one of the seven recent places.
    visit("S");
    services.random_numbers = c.random;
    EXPECT_EQ(title(following.go_to(windows, 0, identity("D")).space), c.expected);
    EXPECT_EQ(static_cast<int>(c.random.size() - services.random_numbers.size()), c.draws);
  }

  // A child visited eight entries ago is no longer recent.
  reading.history.make_empty(services);
  visit("Q");
  // A and B alternate because a repeat would not be recorded. Eight entries now follow Q, so the
  // recent seven no longer include it and the first draw is accepted.
  for (int i = 0; i < 4; ++i) {
    visit("A");
    visit("B");
  }
  services.random_numbers = {8192};
  EXPECT_EQ(title(following.go_to(windows, 0, identity("D")).space), "Q");
}

TEST_F(LinkFollowingTest, ResetKeywordEmptiesTheHistoryBeforeTheVisit) {
  keyword(">reset", "B");
  visit("A");
  // The history held S and A. Clearing it after the visit instead would lose B as well and leave
  // nothing.
  following.go_to(windows, 0, identity("B"));
  EXPECT_EQ(history(), "B");
}

TEST_F(LinkFollowingTest, GoToUsesWindowsAsKeepOpenSays) {
  struct Case {
    bool keep_open;
    std::vector<std::string> shown;  // the windows; the first requests
    std::string target;
    Move expected;
  };
  const int16_t a = index_of("A"), s = index_of("S");
  // With keep_open off, window 0 shows the target even if another window already has it, and a
  // request for the space on show does nothing. With it on, a window that has the target is
  // activated, even the requesting one, and otherwise a new one opens with no window number yet.
  // The root gives no move.
  const std::vector<Case> cases = {
      {false, {"S"}, "A", {MoveKind::Show, 0, a}},
      {false, {"S", "A"}, "A", {MoveKind::Show, 0, a}},
      {false, {"S"}, "S", {}},
      {true, {"S"}, "A", {MoveKind::Open, -1, a}},
      {true, {"S", "B", "A"}, "A", {MoveKind::Activate, 2, a}},
      {true, {"S"}, "S", {MoveKind::Activate, 0, s}},
      {true, {"S"}, "Untitled", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + (c.keep_open ? " keep open" : ""));
    preferences.keep_open = c.keep_open;
    windows.clear();
    for (const std::string& t : c.shown) windows.push_back(index_of(t));
    Move expected = c.expected;
    // These spaces have no text, so showing or opening one starts editing. Activating a window
    // that is already open does not.
    expected.editing = expected.kind == MoveKind::Show || expected.kind == MoveKind::Open;
    EXPECT_EQ(following.go_to(windows, 0, identity(c.target)), expected);
  }
  // Without a window a new one is opened.
  EXPECT_EQ(following.go_to({}, -1, identity("C")).kind, MoveKind::Open);
}

TEST_F(LinkFollowingTest, SpacesWithTextDoNotOpenForEditing) {
  // Text in the destination is what decides: A has some and opens for reading, while B is still
  // empty and opens for editing.
  give_text("A", "Some text");
  EXPECT_FALSE(following.go_to(windows, 0, identity("A")).editing);
  EXPECT_TRUE(following.go_to(windows, 0, identity("B")).editing);
}

TEST_F(LinkFollowingTest, MissingDestinationAlerts) {
  SpaceIdentity gone = identity("A");
  // The changed id belongs to no space, as happens when a destination has been deleted. The move
  // stays empty, the reader is told, and the history must not gain an entry; both window settings
  // are tried.
  gone.id += 1000;
  EXPECT_EQ(following.go_to(windows, 0, gone), Move{});
  preferences.keep_open = true;
  EXPECT_EQ(following.go_to(windows, 0, gone), Move{});
  EXPECT_EQ(services.alert_dump(),
            "Advice: link following: Quillmarch couldn't find that writing space.\n"
            "Advice: link following: Quillmarch couldn't find that writing space.\n");
  EXPECT_EQ(history(), "S");
}

TEST_F(LinkFollowingTest, StructuralMovesFollowTheTree) {
  // B gets two children, so the cases can start from a top-level space, a first child and a last
  // child.
  for (const char* t : {"P", "Q"}) space(t, index_of("B"));
  struct Case {
    std::string from;
    StructuralMove move;
    std::string expected;
  };
  // A move that would leave the tree, or reach the root, gives no space, which title() shows as
  // "-". S has no previous sibling because it was the first space made under the root.
  const std::vector<Case> cases = {
      {"P", StructuralMove::Parent, "B"},
      {"B", StructuralMove::Parent, "-"},  // the root is never shown
      {"B", StructuralMove::FirstChild, "P"},
      {"P", StructuralMove::FirstChild, "-"},
      {"P", StructuralMove::NextSibling, "Q"},
      {"Q", StructuralMove::NextSibling, "-"},
      {"Q", StructuralMove::PreviousSibling, "P"},
      {"S", StructuralMove::PreviousSibling, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    windows = {index_of(c.from)};
    EXPECT_EQ(title(following.structural(windows, 0, c.move).space), c.expected);
  }
  windows = {index_of("P")};
  // The cover is the first space under the root, reached here from a child of B, so it does not
  // depend on where the reader is.
  EXPECT_EQ(title(following.cover(windows, 0).space), "S");
}

}  // namespace
}  // namespace qm

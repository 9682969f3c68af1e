/*
 * Checks how links that share a path name become reading orders, name lists and maps around one
 * space. Every test starts from the spaces P to T, and most add their links as compact text such
 * as "P>Q/w". Results come back as space indexes, which the two titles helpers turn into words, so
 * expectations can be read without knowing the indexes. The sequence in which links are made is
 * part of the input, since the expected orders depend on it.
 */
#include "navigation/path_order.h"

#include <gtest/gtest.h>

#include "reading_fixture.h"
#include "store/character_sets.h"

namespace qm {
namespace {

class PathOrderTest : public testing::ReadingFixture {
 protected:
  // The spaces are made in this sequence, and the locate test expects them back as P, Q, R, S, T.
  void SetUp() override {
    ReadingFixture::SetUp();
    for (const char* title : {"P", "Q", "R", "S", "T"}) space(title);
  }
  // "from>to/path" links, separated by spaces.
  void links(const std::string& list) {
    // For "P>Q/w" the arrow is at 1 and the slash at 3, which gives P, Q and w; "P>Q/" gives an
    // empty path name. Titles must not contain a space, ">" or "/". After the last link, at passes
    // the size and the loop ends.
    std::size_t at = 0;
    while (at < list.size()) {
      std::size_t end = list.find(' ', at);
      if (end == std::string::npos) end = list.size();
      const std::string one = list.substr(at, end - at);
      const std::size_t arrow = one.find('>');
      const std::size_t slash = one.find('/');
      link(one.substr(0, arrow), one.substr(arrow + 1, slash - arrow - 1), "", -1, 0, one.substr(slash + 1));
      at = end + 1;
    }
  }
  std::string titles(const std::vector<int16_t>& order) const {
    std::string out;
    for (int16_t i : order) out += (out.empty() ? "" : " ") + title(i);
    return out;
  }
  // Also checks that each item's index belongs to the title its text shows: "R (walk)" is cut at "
  // (" and looked up as R. EXPECT is needed here, as a fatal ASSERT can't be used in a function
  // that returns a value.
  std::string titles(const std::vector<SpaceItem>& items) const {
    std::string out;
    for (const SpaceItem& item : items) {
      EXPECT_EQ(item.index, index_of(item.text.substr(0, item.text.find(" ("))));
      out += (out.empty() ? "" : ", ") + item.text;
    }
    return out;
  }
};

TEST_F(PathOrderTest, OrdersTheSpacesAlongAPath) {
  struct Case {
    std::string links;
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"P>Q/w R>S/w Q>R/w", "w", "P Q R S"},
      {"Q>R/w P>Q/w", "w", "P Q R"},        // P goes in right before Q
      {"P>Q/w P>R/w", "w", "P R Q"},        // R goes in right after P
      {"R>S/w Q>S/w", "w", "R Q S"},
      {"P>Q/w Q>P/w", "w", "P Q"},
      {"P>Q/w R>S/x Q>T/w", "w", "P Q T"},  // other paths are left out
      {"P>Q/w R>S/W", "W", "R S"},          // names differing in letter case are two paths
      {"P>P/w Q>P/w", "w", "Q P"},          // a link to itself puts its space in once
      {"P>Q/ R>S/w", "", "P Q"},
      {"P>Q/w", "nowhere", ""},
  };
  // The cases share one document, so the links of the case before are removed first; otherwise
  // they would join the next path.
  for (const Case& c : cases) {
    while (document.links.count() > 0) document.links.remove(0);
    links(c.links);
    EXPECT_EQ(titles(path_order(document, c.path)), c.expected) << c.links << " path " << c.path;
  }
}

TEST_F(PathOrderTest, LeavesOutLinksToMissingSpaces) {
  links("P>Q/w Q>R/w");
  LinkRecord record;
  std::string path, guard;
  // The record is read whole so that its path and guard go back unchanged and the destination
  // alone differs.
  ASSERT_EQ(document.links.read(0, &record, &path, &guard), LinkReadStatus::Done);
  record.destination_id = 999;  // Q>R stays; P's link now names no space
  ASSERT_TRUE(document.links.replace(0, record, guard, path));
  EXPECT_EQ(titles(path_order(document, "w")), "Q R");
}

TEST_F(PathOrderTest, ListsThePathsTouchingASpaceOnce) {
  // P>R/y doesn't touch Q, so "y" is not listed for Q and selects -1. The three "walk" links give
  // one name, and the names stand in the order their links were made.
  links("P>Q/walk Q>R/walk S>Q/ T>Q/x P>R/y R>Q/walk");
  EXPECT_EQ(path_browser_names(document, index_of("Q"), "x"), (PathBrowserNames{{"walk", "(---)", "x"}, 2}));
  EXPECT_EQ(path_browser_names(document, index_of("Q"), ""), (PathBrowserNames{{"walk", "(---)", "x"}, 1}));
  EXPECT_EQ(path_browser_names(document, index_of("Q"), "y"), (PathBrowserNames{{"walk", "(---)", "x"}, -1}));
  EXPECT_EQ(path_browser_names(document, index_of("T"), "walk"), (PathBrowserNames{{"x"}, -1}));
  EXPECT_EQ(path_browser_names(document, index_of("S"), ""), (PathBrowserNames{{"(---)"}, 0}));
  EXPECT_EQ(path_browser_names(document, 99, ""), PathBrowserNames{});
}

TEST_F(PathOrderTest, FillsThePathListFromTheComboText) {
  links("P>Q/walk Q>R/walk S>T/");
  const int16_t q = index_of("Q");
  // The number after the items is the place of q among them: 1 in P, Q, R, and -1 on the unnamed
  // path, which Q is not on.
  EXPECT_EQ(path_list(document, "walk", q),
            (PathList{{{index_of("P"), "P"}, {q, "Q"}, {index_of("R"), "R"}}, 1}));
  EXPECT_EQ(path_list(document, "(---)", q), (PathList{{{index_of("S"), "S"}, {index_of("T"), "T"}}, -1}));
  EXPECT_EQ(path_list(document, "nowhere", q), PathList{});
}

TEST_F(PathOrderTest, ConvertsPathNamesBetweenTheSets) {
  space("Caf\xE9");
  const std::string stored = CharacterSets::standard().to_stored("caf\xE9");
  link("P", "Caf\xE9", "", -1, 0, "caf\xE9");  // made from the display set
  EXPECT_EQ(displayed_path_name(stored), "caf\xE9");
  EXPECT_EQ(stored_path_name("caf\xE9"), stored);
  EXPECT_EQ(stored_path_name("(---)"), "");
  EXPECT_EQ(titles(path_list(document, "caf\xE9", -1).items), "P, Caf\xE9");
}

TEST_F(PathOrderTest, LocateListsEverySpaceButTheRoot) {
  EXPECT_EQ(titles(locate_list(document)), "P, Q, R, S, T");
}

TEST_F(PathOrderTest, RoadmapListsTheSpacesLinkingToAndFromTheCentre) {
  // The self link Q>Q/loop shows on both sides, while R>S/walk touches Q at neither end and is
  // left out. An unnamed path adds no brackets, hence plain "S" and "T".
  links("P>Q/walk Q>R/walk Q>S/ T>Q/ Q>Q/loop R>S/walk");
  const std::optional<Roadmap> map = roadmap(document, index_of("Q"));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->centre, index_of("Q"));
  EXPECT_EQ(titles(map->right), "R (walk), S, Q (loop)");
  EXPECT_EQ(titles(map->left), "P (walk), T, Q (loop)");

  const std::optional<Roadmap> lonely = roadmap(document, index_of("T"));
  ASSERT_TRUE(lonely);
  EXPECT_EQ(titles(lonely->right), "Q");
  EXPECT_TRUE(lonely->left.empty());
  // A space without links still has a map with two empty sides; the root and an index with no
  // space have none.
  space("Alone");
  EXPECT_EQ(roadmap(document, index_of("Alone")), (Roadmap{index_of("Alone"), {}, {}}));
  EXPECT_EQ(roadmap(document, root()), std::nullopt);
  EXPECT_EQ(roadmap(document, 99), std::nullopt);
}

}  // namespace
}  // namespace qm

/*
 * Checks how bookmarks are set, removed, stored as bytes and used, on a document with the spaces
 * P, Q and R. A toggle visits the space it marks and keeps the history as it then stands;
 * following the bookmark puts that history back and tells which space to show. The history is
 * shared by both steps, so the visits made before a toggle decide what a test finds later. Results
 * are read from the menu, the history and the recorded alerts.
 */
#include "navigation/bookmarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/link_following.h"
#include "reading_fixture.h"

namespace qm {
namespace {

using testing::ReadingFixture;

class BookmarksTest : public ReadingFixture {
 protected:
  // The base fixture is set up first because the lines after it use its preferences and document.
  void SetUp() override {
    ReadingFixture::SetUp();
    preferences.keep_open = false;
    for (const char* t : {"P", "Q", "R"}) space(t);
  }
  BookmarkToggle toggle(const std::string& t) {
    return reading.bookmarks.toggle(services, document.spaces, reading.history, index_of(t));
  }
  // Lists the menu as "command=name" pairs. The command is 120 plus the slot number, so the text
  // also shows which slot a bookmark holds.
  std::string menu() const {
    std::string out;
    for (const BookmarkMenuItem& item : reading.bookmarks.menu_items()) {
      out += std::to_string(item.command) + "=" + item.text + " ";
    }
    return out;
  }
};

TEST_F(BookmarksTest, RecordIsThirtySixLittleEndianBytes) {
  Bookmark b;
  b.set_name("Chapter");
  b.in_use = 1;
  b.entry_count = 0x0102;
  b.memory_reference = 0xDEADBEEF;
  uint8_t bytes[kBookmarkRecordSize] = {};
  encode_bookmark(b, bytes);
  std::vector<uint8_t> expected(kBookmarkRecordSize, 0);
  const uint8_t head[] = {0xCE, 0x3A, 'C', 'h', 'a', 'p', 't', 'e', 'r'};
  std::copy(std::begin(head), std::end(head), expected.begin());
  // The name starts at byte 2, the in-use mark is at 28, and the count 0x0102 lies at 30 as 02 01.
  // The reference fills bytes 32 to 35, lowest byte first, and what is not set here stays zero.
  expected[28] = 1;
  expected[30] = 0x02;
  expected[31] = 0x01;
  const uint8_t reference[] = {0xEF, 0xBE, 0xAD, 0xDE};
  std::copy(std::begin(reference), std::end(reference), expected.begin() + 32);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kBookmarkRecordSize), expected);
  EXPECT_EQ(decode_bookmark(bytes), b);
}

TEST_F(BookmarksTest, MarkingTwiceRemovesAndTheMenuFollows) {
  visit("P");
  EXPECT_EQ(reading.bookmarks.mark_item_text(identity("Q")), "&Mark this page");
  EXPECT_EQ(toggle("Q"), BookmarkToggle::Set);
  EXPECT_EQ(history(), "P Q");  // marking visits the space
  // The kept history is P and Q: the marked space is visited before the count is taken.
  EXPECT_EQ(reading.bookmarks.slot(0).entry_count, 2);
  EXPECT_EQ(reading.bookmarks.mark_item_text(identity("Q")), "Un&mark this page");
  EXPECT_EQ(reading.bookmarks.mark_item_text(identity("P")), "&Mark this page");
  EXPECT_EQ(menu(), "120=Q ");

  EXPECT_EQ(toggle("R"), BookmarkToggle::Set);
  EXPECT_EQ(menu(), "120=Q 121=R ");
  EXPECT_EQ(toggle("Q"), BookmarkToggle::Removed);
  // R keeps command 121 after slot 0 is freed; the remaining bookmarks do not move up.
  EXPECT_EQ(menu(), "121=R ");
  EXPECT_EQ(reading.bookmarks.mark_item_text(identity("Q")), "&Mark this page");
  EXPECT_EQ(history(), "P Q R");  // unmarking visits nothing
}

TEST_F(BookmarksTest, NamedAfterTheTitleWhenSet) {
  space("");
  toggle("P");
  // The menu still says P afterwards, so the name is fixed when the bookmark is set. The untitled
  // space takes slot 1 and is named by its number counted from one, "Bookmark 2".
  ASSERT_TRUE(rename_space(document, index_of("P"), "Later"));
  reading.bookmarks.toggle(services, document.spaces, reading.history, document.spaces.count() - 1);
  EXPECT_EQ(menu(), "120=P 121=Bookmark 2 ");
}

TEST_F(BookmarksTest, TheEleventhIsRefusedUntilOneIsFreed) {
  for (int i = 0; i < 11; ++i) space("S" + std::to_string(i));
  for (int i = 0; i < 10; ++i) ASSERT_EQ(toggle("S" + std::to_string(i)), BookmarkToggle::Set);
  EXPECT_EQ(toggle("S10"), BookmarkToggle::Full);
  EXPECT_EQ(services.alert_dump(), "Warning: Book mark: Quillmarch cannot create more bookmarks in this document.\n");
  EXPECT_EQ(toggle("S3"), BookmarkToggle::Removed);
  EXPECT_EQ(toggle("S10"), BookmarkToggle::Set);
  // S3 held slot 3, so the freed slot is the one S10 receives.
  EXPECT_EQ(reading.bookmarks.bookmark_of(identity("S10")), 3);
}

TEST_F(BookmarksTest, MemoryShortagesLeaveThingsAsTheyWere) {
  visit("P");
  // Makes the next growth fail, so that the toggle ends with NoMemory and the menu stays empty.
  reading.bookmarks.gate().fail_growth(1);
  EXPECT_EQ(toggle("P"), BookmarkToggle::NoMemory);
  EXPECT_EQ(reading.bookmarks.menu_items().size(), 0u);

  // A kept history longer than the history's capacity needs it raised.
  for (int i = 0; i < 8; ++i) visit(i % 2 ? "P" : "Q");
  ASSERT_EQ(toggle("R"), BookmarkToggle::Set);
  ASSERT_EQ(reading.bookmarks.slot(0).entry_count, 10);
  // With room for 3 entries, restoring 10 needs growth, and that growth is made to fail. The
  // single current entry must survive.
  reading.history.set_capacity(3);
  reading.history.set_count(1);
  reading.history.gate().fail_growth(1);
  EXPECT_EQ(following.use_bookmark({}, -1, 0), Move{});
  EXPECT_EQ(reading.history.count(), 1);
  EXPECT_EQ(services.alert_dump(),
            "Warning: Bookmark: There is not enough memory to save this bookmark now.\n"
            "Warning: Bookmark: There is not sufficient memory to use this bookmark now.\n");

  // The same call succeeds once growth works again, so the failed attempt did not spoil the
  // bookmark.
  EXPECT_EQ(title(following.use_bookmark({}, -1, 0).space), "R");
  EXPECT_EQ(reading.history.capacity(), 20);
  EXPECT_EQ(reading.history.count(), 10);
}

TEST_F(BookmarksTest, UsingRestoresTheKeptHistory) {
  for (const char* t : {"P", "Q", "R"}) visit(t);
  toggle("R");
  visit("P");
  visit("Q");
  std::vector<int16_t> windows = {index_of("Q")};
  // The history is P Q R P Q at this point. Using the bookmark cuts it back to the kept P Q R and
  // shows R in window 0.
  Move move = following.use_bookmark(windows, 0, 0);
  EXPECT_EQ(move, (Move{MoveKind::Show, 0, index_of("R"), 0, true}));
  EXPECT_EQ(history(), "P Q R");
  // The window list is brought up to date with the move before going back, since the call is given
  // what the windows show.
  windows = {move.space};
  EXPECT_EQ(title(following.back(windows, 0).space), "Q");
  EXPECT_EQ(history(), "P Q");

  // A free slot does nothing.
  EXPECT_EQ(following.use_bookmark(windows, 0, 5), Move{});
  EXPECT_EQ(history(), "P Q");
}

TEST_F(BookmarksTest, BookmarkOfADeletedSpaceRestoresTheHistoryOnly) {
  for (const char* t : {"P", "Q"}) visit(t);
  toggle("Q");
  visit("R");
  ASSERT_TRUE(delete_space(document, index_of("Q"), false).done);
  std::vector<int16_t> windows = {index_of("R")};
  // There is no space left to show, so the move is empty, yet the visit to R is gone and the kept
  // P Q is back.
  EXPECT_EQ(following.use_bookmark(windows, 0, 0), Move{});
  EXPECT_EQ(history(), "P Q");
}

TEST_F(BookmarksTest, SetCountAfterTheVisitDropsARedirectedArrival) {
  // The kept space holds ">next": showing it adds its child, which the kept count then drops.
  space("Child", index_of("Q"));
  keyword(">next", "Q");
  visit("P");
  toggle("Q");
  std::vector<int16_t> windows = {index_of("P")};
  EXPECT_EQ(title(following.use_bookmark(windows, 0, 0).space), "Child");
  // The kept count is 2, so Child, which would be the third entry, is cut off although it is the
  // space shown.
  EXPECT_EQ(history(), "P Q");
}

}  // namespace
}  // namespace qm

// Tests of the link table: the bytes of its entries, the order rules that link following and
// the link browser rely on, lookups by space and by path, and the failures a user would see.
#include "store/links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

// Counts the calls of links_changed. Tests set the count back to 0 just before the edit they
// measure, because filling the table notifies as well.
struct CountingObserver : DocumentObserver {
  int links_changes = 0;
  void links_changed() override { ++links_changes; }
};

// The default creator is the one basic_link gives to both ends, so space(1) finds basic_link(1, 2)
// unless a test names another creator on purpose.
SpaceIdentity space(uint32_t id, const char* creator = "ann") { return {id, Creator::from(creator)}; }

// Both ends get the same creator, while the link's own creator is "bob", so a lookup that compared
// the wrong creator field would find nothing. Anchor and hot rectangle keep their defaults, which
// make the link neither text nor picture: dump() calls it "basic".
LinkRecord basic_link(uint32_t from, uint32_t to, const char* creator = "ann") {
  LinkRecord r;
  r.link_id = 7;
  r.creator = Creator::from("bob");
  r.source_id = from;
  r.source_creator = Creator::from(creator);
  r.destination_id = to;
  r.destination_creator = Creator::from(creator);
  return r;
}

// One expected table entry. The order of the fields follows the arguments of append and replace:
// record, guard, path.
struct Link {
  LinkRecord record;
  std::string guard;
  std::string path;
};

// Takes the path before the guard, the reverse of Link and append, so that the guard can be left
// out. Both are strings, so a swapped pair would still compile.
Link link(uint32_t from, uint32_t to, std::string path, std::string guard = "") {
  return {basic_link(from, to), std::move(guard), std::move(path)};
}

// One link entry as the file holds it, built byte by byte: name part, record, guard part.
std::vector<uint8_t> entry_bytes(uint8_t name_length, uint32_t from, uint32_t to, uint8_t guard_length) {
  // The length bytes go in as given, with no limit applied, so tests can also build entries that
  // append would not write.
  std::vector<uint8_t> out;
  out.push_back(name_length);
  out.insert(out.end(), name_length, 'n');
  // The length byte and the characters together must fill an even number of bytes. Four characters
  // make 5 bytes and need a pad, giving 6; three make 4 and need none. The guard part below
  // follows the same rule.
  if (name_length % 2 == 0) out.push_back(0);
  uint8_t record[kLinkRecordSize];
  basic_link(from, to).encode(record);
  out.insert(out.end(), record, record + kLinkRecordSize);
  out.push_back(guard_length);
  out.insert(out.end(), guard_length, 'g');
  if (guard_length % 2 == 0) out.push_back(0);
  return out;
}

// Each test gets a fresh table with an observer and recorded alerts. Most tests edit this table
// and then compare it with one built only by appends, so any byte or index an edit leaves behind
// shows up as a difference.
class LinkTableTest : public ::testing::Test {
 protected:
  LinkTableTest() { context.notifier.add_observer(&observer); }

  // A failed ASSERT here ends only this helper, not the test that called it, so the test goes on
  // with a partly filled table and may report further failures that follow from the first.
  void fill(LinkTable& table, const std::vector<Link>& links) {
    for (const Link& l : links) ASSERT_TRUE(table.append(l.record, l.guard, l.path));
  }
  // A table built by appending only: the oracle that edited tables are compared with.
  void expect_same_as_appended(const std::vector<Link>& links) {
    // The expected table has its own services and context, so building it adds no alerts, changed
    // flag or observer calls to those the fixture is checking.
    RecordingServices other_services;
    StoreContext other_context(other_services);
    LinkTable expected(other_context);
    fill(expected, links);
    // The dump makes a difference readable, and the raw block also catches what the dump does not
    // print, such as pad bytes and reserved fields.
    EXPECT_EQ(table.dump(), expected.dump());
    EXPECT_EQ(table.block(), expected.block());
    EXPECT_TRUE(table.check_all());
    // The small tables and the id index moved with their entries.
    for (const Link& l : links) {
      EXPECT_EQ(table.links_of_path(l.path), expected.links_of_path(l.path)) << l.path;
      EXPECT_EQ(table.indexes_from(l.record.source()), expected.indexes_from(l.record.source()));
      EXPECT_EQ(table.indexes_to(l.record.destination()), expected.indexes_to(l.record.destination()));
    }
    // source_is is checked by position, so an id index that kept its values but lost their order
    // fails here even when the entries themselves are right.
    for (int16_t i = 0; i < table.count(); ++i) EXPECT_TRUE(table.source_is(i, links[i].record.source_id));
  }

  // The order of these members matters: they are constructed from top to bottom, context needs
  // services, and table needs context. The constructor body that registers the observer runs after
  // all four exist.
  RecordingServices services;
  StoreContext context{services};
  CountingObserver observer;
  LinkTable table{context};
};

// Gives neighbouring fields different values, so that two exchanged fields or bytes would change
// the result. A creator takes 8 bytes: its length, its characters, then zeros.
TEST(LinkRecord, EncodesBigEndianFieldByFieldAndBack) {
  LinkRecord r;
  r.link_id = 0x01020304;
  r.creator = Creator::from("ann");
  r.source_id = 0x11121314;
  r.source_creator = Creator::from("bo");
  r.anchor_start = -1;
  r.anchor_length = 0x0203;
  r.destination_id = 0x21222324;
  r.destination_creator = Creator::from("cy");
  r.arrival = -2;
  r.reserved42 = 0x4243;
  r.reserved44 = 0x44454647;
  // HotRect lists left, top, right, bottom, but the file holds top, left, bottom, right. The -1 in
  // second place is therefore the FF FF that comes first in the encoded rectangle.
  r.hot = {0x0102, -1, 0x0506, 0x0708};
  r.reserved56 = {0xA1, 0xA2, 0xA3, 0xA4};
  const std::vector<uint8_t> expected = {
      0x01, 0x02, 0x03, 0x04, 3,    'a',  'n',  'n',  0,    0,    0,    0,     // id, creator
      0x11, 0x12, 0x13, 0x14, 2,    'b',  'o',  0,    0,    0,    0,    0,     // source
      0xFF, 0xFF, 0x02, 0x03,                                                  // anchor
      0x21, 0x22, 0x23, 0x24, 2,    'c',  'y',  0,    0,    0,    0,    0,     // destination
      0xFF, 0xFE, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47,                          // arrival, reserved
      0xFF, 0xFF, 0x01, 0x02, 0x07, 0x08, 0x05, 0x06, 0xA1, 0xA2, 0xA3, 0xA4};  // hot (top, left, bottom, right), raw bytes
  std::vector<uint8_t> bytes(kLinkRecordSize);
  r.encode(bytes.data());
  EXPECT_EQ(bytes, expected);
  // Decoding must give back the reserved fields too, so that reading a record and writing it again
  // loses nothing.
  EXPECT_EQ(LinkRecord::decode(bytes.data()), r);
}

TEST(LinkRecord, KindFollowsAnchorThenHotRectangleTop) {
  struct Row {
    int16_t anchor_start;
    HotRect hot;
    char mark;
  };
  // An anchor start of -1 means no text anchor and a top of -1 means no rectangle, while 0 is a
  // real position in both. The top is the second number of the rectangle, which is why {1, -1, 3,
  // 4} gives no mark and {-1, 0, -1, -1} gives 'G'.
  const Row rows[] = {
      {5, {-1, -1, -1, -1}, 'T'},
      {0, {1, 2, 3, 4}, 'T'},      // a text anchor wins over a rectangle
      {-1, {1, 2, 3, 4}, 'G'},
      {-1, {1, -1, 3, 4}, ' '},    // only the top is tested
      {-1, {-1, 0, -1, -1}, 'G'},
      {-1, {-1, -1, -1, -1}, ' '},
  };
  for (const Row& row : rows) {
    LinkRecord r;
    r.anchor_start = row.anchor_start;
    r.hot = row.hot;
    EXPECT_EQ(link_kind_mark(r.kind()), row.mark) << row.anchor_start << " " << row.hot.top;
  }
}

TEST_F(LinkTableTest, EntriesArePaddedToEvenSizes) {
  struct Row {
    std::string path;
    std::string guard;
    std::size_t entry_size;
  };
  // Each string takes its length plus one byte, rounded up to even. The last row uses the longest
  // strings append keeps: 63 characters fill 64 bytes and 195 fill 196, so neither needs a pad.
  const Row rows[] = {
      {"Walk", "", 6 + 60 + 2},       // 4 characters take 6 bytes, an empty string 2
      {"Hop", "yes", 4 + 60 + 4},     // 3 characters take 4
      {"", "~yes&no", 2 + 60 + 8},
      {std::string(63, 'p'), std::string(195, 'g'), 64 + 60 + 196},
  };
  for (const Row& row : rows) {
    table.clear();
    ASSERT_TRUE(table.append(basic_link(1, 2), row.guard, row.path));
    const auto& block = table.block();
    ASSERT_EQ(block.size(), row.entry_size) << row.path;
    // Adding 2 and clearing the lowest bit equals adding the length byte and rounding up: a path
    // of 4 gives 6, of 3 gives 4, of 0 gives 2, of 63 gives 64.
    const std::size_t record_at = (row.path.size() + 2) & ~std::size_t{1};
    EXPECT_EQ(block[0], row.path.size());
    if (row.path.size() % 2 == 0) {
      EXPECT_EQ(block[record_at - 1], 0) << "name pad";
    }
    EXPECT_EQ(LinkRecord::decode(block.data() + record_at), basic_link(1, 2));
    EXPECT_EQ(block[record_at + 60], row.guard.size());
    if (row.guard.size() % 2 == 0) {
      EXPECT_EQ(block.back(), 0) << "guard pad";
    }
    std::string path, guard;
    EXPECT_EQ(table.read(0, nullptr, &path, &guard), LinkReadStatus::Done);
    EXPECT_EQ(path, row.path);
    EXPECT_EQ(guard, row.guard);
  }
}

// Checks the limits of 63 characters for a path and 195 for a guard in each of the calls that
// store strings: append, replace and rename_path.
TEST_F(LinkTableTest, LongStringsAreCutSoTheDocumentStillLoads) {
  // A 64-character name would make loading drop every link of the document.
  ASSERT_TRUE(table.append(basic_link(1, 2), std::string(200, 'g'), std::string(70, 'p')));
  // The explicit lengths keep the zero byte inside the strings. Storing stops at that byte, so
  // "ye\0s" is kept as "ye" and "Wa\0lk" as "Wa".
  ASSERT_TRUE(table.append(basic_link(1, 2), std::string("ye\0s", 4), std::string("Wa\0lk", 5)));
  // One character over each limit, to catch a cut that is off by one.
  ASSERT_TRUE(table.replace(0, basic_link(1, 2), std::string(196, 'h'), std::string(64, 'q')));
  std::string path, guard;
  ASSERT_EQ(table.read(0, nullptr, &path, &guard), LinkReadStatus::Done);
  EXPECT_EQ(path, std::string(63, 'q'));
  EXPECT_EQ(guard, std::string(195, 'h'));
  ASSERT_EQ(table.read(1, nullptr, &path, &guard), LinkReadStatus::Done);
  EXPECT_EQ(path, "Wa");
  EXPECT_EQ(guard, "ye");
  // The link is found under its stored, shortened name "Wa". The new name is cut to 63 characters
  // just as in append.
  EXPECT_EQ(table.rename_path("Wa", std::string(90, 'r')), 1);
  ASSERT_EQ(table.read(1, nullptr, &path, nullptr), LinkReadStatus::Done);
  EXPECT_EQ(path, std::string(63, 'r'));
}

TEST(PathHash, ShiftsTheFirstSevenSignedCharactersThenMixes) {
  struct Row {
    std::string name;
    uint32_t hash;
  };
  // Each character is added after a shift by 8 bits, so "AB" gives 0x41 * 256 + 0x42 = 0x4142.
  // With 32 bits only the last four shifted characters remain, which is why "Alpha" and "alpha"
  // agree. The last two rows have eight characters and so go beyond the plain shifting.
  const Row rows[] = {
      {"", 0},
      {"AB", 0x4142},
      {"Walk", 0x57616C6B},
      {"walk", 0x77616C6B},
      {"\xE9", 0xFFFFFFE9},      // a signed byte
      {"A\xE9", 0x40E9},         // 0x4100 + (-0x17)
      {"Alpha", 0x6C706861},     // the first character is shifted out
      {"alpha", 0x6C706861},
      {"ABCDEFGH", 0x3E85BF},
      {"ABCDEFG\xE9", 0x83E9D8},
  };
  for (const Row& row : rows) EXPECT_EQ(LinkTable::path_hash(row.name), row.hash) << row.name;
}

// Covers a replacement that grows, shrinks or keeps the size of an entry, at the start, middle and
// end of the block, since each moves the later bytes differently.
TEST_F(LinkTableTest, ReplaceRewritesInPlaceAndMovesLaterEntries) {
  struct Row {
    const char* what;
    std::vector<Link> before;
    int16_t index;
    Link replacement;
    std::vector<Link> after;
  };
  const std::vector<Link> three = {link(1, 2, "Walk", "yes"), link(1, 3, "Run"), link(4, 2, "Hop", "no")};
  // The guard grows from 4 stored bytes ("yes") to 26, so replacing the first link takes its entry
  // from 70 to 92 bytes, and the two later entries must move up by 22.
  const Link longer = link(5, 6, "Walk", "a much longer guard field");
  // Replacing "Run" with this takes the entry from 66 to 64 bytes, so the last entry moves down by
  // 2. The "Ran" row keeps 66 bytes and moves nothing.
  const Link shorter = link(5, 6, "", "");
  const Row rows[] = {
      {"only link", {three[0]}, 0, longer, {longer}},
      {"last of three stays last", three, 2, longer, {three[0], three[1], longer}},
      {"first, longer guard", three, 0, longer, {longer, three[1], three[2]}},
      {"middle, shorter", three, 1, shorter, {three[0], shorter, three[2]}},
      {"same size", three, 1, link(7, 8, "Ran"), {three[0], link(7, 8, "Ran"), three[2]}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    table.clear();
    fill(table, row.before);
    ASSERT_TRUE(table.replace(row.index, row.replacement.record, row.replacement.guard, row.replacement.path));
    expect_same_as_appended(row.after);
    // Source 5 occurs only in the longer and shorter replacements. The "Ran" row has source 7, so
    // there the lookup must come back empty.
    EXPECT_EQ(table.indexes_from(space(5)), (row.replacement.record.source_id == 5
                                                 ? std::vector<int16_t>{row.index}
                                                 : std::vector<int16_t>{}));
    EXPECT_EQ(table.links_of_path(row.replacement.path).empty(), false);
  }
}

// Covers two sorts of failure: no memory to grow, and an index outside the table. Neither may
// change a byte, set the changed flag or show an alert.
TEST_F(LinkTableTest, FailedEditsLeaveTheTableAsItWas) {
  fill(table, {link(1, 2, "Walk"), link(1, 3, "Walk"), link(2, 3, "Run")});
  const auto block = table.block();
  // Filling the table has set the changed flag, so it is cleared here to make the check further
  // down mean something.
  context.notifier.clear_changed();
  context.gate.fail_every_growth(true);
  EXPECT_FALSE(table.replace(0, basic_link(1, 2), "a longer guard", "Walk"));
  // Two links carry this path, and the rename must change both or neither. -1 reports the failure;
  // 0 is the answer when no link has the old name.
  EXPECT_EQ(table.rename_path("Walk", "A longer path name"), -1);
  context.gate.fail_every_growth(false);
  // With three links the valid indexes are 0 to 2, so 3 is the first one past the end.
  EXPECT_FALSE(table.replace(3, basic_link(1, 2), "", ""));
  EXPECT_FALSE(table.replace(-1, basic_link(1, 2), "", ""));
  EXPECT_FALSE(table.write_record(3, basic_link(9, 9)));
  EXPECT_FALSE(table.remove(3));
  EXPECT_FALSE(table.remove(-1));
  EXPECT_FALSE(table.swap(0, 3));
  table.remove_many({-1, 3, 200});
  EXPECT_EQ(table.block(), block);
  EXPECT_FALSE(context.notifier.changed());
  EXPECT_EQ(services.alert_dump(), "");
  // Shrinking needs no growth, so it still works while growth fails.
  context.gate.fail_every_growth(true);
  EXPECT_TRUE(table.replace(0, basic_link(1, 2), "", "W"));
  // The result is 1, not 2, because the replace just above has already renamed link 0 to "W". The
  // stored name shrinks from 6 bytes to 4.
  EXPECT_EQ(table.rename_path("Walk", "Wa"), 1);
}

TEST_F(LinkTableTest, RemoveMovesLaterLinksDown) {
  struct Row {
    int16_t index;
    std::vector<Link> after;
  };
  const std::vector<Link> three = {link(1, 2, "Walk", "yes"), link(3, 4, "Run"), link(5, 6, "Hop", "no")};
  const Row rows[] = {
      {0, {three[1], three[2]}},
      {1, {three[0], three[2]}},
      {2, {three[0], three[1]}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    table.clear();
    fill(table, three);
    // This lookup makes sure the id index exists before the removal, so that remove has to keep it
    // up to date and cannot leave it to be built afterwards.
    ASSERT_EQ(table.indexes_from(space(5)), std::vector<int16_t>{2});
    ASSERT_TRUE(table.remove(row.index));
    expect_same_as_appended(row.after);
    // Only two links remain, so index 2 is past the end and must give false, even in the rows
    // where link 2 had source 5 before.
    EXPECT_FALSE(table.source_is(2, 5));
  }
}

// remove_many must give the same bytes and lookups as single removals, for any order of its
// indexes, with repeats and with indexes outside the table.
TEST_F(LinkTableTest, RemoveManyEqualsDeletingOneByOneFromTheLast) {
  std::vector<Link> links;
  for (uint32_t i = 0; i < 40; ++i) {
    // The different cycle lengths mix sources, destinations and string sizes, so neighbouring
    // entries differ in length and a wrong offset shows in the block.
    links.push_back(link(i % 5, 10 + i % 3, std::string(i % 6, char('a' + i % 26)), std::string(i % 4, 'g')));
  }
  // The fifth set is unsorted, names 3 twice and includes 200 and -4, which lie outside the table.
  // The others cover both ends, a run of neighbours, nothing at all and every second link.
  std::vector<std::vector<int16_t>> sets = {
      {0}, {39}, {0, 39}, {5, 6, 7, 8}, {38, 3, 17, 3, 200, -4}, {}, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39},
  };
  sets.emplace_back();
  for (int16_t i = 0; i < 40; ++i) sets.back().push_back(i);  // every link
  for (const auto& set : sets) {
    SCOPED_TRACE(::testing::PrintToString(set));
    RecordingServices one_services;
    StoreContext one_context(one_services);
    LinkTable one_by_one(one_context);
    fill(one_by_one, links);
    std::vector<int16_t> sorted = set;
    std::sort(sorted.begin(), sorted.end());
    // Without this, removing 3 twice would also delete the link that moved down into place 3.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Going from the last index to the first keeps the smaller indexes valid, since a removal
    // moves only the links after it. The indexes outside the table are refused by remove and
    // change nothing.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) one_by_one.remove(*it);

    table.clear();
    fill(table, links);
    table.remove_many(set);
    EXPECT_EQ(table.dump(), one_by_one.dump());
    EXPECT_EQ(table.block(), one_by_one.block());
    for (uint32_t s = 0; s < 5; ++s) {
      EXPECT_EQ(table.indexes_from(space(s)), one_by_one.indexes_from(space(s)));
      // These are the paths of links 0 to 4: "", "b", "cc", "ddd" and "eeee".
      EXPECT_EQ(table.links_of_path(std::string(s, char('a' + s))), one_by_one.links_of_path(std::string(s, char('a' + s))));
    }
    for (uint32_t d = 10; d < 13; ++d) EXPECT_EQ(table.indexes_to(space(d)), one_by_one.indexes_to(space(d)));
  }
}

// Lookups return links in table order, so a swap also changes which of a space's links comes
// first.
TEST_F(LinkTableTest, SwapExchangesPlacesForLinkFollowing) {
  const std::vector<Link> five = {link(1, 2, "A"), link(1, 3, "Bee", "yes"), link(2, 3, "Cc"),
                                  link(1, 4, "Dddd", "a long guard"), link(3, 1, "")};
  struct Row {
    int16_t a, b;
    std::vector<int> order;
  };
  // Each order lists the old index found at each new place. Links 0 and 4 both take 64 bytes,
  // while links 1 and 3 take 68 and 80, so swapping those two also moves link 2 up by 12 bytes.
  // Swapping a link with itself succeeds and changes nothing.
  const Row rows[] = {
      {2, 3, {0, 1, 3, 2, 4}},
      {3, 2, {0, 1, 3, 2, 4}},
      {0, 4, {4, 1, 2, 3, 0}},
      {1, 3, {0, 3, 2, 1, 4}},
      {3, 4, {0, 1, 2, 4, 3}},
      {2, 2, {0, 1, 2, 3, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.a) + "<->" + std::to_string(row.b));
    table.clear();
    fill(table, five);
    ASSERT_EQ(table.indexes_from(space(1)), (std::vector<int16_t>{0, 1, 3}));
    ASSERT_TRUE(table.swap(row.a, row.b));
    std::vector<Link> expected;
    for (int i : row.order) expected.push_back(five[i]);
    expect_same_as_appended(expected);
    // Worked out from the expected order, so it is ascending. For the swap of 0 and 4 the sources
    // become 3, 1, 2, 1, 1, which gives {1, 3, 4}.
    std::vector<int16_t> from_one;
    for (int16_t i = 0; i < 5; ++i) {
      if (expected[i].record.source_id == 1) from_one.push_back(i);
    }
    EXPECT_EQ(table.indexes_from(space(1)), from_one);
  }
}

// Two names mean the same path only if their hashes are equal and they match without regard to
// case. Case therefore counts wherever it changes the hash.
TEST_F(LinkTableTest, LinksOfAPathMatchHashThenNameIgnoringCase) {
  fill(table, {link(1, 2, "Walk"), link(1, 2, "walk"), link(1, 2, "Alpha"), link(1, 2, "alpha"), link(3, 4, "Walk")});
  struct Row {
    std::string name;
    std::vector<int16_t> links;
  };
  // "Walk" and "walk" differ in a character the hash keeps, so they are two paths. "Alpha" and
  // "alpha" differ only in the character shifted out, so they are one. "aLPHA" changes the kept
  // characters and finds neither.
  const Row rows[] = {
      {"Walk", {0, 4}},
      {"walk", {1}},      // another hash: another path
      {"WALK", {}},
      {"Alpha", {2, 3}},  // the hash keeps only the last four of the first seven characters
      {"aLPHA", {}},
      {"Nope", {}},
  };
  for (const Row& row : rows) EXPECT_EQ(table.links_of_path(row.name), row.links) << row.name;
}

TEST_F(LinkTableTest, RenamePathRenamesEveryLinkOfThePathOnly) {
  const std::vector<Link> links = {link(1, 2, "Walk", "yes"), link(1, 3, "walk"), link(2, 3, "Alpha"),
                                   link(3, 4, "alpha", "no"), link(4, 1, "Walk", "~no")};
  struct Row {
    std::string old_name, new_name;
    int renamed;
    std::vector<std::string> paths;
  };
  // Renaming "alpha" also renames "Alpha", because links_of_path treats them as one path, but
  // "Walk" leaves "walk" alone. A name no link has gives 0 and must leave the changed flag clear.
  const Row rows[] = {
      {"Walk", "A stroll through the garden", 2, {"A stroll through the garden", "walk", "Alpha", "alpha", "A stroll through the garden"}},
      {"Walk", "", 2, {"", "walk", "Alpha", "alpha", ""}},
      {"alpha", "Beta", 2, {"Walk", "walk", "Beta", "Beta", "Walk"}},
      {"Nowhere", "Here", 0, {"Walk", "walk", "Alpha", "alpha", "Walk"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.old_name + " -> " + row.new_name);
    table.clear();
    fill(table, links);
    context.notifier.clear_changed();
    EXPECT_EQ(table.rename_path(row.old_name, row.new_name), row.renamed);
    EXPECT_EQ(context.notifier.changed(), row.renamed > 0);
    std::vector<Link> expected = links;
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i].path = row.paths[i];
    expect_same_as_appended(expected);
    EXPECT_EQ(table.links_of_path(row.new_name).size(),
              static_cast<std::size_t>(std::count(row.paths.begin(), row.paths.end(), row.new_name)));
  }
}

// A space is its id together with its creator. Only source_is goes by the id alone.
TEST_F(LinkTableTest, LookupsBySpaceCompareTheWholeIdentity) {
  LinkRecord text_link = basic_link(1, 2);
  text_link.anchor_start = 0;
  text_link.anchor_length = 4;
  LinkRecord other_creator = basic_link(1, 2, "zed");
  // Both ends of this link are space 2, so it is found from either side, yet indexes_touching must
  // list it only once.
  LinkRecord self_link = basic_link(2, 2);
  ASSERT_TRUE(table.append(basic_link(1, 2), "", "a"));
  EXPECT_EQ(table.links_from(space(1)), 1);  // the index is built here and kept by appends
  ASSERT_TRUE(table.append(text_link, "", "b"));
  ASSERT_TRUE(table.append(other_creator, "", "c"));
  ASSERT_TRUE(table.append(self_link, "", "d"));
  ASSERT_TRUE(table.append(basic_link(2, 1), "", "e"));

  EXPECT_EQ(table.indexes_from(space(1)), (std::vector<int16_t>{0, 1}));
  EXPECT_EQ(table.indexes_from(space(1, "zed")), std::vector<int16_t>{2});
  // A creator that is only the beginning of the stored one must not match.
  EXPECT_EQ(table.indexes_from(space(1, "an")), std::vector<int16_t>{});
  EXPECT_EQ(table.links_from(space(1)), 2);
  EXPECT_EQ(table.text_links_from(space(1)), 1);
  EXPECT_EQ(table.links_to(space(2)), 3);
  EXPECT_EQ(table.indexes_to(space(2)), (std::vector<int16_t>{0, 1, 3}));
  EXPECT_EQ(table.indexes_touching(space(2)), (std::vector<int16_t>{0, 1, 3, 4}));
  EXPECT_EQ(table.indexes_touching(space(9)), std::vector<int16_t>{});
  // Link 2 was made by "zed", so indexes_from(space(1)) leaves it out, while source_is accepts it.
  EXPECT_TRUE(table.source_is(2, 1));  // the id alone
  EXPECT_FALSE(table.source_is(4, 1) || table.source_is(5, 2) || table.source_is(-1, 1));

  // A new record moves the link to another source; its strings stay.
  ASSERT_TRUE(table.write_record(0, basic_link(7, 2)));
  EXPECT_EQ(table.indexes_from(space(1)), std::vector<int16_t>{1});
  EXPECT_EQ(table.indexes_from(space(7)), std::vector<int16_t>{0});
  std::string path;
  LinkRecord read_back;
  ASSERT_EQ(table.read(0, &read_back, &path, nullptr), LinkReadStatus::Done);
  EXPECT_EQ(read_back, basic_link(7, 2));
  EXPECT_EQ(path, "a");
}

TEST_F(LinkTableTest, AppendGrowthFailuresAreNumberedAndChangeNothing) {
  fill(table, {link(1, 2, "Walk", "yes"), link(3, 4, "Run")});
  const std::string dump = table.dump();
  const auto block = table.block();
  // An append asks for memory five times. Each pass lets a different request fail, and the number
  // in the alert tells which. Whatever the earlier requests obtained, the table must look as it
  // did before.
  for (int which = 1; which <= 5; ++which) {
    SCOPED_TRACE(which);
    services.alerts.clear();
    context.notifier.clear_changed();
    observer.links_changes = 0;
    context.gate.fail_growth(which);
    EXPECT_FALSE(table.append(basic_link(5, 6), "guard", "Path"));
    EXPECT_EQ(services.alert_dump(), "Warning: Create link: Out of memory (" + std::to_string(which) + ").\n");
    EXPECT_EQ(table.count(), 2);
    EXPECT_EQ(table.dump(), dump);
    EXPECT_EQ(table.block(), block);
    EXPECT_EQ(table.indexes_from(space(5)), std::vector<int16_t>{});
    EXPECT_FALSE(context.notifier.changed());
    EXPECT_EQ(observer.links_changes, 0);
  }
  // Zero turns the failure off. The append that follows shows that the failed attempts left
  // nothing behind to disturb a good one.
  context.gate.fail_growth(0);
  ASSERT_TRUE(table.append(basic_link(5, 6), "guard", "Path"));
  expect_same_as_appended({link(1, 2, "Walk", "yes"), link(3, 4, "Run"), {basic_link(5, 6), "guard", "Path"}});
}

// Fills the table with a single adopt, then checks that a full table refuses a link with advice
// and not with the out of memory warning.
TEST_F(LinkTableTest, TheLinkAfterTheLastOneTheCountCanHoldIsRefused) {
  std::vector<uint8_t> section;
  for (int i = 0; i < kMaxLinks; ++i) {
    auto entry = entry_bytes(1, static_cast<uint32_t>(i % 100), 1000, 1);
    section.insert(section.end(), entry.begin(), entry.end());
  }
  ASSERT_EQ(table.adopt(section, kMaxLinks), kMaxLinks);
  // Sources repeat every 100 links, so 42 falls on links 42, 142 and so on up to 32742, which
  // makes 328.
  EXPECT_EQ(table.links_from(space(42)), 328);
  EXPECT_FALSE(table.append(basic_link(1, 2), "", "one too many"));
  ASSERT_EQ(services.alerts.size(), 1u);
  EXPECT_EQ(services.alerts[0].level, AlertLevel::Advice);
  EXPECT_EQ(services.alerts[0].title, "Create link");
  EXPECT_EQ(table.count(), kMaxLinks);
  EXPECT_EQ(table.block(), section);
  ASSERT_TRUE(table.remove(0));
  EXPECT_TRUE(table.append(basic_link(1, 2), "", "room again"));
}

TEST_F(LinkTableTest, ReadReportsDamagedLengthBytes) {
  struct Row {
    uint8_t name_length;
    uint8_t guard_length;
    LinkReadStatus status;
    std::string alert;
  };
  // Reading accepts one character more than append writes: 64 for a path and 196 for a guard. In
  // the third row both lengths are bad, and the path is reported because it is checked first.
  const Row rows[] = {
      {64, 196, LinkReadStatus::Done, ""},
      {65, 0, LinkReadStatus::BadPathName, "Alert: read link information: A path name appears to be invalid.\n"},
      {255, 255, LinkReadStatus::BadPathName, "Alert: read link information: A path name appears to be invalid.\n"},
      {3, 197, LinkReadStatus::BadGuardField, "Alert: read link information: A guard field appears to be invalid.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.name_length));
    // A good entry comes first, so the test can also show that damage in the second leaves the
    // first readable.
    auto section = entry_bytes(2, 1, 2, 2);
    auto damaged = entry_bytes(row.name_length, 1, 2, row.guard_length);
    section.insert(section.end(), damaged.begin(), damaged.end());
    // adopt checks only that the entries fit in the bytes, not that their lengths are within the
    // limits, so the damaged entry is kept and the fault appears on reading.
    ASSERT_EQ(table.adopt(section, 2), 2);
    services.alerts.clear();
    std::string path = "untouched";
    // read reports a bad length through its result alone. read_checked returns the same status and
    // also shows the alert.
    EXPECT_EQ(table.read(1, nullptr, &path, nullptr), row.status);
    EXPECT_EQ(services.alert_dump(), "");
    EXPECT_EQ(table.read_checked(1, nullptr, &path, nullptr), row.status);
    EXPECT_EQ(services.alert_dump(), row.alert);
    if (row.status != LinkReadStatus::Done) {
      EXPECT_EQ(path, "untouched");
    }
    EXPECT_EQ(table.check_all(), row.status == LinkReadStatus::Done);
    EXPECT_EQ(table.read(0, nullptr, nullptr, nullptr), LinkReadStatus::Done);
  }
  // An index outside the table gives the same status as reading from an empty one.
  EXPECT_EQ(table.read(2, nullptr, nullptr, nullptr), LinkReadStatus::NoBlock);
  EXPECT_EQ(table.read(-1, nullptr, nullptr, nullptr), LinkReadStatus::NoBlock);
  table.clear();
  EXPECT_EQ(table.read(0, nullptr, nullptr, nullptr), LinkReadStatus::NoBlock);
  EXPECT_TRUE(table.check_all());
}

TEST_F(LinkTableTest, AdoptKeepsTheWholeEntriesOfASection) {
  const auto first = entry_bytes(4, 1, 2, 3);   // 6 + 60 + 4 = 70 bytes
  const auto second = entry_bytes(3, 2, 1, 0);  // 4 + 60 + 2 = 66 bytes
  std::vector<uint8_t> both = first;
  both.insert(both.end(), second.begin(), second.end());
  // Gives the first bytes of the two entries, as if the section had ended early.
  auto cut = [&](std::size_t size) { return std::vector<uint8_t>(both.begin(), both.begin() + size); };
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    int16_t count;
    int16_t kept;
  };
  // adopt stops at the given count or at the first entry that is not whole, whichever comes first.
  // Even a missing pad byte makes an entry incomplete, so the second one is then dropped.
  const Row rows[] = {
      {"both", both, 2, 2},
      {"count smaller than the entries", both, 1, 1},
      {"count larger than the entries", both, 9, 2},
      {"second short by its pad", cut(both.size() - 1), 2, 1},
      {"ends inside the second record", cut(first.size() + 10), 2, 1},
      {"ends before the second guard length", cut(first.size() + 4 + 60), 2, 1},
      {"ends after one length byte", cut(1), 2, 0},
      {"empty", {}, 2, 0},
      {"no count", both, 0, 0},
      {"negative count", both, -3, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(table.adopt(row.bytes, row.count), row.kept);
    EXPECT_EQ(table.count(), row.kept);
    // The bytes of a partial entry must not stay in the block, or a later append would put its
    // entry after them.
    EXPECT_EQ(table.block(), row.kept == 0 ? std::vector<uint8_t>{} : cut(row.kept == 1 ? first.size() : both.size()));
    // The first entry leads from space 1 to 2 and the second from 2 to 1, so these lookups show
    // which entries were indexed. The table is not cleared between rows, so adopt must also drop
    // the links of the row before.
    EXPECT_EQ(table.links_from(space(1)), row.kept >= 1 ? 1 : 0);
    EXPECT_EQ(table.links_to(space(1)), row.kept == 2 ? 1 : 0);
    EXPECT_EQ(table.links_of_path("nnnn").size(), row.kept >= 1 ? 1u : 0u);
  }
}

TEST_F(LinkTableTest, EveryChangeSetsTheChangedFlagAndTellsTheObservers) {
  struct Row {
    const char* what;
    std::function<void(LinkTable&)> change;
    bool marks_changed;
  };
  // remove_many and rename_path each touch two links here but must still notify once. clear and
  // adopt notify too, yet leave the changed flag as it was.
  const Row rows[] = {
      {"append", [](LinkTable& t) { t.append(basic_link(1, 2), "", "x"); }, true},
      {"replace", [](LinkTable& t) { t.replace(0, basic_link(1, 2), "g", "x"); }, true},
      {"write record", [](LinkTable& t) { t.write_record(1, basic_link(3, 4)); }, true},
      {"remove", [](LinkTable& t) { t.remove(1); }, true},
      {"remove many", [](LinkTable& t) { t.remove_many({0, 2}); }, true},
      {"swap", [](LinkTable& t) { t.swap(0, 2); }, true},
      {"rename path", [](LinkTable& t) { t.rename_path("Walk", "Run"); }, true},
      {"clear", [](LinkTable& t) { t.clear(); }, false},
      {"adopt", [](LinkTable& t) { t.adopt(entry_bytes(1, 1, 2, 1), 1); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    table.clear();
    fill(table, {link(1, 2, "Walk"), link(2, 3, "Walk"), link(3, 1, "Run")});
    // Clearing and filling the table notify and set the flag themselves, so both are reset only
    // after that and just before the change being tested.
    context.notifier.clear_changed();
    observer.links_changes = 0;
    row.change(table);
    EXPECT_EQ(context.notifier.changed(), row.marks_changed);
    EXPECT_EQ(observer.links_changes, 1);
  }
}

TEST_F(LinkTableTest, DumpShowsEachLinkOnALine) {
  LinkRecord text_link = basic_link(1, 2);
  text_link.anchor_start = 5;
  text_link.anchor_length = 3;
  text_link.arrival = 12;
  LinkRecord picture_link = basic_link(2, 1);
  // The dump prints the rectangle in the order of the struct (left, top, right, bottom), not in
  // the order of the encoded bytes.
  picture_link.hot = {1, 2, 30, 40};
  ASSERT_TRUE(table.append(text_link, "yes", "Walk"));
  ASSERT_TRUE(table.append(picture_link, "", ""));
  ASSERT_TRUE(table.append(basic_link(3, 1, "bo"), "BACK!", "Home"));
  // "5+3" is the anchor's start and length. Each end is shown as id and creator, so the third line
  // differs in both from the others.
  EXPECT_EQ(table.dump(),
            "0 \"Walk\" guard \"yes\" 1/ann -> 2/ann text 5+3 arrival 12\n"
            "1 \"\" guard \"\" 2/ann -> 1/ann picture (1,2,30,40) arrival 0\n"
            "2 \"Home\" guard \"BACK!\" 3/bo -> 1/bo basic arrival 0\n");
}

}  // namespace
}  // namespace qm

// Tests of the keyword table: the order and identity rules of its operations, the bytes of the
// keywords section and what a damaged one keeps, the failures a user would see, and the
// reserved names that give a space its colour, effect, sound and link-following behaviour.
#include "store/keywords.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/bytes.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

// Counts notices, so a test can tell one notice per change from none or several.
struct CountingObserver : DocumentObserver {
  int keyword_changes = 0;
  void keywords_changed() override { ++keyword_changes; }
};

// An identity is the id together with the creator: id 7 by "ann" and id 7 by "bob" are two
// different spaces.
SpaceIdentity space(uint32_t id, const char* creator = "ann") { return {id, Creator::from(creator)}; }

// Gives each (name, space) in turn: assigns the first keyword of that name, creating it when
// there is none, as the keywords dialog does.
void give(KeywordTable& table, const std::vector<std::pair<std::string, SpaceIdentity>>& assignments) {
  for (const auto& [name, holder] : assignments) {
    // Looked up again for each pair, so a name repeated in the list joins the keyword made
    // earlier: "green" given to two spaces yields one keyword with two holders.
    const int16_t index = table.find(name);
    if (index < 0) {
      table.create(name, holder);
    } else {
      table.assign(index, holder);
    }
  }
}

// Each test gets a fresh fixture. The members are declared in the order they depend on each other:
// the context is built from the services and the table from the context.
struct KeywordsTest : ::testing::Test {
  KeywordsTest() { context.notifier.add_observer(&observer); }
  // The observer is destroyed before the context, because members go in reverse order. Removing it
  // here keeps the notifier from holding a pointer to an object that is gone.
  ~KeywordsTest() override { context.notifier.remove_observer(&observer); }

  RecordingServices services;
  StoreContext context{services};
  CountingObserver observer;
  KeywordTable table{context};
};

// The bytes of one keyword record as the file holds it.
std::vector<uint8_t> record_bytes(std::string_view name, uint32_t declared,
                                  const std::vector<SpaceIdentity>& assigned) {
  std::vector<uint8_t> out;
  ByteWriter writer(out);
  KeywordName counted = KeywordName::from(name);
  writer.bytes(counted.bytes.data(), counted.bytes.size());
  // The count is written as given and not taken from the list, which lets a test build a record
  // that claims more assignments than it has.
  writer.u32(declared);
  for (const SpaceIdentity& s : assigned) {
    writer.u32(s.id);
    writer.bytes(s.creator.bytes.data(), s.creator.bytes.size());
  }
  return out;
}

// Records follow one another in the section without separators, so joining their bytes is enough
// to build one.
std::vector<uint8_t> concat(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST_F(KeywordsTest, OperationsKeepKeywordOrderAndRemoveEmptiedKeywords) {
  EXPECT_EQ(table.create("red", space(1)), 0);
  EXPECT_EQ(table.create("draft", space(1)), 1);
  EXPECT_EQ(table.create("blue", space(2)), 2);
  EXPECT_TRUE(table.assign(0, space(2)));
  EXPECT_TRUE(table.assign(0, space(3)));
  EXPECT_TRUE(context.notifier.changed());
  // Three creations and two assignments, with one notice each.
  EXPECT_EQ(observer.keyword_changes, 5);
  EXPECT_EQ(table.dump(),
            "0 red: 1/ann 2/ann 3/ann\n"
            "1 draft: 1/ann\n"
            "2 blue: 2/ann\n");

  // Assigning a space that already holds the keyword changes nothing.
  EXPECT_FALSE(table.assign(0, space(2)));
  EXPECT_EQ(observer.keyword_changes, 5);

  // A middle assignment goes; the others keep their order.
  EXPECT_TRUE(table.unassign(0, space(2)));
  EXPECT_EQ(table.assignments(0), (std::vector<SpaceIdentity>{space(1), space(3)}));

  // Unassigning the only space of a keyword removes it; the keyword after it takes its index.
  EXPECT_TRUE(table.unassign(1, space(1)));
  EXPECT_EQ(table.count(), 2);
  // "blue" has moved from index 2 to 1. An index is therefore good only until the next removal and
  // has to be looked up again after it.
  EXPECT_EQ(table.keyword(1), (KeywordEntry{"blue", 1}));
  EXPECT_EQ(table.find("blue"), 1);
  EXPECT_EQ(table.find("draft"), -1);
  // Index 1 now means "blue", which space 1 does not hold, so the same call that succeeded before
  // does nothing.
  EXPECT_FALSE(table.unassign(1, space(1)));
  // Only the two successful removals added to the earlier five notices.
  EXPECT_EQ(observer.keyword_changes, 7);
  EXPECT_TRUE(services.alerts.empty());
}

TEST_F(KeywordsTest, BadIndexesGiveNothingAndChangeNothing) {
  table.create("red", space(1));
  // Creating the keyword marked the document as changed. The mark is cleared so that the check at
  // the end speaks only of the calls in the loop.
  context.notifier.clear_changed();
  const int before = observer.keyword_changes;
  // -1 is what find returns for an unknown name, 1 is the first index past the single keyword, and
  // 32767 is the largest value the type can hold.
  for (int16_t index : {int16_t{-1}, int16_t{1}, int16_t{32767}}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(table.keyword(index), std::nullopt);
    EXPECT_TRUE(table.assignments(index).empty());
    EXPECT_FALSE(table.holds(index, space(1)));
    EXPECT_FALSE(table.assign(index, space(2)));
    EXPECT_FALSE(table.unassign(index, space(1)));
  }
  EXPECT_EQ(table.dump(), "0 red: 1/ann\n");
  EXPECT_FALSE(context.notifier.changed());
  EXPECT_EQ(observer.keyword_changes, before);
}

TEST_F(KeywordsTest, FindIgnoresAsciiCaseAndTakesTheFirst) {
  table.create("red", space(1));
  table.create("Walk", space(1));
  table.create("walk", space(2));
  table.create("abcdefghijklmnopqrstuvwxyz0123", space(1));  // 30 characters
  table.create("caf\x8e", space(1));                         // stored-set e acute
  // Stored names are cut to 25 characters but the name asked for is not, so the 30-character name
  // finds nothing while its first 25 characters do. Case is ignored for ASCII letters alone: the
  // byte 0x8e must match as it is. "walk" gives 1, since "Walk" comes earlier, although index 2
  // matches it exactly.
  struct Row {
    std::string name;
    int16_t index;
  } rows[] = {
      {"RED", 0},  {"Red", 0},  {"re", -1},   {"red ", -1},
      {"WALK", 1}, {"walk", 1},
      {"abcdefghijklmnopqrstuvwxy", 3}, {"ABCDEFGHIJKLMNOPQRSTUVWXY", 3},
      {"abcdefghijklmnopqrstuvwxyz0123", -1},
      {"caf\x8e", 4}, {"CAF\x8e", 4}, {"caf\xe9", -1},
  };
  for (const Row& row : rows) EXPECT_EQ(table.find(row.name), row.index) << row.name;
  EXPECT_EQ(table.keyword(3)->name, "abcdefghijklmnopqrstuvwxy");

  // When the first of two names goes, the other becomes the first of that name.
  table.unassign(1, space(1));
  // Space 1 was the only holder of "Walk", so that keyword is gone and "walk" has moved from index
  // 2 to 1.
  EXPECT_EQ(table.find("WALK"), 1);
  EXPECT_TRUE(table.has_keyword("WALK", space(2)));
  EXPECT_FALSE(table.has_keyword("nothing", space(2)));
}

TEST_F(KeywordsTest, HoldsComparesTheWholeIdentityExactly) {
  table.create("k", space(7, "ann"));
  // Neither a shared beginning nor a difference in case counts as a match for a creator, and the
  // id has to agree too.
  struct Row {
    SpaceIdentity asked;
    bool held;
  } rows[] = {
      {space(7, "ann"), true}, {space(7, "Ann"), false}, {space(7, "an"), false},
      {space(7, "anna"), false}, {space(8, "ann"), false}, {space(7, ""), false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(table.holds(0, row.asked), row.held) << row.asked.id << "/" << row.asked.creator.str();
  }
  // A creator differing only in the bytes after its characters is the same creator.
  SpaceIdentity padded = space(7, "ann");
  // Byte 0 of the creator holds the length 3 and bytes 1 to 3 the characters, so byte 6 lies
  // behind the name and takes no part in comparisons.
  padded.creator.bytes[6] = 'x';
  EXPECT_TRUE(table.holds(0, padded));
  // The table sees the padded identity as one that already holds the keyword, so it is not added a
  // second time.
  EXPECT_FALSE(table.assign(0, padded));
}

TEST_F(KeywordsTest, FailedGrowthShowsItsAlertAndLeavesTheTableAsItWas) {
  struct Row {
    const char* what;
    // The change is kept as a function because it is run twice on the same table: once with growth
    // failing and once with growth allowed.
    std::function<bool(KeywordTable&)> change;
    const char* alert;
  } rows[] = {
      {"create", [](KeywordTable& t) { return t.create("new", space(9)) >= 0; },
       "Warning: Creating keyword: Out of memory"},
      {"assign", [](KeywordTable& t) { return t.assign(1, space(9)); },
       "Warning: Assigning keyword: Out of memory."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // These locals hide the fixture's members of the same names, so every row starts with its own
    // alerts, change mark and table.
    RecordingServices services;
    StoreContext context{services};
    KeywordTable table{context};
    table.create("red", space(1));
    table.create("blue", space(2));
    table.assign(1, space(3));
    context.notifier.clear_changed();
    const std::string dump = table.dump();
    const std::vector<uint8_t> bytes = table.encode();

    context.gate.fail_growth(1);
    EXPECT_FALSE(row.change(table));
    EXPECT_EQ(services.alert_dump(), std::string(row.alert) + "\n");
    EXPECT_EQ(table.dump(), dump);
    EXPECT_EQ(table.encode(), bytes);
    // The size reported must still agree with the bytes written. A growth that counted the new
    // record before failing would show here.
    EXPECT_EQ(table.block_size(), bytes.size());
    EXPECT_EQ(table.find("new"), -1);
    EXPECT_FALSE(table.holds(1, space(9)));
    EXPECT_FALSE(context.notifier.changed());

    // The next growth succeeds: the failure left nothing half done.
    EXPECT_TRUE(row.change(table));
  }
}

TEST_F(KeywordsTest, TheKeywordAfterTheLastOneTheTableCanHoldIsRefused) {
  // One space holds all the keywords; only the number of names matters for this limit.
  for (int k = 0; k < kMaxKeywords; ++k) table.create("k" + std::to_string(k), space(1));
  ASSERT_EQ(table.count(), kMaxKeywords);
  ASSERT_TRUE(services.alerts.empty());
  EXPECT_EQ(table.create("one more", space(1)), -1);
  ASSERT_EQ(services.alerts.size(), 1u);
  // Reaching the limit is reported as advice, while running out of memory gives a warning.
  EXPECT_EQ(services.alerts[0].level, AlertLevel::Advice);
  EXPECT_EQ(services.alerts[0].title, "Creating keyword");
  EXPECT_EQ(table.count(), kMaxKeywords);
  EXPECT_EQ(table.find("one more"), -1);
  // The last keyword that fitted can still be found at the highest index, and with its first
  // letter in the other case.
  EXPECT_EQ(table.find("K32766"), 32766);
}

TEST_F(KeywordsTest, RemovingASpaceDropsTheKeywordsItHeldAlone) {
  // The space holds two keywords in a row that no other space holds: the scan must look at
  // the keyword that moves into the place of the first.
  table.create("alone1", space(1));
  table.create("alone2", space(1));
  table.create("shared", space(2));
  table.assign(2, space(1));
  table.create("other", space(2));
  // create gives a keyword its first holder at once, so one without holders has to come in through
  // adopt. The table's own four records are written out, the empty one is put behind them, and all
  // five are read back.
  table.adopt(concat({table.encode(), record_bytes("empty", 0, {})}), 5);
  context.notifier.clear_changed();

  // "alone1" and "alone2" go with their only holder. "shared" loses space 1 but keeps space 2, and
  // moves from index 2 to 0.
  table.remove_space(space(1));
  // A keyword that no space held stays: the deleted space never held it.
  EXPECT_EQ(table.dump(),
            "0 shared: 2/ann\n"
            "1 other: 2/ann\n"
            "2 empty:\n");
  EXPECT_EQ(table.find("shared"), 0);
  EXPECT_EQ(table.find("alone2"), -1);
  EXPECT_TRUE(context.notifier.changed());

  context.notifier.clear_changed();
  // The space no longer holds anything, so removing it again must not mark the document as
  // changed.
  table.remove_space(space(1));
  EXPECT_FALSE(context.notifier.changed());
}

TEST_F(KeywordsTest, RemovingManySpacesEqualsRemovingThemOneByOne) {
  // A deterministic spread: 60 keywords over 80 spaces, some held by few spaces, so that
  // removals empty keywords in runs as well as one by one.
  uint32_t seed = 12345;
  // A small generator with a fixed seed gives the same table on every run. It uses the upper bits
  // because the low bits of such a generator repeat after short periods.
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  for (int k = 0; k < 60; ++k) {
    const char* creator = k % 7 == 0 ? "bob" : "ann";
    table.create("k" + std::to_string(k), space(next(80), creator));
    // Every third keyword gets at most one further assignment and the others up to 11. A draw may
    // hit a space that already holds the keyword; assign then adds nothing.
    const uint32_t extra = next(k % 3 == 0 ? 2 : 12);
    for (uint32_t a = 0; a < extra; ++a) table.assign(static_cast<int16_t>(k), space(next(80), creator));
  }
  // Taken before any removal, so that the second table starts from exactly the same keywords and
  // order.
  const std::vector<uint8_t> section = table.encode();

  std::vector<SpaceIdentity> doomed;
  // The ids run 0, 3, 6 and so on to 78, all by "ann". Spaces with the same ids by "bob" are not
  // meant and must keep their keywords.
  for (uint32_t id = 0; id < 80; id += 3) doomed.push_back(space(id));
  doomed.push_back(space(5, "bob"));
  doomed.push_back(space(6));
  doomed.push_back(space(6));          // listed twice
  doomed.push_back(space(999));        // held by nothing

  StoreContext other_context{services};
  KeywordTable one_by_one{other_context};
  // Adopting the section copies the whole state, so the two tables differ only in how the spaces
  // are removed from them.
  ASSERT_EQ(one_by_one.adopt(section, table.count()), 60);
  for (const SpaceIdentity& s : doomed) one_by_one.remove_space(s);
  table.remove_spaces(doomed);

  // Makes sure that the removals emptied some keywords; without that, the case of records moving
  // up would not be tested.
  ASSERT_LT(table.count(), 60);
  EXPECT_EQ(table.dump(), one_by_one.dump());
  EXPECT_EQ(table.encode(), one_by_one.encode());
  EXPECT_EQ(table.block_size(), one_by_one.block_size());
  // Names are unique in this table, so looking up each one must give its own index. An index kept
  // from before the removal would show here.
  for (int16_t k = 0; k < one_by_one.count(); ++k) {
    const std::string name = one_by_one.keyword(k)->name;
    EXPECT_EQ(table.find(name), k) << name;
  }
  for (const SpaceIdentity& s : doomed) {
    for (int16_t k = 0; k < table.count(); ++k) EXPECT_FALSE(table.holds(k, s));
  }
}

TEST_F(KeywordsTest, EncodeWritesTheKeywordsSectionExactly) {
  // An empty table writes no bytes at all, not even a header or a count.
  EXPECT_TRUE(table.encode().empty());
  EXPECT_EQ(table.block_size(), 0u);
  EXPECT_EQ(table.largest_record_size(), 0u);

  table.create("red", SpaceIdentity{0x01020304, Creator::from("ann")});
  table.create("tag", space(1));
  table.assign(1, space(2));
  table.assign(1, space(3));
  // The name field is 26 bytes, a length and up to 25 characters. The number of assignments
  // follows in four bytes with the high byte first, then 12 bytes for each space: four for the id
  // and eight for the creator. One assignment makes 26 + 4 + 12 = 42 bytes.
  const std::vector<uint8_t> expected_red = {
      3, 'r', 'e', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 1,
      1, 2, 3, 4, 3, 'a', 'n', 'n', 0, 0, 0, 0};
  const std::vector<uint8_t> bytes = table.encode();
  ASSERT_EQ(bytes.size(), 42u + 66u);  // a keyword with 3 assignments takes 66 bytes
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 42), expected_red);
  // The second record begins at 42, and its count stands behind the 26 bytes of its name.
  EXPECT_EQ(load_u32_be(&bytes[42 + 26]), 3u);
  EXPECT_EQ(table.block_size(), 108u);
  EXPECT_EQ(table.largest_record_size(), 66u);
}

TEST_F(KeywordsTest, AdoptKeepsWholeRecordsOnly) {
  const auto a = record_bytes("alpha", 2, {space(1), space(2, "bob")});
  const auto b = record_bytes("beta", 1, {space(3)});
  // count is the number of keywords the caller expects and kept the number that can be read.
  // Reading ends at whichever runs out first, the count or the whole records, and a negative count
  // reads nothing.
  struct Row {
    const char* what;
    std::vector<uint8_t> section;
    int16_t count;
    int16_t kept;
    std::string dump;
  } rows[] = {
      {"two whole records", concat({a, b}), 2, 2, "0 alpha: 1/ann 2/bob\n1 beta: 3/ann\n"},
      {"count below the records", concat({a, b}), 1, 1, "0 alpha: 1/ann 2/bob\n"},
      {"count above the records", concat({a, b}), 5, 2, "0 alpha: 1/ann 2/bob\n1 beta: 3/ann\n"},
      {"negative count", concat({a, b}), -3, 0, ""},
      {"record header cut short", concat({a, std::vector<uint8_t>(b.begin(), b.begin() + 29)}), 2, 1,
       "0 alpha: 1/ann 2/bob\n"},
      {"assignments one byte short", concat({a, std::vector<uint8_t>(b.begin(), b.end() - 1)}), 2, 1,
       "0 alpha: 1/ann 2/bob\n"},
      {"assignment count beyond the bytes", concat({record_bytes("huge", 0xFFFFFFFFu, {space(1)}), b}), 2, 0,
       ""},
      {"later records after a damaged one are dropped", concat({record_bytes("bad", 9, {space(1)}), a}), 2, 0,
       ""},
      {"space assigned twice is kept once", record_bytes("twice", 3, {space(1), space(2), space(1)}), 1, 1,
       "0 twice: 1/ann 2/ann\n"},
      {"keyword held by no space", concat({record_bytes("none", 0, {}), b}), 2, 2, "0 none:\n1 beta: 3/ann\n"},
      {"empty section", {}, 3, 0, ""},
  };
  // A record is checked against the bytes left before it is kept. "bad" declares 9 assignments,
  // which need 108 bytes, but its own 12 and the 54 of "alpha" make only 66. Nothing marks where
  // the next record would begin, so those behind it are dropped too.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordingServices services;
    StoreContext context{services};
    KeywordTable table{context};
    // An earlier keyword shows that adopt replaces the contents, even when it keeps none of the
    // new records.
    table.create("previous", space(9));
    context.notifier.clear_changed();
    EXPECT_EQ(table.adopt(row.section, row.count), row.kept);
    EXPECT_EQ(table.count(), row.kept);
    EXPECT_EQ(table.dump(), row.dump);
    // For the space listed twice the record shrinks from three assignments to two, and the size
    // must follow what is kept and not what was read.
    EXPECT_EQ(table.encode().size(), table.block_size());
    // Reading a section is not an edit, so the document stays unmarked. Damage is dropped without
    // an alert, and the return value is the way to notice it.
    EXPECT_FALSE(context.notifier.changed());
    EXPECT_TRUE(services.alerts.empty());
  }
}

TEST_F(KeywordsTest, AdoptGivesBackTheBytesItWasGiven) {
  // Name and creator bytes after the characters are carried as they are.
  auto section = concat({record_bytes("red", 2, {space(1), space(2, "bob")}), record_bytes("P:bell", 1, {space(1)})});
  // Byte 20 is in the name field behind the three letters of "red". The next change goes behind
  // the characters of the first creator: 30 bytes of record header, 4 of id, then byte 6 of the
  // creator.
  section[20] = 0x55;
  section[30 + 4 + 6] = 0x66;
  ASSERT_EQ(table.adopt(section, 2), 2);
  EXPECT_EQ(table.encode(), section);
  EXPECT_EQ(table.find("RED"), 0);
  // Colour and sound are found in an adopted table without any further call, just as after create
  // and assign.
  EXPECT_EQ(table.colour_of(space(2, "bob")), 5);
  EXPECT_EQ(table.sound_of(space(1)), "bell.wav");
  EXPECT_TRUE(table.holds(0, space(1)));

  // And the table goes on as one built by its operations.
  EXPECT_TRUE(table.assign(1, space(4)));
  EXPECT_EQ(table.dump(), "0 red: 1/ann 2/bob\n1 P:bell: 1/ann 4/ann\n");
}

TEST_F(KeywordsTest, AdoptWithoutMemoryLeavesAnEmptyTable) {
  table.create("previous", space(9));
  context.gate.fail_growth(1);
  // The old keywords are gone although the new ones could not be read, so a caller never sees
  // keywords left from the previous contents.
  EXPECT_EQ(table.adopt(record_bytes("red", 1, {space(1)}), 1), 0);
  EXPECT_EQ(services.alert_dump(), "Warning: Reading keywords: Out of memory.\n");
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.find("previous"), -1);
  EXPECT_EQ(table.colour_of(space(1)), std::nullopt);
}

TEST_F(KeywordsTest, ColourIsTheFirstColourKeywordInColourOrder) {
  const SpaceIdentity me = space(1);
  const SpaceIdentity someone = space(2);
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, SpaceIdentity>> given;
    std::optional<int> colour;
  } rows[] = {
      {"no keywords", {}, std::nullopt},
      {"red and blue is blue", {{"red", me}, {"blue", me}}, 1},
      {"found ignoring case", {{"GREY", me}}, 7},
      {"colours of other spaces", {{"black", someone}, {"yellow", me}}, 6},
      {"not a colour", {{"purple", me}, {"reddish", me}}, std::nullopt},
      {"each colour by number", {{"magenta", me}}, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordingServices services;
    StoreContext context{services};
    KeywordTable table{context};
    give(table, row.given);
    EXPECT_EQ(table.colour_of(me), row.colour);
  }

  // The name is found as find finds it: a space holding only a later "red" has no colour.
  table.create("Red", someone);
  // The lookup stops at "Red", which another space holds, and never reaches the later "red". Once
  // "Red" loses its only holder it disappears, "red" moves to index 0, and the space has colour 5.
  table.create("red", me);
  EXPECT_EQ(table.colour_of(me), std::nullopt);
  table.unassign(0, someone);
  EXPECT_EQ(table.colour_of(me), 5);
}

TEST(KeywordColours, ColourNumbersGiveTheirValues) {
  const Rgb expected[] = {{0, 0, 0},     {0, 0, 255},   {0, 255, 255}, {0, 196, 0},
                          {255, 0, 255}, {255, 0, 0},   {255, 255, 0}, {160, 160, 160}};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(colour_rgb(c), expected[c]) << kColourKeywords[static_cast<std::size_t>(c)];
  // Numbers on either side of 0 to 7 give black, the same value as colour 0, so the result alone
  // does not tell whether the number was valid.
  EXPECT_EQ(colour_rgb(8), (Rgb{0, 0, 0}));
  EXPECT_EQ(colour_rgb(-1), (Rgb{0, 0, 0}));
}

TEST_F(KeywordsTest, SettingAColourReplacesTheOtherColours) {
  const SpaceIdentity me = space(1);
  const SpaceIdentity someone = space(2);
  give(table, {{"red", me}, {"green", me}, {"green", someone}, {"draft", me}, {"blue", someone}});

  // Colour 1 is "blue", which exists already, so the space is added behind its present holder.
  // "draft" is not a colour and stays.
  table.set_colour_of(me, 1);
  // red goes with its only holder; green stays for the other space; blue gains a holder.
  EXPECT_EQ(table.dump(),
            "0 green: 2/ann\n"
            "1 draft: 1/ann\n"
            "2 blue: 2/ann 1/ann\n");
  EXPECT_EQ(table.colour_of(me), 1);

  table.set_colour_of(me, 7);  // a colour no space has yet is created
  EXPECT_EQ(table.dump(),
            "0 green: 2/ann\n"
            "1 draft: 1/ann\n"
            "2 blue: 2/ann\n"
            "3 grey: 1/ann\n");

  context.notifier.clear_changed();
  const int before = observer.keyword_changes;
  // None of these three calls may touch the table. The last two show that a number outside the
  // range is ignored and does not take the present colour away.
  table.set_colour_of(me, 7);   // already that colour
  table.set_colour_of(me, 8);   // not a colour
  table.set_colour_of(me, -1);
  EXPECT_FALSE(context.notifier.changed());
  EXPECT_EQ(observer.keyword_changes, before);

  // No value means no colour: the space gives up "grey", which disappears because nobody else held
  // it.
  table.set_colour_of(me, std::nullopt);
  EXPECT_EQ(table.dump(),
            "0 green: 2/ann\n"
            "1 draft: 1/ann\n"
            "2 blue: 2/ann\n");
  EXPECT_EQ(table.colour_of(me), std::nullopt);
  EXPECT_TRUE(services.alerts.empty());
}

TEST_F(KeywordsTest, AColourThatCannotBeSetLeavesTheOldOne) {
  const SpaceIdentity me = space(1);
  give(table, {{"red", me}, {"blue", space(2)}});
  const std::string dump = table.dump();
  struct Row {
    int colour;
    const char* alert;
  } rows[] = {
      {3, "Warning: Creating keyword: Out of memory\n"},
      {1, "Warning: Assigning keyword: Out of memory.\n"},
  };
  for (const Row& row : rows) {
    // Both rows use the same table and services, so the alerts of the first row must go before the
    // second one is checked.
    services.alerts.clear();
    context.gate.fail_growth(1);
    table.set_colour_of(me, row.colour);
    EXPECT_EQ(services.alert_dump(), row.alert);
    // The space still has "red" after each failure, so the old colour may be given up only once
    // the new one is in place.
    EXPECT_EQ(table.dump(), dump);
    EXPECT_EQ(table.colour_of(me), 5);
  }
}

TEST_F(KeywordsTest, EffectIsTheFirstEffectKeywordInEffectOrder) {
  const SpaceIdentity me = space(1);
  struct Row {
    const char* what;
    std::vector<std::string> names;
    std::optional<int> effect;
  } rows[] = {
      {"no keywords", {}, std::nullopt},
      {"dissolve", {"dissolve"}, 9},
      {"table order, not keyword order", {"slide_bottom", "wipe_top"}, 2},
      {"none is effect 0", {"dissolve", "none"}, 0},
      {"names are compared exactly", {"Dissolve", "WIPE_LEFT"}, std::nullopt},
      {"an exact name after one differing in case", {"Slide_left", "slide_left"}, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordingServices services;
    StoreContext context{services};
    KeywordTable table{context};
    // The keywords are made with create and not with give, because give looks names up ignoring
    // case and would join "Slide_left" and "slide_left" into one.
    for (const std::string& name : row.names) table.create(name, me);
    EXPECT_EQ(table.effect_of(me), row.effect);
  }
  EXPECT_EQ(effect_number("wipe_right"), 3);
  EXPECT_EQ(effect_number("Wipe_right"), std::nullopt);
}

TEST_F(KeywordsTest, SoundIsTheFirstSoundKeywordInKeywordOrder) {
  const SpaceIdentity me = space(1);
  const SpaceIdentity someone = space(2);
  struct Row {
    std::vector<std::pair<std::string, SpaceIdentity>> given;
    std::optional<std::string> sound;
  } rows[] = {
      {{}, std::nullopt},
      {{{"P:bell", me}}, "bell.wav"},
      {{{"P:bell.snd", me}}, "bell.wav"},
      {{{"P:verylongname", me}}, "verylong.wav"},
      {{{"P:a.b.c", me}}, "a.b.wav"},
      {{{"P:long.name.x", me}}, "long.name.wav"},
      {{{"P:", me}}, ".wav"},
      {{{"p:bell", me}, {"bell", me}}, std::nullopt},
      {{{"P:other", someone}, {"P:two", me}, {"P:one", me}}, "two.wav"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.given.empty() ? std::string("none") : row.given.back().first);
    RecordingServices services;
    StoreContext context{services};
    KeywordTable table{context};
    for (const auto& [name, holder] : row.given) table.create(name, holder);
    EXPECT_EQ(table.sound_of(me), row.sound);
  }
}

TEST_F(KeywordsTest, LinkFollowingKeywordsAreFoundIgnoringCase) {
  const SpaceIdentity me = space(1);
  // The three keywords get the indexes 0, 1 and 2, and the space removed below holds the first and
  // the last.
  give(table, {{">RESET", me}, {">random", space(2)}, {">Next", me}});
  EXPECT_TRUE(table.has_reset(me));
  EXPECT_FALSE(table.has_random(me));
  EXPECT_TRUE(table.has_next(me));
  EXPECT_TRUE(table.has_random(space(2)));
  EXPECT_FALSE(table.has_reset(space(2)));

  table.remove_space(me);
  // Both keywords disappeared with their only holder, so the answers must come from the table as
  // it is now and not from indexes remembered earlier.
  EXPECT_FALSE(table.has_reset(me));
  EXPECT_FALSE(table.has_next(me));
  EXPECT_TRUE(table.has_random(space(2)));  // its index moved from 1 to 0
}

TEST_F(KeywordsTest, ClearEmptiesWithoutMarkingTheDocumentChanged) {
  give(table, {{"red", space(1)}});
  context.notifier.clear_changed();
  const int before = observer.keyword_changes;
  table.clear();
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.colour_of(space(1)), std::nullopt);
  EXPECT_FALSE(context.notifier.changed());
  // Observers are told once, since what they show is out of date, but emptying the table does not
  // count as an edit to be saved.
  EXPECT_EQ(observer.keyword_changes, before + 1);
}

}  // namespace
}  // namespace qm

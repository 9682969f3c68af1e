/*
 * Pins down the bytes of a margin note record and the rules by which a table keeps notes for
 * spaces. Saving looks for the space's entry in use, then for a free entry, and only then grows
 * the table; saving empty text frees the entry but leaves it in place. The clock in
 * RecordingServices and the table's growth gate are set before a save, since they decide its times
 * and whether it runs out of memory. Outcomes are read from the returned result, the entries and
 * the recorded alerts.
 */
#include "text/margin_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console_services.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

SpaceIdentity space(uint32_t id, std::string_view creator = "ann") { return {id, Creator::from(creator)}; }

// The table as a reader of the file would see it: one line per entry.
std::string dump(const MarginNoteTable& table) {
  // The size is printed apart from the text, so an entry freed by an empty save (size 1) can be
  // told from one never used (size 0), though both have empty text.
  std::string out;
  for (const MarginNote& e : table.entries()) {
    out += std::to_string(e.in_use) + " " + std::to_string(e.space.id) + "/" + e.space.creator.str() + " made " +
           std::to_string(e.made) + " saved " + std::to_string(e.saved) + " size " + std::to_string(e.text_size) +
           " \"" + e.text + "\"\n";
  }
  return out;
}

// Seam clock values and the seconds since 1970 they give.
constexpr uint32_t kT1 = kSecondsFrom1904To1970 + 1000;
// Later than kT1, so a dump shows which save set which time: 1000 comes from kT1, 2000 from here.
constexpr uint32_t kT2 = kSecondsFrom1904To1970 + 2000;

TEST(MarginNoteRecord, FieldsSitAtTheirOffsetsInHostOrder) {
  MarginNote note;
  note.in_use = 1;
  note.space = space(0x01020304, "bo");
  // Marking the last byte of this filler, and of the trailing one below, shows that both are
  // carried through encoding and decoding and end where they should.
  note.unused[7] = 0xAA;
  note.made = 0x11223344;
  note.saved = 0x55667788;
  note.text_size = 6;
  note.memory_reference = 0xDEADBEEF;
  note.trailing[127] = 0xBB;
  note.text = "hello";
  uint8_t bytes[kMarginNoteRecordSize];
  encode_margin_note(note, bytes);

  const std::vector<uint8_t> expected_head = {
      0xBB, 0x3B, 0, 0, 1, 0,                    // tag, reserved, in use
      0x04, 0x03, 0x02, 0x01,                    // id
      2, 'b', 'o', 0, 0, 0, 0, 0,                // creator
      0, 0, 0, 0, 0, 0, 0, 0xAA,                 // unused
      0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,  // made, saved
      6, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE,        // text size, memory reference
  };
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 42), expected_head);
  // The trailing filler starts at 42 and has 128 bytes, so its last one is at 42 + 127 = 169.
  EXPECT_EQ(bytes[169], 0xBB);
  EXPECT_EQ(std::vector<uint8_t>(bytes + 42, bytes + 169), std::vector<uint8_t>(127, 0));

  MarginNote back = decode_margin_note(bytes);
  // The record holds the text's size but not the text, so decoding leaves it empty; it is filled
  // in by hand before the whole notes are compared.
  EXPECT_TRUE(back.text.empty());
  back.text = note.text;
  EXPECT_EQ(back, note);
}

TEST(MarginNoteTable, SavingFollowsTheEntryRules) {
  // Names which growth after arming the gate fails. A save that must enlarge the table does that
  // first and keeps the text second, so NextGrowth gives NoEntry and SecondGrowth gives NoMemory.
  // Where an entry is already at hand, the text is the first growth, and NextGrowth gives
  // NoMemory.
  enum class Fail { None, NextGrowth, SecondGrowth };
  struct Step {
    uint32_t space_id;
    std::string text;
    uint32_t clock;
    Fail fail;
    NoteSaveResult result;
  };
  struct Row {
    const char* name;
    std::vector<Step> steps;
    std::string table;
    std::string alerts;
  };
  const std::string none;
  const std::string no_entry = "Warning: Margin note: There is not enough space to make a new note here.\n";
  const std::string no_memory = "Warning: Margin note: There is too little memory to save this note.\n";
  // Lines for entries no note has touched. Growing adds ten: nine remain when the new note takes
  // one, and ten when its text could not be kept.
  auto free_lines = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "0 0/ made 0 saved 0 size 0 \"\"\n";
    return out;
  };
  // Sizes count a terminating byte, so "hi" has size 3 and an emptied note size 1. Deleting
  // updates the saved time but not the making time.
  const Row rows[] = {
      {"a new table's free entry takes the first note, both times set",
       {{7, "hi", kT1, Fail::None, NoteSaveResult::Saved}},
       "1 7/ann made 1000 saved 1000 size 3 \"hi\"\n",
       none},
      {"saving again keeps the making time and the entry",
       {{7, "hi", kT1, Fail::None, NoteSaveResult::Saved}, {7, "hello", kT2, Fail::None, NoteSaveResult::Saved}},
       "1 7/ann made 1000 saved 2000 size 6 \"hello\"\n",
       none},
      {"a second space grows the table by ten and takes the first new entry",
       {{7, "a", kT1, Fail::None, NoteSaveResult::Saved}, {8, "b", kT2, Fail::None, NoteSaveResult::Saved}},
       "1 7/ann made 1000 saved 1000 size 2 \"a\"\n1 8/ann made 2000 saved 2000 size 2 \"b\"\n" + free_lines(9),
       none},
      {"saving an empty note deletes it, leaving its size until the reading is written",
       {{7, "hi", kT1, Fail::None, NoteSaveResult::Saved}, {7, "", kT2, Fail::None, NoteSaveResult::Deleted}},
       "0 7/ann made 1000 saved 2000 size 1 \"\"\n",
       none},
      {"a freed entry is the first free one for the next space",
       {{7, "a", kT1, Fail::None, NoteSaveResult::Saved},
        {8, "b", kT1, Fail::None, NoteSaveResult::Saved},
        {7, "", kT2, Fail::None, NoteSaveResult::Deleted},
        {9, "c", kT2, Fail::None, NoteSaveResult::Saved}},
       "1 9/ann made 2000 saved 2000 size 2 \"c\"\n1 8/ann made 1000 saved 1000 size 2 \"b\"\n" + free_lines(9),
       none},
      {"no room for a new entry: alert, nothing saved",
       {{7, "a", kT1, Fail::None, NoteSaveResult::Saved}, {8, "b", kT2, Fail::NextGrowth, NoteSaveResult::NoEntry}},
       "1 7/ann made 1000 saved 1000 size 2 \"a\"\n",
       no_entry},
      {"no memory for the text of a changed note: the old note and its times stay",
       {{7, "old", kT1, Fail::None, NoteSaveResult::Saved},
        {7, "new text", kT2, Fail::NextGrowth, NoteSaveResult::NoMemory}},
       "1 7/ann made 1000 saved 1000 size 4 \"old\"\n",
       no_memory},
      {"no memory for the text of a new note: the entry stays free and untouched",
       {{7, "a", kT1, Fail::NextGrowth, NoteSaveResult::NoMemory}},
       "0 0/ made 0 saved 0 size 0 \"\"\n",
       no_memory},
      {"the table grows but the text cannot be kept: the new entries stay free",
       {{7, "a", kT1, Fail::None, NoteSaveResult::Saved}, {8, "b", kT2, Fail::SecondGrowth, NoteSaveResult::NoMemory}},
       "1 7/ann made 1000 saved 1000 size 2 \"a\"\n" + free_lines(10),
       no_memory},
      {"an empty note needs no memory for its text",
       {{7, "a", kT1, Fail::None, NoteSaveResult::Saved}, {7, "", kT2, Fail::NextGrowth, NoteSaveResult::Deleted}},
       "0 7/ann made 1000 saved 2000 size 1 \"\"\n",
       none},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingServices services;
    MarginNoteTable table;
    for (const Step& step : row.steps) {
      services.clock = step.clock;
      // The gate is set anew for each step, with 0 for no failure, so that a failure meant for one
      // save does not depend on what an earlier step left behind.
      table.gate().fail_growth(step.fail == Fail::None ? 0 : step.fail == Fail::NextGrowth ? 1 : 2);
      EXPECT_EQ(table.save_note(services, space(step.space_id), step.text), step.result);
    }
    EXPECT_EQ(dump(table), row.table);
    EXPECT_EQ(services.alert_dump(), row.alerts);
  }
}

TEST(MarginNoteTable, NoteOfIsTheFirstEntryInUseWithTheIdentity) {
  RecordingServices services;
  services.clock = kT1;
  auto entry = [](int16_t in_use, SpaceIdentity who, std::string text) {
    MarginNote e;
    e.in_use = in_use;
    e.space = who;
    e.text = std::move(text);
    // Taken from the entry's own text, because the parameter has been moved from by now.
    e.text_size = static_cast<uint32_t>(e.text.size()) + 1;
    return e;
  };
  // The entries loaded below show that any nonzero in_use counts as used: the one holding 2 is
  // found once the entry before it is freed.
  MarginNoteTable table;
  // A loaded reading may hold two entries in use for one space, and free entries naming it.
  table.replace({entry(0, space(5), "free"), entry(1, space(5), "first"), entry(2, space(5), "second"),
                 entry(1, space(5, "bob"), "other creator"), entry(1, space(6), "six")});

  struct Row {
    SpaceIdentity who;
    const char* text;  // nullptr: no note
  };
  // A creator must match in full: "an" does not find "ann", and an empty creator is no wildcard.
  const Row rows[] = {
      {space(5), "first"},
      {space(5, "bob"), "other creator"},
      {space(5, "an"), nullptr},
      {space(6), "six"},
      {space(6, ""), nullptr},
      {space(7), nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.who.id) + "/" + row.who.creator.str());
    const MarginNote* note = table.note_of(row.who);
    if (row.text == nullptr) {
      EXPECT_EQ(note, nullptr);
    } else {
      ASSERT_NE(note, nullptr);
      EXPECT_EQ(note->text, row.text);
    }
  }

  // Saving reuses the first matching entry; deleting it uncovers the next one.
  EXPECT_EQ(table.save_note(services, space(5), "changed"), NoteSaveResult::Saved);
  EXPECT_EQ(table.entries()[1].text, "changed");
  EXPECT_EQ(table.entries()[2].text, "second");
  // Frees entry 1 only. Entry 0 also names this space but is not in use, so the search passes over
  // it and reaches entry 2.
  EXPECT_EQ(table.save_note(services, space(5), ""), NoteSaveResult::Deleted);
  ASSERT_NE(table.note_of(space(5)), nullptr);
  EXPECT_EQ(table.note_of(space(5))->text, "second");
  EXPECT_EQ(table.save_note(services, space(5), ""), NoteSaveResult::Deleted);
  EXPECT_EQ(table.note_of(space(5)), nullptr);
  // Deleting never shortens the table; freed entries wait for reuse.
  EXPECT_EQ(table.size(), 5u);
}

TEST(MarginNoteTable, WritingClearsFreeSizesTheTableStopsAtItsCountAndResetStartsAfresh) {
  RecordingServices services;
  services.clock = kT1;
  MarginNoteTable table;
  table.save_note(services, space(1), "a");
  table.save_note(services, space(2), "bc");
  // Frees entry 0 with size 1, its terminator. Clearing then sets that to 0 but leaves the used
  // entry's size for "bc" at 3.
  table.save_note(services, space(1), "");
  EXPECT_EQ(table.entries()[0].text_size, 1u);
  table.clear_free_entry_sizes();
  EXPECT_EQ(table.entries()[0].text_size, 0u);
  EXPECT_EQ(table.entries()[1].text_size, 3u);

  // A table as large as the reading file can count takes no more entries.
  MarginNoteTable::Entries full(kMaxMarginNotes);
  // Every entry is in use and the ids start at 100, so space 1 finds neither a note of its own nor
  // a free entry, while space 100 has entry 0.
  for (std::size_t i = 0; i < full.size(); ++i) {
    full[i].in_use = 1;
    full[i].space = space(static_cast<uint32_t>(100 + i));
  }
  table.replace(std::move(full));
  EXPECT_EQ(table.save_note(services, space(1), "one more"), NoteSaveResult::NoEntry);
  EXPECT_EQ(services.alert_dump(), "Warning: Margin note: There is not enough space to make a new note here.\n");
  EXPECT_EQ(table.size(), kMaxMarginNotes);
  // The limit stops new entries only; a space that already has one can still change its note in a
  // full table.
  EXPECT_EQ(table.save_note(services, space(100), "an old one changed"), NoteSaveResult::Saved);

  table.reset();
  // A reset table has one free entry, already tagged, just as a new one offers for its first note.
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.note_of(space(2)), nullptr);
  EXPECT_EQ(table.entries()[0].tag, kMarginNoteTag);
}

}  // namespace
}  // namespace qm

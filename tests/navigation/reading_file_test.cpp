// The reading file: its bytes as written for a small reading, log included; the load of
// damaged and foreign files with the alerts each gives and what the reading holds after; the
// file written fresh over a longer one.
#include "navigation/reading_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "navigation/link_following.h"
#include "platform/console_services.h"
#include "store/structure_edits.h"
#include "support/document_bytes.h"
#include "support/recording_services.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::byte_difference;
using testing::RecordingServices;
using Bytes = std::vector<uint8_t>;

// Little-endian pieces of the file, written from the documented layout, apart from the
// encoders under test.
void put16(Bytes& out, std::size_t at, uint16_t v) {
  // Low byte first: 0x3ACE is written as CE 3A. The bytes are set in place, so out must already
  // reach past at + 1.
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Same order over four bytes: 5000, which is 0x1388, becomes 88 13 00 00.
void put32(Bytes& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Writes no ending zero and no padding. The record builders start from zero-filled bytes, and that
// is what ends a text shorter than its field.
void put_text(Bytes& out, std::size_t at, std::string_view text) {
  std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}
// A creator is a length byte followed by its characters, so "ann" is 3, 'a', 'n', 'n'.
void put_creator(Bytes& out, std::size_t at, std::string_view creator) {
  out[at] = static_cast<uint8_t>(creator.size());
  put_text(out, at + 1, creator);
}
// The left side is taken by value and extended, so shared pieces such as history and plain_header
// stay unchanged when rows are built from them.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The defaults agree with story(): same path, same title, and a time of 5000, counted from 1970
// where the document's own time is counted from 1904. A test changes just the field it is about,
// and any notice that follows comes from that change.
struct Header {
  uint32_t version = 2;
  std::string path = "/docs/story.qmw";
  std::string title = "story";
  uint32_t time = 5000;
  int16_t history = 0;
  int16_t bookmarks = 10;
  int16_t notes = 0;

  Bytes bytes() const {
    // The path has bytes 4 to 263 and the title 264 to 327, so at most 259 and 63 characters fit
    // before an ending zero. Bytes 338 to 529 stay zero, and two carriage returns close the 532
    // bytes.
    Bytes out(532, 0);
    put32(out, 0, version);
    put_text(out, 4, path);
    put_text(out, 264, title);
    put32(out, 328, time);
    put16(out, 332, static_cast<uint16_t>(history));
    put16(out, 334, static_cast<uint16_t>(bookmarks));
    put16(out, 336, static_cast<uint16_t>(notes));
    out[530] = 13;
    out[531] = 13;
    return out;
  }
};

// One 74-byte entry, used for the history and, in the same form, for the entries behind a
// bookmark. The creator has bytes 4 to 11, so a name of more than seven characters would run into
// the visit time at 12.
Bytes entry(uint32_t id, std::string_view title, uint32_t visit = 0, std::string_view creator = "ann") {
  Bytes out(74, 0);
  put32(out, 0, id);
  put_creator(out, 4, creator);
  put32(out, 12, visit);
  put_text(out, 16, title);
  return out;
}

// Builds just the 36-byte record. The entries it counts must be appended by the caller, which lets
// a test claim more entries than the file holds. Another tag than the default stands for a damaged
// record.
Bytes bookmark(std::string_view name, int16_t in_use, int16_t count, uint16_t tag = 0x3ACE) {
  Bytes out(36, 0);
  put16(out, 0, tag);
  put_text(out, 2, name);
  put16(out, 28, static_cast<uint16_t>(in_use));
  put16(out, 30, static_cast<uint16_t>(count));
  return out;
}
// The header counts ten bookmark records whether in use or not, so tests fill up with free ones:
// one bookmark in use needs nine.
Bytes free_bookmarks(int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out = out + bookmark("", 0, 0);
  return out;
}

// Builds the 170-byte record without its text, so text_length can disagree with what follows.
Bytes note(uint32_t id, int16_t in_use, uint32_t made, uint32_t changed, uint32_t text_length, uint16_t tag = 0x3BBB) {
  Bytes out(170, 0);
  put16(out, 0, tag);
  put16(out, 4, static_cast<uint16_t>(in_use));
  put32(out, 6, id);
  // A slot that never held a note has id 0 and is written without a creator, as zeros apart from
  // its tag.
  if (id != 0) put_creator(out, 10, "ann");
  put32(out, 26, made);
  put32(out, 30, changed);
  put32(out, 34, text_length);
  return out;
}
// A note in use with its text, the text's zero and one more zero after the record.
Bytes note_with_text(uint32_t id, std::string_view text) {
  // The length counts the text's own zero but not the extra one: "hi" gives length 3 and four
  // bytes after the record, "hello" gives 6 and seven bytes.
  Bytes out = note(id, 1, 100, 200, static_cast<uint32_t>(text.size() + 1));
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  out.push_back(0);
  return out;
}
Bytes log_rule() { return {13, '*', '*', '*', '*', '*', 13}; }
// Taking a string_view with a length lets a text carry zeros inside it, as the row for a note that
// ends at its first zero needs.
Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Everything a reading holds, one part per line, for EXPECT_EQ.
std::string dump(const Reading& reading) {
  // Bookmark entries show by id alone and note times are left out, so two equal dumps don't prove
  // two readings equal; the round trip tests compare the written bytes as well.
  std::string out = "history " + std::to_string(reading.history.count()) + ":\n" + reading.history.dump();
  for (int n = 0; n < kBookmarkSlots; ++n) {
    const Bookmark& b = reading.bookmarks.slot(n);
    if (b.in_use == 0) continue;
    out += "bookmark " + std::to_string(n) + " " + b.name_text() + ":";
    for (const HistoryEntry& e : b.entries) out += " " + std::to_string(e.space_id);
    out += "\n";
  }
  // The number counts note slots, free ones included, while the list names those in use: one free
  // note and one in use with text x give "notes 2: 3=x".
  out += "notes " + std::to_string(reading.notes.size()) + ":";
  for (const MarginNote& n : reading.notes.entries()) {
    if (n.in_use != 0) out += " " + std::to_string(n.space.id) + "=" + n.text;
  }
  return out + "\n";
}

SpaceIdentity ann(uint32_t id) { return {id, Creator::from("ann")}; }

HistoryEntry history_entry(uint32_t id, std::string_view title, uint32_t visit) {
  HistoryEntry e;
  e.space_id = id;
  e.space_creator = Creator::from("ann");
  e.visit_time = visit;
  e.set_title(title);
  return e;
}

// The document the tests read: its file was last changed at 1970 + 5000 seconds.
ReadingDocument story() { return {"/docs/story.qmw", "story", kSecondsFrom1904To1970 + 5000}; }

// A reading of its own, to see whether a load replaced it.
void fill_old_reading(Reading& reading, RecordingServices& services) {
  // Space 77 occurs in none of the files under test, so seeing it after a load means the old
  // reading stayed, and not seeing it means it was replaced.
  reading.history.put(0, history_entry(77, "Old page", 0));
  reading.history.set_count(1);
  services.clock = kSecondsFrom1904To1970 + 1;
  reading.notes.save_note(services, ann(77), "old note");
}

TEST(ReadingFileWriter, WritesTheRecordsInOrderAndTheLog) {
  RecordingServices services;
  Reading reading;
  // Visits at 14:05:09 and 09:00:00 on the seam's first day.
  reading.history.put(0, history_entry(1, "Cover", 14 * 3600 + 5 * 60 + 9));
  reading.history.put(1, history_entry(2, "Second", 9 * 3600));
  reading.history.set_count(2);
  Bookmark kept;
  kept.set_name("Cover");
  kept.in_use = 1;
  kept.entry_count = 1;
  kept.entries = {history_entry(1, "Cover", 14 * 3600 + 5 * 60 + 9)};
  // Slot 2 is used so that the slot number shows in the file: two free records must come before
  // the bookmark and seven after it.
  reading.bookmarks.put(2, kept);
  services.clock = kSecondsFrom1904To1970 + 100;
  reading.notes.save_note(services, ann(1), "hello");
  reading.notes.save_note(services, ann(2), "bye");
  services.clock = kSecondsFrom1904To1970 + 200;
  reading.notes.save_note(services, ann(2), "");  // deleted: free, size 1 until written

  // The note count covers slots: the two that were used and nine that never were, hence 11.
  Header header;
  header.history = 2;
  header.notes = 11;
  Bytes notes = note_with_text(1, "hello");
  // Note 1 was saved once, at 100, so its changed time equals its made time; the helper put 200
  // there.
  put32(notes, 30, 100);
  // A deleted note keeps its id, creator and times, but no text follows its record although the
  // size still says 1.
  Bytes deleted = note(2, 0, 100, 200, 1);
  Bytes expected = header.bytes() + entry(1, "Cover", 50709) + entry(2, "Second", 32400) + free_bookmarks(2) +
                   bookmark("Cover", 1, 1) + entry(1, "Cover", 50709) + free_bookmarks(7) + notes + deleted;
  for (int i = 0; i < 9; ++i) expected = expected + note(0, 0, 0, 0, 0);
  // The log repeats the history as readable lines of title, tab and time of day. 50709 seconds are
  // 14 hours, 5 minutes and 9 seconds, so Cover gets 14:05:09.
  expected = expected + log_rule() + text_bytes("Cover\t14:05:09\rSecond\t09:00:00\r") + log_rule();
  // Building the bytes leaves the reading as it is: the file saved next still has size 1 for the
  // deleted note. It is the save that sets the size to 0, so this comparison has to come first.
  EXPECT_EQ(byte_difference(reading_file_bytes(reading, story(), services), expected), "");

  // Writing leaves the deleted note's size at 0, so the next file says 0.
  const fs::path path = fs::temp_directory_path() / ("qm_reading_" + std::to_string(::getpid()) + ".rdg");
  ASSERT_TRUE(save_reading(reading, story(), path.string(), services));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(byte_difference(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), expected), "");
  // The offset steps over the header, two history entries, ten bookmark records, the bookmark's
  // one entry, and the first note with its seven text bytes, then goes 34 bytes into the deleted
  // note: 532 + 148 + 360 + 74 + 177 + 34 = 1325.
  put32(expected, 532 + 2 * 74 + 10 * 36 + 74 + (170 + 7) + 34, 0);  // the deleted note's size
  EXPECT_EQ(byte_difference(reading_file_bytes(reading, story(), services), expected), "");
  fs::remove(path);
  EXPECT_TRUE(services.alerts.empty());
}

TEST(ReadingFileWriter, HeaderFieldsAreCutAndANewDocumentHasTimeZero) {
  RecordingServices services;
  Reading reading;
  reading.history.put(0, history_entry(1, "A", 0));
  reading.history.set_count(1);
  // Path and title are longer than their fields and are expected back as 259 and 63 characters,
  // which leaves a zero at the end of each. The absent file time is written as 0.
  const ReadingDocument document{std::string(300, 'p'), std::string(70, 't'), std::nullopt};
  const Bytes bytes = reading_file_bytes(reading, document, services);
  Header header;
  header.path = std::string(259, 'p');
  header.title = std::string(63, 't');
  header.time = 0;
  header.history = 1;
  // Even a reading in which no note was saved writes one note slot.
  header.notes = 1;
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 532), header.bytes());

  // Read back into the same document: the long title matches its cut form.
  Reading loaded;
  // The document still has its title of 70 characters while the file has 63. Comparing them uncut
  // would give the notice about another document's reading.
  const ReadingOpened opened = load_reading_bytes(loaded, document, bytes, services);
  EXPECT_TRUE(opened.replaced);
  EXPECT_EQ(services.alert_dump(), "");
}

TEST(ReadingFileReader, ReadsBackWhatTheWriterWrote) {
  RecordingServices services;
  Reading reading;
  reading.history.set_capacity(40);
  for (int i = 0; i < 8; ++i) {
    const uint32_t id = static_cast<uint32_t>(i + 1);
    reading.history.put(i, history_entry(id, "Page " + std::to_string(id), id * 60));
  }
  reading.history.set_count(8);
  Bookmark kept;
  kept.set_name("Page 3");
  kept.in_use = 1;
  kept.entry_count = 3;
  kept.entries = {history_entry(1, "Page 1", 60), history_entry(2, "Page 2", 120), history_entry(3, "Page 3", 180)};
  reading.bookmarks.put(0, kept);
  reading.notes.save_note(services, ann(3), "a note on page 3");
  // With its zero this text has length 601, so the low byte of the size alone, 0x59, would not be
  // enough to read it back.
  reading.notes.save_note(services, ann(5), std::string(600, 'x'));

  const Bytes bytes = reading_file_bytes(reading, story(), services);
  Reading loaded;
  const ReadingOpened opened = load_reading_bytes(loaded, story(), bytes, services);
  EXPECT_TRUE(opened.replaced);
  ASSERT_TRUE(opened.go_to.has_value());
  // The reading opens where the reader left off, at the last history entry, which has id 8.
  EXPECT_EQ(*opened.go_to, ann(8));
  EXPECT_EQ(opened.history_count, 8);
  EXPECT_EQ(dump(loaded), dump(reading));
  // The slot is compared directly because the dump shows neither the titles nor the visit times of
  // a bookmark's entries.
  EXPECT_EQ(loaded.bookmarks.slot(0), reading.bookmarks.slot(0));
  EXPECT_EQ(loaded.notes.note_of(ann(5))->text, std::string(600, 'x'));
  // Writing the loaded reading again must give the same bytes, which also covers what the dump
  // leaves out, such as note times.
  EXPECT_EQ(reading_file_bytes(loaded, story(), services), bytes);
  EXPECT_EQ(services.alert_dump(), "");
}

// A reading whose history is empty still keeps bookmarks and notes: it is written with a
// history count of 0 and read back whole, opening at no space.
TEST(ReadingFileReader, AnEmptyHistoryIsReadBackWithItsBookmarksAndNotes) {
  RecordingServices services;
  Reading reading;
  Bookmark kept;
  kept.set_name("Page 3");
  kept.in_use = 1;
  kept.entry_count = 1;
  kept.entries = {history_entry(3, "Page 3", 180)};
  reading.bookmarks.put(4, kept);
  reading.notes.save_note(services, ann(3), "still here");

  const Bytes bytes = reading_file_bytes(reading, story(), services);
  // Bytes 332 and 333 are the two halves of the history count.
  EXPECT_EQ(bytes[332], 0);
  EXPECT_EQ(bytes[333], 0);
  Reading loaded;
  // The reading loaded into already holds page 77 and a note, so the load has to clear them; the
  // dump below would show them if an empty history were taken as nothing to load.
  fill_old_reading(loaded, services);
  const ReadingOpened opened = load_reading_bytes(loaded, story(), bytes, services);
  EXPECT_EQ(services.alert_dump(), "");
  EXPECT_TRUE(opened.replaced);
  EXPECT_FALSE(opened.go_to.has_value());
  EXPECT_EQ(opened.history_count, 0);
  EXPECT_EQ(dump(loaded), "history 0:\nbookmark 4 Page 3: 3\nnotes 1: 3=still here\n");
  EXPECT_EQ(reading_file_bytes(loaded, story(), services), bytes);
}

TEST(ReadingFileReader, DamagedAndForeignFilesGiveTheirMessages) {
  // What fill_old_reading leaves behind, expected after each refused file.
  const std::string old_reading = "history 1:\n0 77/ann Old page\nnotes 1: 77=old note\n";
  const std::string two_pages = "history 2:\n0 1/ann Cover\n1 2/ann Second\n";
  const std::string with_bookmark = two_pages + "bookmark 0 Cover: 1\n";
  // Starts from a header with two history entries that raises no notice, then applies the one
  // change a row is about.
  auto header = [](const std::function<void(Header&)>& change) {
    Header h;
    h.history = 2;
    change(h);
    return h.bytes();
  };
  const Bytes plain_header = header([](Header&) {});
  const Bytes history = entry(1, "Cover") + entry(2, "Second");
  const Bytes good_bookmarks = bookmark("Cover", 1, 1) + entry(1, "Cover") + free_bookmarks(9);
  // Everything up to the notes is sound here, so an alert in these rows can come from the notes
  // alone.
  auto with_notes = [&](int16_t count) {
    return header([count](Header& h) { h.notes = count; }) + history + good_bookmarks;
  };
  const std::string obsolete = "Advice: Load reading: This reading is obsolete or corrupted.\n";
  const std::string bad_bookmarks = "Advice: Load reading: The bookmarks could not be read\n";
  const std::string bad_notes = "Advice: Load reading: Unable to read some margin notes\n";
  const std::string old_version =
      "Advice: Load reading: This reading file was created with an old version of Quillmarch, but should still be "
      "usable.\n";

  // Names the store whose growth is made to fail during the load, None for a load with enough
  // memory.
  enum class Fail { None, History, Bookmarks };
  // Each row gives the file's bytes and three things to check: the alerts in order, whether the
  // reading was replaced, and what it holds afterwards. Refused files keep the old reading; damage
  // after the history keeps what was read before it.
  struct Row {
    const char* name;
    Bytes bytes;
    std::string alerts;
    bool replaced;
    std::string reading;  // the reading's dump after the load
    // The default equals the time in Header, so a row gets the notice about a changed document
    // only by changing the header's time. Without a value there is nothing to compare.
    std::optional<uint32_t> document_time = kSecondsFrom1904To1970 + 5000;
    Fail fail = Fail::None;
  };
  const Row rows[] = {
      {"empty file", {}, obsolete, false, old_reading},
      {"header one byte short", Bytes(plain_header.begin(), plain_header.end() - 1), obsolete, false, old_reading},
      {"version 1", header([](Header& h) { h.version = 1; }) + history, obsolete, false, old_reading},
      {"low half of the version negative", header([](Header& h) { h.version = 0x0000FFFF; }) + history, obsolete,
       false, old_reading},
      {"negative history count", header([](Header& h) { h.history = -3; }) + history, obsolete, false, old_reading},
      {"no room for the history: the reading stays",
       header([](Header& h) { h.history = 6; }) + history + history + history,
       "Warning: Load reading: Out of memory\n", false, old_reading, kSecondsFrom1904To1970 + 5000, Fail::History},

      {"a good file", with_notes(1) + note_with_text(2, "hi") + log_rule(), "", true, with_bookmark + "notes 1: 2=hi\n"},
      {"high half of the version negative: read on",
       header([](Header& h) { h.version = 0xFFFF0002; }) + history + good_bookmarks, old_version, true,
       with_bookmark + "notes 0:\n"},
      {"another document's reading: read on",
       header([](Header& h) {
         // Title and path both differ here, and the notice quotes them from the file first and
         // from the open document second. The next row shows that a difference in letter case is
         // enough.
         h.title = "other";
         h.path = "/x/other.qmw";
       }) + history + good_bookmarks,
       "Advice: Load reading: This is a reading of other (file /x/other.qmw); you are now reading story (file "
       "/docs/story.qmw).\n",
       true, with_bookmark + "notes 0:\n"},
      {"titles compare exactly", header([](Header& h) { h.title = "Story"; }) + history + good_bookmarks,
       "Advice: Load reading: This is a reading of Story (file /docs/story.qmw); you are now reading story (file "
       "/docs/story.qmw).\n",
       true, with_bookmark + "notes 0:\n"},
      {"document changed since: read on", header([](Header& h) { h.time = 4999; }) + history + good_bookmarks,
       "Advice: Load reading: story (file /docs/story.qmw) has been changed since this reading was saved.\n", true,
       with_bookmark + "notes 0:\n"},
      {"a document never saved has no time to compare",
       header([](Header& h) { h.time = 0; }) + history + good_bookmarks, "", true, with_bookmark + "notes 0:\n",
       std::nullopt},
      {"every header notice, in order",
       header([](Header& h) {
         // The two halves of the version are judged apart: the low half is 2 and passes, while the
         // high half, 0x8000, is negative as a 16-bit number and gives the old version notice. The
         // last notice takes the title from the file, so it says "old" and not "story".
         h.version = 0x80000002;
         h.title = "old";
         h.time = 1;
       }) + history + good_bookmarks,
       old_version +
           "Advice: Load reading: This is a reading of old (file /docs/story.qmw); you are now reading story (file "
           "/docs/story.qmw).\n"
           "Advice: Load reading: old (file /docs/story.qmw) has been changed since this reading was saved.\n",
       true, with_bookmark + "notes 0:\n"},

      // Opens at the last of the five entries, not at one chosen by the damaged slot's number.
      {"third bookmark damaged: two kept, and the notes, read from there, fail",
       header([](Header& h) {
         // The tag 0x3ACF stops the bookmarks at the third record. The notes are then looked for
         // among the free bookmark records that follow, whose tag 0x3ACE is not a note's 0x3BBB,
         // so the sound note at the end is not reached.
         h.history = 5;
         h.notes = 1;
       }) + history + entry(3, "C") + entry(4, "D") + entry(5, "E") + bookmark("A", 1, 1) + entry(1, "Cover") +
           bookmark("B", 1, 1) + entry(2, "Second") + bookmark("C", 1, 0, 0x3ACF) + free_bookmarks(7) +
           note_with_text(2, "hi"),
       bad_bookmarks + bad_notes, true,
       "history 5:\n0 1/ann Cover\n1 2/ann Second\n2 3/ann C\n3 4/ann D\n4 5/ann E\n"
       "bookmark 0 A: 1\nbookmark 1 B: 2\nnotes 0:\n"},
      {"bookmark in use with a negative count", plain_header + history + bookmark("Cover", 1, -1) + free_bookmarks(9),
       bad_bookmarks, true, two_pages + "notes 0:\n"},
      {"bookmark whose entries run past the end", plain_header + history + bookmark("Cover", 1, 3) + entry(1, "Cover"),
       bad_bookmarks, true, two_pages + "notes 0:\n"},
      {"no memory for a bookmark's entries: the notes are read from its entries and fail",
       header([](Header& h) { h.notes = 1; }) + history + bookmark("A", 1, 0) + bookmark("Cover", 1, 1) +
           entry(1, "Cover") + free_bookmarks(8) + note_with_text(2, "hi"),
       "Warning: Load reading: There is not enough memory to read the boomkarks\n" + bad_notes, true,
       two_pages + "bookmark 0 A:\nnotes 0:\n", kSecondsFrom1904To1970 + 5000, Fail::Bookmarks},
      {"a free bookmark has no entries in the file",
       header([](Header& h) { h.notes = 1; }) + history + bookmark("Gone", 0, 4) + free_bookmarks(9) +
           note_with_text(2, "hi"),
       "", true, two_pages + "notes 1: 2=hi\n"},

      {"second margin note damaged: the first kept",
       with_notes(3) + note_with_text(2, "first") + note(3, 1, 0, 0, 2, 0x1234) + note_with_text(4, "third"), bad_notes,
       true, with_bookmark + "notes 1: 2=first\n"},
      {"margin note text past the end",
       with_notes(2) + note_with_text(2, "first") + note(3, 1, 0, 0, 50) + text_bytes("short"), bad_notes, true,
       with_bookmark + "notes 1: 2=first\n"},
      {"margin note text of the largest length", with_notes(1) + note(3, 1, 0, 0, 0xFFFFFFFF), bad_notes, true,
       with_bookmark + "notes 0:\n"},
      {"margin note count beyond the file", with_notes(5) + note_with_text(2, "only"), bad_notes, true,
       with_bookmark + "notes 1: 2=only\n"},
      {"free margin notes carry no text", with_notes(2) + note(2, 0, 0, 0, 9) + note_with_text(3, "x"), "", true,
       with_bookmark + "notes 2: 3=x\n"},
      {"negative margin note count", with_notes(-2) + note_with_text(2, "hi"), "", true, with_bookmark + "notes 0:\n"},
      {"a note text ends at its first zero",
       with_notes(1) + note(2, 1, 0, 0, 6) + text_bytes(std::string_view("ab\0cd\0\0", 7)), "", true,
       with_bookmark + "notes 1: 2=ab\n"},
      {"history shorter than its count: its whole entries are kept",
       header([](Header& h) { h.history = 4; }) + history + Bytes(30, 0xEE), bad_bookmarks, true,
       two_pages + "notes 0:\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingServices services;
    Reading reading;
    // The old reading goes in before a failure is set up, so that the failure meets the load and
    // not this filling.
    fill_old_reading(reading, services);
    if (row.fail == Fail::History) reading.history.gate().fail_growth(1);
    if (row.fail == Fail::Bookmarks) reading.bookmarks.gate().fail_growth(1);
    ReadingDocument document = story();
    // Replaces the time story() gives, so a row can stand for a document that was never saved.
    document.file_time = row.document_time;

    const ReadingOpened opened = load_reading_bytes(reading, document, row.bytes, services);
    // The whole alert text is compared, so a missing, extra or misplaced notice fails the row.
    EXPECT_EQ(services.alert_dump(), row.alerts);
    EXPECT_EQ(opened.replaced, row.replaced);
    EXPECT_EQ(dump(reading), row.reading);
    // The reading opens at its last entry, also after a damaged bookmark record, and the
    // count to set back is the count read.
    if (row.replaced) {
      ASSERT_TRUE(opened.go_to.has_value());
      EXPECT_EQ(*opened.go_to, reading.history.current()->identity());
      EXPECT_EQ(opened.history_count, reading.history.count());
    } else {
      // A refused file gives no space to go to, so the reader stays where they were.
      EXPECT_FALSE(opened.go_to.has_value());
    }
  }
}

// A reading of another document names spaces this one lacks: the load keeps them, the
// History box leaves them out, and going to one gives the link following alert.
TEST(ReadingFileReader, HistoryNamingSpacesTheDocumentLacks) {
  // The rows differ in where the missing spaces stand: at the end, where the reading opens, or
  // before an entry that can still be opened.
  struct Row {
    const char* name;
    Bytes history;
    int16_t entries;
    std::string alerts;        // after going to the last entry
    MoveKind move;
    std::string rows;          // the History box's lines
  };
  const std::string missing = "Advice: link following: Quillmarch couldn't find that writing space.\n";
  // A first document is built just to learn the identity its Cover space gets, since the rows need
  // that id and creator before their own documents exist.
  RecordingServices probe;
  Preferences probe_preferences;
  Document probe_document(probe, probe_preferences);
  probe_document.make_new();
  const SpaceIdentity cover = probe_document.spaces.record_at(make_space(probe_document, "Cover", {PlaceKind::LastChild, 0})).identity();
  const std::string by = cover.creator.str();
  const Row rows[] = {
      {"the last entry is missing", entry(cover.id, "Cover", 0, by) + entry(999, "Gone") + entry(998, "Also gone"), 3,
       missing, MoveKind::Nothing, "0 Cover\n"},
      {"a missing entry before the last", entry(999, "Gone") + entry(cover.id, "Cover", 0, by), 2, "", MoveKind::Open,
       "1 Cover\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingServices services;
    // Each row's document is built the same way and under the same clock as the first one, so that
    // its Cover has the same identity; the assertion below makes sure of it before the file's
    // bytes rely on it.
    services.clock = probe.clock;
    Preferences preferences;
    Document document(services, preferences);
    document.make_new();
    ASSERT_EQ(document.spaces.record_at(make_space(document, "Cover", {PlaceKind::LastChild, 0})).identity(), cover);
    Reading reading;
    reading.start(services);
    // Path and title go into the header from here, and there is no file time to compare, so the
    // load itself raises no notice. An alert seen later therefore comes from going to the space.
    const ReadingDocument here = reading_document(document, std::nullopt);
    Header header;
    header.path = here.path;
    header.title = here.title;
    header.history = row.entries;
    const ReadingOpened opened =
        load_reading_bytes(reading, here, header.bytes() + row.history + free_bookmarks(10), services);
    ASSERT_TRUE(opened.replaced);
    EXPECT_EQ(reading.history.count(), row.entries);
    EXPECT_EQ(services.alert_dump(), "");

    LinkFollowing following(document, reading);
    const Move move = following.go_to({}, -1, *opened.go_to);
    // Set after the move, so that the history ends with the count the file had, whatever the move
    // did to it.
    reading.history.set_count(opened.history_count);
    EXPECT_EQ(move.kind, row.move);
    EXPECT_EQ(services.alert_dump(), row.alerts);
    EXPECT_EQ(reading.history.count(), row.entries);
    std::string lines;
    // A line keeps the number of its entry in the history, not its place in the box: with the
    // missing space at entry 0, Cover is listed as "1 Cover".
    for (const HistoryRow& line : following.history_rows()) lines += std::to_string(line.entry) + " " + line.title + "\n";
    EXPECT_EQ(lines, row.rows);
  }
}

// Gives each test an empty directory of its own. The process id and the test's name are in its
// path, so test programs running side by side don't meet in one directory.
class ReadingFileOnDisk : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("qm_reading_" + std::to_string(::getpid()) + "_" + info->name());
    // Removes what an earlier run with the same process id may have left, since a test here counts
    // the files in the directory.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The two iterators choose the vector's range constructor. A file that can't be opened gives no
  // bytes rather than an error.
  static Bytes read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(ReadingFileOnDisk, AShorterReadingReplacesALongerOneWhole) {
  RecordingServices services;
  Reading longer;
  longer.history.set_capacity(60);
  // Fifty entries take 3700 bytes against 74 for the shorter reading, so a save that wrote over
  // the old file without cutting it would leave a long tail.
  for (int i = 0; i < 50; ++i) longer.history.put(i, history_entry(static_cast<uint32_t>(i + 1), "Long page", 0));
  longer.history.set_count(50);
  Reading shorter;
  shorter.history.put(0, history_entry(9, "Short", 0));
  shorter.history.set_count(1);

  const fs::path path = dir / "story.rdg";
  ASSERT_TRUE(save_reading(longer, story(), path.string(), services));
  ASSERT_TRUE(save_reading(shorter, story(), path.string(), services));
  // Compares the file to its last byte, so anything remaining of the longer reading shows here.
  // The load below would not be enough, as it checks just the history and the alerts.
  EXPECT_EQ(read(path), reading_file_bytes(shorter, story(), services));
  // No working file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  Reading opened_into;
  const ReadingOpened opened = open_reading(opened_into, story(), path.string(), services);
  EXPECT_TRUE(opened.replaced);
  EXPECT_EQ(opened_into.history.dump(), "0 9/ann Short\n");
  EXPECT_EQ(services.alert_dump(), "");
}

TEST_F(ReadingFileOnDisk, FilesThatCannotBeHad) {
  RecordingServices services;
  Reading reading;
  fill_old_reading(reading, services);
  // Taken before the failed save and the failed opens, to show that the opens leave the reading
  // unchanged.
  const std::string before = dump(reading);

  // Saving reports nothing.
  EXPECT_FALSE(save_reading(reading, story(), (dir / "missing" / "x.rdg").string(), services));
  EXPECT_EQ(services.alert_dump(), "");

  // A path with no file and a path that names a directory are both answered with the same message.
  for (const fs::path& path : {dir / "absent.rdg", dir}) {
    SCOPED_TRACE(path.string());
    // Alerts pile up in the services, so they are cleared for each path; otherwise the second dump
    // would hold the message twice.
    services.alerts.clear();
    const ReadingOpened opened = open_reading(reading, story(), path.string(), services);
    EXPECT_FALSE(opened.replaced);
    EXPECT_EQ(services.alert_dump(), "Advice: Load reading: Can't find that file\n");
    EXPECT_EQ(dump(reading), before);
  }
}

// Just the last extension of the file name is replaced: "story.tar.qmw" keeps ".tar", and the dot
// in "/do.cs/story" belongs to a directory, so ".rdg" is added at the end instead.
TEST(ReadingFile, StartingNameReplacesTheDocumentsExtension) {
  const std::pair<std::string, std::string> rows[] = {
      {"/docs/story.qmw", "/docs/story.rdg"},
      {"/docs/story", "/docs/story.rdg"},
      {"/do.cs/story", "/do.cs/story.rdg"},
      {"story.tar.qmw", "story.tar.rdg"},
  };
  for (const auto& [document, expected] : rows) EXPECT_EQ(reading_path_for(document), expected) << document;
}

}  // namespace
}  // namespace qm

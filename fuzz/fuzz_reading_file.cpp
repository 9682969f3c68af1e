// libFuzzer target for the reading file reader: any bytes are loaded, in memory, into a
// reading that already holds a history entry and a margin note, for a document as the open
// command leaves it. The loaded reading is then used the way the program uses one and
// written out again.
//
// What a run checks beyond the sanitizers:
//  - a refused file leaves the reading exactly as it was;
//  - an accepted one opens at its last history entry, every bookmark in use keeps the entries
//    it counts, and each note in use is found by its space's identity;
//  - the file written from a loaded reading with a history is accepted again without a
//    single alert, and writing that second reading gives the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "navigation/reading_file.h"
#include "navigation/reading.h"
#include "platform/console_services.h"

namespace {

using namespace qm;

constexpr uint32_t kFuzzTime = 3900000000u;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_reading_file: %s\n", what.c_str());
  std::abort();
}

const ReadingDocument& document() {
  static const ReadingDocument fuzz_document{"fuzz.qmw", "fuzz", kFuzzTime};
  return fuzz_document;
}

// A reading in progress: one visit and one note.
void start_reading(Reading& reading, ConsoleServices& services) {
  reading.start(services);
  HistoryEntry visit;
  visit.space_id = 7;
  visit.space_creator = Creator::from("fuzz");
  visit.visit_time = kFuzzTime;
  visit.set_title("Before");
  reading.history.put(0, visit);
  reading.history.set_count(1);
  reading.notes.save_note(services, visit.identity(), "a note from before");
}

void check_loaded(const Reading& reading, const ReadingOpened& opened) {
  const History& history = reading.history;
  if (history.count() < 0 || history.count() > kMaxHistoryEntries) fail("history count out of range");
  if (opened.history_count != history.count()) fail("the count to set back is not the count read");
  if (history.empty() == opened.go_to.has_value()) fail("the space to go to does not follow the history");
  if (opened.go_to && !(*opened.go_to == history.current()->identity())) fail("not opened at the last entry");
  for (const HistoryEntry& entry : history.entries()) {
    (void)history.visited(entry.identity());
    (void)history.visited_title(entry.title_text());
  }
  for (const Bookmark& bookmark : reading.bookmarks.all_slots()) {
    if (bookmark.tag != kBookmarkTag) fail("a bookmark slot without its tag");
    if (bookmark.in_use == 0) continue;
    if (bookmark.entry_count < 0 || static_cast<std::size_t>(bookmark.entry_count) != bookmark.entries.size()) {
      fail("a bookmark in use does not keep the entries it counts");
    }
    if (bookmark.entry_count > 0) (void)reading.bookmarks.bookmark_of(bookmark.entries.back().identity());
  }
  (void)reading.bookmarks.menu_items();
  const std::span<const MarginNote> notes = reading.notes.entries();
  if (notes.size() > kMaxMarginNotes) fail("more margin notes than a file can count");
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (notes[i].tag != kMarginNoteTag) fail("a margin note entry without its tag");
    if (notes[i].in_use == 0) continue;
    const MarginNote* found = reading.notes.note_of(notes[i].space);
    if (found == nullptr || found > &notes[i] || !(found->space == notes[i].space)) {
      fail("a note in use is not found by its space");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ConsoleServices services(nullptr, false, 1);
  services.set_fixed_now(kFuzzTime);
  Reading reading;
  start_reading(reading, services);
  const std::vector<uint8_t> before = reading_file_bytes(reading, document(), services);

  const ReadingOpened opened = load_reading_bytes(reading, document(), std::span<const uint8_t>(data, size), services);
  if (!opened.replaced) {
    if (opened.go_to) fail("a refused file gives a space to go to");
    if (reading_file_bytes(reading, document(), services) != before) fail("a refused file changed the reading");
    return 0;
  }
  check_loaded(reading, opened);

  // Edit the loaded reading as a reader would: a note saved and one deleted.
  if (const HistoryEntry* last = reading.history.current()) {
    reading.notes.save_note(services, last->identity(), "read again");
    reading.notes.save_note(services, reading.history.entry(0).identity(), "");
  }

  const std::vector<uint8_t> written = reading_file_bytes(reading, document(), services);
  if (reading.history.empty()) return 0;  // a reading without a history is refused by design

  ConsoleServices second_services(nullptr, false, 1);
  second_services.set_fixed_now(kFuzzTime);
  Reading second;
  second.start(second_services);
  const ReadingOpened reopened = load_reading_bytes(second, document(), written, second_services);
  if (!reopened.replaced) fail("the file written from a loaded reading is refused");
  if (!second_services.alerts.empty()) {
    fail("the file written from a loaded reading gives an alert: " + second_services.alerts.front().text);
  }
  check_loaded(second, reopened);
  if (reading_file_bytes(second, document(), second_services) != written) {
    fail("writing the reloaded reading gives other bytes");
  }
  return 0;
}

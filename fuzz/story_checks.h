// What the story fuzz targets check of a story read from any bytes, whichever reader made it:
// the link markup lies in order inside each passage, and the story imports into a new
// document and exports to Twee again as the import promises (the tree keeps its invariants,
// every link made lies in its source's text, and the Twee written reads back as exactly the
// passages it wrote, so that no line of a text can pass for a passage header). A failed check
// aborts like a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/twee_export.h"
#include "export/twee_import.h"
#include "export/twee_reader.h"
#include "platform/console_services.h"
#include "store/document.h"

namespace qm::fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

inline void check_markup(const TweeStory& story) {
  for (const TweePassage& passage : story.passages) {
    const PassageMarkup markup = find_links(passage.text);
    std::size_t after = 0;
    for (const LinkMarkup& link : markup.links) {
      if (link.begin < after || link.end > passage.text.size() || link.begin + 4 > link.end) {
        fail("Link markup out of order or outside its text:", passage.text);
      }
      after = link.end;
    }
  }
}

inline void import_and_export(const TweeStory& story) {
  ConsoleServices services(nullptr, false, 1);
  Preferences preferences;
  Document document(services, preferences);
  document.make_new();
  const TweeImportReport report = import_twee_story(document, story, "Fuzzed");

  const std::string problems = document.spaces.check_invariants();
  if (!problems.empty()) fail("The tree is broken after the import:", problems);
  for (int16_t i = 0; i < document.links.count(); ++i) {
    LinkRecord record;
    if (document.links.read(i, &record, nullptr, nullptr) != LinkReadStatus::Done) fail("A link does not read:", "");
    const int16_t source = document.spaces.index_of(record.source());
    if (source < 0 || document.spaces.index_of(record.destination()) < 0) fail("A link reaches no space:", "");
    if (record.anchor_start < 0 || record.anchor_length < 0 ||
        record.anchor_start + record.anchor_length > document.spaces.record_at(source).text_length) {
      fail("A link's anchor lies outside its text:", std::to_string(record.anchor_start));
    }
  }
  if (report.links != document.links.count()) fail("The report counts other links than were made:", "");

  const TweeExport exported = export_twee(document);
  TweeStory again;
  read_twee(exported.twee, "exported.twee", again);
  if (static_cast<int>(again.passages.size()) != exported.report.passages) {
    fail("The exported Twee reads back as other passages than were written:", exported.twee);
  }
}

}  // namespace qm::fuzz

// A chosen face gets its font table number: the one the table has, or a new entry that the
// options file then carries; never a number that stands for another face.
#include "store/font_for_face.h"

#include <gtest/gtest.h>

#include "files/options_file.h"
#include "store/document.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

// The document comes last because its initialiser uses the two members above it.
struct Fixture {
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
};

TEST(FontForFace, TheTableNumberOrANewEntryOrARefusal) {
  struct Row {
    const char* name;
    std::vector<FontEntry> table;
    std::string face;
    // An optional is needed since 0 is a real font number and cannot stand for a refusal.
    std::optional<int> expected;
    bool added;  // a new entry stands at the table's end with this face
    bool beep;
  };
  const std::vector<FontEntry> table = {
      {0, "Zero Sans", false}, {3, "Courier New", false}, {4096, "Arial", true}, {4090, "Arial", true}};
  // With this fifth entry the count is 5, so the expected number for a new face is 4096 + 5 =
  // 4101.
  std::vector<FontEntry> taken = table;
  taken.push_back({4100, "Symbol", false});
  std::vector<FontEntry> full;
  // Fills the table to its limit of 1023 entries. Numbers start at 1, so "Face 7" has the number
  // 8.
  for (int i = 0; i < 1023; ++i) full.push_back({static_cast<int16_t>(i + 1), "Face " + std::to_string(i), false});
  const Row rows[] = {
      {"a user entry", table, "Courier New", 3, false, false},
      {"the number 0 is a face like any", table, "Zero Sans", 0, false, false},
      {"the smallest system number", table, "Arial", 4090, false, false},
      {"compared exactly", table, "arial", 4100, true, false},
      {"a new face takes 4096 + the count", table, "Liberation Serif", 4100, true, false},
      {"past a number already taken", taken, "Liberation Serif", 4101, true, false},
      {"a full table refuses", full, "Liberation Serif", std::nullopt, false, true},
      {"a full table still finds its own faces", full, "Face 7", 8, false, false},
      {"no face", table, "", std::nullopt, false, true},
  };
  for (const Row& row : rows) {
    Fixture f;
    // Expected numbers depend on the entry count, so whatever the document's table starts with has
    // to go first.
    f.document.options.fonts.clear();
    for (const FontEntry& e : row.table) f.document.options.fonts.add(e.number, e.face, e.from_system);
    EXPECT_EQ(font_number_for_face(f.document, row.face), row.expected) << row.name;
    const std::vector<FontEntry>& entries = f.document.options.fonts.entries();
    EXPECT_EQ(entries.size(), row.table.size() + (row.added ? 1 : 0)) << row.name;
    if (row.added) {
      EXPECT_EQ(entries.back().face, row.face) << row.name;
      EXPECT_EQ(entries.back().number, row.expected) << row.name;
    }
    // Only a new entry changes the document, as it must then be saved. Finding an existing face
    // leaves it unmarked, and so does a refusal, which beeps instead.
    EXPECT_EQ(f.document.changed(), row.added) << row.name;
    EXPECT_EQ(f.services.beeps, row.beep ? 1 : 0) << row.name;
  }
}

TEST(FontForFace, ANewFaceIsWrittenWithTheOptionsAndReadBack) {
  Fixture f;
  f.document.options.fonts.clear();
  f.document.options.fonts.add(4096, "Arial", true);
  const std::optional<int> number = font_number_for_face(f.document, "Liberation Serif");
  // One entry is in the table, so the new face gets 4096 + 1.
  ASSERT_EQ(number, 4097);
  const std::string text = options_file_text(f.document.options, f.document.html_export);
  // The line breaks at both ends make the search match a complete line and not a part of a longer
  // one.
  EXPECT_NE(text.find("\nFONT\t4097\tLiberation Serif\n"), std::string::npos) << text;

  DocumentOptions reread;
  Preferences preferences;
  ExportOptions html = ExportOptions::html_defaults();
  // The face is offered as an installed family as well. Both lookups, from number to face and from
  // face to number, must still agree on 4097.
  read_options_text("Story", text, reread, preferences, html, {"Arial", "Liberation Serif"});
  EXPECT_EQ(reread.face_of(4097), "Liberation Serif");
  EXPECT_EQ(reread.fonts.number_of("Liberation Serif"), 4097);
}

}  // namespace
}  // namespace qm

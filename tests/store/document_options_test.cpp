#include "store/document_options.h"

#include <gtest/gtest.h>

#include "store/preferences.h"

namespace qm {
namespace {

TEST(FontTable, NumbersAndFacesFollowTheLookupRules) {
  FontTable table;
  table.add(3, "Garamond", false);
  table.add_system_families({"Arial", "Garamond", "Symbol", "Arial"});
  table.add(4200, "Arial", true);
  table.add(4090, "Symbol", true);
  table.add(9, "Symbol", false);
  table.add(12, "Symbol", false);
  table.add(3, "Shadowed", false);

  // Installed families not yet named are numbered from 4096 + the entry count at the time.
  ASSERT_EQ(table.size(), 8u);
  EXPECT_EQ(table.entries()[1], (FontEntry{4097, "Arial", true}));
  EXPECT_EQ(table.entries()[2], (FontEntry{4098, "Symbol", true}));

  struct Row {
    std::string_view face;
    int16_t number;
  };
  const Row by_face[] = {
      {"Garamond", 3},   // the entry the user gave wins over the installed family
      {"Arial", 4097},   // only installed entries: the smallest number
      {"Symbol", 9},     // a user entry is taken at once, even after installed ones
      {"arial", 0},      // exact comparison
      {"Courier", 0},
  };
  for (const Row& row : by_face) EXPECT_EQ(table.number_of(row.face), row.number) << row.face;

  EXPECT_EQ(table.face_of(3, "Times New Roman"), "Garamond");  // the first entry of a number
  EXPECT_EQ(table.face_of(4098, "Times New Roman"), "Symbol");
  EXPECT_EQ(table.face_of(77, "Times New Roman"), "Times New Roman");
  EXPECT_TRUE(table.has_number(12));
  EXPECT_FALSE(table.has_number(4096));

  table.remove_user_entries();
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table.number_of("Symbol"), 4090);
  EXPECT_EQ(table.number_of("Garamond"), 0);
  EXPECT_EQ(table.face_of(3, "Times New Roman"), "Times New Roman");
}

TEST(FontTable, StopsAcceptingEntriesAt1023) {
  std::vector<std::string> families;
  for (int i = 0; i < 1100; ++i) families.push_back("Family " + std::to_string(i));
  FontTable table;
  table.add(1, "Mine", false);
  table.add_system_families(families);
  ASSERT_EQ(table.size(), FontTable::kMaxEntries);
  EXPECT_EQ(table.entries().back(), (FontEntry{4096 + 1022, "Family 1021", true}));
  EXPECT_FALSE(table.add(2, "One more", false));
  EXPECT_EQ(table.number_of("One more"), 0);
}

TEST(PictureFiles, PathOfEachPictureOfASpace) {
  PictureFileTable table;
  table.add("OPENING", "Intro");
  table.add("ZEBRA", "Animals");
  table.add("SECOND", "INTRO");

  struct Row {
    std::string_view directory;
    std::string_view title;
    int picture;
    std::string_view path;
  };
  const Row rows[] = {
      {"pics", "chapter 1: the end", 0, "pics/CHAPTER1.bmp"},
      {"pics", "chapter 1: the end", 1, "pics/CHAPTER11.bmp"},
      {"pics", "1st draft", 0, "pics/STDRAFT.bmp"},  // a name begins with a letter
      {"pics", "A0B", 0, "pics/AB.bmp"},              // "0" is never kept
      {"pics", "Caf\xE9 noir", 0, "pics/CAFNOIR.bmp"},  // only ASCII letters and digits
      {"pics", "...", 0, "pics/File.bmp"},
      {"pics", "", 2, "pics/File2.bmp"},
      {"pics", "x", 10, "pics/X:.bmp"},  // the code 48 + 10
      // Assigned files, matched by title ignoring case, one per picture in table order.
      {"pics", "intro", 0, "pics/OPENING.bmp"},
      {"pics", "Intro", 1, "pics/SECOND.bmp"},
      {"pics", "Intro", 2, "pics/INTRO2.bmp"},
      {"", "chapter 1: the end", 0, "/CHAPTER1.bmp"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(picture_file_path(table, row.directory, row.title, row.picture), row.path)
        << row.title << " #" << row.picture;
  }
}

TEST(PictureFiles, TableHoldsAtMost100Entries) {
  PictureFileTable table;
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(table.add("F" + std::to_string(i), "Space"));
  EXPECT_FALSE(table.add("LAST", "Space"));
  EXPECT_EQ(table.size(), 100u);
  EXPECT_EQ(table.file_for("space", 99), std::optional<std::string_view>("F99"));
  EXPECT_EQ(table.file_for("space", 100), std::nullopt);
}

TEST(DocumentOptionsDefaults, TakePreferencesAndInstalledFamilies) {
  Preferences preferences;
  preferences.prefer_status = false;
  preferences.colours[ColourRole::Body] = {1, 2, 3};
  preferences.colours[ColourRole::TextLinkText] = {9, 9, 9};

  DocumentOptions options = DocumentOptions::defaults(preferences, {"Arial", "Courier New"});
  EXPECT_FALSE(options.show_status);
  EXPECT_TRUE(options.show_textbar);
  EXPECT_EQ(options.colours[ColourRole::Body], (Colour{1, 2, 3}));
  // The text-link text colour is not one a document takes from the preferences.
  EXPECT_EQ(options.colours[ColourRole::TextLinkText], (Colour{0, 0, 0}));
  EXPECT_EQ(options.fonts.number_of("Courier New"), 4097);
  EXPECT_EQ(options.fonts.face_of(4096, "x"), "Arial");
  // The default run's font number is that of the default face, 0 when not installed.
  EXPECT_EQ(options.fonts.number_of(options.text_font_face), 0);
  EXPECT_EQ(options.face_of(0), "Times New Roman");

  EXPECT_EQ(ColourSet::defaults()[ColourRole::Title], (Colour{196, 98, 0}));
  EXPECT_EQ(ColourSet::defaults()[ColourRole::GuardLink], (Colour{228, 114, 0}));
}

}  // namespace
}  // namespace qm

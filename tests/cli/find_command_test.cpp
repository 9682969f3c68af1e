// qmw find through its command function, over documents built with the engine and saved
// through the real save path. The command's sources are part of the qmw program only until the
// build links them into this test program too and defines QM_CLI_SOURCES_LINKED.
#include <gtest/gtest.h>

#ifndef QM_CLI_SOURCES_LINKED

// Keeps the test program from passing in silence: until the sources are linked, the run reports
// one skipped test.
TEST(FindCommandTest, WaitsForTheCommandSources) {
  GTEST_SKIP() << "qmw find's functions are not linked into cli_tests (define QM_CLI_SOURCES_LINKED)";
}

#else

#include "cli/find_command.h"
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "files/document_reader.h"
#include "files/document_writer.h"
#include "navigation/reading_file.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::RecordingServices;

class FindCommandTest : public ::testing::Test {
 protected:
  fs::path dir;
  std::string document_file;
  std::string reading_file;

  // Saves a document, opens it again from disk and saves a reading file for that opened copy, so
  // find meets both files as the program writes them.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qmw_find_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    document_file = (dir / "pets.qmw").string();
    reading_file = (dir / "pets.rdg").string();

    RecordingServices services;
    Preferences preferences;
    {
      Document document(services, preferences);
      document.make_new();
      const int16_t root = document.spaces.root_index();
      // Each title goes in as the last child, so the spaces get indices 1 to 5 in this order,
      // which the expected output relies on. 0xE9 is é in the display set.
      for (const char* title : {"Cats", "Dogs", "Both", "Caf\xE9", "Noted"}) {
        make_space(document, title, {PlaceKind::LastChild, root});
      }
      set_text(document, 1, "the cat sat");
      set_text(document, 2, "a dog");
      set_text(document, 3, "cat and dog");
      set_text(document, 4, "cr\xE8me");
      set_text(document, 5, "plain");
      ASSERT_GE(document.keywords.create("pets", document.spaces.record_at(1).identity()), 0);
      // Keyword 0 is pets, the first one created; it now marks spaces 1 and 2.
      ASSERT_TRUE(document.keywords.assign(0, document.spaces.record_at(2).identity()));
      SaveSettings settings;
      settings.save_as = true;
      ASSERT_EQ(save_document(document, document_file, {}, settings), SaveResult::Saved) << services.alert_dump();
    }
    Document document(services, preferences);
    const LoadResult loaded = open_document(document, document_file);
    ASSERT_TRUE(loaded.loaded);
    Reading reading;
    ASSERT_TRUE(reading.start(services));
    // A reading file holds at least one visit.
    ASSERT_TRUE(reading.history.add_visit(document.spaces, document.spaces.record_at(5), services.now()));
    // The word secret stands in this note and in no space's text, so a find can meet it only
    // through the reading file.
    ASSERT_EQ(reading.notes.save_note(services, document.spaces.record_at(5).identity(), "a secret"),
              NoteSaveResult::Saved);
    ASSERT_TRUE(save_reading(reading, reading_document(document, loaded.file_time), reading_file, services));
  }
  void TearDown() override { fs::remove_all(dir); }

  // A failed ASSERT leaves only this helper, but gtest then skips the test body after SetUp.
  static void set_text(Document& document, int16_t index, const std::string& display_text) {
    TextPaneState pane;
    pane.editing = true;
    pane.set_text(display_text);
    ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, index, pane, 100, document.services()));
  }

  struct Run {
    int status;
    std::string out;
  };
  // Takes the settings by value so that it can fill in the fixture's document when a case names
  // none.
  Run find(FindCommandSettings settings) const {
    if (settings.file.empty()) settings.file = document_file;
    std::FILE* out = std::tmpfile();
    Run run{run_find(settings, out), {}};
    // Output and input on one stream need a repositioning between them; without it the read below
    // would not start at the text.
    std::rewind(out);
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, out)) > 0) run.out.append(buffer, got);
    std::fclose(out);
    return run;
  }
};

TEST_F(FindCommandTest, PrintsTheMatchesInIndexOrder) {
  // A case lists file, query, keyword, two flags and reading file. The first flag ignores case;
  // the second takes titles into the search.
  struct Case {
    FindCommandSettings settings;
    int status;
    std::string out;
  };
  const std::string reading = reading_file;
  // cat|dog finds 1 and 2 by one word each and 3 by both, yet 3 is printed once. cat with PETS
  // keeps only 1: the text matches 1 and 3, the keyword marks 1 and 2. A search without a match
  // exits with 0, an unknown keyword or a file that does not exist with 2.
  const Case cases[] = {
      {{"", "cat", "", false, false, ""}, 0, "1 Cats\n3 Both\n"},
      {{"", "cat|dog", "", false, false, ""}, 0, "1 Cats\n2 Dogs\n3 Both\n"},
      {{"", "CAT", "", false, false, ""}, 0, ""},
      {{"", "CAT", "", true, false, ""}, 0, "1 Cats\n3 Both\n"},
      {{"", "cr\xC3\xA8me", "", false, false, ""}, 0, "4 Caf\xC3\xA9\n"},   // UTF-8 in and out
      {{"", "CAF\xC3\x89", "", true, true, ""}, 0, "4 Caf\xC3\xA9\n"},
      {{"", "Caf\xC3\xA9", "", false, false, ""}, 0, ""},
      {{"", "", "pets", false, false, ""}, 0, "1 Cats\n2 Dogs\n"},
      {{"", "cat", "PETS", false, false, ""}, 0, "1 Cats\n"},
      {{"", "", "", false, false, ""}, 0, ""},
      {{"", "secret", "", false, false, ""}, 0, ""},
      {{"", "secret", "", false, false, reading}, 0, "5 Noted\n"},
      {{"", "cat", "birds", false, false, ""}, 2, ""},
      {{"", "cr\xE8me", "", false, false, ""}, 0, "4 Caf\xC3\xA9\n"},  // not UTF-8: the byte stands for itself
      {{"", "\xE4\xB8\xAD|cat", "", false, false, ""}, 0, "1 Cats\n3 Both\n"},  // not in the set: "?|cat"
      {{"", "cat", "", false, false, (dir / "none.rdg").string()}, 2, ""},
      {{(dir / "none.qmw").string(), "cat", "", false, false, ""}, 2, ""},
  };
  for (const Case& c : cases) {
    const Run run = find(c.settings);
    EXPECT_EQ(run.status, c.status) << c.settings.query << " " << c.settings.keyword;
    EXPECT_EQ(run.out, c.out) << c.settings.query << " " << c.settings.keyword;
  }
}

}  // namespace
}  // namespace qm

#endif  // QM_CLI_SOURCES_LINKED

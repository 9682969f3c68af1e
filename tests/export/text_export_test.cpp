/*
 * Runs the text exporter on a small document and compares the resulting files byte for byte. The
 * fixture builds four spaces and a new directory for each test; a test then picks options and a
 * list of space indices, calls export_text and checks the file, the result code and what the
 * recording services noted. Two tests need no file: one feeds typed separators to apply_escapes,
 * the other passes an edited copy of the options back to the document's record.
 */
#include "export/text_export.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "export/export_list.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::RecordingServices;

// Binary mode keeps CR LF pairs intact on platforms that would translate them. A file that can't
// be opened reads as an empty string, so the tests check the result code as well.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The document:  Untitled (no text) / A "one\rtwo" / A1 "caf\xE9" (display set) / B (no text).
class TextExportTest : public ::testing::Test {
 protected:
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  fs::path dir;

  void SetUp() override {
    document.make_new();
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string;
    // afterwards it holds the real path.
    std::string pattern = (fs::temp_directory_path() / "text_export_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    const int16_t root = document.spaces.root_index();
    // The order of these calls fixes the indices that tests write as plain numbers: A is 1 and A1
    // is 2.
    const int16_t a = add("A", root, "one\rtwo");
    add("A1", a, "caf\xE9");
    add("B", root, "");
  }
  void TearDown() override { fs::remove_all(dir); }

  int16_t add(const char* title, int16_t parent, std::string_view text) {
    const int16_t index = make_space(document, title, {PlaceKind::LastChild, parent});
    if (!text.empty()) {
      TextPaneState pane;
      pane.editing = true;
      pane.set_text(text);
      EXPECT_TRUE(store_from_text_window(document.pool, document.spaces, index, pane, 0, services));
    }
    return index;
  }
  std::vector<int16_t> everything() { return *build_export_list(document, kScopeEntireDocument, -1, ""); }
};

TEST_F(TextExportTest, WritesTitlesNumbersIndentTextAndSeparatorAsChosen) {
  struct Row {
    const char* name;
    int16_t titles;
    int16_t number;
    int16_t indent;
    int16_t text;
    const char* after;
    const char* expected;
  };
  // With text on and a separator set, each space gives its text, a CR LF and the separator. A
  // space with no text still gives the last two, so the default output opens with the root's bare
  // line end. A \r inside a text is written as \r\n. The root has no number but keeps the blank
  // after it, hence " Untitled"; indenting adds one tab per level below the root.
  const Row rows[] = {
      {"defaults", 0, 0, 0, 1, "- - - - -/n",
       "\r\n- - - - -\r\n"
       "one\r\ntwo\r\n- - - - -\r\n"
       "caf\xE9\r\n- - - - -\r\n"
       "\r\n- - - - -\r\n"},
      {"numbered titles", 1, 1, 0, 0, "", " Untitled\r\n1 A\r\n1.1 A1\r\n2 B\r\n"},
      {"indented titles", 1, 0, 1, 0, "", "Untitled\r\n\tA\r\n\t\tA1\r\n\tB\r\n"},
      {"numbering and indent need titles", 0, 1, 1, 0, "", ""},
      // Without a separator nothing ends a text's last line: the next title follows on it.
      {"titles and text, no separator", 1, 0, 0, 1, "", "Untitled\r\nA\r\none\r\ntwoA1\r\ncaf\xE9" "B\r\n"},
      {"a separator of a tab", 0, 0, 0, 1, "/t", "\r\n\tone\r\ntwo\r\n\tcaf\xE9\r\n\t\r\n\t"},
      {"no text: no separator either", 0, 0, 0, 0, "- - - - -/n", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExportOptions options = ExportOptions::text_defaults();
    options.export_titles = row.titles;
    options.number_titles = row.number;
    options.indent = row.indent;
    options.export_text = row.text;
    options.after_each_space = row.after;
    const fs::path out = dir / "out.txt";
    EXPECT_EQ(export_text(document, options, everything(), out.string()), TextExportResult::Written);
    EXPECT_EQ(read_file(out), row.expected);
  }
  EXPECT_EQ(services.alert_dump(), "");
}

TEST_F(TextExportTest, TheTextRecordsDefaultsGiveTextAndSeparatorLines) {
  const fs::path out = dir / "defaults.txt";
  ASSERT_EQ(export_text(document, ExportOptions::text_defaults(), {2}, out.string()), TextExportResult::Written);
  EXPECT_EQ(read_file(out), "caf\xE9\r\n- - - - -\r\n");
}

TEST_F(TextExportTest, EscapesOfTheSeparator) {
  // A slash and the character after it are taken together: n, l, r and t give line ends or a tab,
  // while x or a second slash gives one plain slash. So a/xb loses its x, and //n becomes /n
  // without a line end. A slash in last place stays.
  const std::pair<const char*, const char*> rows[] = {
      {"/n", "\r\n"}, {"/l", "\n"}, {"/r", "\r"},   {"/t", "\t"}, {"a/xb", "a/b"},
      {"//n", "/n"},  {"end/", "end/"}, {"plain", "plain"}, {"", ""},
  };
  for (const auto& [typed, expected] : rows) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(apply_escapes(typed), expected);
  }
}

TEST_F(TextExportTest, FailuresGiveTheirMessages) {
  ExportOptions options = ExportOptions::text_defaults();
  options.after_each_space = "";

  const std::string missing = (dir / "no such folder" / "out.txt").string();
  EXPECT_EQ(export_text(document, options, everything(), missing), TextExportResult::NotOpened);
  EXPECT_EQ(services.alert_dump(), "Advice: Export: Unable to open " + missing + "\n");

  // A bad index stops the export; what was written before it stays.
  services.alerts.clear();
  const fs::path out = dir / "damaged.txt";
  // 40 lies beyond the four spaces, so A reaches the file and A1, listed after it, does not.
  EXPECT_EQ(export_text(document, options, {1, 40, 2}, out.string()), TextExportResult::BadIndex);
  EXPECT_EQ(read_file(out), "one\r\ntwo");
  EXPECT_EQ(services.alert_dump(), "Advice: Export: This file may be damaged; export could not write it.\n");
  EXPECT_EQ(services.placard.back(), "close");

  // On Linux this device opens normally and fails writes as a full disk would; systems without it
  // skip the check.
  if (fs::exists("/dev/full")) {
    services.alerts.clear();
    EXPECT_EQ(export_text(document, options, everything(), "/dev/full"), TextExportResult::WriteFailed);
    EXPECT_EQ(services.alert_dump(), "Warning: Export: Disk error\n");
  }
}

TEST_F(TextExportTest, ThePlacardMovesForEverySpaceOrEveryTenth) {
  struct Row {
    std::size_t spaces;
    std::vector<std::string> positions;
  };
  const Row rows[] = {
      {3, {"position: 1", "position: 2", "position: 3"}},
      {25, {"position: 1", "position: 11", "position: 21"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.spaces);
    services.placard.clear();
    // Repeating index 1 gives a list of the wanted length from one small document, and makes each
    // step entry name A.
    const std::vector<int16_t> list(row.spaces, 1);
    ASSERT_EQ(export_text(document, ExportOptions::text_defaults(), list, (dir / "p.txt").string()),
              TextExportResult::Written);
    ASSERT_GE(services.placard.size(), 2u);
    EXPECT_EQ(services.placard.front(), "show: Saving text . . .");
    EXPECT_EQ(services.placard[1], "range: " + std::to_string(row.spaces));
    std::vector<std::string> positions;
    for (const std::string& entry : services.placard) {
      if (entry.starts_with("position: ")) positions.push_back(entry);
      if (entry.starts_with("step: ")) {
        EXPECT_EQ(entry, "step: A");
      }
    }
    EXPECT_EQ(positions, row.positions);
    EXPECT_EQ(services.placard.back(), "close");
  }
}

TEST_F(TextExportTest, TheOptionsDialogTakesTheFieldAndCopiesTheRecordBack) {
  ExportOptions copy = document.text_export;
  EXPECT_FALSE(title_options_enabled(copy));
  copy.export_titles = 1;
  EXPECT_TRUE(title_options_enabled(copy));
  // The 300 dashes from the field are cut to 256, while the title option comes from the copy.
  accept_text_options(document.text_export, copy, std::string(300, '-'));
  EXPECT_EQ(document.text_export.export_titles, 1);
  EXPECT_EQ(document.text_export.after_each_space, std::string(256, '-'));
}

}  // namespace
}  // namespace qm

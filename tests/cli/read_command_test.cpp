// qmw read end to end: small documents are built with the engine and saved through the real
// save path, then read by the qmw binary from a script; the test compares what the reader
// printed, line for line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "files/document_writer.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"
#include "support/recording_services.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::RecordingServices;

// Checks the reader by scripted sessions: a test builds a document in memory with the fixture's
// helpers, saves it, and read() runs qmw on it with a script of commands and typed responses. The
// printed output comes back in a ReadRun and is compared as one string, so the order of the moves
// counts as well as their results. The file has to be saved before read(), because the binary sees
// only what is on disk. A reading file written by one run stays in the scratch directory for a
// later run of the same test.
struct ReadRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The anonymous namespace keeps this apart from functions of the same name in other test files.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class ReadCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep runs at the same time out of each other's directories.
    // A directory left by an earlier process with the same id is removed first.
    dir = fs::temp_directory_path() / ("qmw_read_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    document.make_new();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Without a parent the space goes under the root. The root is index 0, so the first space
  // created is 1, and these indexes are the numbers the reader prints, as in "@ 1 Start".
  int16_t space(const std::string& title, int16_t parent = -1) {
    return make_space(document, title, {PlaceKind::LastChild, parent < 0 ? document.spaces.root_index() : parent});
  }
  // Display-set text.
  void text(int16_t index, const std::string& display_text) {
    TextPaneState pane;
    pane.set_text(display_text);
    pane.editing = true;
    ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, index, pane, services.now(), services));
  }
  // Takes a length where make_link takes an end. The defaults give -1 and -1 + 0 = -1, a link
  // without an anchor. An empty guard sets no condition on the response.
  void link(int16_t from, int16_t to, const std::string& guard = "", int16_t start = -1, int16_t length = 0,
            const std::string& path = "walk") {
    ASSERT_TRUE(make_link(document, from, to, path, guard, start, static_cast<int16_t>(start + length), 0,
                          std::nullopt));
  }
  void keyword(const std::string& name, int16_t index) {
    ASSERT_GE(document.keywords.create(name, document.spaces.record_at(index).identity()), 0);
  }
  // Writes the document as it is now; later edits need another save before the reader can see
  // them.
  void save(const std::string& name = "story.qmw") {
    ASSERT_EQ(save_document(document, (dir / name).string(), {}), SaveResult::Saved);
  }

  // Runs qmw read in the scratch directory with the script (UTF-8 lines).
  ReadRun read(const std::string& arguments, const std::string& script) {
    {
      // The inner block closes the script file, so it is completely written before the command
      // starts.
      std::ofstream file(dir / "script.txt", std::ios::binary);
      file << script;
    }
    // The arguments go in unquoted, so one string can carry several, as in "story.qmw --reading
    // r.rdg"; a file name with spaces would be split. The fixed seed keeps runs repeatable.
    const std::string command = "cd '" + dir.string() + "' && '" + QM_QMW_PATH + "' read " + arguments +
                                " --script script.txt --seed 7 > out.txt 2> err.txt";
    const int raw = std::system(command.c_str());
    ReadRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = read_file(dir / "out.txt");
    run.err = read_file(dir / "err.txt");
    return run;
  }

  fs::path dir;
  // Members are initialized in the order of declaration, so services and preferences must stay
  // above document, which is constructed from them.
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
};

// A link browser row as the reader prints it: kind mark, ">" mark, path, title, guard.
std::string row(int k, const char* marks, const char* path, const char* title, const char* guard) {
  // The fields are padded or cut to 26, 26 and 32 bytes. With a one-digit number, two marks and
  // three tabs a row has 4 + 2 + 3 + 84 = 93 characters, well within the buffer.
  char text[160];
  std::snprintf(text, sizeof text, "[%d] %s\t%-26.26s\t%-26.26s\t%-32.32s", k, marks, path, title, guard);
  return std::string(text) + "\n";
}

TEST_F(ReadCommandTest, ReadsByClicksResponsesAndBack) {
  const int16_t start = space("Start");
  const int16_t north = space("North");
  const int16_t south = space("South");
  const int16_t cave = space("Cave");
  text(start, "Go north or south.");
  text(north, "Cold.\rVery cold.");
  // "north" starts at offset 3 and is 5 long, so the click at 4 falls inside it.
  link(start, north, "", 3, 5);
  link(start, south, "south");
  // With neither anchor nor guard this link is the default, taken when a response fits no guard.
  link(start, cave);
  save();
  // The line after :quit would print something if the script were still read.
  const ReadRun run = read("story.qmw", ":click 4\n:back\nsouth\n:cover\nanything\n:quit\nnever read\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "@ 1 Start\n  Go north or south.\n"  // the cover
            "@ 2 North\n  Cold.\n  Very cold.\n"  // the clicked word is in the anchor
            "@ 1 Start\n  Go north or south.\n"  // back
            "@ 3 South\n"                         // the typed response holds for the guard
            "@ 1 Start\n  Go north or south.\n"  // the cover again
            "@ 4 Cave\n");                        // no guard holds: the default
}

TEST_F(ReadCommandTest, AccentedWordsMatchAndSeveralCandidatesAreOffered) {
  const int16_t start = space("Start");
  const int16_t summer = space("\xC9t\xE9");  // "Été"
  const int16_t cafe = space("Caf\xE9");
  const int16_t left = space("Left");
  const int16_t right = space("Right");
  // Offsets count display-set bytes, one per accented letter: the second word covers 3 to 5 and
  // the click at 4 hits it. In UTF-8 the same letters would take two bytes each and shift the
  // positions.
  text(start, "Un \xE9t\xE9 \xE0 Paris");
  link(start, summer, "\xE9t\xE9", 3, 3);
  link(start, cafe, "caf\xE9");
  // This link and the next share one anchor, so a click at 11 or 12 finds two candidates and the
  // reader lists them.
  link(start, left, "", 10, 5, "one");
  link(start, right, "", 10, 5, "two");
  save();
  // The script is UTF-8 while the guards are in the display set, so the typed word matches only
  // after conversion. After the first list "2" picks the second row; after the second an empty
  // line picks nothing and the reader stays at Start.
  const ReadRun run = read("story.qmw",
                           ":click 4\n:cover\ncafé\n:cover\n:click 11\n2\n:cover\n:click 12\n\n☃\nzzz\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "@ 1 Start\n  Un été à Paris\n"
                     "@ 2 Été\n"
                     "@ 1 Start\n  Un été à Paris\n"
                     "@ 3 Café\n"
                     "@ 1 Start\n  Un été à Paris\n" +
                         row(1, "T>", "one", "Left", "") + row(2, "T>", "two", "Right", "") +
                         "@ 5 Right\n"
                         "@ 1 Start\n  Un été à Paris\n" +
                         row(1, "T>", "one", "Left", "") + row(2, "T>", "two", "Right", "") +  // cancelled
                         "(beep)\n"                                                           // no snowman
                         "(beep)\n");                                                         // no link holds
}

TEST_F(ReadCommandTest, LinksBrowserAndStructuralMoves) {
  const int16_t start = space("Start");
  const int16_t a = space("A", start);
  space("B", start);
  // The guard appears in the link list as written, and :follow 1 takes the link by its number with
  // no response typed.
  link(start, a, "~yes", -1, 0, "door");
  save();
  // The last two commands print nothing: the second :up would reach the root, and there is no link
  // 9.
  const ReadRun run = read("story.qmw", ":links\n:follow 1\n:next\n:prev\n:up\n:down\n:up\n:up\n:follow 9\n");
  EXPECT_EQ(run.out, "@ 1 Start\n" + row(1, "  ", "door", "A", "~yes") +
                         "@ 2 A\n"
                         "@ 3 B\n"
                         "@ 2 A\n"
                         "@ 1 Start\n"
                         "@ 2 A\n"
                         "@ 1 Start\n");  // the root above Start is never shown
}

TEST_F(ReadCommandTest, HistoryBookmarksNotesAndReadingFiles) {
  const int16_t start = space("Start");
  const int16_t a = space("A");
  const int16_t b = space("B");
  const int16_t c = space("C");
  link(start, a);
  link(a, b);
  link(b, c);
  save();
  // Each "go" takes the default link, so the history is Start, A, B, C. Going to the bookmark cuts
  // it back to Start and A. The reading is saved before :rewind, so it holds those two entries and
  // not the one that is left at the end.
  const ReadRun first = read("story.qmw",
                             "go\n:mark\ngo\ngo\n:history\n:bookmarks\n:bookmark 1\n:history\n"
                             ":note Remember this\n:notes\n:save-reading r.rdg\n:rewind 1\n:history\n");
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.out,
            "@ 1 Start\n@ 2 A\n@ 3 B\n@ 4 C\n"
            "1 Start\n2 A\n3 B\n4 C\n"
            "1 A\n"
            "@ 2 A\n"  // the bookmark: the window that shows A comes to the front
            "1 Start\n2 A\n"
            "2 A: Remember this\n"
            "@ 1 Start\n"
            "1 Start\n");

  // A new process restores history, bookmark and note from the file. Here :visit adds an entry, so
  // Start appears again as the third, where :rewind had shortened the list.
  const ReadRun second = read("story.qmw --reading r.rdg", ":history\n:bookmarks\n:notes\n:visit 1\n:history\n");
  EXPECT_EQ(second.out,
            "@ 2 A\n"  // the reading opens at its last space
            "1 Start\n2 A\n"
            "1 A\n"
            "2 A: Remember this\n"
            "@ 1 Start\n"
            "1 Start\n2 A\n3 Start\n");
}

TEST_F(ReadCommandTest, FindAndPaths) {
  const int16_t start = space("Start");
  const int16_t a = space("A");
  const int16_t b = space("B");
  const int16_t c = space("C");
  text(a, "the red door");
  text(b, "a red herring");
  text(c, "blue");
  link(start, a, "", -1, 0, "Tour");
  link(a, b, "", -1, 0, "Tour");
  link(start, c, "side", -1, 0, "Side");
  save();
  // In a query & joins two conditions and ~ negates one, so "red&~herring" leaves A and drops B.
  // The star marks the path just travelled in :paths, and the current space in :path.
  const ReadRun run = read("story.qmw", ":find red\n:find red&~herring\n:paths\ngo\n:paths\n:path Tour\n");
  EXPECT_EQ(run.out,
            "@ 1 Start\n"
            "2 A\n3 B\n"
            "2 A\n"
            "  Tour\n  Side\n"
            "@ 2 A\n  the red door\n"
            "* Tour\n"
            "  1 Start\n* 2 A\n  3 B\n");
}

TEST_F(ReadCommandTest, AReadingThatCannotBeOpenedKeepsTheCurrentOne) {
  const int16_t start = space("Start");
  link(start, space("A"));
  save();
  {
    // The file exists and can be opened, but its 600 zero bytes are no reading, so it gets a
    // different alert from the missing one.
    std::ofstream damaged(dir / "bad.rdg", std::ios::binary);
    damaged << std::string(600, '\0');
  }
  struct Case {
    std::string file;
    std::string alert;
  };
  const std::vector<Case> cases = {
      {"missing.rdg", "Advice: Load reading: Can't find that file\n"},
      {"bad.rdg", "Advice: Load reading: This reading is obsolete or corrupted.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ReadRun run = read("story.qmw", "go\n:open-reading " + c.file + "\n:history\n");
    EXPECT_EQ(run.status, 0);
    // The history after the alert still has both spaces, which shows that the failed load left the
    // current reading as it was.
    EXPECT_EQ(run.out, "@ 1 Start\n@ 2 A\n" + c.alert + "1 Start\n2 A\n");
  }
  // At the start there is no reading to keep: the alert comes first and then the document opens at
  // its first space.
  const ReadRun at_start = read("story.qmw --reading missing.rdg", "");
  EXPECT_EQ(at_start.out, "Advice: Load reading: Can't find that file\n@ 1 Start\n");
}

TEST_F(ReadCommandTest, MissingDocumentOrScriptFails) {
  // Nothing has been saved yet, so the directory holds no document at all.
  EXPECT_EQ(read("nothing.qmw", "").status, 2);
  space("Start");
  save();
  // Runs the command directly because read() writes script.txt and passes it with --script, so it
  // cannot name a script that does not exist.
  const int raw = std::system(("cd '" + dir.string() + "' && '" + QM_QMW_PATH +
                               "' read story.qmw --script none.txt > out.txt 2> err.txt")
                                  .c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  EXPECT_EQ(read_file(dir / "err.txt"), "qmw: cannot open the script \"none.txt\"\n");
}

}  // namespace
}  // namespace qm

// qmw end to end: the binary is run in a scratch directory and its output, exit status and the
// files it writes are checked. Documents with particular contents are built with the engine
// and saved through the real save path first.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "store/bytes.h"
#include "files/document_writer.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::RecordingServices;

// Runs the qmw binary as a child process and compares its output, exit status and files with
// expected values. Each test has a scratch directory of its own: at() makes paths in it, and qmw()
// runs one command there and returns a QmwRun. Input documents come from qmw's own new and
// generate commands, from save_built(), which edits a Document in memory and saves it, or from raw
// bytes written by write_file(). info_json() reads a file back through the binary, so most checks
// on contents go through qmw as well. The status stays -1 when the command could not be started or
// did not exit normally, which matches no expected exit code.
struct QmwRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error, so a
// test that compares two files has to check that one of them is not empty.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is closed when the function returns, so the bytes are
// there for the next qmw run.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

// Quotes one argument for the shell. Within single quotes only the quote itself is special, so it
// is written by closing the quotes, adding an escaped quote and opening them again: it's becomes
// 'it'\''s'. An empty argument becomes '' and still counts as an argument, which the find with an
// empty query needs.
std::string quoted(const std::string& argument) {
  std::string out = "'";
  for (char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class QmwTest : public ::testing::Test {
 protected:
  fs::path dir;

  // mkdtemp writes the final name over the X characters in place, so the pattern must be a
  // writable string and dir can be set only afterwards. A fatal failure here keeps googletest from
  // running the test body.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qmw_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // The name may contain subdirectories, as in "a/doc.qmw". An absolute name would replace the
  // scratch directory instead of being added to it.
  std::string at(const std::string& name) const { return (dir / name).string(); }

  // Runs qmw with the arguments in the scratch directory (so no preferences file of the
  // caller's is read).
  QmwRun qmw(const std::vector<std::string>& arguments) const {
    // The change of directory happens in the shell that popen starts, so the test process keeps
    // its own working directory.
    std::string command = "cd " + quoted(dir.string()) + " && " + quoted(QM_QMW_PATH);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    // popen hands back only standard output, so standard error goes to a file. The redirection
    // empties that file at the start of each run, and no test may use the name stderr.txt for
    // something else.
    command += " 2>" + quoted(at("stderr.txt"));
    QmwRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
    // pclose waits for the command to end, so the pipe is read to its end first and stderr.txt is
    // read only after this call.
    const int status = pclose(pipe);
    // A command ended by a signal has no exit code and is reported as -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = read_file(at("stderr.txt"));
    return run;
  }

  json info_json(const std::string& file) const {
    const QmwRun run = qmw({"info", "--json", file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.back(), '\n');
    // With exceptions turned off, malformed output gives a discarded value instead of a thrown
    // parse error.
    return json::parse(run.out, nullptr, false);
  }

  // A document made with the engine, saved to the file.
  void save_built(const std::string& file, const std::function<void(Document&)>& build) const {
    // Keeps the alerts raised during the save, so that a failed save can show them in the
    // assertion message.
    RecordingServices services;
    Preferences preferences;
    Document document(services, preferences);
    // The build function starts from a document that holds just the root, at index 0. The spaces
    // it adds are numbered from 1 in the order of creation, and the tests rely on those indexes.
    document.make_new();
    build(document);
    SaveSettings settings;
    settings.save_as = true;
    // A fatal assertion leaves only this helper. The calling test goes on and then fails at
    // reading the file.
    ASSERT_EQ(save_document(document, file, {}, settings), SaveResult::Saved) << services.alert_dump();
  }
};

// Adds the space after its parent's existing children and returns its index; parent 0 is the root.
int16_t child(Document& document, const char* title, int16_t parent) {
  return make_space(document, title, {PlaceKind::LastChild, parent});
}

// Stores the text by way of a text pane, as an edit in a window would be. The text is in the
// display character set, one byte per character, with \r between lines. The 100 is a constant in
// the place of the current time.
void set_text(Document& document, int16_t index, const std::string& display_text) {
  TextPaneState pane;
  pane.editing = true;
  pane.set_text(display_text);
  ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, index, pane, 100, document.services()));
}

// Builds one alert line as qmw prints it: caption, title and text separated by colons, with a
// newline at the end.
std::string line_of(AlertLevel level, const std::string& title, const std::string& text) {
  return std::string(alert_caption(level)) + ": " + title + ": " + text + "\n";
}

TEST_F(QmwTest, ANewDocumentHoldsTheRootAlone) {
  const QmwRun made = qmw({"new", at("fresh.qmw")});
  EXPECT_EQ(made.status, 0) << made.err;
  // Joining both streams checks in one comparison that neither received anything.
  EXPECT_EQ(made.out + made.err, "");

  const json info = info_json(at("fresh.qmw"));
  EXPECT_EQ(info["version"], 70);
  EXPECT_EQ(info["header_name"], "System");
  // The document's title is the file name without its extension, while the root space has a title
  // of its own.
  EXPECT_EQ(info["title"], "fresh");
  ASSERT_EQ(info["spaces"].size(), 1u);
  const json& root = info["spaces"][0];
  EXPECT_EQ(root["index"], 0);
  EXPECT_EQ(root["title"], "Untitled");
  // The root names itself as its parent. Parent 0 therefore does not tell the root from its
  // children; index 0 does.
  EXPECT_EQ(root["parent"], 0);
  EXPECT_EQ(root["children"], json::array());
  EXPECT_EQ(root["text_length"], 0);
  EXPECT_EQ(root["text"], "");
  EXPECT_EQ(root["keywords"], json::array());
  EXPECT_EQ(info["links"], json::array());
  // 200 bytes before the first section, 148 for the space and 24 for the structure record make
  // 372. The info test on a small tree agrees: 740 bytes for five spaces, and 96 for the four that
  // have a place in the tree.
  EXPECT_EQ(info["keywords"], json::array());
  // The file is the new document's layout: header, no text, one space and one structure record.
  EXPECT_EQ(read_file(at("fresh.qmw")).size(), 372u);
}

TEST_F(QmwTest, GeneratedDocumentsLoadWithoutAlertsAndHoldWhatWasAsked) {
  struct Row {
    std::vector<std::string> options;
    std::string shape;
    int spaces, links, keywords, text_bytes;
  };
  // The first row gives no options, so its numbers are the defaults of generate. The last one uses
  // 32767 spaces, the largest count that generate accepts and the largest int16_t value.
  const std::vector<Row> rows = {
      {{}, "tree", 50, 60, 12, 20000},
      {{"--spaces", "200", "--links", "300", "--keywords", "40", "--text-bytes", "90000", "--seed", "7"},
       "tree", 200, 300, 40, 90000},
      {{"--shape", "flat", "--spaces", "30", "--links", "0", "--keywords", "0", "--text-bytes", "0"},
       "flat", 30, 0, 0, 0},
      {{"--shape", "chain", "--spaces", "32767", "--links", "50", "--keywords", "5", "--text-bytes", "5000"},
       "chain", 32767, 50, 5, 5000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shape + " " + std::to_string(row.spaces));
    std::vector<std::string> arguments = {"generate"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    // The rows share one file name, so each run of generate has to replace the file of the row
    // before.
    arguments.push_back(at("made.qmw"));
    const QmwRun made = qmw(arguments);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out + made.err, "");

    // Status 0 with nothing printed means that the load raised no alert.
    const QmwRun checked = qmw({"check", at("made.qmw")});
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.out + checked.err, "");

    const json info = info_json(at("made.qmw"));
    const json& spaces = info["spaces"];
    ASSERT_EQ(spaces.size(), static_cast<std::size_t>(row.spaces));
    EXPECT_EQ(info["links"].size(), static_cast<std::size_t>(row.links));
    EXPECT_EQ(info["keywords"].size(), static_cast<std::size_t>(row.keywords));
    int64_t text = 0;
    for (std::size_t i = 0; i < spaces.size(); ++i) {
      text += spaces[i]["text_length"].get<int64_t>();
      // The root is counted for its text but has no parent to derive; i - 1 would also wrap around
      // for it.
      if (i == 0) continue;
      // In a flat document the root is the parent of the others, and in a chain it is the space
      // just before. A tree gives eight children to a parent: spaces 1 to 8 belong to 0, space 9
      // to (9 - 1) / 8 = 1 and space 17 to 2.
      const int parent = row.shape == "flat" ? 0 : row.shape == "chain" ? static_cast<int>(i) - 1
                                                                         : static_cast<int>(i - 1) / 8;
      // Fatal, so that a wrong shape stops at the first bad space and does not report thousands of
      // them.
      ASSERT_EQ(spaces[i]["parent"], parent) << "space " << i;
    }
    EXPECT_EQ(text, row.text_bytes);
  }
}

TEST_F(QmwTest, TheSameSettingsGiveTheSameBytes) {
  ASSERT_EQ(qmw({"generate", "--seed", "3", at("one.qmw")}).status, 0);
  ASSERT_EQ(qmw({"generate", "--seed", "3", at("two.qmw")}).status, 0);
  ASSERT_EQ(qmw({"generate", "--seed", "4", at("three.qmw")}).status, 0);
  const std::string one = read_file(at("one.qmw"));
  // Two missing files would both read as empty and compare equal below.
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(one, read_file(at("two.qmw")));
  EXPECT_NE(one, read_file(at("three.qmw")));
}

TEST_F(QmwTest, CheckPrintsTheAlertsOfTheLoadAndTellsThemApartByItsStatus) {
  // A generated document whose first link has a path name of 200 characters.
  ASSERT_EQ(qmw({"generate", at("links.qmw")}).status, 0);
  std::string damaged = read_file(at("links.qmw"));
  // Byte 60 of the header holds the offset of the links section as a 32-bit big-endian number.
  const uint32_t links_offset = load_u32_be(reinterpret_cast<const uint8_t*>(damaged.data()) + 60);
  // The section starts with the length byte of the first link's path name. Only this byte changes,
  // so the file keeps its size and the other sections stay whole.
  damaged[links_offset] = static_cast<char>(200);
  write_file(at("links.qmw"), damaged);
  // 300 bytes reach past offset 200, where the first section starts, so this file is not refused
  // merely for being short. The next one has a real beginning but ends inside the header.
  write_file(at("junk.qmw"), std::string(300, 'x'));
  write_file(at("short.qmw"), read_file(at("links.qmw")).substr(0, 105));
  write_file(at("caf\xC3\xA9.qmw"), std::string(300, 'x'));

  // The level is computed from the title and text, so the rows need not spell out the caption.
  const auto alert = [](const std::string& title, const std::string& text) {
    return line_of(alert_level_for(title, text), title, text);
  };
  struct Row {
    std::string file;
    int status;
    std::string out;
  };
  // Status 1 means that the document was loaded but raised alerts, and status 2 that it could not
  // be loaded.
  const std::vector<Row> rows = {
      {at("links.qmw"), 1,
       alert("Links", "Quillmarch was unable to read some links. The file may be damaged.")},
      {at("junk.qmw"), 2,
       alert("Loading", "The file <" + at("junk.qmw") + "> does not seem to be a Quillmarch document.")},
      {at("short.qmw"), 2,
       alert("Loading", "The file <" + at("short.qmw") + "> does not seem to be a Quillmarch document.")},
      {at("missing.qmw"), 2, alert("Open file", "Quillmarch was unable to open \"" + at("missing.qmw") + "\".")},
      // A file name is the file system's UTF-8, shown as itself.
      {at("caf\xC3\xA9.qmw"), 2,
       alert("Loading", "The file <" + at("caf\xC3\xA9.qmw") + "> does not seem to be a Quillmarch document.")},
      {at("gone-\xC3\xA9.qmw"), 2, alert("Open file", "Quillmarch was unable to open \"" + at("gone-\xC3\xA9.qmw") + "\".")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    // Texts read where the file has them, or copied as the desktop's Open copies them: the
    // same alerts either way.
    for (bool copy : {false, true}) {
      std::vector<std::string> arguments = {"check", row.file};
      if (copy) arguments.push_back("--copy-texts");
      const QmwRun run = qmw(arguments);
      EXPECT_EQ(run.status, row.status);
      EXPECT_EQ(run.out, row.out);
      // For check the alerts are the result, so they go to standard output. The info command sends
      // them to standard error.
      EXPECT_EQ(run.err, "");
    }
  }
}

TEST_F(QmwTest, ResaveWritesAFileThatLoadsToTheSameDocument) {
  // The title comes from the file name, so both copies must be called doc.qmw for their whole JSON
  // to be equal. Two directories make that possible.
  fs::create_directory(dir / "a");
  fs::create_directory(dir / "b");
  ASSERT_EQ(qmw({"generate", "--spaces", "120", "--links", "150", "--keywords", "20", "--text-bytes", "60000",
                 at("a/doc.qmw")})
                .status,
            0);
  const QmwRun resaved = qmw({"resave", at("a/doc.qmw"), at("b/doc.qmw")});
  EXPECT_EQ(resaved.status, 0) << resaved.err;
  EXPECT_EQ(resaved.out + resaved.err, "");
  EXPECT_EQ(info_json(at("a/doc.qmw")), info_json(at("b/doc.qmw")));

  // A damaged file is saved as the load left it: without the links it could not read.
  std::string damaged = read_file(at("a/doc.qmw"));
  damaged[load_u32_be(reinterpret_cast<const uint8_t*>(damaged.data()) + 60)] = static_cast<char>(200);
  write_file(at("a/damaged.qmw"), damaged);
  const QmwRun repaired = qmw({"resave", at("a/damaged.qmw"), at("b/repaired.qmw")});
  // Alerts during the load do not change the status of resave: the saving succeeded, so it is 0.
  EXPECT_EQ(repaired.status, 0);
  EXPECT_NE(repaired.out.find(": Links: Quillmarch was unable to read some links."), std::string::npos);
  const QmwRun checked = qmw({"check", at("b/repaired.qmw")});
  EXPECT_EQ(checked.status, 0) << checked.out;
  json before = info_json(at("a/doc.qmw"));
  json after = info_json(at("b/repaired.qmw"));
  // The damage is in the first link and none of the 150 is kept, not even those stored after it.
  EXPECT_EQ(after["links"], json::array());
  // Only the spaces are compared, because the titles differ with the file names and the links are
  // gone.
  EXPECT_EQ(after["spaces"], before["spaces"]);
}

// qmw takes every path as given; only the options file is found by replacing the extension.
TEST_F(QmwTest, PathsAreTakenAsGiven) {
  ASSERT_EQ(qmw({"generate", "--spaces", "5", "--links", "0", "--keywords", "0", at("with.dot.name")}).status, 0);
  ASSERT_EQ(qmw({"new", at("with.dot.qmw")}).status, 0);  // the file the extension rule would read
  ASSERT_EQ(qmw({"generate", "--spaces", "3", "--links", "0", "--keywords", "0", at("noext")}).status, 0);

  // Five spaces prove that the named file was read, since with.dot.qmw holds the root alone.
  EXPECT_EQ(info_json(at("with.dot.name"))["spaces"].size(), 5u);
  const QmwRun checked = qmw({"check", at("noext")});
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_EQ(qmw({"find", at("noext"), ""}).status, 0);

  const QmwRun resaved = qmw({"resave", at("with.dot.name"), at("copy.bak")});
  EXPECT_EQ(resaved.status, 0) << resaved.err;
  // The options file beside copy.bak takes its name with the extension replaced, while the
  // document itself keeps the extension it was given.
  EXPECT_TRUE(fs::exists(dir / "copy.sni"));
  EXPECT_FALSE(fs::exists(dir / "copy.qmw"));
  EXPECT_EQ(info_json(at("copy.bak"))["spaces"].size(), 5u);
}

TEST_F(QmwTest, MistakesInTheCommandLineAndUnwritableFilesExitWithTwo) {
  // The resave rows need a readable input, so that the missing or unwritable output is what fails.
  ASSERT_EQ(qmw({"new", at("present.qmw")}).status, 0);
  struct Row {
    std::vector<std::string> arguments;
    std::string message;  // a part of what qmw says on stderr
  };
  // Several rows sit just outside a limit. Spaces run from 1 to 32767, so 0 and 32768 are refused.
  // The text limit grows with the spaces: 2 spaces take 2 * 32767 = 65534 bytes, so 65535 is one
  // too many.
  const std::vector<Row> rows = {
      {{"frobnicate"}, "frobnicate"},
      {{"info"}, "FILE is required"},
      {{"resave", at("present.qmw")}, "OUT is required"},
      {{"generate", "--spaces", "0", at("out.qmw")}, "--spaces"},
      {{"generate", "--spaces", "32768", at("out.qmw")}, "--spaces"},
      {{"generate", "--links", "-1", at("out.qmw")}, "--links"},
      {{"generate", "--shape", "round", at("out.qmw")}, "--shape"},
      {{"generate", "--spaces", "2", "--text-bytes", "65535", at("out.qmw")},
       "The text size must be from 0 to 65534 bytes for 2 writing spaces"},
      {{"generate", "--spaces", "1", "--links", "1", at("out.qmw")}, "Links need a writing space besides the root."},
      {{"help", "frobnicate"}, "there is no command \"frobnicate\""},
      {{"new", at("no/such/directory/out.qmw")}, "could not write \"" + at("no/such/directory/out.qmw") + "\""},
      {{"generate", at("no/such/directory/out.qmw")}, "could not write"},
      {{"resave", at("present.qmw"), at("no/such/directory/out.qmw")}, "could not write"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.front() + " " + row.message);
    const QmwRun run = qmw(row.arguments);
    EXPECT_EQ(run.status, 2);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(run.err.rfind("qmw: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    // A refused command must not leave an output file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(dir / "out.qmw"));
  }
}

// A terminal argument is text from outside: what the display set cannot hold becomes "?", the
// command runs, and qmw says how many characters were replaced.
TEST_F(QmwTest, ArgumentsOutsideTheDisplaySetAreReplacedAndCounted) {
  ASSERT_EQ(qmw({"new", at("present.qmw")}).status, 0);
  // The count is of characters, not bytes: the last query is a three-byte and a four-byte sequence
  // and counts as 2. The messages also differ between singular and plural.
  const struct {
    std::string query;
    std::string err;
  } rows[] = {
      {"Untitled", ""},
      {"\xE4\xB8\xAD|Untitled", "qmw: 1 character of the query has no place in the character set; it became \"?\".\n"},
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80",
       "qmw: 2 characters of the query have no place in the character set; each became \"?\".\n"},
  };
  for (const auto& row : rows) {
    const QmwRun run = qmw({"find", "--titles", at("present.qmw"), row.query});
    // The status is 0 even for the last query, which is nothing but replaced characters.
    EXPECT_EQ(run.status, 0) << row.query;
    EXPECT_EQ(run.err, row.err) << row.query;
  }
}

TEST_F(QmwTest, VersionAndHelpGoToStandardOutput) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"version"}, std::vector<std::string>{"--version"}}) {
    const QmwRun run = qmw(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("qmw ", 0), 0u) << run.out;
  }
  // Running qmw without arguments prints the help and counts as success, not as a mistake in the
  // command line.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"help"}, std::vector<std::string>{"--help"}}) {
    const QmwRun run = qmw(arguments);
    EXPECT_EQ(run.status, 0);
    for (const char* command : {"new", "info", "check", "resave", "generate"}) {
      EXPECT_NE(run.out.find(command), std::string::npos) << command;
    }
  }
  EXPECT_NE(qmw({"help", "generate"}).out.find("--text-bytes"), std::string::npos);
}

TEST_F(QmwTest, TextIsShownAsUtf8ThroughTheDisplayCharacterSet) {
  struct Row {
    std::string display;
    std::string utf8;
  };
  // Pairs of Windows-1252 bytes and the UTF-8 expected for them. Bytes 0x80 to 0x9F need a table,
  // as 0x80 is U+20AC, while those from 0xA0 keep their number. The literal is split before
  // "double" because a hex escape takes in the hex digits that follow, and d is one.
  const std::vector<Row> rows = {
      {"caf\xE9 na\xEFve", "caf\u00E9 na\u00EFve"},
      {"\x80 \x85 \x89", "\u20AC \u2026 \u2030"},
      {"\x91single\x92 \x93" "double\x94", "\u2018single\u2019 \u201Cdouble\u201D"},
      {"\x8A\x8C\x8E\x9A\x9C\x9E\x9F", "\u0160\u0152\u017D\u0161\u0153\u017E\u0178"},
      {"\x96\x97\x99", "\u2013\u2014\u2122"},
      {"\x82\x83\x84\x86\x87\x88\x8B\x98\x9B", "\u201A\u0192\u201E\u2020\u2021\u02C6\u2039\u02DC\u203A"},
      {"\xA0\xA9\xBF\xC0\xF7\xFF", "\u00A0\u00A9\u00BF\u00C0\u00F7\u00FF"},
  };
  // The same string serves as title and as text, so the conversion of both is checked.
  save_built(at("chars.qmw"), [&rows](Document& document) {
    for (const Row& row : rows) set_text(document, child(document, row.display.c_str(), 0), row.display);
  });
  const json info = info_json(at("chars.qmw"));
  ASSERT_EQ(info["spaces"].size(), rows.size() + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(info["spaces"][i + 1]["title"], rows[i].utf8);
    EXPECT_EQ(info["spaces"][i + 1]["text"], rows[i].utf8);
  }
  const std::string text = qmw({"info", at("chars.qmw")}).out;
  // A child of the root is indented by two spaces, so the newlines on both sides pin the whole
  // line.
  for (const Row& row : rows) EXPECT_NE(text.find("\n  " + row.utf8 + "\n"), std::string::npos) << row.utf8;
}

// What qmw prints is made safe for a terminal: UTF-8 throughout, control characters (and the
// display set's undefined codes, which are C1 controls) shown as escapes; JSON keeps the exact
// title.
TEST_F(QmwTest, ControlCharactersAreShownAsEscapesAndJsonKeepsTheExactTitle) {
  // Holds an escape, a bell and 0x9D, which Windows-1252 leaves undefined, next to 0xE9, which is
  // a letter and must still be shown as one.
  const std::string title = "Esc\x1b]0;owned\x07 caf\xE9\x9D";
  const std::string shown = "Esc\\x1b]0;owned\\x07 caf\u00E9\\x9d";
  save_built(at("odd.qmw"),
             [&title](Document& document) { set_text(document, child(document, title.c_str(), 0), "cat"); });

  EXPECT_NE(qmw({"info", at("odd.qmw")}).out.find("\n  " + shown + "\n"), std::string::npos);
  EXPECT_EQ(qmw({"find", at("odd.qmw"), "cat"}).out, "1 " + shown + "\n");
  EXPECT_EQ(info_json(at("odd.qmw"))["spaces"][1]["title"], "Esc\u001b]0;owned\u0007 caf\u00E9\u009D");
  // With an empty script the reader shows the opening space and ends.
  write_file(at("script.txt"), "");
  const QmwRun read = qmw({"read", at("odd.qmw"), "--script", at("script.txt")});
  EXPECT_NE(read.out.find(shown), std::string::npos) << read.out;
  EXPECT_EQ(read.out.find('\x1b'), std::string::npos);

  // check prints its alerts (display-set text) the same way; the file name here is a raw
  // Windows-1252 byte and an escape sequence.
  const std::string missing = at("gone\x1b[2J\xE9.qmw");
  const QmwRun checked = qmw({"check", missing});
  EXPECT_EQ(checked.status, 2);
  const std::string text = "Quillmarch was unable to open \"" + at("gone\x1b[2J\xE9.qmw") + "\".";
  EXPECT_EQ(checked.out, std::string(alert_caption(alert_level_for("Open file", text))) +
                             ": Open file: Quillmarch was unable to open \"" + at("gone\\x1b[2J\u00E9.qmw") + "\".\n");
}

TEST_F(QmwTest, JsonGivesEveryFieldOfSpacesLinksAndKeywords) {
  save_built(at("fields.qmw"), [](Document& document) {
    // The three spaces get the indexes 1, 2 and 3 in this order; the expected values below use
    // them.
    const int16_t a = child(document, "A", 0);
    const int16_t b = child(document, "B", 0);
    const int16_t c = child(document, "C", a);
    set_text(document, a, "One two\rthree");
    // The anchor is given as start and end: 4 to 7 covers "two", and the JSON reports it as a
    // length of 7 - 4 = 3. The 9 is the arrival position.
    ASSERT_TRUE(make_link(document, a, b, "Walk", "yes | \"B\"", 4, 7, 9, Rect16{1, 2, 3, 4}));
    // A start of -1 means that the link has no anchor, and without a rectangle the JSON has null.
    ASSERT_TRUE(make_link(document, c, a, "", "", -1, 0, 0, std::nullopt));
    // The keyword is created with B and then assigned to A. The expected list keeps that order and
    // does not sort by index.
    const int16_t red = document.keywords.create("red", document.spaces.record_at(b).identity());
    document.keywords.assign(red, document.spaces.record_at(a).identity());
    document.keywords.create("quiet", document.spaces.record_at(b).identity());
  });
  const json info = info_json(at("fields.qmw"));
  const json& spaces = info["spaces"];
  ASSERT_EQ(spaces.size(), 4u);
  // The ids are taken from the output itself, so the test checks that links and keywords refer to
  // the right spaces without fixing the id values.
  const auto identity = [&spaces](int i) { return json{{"id", spaces[i]["id"]}, {"creator", "SYSTEM"}}; };

  EXPECT_EQ(spaces[0]["children"], json::array({1, 2}));
  EXPECT_EQ(spaces[1]["children"], json::array({3}));
  EXPECT_EQ(spaces[3]["parent"], 1);
  EXPECT_EQ(spaces[1]["text"], "One two\rthree");
  // 7 characters of "One two", the \r and 5 of "three" make 13.
  EXPECT_EQ(spaces[1]["text_length"], 13);
  // Map positions are 16.16 fixed point: 2.5 * 65536 = 163840, which is 0x28000.
  EXPECT_EQ(spaces[2]["map_x"], 0x28000);  // 2.5 map units right of its elder sibling
  EXPECT_EQ(spaces[2]["map_y"], 0);
  EXPECT_EQ(spaces[1]["keywords"], json::array({"red"}));
  EXPECT_EQ(spaces[2]["keywords"], json::array({"red", "quiet"}));
  EXPECT_EQ(spaces[3]["keywords"], json::array());

  const json links = json::array(
      {{{"index", 0},
        {"name", "Walk"},
        {"guard", "yes | \"B\""},
        {"source", identity(1)},
        {"destination", identity(2)},
        {"anchor_start", 4},
        {"anchor_length", 3},
        {"arrival", 9},
        {"hot_rect", json::array({1, 2, 3, 4})}},
       {{"index", 1},
        {"name", ""},
        {"guard", ""},
        {"source", identity(3)},
        {"destination", identity(1)},
        {"anchor_start", -1},
        {"anchor_length", 0},
        {"arrival", 0},
        {"hot_rect", nullptr}}});
  EXPECT_EQ(info["links"], links);
  const json keywords = json::array({{{"name", "red"}, {"spaces", json::array({identity(2), identity(1)})}},
                                     {{"name", "quiet"}, {"spaces", json::array({identity(2)})}}});
  EXPECT_EQ(info["keywords"], keywords);
}

TEST_F(QmwTest, InfoShowsTheCountsAndTheTreeOfTitles) {
  save_built(at("tree.qmw"), [](Document& document) {
    const int16_t a = child(document, "A", 0);
    child(document, "B", 0);
    child(document, "C", a);
    const int16_t lost = child(document, "Lost", a);
    document.spaces.unlink(lost);  // saved without a place in the tree: loaded, last in the root
    set_text(document, a, "12345");
    const int16_t k = document.keywords.create("red", document.spaces.record_at(a).identity());
    document.keywords.assign(k, document.spaces.record_at(lost).identity());
  });
  const QmwRun run = qmw({"info", at("tree.qmw")});
  EXPECT_EQ(run.status, 0);
  // Each offset is the one before plus its size: 200 + 8 = 208, 208 + 740 = 948, 948 + 96 = 1044
  // and 1044 + 54 = 1098. The 5 bytes of text take 8 in the file. Lost has a space record but no
  // structure record, hence 5 * 148 = 740 against 4 * 24 = 96.
  EXPECT_EQ(run.out, "File: " + at("tree.qmw") +
                         "\n"
                         "Version: 70\n"
                         "Header name: System\n"
                         "Text section: offset 200, 8 bytes\n"
                         "Spaces section: offset 208, 740 bytes\n"
                         "Structure section: offset 948, 96 bytes\n"
                         "Keywords section: offset 1044, 54 bytes\n"
                         "Links section: offset 1098, 0 bytes\n"
                         "Windows section: offset 1098, 0 bytes\n"
                         "Title: tree\n"
                         "Writing spaces: 5\n"
                         "Links: 0\n"
                         "Keywords: 1 (2 assignments)\n"
                         "Text: 5 bytes\n"
                         "\n"
                         "Tree:\n"
                         "tree\n"
                         "  A\n"
                         "    C\n"
                         "  B\n"
                         "  Lost\n");
  // The load's alerts go to stderr, apart from the information.
  EXPECT_NE(run.err.find(": Open: Quillmarch was unable to read part of the structure"), std::string::npos);
}

TEST_F(QmwTest, DeepTreesStopIndentingAndShowTheirDepth) {
  ASSERT_EQ(qmw({"generate", "--shape", "chain", "--spaces", "40", "--links", "0", "--keywords", "0",
                 "--text-bytes", "0", at("chain.qmw")})
                .status,
            0);
  const std::string out = qmw({"info", at("chain.qmw")}).out;
  std::vector<std::string> tree;
  // The 6 skips "Tree:" and its newline, so the first entry is the root and the position in the
  // list equals the depth in this chain.
  std::size_t start = out.find("Tree:\n") + 6;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    tree.push_back(out.substr(start, end - start));
  }
  // Fatal, because the lines below index up to 39.
  ASSERT_EQ(tree.size(), 40u);
  const auto leading = [](const std::string& line) { return line.find_first_not_of(' '); };
  // Two spaces per level give 64 at depth 32, the deepest level shown by indentation alone. From
  // depth 33 the indentation stays at 64 and the depth is written in brackets before the title.
  EXPECT_EQ(leading(tree[32]), 64u);
  EXPECT_EQ(tree[32].find('['), std::string::npos);
  EXPECT_EQ(leading(tree[33]), 64u);
  EXPECT_EQ(tree[33].substr(64, 5), "[33] ");
  EXPECT_EQ(tree[39].substr(64, 5), "[39] ");
}

}  // namespace
}  // namespace qm

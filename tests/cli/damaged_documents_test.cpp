// qmw over damaged documents and saves that cannot be completed: `check` must not call a
// damaged document sound, `resave` must keep what the load could read, and a save that
// writes less than the whole document and its options must not exit as a success.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>

#include "cli/command_session.h"
#include "support/document_bytes.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::DocumentFile;
using testing::FileBytes;
using testing::FileSpace;
using testing::link_record;

// The result of one run. The exit code is that of the shell, so a qmw killed by a signal shows as
// 128 plus the signal (139 for signal 11); -1 is left for a shell that did not exit normally.
struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A space is known by number and creator together, and the records, structure, keywords and links
// below must name the same pairs.
const SpaceIdentity kRoot{1000, Creator::from("SYSTEM")};
const SpaceIdentity kAlpha{1001, Creator::from("Ann")};
const SpaceIdentity kBeta{1002, Creator::from("Bob")};

// Root with Alpha and Beta, three keywords and three links.
DocumentFile small_document() {
  DocumentFile file;
  file.spaces = {FileSpace(testing::space_record(kRoot.id, "SYSTEM", "Root")),
                 FileSpace(testing::space_record(kAlpha.id, "Ann", "Alpha")),
                 FileSpace(testing::space_record(kBeta.id, "Bob", "Beta"))};
  // Parent and child by identity; the root is paired with itself, and the record of Alpha must
  // stay second because a damage row finds it by its offset.
  file.structure = {{kRoot, kRoot}, {kRoot, kAlpha}, {kRoot, kBeta}};
  // Place marks no space, so the expected count of 3 also covers an empty keyword.
  file.keywords = {{"Theme", {kAlpha, kBeta}}, {"Mood", {kAlpha}}, {"Place", {}}};
  file.links = {{"Go", link_record(kAlpha, kBeta), ""},
                {"Back", link_record(kBeta, kAlpha), "yes"},
                {"Home", link_record(kAlpha, kRoot), ""}};
  return file;
}

// Header field offsets.
constexpr std::size_t kSpaceCountAt = 10, kKeywordCountAt = 12, kLinksSizeAt = 64;

class DamagedDocumentsTest : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qmw_damaged_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string at(const std::string& name) const { return (dir / name).string(); }

  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
  }

  // qmw with these arguments, in the scratch directory, its output kept in files there.
  Ran qmw(const std::string& arguments) const {
    // The cd lets the tests use bare file names, and the && keeps the program from running
    // elsewhere when it fails. Each run overwrites both output files, so they are read back before
    // returning.
    const std::string command = "cd '" + dir.string() + "' && '" + QM_QMW_PATH + "' " + arguments +
                                " >'" + at("stdout.txt") + "' 2>'" + at("stderr.txt") + "'";
    const int raw = std::system(command.c_str());
    Ran ran;
    ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ran.out = read_file(at("stdout.txt"));
    ran.err = read_file(at("stderr.txt"));
    return ran;
  }

  json info(const std::string& file) const {
    const Ran ran = qmw("info --json '" + at(file) + "'");
    // EXPECT, since ASSERT cannot be used in a function that returns a value; the parse below does
    // not throw on bad output but gives a discarded value.
    EXPECT_EQ(ran.status, 0) << ran.err;
    return json::parse(ran.out, nullptr, false);
  }
};

// Each row damages a fresh copy of the small document. check has to print the alert and exit with
// 1, while resave prints the same alert, exits with 0 and leaves a file that check accepts. With
// the links size set to 0, for example, the copy keeps 3 spaces and 3 keywords and holds 0 links.
TEST_F(DamagedDocumentsTest, CheckFindsTheDamageAndResaveKeepsWhatCouldBeRead) {
  struct Row {
    std::string name;
    std::function<void(FileBytes&)> damage;
    std::string alert;  // the line check prints
    std::size_t spaces, keywords, links;  // what the resaved document holds
  };
  const Row rows[] = {
      {"space count 0 with 3 records", [](FileBytes& b) { b.put_s16_at(kSpaceCountAt, 0); },
       "Warning: Reading writing spaces: 3 writing spaces could be read, but the file counts only 0. "
       "The file may be damaged.",
       3, 3, 3},
      {"links section size 0 while 3 links are claimed", [](FileBytes& b) { b.put_u32_at(kLinksSizeAt, 0); },
       "Advice: Links: Only 0 of the 3 links could be read. The file may be damaged.", 3, 3, 0},
      {"keyword count 1 of 3", [](FileBytes& b) { b.put_s16_at(kKeywordCountAt, 1); },
       "Warning: Reading keywords: 3 keywords could be read, but the file counts only 1. The file may be damaged.",
       3, 3, 3},
      {"a space no structure record places",
       [](FileBytes& b) {
         // The creator of Alpha in its structure record, "Ann" made "Anm": spaces at 200, the
         // structure after three records; the second record's child creator at 16 + 2.
         b.bytes[200 + 3 * 148 + 24 + 16 + 3] = 'm';
       },
       "Advice: Open: Quillmarch was unable to read part of the structure", 3, 3, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FileBytes bytes{small_document().build()};
    row.damage(bytes);
    write("damaged.qmw", bytes.bytes);
    const Ran checked = qmw("check damaged.qmw");
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.out, row.alert + "\n");

    const Ran resaved = qmw("resave damaged.qmw resaved.qmw");
    EXPECT_EQ(resaved.status, 0) << resaved.err;
    EXPECT_EQ(resaved.out, row.alert + "\n");
    // Shows that the mismatch is not carried over into the copy, which the counts below could not
    // show alone.
    const Ran rechecked = qmw("check resaved.qmw");
    EXPECT_EQ(rechecked.status, 0) << rechecked.out;
    const json saved = info("resaved.qmw");
    EXPECT_EQ(saved["spaces"].size(), row.spaces);
    EXPECT_EQ(saved["keywords"].size(), row.keywords);
    EXPECT_EQ(saved["links"].size(), row.links);
  }
}

TEST_F(DamagedDocumentsTest, EveryCommandThatSavesFailsWhenTheOptionsFileCannotBeWritten) {
  write("story.qmw", small_document().build());
  write("chapter.txt", std::vector<uint8_t>{'O', 'n', 'c', 'e', '.', '\n'});
  write("tale.twee", std::vector<uint8_t>{':', ':', ' ', 'S', 't', 'a', 'r', 't', '\n', 'H', 'i', '\n'});
  struct Row {
    const char* command;
    const char* options_file;
  };
  // The options file takes the name of the document being written, with .sni: copy.qmw gives
  // copy.sni. The document written is the second name for the first two commands, the first for
  // import-twee.
  for (const Row& row : {Row{"resave story.qmw copy.qmw", "copy.sni"}, Row{"import chapter.txt story.qmw", "story.sni"},
                         Row{"import-twee tale.qmw tale.twee", "tale.sni"}}) {
    SCOPED_TRACE(row.command);
    // This stops even a root user, whom permission bits would not.
    fs::create_directory(dir / row.options_file);  // no file can take a directory's place
    const Ran ran = qmw(row.command);
    EXPECT_NE(ran.status, 0);
    EXPECT_NE(ran.out.find("Warning: Save: Quillmarch could not save the document options file. Your disk may be "
                           "full, write-protected, or damaged\n"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.err.find(std::string("qmw: could not write \"") + row.options_file + "\"\n"), std::string::npos)
        << ran.err;
  }
  EXPECT_EQ(qmw("check copy.qmw").status, 0) << "the document itself is written";
}

TEST_F(DamagedDocumentsTest, ASaveThatLeavesASpaceOutFails) {
  std::FILE* alerts = std::tmpfile();
  ASSERT_NE(alerts, nullptr);
  {
    // The session is given the stream, so the block ends it before fclose.
    CommandSession session(alerts);
    Document& document = session.document;
    document.make_new();
    // Gives the space a node and a record, but no call here gives it a place in the structure
    // under the root.
    const int16_t adrift = document.spaces.add_space(
        document.spaces.make_node(), document.spaces.make_space_record("Adrift", "SYSTEM", 0, Justification::Left));
    // Without a space really added, the failed save below would prove nothing.
    ASSERT_GE(adrift, 0);
    EXPECT_FALSE(session.save_as(at("story.qmw")));
  }
  std::fclose(alerts);
  // The failure is in the result, not in a missing file: the document file is written all the
  // same.
  EXPECT_TRUE(fs::exists(dir / "story.qmw"));
}

}  // namespace
}  // namespace qm

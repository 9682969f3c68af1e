// Replacing a file whole: the working file beside the target is named after it, takes its
// place only when complete, and a replacement that succeeds clears away the working files
// that killed replacements of the same target left behind.
#include "files/file_replacement.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace qm {
namespace {

namespace fs = std::filesystem;

// Sorted because directory iteration order is unspecified; lists compared with this result must be
// sorted the same way.
std::vector<std::string> directory_entries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test its own empty directory, so exact directory listings can be compared, and
// removes it with everything in it afterwards.
class FileReplacementTest : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string, and it
    // holds the real path only after the call.
    std::string pattern = (fs::temp_directory_path() / "qm_replacement_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Sets the modification time to now minus the age, so a negative age puts it in the future. The
  // stream's own scope closes the file first; a later write would replace the time set here.
  void make_file(const std::string& name, std::chrono::hours age) const {
    { std::ofstream(dir / name, std::ios::binary) << "left behind"; }
    fs::last_write_time(dir / name, fs::file_time_type::clock::now() - age);
  }
};

TEST_F(FileReplacementTest, TheWorkingFileIsNamedAfterItsTargetAndTakesItsPlaceWhole) {
  const fs::path target = dir / "Story.qmw";
  { std::ofstream(target, std::ios::binary) << "old"; }
  {
    PendingReplacement pending(target.string(), text_bytes("the new document"));
    ASSERT_EQ(pending.status(), FileReplacement::Done);
    // In the sorted list '.' comes before 'S', so entry 0 is the working file and entry 1 the
    // target. The size is asserted because entry 0 is then indexed.
    const std::vector<std::string> entries = directory_entries(dir);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(std::regex_match(entries[0], std::regex(R"(\.Story\.qmw\.[A-Za-z0-9]{6})"))) << entries[0];
    EXPECT_EQ(read_file(target), "old") << "the target is untouched until the working file takes its place";
    EXPECT_EQ(pending.commit(), FileReplacement::Done);
  }
  EXPECT_EQ(directory_entries(dir), std::vector<std::string>{"Story.qmw"});
  EXPECT_EQ(read_file(target), "the new document");

  // Not committed, the working file goes and the target stays.
  { PendingReplacement abandoned(target.string(), text_bytes("never")); }
  EXPECT_EQ(directory_entries(dir), std::vector<std::string>{"Story.qmw"});
  EXPECT_EQ(read_file(target), "the new document");
}

TEST_F(FileReplacementTest, ASuccessfulReplacementRemovesOlderWorkingFilesOfItsTargetOnly) {
  const std::chrono::hours old{1};
  for (const char* name : {".Story.qmw.AbC123", ".Story.qmw.zzzzzz"}) make_file(name, old);
  const std::vector<std::string> kept = {
      ".Other.qmw.AbC123",  // another target's
      ".Story.qmw.AbC12",   // not the pattern: five characters
      ".Story.qmw.AbC1234",
      ".Story.qmw.AbC-23",
      ".Story.qmwXAbC123",
      ".Story.sni.AbC123",  // the options file's, a target of its own
      "Story.qmw.AbC123",
      "QMWAbC123",
  };
  for (const std::string& name : kept) make_file(name, old);
  // Minus one hour of age gives a time one hour ahead, so the name matches the pattern but the
  // file must stay.
  make_file(".Story.qmw.NeW123", -old);  // younger than this replacement: another one under way
  // The name fits the pattern and the time is old, yet the entry must survive because it is a
  // directory.
  fs::create_directory(dir / ".Story.qmw.Dir123");
  fs::last_write_time(dir / ".Story.qmw.Dir123", fs::file_time_type::clock::now() - old);

  ASSERT_EQ(replace_file((dir / "Story.qmw").string(), text_bytes("new")), FileReplacement::Done);
  std::vector<std::string> expected = kept;
  expected.push_back(".Story.qmw.NeW123");
  expected.push_back(".Story.qmw.Dir123");
  expected.push_back("Story.qmw");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(directory_entries(dir), expected);
}

// Checks the name rule alone, without a file system: a dot, the target's file name, a dot, then
// exactly six letters or digits. Case counts, so ".story" does not belong to "Story".
TEST(WorkingFileNames, OnlyTheTargetsOwnPatternMatches) {
  struct Row {
    std::string name;
    bool matches;
  };
  const Row rows[] = {
      {".Story.qmw.AbC123", true}, {".Story.qmw.000000", true}, {".Story.qmw.AbC12", false},
      {".Story.qmw.AbC1234", false}, {".Story.qmw.AbC.23", false}, {".Story.qmw.", false},
      {"Story.qmw.AbC123", false}, {".story.qmw.AbC123", false}, {".Story.sni.AbC123", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(is_working_file_of("Story.qmw", row.name), row.matches);
  }
}

}  // namespace
}  // namespace qm

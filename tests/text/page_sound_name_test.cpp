// The file a page change plays, from the space's sound keywords.
#include "text/page_sound_name.h"

#include <gtest/gtest.h>

#include "page_change_fixture.h"

namespace qm {
namespace {

// Checks how a space's keywords become the name of a sound file. Each row builds its own document,
// gives the row's keywords to one space and compares the result. The default comes back when the
// space has no P: keyword, while an empty optional means that a P: keyword was found but gives no
// file to play.
TEST(PageSoundName, TheFirstSoundKeywordNamesTheFileElseTheDefault) {
  struct Row {
    const char* name;
    std::vector<std::string> keywords;
    std::optional<std::string> file;
  };
  const Row rows[] = {
      {"no keyword: the default", {}, "qmwlink.wav"},
      {"other keywords: the default", {"red", "dissolve", "p:lower"}, "qmwlink.wav"},
      {"a name without a full stop gets .wav", {"P:bell"}, "bell.wav"},
      {"the extension is replaced", {"P:bell.snd"}, "bell.wav"},
      {"only after the last full stop", {"P:a.b.c"}, "a.b.wav"},
      {"a long name is cut to eight characters", {"P:verylongname"}, "verylong.wav"},
      {"a long name with a full stop is not cut", {"P:verylongname.wav"}, "verylongname.wav"},
      {"the first in keyword order", {"P:first", "P:second"}, "first.wav"},
      {"a folder beside the document", {"P:snd\\bell"}, "snd/bell.wav"},
      {"stored characters as UTF-8", {"P:caf\x8E"}, "caf\xC3\xA9.wav"},
      {"nothing after P: names no file", {"P:"}, std::nullopt},
      {"a path out of the folder is silent", {"P:..\\secret.wav"}, std::nullopt},
      {"an absolute path is silent", {"P:/etc/bell"}, std::nullopt},
      {"a drive is silent", {"P:C:\\bell"}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::PageChangeDocument fixture;
    const int16_t space = fixture.space("Page");
    const int16_t other = fixture.space("Other");
    // Another space's sound keyword is added first, so the rows that expect the default also prove
    // that the lookup is limited to the space asked for.
    fixture.keyword("P:other", other);
    for (const std::string& keyword : row.keywords) fixture.keyword(keyword, space);
    EXPECT_EQ(page_sound_name(fixture.document, space), row.file);
  }
  testing::PageChangeDocument fixture;
  // A space number the document lacks counts as a space without keywords: it gives the default,
  // not an empty optional.
  EXPECT_EQ(page_sound_name(fixture.document, 999), "qmwlink.wav");
}

}  // namespace
}  // namespace qm

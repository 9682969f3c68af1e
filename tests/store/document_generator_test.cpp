/*
 * Generates documents from settings and checks them in three ways: against the settings, after a
 * trip through file bytes into a fresh document, and byte for byte against another run. Generated
 * builds the document under a chosen clock and keeps the outcome in made, which tests assert
 * before they look further. expect_sound then walks the spaces, their texts and styles, the links
 * and the keywords, while expect_loads_cleanly gives the written bytes to the loader. Settings
 * that cannot be met go a separate way: they must give a message and leave an existing document
 * untouched.
 */
#include "store/document_generator.h"

#include <gtest/gtest.h>

#include <set>

#include "files/document_reader.h"
#include "files/document_writer.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

// A generated document with its own services and preferences.
struct Generated {
  // Services and preferences stand before the document because members are initialised in
  // declaration order and the document's initialiser uses both.
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  bool made = false;

  explicit Generated(const GeneratorSettings& settings, uint32_t machine_clock = 3'900'000'000u) {
    // The clock is set before generating, so a generator that let the machine time into the
    // document would give different bytes for different machine_clock values.
    services.clock = machine_clock;
    made = generate_document(document, settings);
  }
  // A failed write becomes an empty vector. Two failures would therefore compare equal, which is
  // why a test comparing bytes first asserts that they are not empty.
  std::vector<uint8_t> bytes() { return document_file_bytes(document, {}, false).value_or(std::vector<uint8_t>{}); }
};

// text_bytes is the total for the whole document, not the share of each space: five spaces can
// take up to 5 * 32767 = 163835 bytes.
GeneratorSettings settings_of(GeneratorShape shape, int spaces, int links, int keywords, int64_t text_bytes,
                              uint64_t seed = 1) {
  GeneratorSettings settings;
  settings.shape = shape;
  settings.spaces = spaces;
  settings.links = links;
  settings.keywords = keywords;
  settings.text_bytes = text_bytes;
  settings.seed = seed;
  return settings;
}

int16_t expected_parent(GeneratorShape shape, int16_t index) {
  // The root is its own parent. It is handled first because the Chain rule would give it -1.
  if (index == 0) return 0;
  switch (shape) {
    case GeneratorShape::Flat: return 0;
    case GeneratorShape::Chain: return static_cast<int16_t>(index - 1);
    case GeneratorShape::Tree: break;
  }
  // Each parent takes eight children in index order: spaces 1 to 8 hang under 0, spaces 9 to 16
  // under 1, and space 17 under (17 - 1) / 8 = 2.
  return static_cast<int16_t>((index - 1) / 8);
}

// Everything a generated document promises, checked against the settings it was made from.
void expect_sound(Document& document, const GeneratorSettings& settings) {
  const SpaceStore& spaces = document.spaces;
  // A fatal assertion returns from this helper alone. The calling test carries on, but the walk
  // below is not made with a wrong count.
  ASSERT_EQ(spaces.count(), settings.spaces);
  EXPECT_EQ(document.links.count(), settings.links);
  EXPECT_EQ(document.keywords.count(), settings.keywords);
  EXPECT_EQ(spaces.check_invariants(), "");
  EXPECT_EQ(spaces.root_index(), 0);

  int64_t total_text = 0;
  // An int16_t index is wide enough even for the largest document: with 32767 spaces the loop ends
  // when i reaches 32767, the greatest value of the type.
  for (int16_t i = 0; i < spaces.count(); ++i) {
    const WritingSpace& record = spaces.record_at(i);
    SCOPED_TRACE("space " + std::to_string(i));
    EXPECT_EQ(spaces.node_at(i).parent, expected_parent(settings.shape, i));
    EXPECT_LE(spaces.node_at(i).child_count, settings.shape == GeneratorShape::Tree ? 8 : kMaxRecords);
    EXPECT_GE(record.text_length, 0);
    EXPECT_LE(record.text_length, kMaxTextLength);
    total_text += record.text_length;
    // An empty text must have the handle 0 for its styles, and there are no runs or pool sizes to
    // check for it.
    if (record.text_length == 0) {
      EXPECT_EQ(record.styles, 0u);
      continue;
    }
    ASSERT_EQ(document.pool.size(record.text), static_cast<uint32_t>(record.text_length));
    const std::span<const uint8_t> styles = document.pool.bytes(record.styles);
    const uint16_t runs = style_run_count(styles);
    ASSERT_GE(runs, 1);
    // The style block is a two-byte run count followed by the runs, with nothing after them.
    EXPECT_EQ(styles.size(), 2 + runs * kStyleRunSize);
    uint32_t previous_first = 0;
    for (int r = 0; r < runs; ++r) {
      const StyleRun run = read_style_run(styles, r, StyleRun{});
      // Runs start at 0, rise strictly and stay inside the text, so no run is empty. For a text of
      // 10 characters the starts 0, 4, 9 pass, while 0, 4, 4 and 0, 10 fail.
      if (r == 0) {
        EXPECT_EQ(run.first_character, 0u);
      } else {
        EXPECT_GT(run.first_character, previous_first);
      }
      EXPECT_LT(run.first_character, static_cast<uint32_t>(record.text_length));
      previous_first = run.first_character;
    }
  }
  EXPECT_EQ(total_text, settings.text_bytes);

  for (int16_t i = 0; i < document.links.count(); ++i) {
    SCOPED_TRACE("link " + std::to_string(i));
    LinkRecord link;
    std::string path, guard;
    ASSERT_EQ(document.links.read(i, &link, &path, &guard), LinkReadStatus::Done);
    const int16_t source = spaces.index_of(link.source());
    const int16_t destination = spaces.index_of(link.destination());
    // Above 0 rules out a negative index and the root as well, since links are made only between
    // the other spaces.
    ASSERT_GT(source, 0);
    ASSERT_GT(destination, 0);
    // A negative anchor_start marks a link without an anchor, which must report itself as Basic.
    // An anchor covers at least one character and may end exactly at the end of the source text.
    if (link.anchor_start >= 0) {
      EXPECT_GE(link.anchor_length, 1);
      EXPECT_LE(link.anchor_start + link.anchor_length, spaces.record_at(source).text_length);
    }
    // Arrival 0 needs its own case: when the destination has no text, its length is 0 and no
    // arrival could be below it.
    EXPECT_TRUE(link.arrival == 0 || link.arrival < spaces.record_at(destination).text_length);
    EXPECT_EQ(link.kind(), link.anchor_start >= 0 ? LinkKind::Text : LinkKind::Basic);
  }

  for (int16_t k = 0; k < document.keywords.count(); ++k) {
    const std::vector<SpaceIdentity> held = document.keywords.assignments(k);
    EXPECT_GE(held.size(), 1u);
    EXPECT_LE(held.size(), 40u);
    // The root at index 0 is accepted here, unlike for links. A document of one space with three
    // keywords has no other holder to offer.
    for (const SpaceIdentity& space : held) EXPECT_GE(spaces.index_of(space), 0);
  }
}

// The bytes load into a fresh document without a single alert and give the same counts.
void expect_loads_cleanly(const std::vector<uint8_t>& bytes, const GeneratorSettings& settings) {
  RecordingServices services;
  Preferences preferences;
  Document loaded(services, preferences);
  loaded.path = "generated.qmw";
  const LoadResult result = load_document_bytes(loaded, bytes);
  EXPECT_TRUE(result.loaded);
  // A load can succeed and still raise alerts, so the loaded flag alone would not show that the
  // bytes were accepted without complaint.
  EXPECT_EQ(services.alert_dump(), "");
  EXPECT_EQ(loaded.spaces.count(), settings.spaces);
  EXPECT_EQ(loaded.links.count(), settings.links);
  EXPECT_EQ(loaded.keywords.count(), settings.keywords);
  EXPECT_EQ(loaded.spaces.check_invariants(), "");
}

TEST(DocumentGeneratorTest, TheSameSeedGivesTheSameBytesWhateverTheMachineClock) {
  const GeneratorSettings settings;  // the defaults
  Generated first(settings, 3'900'000'000u);
  Generated second(settings, 3'500'000'123u);
  ASSERT_TRUE(first.made);
  ASSERT_TRUE(second.made);
  const std::vector<uint8_t> bytes = first.bytes();
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes, second.bytes());

  GeneratorSettings other_seed = settings;
  other_seed.seed = 2;
  // The third document takes the default clock, the same as the first, so a difference in bytes
  // can come only from the seed.
  Generated third(other_seed);
  EXPECT_NE(bytes, third.bytes());

  // Making it again in a document that already held something gives the same bytes too.
  ASSERT_TRUE(generate_document(third.document, settings));
  EXPECT_EQ(bytes, third.bytes());
}

TEST(DocumentGeneratorTest, MakesExactlyWhatIsAsked) {
  const std::vector<GeneratorSettings> rows = {
      GeneratorSettings{},
      settings_of(GeneratorShape::Tree, 1, 0, 3, 100),               // the root alone, with text and keywords
      settings_of(GeneratorShape::Tree, 2, 12, 1, 3),                // one space besides the root
      settings_of(GeneratorShape::Tree, 73, 40, 9, 0),               // no text at all: no anchors
      settings_of(GeneratorShape::Flat, 20, 5, 3, 7000, 9),
      settings_of(GeneratorShape::Chain, 30, 30, 30, 30 * 32767, 4), // every text at its limit
      settings_of(GeneratorShape::Chain, 5, 3, 2, 5 * 32767 - 1, 5), // all but one byte of the limit
  };
  for (const GeneratorSettings& settings : rows) {
    SCOPED_TRACE("spaces " + std::to_string(settings.spaces) + ", text " + std::to_string(settings.text_bytes));
    Generated generated(settings);
    ASSERT_TRUE(generated.made);
    EXPECT_EQ(generated.services.alert_dump(), "");
    expect_sound(generated.document, settings);
    expect_loads_cleanly(generated.bytes(), settings);
  }
}

TEST(DocumentGeneratorTest, HoldsTheVarietyThatTestsAndBenchmarksNeed) {
  Generated generated(GeneratorSettings{});
  ASSERT_TRUE(generated.made);
  Document& document = generated.document;

  // A set drops repeated paths, so its size counts different ones however many links share them.
  std::set<std::string> paths;
  int guarded = 0, unguarded = 0, anchored = 0, basic = 0;
  for (int16_t i = 0; i < document.links.count(); ++i) {
    LinkRecord link;
    std::string path, guard;
    document.links.read(i, &link, &path, &guard);
    paths.insert(path);
    (guard.empty() ? unguarded : guarded)++;
    (link.anchor_start >= 0 ? anchored : basic)++;
  }
  EXPECT_GE(paths.size(), 3u);
  EXPECT_GT(guarded, 0);
  EXPECT_GT(unguarded, 0);
  EXPECT_GT(anchored, 0);
  EXPECT_GT(basic, 0);

  bool coloured = false;
  for (int16_t i = 0; i < document.spaces.count(); ++i) {
    coloured = coloured || document.keywords.colour_of(document.spaces.record_at(i).identity()).has_value();
  }
  EXPECT_TRUE(coloured);

  uint8_t faces = 0;
  int several_runs = 0, empty_texts = 0, beyond_ascii = 0;
  for (int16_t i = 0; i < document.spaces.count(); ++i) {
    const WritingSpace& record = document.spaces.record_at(i);
    if (record.text_length == 0) {
      ++empty_texts;
      continue;
    }
    const std::span<const uint8_t> styles = document.pool.bytes(record.styles);
    const uint16_t runs = style_run_count(styles);
    several_runs += runs > 1;
    // The faces of all runs are merged into one mask. Bold and italic must each occur somewhere,
    // not necessarily in the same run, and other face bits are ignored in the check.
    for (int r = 0; r < runs; ++r) faces |= read_style_run(styles, r, StyleRun{}).face;
    // Bytes from 0x80 upwards lie outside ASCII; one of them anywhere in the document is enough.
    for (uint8_t c : document.pool.bytes(record.text)) beyond_ascii += c >= 0x80;
  }
  EXPECT_EQ(faces & (kFaceBold | kFaceItalic), kFaceBold | kFaceItalic);
  EXPECT_GT(several_runs, 0);
  EXPECT_GT(empty_texts, 0);
  EXPECT_GT(beyond_ascii, 0);
}

TEST(DocumentGeneratorTest, RefusesSettingsItCannotMakeAndLeavesTheDocumentAlone) {
  struct Row {
    GeneratorSettings settings;
    std::string problem;
  };
  // The counts are tried just outside each end of their range. The text limit depends on the
  // number of spaces: two allow 65534 bytes, so 65535 is refused.
  const std::vector<Row> rows = {
      {settings_of(GeneratorShape::Tree, 0, 0, 0, 0), "The number of writing spaces must be from 1 to 32767."},
      {settings_of(GeneratorShape::Tree, 32768, 0, 0, 0), "The number of writing spaces must be from 1 to 32767."},
      {settings_of(GeneratorShape::Tree, 10, -1, 0, 0), "The number of links must be from 0 to 32767."},
      {settings_of(GeneratorShape::Tree, 10, 32768, 0, 0), "The number of links must be from 0 to 32767."},
      {settings_of(GeneratorShape::Tree, 1, 1, 0, 0), "Links need a writing space besides the root."},
      {settings_of(GeneratorShape::Tree, 10, 0, 32768, 0), "The number of keywords must be from 0 to 32767."},
      {settings_of(GeneratorShape::Tree, 2, 0, 0, 2 * 32767 + 1),
       "The text size must be from 0 to 65534 bytes for 2 writing spaces (32767 bytes each)."},
      {settings_of(GeneratorShape::Tree, 2, 0, 0, -1),
       "The text size must be from 0 to 65534 bytes for 2 writing spaces (32767 bytes each)."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.problem);
    EXPECT_EQ(generator_settings_problem(row.settings), row.problem);
    RecordingServices services;
    Preferences preferences;
    Document document(services, preferences);
    document.make_new();
    // A named space makes this document differ from a new one, so clearing it before the settings
    // were checked would show in the dump.
    make_space(document, "Kept", {PlaceKind::LastChild, 0});
    const std::string before = document.spaces.dump();
    EXPECT_FALSE(generate_document(document, row.settings));
    EXPECT_EQ(document.spaces.dump(), before);
    // Proves that the space was really made; otherwise the comparison before and after would say
    // little.
    EXPECT_NE(before.find("Kept"), std::string::npos);
  }
}

TEST(DocumentGeneratorTest, ReachesTheLimitsOfTheFormat) {
  // Each shape is stretched in its own direction: Flat puts every other space directly under the
  // root, and Chain nests them one below another, which would strain code that recurses once per
  // level. Only the Tree row also asks for the greatest number of links.
  const std::vector<GeneratorSettings> rows = {
      settings_of(GeneratorShape::Tree, kMaxRecords, kMaxLinks, 1000, 20'000'000),
      settings_of(GeneratorShape::Flat, kMaxRecords, 100, 10, 100000),
      settings_of(GeneratorShape::Chain, kMaxRecords, 100, 10, 100'000),
  };
  for (const GeneratorSettings& settings : rows) {
    SCOPED_TRACE("shape " + std::to_string(static_cast<int>(settings.shape)));
    Generated generated(settings);
    ASSERT_TRUE(generated.made);
    EXPECT_EQ(generated.services.alert_dump(), "");
    expect_sound(generated.document, settings);
    expect_loads_cleanly(generated.bytes(), settings);
  }
}

}  // namespace
}  // namespace qm

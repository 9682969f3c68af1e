// The sample document ./run.sh opens, as the build made it from resources/sample/tour.txt: it
// loads without an alert and shows what the tour promises (a dozen spaces and more, text links,
// a guard field, a path, ">next", a picture, a page effect and a sound, colours, a map laid
// out by hand), and its saved reading holds the margin note the tour sends the reader to find.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <set>

#include "files/document_reader.h"
#include "navigation/reading_file.h"
#include "store/text_storage.h"
#include "support/recording_services.h"
#include "text/bitmap.h"

namespace qm::testing {
namespace {

std::string sample_path(const char* name) {
  return QDir(QStringLiteral(QM_GRAB_DIR "/../sample")).absoluteFilePath(QString::fromUtf8(name)).toStdString();
}

TEST(SampleDocument, HoldsEveryPartOfTheTourAndItsReadingHoldsTheNote) {
  const std::string path = sample_path("Quillmarch Tour.qmw");
  if (!QFileInfo::exists(QString::fromStdString(path))) GTEST_SKIP() << "the sample is not built: " << path;
  RecordingServices services;
  Preferences preferences;
  Document document(services, preferences);
  const LoadResult loaded = open_document_file(document, path, LoadSettings{});
  ASSERT_TRUE(loaded.loaded);
  EXPECT_EQ(services.alert_dump(), "");
  EXPECT_GE(document.spaces.count(), 13);
  EXPECT_EQ(document.spaces.title_of(document.spaces.cover_index()), "Welcome");

  int text_links = 0, guards = 0, on_path = 0, pictures = 0;
  for (int16_t i = 0; i < document.links.count(); ++i) {
    LinkRecord record;
    std::string link_path, guard;
    document.links.read(i, &record, &link_path, &guard);
    if (record.anchor_start >= 0) ++text_links;
    if (!guard.empty()) ++guards;
    if (link_path == "tour") ++on_path;
  }
  std::set<std::pair<int32_t, int32_t>> positions;
  int with_next = 0, with_effect = 0, with_sound = 0;
  std::set<int> colours;
  for (int16_t i = 0; i < document.spaces.count(); ++i) {
    const WritingSpace& record = document.spaces.record_at(i);
    const SpaceIdentity identity = record.identity();
    TextPaneState pane;
    ASSERT_TRUE(show_in_text_window(document.pool, record, document.text_defaults(), pane, services));
    for (const std::vector<uint8_t>& data : pane.picture_data) {
      if (decode_bitmap(data)) ++pictures;
    }
    if (document.keywords.has_next(identity)) ++with_next;
    if (document.keywords.effect_of(identity)) ++with_effect;
    if (document.keywords.sound_of(identity)) ++with_sound;
    if (auto colour = document.keywords.colour_of(identity)) colours.insert(*colour);
    if (!document.spaces.is_root(i)) positions.insert({record.map_x, record.map_y});
  }
  EXPECT_GE(text_links, 2);
  EXPECT_GE(guards, 2);
  EXPECT_GE(on_path, 12);
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(with_next, 1);
  EXPECT_GE(with_effect, 2);
  EXPECT_EQ(with_sound, 1);
  EXPECT_GE(colours.size(), 5u);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(sample_path("chime.wav"))));
  // Every space but the root has a place of its own on its map (the lessons on their own).
  EXPECT_GE(positions.size(), static_cast<std::size_t>(document.spaces.count() - 3));

  Reading reading;
  reading.start(services);
  const ReadingOpened opened = open_reading(reading, reading_document(document, loaded.file_time),
                                            sample_path("Quillmarch Tour.rdg"), services);
  EXPECT_TRUE(opened.replaced);
  EXPECT_EQ(services.alert_dump(), "");
  const MarginNote* note = reading.notes.note_of(document.spaces.record_at(document.spaces.cover_index()).identity());
  ASSERT_NE(note, nullptr);
  EXPECT_NE(note->text.find("You found the margin note"), std::string::npos);
}

}  // namespace
}  // namespace qm::testing

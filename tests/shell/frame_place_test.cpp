// The frame's remembered place: brought onto the screens there are, written beside the
// preferences (in the test's own directory) when the frame closes and restored at the next
// start, maximised state included; the first start and a damaged file keep the first size.
#include "shell/frame_place.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "shell_fixture.h"

namespace qm::testing {
namespace {

TEST(FramePlace, ARememberedPlaceIsBroughtOntoAScreenThatExists) {
  // Two screens side by side: the second begins at x 1920, where the first ends, and is 16 pixels
  // less high.
  const std::vector<QRect> two = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
  struct Row {
    const char* name;
    QRect remembered;
    std::vector<QRect> screens;
    QRect placed;
  };
  // The place goes to the screen it overlaps most and is then moved inside it. From x 1800, a
  // width of 900 leaves 120 pixels on the first screen and 780 on the second, so x becomes 1920. A
  // place touching no screen goes to the first: 4000 becomes 1920 - 900 = 1020. Past the bottom, y
  // becomes 1040 - 480 = 560. A size is cut only when it exceeds the screen, and with no screens
  // the place is returned unchanged.
  const Row rows[] = {
      {"wholly on the primary", QRect(100, 80, 900, 600), two, QRect(100, 80, 900, 600)},
      {"mostly on the second", QRect(1800, 100, 900, 600), two, QRect(1920, 100, 900, 600)},
      {"on a screen that is gone", QRect(4000, 300, 900, 600), two, QRect(1020, 300, 900, 600)},
      {"above and left of every screen", QRect(-2000, -900, 700, 480), two, QRect(0, 0, 700, 480)},
      {"larger than its screen", QRect(1900, 0, 2000, 1500), {QRect(1920, 0, 1280, 1024)}, QRect(1920, 0, 1280, 1024)},
      {"past the bottom", QRect(50, 800, 700, 480), two, QRect(50, 560, 700, 480)},
      {"no screens at all", QRect(4000, 300, 900, 600), {}, QRect(4000, 300, 900, 600)},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(place_on_screens(row.remembered, row.screens), row.placed) << row.name;
  }
}

TEST(FramePlace, WrittenAndReadBackAndADamagedFileHoldsNoPlace) {
  QTemporaryDir directory;
  // The config directory does not exist yet, so the write below also has to create it.
  const QString path = frame_place_path(directory.filePath("config/qmw.ini").toStdString());
  EXPECT_EQ(path, directory.filePath("config/qmwframe.ini"));
  EXPECT_EQ(read_frame_place(path), std::nullopt);  // the first start
  // The negative x must survive the round trip: fitting to the screens is done when the frame is
  // placed, not when the file is written or read.
  const FramePlace place{QRect(-30, 40, 1200, 800), true};
  ASSERT_TRUE(write_frame_place(path, place));
  EXPECT_EQ(read_frame_place(path), place);

  // Among these are an empty file, missing keys, a height that is no number, a width of 0 and a
  // height beyond the accepted range. One bad value makes the whole place void; the good ones are
  // not used on their own.
  for (const char* text : {"", "[frame]\nx=1\ny=2\nwidth=800\n", "[frame]\nx=1\ny=2\nwidth=800\nheight=six\nmaximised=0\n",
                           "[frame]\nx=1\ny=2\nwidth=0\nheight=600\nmaximised=0\n",
                           "[frame]\nx=1\ny=2\nwidth=800\nheight=99999\nmaximised=0\n",
                           "\xff\xfe\x00garbage"}) {
    SCOPED_TRACE(text);
    QFile file(path);
    // Truncating keeps the tail of a longer earlier text from remaining behind a shorter one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    EXPECT_EQ(read_frame_place(path), std::nullopt);
  }
}

// Three frames in turn share one preferences path, each placed from what the one before wrote when
// it closed.
TEST(FramePlace, TheFrameTakesItsFirstSizeThenThePlaceItClosedIn) {
  const std::vector<QRect> screens = {QRect(0, 0, 1600, 900)};
  QRect closed_at;
  std::string preferences_path;
  QString place_file;
  {
    ShellTest t;
    preferences_path = t.frame.preferences_path;
    place_file = frame_place_path(preferences_path);
    // The result tells whether the frame is to be shown maximised. Nothing has been remembered
    // yet, so it is false and the first size applies.
    EXPECT_FALSE(place_frame(t.frame, screens));
    EXPECT_EQ(t.frame.size(), QSize(700, 480));
    EXPECT_FALSE(place_frame(t.frame, {QRect(0, 0, 640, 480)}));
    // The first size is limited to the screen as well: 700 is cut to 640, while the height of 480
    // just fits.
    EXPECT_EQ(t.frame.size(), QSize(640, 480));

    // Has to be called before close, since closing is what writes the file.
    keep_frame_place(t.frame);
    t.frame.show();
    t.frame.setGeometry(QRect(120, 90, 1000, 700));
    // Read back from the frame, so the comparison uses the geometry the window really has.
    closed_at = t.frame.geometry();
    ASSERT_TRUE(t.frame.close());
    EXPECT_EQ(read_frame_place(place_file), (FramePlace{closed_at, false}));

    // The next start.
    QuillmarchMDIFrame next(t.services, t.document, t.reading);
    // The place file is found through this path, so it must be set before place_frame is called.
    next.preferences_path = preferences_path;
    EXPECT_FALSE(place_frame(next, screens));
    EXPECT_EQ(next.geometry(), closed_at);

    // Closed maximised: the normal place is kept, and the next start shows it maximised.
    keep_frame_place(next);
    next.showMaximized();
    ASSERT_TRUE(next.close());
    const std::optional<FramePlace> kept = read_frame_place(place_file);
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->maximised);
    QuillmarchMDIFrame third(t.services, t.document, t.reading);
    third.preferences_path = preferences_path;
    EXPECT_TRUE(place_frame(third, screens));
    // Only the size is compared; the position of the third frame is not checked here.
    EXPECT_EQ(third.geometry().size(), kept->geometry.size());
  }
}

}  // namespace
}  // namespace qm::testing

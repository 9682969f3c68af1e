// The History box as a reader uses it: the lines it lists, the last one selected, its buttons
// grayed on an empty history, and what each button and a double click answer.
#include "navigation/ui/history_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QTest>

#include "store/structure_edits.h"
#include "support/qt_application.h"
#include "support/recording_services.h"

namespace qm {
namespace {

struct HistoryBoxTest : ::testing::Test {
  void SetUp() override {
    testing::qt_application();
    document.make_new();
    reading.start(services);
    for (const char* title : {"Quay", "Harbour", "Tower"}) {
      const int16_t space = make_space(document, title, {PlaceKind::LastChild, 0});
      reading.history.add_visit(document.spaces, document.spaces.record_at(space), ++services.clock);
    }
  }
  testing::RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  Reading reading;
};

TEST_F(HistoryBoxTest, ListsTheEntriesThatExistAndAnswersWithTheEntrysIndex) {
  // Harbour is deleted: its line is left out, and Tower's line still carries entry 2.
  ASSERT_TRUE(delete_space(document, 2, true).done);
  const LinkFollowing following(document, reading);
  struct Row {
    const char* name;
    int row;         // selected before the button, -1: as the box opened
    int button;      // -1: a double click on the selected line
    HistoryBoxResult result;
  };
  const Row rows[] = {
      {"visit the last line", -1, kHistoryVisitButton, {HistoryChoice::Visit, 2}},
      {"rewind to the first", 0, kHistoryRewindButton, {HistoryChoice::Rewind, 0}},
      {"a double click rewinds", 1, -1, {HistoryChoice::Rewind, 2}},
      {"clear", 0, kHistoryClearButton, {HistoryChoice::Clear, -1}},
      {"cancel", 0, kHistoryCancelButton, {HistoryChoice::Cancel, -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HistoryBox box(nullptr, following.history_rows());
    EXPECT_EQ(box.windowTitle(), "History");
    ASSERT_EQ(box.list()->count(), 2);
    EXPECT_EQ(box.list()->item(0)->text(), "Quay");
    EXPECT_EQ(box.list()->item(1)->text(), "Tower");
    EXPECT_EQ(box.list()->currentRow(), 1);
    if (row.row >= 0) box.list()->setCurrentRow(row.row);
    if (row.button < 0) {
      Q_EMIT box.list()->itemDoubleClicked(box.list()->currentItem());
    } else {
      QTest::mouseClick(box.button(row.button), Qt::LeftButton);
    }
    EXPECT_EQ(box.result_choice(), row.result);
    EXPECT_FALSE(box.isVisible());
  }
}

TEST_F(HistoryBoxTest, AnEmptyHistoryGraysEveryButtonButCancel) {
  reading.history.set_count(0);
  HistoryBox box(nullptr, LinkFollowing(document, reading).history_rows());
  EXPECT_EQ(box.list()->count(), 0);
  for (int button : {kHistoryRewindButton, kHistoryVisitButton, kHistoryClearButton}) {
    EXPECT_FALSE(box.button(button)->isEnabled()) << button;
  }
  EXPECT_TRUE(box.button(kHistoryCancelButton)->isEnabled());
  EXPECT_EQ(box.button(kHistoryRewindButton)->text(), "<< Rewind");
}

}  // namespace
}  // namespace qm

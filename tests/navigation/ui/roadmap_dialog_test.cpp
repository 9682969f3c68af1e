// The roadmap as a reader walks it: the two lists with their path names, a double click
// moving the centre (never to the root, which a document made elsewhere may link to), the
// centre kept by identity while indexes shift, "Locate", and the preview's box and arrows.
#include "navigation/ui/roadmap_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include "navigation/reading_fixture.h"
#include "support/qt_application.h"
#include "views/ui/box_drawing.h"

namespace qm::testing {
namespace {

class RoadmapDialogTest : public ReadingFixture {
 protected:
  void SetUp() override {
    qt_application();
    ReadingFixture::SetUp();
    for (const char* title : {"Early", "P", "Q", "R", "S", "Alone"}) space(title);
    give_text("Q", "The crossing of every way.");
    link("P", "Q", "", -1, 0, "tour");
    link("R", "Q", "", -1, 0, "");
    link("Q", "S", "", -1, 0, "tour");
    // A link from S to the root, as a document written elsewhere may hold.
    LinkRecord to_root;
    const WritingSpace& s = document.spaces.record_at(index_of("S"));
    const WritingSpace& top = document.spaces.record_at(root());
    to_root.source_id = s.id;
    to_root.source_creator = s.creator;
    to_root.destination_id = top.id;
    to_root.destination_creator = top.creator;
    ASSERT_TRUE(document.links.append(to_root, "", "up"));
  }
  static std::string items(const QListWidget* list) {
    std::string out;
    for (int row = 0; row < list->count(); ++row) out += (out.empty() ? "" : ", ") + list->item(row)->text().toStdString();
    return out;
  }
  static void double_click(QListWidget* list, int row) {
    QApplication::processEvents();  // the lists are laid out
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
};

TEST_F(RoadmapDialogTest, DoubleClicksWalkFromCentreToCentreButNeverToTheRoot) {
  RoadmapDialog dialog(nullptr, document, index_of("Q"));
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Roadmap");
  EXPECT_EQ(items(dialog.left_list()), "P (tour), R");
  EXPECT_EQ(items(dialog.right_list()), "S (tour)");
  save_grab(dialog, "roadmap_dialog");

  double_click(dialog.right_list(), 0);
  EXPECT_EQ(title(dialog.centre()), "S");
  EXPECT_EQ(items(dialog.left_list()), "Q (tour)");
  EXPECT_EQ(items(dialog.right_list()), "Untitled (up)");
  double_click(dialog.right_list(), 0);  // the root
  EXPECT_EQ(title(dialog.centre()), "S");
  EXPECT_EQ(items(dialog.left_list()), "Q (tour)");

  // Indexes shift under the dialog; the centre is still S and walking on still works.
  ASSERT_TRUE(delete_space(document, index_of("Early"), false).done);
  EXPECT_EQ(title(dialog.centre()), "S");
  double_click(dialog.left_list(), 0);
  EXPECT_EQ(title(dialog.centre()), "Q");
  QTest::mouseClick(dialog.button(kRoadmapLocate), Qt::LeftButton);
  EXPECT_TRUE(dialog.locate_chosen());
  EXPECT_EQ(title(dialog.centre()), "Q");
}

TEST_F(RoadmapDialogTest, ASpaceWithoutLinksShowsItsBoxBetweenTwoEmptyLists) {
  RoadmapDialog dialog(nullptr, document, index_of("Alone"));
  dialog.show();
  EXPECT_EQ(dialog.left_list()->count(), 0);
  EXPECT_EQ(dialog.right_list()->count(), 0);
  EXPECT_EQ(run_roadmap(nullptr, document, root()), -1);  // refused without a dialog
}

TEST_F(RoadmapDialogTest, ThePreviewDrawsTheBoxWithArrowsThatStopShort) {
  PreviewClass preview(document, nullptr);
  preview.resize(320, 140);
  preview.set_space(index_of("Q"));
  const QImage image = preview.grab().toImage();
  save_grab(preview, "roadmap_preview");
  const QRect box = preview.box_rect();
  EXPECT_EQ(box.size(), QSize(PreviewClass::kBoxWidth, PreviewClass::kBoxHeight));
  EXPECT_EQ(box.center().x(), preview.rect().center().x());
  const int middle = box.top() + box.height() / 2;
  const QColor link = qcolour_of_role(document, ColourRole::Link);
  const QColor ground = image.pixelColor(2, 2);
  struct Probe {
    int x;
    bool on_arrow;
  };
  const int right = box.left() + box.width();
  const Probe probes[] = {
      {1, true},                                    // the arrow starts at the left edge
      {box.left() - PreviewClass::kArrowGap - 1, true},   // its head's tip
      {box.left() - PreviewClass::kArrowGap + 2, false},  // the gap before the box
      {right + 1, true},                            // the other leaves the box
      {preview.width() - PreviewClass::kArrowGap - 1, true},
      {preview.width() - PreviewClass::kArrowGap + 2, false},
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(image.pixelColor(probe.x, middle), probe.on_arrow ? link : ground) << probe.x;
  }
  // The head is wider than the shaft: above the middle only near the tip.
  EXPECT_EQ(image.pixelColor(box.left() - PreviewClass::kArrowGap - 4, middle - 2), link);
  EXPECT_EQ(image.pixelColor(box.left() - PreviewClass::kArrowGap - 30, middle - 2), ground);
}

}  // namespace
}  // namespace qm::testing

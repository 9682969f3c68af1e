// MAPBAR at the font the desktop gives it: every control with words shows them whole, the
// controls keep their order left to right without overlapping, and the bar is wide enough.
#include "views/ui/map_view_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <functional>

namespace qm {
namespace {

TEST_F(MapViewTest, TheBarShowsEveryLabelWholeInItsOrder) {
  MapFrameClass* frame = open_map(root());
  ASSERT_NE(frame, nullptr);
  MapBar* bar = frame->bar();
  struct Row {
    int id;
    QString words;
  };
  for (const Row& row : {Row{425, "Show links"}, Row{224, "Show text"}, Row{226, "Scale"}, Row{402, "Normal"}}) {
    SCOPED_TRACE(row.id);
    QWidget* control = bar->control(row.id);
    ASSERT_NE(control, nullptr);
    EXPECT_GE(control->width(), control->sizeHint().width());
    EXPECT_GE(control->height(), std::min(control->sizeHint().height(), bar->height()));
    // The words themselves fit beside whatever the control draws before them.
    const int words = control->fontMetrics().horizontalAdvance(row.words);
    EXPECT_GT(control->width(), words);
  }
  EXPECT_EQ(bar->scale_list()->currentText(), QStringLiteral("Normal"));

  // Left to right as the bar's places give them, none over its neighbour, all inside the bar.
  const std::vector<int> order = {502, 422, 425, 224, 226, 402, 303, 302, 220, 501, 238};
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    QWidget* control = bar->control(order[i]);
    ASSERT_NE(control, nullptr);
    EXPECT_LE(control->geometry().right(), bar->sizeHint().width());
    EXPECT_GE(control->y(), 0);
    if (i + 1 < order.size()) {
      EXPECT_LT(control->geometry().right(), bar->control(order[i + 1])->x());
    }
  }
  // The pane starts below the bar, which spans the frame.
  EXPECT_EQ(bar->width(), frame->width());
  EXPECT_GE(frame->pane()->y(), bar->sizeHint().height());
  testing::save_grab(*bar, QStringLiteral("map_bar"));
}

TEST_F(MapViewTest, TheBarsControlsReachThePane) {
  int16_t shore = placed("Shore", root(), -12, 0);
  int16_t cove = placed("Cove", shore, 0, 0);
  int16_t tower = placed("Tower", root(), 60, 30);
  placed("Far", root(), 140, 80);  // lets the scroll range centre Tower
  ASSERT_TRUE(make_link(document, shore, tower, "", "", -1, 0, 0, std::nullopt));
  MapFrameClass* frame = open_map(cove);
  ASSERT_NE(frame, nullptr);
  MapBar* bar = frame->bar();
  MapClass* pane = frame->pane();
  auto press = [bar](int id) { QTest::mouseClick(bar->control(id), Qt::LeftButton); };
  struct Step {
    const char* name;
    std::function<void()> act;
    std::function<void()> check;
  };
  const std::vector<Step> steps = {
      {"broaden focus (502)", [&] { press(502); },
       [&] {
         EXPECT_EQ(frame->focus(), root());
         EXPECT_EQ(frame->selected(), shore);
       }},
      {"show links off (425)", [&] { press(425); },
       [&] {
         EXPECT_FALSE(bar->show_links()->isChecked());
         EXPECT_TRUE(pane->link_cache().links().empty());
       }},
      {"show links on (425)", [&] { press(425); }, [&] { EXPECT_EQ(pane->link_cache().links().size(), 1u); }},
      {"scale 200% (402)",
       [&] {
         bar->scale_list()->setCurrentIndex(7);
         emit bar->scale_list()->activated(7);
       },
       [&] {
         EXPECT_EQ(frame->scale_value(), 96);
         EXPECT_EQ(pane->box_rect(shore).width(), 2 * (96 * 7 / 8));
       }},
      {"locate (422)",
       [&] {
         frame->set_selected(tower);
         pane->horizontalScrollBar()->setValue(pane->horizontalScrollBar()->minimum());
         pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->minimum());
         press(422);
       },
       [&] {
         const QPoint centre = pane->box_rect(tower).center() - pane->scroll_position();
         const QPoint middle = pane->viewport()->rect().center();
         EXPECT_LE(std::abs(centre.x() - middle.x()), 2);
         EXPECT_LE(std::abs(centre.y() - middle.y()), 2);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    step.check();
  }
  // The pointer over a control shows its help text in the status bar.
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(bar->control(402), &enter);
  EXPECT_EQ(host->status, QStringLiteral("Change the scale of this view"));
  testing::save_grab(*frame, QStringLiteral("map_bar_at_200"));
}

}  // namespace
}  // namespace qm

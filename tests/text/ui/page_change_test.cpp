// Page changes played over a pane offscreen: every effect ends showing exactly the new page,
// its first step is on screen at once, finishing or any input jumps to the end, and a pane
// that goes away mid-effect takes the effect with it. Pictures of effects under way are saved
// under the grab folder.
#include "store/keywords.h"  // before Qt: the engine keeps its names clear of Qt's macros
#include "text/ui/page_change.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <memory>

#include "support/qt_application.h"

namespace qm {
namespace {

constexpr int kW = 200;  // W / 8 = 25
constexpr int kH = 120;  // H / 8 = 15

std::string effect_name(int effect) { return std::string(kEffectKeywords[static_cast<std::size_t>(effect)]); }

// Every pixel of both pages says where it is and which page it belongs to.
QRgb old_pixel(int x, int y) { return qRgb(x, y, 0); }
QRgb new_pixel(int x, int y) { return qRgb(x, y, 200); }
QImage page(QRgb (*pixel)(int, int)) {
  QImage image(kW, kH, QImage::Format_RGB32);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) image.setPixel(x, y, pixel(x, y));
  }
  return image;
}

// A pane that paints one colour and counts the input that reaches it.
class Pane : public QWidget {
 public:
  int keys = 0;
  int clicks = 0;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::magenta); }
  void keyPressEvent(QKeyEvent*) override { ++keys; }
  void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

class PageChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::qt_application();
    pane = std::make_unique<Pane>();
    pane->resize(kW, kH);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
  }
  QImage shown() const { return pane->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // Plays the effect; when it is over, `at_end` holds what the pane showed and `done` counts.
  void play(int effect) {
    play_page_change(animator, pane.get(), before, after, effect, [this] {
      ++done;
      at_end = shown();
    });
  }
  bool overlay_gone() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return pane->findChildren<QWidget*>().isEmpty();
  }

  Animator animator;
  std::unique_ptr<Pane> pane;
  QImage before = page(old_pixel);
  QImage after = page(new_pixel);
  int done = 0;
  QImage at_end;
};

TEST_F(PageChangeTest, EveryEffectEndsShowingExactlyTheNewPage) {
  for (int effect = 1; effect < kPageEffectCount; ++effect) {
    SCOPED_TRACE(effect_name(effect));
    done = 0;
    play(effect);
    EXPECT_TRUE(animator.running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done > 0; }, 5000));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(at_end, after);
    EXPECT_FALSE(animator.running());
    EXPECT_TRUE(overlay_gone());
  }
}

TEST_F(PageChangeTest, NoEffectAHiddenPaneOrNoNewPageEndAtOnce) {
  play(0);
  EXPECT_EQ(done, 1);
  play(42);
  EXPECT_EQ(done, 2);
  play_page_change(animator, pane.get(), before, QImage(), 1, [this] { ++done; });
  EXPECT_EQ(done, 3);
  pane->hide();
  play(1);
  EXPECT_EQ(done, 4);
  EXPECT_FALSE(animator.running());
  EXPECT_TRUE(overlay_gone());
}

TEST_F(PageChangeTest, TheFirstStepIsOnScreenAtOnce) {
  struct Row {
    int effect;
    // What the pixel shows after the first step.
    QRgb (*expected)(int x, int y);
  };
  const Row rows[] = {
      // The old page moved left by 25, the new page's first 25 columns at the right.
      {1, [](int x, int y) { return x >= kW - 25 ? new_pixel(x - (kW - 25), y) : old_pixel(x + 25, y); }},
      // The old page moved down by 15, the new page's last 15 rows at the top.
      {4, [](int x, int y) { return y < 15 ? new_pixel(x, kH - 15 + y) : old_pixel(x, y - 15); }},
      // The new page's last 25 columns slid in at the left over the standing old page.
      {7, [](int x, int y) { return x < 25 ? new_pixel(kW - 25 + x, y) : old_pixel(x, y); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(effect_name(row.effect));
    play(row.effect);
    const QImage first = shown();
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) ASSERT_EQ(first.pixel(x, y), row.expected(x, y)) << x << "," << y;
    }
    testing::save_grab(*pane, QStringLiteral("page_change_%1_first_step").arg(QString::fromStdString(effect_name(row.effect))));
    animator.finish();
  }
}

TEST_F(PageChangeTest, DissolveShowsTilesOfTheNewPageInBatches) {
  play(kPageEffectDissolve);
  auto count_new = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const QRgb p = image.pixel(x, y);
        EXPECT_TRUE(p == old_pixel(x, y) || p == new_pixel(x, y)) << x << "," << y;
        n += p == new_pixel(x, y);
      }
    }
    return n;
  };
  // Tiles of 2 x 1 pixels: 100 columns and 120 rows fit, less tile 0; a sixth of them first.
  const int tiles = 100 * 120 - 1;
  const int first = count_new(shown());
  EXPECT_NEAR(first, 2 * tiles / kPageEffectSteps, 2 * kPageEffectSteps);
  ASSERT_TRUE(QTest::qWaitFor([&] { return count_new(shown()) > first; }, 5000));
  testing::save_grab(*pane, QStringLiteral("page_change_dissolve_under_way"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done > 0; }, 5000));
  EXPECT_EQ(at_end, after);
}

TEST_F(PageChangeTest, FinishingMidWayJumpsToTheEnd) {
  play(kPageEffectDissolve);
  ASSERT_TRUE(animator.running());
  animator.finish();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(at_end, after);
  EXPECT_FALSE(animator.running());
  EXPECT_TRUE(overlay_gone());
  QTest::qWait(50);
  EXPECT_EQ(done, 1);  // once only
}

TEST_F(PageChangeTest, InputDuringTheEffectEndsItAndIsUsedUp) {
  struct Row {
    const char* name;
    std::function<void(QWidget& pane)> input;
  };
  const Row rows[] = {
      {"a key on the pane", [](QWidget& p) { QTest::keyClick(&p, Qt::Key_PageDown); }},
      {"a click on the effect",
       [](QWidget& p) { QTest::mouseClick(p.findChild<QWidget*>(), Qt::LeftButton, {}, QPoint(50, 50)); }},
      {"a click on the pane", [](QWidget& p) { QTest::mouseClick(&p, Qt::LeftButton, {}, QPoint(50, 50)); }},
      {"the wheel",
       [](QWidget& p) {
         QWheelEvent wheel(QPointF(40, 40), p.mapToGlobal(QPointF(40, 40)), {}, QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(p.findChild<QWidget*>(), &wheel);
       }},
      {"the pane resized", [](QWidget& p) { p.resize(kW + 10, kH); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pane->resize(kW, kH);
    done = 0;
    play(2);
    ASSERT_TRUE(animator.running());
    row.input(*pane);
    EXPECT_FALSE(animator.running());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(at_end.copy(0, 0, kW, kH), after);  // a pane made larger shows itself beside it
    EXPECT_EQ(pane->keys, 0);
    EXPECT_EQ(pane->clicks, 0);
    EXPECT_TRUE(overlay_gone());
  }
  // Once the effect is over, input reaches the pane again.
  QTest::keyClick(pane.get(), Qt::Key_PageDown);
  EXPECT_EQ(pane->keys, 1);
}

TEST_F(PageChangeTest, ANewPageChangeEndsTheOneRunning) {
  int first_done = 0;
  play_page_change(animator, pane.get(), before, before, 1, [&] { ++first_done; });
  play(3);
  EXPECT_EQ(first_done, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done > 0; }, 5000));
  EXPECT_EQ(at_end, after);
  EXPECT_TRUE(overlay_gone());
}

TEST_F(PageChangeTest, APaneClosedDuringTheEffectTakesItAlong) {
  play(5);
  ASSERT_TRUE(animator.running());
  pane.reset();
  EXPECT_FALSE(animator.running());
  QTest::qWait(50);
  EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace qm

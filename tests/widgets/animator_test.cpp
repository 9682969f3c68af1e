// The animator driven by the event loop: frames in order with their holds, finish() at the
// last frame, an animation started over a running one, and a running animator destroyed.
#include "widgets/animator.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <memory>
#include <string>

#include "support/qt_application.h"
#include "views/map_scroll.h"

namespace qm {
namespace {

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::qt_application(); }
  // A sequence of frames that write their letter into `shown`.
  std::vector<std::function<void()>> letters(const std::string& which) {
    std::vector<std::function<void()>> frames;
    for (char c : which) frames.push_back([this, c] { shown += c; });
    return frames;
  }
  std::string shown;
  int ended = 0;
};

TEST_F(AnimatorTest, AFixedSequenceShowsEveryFrameInOrderThenEnds) {
  Animator animator;
  QElapsedTimer clock;
  clock.start();
  animator.play(letters("abcde"), 10, [this] { ++ended; });
  EXPECT_EQ(shown, "a");  // the first frame at once
  EXPECT_TRUE(animator.running());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !animator.running(); }, 5000));
  EXPECT_EQ(shown, "abcde");
  EXPECT_EQ(ended, 1);
  // Five frames each held 10 ms: the timer held them, it did not run them back to back.
  EXPECT_GE(clock.elapsed(), 40);
}

TEST_F(AnimatorTest, FinishEndsAtTheLastFrame) {
  struct Row {
    const char* name;
    int frames_before_finish;  // frames let through before finish()
    std::string shown;
  };
  const Row rows[] = {
      {"at the first frame", 1, "ae"},
      {"half-way", 3, "abce"},
      {"at the last frame: it is not shown twice", 5, "abcde"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    shown.clear();
    ended = 0;
    Animator animator;
    animator.play(letters("abcde"), 100, [this] { ++ended; });
    while (static_cast<int>(shown.size()) < row.frames_before_finish) {
      ASSERT_TRUE(QTest::qWaitFor([&, n = shown.size()] { return shown.size() > n; }, 5000));
    }
    animator.finish();
    EXPECT_FALSE(animator.running());
    EXPECT_EQ(shown, row.shown);
    EXPECT_EQ(ended, 1);
    animator.finish();  // idle: nothing
    QTest::qWait(20);
    EXPECT_EQ(shown, row.shown);
    EXPECT_EQ(ended, 1);
  }
}

// The map's scroll pacing through the animator: fast frames hold to 25 ms and step by one,
// and the last frame is the target's step exactly.
TEST_F(AnimatorTest, PacedFramesFollowTheEnginesScrollPacing) {
  Animator animator;
  ScrollAnimation scroll({0, 0}, {0, 180});  // 10 steps
  std::vector<int> steps;
  std::vector<int> holds;
  Animator::Animation animation;
  animation.next_frame = [&]() -> std::optional<int> {
    if (scroll.done()) return std::nullopt;
    steps.push_back(scroll.position().y);
    const int hold = static_cast<int>(scroll.frame_shown(0));
    holds.push_back(hold);
    return hold;
  };
  animation.ended = [this] { ++ended; };
  animator.start(std::move(animation));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !animator.running(); }, 5000));
  // The first increment is 2 but a fast frame makes it 1 before it is used.
  EXPECT_EQ(steps, (std::vector<int>{18, 36, 54, 72, 90, 108, 126, 144, 162, 180}));
  EXPECT_EQ(holds, std::vector<int>(10, 25));
  EXPECT_EQ(ended, 1);
}

TEST_F(AnimatorTest, StartingOverARunningAnimationFinishesItFirst) {
  Animator animator;
  std::string ends;
  animator.play(letters("abc"), 1000, [&] { ends += "1"; });
  animator.play(letters("xyz"), 1, [&] { ends += "2"; });
  EXPECT_EQ(shown, "acx");
  EXPECT_EQ(ends, "1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !animator.running(); }, 5000));
  EXPECT_EQ(shown, "acxyz");
  EXPECT_EQ(ends, "12");

  // `ended` may start the next animation: a chain of animations.
  shown.clear();
  animator.play(letters("ab"), 1, [&] { animator.play(letters("cd"), 1, [&] { ++ended; }); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, 5000));
  EXPECT_EQ(shown, "abcd");
  EXPECT_FALSE(animator.running());
}

TEST_F(AnimatorTest, ADestroyedAnimatorCallsNothingMore) {
  auto animator = std::make_unique<Animator>();
  animator->play(letters("abc"), 5, [this] { ++ended; });
  animator.reset();
  QTest::qWait(30);
  EXPECT_EQ(shown, "a");
  EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace qm

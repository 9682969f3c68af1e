// The animator: every animation of the program (map scrolling and zooming, page-change
// effects, the chart's and outline's moves) is a sequence of frames shown one at a time by a
// timer on the GUI thread, which never sleeps between them, so input keeps coming.
//
// States: idle, or running one animation. A frame is shown by its callback; the timer then
// waits the time the frame asked for before the next. An animation ends when its frames are
// over, or early by finish(), which shows its last frame at once; either way `ended` is called
// once, after which the animator is idle again (so that `ended` may start the next animation).
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

namespace qm {

class Animator : public QObject {
  Q_OBJECT
 public:
  // Shows the next frame and returns how long to hold it, in milliseconds, before the one
  // after; nothing when no frame is left (the animation is over, nothing was shown).
  using PacedFrame = std::function<std::optional<int>()>;

  struct Animation {
    PacedFrame next_frame;
    // Shows the last frame at once, for finish(); may be empty (what `ended` does suffices).
    std::function<void()> last_frame;
    // Called once when the animation is over, whether it ran out or was finished.
    std::function<void()> ended;
  };

  explicit Animator(QObject* parent = nullptr);
  // A running animation stops without any of its callbacks being called.
  ~Animator() override;

  // Starts an animation whose frames pace themselves; the first frame is shown at once. A
  // running animation is finished first.
  void start(Animation animation);
  // Starts a fixed sequence: each callback shows one frame, the first at once, each held for
  // `interval_ms` before the next.
  void play(std::vector<std::function<void()>> frames, int interval_ms, std::function<void()> ended = {});

  bool running() const { return running_; }
  // Ends the running animation at its last frame: the last frame is shown and `ended` called.
  // Nothing when no animation runs.
  void finish();

 private:
  void show_next_frame();
  void end();

  QTimer timer_;
  Animation animation_;
  bool running_ = false;
};

}  // namespace qm

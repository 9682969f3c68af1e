// One single-shot timer carries an animation from frame to frame; the frames themselves say
// how long each is held, so the engine's pacing rules stay where they are decided.
#include "widgets/animator.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qm {

Animator::Animator(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  // Frames are held for some 25 ms: the coarse timer's 5 percent would show.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &Animator::show_next_frame);
}

Animator::~Animator() { timer_.stop(); }

void Animator::start(Animation animation) {
  finish();
  animation_ = std::move(animation);
  running_ = true;
  show_next_frame();
}

void Animator::play(std::vector<std::function<void()>> frames, int interval_ms, std::function<void()> ended) {
  // Shared between the two callbacks: how far the sequence has come.
  auto sequence = std::make_shared<std::vector<std::function<void()>>>(std::move(frames));
  auto shown = std::make_shared<std::size_t>(0);
  Animation animation;
  animation.next_frame = [sequence, shown, interval_ms]() -> std::optional<int> {
    if (*shown >= sequence->size()) return std::nullopt;
    (*sequence)[(*shown)++]();
    return interval_ms;
  };
  animation.last_frame = [sequence, shown] {
    if (*shown < sequence->size()) {
      *shown = sequence->size();
      sequence->back()();
    }
  };
  animation.ended = std::move(ended);
  start(std::move(animation));
}

void Animator::finish() {
  if (!running_) return;
  timer_.stop();
  if (animation_.last_frame) animation_.last_frame();
  end();
}

void Animator::show_next_frame() {
  if (!running_) return;
  const std::optional<int> hold = animation_.next_frame ? animation_.next_frame() : std::nullopt;
  if (!running_) return;  // the frame finished the animation itself
  if (!hold) {
    end();
    return;
  }
  timer_.start(std::max(0, *hold));
}

void Animator::end() {
  running_ = false;
  timer_.stop();
  // Taken out first: `ended` may start the next animation.
  Animation over = std::exchange(animation_, Animation{});
  if (over.ended) over.ended();
}

}  // namespace qm

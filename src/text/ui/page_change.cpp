// The overlay keeps the picture on screen as an image and makes each step's copies on it, as
// the effect's steps describe them; a paint shows the image as it stands.
#include "text/ui/page_change.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

namespace qm {

namespace {

class PageChangeOverlay : public QWidget {
 public:
  PageChangeOverlay(Animator& animator, QWidget* pane, QImage before, QImage after, int effect)
      : QWidget(pane), animator_(&animator), pane_(pane), after_(std::move(after)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The shown picture starts as the old page, at the new page's size; both are worked on
    // in device pixels.
    after_ = after_.convertToFormat(QImage::Format_RGB32);
    const QSize logical = after_.deviceIndependentSize().toSize();
    after_.setDevicePixelRatio(1);
    shown_ = QImage(after_.size(), QImage::Format_RGB32);
    shown_.fill(Qt::white);
    {
      QPainter painter(&shown_);
      before.setDevicePixelRatio(1);
      painter.drawImage(0, 0, before);
    }
    steps_ = page_change_steps(effect, after_.width(), after_.height());
    if (effect == kPageEffectDissolve) setCursor(Qt::BlankCursor);  // the pointer is hidden meanwhile
    setGeometry(QRect(QPoint(0, 0), logical));
    pane_->installEventFilter(this);
    raise();
    show();
  }

  ~PageChangeOverlay() override {
    // The pane is going: the effect ends here, without its `done`.
    if (playing_ && animator_) {
      dropped_ = true;
      animator_->finish();
    }
  }

  bool has_steps() const { return !steps_.empty(); }
  std::size_t step_count() const { return steps_.size(); }
  void show_step(std::size_t s) {
    if (s >= steps_.size()) return;
    QPainter painter(&shown_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const PageCopy& copy : steps_[s]) {
      const QRect from(copy.from.left, copy.from.top, copy.from.width(), copy.from.height());
      const QPoint to(copy.to_x, copy.to_y);
      if (copy.source == PageSource::Shown) {
        painter.drawImage(to, shown_.copy(from));  // a move reads the picture as it was before it
      } else {
        painter.drawImage(to, after_, from);
      }
    }
    painter.end();
    update();
  }

  void set_playing(bool playing) { playing_ = playing; }
  bool dropped() const { return dropped_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(rect(), shown_);
  }
  // Input ends the effect and goes no further.
  void mousePressEvent(QMouseEvent*) override { end_now(); }
  void mouseDoubleClickEvent(QMouseEvent*) override { end_now(); }
  void wheelEvent(QWheelEvent*) override { end_now(); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == pane_ && playing_) {
      switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
          end_now();
          return true;
        case QEvent::Resize:
          end_now();
          break;
        default:
          break;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  void end_now() {
    if (playing_ && animator_) animator_->finish();
  }

  QPointer<Animator> animator_;
  QWidget* pane_;
  QImage after_;
  QImage shown_;
  std::vector<PageStep> steps_;
  bool playing_ = false;
  bool dropped_ = false;
};

}  // namespace

void play_page_change(Animator& animator, QWidget* pane, QImage before, QImage after, int effect,
                      std::function<void()> done) {
  const bool plays = pane && pane->isVisible() && !after.isNull() && effect > 0 && effect < kPageEffectCount;
  if (!plays) {
    if (done) done();
    return;
  }
  QPointer<PageChangeOverlay> overlay = new PageChangeOverlay(animator, pane, std::move(before), std::move(after), effect);
  if (!overlay->has_steps()) {
    delete overlay;
    if (done) done();
    return;
  }
  auto shown = std::make_shared<std::size_t>(0);
  Animator::Animation animation;
  animation.next_frame = [overlay, shown]() -> std::optional<int> {
    if (!overlay || *shown >= overlay->step_count()) return std::nullopt;
    overlay->show_step((*shown)++);
    return kPageStepMilliseconds;
  };
  animation.last_frame = [overlay, shown] {
    if (!overlay || overlay->dropped() || *shown >= overlay->step_count()) return;
    *shown = overlay->step_count();
    overlay->show_step(overlay->step_count() - 1);  // the whole new page
  };
  animation.ended = [overlay, done = std::move(done)] {
    if (!overlay || overlay->dropped()) return;
    overlay->set_playing(false);
    if (done) done();
    if (overlay) {
      overlay->hide();
      overlay->deleteLater();
    }
  };
  // Playing from here on: starting finishes any animation running, a page change included.
  overlay->set_playing(true);
  animator.start(std::move(animation));
}

}  // namespace qm

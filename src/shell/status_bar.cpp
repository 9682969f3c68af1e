// The tool tip filter: one event filter per bar, watching the Enter and Leave events of its
// controls.
#include "shell/status_bar.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

#include "widgets/control_text.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

// Shows a control's tip while the mouse is over it, and sets the bar's cut text. install_tool_tips
// hangs one filter on the bar and registers it with the numbered widgets below it. On Enter the
// filter turns the control's number into text through tool_tip_text and hands it to the sink; on
// Leave it hands over empty text. The event still reaches the control, since the base filter
// returns false.
class ToolTipFilter : public QObject {
 public:
  ToolTipFilter(QObject* parent, StatusSink status) : QObject(parent), status_(std::move(status)) {
    setObjectName(QStringLiteral("qm_tool_tips"));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && status_) {
        status_(event->type() == QEvent::Enter ? tool_tip_text(control_number(widget))
                                               : QString());
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  StatusSink status_;
};

}  // namespace

bool apply_status_text(QLabel* bar, const QString& text, bool shown) {
  if (!bar || !shown) return false;
  QString cut = text.left(255);
  // The cut text is compared, not the given one: the same 300 characters sent twice give the same
  // 255, so the second call returns false.
  if (cut == bar->text()) return false;
  bar->setText(cut);
  return true;
}

QString tool_tip_text(int control) {
  std::string_view tip = commands::tool_tip(control);
  return QString::fromLatin1(tip.data(), static_cast<qsizetype>(tip.size()));
}

QString view_hint_text(commands::ViewHint hint, std::string_view title) {
  return display_to_qstring(commands::view_hint(hint, title));
}

void install_tool_tips(QWidget* bar, StatusSink status) {
  if (!bar) return;
  QObject* filter = bar->findChild<QObject*>(QStringLiteral("qm_tool_tips"), Qt::FindDirectChildrenOnly);
  if (!filter) filter = new ToolTipFilter(bar, std::move(status));
  for (QWidget* child : bar->findChildren<QWidget*>()) {
    if (control_number(child) < 0 || child->property("qm_tipped").toBool()) continue;
    child->setProperty("qm_tipped", true);
    child->installEventFilter(filter);
  }
}

}  // namespace qm

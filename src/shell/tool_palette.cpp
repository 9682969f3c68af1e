// The palette is built from its template by the control-text adapter like every bar; the
// colour button and the tunnel drag are drawn here. The drag's line is an overlay over the
// frame's whole window, so it can cross every workspace window on its way to the drop.
#include "shell/tool_palette.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "commands/command_numbers.h"
#include "widgets/control_text.h"
#include "shell/frame.h"
#include "shell/status_bar.h"
#include "store/document.h"
#include "store/keywords.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

// The palette's template, in dialog units: the six tools in a row, the tunnel wide enough for
// a title, the colour button last.
const BarTemplate& palette_template() {
  // The template is built on the first call and shared by later ones. Each tool starts where the
  // one before it ends, the last from 82 to 170; the constructor places the colour button by hand
  // at 172 to 188, inside the width of 190, so a change of widths here has to be matched there.
  static const BarTemplate kTemplate{
      "TOOLBARX",
      190,
      16,
      {
          {"HButt", "444;;norm1:norm2:norm3:norm2", commands::kSelectionTool, 2, 2, 16, 12},
          {"HButt", "444;;creat1:creat2:creat3:creat2", commands::kCreateTool, 18, 2, 16, 12},
          {"HButt", "444;;aster1:aster2:aster3:aster2", commands::kNoteTool, 34, 2, 16, 12},
          {"HButt", "444;;nav1:nav2:nav3:nav2", commands::kNavigateTool, 50, 2, 16, 12},
          {"HButt", "444;;link1:link2:link3:link2", commands::kLinkTool, 66, 2, 16, 12},
          {"HButt", "444;;tun1:tun2", commands::kTunnelTool, 82, 2, 88, 12},
      },
  };
  return kTemplate;
}

// The drag's line, drawn over the whole window; it lets every mouse event through.
class TunnelLine : public QWidget {
 public:
  // The overlay takes the window's size once, at the start of a drag. It has to be raised above
  // its siblings and shown explicitly, because a child added to a visible window starts hidden.
  explicit TunnelLine(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    raise();
    show();
  }
  void set_line(const QPoint& from_global, const QPoint& to_global) {
    // The palette tracks the drag in screen points, so both ends are mapped into the overlay's own
    // coordinates before painting.
    from_ = mapFromGlobal(from_global);
    to_ = mapFromGlobal(to_global);
    update();
  }

 protected:
  // A white pen XORed over what lies below inverts the pixels the line covers; the windows
  // under the overlay repaint first, so moving the line never leaves a trace.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(from_, to_);
    painter.restore();
  }

 private:
  QPoint from_, to_;
};

}  // namespace

TOOLBARX::TOOLBARX(QWidget* workspace, CommandSink send, StatusSink status)
    : QFrame(workspace), send_(std::move(send)) {
  setObjectName(QStringLiteral("TOOLBARX"));
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setAutoFillBackground(true);
  // Only clicks get through to control_clicked; other notifications from the bar are dropped.
  bar_ = make_bar(palette_template(), this,
                  [this](int number, int notification) {
                    if (notification == kNotifyClicked) control_clicked(number);
                  });
  // The 6 pixels left of the bar are bare frame, where a press reaches the palette itself and
  // starts moving it. sizeHint adds the same 6, which leaves just the frame's width on the right.
  bar_->move(frameWidth() + 6, frameWidth());
  // This has to come before check_tool below, since setChecked does nothing on a button that is
  // not checkable. The note and navigate tools are not made checkable here: they only send their
  // command.
  for (int number : {commands::kSelectionTool, commands::kCreateTool, commands::kLinkTool,
                     commands::kTunnelTool}) {
    if (QToolButton* button = tool_button(number)) button->setCheckable(true);
  }
  for (int number : {commands::kSelectionTool, commands::kCreateTool, commands::kNoteTool,
                     commands::kNavigateTool, commands::kLinkTool, commands::kTunnelTool}) {
    if (QToolButton* button = tool_button(number)) button->setIconSize(QSize(20, 16));
  }
  if (QToolButton* tunnel = tool_button(commands::kTunnelTool)) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
    tunnel->setFont(font);
    tunnel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The tunnel stays disabled until refresh_tunnel finds a stored link.
    tunnel->setEnabled(false);
  }
  colour_button_ = new ColorMenuButton(commands::kColourTool, bar_);
  DialogUnits units = bar_dialog_units();
  colour_button_->setGeometry(units.to_pixels(172, 2, 16, 12));
  colour_button_->set_mode(ColorMenuButton::kSpaceColours);
  // The mode is chosen at the moment of the click, because the command target can change without
  // the palette being told.
  colour_button_->before_opening = [this] { follow_target_for_colours(); };
  connect(colour_button_, &ColorMenuButton::command, this, [this](int number) {
    if (send_) send_(number);
  });
  install_tool_tips(bar_, std::move(status));
  check_tool(commands::kSelectionTool);
  resize(sizeHint());
  move(8, 8);
  raise();
  show();
}

QSize TOOLBARX::sizeHint() const {
  return QSize(bar_->width() + 2 * frameWidth() + 6, bar_->height() + 2 * frameWidth());
}

// Gives nullptr when the control is not a QToolButton, so callers test the result before using it.
QToolButton* TOOLBARX::tool_button(int control) const {
  return qobject_cast<QToolButton*>(bar_control(bar_, control));
}

// Any control other than the create tool selects mode 0. Both buttons are set each time because a
// click has already toggled the one pressed: clicking the checked selection tool would otherwise
// leave neither checked.
void TOOLBARX::check_tool(int control) {
  tool_mode_ = control == commands::kCreateTool ? 1 : 0;
  if (QToolButton* selection = tool_button(commands::kSelectionTool)) {
    selection->setChecked(tool_mode_ == 0);
  }
  if (QToolButton* create = tool_button(commands::kCreateTool)) create->setChecked(tool_mode_ == 1);
  setCursor(tool_mode_ == 1 ? named_cursor("CreateToolCursor") : QCursor(Qt::ArrowCursor));
}

// Without a target_state callback the button keeps its present mode. A text window that is not in
// editing mode still gets the space colours.
void TOOLBARX::follow_target_for_colours() {
  if (!target_state) return;
  commands::TargetState state = target_state();
  bool text_colours = commands::command_target(state) == commands::CommandTarget::kTextWindow &&
                      state.text_window_editing;
  colour_button_->set_mode(text_colours ? ColorMenuButton::kTextColours
                                        : ColorMenuButton::kSpaceColours);
}

void TOOLBARX::control_clicked(int number) {
  switch (number) {
    case commands::kSelectionTool:
    case commands::kCreateTool:
      check_tool(number);
      return;
    case commands::kLinkTool:
      check_tool(commands::kSelectionTool);
      // The click has checked this button, so it is released before the command runs.
      if (QToolButton* link = tool_button(commands::kLinkTool)) link->setChecked(false);
      if (send_) send_(number);
      return;
    case commands::kTunnelTool:
      check_tool(commands::kSelectionTool);
      if (has_stored_link_) {
        start_tunnel_drag();
      } else {
        // Nothing stored: the link tool (and the tunnel button itself) end unchecked.
        for (int tool : {commands::kLinkTool, commands::kTunnelTool}) {
          if (QToolButton* button = tool_button(tool)) button->setChecked(false);
        }
      }
      return;
    default:
      if (send_) send_(number);
      return;
  }
}

// The source is kept by its record's identity rather than by its index, and refresh_tunnel looks
// the index up again each time. A negative or invalid source clears whatever was stored.
void TOOLBARX::store_incomplete_link(Document& document, int16_t source, uint32_t anchor) {
  if (source >= 0 && document.spaces.valid(source)) {
    document.tunnel = StoredLink{document.spaces.record_at(source).identity(), anchor};
  } else {
    document.tunnel.reset();
  }
  refresh_tunnel(document);
}

void TOOLBARX::refresh_tunnel(Document& document) {
  QToolButton* tunnel = tool_button(commands::kTunnelTool);
  int16_t source = document.tunnel ? document.spaces.index_of(document.tunnel->source) : -1;
  // Deleting the stored source clears the stored link.
  if (source < 0) document.tunnel.reset();
  // control_clicked relies on this flag, so it is set even when there is no tunnel button to
  // update.
  has_stored_link_ = source >= 0;
  if (!tunnel) return;
  if (!has_stored_link_) {
    tunnel->setText(QString());
    tunnel->setEnabled(false);
    return;
  }
  std::string title = document.spaces.title_of(source);
  // Only the first character counts: "3 wishes" is shown as "\3 wishes", while "Act 3" stays as it
  // is. The test for an empty title guards title[0].
  if (!title.empty() && title[0] >= '0' && title[0] <= '9') title.insert(title.begin(), '\\');
  tunnel->setText(display_to_qstring(title));
  tunnel->setEnabled(true);
}

void TOOLBARX::start_tunnel_drag() {
  QToolButton* tunnel = tool_button(commands::kTunnelTool);
  if (!tunnel) return;
  tunnel->setChecked(true);
  dragging_ = true;
  drag_start_ = tunnel->mapToGlobal(tunnel->rect().center());
  // Starting at the cursor gives the line a real end before the first mouse move arrives.
  drag_end_ = QCursor::pos();
  if (QWidget* top = window()) {
    auto* line = new TunnelLine(top);
    line->set_line(drag_start_, drag_end_);
    // The top window owns the overlay; drag_line_ is a QPointer, so it turns null if that window
    // is destroyed during the drag.
    drag_line_ = line;
  }
  // With the mouse grabbed, moves and the release come to the palette even while the pointer is
  // over other windows.
  grabMouse();
}

void TOOLBARX::move_tunnel_drag(const QPoint& global_point) {
  if (!dragging_) return;
  drag_end_ = global_point;
  // The static cast holds because start_tunnel_drag is the one place that sets drag_line_, and it
  // stores a TunnelLine.
  if (auto* line = static_cast<TunnelLine*>(drag_line_.data())) line->set_line(drag_start_, drag_end_);
}

void TOOLBARX::end_tunnel_drag(const QPoint& global_point, QWidget* under) {
  if (!dragging_) return;
  // The flag, the line, the button and the mouse grab are all cleared before the target is called,
  // so complete_tunnel runs with the drag fully over.
  dragging_ = false;
  delete drag_line_.data();
  if (QToolButton* tunnel = tool_button(commands::kTunnelTool)) tunnel->setChecked(false);
  releaseMouse();
  auto* workspace = qobject_cast<QMdiArea*>(parentWidget());
  // Climbs from the widget under the pointer to the workspace window that holds it. A null widget,
  // or a climb that meets the palette or runs out of parents, leaves the stored link untouched.
  for (QWidget* widget = under; widget; widget = widget->parentWidget()) {
    if (widget == this) return;
    auto* window = qobject_cast<QMdiSubWindow*>(widget);
    if (!window || window->mdiArea() != workspace) continue;
    workspace->setActiveSubWindow(window);
    // TunnelDropTarget is not a QObject, so qobject_cast cannot find it. A window whose widget
    // does not implement it is still activated.
    if (auto* target = dynamic_cast<TunnelDropTarget*>(window->widget())) {
      target->complete_tunnel(global_point);
    }
    return;
  }
}

void TOOLBARX::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !dragging_) {
    moving_ = true;
    // The offset is the pressed point inside the palette; subtracting it while moving keeps that
    // point under the pointer.
    move_offset_ = event->position().toPoint();
  }
}

void TOOLBARX::mouseMoveEvent(QMouseEvent* event) {
  QPoint global = event->globalPosition().toPoint();
  if (dragging_) {
    move_tunnel_drag(global);
    return;
  }
  if (moving_ && parentWidget()) {
    QPoint place = parentWidget()->mapFromGlobal(global) - move_offset_;
    QRect room = parentWidget()->rect();
    // In a workspace 800 wide, a palette 300 wide can have x from 0 to 500. If the workspace is
    // narrower than the palette, max keeps the upper bound at 0, as std::clamp requires bounds in
    // order.
    place.setX(std::clamp(place.x(), 0, std::max(0, room.width() - width())));
    place.setY(std::clamp(place.y(), 0, std::max(0, room.height() - height())));
    move(place);
  }
}

void TOOLBARX::mouseReleaseEvent(QMouseEvent* event) {
  moving_ = false;
  if (!dragging_) return;
  QPoint global = event->globalPosition().toPoint();
  // widgetAt runs while the line is still on screen; it finds the window beneath because the
  // overlay is transparent for mouse events.
  end_tunnel_drag(global, QApplication::widgetAt(global));
}

TOOLBARX* tool_palette_of(const QuillmarchMDIFrame& frame) {
  return qobject_cast<TOOLBARX*>(frame.tool_palette());
}

int tool_mode_of(const QuillmarchMDIFrame& frame) {
  TOOLBARX* palette = tool_palette_of(frame);
  return palette ? palette->tool_mode() : 0;
}

void install_tool_palette(QuillmarchMDIFrame& frame) {
  // The maker does nothing when the frame already has a palette, so calling it again cannot make a
  // second one.
  frame.create_tool_palette = [](QuillmarchMDIFrame& owner) {
    if (owner.tool_palette()) return;
    QuillmarchMDIFrame* target = &owner;
    auto* palette = new TOOLBARX(
        owner.workspace(), [target](int number) { target->command(number); },
        [target](const QString& text) { target->set_status_text(text); });
    palette->target_state = [target] { return target->target_state(); };
    // The document may already hold a stored link, and the constructor leaves the tunnel empty, so
    // it is filled here once by hand.
    palette->refresh_tunnel(owner.document());
    // Passing the palette as context ends both connections when it is destroyed, so the lambdas
    // never run with a dead palette.
    QObject::connect(&owner, &QuillmarchMDIFrame::command_done, palette,
                     [palette, target](int) { palette->refresh_tunnel(target->document()); });
    QObject::connect(&owner, &QuillmarchMDIFrame::document_state_changed, palette,
                     [palette, target] { palette->refresh_tunnel(target->document()); });
    owner.set_tool_palette(palette);
  };
  frame.create_tool_palette(frame);
}

}  // namespace qm

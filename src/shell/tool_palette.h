// The tool palette TOOLBARX, a small bar floating inside the workspace with the selection,
// create, note, navigate, link and tunnel tools and the colour button, and the colour button
// class ColorMenuButton that the ribbon and the colour dialogs use as well.
//
// The palette keeps the tool mode (0 selection, 1 create) that views read, handles the
// selection, create and tunnel tools itself, and sends the note (271), navigate (272), link
// (427) and colour (260..268) commands to the frame, which passes them to the command target.
// The tunnel's stored incomplete link lives in Document::tunnel; the palette only shows it and
// drives the drag that completes it.
#pragma once

#include <QColor>
#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "commands/command_target.h"

class QMenu;
class QToolButton;
class QMdiSubWindow;

namespace qm {

class Document;
class QuillmarchMDIFrame;

// A colour as the system keeps it: 0x00BBGGRR, with 0x02 in the top byte for a palette colour.
uint32_t colour_value(int red, int green, int blue, bool palette_colour = false);
QColor colour_of_value(uint32_t value);


class ColorMenuButton : public QWidget {
  Q_OBJECT

 public:
  enum Mode : int16_t { kTextColours = 0, kSpaceColours = 1, kAnyColour = 2 };

  // `number` is the control number sent in mode 2 when a colour was chosen.
  ColorMenuButton(int number, QWidget* parent = nullptr);

  uint32_t colour() const { return colour_; }
  void set_colour(uint32_t colour);
  Mode mode() const { return mode_; }
  void set_mode(Mode mode);
  // Mode 2: the custom colours the chooser starts with (the document's colour roles 7, 1, 0,
  // 2, 8, 5, 9 and 10); the rest of the chooser's custom colours are white.
  void set_custom_colours(const std::array<uint32_t, 8>& colours) { custom_colours_ = colours; }

  // The menu a click opens in modes 0 and 1; its actions carry 260 ("colorless") and 261..268.
  // The caller owns it.
  QMenu* make_colour_menu(QWidget* parent);

  // Called on a left click before the menu or chooser opens (the palette sets the mode here).
  std::function<void()> before_opening;

  QSize sizeHint() const override;

 signals:
  // A colour command (260..268) or, in mode 2, the button's own number.
  void command(int number);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int number_;
  uint32_t colour_ = 0;
  Mode mode_ = kTextColours;
  std::array<uint32_t, 8> custom_colours_{};
};

// What a workspace window does when the tunnel is dropped on it: complete the stored link at
// the writing space under the point (screen coordinates). The pane widget of a map view or a
// text window implements it; windows that do not are skipped.
class TunnelDropTarget {
 public:
  virtual ~TunnelDropTarget() = default;
  virtual void complete_tunnel(const QPoint& global_point) = 0;
};

class TOOLBARX : public QFrame {
  Q_OBJECT

 public:
  using CommandSink = std::function<void(int number)>;
  using StatusSink = std::function<void(const QString& text)>;

  // Made as a visible child of the workspace, floating over its windows: the selection tool is
  // checked, the colour button shows writing space colours, the tunnel button gets the palette
  // font, and the controls show their tips through `status`.
  TOOLBARX(QWidget* workspace, CommandSink send, StatusSink status);

  // 0 selection, 1 create.
  int tool_mode() const { return tool_mode_; }
  // Checks the selection tool (426) or the create tool (270) and sets the mode.
  void check_tool(int control);
  QToolButton* tool_button(int control) const;
  ColorMenuButton* colour_button() const { return colour_button_; }

  // Where the colour button learns the command target when it is pressed: writing space
  // colours for a view, text colours for a text window in editing mode.
  std::function<commands::TargetState()> target_state;

  // A view stores an incomplete link (source space, anchor); -1 stores none.
  void store_incomplete_link(Document& document, int16_t source, uint32_t anchor);
  // Shows the stored link (or none) on the tunnel button: the source's title, with a leading
  // backslash when it starts with a digit; empty and disabled without a stored link. A stored
  // link whose source no longer exists is cleared.
  void refresh_tunnel(Document& document);

  // The tunnel drag: started by the tunnel tool with a stored link, ended by the button
  // release. The line runs from the tunnel button's centre to the mouse.
  bool tunnel_dragging() const { return dragging_; }
  QPoint tunnel_line_start() const { return drag_start_; }
  QPoint tunnel_line_end() const { return drag_end_; }
  void move_tunnel_drag(const QPoint& global_point);
  // Ends the drag over `under` (the widget under the release point, screen point `global`):
  // a workspace window other than the palette is activated and completes the link; anything
  // else completes nothing and keeps the stored link.
  void end_tunnel_drag(const QPoint& global_point, QWidget* under);

  QSize sizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void control_clicked(int number);
  void start_tunnel_drag();
  void follow_target_for_colours();

  QWidget* bar_ = nullptr;
  CommandSink send_;
  int tool_mode_ = 0;
  ColorMenuButton* colour_button_ = nullptr;
  bool has_stored_link_ = false;
  bool dragging_ = false;
  QPoint drag_start_;
  QPoint drag_end_;
  QPointer<QWidget> drag_line_;
  QPoint move_offset_;
  bool moving_ = false;
};

// The palette of the frame, or nullptr when it is hidden.
TOOLBARX* tool_palette_of(const QuillmarchMDIFrame& frame);
// 0 selection, 1 create; selection while the palette is hidden.
int tool_mode_of(const QuillmarchMDIFrame& frame);

// Gives the frame its palette maker (create_tool_palette) and makes the palette: commands go
// to the frame, tips to its status bar, the tunnel follows the document after every command
// and every change of document.
void install_tool_palette(QuillmarchMDIFrame& frame);

}  // namespace qm

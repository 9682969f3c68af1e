// The outline view on the desktop: the view frame `OutlineFrameClass` (a workspace window),
// its bar OUTLINEBAR and the inner pane `OutlineClass` that draws the tree below the focus as
// indented rows with their triangles and title boxes and carries out the drags that reorder,
// indent and outdent spaces. Rows, parts, drops and pages are decided by the outline geometry
// of the engine; this layer paints, handles input and asks the shell through `ViewHost`.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros ("slots") must not reach them.
#include "store/document.h"
#include "store/document_observer.h"
#include "views/outline_geometry.h"

#include <QImage>
#include <QString>
#include <cstdint>

#include "views/ui/view_frame.h"
#include "widgets/animator.h"

class QCheckBox;

namespace qm {

class OutlineFrameClass;

// The pointer operation of an outline (the part pressed: 1 to 4; 5 background drag; drawing a
// link is the base pane's), held by the mouse capture from press to release.
enum class OutlineDragState : int16_t { None = 0, Title = 1, Triangle = 4, Background = 5 };

// The inner pane of an outline view. Logical coordinates are client coordinates plus the
// scroll position; the focus's row lies at the logical origin.
//
// The expanded and collapsed states are the pane's own (never the tree's), reset with the
// depth rule at opening, at every change of focus and by Expand all. The pane watches the
// document: a change made anywhere lays the outline out again once the change's command is
// over.
class OutlineClass : public ViewPane {
  Q_OBJECT
 public:
  OutlineClass(OutlineFrameClass& frame, ViewHost& host);
  ~OutlineClass() override;

  OutlineFrameClass& outline_frame() const { return frame_; }

  // The window procedure: the bar's commands (301, 201 to 204, 224), Expand all (223), the
  // restructuring commands (229, 230), printing (222), then the commands every view shares.
  void OUTLINEPROC(int command);
  void view_command(int command) override { OUTLINEPROC(command); }

  // ViewPane
  int16_t space_at(const QPoint& logical) const override;
  QRect space_rect(int16_t space) const override;
  // Lays the rows out from the focus, sets the scroll ranges (positions beyond the new maxima
  // move to them) and repaints.
  void lay_out() override;
  // A space not shown becomes the focus (states reset) first; then its row is scrolled into
  // view when it is not wholly visible. No animation.
  void locate(int16_t space) override;
  // The space's parent (the root: itself) becomes the focus, the states are reset and the
  // space is selected.
  void focus_on(int16_t space) override;
  // Selected and located; a space not shown first becomes the focus.
  void go_to_space(int16_t space) override;
  void created(int16_t space) override;

  // Every state reset for the focus (all expanded, the deep levels collapsed), then laid out.
  void reset_states();
  // Expands or collapses a row: the triangle flips through three pictures of 25 ms each on the
  // animator, then the outline is laid out again.
  void toggle(int16_t space);
  bool flipping() const { return animator_.running(); }
  void finish_flip() { animator_.finish(); }
  // Prints the outline through the host's printer: bullets, 72-point margins, page breaks,
  // only the pages the printer wants.
  void print_outline();

  const OutlineLayout& outline_layout() const { return layout_; }
  const OutlineStates& states() const { return states_; }
  OutlineHit hit_test(const QPoint& logical) const;
  OutlineDragState drag_state() const { return drag_; }
  // The drop candidate of the drag under way (space -1 for none).
  OutlineHit drop_candidate() const { return candidate_; }
  // The picture the triangle of a space shows now (a flip's frame while one runs).
  QString triangle_picture(int16_t space) const;

  // Draws the rows that meet `visible` (logical coordinates) on a painter in logical
  // coordinates.
  void paint_rows(QPainter& painter, const QRect& visible);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void select_relative(int command);
  void draw_row(QPainter& painter, const OutlineRow& row, int16_t selected);
  void drag_moved(const QPoint& client);
  void release_title(const QPoint& client);
  void update_row(int16_t space);
  QImage drag_image(int16_t space, bool triangle) const;
  bool show_text() const;

  OutlineFrameClass& frame_;
  OutlineStates states_;
  OutlineLayout layout_;
  Animator animator_;
  int16_t flipping_ = -1;  // the row whose triangle flips
  QString flip_picture_;   // the frame it shows

  OutlineDragState drag_ = OutlineDragState::None;
  int16_t pressed_ = -1;
  OutlineDrag press_;            // the pressed space, its parent and previous sibling at the press
  QRect tolerance_;              // client coordinates
  bool left_tolerance_ = false;
  bool inside_pressed_ = false;  // the pointer is over what was pressed (triangle or row)
  QPoint grab_;                  // image top left minus pointer
  QPoint last_pointer_;
  OutlineHit candidate_;
  QImage image_;    // the dragged title box or triangle
  QRect image_at_;  // where it is drawn, client coordinates
  OutlineDragState last_press_ = OutlineDragState::None;
};

// The view frame of an outline, holding OUTLINEBAR above the pane. Its view setting word is
// the row height, 14.
class OutlineFrameClass : public ViewFrame {
  Q_OBJECT
 public:
  explicit OutlineFrameClass(ViewHost& host);
  OutlineClass* pane() const { return pane_; }
  ViewBar* bar() const { return bar_; }
  QCheckBox* show_text() const;

 private:
  OutlineClass* pane_ = nullptr;
  ViewBar* bar_ = nullptr;
};

// The outline frame of a workspace window, or null.
OutlineFrameClass* as_outline_view(QMdiSubWindow* window);

}  // namespace qm

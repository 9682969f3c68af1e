// The chart view on the desktop: the frame `ChartFrameClass` with its bar CHARTBAR and the
// inner pane `ChartClass`, which draws the containment tree below the focus from left to
// right and lets the author walk and restructure it. Where every box goes, what a drop does
// and how pages are cut is decided by the chart geometry of the engine; this layer paints,
// handles input and asks the shell through `ViewHost`.
//
// Pointer operations of the pane (one at a time, held by the mouse capture from press to
// release; any release of a button ends the operation, restores what the drag image covered
// and frees the images):
//  - None;
//  - Pressed: a box was pressed (drag pending); the first move makes the drag image follow
//    the pointer, the box's place shows the empty slot and the box under the pointer that can
//    take it is the highlighted drop candidate; the left release drops;
//  - DrawingLink (4): the link tool's rubber line (carried out by the pane base);
//  - Background (5): each move scrolls by the pointer's movement.
#pragma once

#include "views/chart_geometry.h"
#include "views/ui/view_frame.h"

#include <QImage>
#include <QStaticText>
#include <memory>
#include <vector>

#include "widgets/animator.h"

namespace qm {

inline constexpr int16_t kChartViewKind = 4;

class ChartFrameClass;

enum class ChartDrag : int16_t { None = 0, Pressed = 1, DrawingLink = 4, Background = 5 };

class ChartClass : public ViewPane {
  Q_OBJECT
 public:
  ChartClass(ChartFrameClass& frame, ViewHost& host);
  ~ChartClass() override;

  ChartFrameClass& chart_frame() const { return chart_frame_; }
  const ChartLayout& chart_layout() const { return layout_; }
  ChartDrag drag_state() const { return drag_; }
  int16_t pressed_space() const { return pressed_; }
  int16_t drop_candidate() const { return candidate_; }

  // ViewPane
  int16_t space_at(const QPoint& logical) const override;
  QRect space_rect(int16_t space) const override;
  // Lays the chart out for the pane's size (marks, boxes, ranges; scroll positions clamped)
  // and repaints.
  void lay_out() override;
  // Locating: a space not in the chart becomes the focus; the chart then scrolls only when
  // the space's box is not wholly shown, animated with "Use Animation" on.
  void locate(int16_t space) override;
  void created(int16_t space) override;
  // The chart's window procedure: 226 (size list), 301, 201 to 204, 211, 212, 222 print, then
  // the shared commands. Unknown commands do nothing.
  void view_command(int command) override;
  void CHARTVIEWPROC(int command) { view_command(command); }

  // The size code (0 "Tiny" .. 3 "Large") chosen: stored in the frame, laid out, located.
  void choose_size(int size_code);
  // Prints the chart over as many pages as its height needs: through the printing service,
  // whose print dialog offers the pages counted on its page, else through the host's printer.
  void print_chart();
  // The union of the shown boxes widened by 20 pixels: what printing puts on paper.
  MapRect print_area() const;
  // Ends a running locate animation at its last frame.
  void finish_animation();
  bool animating() const { return animator_.running(); }

  // Paints the chart for the part `area` of a client area at the given scroll position: the
  // background (not on a printer), then the boxes that meet the area with their connectors.
  // A printer passes the slice of a page as the area at scroll position 0.
  void paint_chart(QPainter& painter, const QRect& area, QPoint scroll, bool printing, bool monochrome);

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
  // DocumentObserver: a new title is made again when next drawn.
  void space_renamed(int16_t) override;

  void set_ranges();
  void scroll_to(MapPoint position);
  void step(int command);
  void restructure(int command);
  // The drag: its end in every case (capture, images, state), and a drop at a logical point.
  void end_drag();
  void drop(const QPoint& logical);
  void update_logical(const QRect& logical);
  void set_pointer_look(const QPoint& logical);
  MapSize client_size() const;

  ChartFrameClass& chart_frame_;
  ChartLayout layout_;
  std::vector<QStaticText> titles_;  // by space index, made when first drawn after a layout
  Animator animator_;
  QImage animation_frame_;  // shown instead of the chart while a locate animation runs

  ChartDrag drag_ = ChartDrag::None;
  int16_t pressed_ = -1;
  bool moved_ = false;
  int16_t candidate_ = -1;
  QPoint grab_offset_;    // box top left less the pointer, at the press
  QPoint last_pointer_;   // client coordinates
  QImage drag_image_;     // W x H, the box in its normal colours
  QRect image_at_;        // where the drag image is shown, client coordinates
  QString status_;        // the status bar text last shown
};

// The bar CHARTBAR (316 x 25 dialog units).
class ChartBar : public ViewBar {
  Q_OBJECT
 public:
  explicit ChartBar(QWidget* parent);
  QComboBox* size_list() const;
};

// The view frame of a chart. Its words: the pane, the do-not-record flag, the bar, the focus,
// the size code (the list's value less 207) and the selected space.
class ChartFrameClass : public ViewFrame {
  Q_OBJECT
 public:
  explicit ChartFrameClass(ViewHost& host);

  ChartClass* pane() const { return pane_; }
  ChartBar* bar() const { return bar_; }
  int size_code() const { return chart_size_code(view_setting()); }

 private:
  ChartClass* pane_ = nullptr;
  ChartBar* bar_ = nullptr;
};

// The chart frame of a workspace window, or null.
ChartFrameClass* as_chart_view(QMdiSubWindow* window);

}  // namespace qm

// The treemap view on the desktop: the view frame `TreeMapFrameClass` with its bar TREEMAPBAR
// and the inner pane `TreeMapClass`, which fills its whole area (no scroll bars) with the
// focus's subtree as nested rectangles. Where each rectangle goes, which one a point hits and
// where a dropped space lands are decided by the treemap geometry of the engine; this layer
// paints, handles the pointer and keys, and prints.
//
// Pointer states of the pane (one at a time, held by the mouse capture from press to release):
//  - none;
//  - pressed: a space was pressed (on its title strip or elsewhere); moving shows the drop
//    candidate, releasing drops onto it, selects, or with the create tool makes a child;
//  - drawing a link (the pane base's rubber line).
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros ("slots") must not reach them.
#include "store/document_observer.h"
#include "views/treemap_geometry.h"
#include "views/ui/view_frame.h"

#include <QStaticText>
#include <vector>

namespace qm {

class TreeMapFrameClass;

// The view kind the inner pane of a treemap carries.
inline constexpr int16_t kTreemapViewKind = 3;

// The inner pane of a treemap. Client and logical coordinates are the same: it never scrolls.
//
// The pane watches the document: a space added, removed, moved or recoloured anywhere lays
// the treemap out again once the change's command is over.
class TreeMapClass : public ViewPane {
  Q_OBJECT
 public:
  TreeMapClass(TreeMapFrameClass& frame, ViewHost& host);
  ~TreeMapClass() override;

  TreeMapFrameClass& treemap_frame() const { return frame_; }
  const TreemapLayout& treemap_layout() const { return layout_; }
  // The title strip height e of the screen: title size x vertical dots per inch / 96.
  int title_height() const;

  // ViewPane
  int16_t space_at(const QPoint& logical) const override;
  QRect space_rect(int16_t space) const override;
  QPoint scroll_position() const override { return {}; }
  void lay_out() override;
  // The focus becomes the space's parent (the space itself without one) and the treemap is
  // laid out; the caller selects the space.
  void locate(int16_t space) override;
  // The space becomes the focus and the selected space (nothing is located: it fills the pane).
  void focus_on(int16_t space) override;
  // TREEMAPPROC: Tall (235), Wide (234), Small (232), Large (233), broaden (502), locate
  // (422), print (222), then the commands every view shares.
  void view_command(int command) override;

  void broaden_focus();
  // Prints the treemap of the focus on one page inside a quarter-inch margin, laid out apart
  // from the screen's layout with titles of one screen pixel per point.
  void print_treemap();

  // Paints a layout: the nested rectangles from the focus down, the candidate's frame, and
  // the pressed space highlighted without its children. `monochrome` draws the printer's form.
  void paint_layout(QPainter& painter, const TreemapLayout& layout, bool monochrome, bool screen);

  int16_t pressed_space() const { return pressed_; }
  int16_t drop_candidate() const { return candidate_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // DocumentObserver: the boxes' colours are taken at layout.
  void space_recoloured(int16_t) override { lay_out_soon(); }
  // Repaints a space's rectangle with its shadow.
  void update_space(int16_t space);
  void end_press();

  TreeMapFrameClass& frame_;
  TreemapLayout layout_;
  std::vector<QColor> colours_;       // per box of the layout
  std::vector<QStaticText> titles_;   // per box, made when first drawn

  int16_t pressed_ = -1;
  int16_t candidate_ = -1;
  bool inside_pressed_ = false;
  int16_t status_space_ = -2;  // the space the status bar names; -2 before the first move
};

// The view frame of a treemap: TREEMAPBAR above the pane. Its words: the pane, the
// do-not-record flag, the bar, the focus, the title size (8 small, 14 large), the selected
// space and the orientation (1 tall, 3 wide).
class TreeMapFrameClass : public ViewFrame {
  Q_OBJECT
 public:
  explicit TreeMapFrameClass(ViewHost& host);

  TreeMapClass* pane() const { return pane_; }
  ViewBar* bar() const { return bar_; }
  int title_size() const { return view_setting(); }
  int orientation() const { return orientation_; }
  // The settings with their bar buttons pressed; neither lays out.
  void set_title_size(int size);
  void set_orientation(int orientation);

 private:
  TreeMapClass* pane_ = nullptr;
  ViewBar* bar_ = nullptr;
  int orientation_ = kTreemapOrientationTall;
};

// The treemap frame of a workspace window, or null.
TreeMapFrameClass* as_treemap_view(QMdiSubWindow* window);

}  // namespace qm

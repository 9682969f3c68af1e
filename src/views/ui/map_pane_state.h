// What the map pane `MapClass` keeps between events, shared by the files that make up the
// pane (painting, animation, commands, pointer operations, the link tool): the layout and
// link cache with their drawn forms, the animation, and the pointer operation's state.
//
// Pointer operation states (one at a time, held by mouse capture from press to release):
//  - None; Title / Body: a box or miniature grabbed, `under` holds the map as it was at the
//    press (with the empty slot for a box), and moves repaint only the old and new image areas;
//  - Background: each move scrolls by the pointer's movement;
//  - DrawingLink: the rubber line, a window of its own, follows the pointer over every window;
//  - LinkMenu: the link menu was shown at the press.
#pragma once

#include "views/ui/map_view.h"

#include <QImage>
#include <QPointer>
#include <QStaticText>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "views/ui/screen_line.h"
#include "widgets/animator.h"

namespace qm {

inline MapPoint to_map_point(const QPoint& p) { return {p.x(), p.y()}; }

struct MapClass::Impl {
  MapLayout layout;
  MapLinkCache links;
  // The path names drawn as labels, made when first drawn after each rebuild of the cache.
  std::vector<QStaticText> labels;
  std::vector<bool> labels_made;
  // The colours of the boxes and miniatures, looked up once per layout.
  std::vector<QColor> box_colours;
  std::vector<QColor> miniature_colours;
  // The titles as laid-out texts, one per box and miniature of the layout.
  std::vector<QStaticText> box_titles;
  std::vector<QStaticText> miniature_titles;
  void rebuild_links(Document& document) {
    links.rebuild(document, layout);
    labels.clear();
    labels_made.clear();
  }
  void clear_links() {
    links.clear();
    labels.clear();
    labels_made.clear();
  }
  bool animating = false;
  QImage animation_frame;  // shown instead of the map while an animation runs
  Animator animator;
  // The moves asked for while an animation ran, in order; while one of them runs, where the
  // moves it asks for go (before the ones behind it).
  std::deque<std::function<void()>> waiting;
  std::optional<std::size_t> insert_waiting_at;
  bool finishing = false;  // the waiting moves run without animation
  QImage back_buffer;      // the map as last painted

  MapDrag drag = MapDrag::None;
  MapDrag last_drag = MapDrag::None;
  int16_t pressed = -1;
  int16_t drop_target = -1;
  bool captured = false;
  bool left_tolerance = false;
  bool created_at_press = false;
  bool grabbed_miniature = false;
  QRect tolerance;
  MapPoint grab;
  QPoint last_pointer;  // client coordinates, for the background drag
  // The drag: the map as it was at the press, the two images and where one is now (client).
  QImage under;
  QImage full_image;
  QImage mini_image;
  QImage shown;    // the image drawn at image_at: the pressed box, then the full or mini image
  QRect image_at;
  int16_t slot_space = -1;  // painted as the empty slot while its box is dragged

  // The link menu: the press point and the first listed link.
  QPoint link_menu_point;
  int16_t link_menu_first = -1;

  // The link tool.
  QPointer<ScreenLine> rubber;
  int16_t link_source = -1;
};

}  // namespace qm

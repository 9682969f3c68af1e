// The map's pointer operations and keys: grabbing a box or miniature and dropping it, the
// background drag, the link menu at a press close to link ends, the context menus of the
// right button, creating a space at a point, the double click, the cursor and status text
// while the pointer moves, and the keys of the pane. The states are listed in
// map_pane_state.h.
#include "views/ui/map_pane_state.h"

#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "commands/command_numbers.h"
#include "store/structure_edits.h"
#include "widgets/display_text.h"
#include "views/map_drop.h"
#include "views/ui/box_drawing.h"
#include "views/view_menus.h"
#include "views/view_selection.h"

namespace qm {

namespace {

// Turns the pane's mouse and key events into edits, moves and menus. A left press settles one drag
// state and, for a box or miniature, prepares a snapshot of the map and the images to drag; moves
// act on that state, and the release carries out the drop. The release also leaves the pressed
// space and the state behind for a double click, which reads both. Hit tests and drops use logical
// points, client plus scroll position, while the dragged image is placed in client coordinates.
// Presses, double clicks and keys end a running animation before they read the layout.
QCursor named_cursor(const char* name, Qt::CursorShape fallback) {
  for (const char* form : {":/cursors/%1.svg", ":/cursors/%1.png", ":/icons/%1.svg"}) {
    QString path = QString::fromLatin1(form).arg(QLatin1String(name));
    if (QFile::exists(path)) return QCursor(QPixmap(path));
  }
  return QCursor(fallback);
}

QImage dragged_box_image(const Document& document, int16_t space, int width, int height, int unit) {
  // A miniature's height is unit / 6, which is 0 for a unit below 6; the minimum of 1 keeps the
  // image valid for the painter.
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  BoxLook look;
  look.box = QRect(0, 0, width, height);
  int t = title_strip_height(height, unit);
  // The strip lies one pixel inside the box: a width of 96 gives a strip from x 1, 94 wide. A
  // strip height of 3 or less gets no title.
  look.strip = QRect(1, 1, std::max(0, width - 2), std::max(0, t - 1));
  look.shadow_limit = 0;
  look.dragged = true;
  look.title = t > 3;
  look.title_text = display_to_qstring(document.spaces.title_of(space));
  look.space = qcolour_of_space(document, space);
  draw_box(painter, document, look);
  return image;
}

}  // namespace

void MapClass::mousePressEvent(QMouseEvent* event) {
  // Input during an animation ends it at its last frame first.
  finish_animations();
  Document& doc = document();
  QMdiSubWindow* window = frame_.window();
  if (window && window->mdiArea() && window->mdiArea()->activeSubWindow() != window) {
    // A click into a view that is not the active window only activates it.
    window->mdiArea()->setActiveSubWindow(window);
    return;
  }
  QPoint client = event->position().toPoint();
  QPoint logical = client + scroll_position();
  const int unit = impl_->layout.unit();
  if (event->button() == Qt::RightButton) {
    if (host_.create_tool_current()) return;
    const QPoint global = event->globalPosition().toPoint();
    MapHit hit = hit_test(logical, true);
    // Hit-tested as a left press: close to link ends, away from every box, the link menu
    // comes first; the context menu follows it.
    int link_choice = 0;
    if (hit.space < 0) {
      std::vector<int16_t> near = impl_->links.links_near(to_map_point(logical), unit);
      if (!near.empty()) {
        std::vector<ViewMenuItem> links;
        for (int16_t link : near) links.push_back(link_menu_item(doc, link));
        impl_->link_menu_point = logical;
        impl_->link_menu_first = near.front();
        impl_->drag = MapDrag::LinkMenu;
        // The choice is only kept here. Both menus are shown before either choice is carried out,
        // so the context menu is built from the document as it was at the press.
        link_choice = track_menu(links, global, false);
      }
    }
    impl_->drag = MapDrag::None;
    std::vector<ViewMenuItem> items;
    if (hit.space >= 0) {
      // Set before the menu opens, because the Rename branch below takes its space from clicked_.
      clicked_ = hit.space;
      items = space_context_menu(ViewKind::kMap, doc.spaces, hit.space);
    } else {
      items = children_menu(doc.spaces, frame_.focus());
    }
    int chosen = 0;
    if (items.empty()) doc.services().beep();
    else chosen = track_menu(items, global, true);
    // The link's choice is carried out even when the context menu was dismissed or had no items. A
    // choice of base + 12 means link 12.
    if (link_choice != 0) link_menu_chosen(static_cast<int16_t>(link_choice - commands::kLinkMenuBase));
    if (chosen == 0) return;
    // On the background the menu lists spaces, so the number less its base is the space to locate;
    // on a box it is a command.
    if (hit.space < 0) locate(static_cast<int16_t>(chosen - commands::kChildrenMenuBase));
    else if (chosen == commands::kRename) rename(clicked_);
    else MAPVIEWPROC(chosen);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // A press during link drawing changes nothing, as the left release is what ends the link.
  if (impl_->drag == MapDrag::DrawingLink) return;

  MapHit hit = hit_test(logical, true);
  impl_->created_at_press = false;
  impl_->grabbed_miniature = false;
  // The create tool acts only on the background; over a box or miniature the press grabs as usual.
  if (hit.space < 0 && host_.create_tool_current()) {
    QSize size = viewport()->size();
    impl_->grab = centring_grab(unit);
    int16_t created = create_space_at(doc, impl_->layout, to_map_point(logical), impl_->grab, {size.width(), size.height()});
    if (created >= 0) {
      // The new box needs a rectangle in the layout before view_rect is asked for it below. The
      // hit is then rewritten to the new space, so the same press goes on to drag it as a body,
      // and the release asks for its title.
      layout();
      recompute_scroll_ranges();
      frame_.set_selected(created);
      hit.space = created;
      hit.part = BoxPart::Body;
      hit.rect = impl_->layout.view_rect(created);
      impl_->created_at_press = true;
    }
  }
  impl_->pressed = -1;
  if (hit.space >= 0) {
    impl_->drag = hit.part == BoxPart::TitleStrip ? MapDrag::Title : MapDrag::Body;
    impl_->pressed = hit.space;
    impl_->grabbed_miniature = hit.miniature;
    if (!impl_->created_at_press) {
      // The grab is the box corner less the pointer, so pointer plus grab gives the corner. A box
      // at left 200 pressed at x 230 has grab -30; with the pointer at 300 its corner comes to
      // 270.
      impl_->grab = {hit.rect.left - logical.x(), hit.rect.top - logical.y()};
      // The grab is kept in full-box measure whatever was pressed: -5 within a miniature becomes
      // -30, and a move over another box divides by 6 again.
      if (hit.miniature) impl_->grab = {impl_->grab.x * 6, impl_->grab.y * 6};
    }
    // With miniatures left out, a pressed miniature yields the box it lies on, which is the target
    // already before the first move. A pressed box yields itself and so no target.
    MapHit under = hit_test(logical, false);
    impl_->drop_target = under.space >= 0 && under.space != hit.space ? under.space : -1;
    // Both images are twice as wide as high: a unit of 48 gives 96 by 48 for the full one and 16
    // by 8 for the small one.
    impl_->full_image = dragged_box_image(doc, hit.space, 2 * unit, unit, unit);
    impl_->mini_image = dragged_box_image(doc, hit.space, 2 * unit / 6, unit / 6, unit);
    QSize size = viewport()->size();
    // Set only while the snapshot is painted, so the empty slot is in the snapshot and later
    // paints of the map show the box again. A miniature leaves no slot.
    impl_->slot_space = hit.miniature ? -1 : hit.space;
    impl_->under = QImage(size, QImage::Format_RGB32);
    {
      QPainter painter(&impl_->under);
      paint_map(painter, size, true);
    }
    impl_->slot_space = -1;
    // Until the pointer leaves the click tolerance the grabbed box shows highlighted in place.
    QRect shown = to_qrect(hit.rect).translated(-scroll_position());
    impl_->shown = dragged_box_image(doc, hit.space, shown.width(), shown.height(), unit);
    impl_->image_at = QRect(shown.topLeft(), impl_->shown.size());
  } else {
    std::vector<int16_t> near = impl_->links.links_near(to_map_point(logical), unit);
    if (!near.empty()) {
      impl_->drag = MapDrag::LinkMenu;
      impl_->link_menu_point = logical;
      impl_->link_menu_first = near.front();
      std::vector<ViewMenuItem> items;
      for (int16_t link : near) items.push_back(link_menu_item(doc, link));
      const int chosen = track_menu(items, event->globalPosition().toPoint(), false);
      impl_->drag = MapDrag::None;
      impl_->last_drag = MapDrag::LinkMenu;
      if (chosen != 0) link_menu_chosen(static_cast<int16_t>(chosen - commands::kLinkMenuBase));
      return;
    }
    impl_->drag = MapDrag::Background;
  }
  // Both corners count, so the area is 9 by 9 pixels: a press at x 100 covers 96 to 104, and 105
  // starts the drag. Once left, the tolerance no longer applies, even when the pointer comes back.
  impl_->tolerance = QRect(client - QPoint(4, 4), client + QPoint(4, 4));
  impl_->left_tolerance = false;
  impl_->last_pointer = client;
  impl_->captured = true;
  viewport()->update();
}

void MapClass::mouseMoveEvent(QMouseEvent* event) {
  Document& doc = document();
  QPoint client = event->position().toPoint();
  QPoint logical = client + scroll_position();
  const int unit = impl_->layout.unit();

  if (impl_->drag == MapDrag::DrawingLink) {
    viewport()->setCursor(Qt::ArrowCursor);
    if (impl_->rubber) impl_->rubber->follow(event->globalPosition().toPoint());
    return;
  }
  if (impl_->drag == MapDrag::Background) {
    viewport()->setCursor(named_cursor("GrabCursor", Qt::ClosedHandCursor));
    // The content follows the pointer: 10 pixels to the right lower the scroll value by 10. The
    // last point advances even when the scroll bar is at its end, so turning back scrolls at once.
    QPoint moved = client - impl_->last_pointer;
    impl_->last_pointer = client;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
    return;
  }
  if ((impl_->drag == MapDrag::Title || impl_->drag == MapDrag::Body) && impl_->pressed >= 0) {
    viewport()->setCursor(Qt::ArrowCursor);
    if (!impl_->left_tolerance && impl_->tolerance.contains(client)) return;
    impl_->left_tolerance = true;
    QRect client_area = viewport()->rect();
    // A pointer at x 450 over a viewport 400 wide counts as 399, which keeps the drop point inside
    // the pane. The inner maximum is there for an empty viewport, since std::clamp needs its upper
    // bound not below the lower.
    QPoint clamped(std::clamp(client.x(), 0, std::max(0, client_area.width() - 1)),
                   std::clamp(client.y(), 0, std::max(0, client_area.height() - 1)));
    QPoint clamped_logical = clamped + scroll_position();
    // Taken before image_at changes, because the repaint must also cover the place the image
    // leaves.
    QRect old_area = impl_->image_at;
    MapHit over = hit_test(clamped_logical, false);
    // Over the background or its own old place the box keeps full size and has no target; over
    // another box it shrinks to a sixth and that box becomes the target.
    if (over.space < 0 || over.space == impl_->pressed) {
      impl_->drop_target = -1;
      impl_->shown = impl_->full_image;
      impl_->image_at = QRect(clamped + QPoint(impl_->grab.x, impl_->grab.y), impl_->shown.size());
    } else {
      impl_->drop_target = over.space;
      impl_->shown = impl_->mini_image;
      impl_->image_at = QRect(clamped + QPoint(impl_->grab.x / 6, impl_->grab.y / 6), impl_->shown.size());
    }
    viewport()->update(old_area.united(impl_->image_at));
    return;
  }

  // No operation: the cursor and the status bar tell what lies under the pointer.
  MapHit hit = hit_test(logical, true);
  const bool near_link_end = hit.space < 0 && !impl_->links.links_near(to_map_point(logical), unit).empty();
  const std::string title = hit.space >= 0 ? doc.spaces.title_of(hit.space) : std::string();
  const QString status = display_to_qstring(map_status_text(hit, near_link_end, title));
  // The create tool's cursor wins over the arrow close to a link end, but not over a box.
  if (hit.space >= 0) viewport()->setCursor(Qt::ArrowCursor);
  else if (host_.create_tool_current()) viewport()->setCursor(named_cursor("CreateToolCursor", Qt::CrossCursor));
  else if (near_link_end) viewport()->setCursor(Qt::ArrowCursor);
  else viewport()->setCursor(named_cursor("HandCursor", Qt::OpenHandCursor));
  host_.show_status(status);
}

void MapClass::mouseReleaseEvent(QMouseEvent* event) {
  Document& doc = document();
  if (event->button() == Qt::RightButton) {
    impl_->pressed = -1;
    impl_->drag = MapDrag::None;
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  QPoint client = event->position().toPoint();
  MapDrag state = impl_->drag;
  if (state == MapDrag::DrawingLink) {
    // The global point is passed on, as the link may end over another window.
    end_link_drawing(event->globalPosition().toPoint());
    return;
  }

  if (state == MapDrag::Title || state == MapDrag::Body) {
    int16_t space = impl_->pressed;
    // A space made by this press is named before it is dropped. Cancelling the dialog keeps the
    // space with the title it has.
    if (impl_->created_at_press && doc.spaces.valid(space)) {
      if (std::optional<std::string> title = host_.edit_title(this, doc.spaces.title_of(space))) {
        rename_space(doc, space, *title);
        host_.space_retitled(space);
      }
    }
    QRect area = viewport()->rect();
    QPoint clamped(std::clamp(client.x(), 0, std::max(0, area.width() - 1)),
                   std::clamp(client.y(), 0, std::max(0, area.height() - 1)));
    QSize size = viewport()->size();
    DropRequest request;
    request.space = space;
    // The target is the one the last move found, or the one from the press when the pointer stayed
    // within the tolerance: a plain click takes this path too.
    request.target = impl_->drop_target;
    request.pointer = to_map_point(clamped + scroll_position());
    request.grab = impl_->grab;
    request.client = {size.width(), size.height()};
    impl_->under = QImage();
    impl_->shown = QImage();
    impl_->image_at = QRect();
    DropResult result = drop_space(doc, impl_->layout, request);
    (void)result;
    layout();
    recompute_scroll_ranges();
    if (doc.spaces.valid(space)) frame_.set_selected(space);
  }
  // A release whose press captured nothing, such as the second release of a double click, sets -1;
  // so does a background drag, where pressed is -1.
  clicked_ = impl_->captured ? impl_->pressed : -1;
  impl_->captured = false;
  impl_->under = QImage();
  impl_->shown = QImage();
  impl_->image_at = QRect();
  impl_->full_image = QImage();
  impl_->mini_image = QImage();
  impl_->last_drag = state;
  impl_->drag = MapDrag::None;
  impl_->created_at_press = false;
  viewport()->update();
}

void MapClass::mouseDoubleClickEvent(QMouseEvent* event) {
  finish_animations();
  if (event->button() != Qt::LeftButton) return;
  Document& doc = document();
  // clicked_ comes from the release of the first click, and the space may have gone since, hence
  // the validity test.
  if (clicked_ < 0 || !doc.spaces.valid(clicked_)) {
    // On the background: a new space at the point.
    QPoint logical = event->position().toPoint() + scroll_position();
    QSize size = viewport()->size();
    const int unit = impl_->layout.unit();
    int16_t created = create_space_at(doc, impl_->layout, to_map_point(logical), centring_grab(unit),
                                      {size.width(), size.height()});
    if (created < 0) return;
    // Laid out before the dialog opens, so the new box can show behind it. As with a press,
    // cancelling keeps the space.
    layout();
    if (std::optional<std::string> title = host_.edit_title(this, doc.spaces.title_of(created))) {
      rename_space(doc, created, *title);
      host_.space_retitled(created);
    }
    frame_.set_selected(created);
    recompute_scroll_ranges();
    viewport()->update();
    return;
  }
  // The part grabbed by the first click decides: the title strip opens the text, the body zooms
  // in.
  if (impl_->last_drag == MapDrag::Title) host_.open_text_window(clicked_);
  else if (impl_->last_drag == MapDrag::Body) zoom_into(clicked_);
}

void MapClass::keyPressEvent(QKeyEvent* event) {
  finish_animations();
  Document& doc = document();
  switch (event->key()) {
    case Qt::Key_Backspace: {
      // A negative result means there is no space to go back to, and the key then does nothing.
      int16_t space = view_back(doc, host_.reading());
      if (space >= 0) go_to_space(space);
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      follow_from_selection();
      return;
    case Qt::Key_Delete:
      host_.delete_current_space();
      return;
    case Qt::Key_Up:
      broaden_focus();
      return;
    default:
      // The other arrows and the page keys do nothing in a map: the scroll area's own key
      // scrolling is not used.
      event->ignore();
  }
}

}  // namespace qm

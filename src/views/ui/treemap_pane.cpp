// The treemap pane `TreeMapClass`: its layout over the whole client area, its commands and
// keys, and the pointer: press, the drop candidate while moving, the drop on release, the
// create tool, double clicks and the status bar text. Painting and printing are in
// treemap_painting.cpp.
#include "views/ui/treemap_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "commands/command_numbers.h"
#include "widgets/display_text.h"
#include "widgets/named_pictures.h"
#include "views/view_menus.h"
#include "views/view_selection.h"
#include "views/ui/box_drawing.h"

namespace qm {

// Fits the tree below the focus into the client area as nested boxes and lets the pointer pick,
// move or create spaces there. With both scroll bars off, client and logical coordinates are the
// same, so event positions go straight to the hit test. Focus, orientation and title size live in
// the frame; lay_out reads them and rebuilds the boxes with their caches, so it has to follow any
// change to them. A press fills pressed_, candidate_ and inside_pressed_, moves update them for
// the painting, and the release copies them, clears them through end_press and only then acts.
TreeMapClass::TreeMapClass(TreeMapFrameClass& frame, ViewHost& host) : ViewPane(frame, host), frame_(frame) {
  setObjectName(QStringLiteral("TreeMapClass"));
  setProperty("qm_view_kind", kTreemapViewKind);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

TreeMapClass::~TreeMapClass() = default;

int TreeMapClass::title_height() const { return treemap_title_height(frame_.title_size(), logicalDpiY()); }

int16_t TreeMapClass::space_at(const QPoint& logical) const { return layout_.hit_test({logical.x(), logical.y()}).space; }

QRect TreeMapClass::space_rect(int16_t space) const { return to_qrect(layout_.view_rect(space)); }

// Rebuilds colours_ and titles_ in box order, one entry for each box. The painting looks them up
// by box index and uses them only while both sizes match the layout, so a changed colour shows
// after the next call here.
void TreeMapClass::lay_out() {
  const QSize client = viewport()->size();
  layout_.lay_out(document().spaces, frame_.focus(), {0, 0, client.width(), client.height()}, frame_.orientation(),
                  title_height());
  colours_.clear();
  colours_.reserve(layout_.boxes().size());
  for (const TreemapBox& box : layout_.boxes()) colours_.push_back(qcolour_of_space(document(), box.space));
  // The entries start empty and are handed to the box drawing by pointer as its title cache;
  // replacing them all drops texts prepared for earlier boxes.
  titles_.assign(layout_.boxes().size(), QStaticText());
  viewport()->update();
}

// Focuses on the parent that shows the space rather than on the space itself, and leaves the
// selection to the caller. An invalid number changes nothing.
void TreeMapClass::locate(int16_t space) {
  if (!document().spaces.valid(space)) return;
  frame_.set_focus(showing_parent(document().spaces, space));
  lay_out();
}

// Unlike locate, makes the space itself the focus and selects it too, both before the one layout.
void TreeMapClass::focus_on(int16_t space) {
  if (!document().spaces.valid(space)) return;
  frame_.set_focus(space);
  frame_.set_selected(space);
  lay_out();
}

void TreeMapClass::broaden_focus() {
  const int16_t focus = treemap_broadened_focus(document().spaces, frame_.focus());
  // A negative result means there is no broader focus to take, so the present layout stays.
  if (focus < 0) return;
  frame_.set_focus(focus);
  lay_out();
}

// The four layout commands change the frame first, which also checks the matching bar button, and
// then lay out, because lay_out reads the setting back from the frame. Opening a treemap sends two
// of them to get its first layout.
void TreeMapClass::view_command(int command) {
  switch (command) {
    case commands::kTreemapTall:
      frame_.set_orientation(kTreemapOrientationTall);
      lay_out();
      return;
    case commands::kTreemapWide:
      frame_.set_orientation(kTreemapOrientationWide);
      lay_out();
      return;
    case commands::kTreemapSmallTitles:
      frame_.set_title_size(kTreemapTitlesSmall);
      lay_out();
      return;
    case commands::kTreemapLargeTitles:
      frame_.set_title_size(kTreemapTitlesLarge);
      lay_out();
      return;
    case commands::kBroadenFocus:
      broaden_focus();
      return;
    case commands::kMapLocate: {
      const int16_t selected = frame_.selected();
      if (selected < 0) return;
      locate(selected);
      // The number was read before locate and is set again after it, so the command ends with the
      // same space selected under its new focus.
      frame_.set_selected(selected);
      return;
    }
    case commands::kPrint:
      print_treemap();
      return;
    default:
      shared_command(command);
      return;
  }
}

void TreeMapClass::resizeEvent(QResizeEvent* event) {
  ViewPane::resizeEvent(event);
  // The boxes fill the client area exactly, so a new size needs a new layout and not just a
  // repaint.
  lay_out();
}

// Repaints one box with its shadow: a box of 40 by 20 pixels updates 41 by 21. A space with an
// empty rectangle is skipped.
void TreeMapClass::update_space(int16_t space) {
  const QRect rect = space_rect(space);
  // The shadow reaches one pixel right and below.
  if (!rect.isEmpty()) viewport()->update(rect.adjusted(0, 0, 1, 1));
}

// Copies both numbers before clearing them, since the boxes that lose their highlight must still
// be repainted. The candidate is -1 if the pointer was last over no box.
void TreeMapClass::end_press() {
  const int16_t pressed = pressed_;
  const int16_t candidate = candidate_;
  pressed_ = -1;
  candidate_ = -1;
  inside_pressed_ = false;
  update_space(pressed);
  update_space(candidate);
}

void TreeMapClass::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
  if (press_only_activates()) return;
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    // A right press during a left drag is ignored, so no menu opens while a space is held.
    if (pressed_ >= 0 || drawing_link()) return;
    const int16_t space = space_at(at);
    if (space >= 0) context_menu(space, event->globalPosition().toPoint());
    return;
  }
  if (drawing_link()) return;
  const TreemapHit hit = layout_.hit_test({at.x(), at.y()});
  if (hit.space < 0) return;
  pressed_ = hit.space;
  // The candidate starts as the pressed space itself, so a release without any move counts as a
  // click and not as a drop.
  candidate_ = hit.space;
  inside_pressed_ = true;
  update_space(pressed_);
}

void TreeMapClass::mouseMoveEvent(QMouseEvent* event) {
  if (follow_link_drawing(event->globalPosition().toPoint())) return;
  const QPoint at = event->position().toPoint();
  viewport()->setCursor(host().create_tool_current() ? named_cursor("CreateToolCursor") : QCursor(Qt::ArrowCursor));
  const TreemapHit hit = layout_.hit_test({at.x(), at.y()});
  // The status text is sent only when the space under the pointer changes, not at every move.
  if (hit.space != status_space_) {
    status_space_ = hit.space;
    host().show_status(hit.space >= 0 ? display_to_qstring(document().spaces.title_of(hit.space)) : QString());
  }
  if (pressed_ < 0) return;
  const bool inside = space_rect(pressed_).contains(at);
  if (inside != inside_pressed_) {
    inside_pressed_ = inside;
    update_space(pressed_);
  }
  // A space's descendants lie inside its own rectangle, where the candidate is the space
  // itself: nothing is ever dropped into itself.
  const int16_t candidate = inside ? pressed_ : hit.space;
  if (candidate == candidate_) return;
  const int16_t previous = candidate_;
  candidate_ = candidate;
  // The pressed space is left out because its look follows inside_pressed_, handled above. With 5
  // pressed, moving onto 8 repaints 8 alone; going on to 9 repaints 8 and 9.
  if (previous != pressed_) update_space(previous);
  if (candidate != pressed_) update_space(candidate);
}

void TreeMapClass::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (drawing_link()) {
    end_link_drawing(event->globalPosition().toPoint());
    return;
  }
  if (pressed_ < 0) return;
  Document& doc = document();
  const QPoint at = event->position().toPoint();
  const int16_t pressed = pressed_;
  const int16_t candidate = candidate_;
  // Taken before the drop changes the tree, so the rectangle belongs to the layout the user
  // released on.
  const MapRect candidate_rect = layout_.view_rect(candidate);
  end_press();
  if (host().create_tool_current()) {
    // The child goes under the space pressed, wherever the button is released. A negative number
    // means none was made, and then there is nothing to show or rename.
    const int16_t made = create_from_menu(doc, commands::kCreateChild, pressed);
    if (made >= 0) {
      created(made);
      rename(made);
    }
  } else if (candidate != pressed && treemap_drop(doc, pressed, candidate, candidate_rect, {at.x(), at.y()})) {
    // The moved space keeps its number, so it is laid out in its new place and then selected. A
    // drop that is refused falls to the branch below and selects it where it was.
    lay_out();
    frame_.set_selected(pressed);
  } else {
    frame_.set_selected(pressed);
  }
  set_clicked_space(pressed);
}

void TreeMapClass::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || drawing_link()) return;
  const QPoint at = event->position().toPoint();
  const TreemapHit hit = layout_.hit_test({at.x(), at.y()});
  if (hit.space < 0) return;
  set_clicked_space(hit.space);
  if (hit.part == 2) host().open_text_window(hit.space);
  else focus_on(hit.space);
}

void TreeMapClass::keyPressEvent(QKeyEvent* event) {
  // Shared keys come first, so the Up key broadens the focus only if they have not taken it.
  // Ignoring the rest lets Qt pass them on to the parent widget.
  if (shared_key(event)) return;
  if (event->key() == Qt::Key_Up) {
    broaden_focus();
    return;
  }
  event->ignore();
}

}  // namespace qm

// The map pane's window procedure MAPVIEWPROC: the bar's controls, the context menu's and the
// map's own menus' commands, the commands the frame passes to the current view (colours,
// rename, clean up, print, the link tool, the open commands), the scale, follow from the
// selection, and the menus tracked at the pointer.
#include "views/ui/map_pane_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>

#include "commands/command_numbers.h"
#include "navigation/ui/link_dialogs.h"
#include "store/structure_edits.h"
#include "widgets/display_text.h"
#include "views/map_cleanup.h"
#include "views/map_scroll.h"
#include "views/selection_follow.h"
#include "views/space_colours.h"
#include "views/view_opening.h"
#include "views/view_selection.h"
#include "views/ui/view_frame.h"

namespace qm {

void MapClass::choose_scale(int requested) {
  int value = chosen_map_scale(requested);
  int old_unit = scale_unit();
  QPoint old_scroll = scroll_position();
  frame_.set_scale_value(value);
  frame_.bar()->scale_list()->setCurrentIndex(map_scale_position(value));
  layout();
  recompute_scroll_ranges();
  horizontalScrollBar()->setValue(rescaled_scroll(old_scroll.x(), value, old_unit));
  verticalScrollBar()->setValue(rescaled_scroll(old_scroll.y(), value, old_unit));
  setFocus();
}

void MapClass::clean_up() {
  clean_up_map(document(), frame_.focus());
  layout();
  recompute_scroll_ranges();
}

void MapClass::follow_from_selection() {
  const int16_t destination = followed_destination(host_, this, frame_.selected());
  if (destination < 0) {
    document().services().beep();
    return;
  }
  go_to_space(destination);
}

void MapClass::link_menu_chosen(int16_t link) {
  Document& doc = document();
  if (link < 0 || link >= doc.links.count()) return;
  LinkRecord first;
  bool near_destination = false;
  if (impl_->link_menu_first >= 0 &&
      doc.links.read(impl_->link_menu_first, &first, nullptr, nullptr) == LinkReadStatus::Done) {
    QRect destination = box_rect(doc.spaces.index_of(first.destination()));
    near_destination = !destination.isEmpty() && destination.adjusted(-8, -8, 8, 8).contains(impl_->link_menu_point);
  }
  LinkRecord record;
  bool readable = doc.links.read(link, &record, nullptr, nullptr) == LinkReadStatus::Done;
  int result = host_.edit_link(this, link, true);
  if (result == kLinkEditorDelete) {
    doc.links.remove(link);
    layout();
  } else if (result == kLinkEditorChanged && readable) {
    int16_t far_end = doc.spaces.index_of(near_destination ? record.source() : record.destination());
    layout();
    if (far_end >= 0) go_to_space(far_end);
  }
}

void MapClass::rename(int16_t space) {
  if (rename_with_dialog(host_, this, space)) viewport()->update();
}

void MapClass::MAPVIEWPROC(int command) {
  Document& doc = document();
  // The menus' own numbers. The menus themselves hand their spaces and links over directly,
  // so that a document with more than 1,000 links or spaces does not make 7000 + link and
  // 8000 + space meet.
  if (command >= commands::kChildrenMenuBase && command < commands::kChildrenMenuBase + 1000) {
    locate(static_cast<int16_t>(command - commands::kChildrenMenuBase));
    return;
  }
  if (command >= commands::kLinkMenuBase && command < commands::kLinkMenuBase + 1000) {
    link_menu_chosen(static_cast<int16_t>(command - commands::kLinkMenuBase));
    return;
  }
  switch (command) {
    case commands::kMapScale:
      choose_scale(frame_.bar()->scale_list()->currentData().toInt());
      return;
    case commands::kShowLinks:
      if (frame_.bar()->show_links()->isChecked()) impl_->rebuild_links(doc);
      else impl_->clear_links();
      viewport()->update();
      return;
    case commands::kShowText:
      viewport()->update();
      return;
    case commands::kMapLocate: {
      int16_t target = map_locate_target(doc.spaces, frame_.focus(), frame_.selected());
      if (target >= 0) locate(target);
      return;
    }
    case commands::kBroadenFocus:
      broaden_focus();
      return;
    case commands::kFocusSpace:
      zoom_into(clicked_);
      return;
    case commands::kOpenSpace:
      if (doc.spaces.valid(clicked_)) host_.open_text_window(clicked_);
      return;
    case commands::kRename:
      rename(frame_.selected());
      return;
    case commands::kBrowseLinks: {
      if (!doc.spaces.valid(clicked_)) return;
      int16_t chosen = host_.browse_links(this, clicked_, nullptr);
      if (chosen >= 0) {
        int16_t destination = follow_link_destination(doc, host_.reading(), chosen);
        if (destination >= 0) {
          layout();
          go_to_space(destination);
          return;
        }
      }
      layout();
      return;
    }
    case commands::kMapCleanUp:
      clean_up();
      return;
    case commands::kRoadmap:
      if (doc.spaces.valid(clicked_)) host_.roadmap(clicked_);
      return;
    case commands::kPrint:
      print_map();
      return;
    case commands::kLinkTool:
      start_link_tool();
      return;
    case commands::kNewMapView:
    case commands::kNewTreemapView:
    case commands::kNewOutlineView:
    case commands::kNewChartView:
      if (open_command_allowed(ViewKind::kMap, command, doc.options.views)) host_.open_view(command, host_.current_space());
      return;
    case commands::kOpenTextWindow: {
      TextWindowOpening opening = text_window_opening(doc.spaces, host_.current_space());
      if (opening.alert) doc.services().show_alert(AlertLevel::Advice, kTextWindowAlertTitle, *opening.alert);
      else if (opening.space >= 0) host_.open_text_window(opening.space);
      return;
    }
    default:
      // The pane's own numbers above 260 (the bar's, the context menu's) are taken first: only
      // what is left can be a colour command.
      if (commands::is_colour_command(command)) {
        int16_t selected = frame_.selected();
        if (apply_colour_command(doc, selected, command)) {
          host_.show_colour(space_colour_number(doc, selected));
          layout();
        }
      }
      return;
  }
}

// Shows a menu of the items at the screen point (centred on it horizontally, or with its left
// edge there) and gives the chosen command, 0 for none. Items with a column break start a new
// column, as the children menu's do every fifteen.
int MapClass::track_menu(const std::vector<ViewMenuItem>& items, const QPoint& global, bool centred) {
  QMenu menu(this);
  QGridLayout* grid = nullptr;
  int row = 0, column = 0;
  bool columns = std::any_of(items.begin(), items.end(), [](const ViewMenuItem& i) { return i.column_break; });
  QWidget* sheet = nullptr;
  int chosen = 0;
  if (columns) {
    // A menu in columns of fifteen: one sheet of buttons inside the menu.
    sheet = new QWidget(&menu);
    grid = new QGridLayout(sheet);
    grid->setSpacing(0);
    grid->setContentsMargins(2, 2, 2, 2);
  }
  for (const ViewMenuItem& item : items) {
    if (item.command == 0) {
      if (!columns) menu.addSeparator();
      continue;
    }
    QString text = display_to_qstring(item.text);
    if (columns) {
      if (item.column_break && row > 0) {
        ++column;
        row = 0;
      }
      auto* button = new QToolButton(sheet);
      button->setText(text);
      button->setAutoRaise(true);
      button->setToolButtonStyle(Qt::ToolButtonTextOnly);
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      connect(button, &QToolButton::clicked, &menu, [&menu, &chosen, command = item.command] {
        chosen = command;
        menu.close();
      });
      grid->addWidget(button, row++, column);
    } else {
      QAction* action = menu.addAction(text);
      action->setData(item.command);
    }
  }
  if (columns) {
    auto* holder = new QWidgetAction(&menu);
    holder->setDefaultWidget(sheet);
    menu.addAction(holder);
  }
  const QPoint at = centred ? global - QPoint(menu.sizeHint().width() / 2, 0) : global;
  if (QAction* action = menu.exec(at)) chosen = action->data().toInt();
  return chosen;
}

}  // namespace qm

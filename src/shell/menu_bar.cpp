// The Qt menu bar over the menu tree and rules. An item's text keeps the resource's "\t"
// accelerator text, which QMenu shows right-aligned; the keys themselves live on separate
// actions so that a command with two key combinations ("Ctrl+C", "Ctrl+Ins") works with both.
#include "shell/menu_bar.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QVBoxLayout>

#include "commands/accelerators.h"
#include "commands/command_numbers.h"
#include "navigation/reading.h"
#include "text/ui/text_window.h"
#include "widgets/control_text.h"
#include "shell/frame.h"
#include "widgets/display_text.h"

namespace qm {

using commands::Popup;

namespace {

// The private clipboard format of copied writing spaces.
const QString kWritingSpaceFormat = QStringLiteral("_WritingSpace");

}  // namespace

// The items are built first, then the accelerators, and last the popups are enabled or grayed.
// That last step already calls the state source, so whatever the source reads must be usable
// before this constructor runs.
MenuBar::MenuBar(QMenuBar* bar, QWidget* window, StateSource state, CommandSink send,
                 QObject* parent)
    : QObject(parent), bar_(bar), state_(std::move(state)), send_(std::move(send)) {
  bar->clear();
  for (const commands::MenuPopup& resource : commands::menu_bar()) {
    QString title = QString::fromLatin1(resource.title.data(), resource.title.size());
    QMenu* menu = nullptr;
    if (resource.popup == Popup::kText) {
      // This menu gets no parent, since it is not put on the bar, so nothing in Qt deletes it and
      // the destructor has to.
      menu = new QMenu(title);
      text_popup_ = menu;
    } else {
      menu = bar->addMenu(title);
    }
    popups_[resource.popup] = menu;
    for (const commands::MenuItem& entry : resource.items) {
      // Command number 0 marks a separator, which gets no entry in the item map.
      if (entry.command == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromLatin1(entry.text.data(), entry.text.size()));
      int number = entry.command;
      action->setData(number);
      connect(action, &QAction::triggered, this, [this, number] { this->send(number); });
      items_[number] = action;
    }
    Popup popup = resource.popup;
    // The update runs just before the menu appears, so items may be out of date while their popup
    // is closed. Code that relies on an item's enabled state must call update_popup first, as
    // send_accelerator does.
    connect(menu, &QMenu::aboutToShow, this, [this, popup] { update_popup(popup); });
  }
  for (const commands::Accelerator& row : commands::shortcuts()) {
    auto* action = new QAction(window);
    action->setShortcut(QKeySequence(QString::fromLatin1(row.keys.data(), row.keys.size()),
                                     QKeySequence::PortableText));
    action->setShortcutContext(Qt::WindowShortcut);
    int number = row.command;
    action->setData(number);
    // The key goes through send_accelerator and not straight to send, because this action is
    // separate from the menu item and stays enabled when the item is grayed.
    connect(action, &QAction::triggered, this, [this, number] { send_accelerator(number); });
    window->addAction(action);
    accelerators_.push_back(action);
  }
  update_popups_enabled();
}

// The other menus were made by the bar's addMenu and belong to the bar; deleting them here would
// delete them twice.
MenuBar::~MenuBar() { delete text_popup_; }

QMenu* MenuBar::popup(Popup popup) const {
  auto found = popups_.find(popup);
  return found == popups_.end() ? nullptr : found->second;
}

QAction* MenuBar::item(int command) const {
  auto found = items_.find(command);
  return found == items_.end() ? nullptr : found->second;
}

// Both menu items and accelerators end here, so the test for commands that land later covers them
// both. An empty sink is tested because calling an empty std::function throws.
void MenuBar::send(int command) {
  if (commands::lands_later(command) || !send_) return;
  send_(command);
}

void MenuBar::send_accelerator(int command) {
  // An accelerator brings the popup of its item up to date first and sends nothing for an
  // item that is grayed; the items of the popup held aside are not on the bar and always send.
  Popup popup;
  // A command that belongs to no popup skips the checks and is sent, and so is every command when
  // there is no state source.
  if (commands::popup_of(command, popup) && popup != Popup::kText && state_) {
    const commands::MenuState state = state_();
    if (!commands::popup_enabled(popup, state)) return;
    update_popup(popup);
    // Only an item that exists and is grayed stops the command; a number without an item goes
    // through.
    if (QAction* action = item(command); action != nullptr && !action->isEnabled()) return;
  }
  send(command);
}

void MenuBar::update_popup(Popup popup) {
  QMenu* menu = this->popup(popup);
  if (!menu || !state_) return;
  commands::MenuState state = state_();
  std::vector<commands::ItemUpdate> updates = commands::update_popup(popup, state);
  if (popup == Popup::kBookmark) {
    // Bookmark items are thrown away and made anew on each update, so a removed bookmark leaves no
    // item behind. The number is erased from the map first, so that item() can't return an action
    // about to go. deleteLater keeps the action alive until the event loop runs again, which
    // matters when the rebuild happens inside that action's own signal.
    for (QAction* action : bookmark_items_) {
      items_.erase(action->data().toInt());
      menu->removeAction(action);
      action->deleteLater();
    }
    bookmark_items_.clear();
  }
  for (const commands::ItemUpdate& update : updates) {
    QAction* action = item(update.command);
    // Only the bookmark popup makes missing items, in the order of the updates. In the other
    // popups an update without an item is skipped below.
    if (!action && popup == Popup::kBookmark) {
      action = menu->addAction(QString());
      int number = update.command;
      action->setData(number);
      connect(action, &QAction::triggered, this, [this, number] { this->send(number); });
      items_[number] = action;
      bookmark_items_.push_back(action);
    }
    if (!action) continue;
    QString text = display_to_qstring(update.text);
    // A bookmark is named after a title: its "&" is a character, not a mnemonic.
    if (update.command >= commands::kFirstBookmark && update.command <= commands::kLastBookmark) {
      text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    }
    action->setText(text);
    action->setEnabled(update.enabled);
  }
  // The window list comes after the fixed items have been updated and is always rebuilt at the end
  // of the menu.
  if (popup == Popup::kWindows) list_workspace_windows(menu);
}

void MenuBar::list_workspace_windows(QMenu* menu) {
  for (QAction* action : window_items_) {
    menu->removeAction(action);
    action->deleteLater();
  }
  window_items_.clear();
  if (!workspace_) return;
  QList<QMdiSubWindow*> windows = workspace_->subWindowList();
  if (windows.isEmpty()) return;
  // The separator is stored with the window items so that the next rebuild removes it too. With no
  // windows open the function has already returned, and no stray separator is left.
  window_items_.push_back(menu->addSeparator());
  int position = 0;
  for (QMdiSubWindow* window : windows) {
    // A "&" of a title is a letter of the title, not the item's mnemonic mark.
    QString text = QStringLiteral("&%1 %2").arg(position + 1).arg(QString(window->windowTitle()).replace('&', QStringLiteral("&&")));
    // The third window reads "3" and its title, with 3 as the mnemonic, and carries
    // kFirstWorkspaceWindow + 2. The title is filled in last, so a "%1" inside it is not taken for
    // a placeholder.
    QAction* action = menu->addAction(text);
    action->setData(commands::kFirstWorkspaceWindow + position);
    // Only the active window carries the check mark, as in the workspace's own list.
    action->setCheckable(window == workspace_->activeSubWindow());
    action->setChecked(action->isCheckable());
    // The action can outlive its window, because the list is rebuilt only when the popup is about
    // to show. A QPointer turns null when its object is deleted, so a late click does nothing.
    // These items activate the window directly and don't pass through send.
    QPointer<QMdiSubWindow> target(window);
    QPointer<QMdiArea> workspace(workspace_);
    connect(action, &QAction::triggered, this, [target, workspace] {
      if (target && workspace) workspace->setActiveSubWindow(target);
    });
    window_items_.push_back(action);
    ++position;
  }
}

void MenuBar::update_popups_enabled() {
  if (!state_) return;
  commands::MenuState state = state_();
  for (auto& [popup, menu] : popups_) {
    // The popup held aside has no place on the bar, so it is left out of the enabling here.
    if (popup == Popup::kText) continue;
    menu->menuAction()->setEnabled(commands::popup_enabled(popup, state));
  }
  if (bar_) bar_->update();
}

// The state is gathered afresh on each call and nothing is cached, so the rules see the frame as
// it is at that moment. Fields whose condition fails keep the defaults of MenuState.
commands::MenuState menu_state_of(QuillmarchMDIFrame& frame) {
  commands::MenuState state;
  state.target = frame.target_state();
  Document& document = frame.document();
  state.document_title = qstring_to_display(frame.document_title());
  int16_t current = commands::current_writing_space(state.target);
  if (current >= 0) state.current_space_title = document.spaces.title_of(current);
  const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
  // The clipboard may have no data object at all, hence the null test before the format is asked
  // for.
  state.clipboard_has_spaces = clipboard && clipboard->hasFormat(kWritingSpaceFormat);
  state.palette_exists = frame.tool_palette() != nullptr;
  state.status_bar_shown = frame.status_bar_shown();
  state.views_allowed = document.options.views;
  const Bookmarks& bookmarks = frame.reading().bookmarks;
  for (const BookmarkMenuItem& item : bookmarks.menu_items()) state.bookmarks.push_back({item.command, item.text});
  // "&Mark this page" reads for the space of the active text window.
  if (state.target.has_text_window && document.spaces.valid(state.target.text_window_space)) {
    // The bookmark is looked up by the record's identity and not by its index; a result of 0 or
    // more means the page is marked.
    state.page_marked =
        bookmarks.bookmark_of(document.spaces.record_at(state.target.text_window_space).identity()) >= 0;
  }
  // Undo and redo names are filled in only for a text window that is editing, and each only when
  // its history has a step to offer.
  if (BookFrameClass* text = as_text_window(frame.active_text_window()); text != nullptr && text->editing()) {
    const EditHistory& history = text->pane()->history();
    if (history.can_undo()) state.undo_name = std::string(undo_kind_name(history.undo_kind()));
    if (history.can_redo()) state.redo_name = std::string(undo_kind_name(history.redo_kind()));
  }
  return state;
}

MenuBar* install_menu_bar(QuillmarchMDIFrame& frame) {
  QuillmarchMDIFrame* target = &frame;
  // The two functions keep a plain pointer to the frame. That holds because the menu object is a
  // child of the frame and is destroyed with it.
  auto* menus = new MenuBar(
      frame.menuBar(), &frame, [target] { return menu_state_of(*target); },
      [target](int number) { target->command(number); }, &frame);
  menus->set_workspace(frame.workspace());
  QObject::connect(&frame, &QuillmarchMDIFrame::document_state_changed, menus,
                   &MenuBar::update_popups_enabled);
  return menus;
}

void rebuild_bookmark_menu(QuillmarchMDIFrame& frame) {
  // The empty name matches any object name, so the menu bar object is found by its type among the
  // frame's direct children.
  if (MenuBar* menus = frame.findChild<MenuBar*>(QString(), Qt::FindDirectChildrenOnly)) menus->update_popup(Popup::kBookmark);
}

// The box is on the stack and exec waits until it closes, so its labels, layouts and buttons are
// deleted with it on return.
void show_about_box(QWidget* parent) {
  QDialog box(parent);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setWindowTitle(QStringLiteral("About Quillmarch"));
  auto* layout = new QVBoxLayout(&box);
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(&box);
  icon->setPixmap(QIcon(picture_file("QuillmarchIcon")).pixmap(32, 32));
  auto* swash = new QLabel(&box);
  swash->setPixmap(QIcon(picture_file("Swash")).pixmap(160, 40));
  row->addWidget(icon);
  row->addWidget(swash);
  layout->addLayout(row);
  auto* version = new QLabel(QStringLiteral("Quillmarch %1.%2.%3 %4").arg(2).arg(0).arg("0").arg(""),
                             &box);
  version->setObjectName(QStringLiteral("version"));
  layout->addWidget(version);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  box.exec();
}

}  // namespace qm

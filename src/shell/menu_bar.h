// The frame's menu bar built from the menu tree: seven popups on the bar, the "&Text" popup
// held aside, the accelerators "Shortcuts" as window-wide actions, and the enabling and
// relabelling rules applied each time a popup is about to show. Every item and accelerator
// sends its command number through one sink (the frame's command()).
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

#include "commands/menu_rules.h"
#include "commands/menu_tree.h"

class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;
class QWidget;

namespace qm {

class QuillmarchMDIFrame;

class MenuBar : public QObject {
  Q_OBJECT

 public:
  using StateSource = std::function<commands::MenuState()>;
  using CommandSink = std::function<void(int number)>;

  // Fills `bar` (emptied first) and puts the accelerators on `window` (the frame), active
  // whichever of its children has the focus. An accelerator whose item the rules gray sends
  // nothing. Commands whose work lands later are never sent.
  MenuBar(QMenuBar* bar, QWidget* window, StateSource state, CommandSink send,
          QObject* parent = nullptr);
  ~MenuBar() override;

  // The popup's menu; for "&Text" the popup held aside (not on the bar).
  QMenu* popup(commands::Popup popup) const;
  // The item of a command in its popup, or nullptr (bookmark items exist only while listed).
  QAction* item(int command) const;
  // The accelerator actions, one per row of "Shortcuts".
  const std::vector<QAction*>& accelerators() const { return accelerators_; }

  // What aboutToShow runs: brings the popup's items up to date with the state.
  void update_popup(commands::Popup popup);
  // A document was loaded, made or closed: "&Quillmarch" to "&Windows" enable or gray.
  void update_popups_enabled();
  // The workspace whose windows the "&Windows" popup lists after its items (9000 and up).
  void set_workspace(QMdiArea* workspace) { workspace_ = workspace; }

 private:
  void send(int command);
  void send_accelerator(int command);
  void list_workspace_windows(QMenu* menu);

  QPointer<QMenuBar> bar_;
  StateSource state_;
  CommandSink send_;
  std::map<commands::Popup, QMenu*> popups_;
  std::map<int, QAction*> items_;
  std::vector<QAction*> accelerators_;
  std::vector<QAction*> bookmark_items_;
  std::vector<QAction*> window_items_;
  QPointer<QMdiArea> workspace_;
  QMenu* text_popup_ = nullptr;  // owned: held aside, deleted with the menu bar object
};

// The menu state of the frame as the rules read it.
commands::MenuState menu_state_of(QuillmarchMDIFrame& frame);

// Builds the frame's menu bar wired to its state and command(); updates the popups' enabling
// when the frame says the document state changed. The frame owns the result.
MenuBar* install_menu_bar(QuillmarchMDIFrame& frame);

// The "&Bookmark" popup rebuilt from the reading's bookmarks (items 120 to 129 in slot order)
// and "&Mark this page" relabelled, as soon as the bookmarks change. Nothing without a menu bar.
void rebuild_bookmark_menu(QuillmarchMDIFrame& frame);

// The about box ("AboutBox"): the application icon, the picture "Swash" and the version line;
// OK closes it. Modal.
void show_about_box(QWidget* parent);

}  // namespace qm

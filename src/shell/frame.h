// The frame window: the one QMainWindow of the program, holding the workspace (a QMdiArea) in
// which every text window and structure view lives, the 16-pixel status bar under it, and the
// shell state the rest of the program asks for: the document, the current view, the active
// text window, the text window list, the tool palette and the status bar shown flag.
//
// Every menu item, accelerator, palette tool and bar button arrives at command(number).
// Windows of the workspace are QMdiSubWindows whose widget implements WorkspacePane; the
// walks over the workspace (window_walks.h) read a window only through that interface.
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "commands/command_target.h"
#include "files/document_records.h"
#include "files/document_reader.h"
#include "navigation/link_following.h"
#include "platform/services.h"
#include "store/document.h"
#include "widgets/click_activation.h"
#include "widgets/workspace_pane.h"

class QLabel;

namespace qm {

class PrintService;
class Reading;
class ViewHost;

// Which file dialog the file commands ask for.
// ImportTwine may answer several files, joined by kFileListSeparator.
enum class FileDialogKind { Open, SaveAs, OpenReading, SaveReading, ImportText, ImportTwine, ExportTwee,
                            ExportText, ExportHtml, HtmlTemplate };

class QuillmarchMDIFrame : public QMainWindow {
  Q_OBJECT

 public:
  // The frame keeps references to the services, the document and the reading, which outlive
  // it. The document is not made here: start-up (or a test) opens one through the file
  // commands, which call document_ready.
  QuillmarchMDIFrame(Services& services, Document& document, Reading& reading, QWidget* parent = nullptr);
  ~QuillmarchMDIFrame() override;

  Services& services() { return services_; }
  Document& document() { return document_; }
  Preferences& preferences() { return document_.preferences; }
  Reading& reading() { return reading_; }

  // What the structure views ask of the desktop (a FrameViewHost, set by start-up; nullptr
  // in bare tests).
  ViewHost* view_host() const { return view_host_; }
  void set_view_host(ViewHost* host) { view_host_ = host; }

  // The workspace (MDI client) in which every text window, view and the tool palette live.
  QMdiArea* workspace() const { return workspace_; }

  // Every command number ends here (the frame's command dispatch).
  void command(int number);
  // Every text window in editing mode writes its changed text back into its space, so that
  // what reads the document's texts (saving, the save question, export, find ...) reads what
  // the author sees. Before a command that works on the pane's own copy (undo, the
  // clipboard, Clear, Select all, colours) nothing is written.
  void commit_text_windows(int before_command = 0);

  // "Quillmarch: %Fs" with the document title.
  void set_frame_title();
  // The document title: "Untitled" for a new document, else its file name without extension.
  QString document_title() const;

  // True while a document is in memory (false after "&Close").
  bool document_loaded() const { return document_loaded_; }
  // Called after a document was made or loaded: loaded flag, title, status bar flag, menus.
  void document_ready();
  // Called after the document was closed: the document menus gray.
  void document_closed();

  // The status bar: 16 pixels across the bottom while shown.
  void set_status_text(const QString& text);
  QString status_text() const;
  QLabel* status_bar() const { return status_bar_; }
  bool status_bar_shown() const { return status_bar_shown_; }
  void set_status_bar_shown(bool shown);

  // The current view: the structure view most recently activated; none once a text window is
  // activated. The active text window likewise. Both are workspace windows or nullptr.
  QMdiSubWindow* current_view() const { return current_view_; }
  QMdiSubWindow* active_text_window() const { return active_text_window_; }
  // What the command target and the menu rules read of the shell.
  commands::TargetState target_state() const;

  // The tool palette (TOOLBARX) lives in the workspace; every walk skips it. Setting another
  // one (or nullptr) destroys the palette there was.
  void set_tool_palette(QWidget* palette);
  QWidget* tool_palette() const { return tool_palette_; }
  // Made by the tool palette's owner; called when the palette must exist again (New, Open).
  std::function<void(QuillmarchMDIFrame&)> create_tool_palette;

  // The text window list: at most 20 entries in opening order. add gives false when the
  // list stayed full after the oldest window was asked to close (the window is not entered).
  bool add_text_window(QMdiSubWindow* window);
  void remove_text_window(QMdiSubWindow* window);
  // The first text window in the list showing the space, or nullptr.
  QMdiSubWindow* text_window_for(int16_t space) const;
  std::vector<QMdiSubWindow*> text_windows() const;
  // The open text windows as link following sees them: entry k is the space that window k of
  // text_windows() shows (-1 none), and the position of the active text window (-1 none).
  std::vector<int16_t> text_window_spaces() const;
  int active_text_window_position() const;

  // Adds a window to the workspace and shows it. Its activation reaches the frame through the
  // workspace; a window that closes tells window_closing.
  QMdiSubWindow* add_workspace_window(QWidget* frame_widget);

  // The file dialogs of the file commands. Replaced in tests; the default shows the native
  // dialog with the string table's filters. An empty result means the user cancelled.
  std::function<QString(FileDialogKind kind, const QString& initial)> choose_file;

  // Opening windows, supplied by the view and text window developers; start-up fills them.
  // open_map_view opens a map view on a space (nullptr when none could be opened).
  std::function<QMdiSubWindow*(QuillmarchMDIFrame&, int16_t space)> open_map_view;
  // Carries out a move of link following, history, bookmarks or the compass: opens, shows or
  // activates a text window (positions as in text_window_spaces()).
  std::function<void(QuillmarchMDIFrame&, const Move&)> carry_out_move;
  // Reopens one window the loaded file recorded (nullptr when it is not of a kind we open).
  std::function<QMdiSubWindow*(QuillmarchMDIFrame&, const WindowToOpen&)> reopen_window;
  // Selects and shows a space in a structure view (the destination of a link chosen from the
  // link list); false when the window is not a view that can.
  std::function<bool(QMdiSubWindow* view, int16_t space)> locate_in_view;
  // The link browser of "Browse links"; replaced in tests. Gives the chosen link or -1.
  std::function<int16_t(QuillmarchMDIFrame&, int16_t source)> browse_links;
  // The HTML export options dialog, opened from the document options on the document's HTML
  // settings; "HTML Export..." is grayed while none is set.
  std::function<void(QuillmarchMDIFrame&, QWidget* owner)> html_options_dialog;
  // The modifier keys held, read by the navigate tool (Shift: back, Control: the link list).
  std::function<Qt::KeyboardModifiers()> modifier_keys;

  // The printing service of the run: the printer chosen last and its dialogs.
  PrintService& print_service() { return *print_service_; }

  // Where the preferences are read from and written to.
  std::string preferences_path;

  ClickActivation& click_activation() { return click_activation_; }

  // A workspace window became active (the workspace tells the frame; views may too).
  void window_activated(QMdiSubWindow* window);
  // A workspace window is closing: it stops being the current view or active text window
  // and leaves the text window list.
  void window_closing(QMdiSubWindow* window);

  // The private message 1034: destroys the window if it still exists (used to end the
  // modeless dialogs outside their own handlers).
  void destroy_later(QWidget* window);

 Q_SIGNALS:
  // After a document was made, loaded or closed (menus enable or gray their popups).
  void document_state_changed();
  // The frame closed after its query save: the program ends.
  void closed();
  // After every command the frame handled, with its number.
  void command_done(int number);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void lay_out();
  // The command target's window: the current view, else the active text window, else none.
  QMdiSubWindow* command_target_window() const;
  void browse_links_command();
  void note_tool_command();
  void navigate_tool_command();
  void new_text_window_command();
  bool filter_click(QObject* watched, QEvent* event);

  Services& services_;
  Document& document_;
  Reading& reading_;
  ViewHost* view_host_ = nullptr;
  std::unique_ptr<PrintService> print_service_;
  QMdiArea* workspace_ = nullptr;
  QLabel* status_bar_ = nullptr;
  QWidget* client_ = nullptr;
  bool status_bar_shown_ = true;
  bool document_loaded_ = false;
  QPointer<QMdiSubWindow> current_view_;
  QPointer<QMdiSubWindow> active_text_window_;
  QPointer<QMdiSubWindow> last_active_;
  QPointer<QWidget> tool_palette_;
  std::vector<QPointer<QMdiSubWindow>> text_window_list_;
  ClickActivation click_activation_;
};

}  // namespace qm

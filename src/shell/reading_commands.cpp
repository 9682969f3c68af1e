// The reader's commands over link following, the bookmarks, the note table and the reading
// file. Two rules go beyond the old program on purpose: a reading that cannot be written is
// reported (a Warning) instead of passing in silence, and the note dialog saves typing for the
// space it was typed for before it follows another window or closes with the document.
#include "shell/reading_commands.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "commands/command_target.h"
#include "navigation/reading_file.h"
#include "shell/file_commands.h"
#include "shell/menu_bar.h"
#include "text/ui/margin_note_dialog.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

// String 4 of the string table.
const QString kReadingFilterTable = "Readings(*.RDG)|*.rdg|All Files(*.*)|*.*||";
// Kept without the dot, as the file dialog's default suffix takes it; chosen_reading_path adds the
// dot itself.
constexpr char kReadingExtension[] = "rdg";

// A move of kind Nothing ends here, so callers can pass on whatever LinkFollowing returns.
// carry_out_move is joined to the frame at start-up; until then it is empty, and calling it would
// throw.
void carry_out(QuillmarchMDIFrame& frame, const Move& move) {
  if (move.kind != MoveKind::Nothing && frame.carry_out_move) frame.carry_out_move(frame, move);
}

// The text window and everything in it is drawn again (its strip's buttons follow the reading).
void repaint_active_text_window(QuillmarchMDIFrame& frame) {
  QMdiSubWindow* window = frame.active_text_window();
  if (window == nullptr) return;
  // update() only marks a widget for painting, so repeated calls within one command still lead to
  // one painting. The children are marked one by one, nested ones included.
  window->update();
  for (QWidget* child : window->findChildren<QWidget*>()) child->update();
}

// Saving and opening both describe the document through this function, so the two describe it in
// the same way. A document without a path has no file to ask about, and its time stays empty.
ReadingDocument reading_document_of(QuillmarchMDIFrame& frame) {
  Document& document = frame.document();
  std::optional<uint32_t> file_time;
  if (!document.path.empty()) file_time = frame.services().file_modified_time(document.path);
  return reading_document(document, file_time);
}

QString initial_reading_name(const Document& document) {
  // With no document path there is no name to suggest. The leading asterisk marks this as a
  // pattern, which native_reading_dialog does not select as a file.
  if (document.path.empty()) return QStringLiteral("*.rdg");
  return QFile::decodeName(QByteArray::fromStdString(reading_path_for(document.path)));
}

std::string chosen_reading_path(QString chosen) {
  // Only a name without any suffix gets one: "notes" becomes "notes.rdg", while "notes.txt" stays
  // as typed.
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".") + kReadingExtension;
  return QFile::encodeName(chosen).toStdString();
}

}  // namespace

void history_command(QuillmarchMDIFrame& frame, const HistoryAsk& ask) {
  if (!frame.document_loaded() || !ask) return;
  LinkFollowing following(frame.document(), frame.reading());
  const HistoryBoxResult chosen = ask(frame.workspace(), following);
  // The windows and the active position are read after the box has closed, so that they describe
  // the frame as it is when the move is carried out.
  const std::vector<int16_t> windows = frame.text_window_spaces();
  const int active = frame.active_text_window_position();
  switch (chosen.choice) {
    // LinkFollowing works out the move and carry_out performs it in the frame. Clear makes no
    // move, which is why the repainting below does not depend on one.
    case HistoryChoice::Visit: carry_out(frame, following.visit_entry(windows, active, chosen.entry)); break;
    case HistoryChoice::Rewind: carry_out(frame, following.rewind(windows, active, chosen.entry)); break;
    case HistoryChoice::Clear: following.clear_history(); break;
    case HistoryChoice::Cancel: break;
  }
  repaint_active_text_window(frame);
}

void mark_page_command(QuillmarchMDIFrame& frame) {
  if (!frame.document_loaded()) return;
  const int16_t current = commands::current_writing_space(frame.target_state());
  Reading& reading = frame.reading();
  const BookmarkToggle toggled =
      reading.bookmarks.toggle(frame.services(), frame.document().spaces, reading.history, current);
  // With nothing toggled, the menu and the strip are already right.
  if (toggled == BookmarkToggle::Nothing) return;
  rebuild_bookmark_menu(frame);
  repaint_active_text_window(frame);
}

void use_bookmark_command(QuillmarchMDIFrame& frame, int slot) {
  if (!frame.document_loaded()) return;
  LinkFollowing following(frame.document(), frame.reading());
  // If the slot leads to no move, carry_out drops it and only the repainting remains.
  carry_out(frame, following.use_bookmark(frame.text_window_spaces(), frame.active_text_window_position(), slot));
  repaint_active_text_window(frame);
}

MarginNoteDialog* margin_note_dialog(QuillmarchMDIFrame& frame) { return margin_note_dialog_of(&frame); }

void refresh_margin_note(QuillmarchMDIFrame& frame) {
  MarginNoteDialog* dialog = margin_note_dialog(frame);
  if (dialog == nullptr) return;
  // When the active window yields no pane, the dialog keeps the space it already shows.
  if (WorkspacePane* pane = pane_of(frame.active_text_window())) dialog->follow(pane->shown_space());
}

void close_margin_note(QuillmarchMDIFrame& frame) {
  MarginNoteDialog* dialog = margin_note_dialog(frame);
  if (dialog == nullptr) return;
  // Saving must come first: once the dialog has ended, typing not yet saved is lost with it.
  dialog->save_note();
  dialog->end();
}

void margin_note_command(QuillmarchMDIFrame& frame) {
  // Looking for an open dialog first keeps the frame to one note dialog at a time, which the
  // follow and close functions rely on, since they ask for a single one.
  if (MarginNoteDialog* open = margin_note_dialog(frame)) {
    open->show();
    open->raise();
    open->activateWindow();
    return;
  }
  if (!frame.document_loaded()) return;
  Document& document = frame.document();
  const int16_t current = commands::current_writing_space(frame.target_state());
  // The root has no note dialog of its own, and a current space that is not valid has nothing to
  // show.
  if (!document.spaces.valid(current) || document.spaces.is_root(current)) return;
  if (frame.active_text_window() == nullptr) {
    LinkFollowing following(document, frame.reading());
    // The -1 says that no text window is active. The move may fail to produce a window, so the
    // active one is looked up again afterwards.
    carry_out(frame, following.go_to(frame.text_window_spaces(), -1, current));
  }
  QMdiSubWindow* window = frame.active_text_window();
  if (window == nullptr) return;
  frame.workspace()->setActiveSubWindow(window);
  WorkspacePane* pane = pane_of(window);
  // From here on the space shown in the pane counts, not `current`: an active text window may show
  // a different one.
  if (pane == nullptr || !document.spaces.valid(pane->shown_space())) return;

  auto* dialog = new MarginNoteDialog(&frame, document, frame.reading());
  QuillmarchMDIFrame* owner = &frame;
  // The dialog is handed to the frame for later destruction, because it may be ended from inside
  // one of its own handlers.
  dialog->end_dialog = [owner](QWidget* ended) { owner->destroy_later(ended); };
  dialog->notes_changed = [owner] { repaint_active_text_window(*owner); };
  // Filled before the connections are made, so that no signal can ask it to follow a window while
  // it is still empty.
  dialog->fill_for(pane->shown_space());
  // It follows the active text window, and ends with the document, saving typing first.
  QObject::connect(frame.workspace(), &QMdiArea::subWindowActivated, dialog, [owner] { refresh_margin_note(*owner); });
  // Passing the dialog as context cuts these connections when it is destroyed, so a later dialog
  // does not add to a pile of old ones.
  QObject::connect(&frame, &QuillmarchMDIFrame::command_done, dialog, [owner] { refresh_margin_note(*owner); });
  QObject::connect(&frame, &QuillmarchMDIFrame::document_state_changed, dialog, [owner] {
    // The signal also comes for changes that leave a document loaded; only the loss of the
    // document ends the dialog.
    if (!owner->document_loaded()) close_margin_note(*owner);
  });
  dialog->show();
}

void save_reading_command(QuillmarchMDIFrame& frame) {
  if (!frame.document_loaded()) return;
  const QString chosen = frame.choose_file(FileDialogKind::SaveReading, initial_reading_name(frame.document()));
  // An empty name means the reader cancelled, which is not an error and raises no alert.
  if (chosen.isEmpty()) return;
  const std::string path = chosen_reading_path(chosen);
  if (!save_reading(frame.reading(), reading_document_of(frame), path, frame.services())) {
    frame.services().show_alert(AlertLevel::Warning, "Save reading",
                                "Quillmarch could not write the reading file \"" + path + "\".");
  }
}

void open_reading_command(QuillmarchMDIFrame& frame) {
  if (!frame.document_loaded()) return;
  const QString chosen = frame.choose_file(FileDialogKind::OpenReading, initial_reading_name(frame.document()));
  if (chosen.isEmpty()) return;
  Reading& reading = frame.reading();
  const ReadingOpened opened = open_reading(reading, reading_document_of(frame), chosen_reading_path(chosen), frame.services());
  // When the reading was not replaced, the note dialog, the menu and the window still match it and
  // are left alone.
  if (!opened.replaced) return;
  // The note dialog shows the opened reading's note; typing for the reading just replaced
  // went with it.
  if (MarginNoteDialog* dialog = margin_note_dialog(frame)) dialog->reload();
  if (opened.go_to) {
    LinkFollowing following(frame.document(), reading);
    carry_out(frame, following.go_to(frame.text_window_spaces(), frame.active_text_window_position(), *opened.go_to));
    // The count is set after the move so that it has the last word, whatever the move itself
    // recorded in the history.
    reading.history.set_count(opened.history_count);
  }
  // After the move, so that "&Mark this page" reads for the space now shown.
  rebuild_bookmark_menu(frame);
  repaint_active_text_window(frame);
}

QString reading_dialog_filter() { return qt_filter_from_table(kReadingFilterTable); }

QString native_reading_dialog(QWidget* owner, FileDialogKind kind, const QString& initial) {
  QFileDialog dialog(owner);
  dialog.setDefaultSuffix(kReadingExtension);
  dialog.setNameFilter(reading_dialog_filter());
  // Any kind other than OpenReading gets the save dialog.
  if (kind == FileDialogKind::OpenReading) {
    dialog.setWindowTitle(QStringLiteral("Open a saved reading"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setWindowTitle(QStringLiteral("Save this reading"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  }
  // A pattern such as "*.rdg" is not a file name, so the name field is then left empty.
  if (!initial.isEmpty() && !initial.startsWith(QLatin1Char('*'))) dialog.selectFile(initial);
  // An empty string stands for cancelling, which is what both reading commands test for.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

}  // namespace qm

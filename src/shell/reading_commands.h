// The reader's commands of the frame: the History box, marking a page and using a bookmark,
// the margin note dialog, and opening and saving a reading file. Every move they lead to
// (Visit, Rewind, a bookmark, the last page of an opened reading) is carried out by the
// frame's carry_out_move, like every other move of link following.
#pragma once

#include <QString>
#include <functional>

#include "navigation/ui/history_box.h"
#include "shell/frame.h"

class QWidget;

namespace qm {

class MarginNoteDialog;

// The History box; the reader's choice is asked of `ask` (the modal box by default), then
// carried out in the active text window, which is repainted afterwards.
using HistoryAsk = std::function<HistoryBoxResult(QWidget* owner, const LinkFollowing& following)>;
void history_command(QuillmarchMDIFrame& frame, const HistoryAsk& ask = run_history_box);

// "&Mark this page" and the strip's bookmark button: sets a bookmark on the current writing
// space or removes the one it has, then rebuilds the "&Bookmark" menu.
void mark_page_command(QuillmarchMDIFrame& frame);
// A bookmark item (slot 0..9): restores the history kept with it and shows its last space.
void use_bookmark_command(QuillmarchMDIFrame& frame, int slot);

// "&Margin note...": shows the open dialog, or opens one for the space of the active text
// window (activating or opening a text window on the current writing space first).
void margin_note_command(QuillmarchMDIFrame& frame);
// The open note dialog, or nullptr.
MarginNoteDialog* margin_note_dialog(QuillmarchMDIFrame& frame);
// Brings the open note dialog to the space of the active text window (saving typing for the
// space being left first). Called when a text window is activated or shows another space.
void refresh_margin_note(QuillmarchMDIFrame& frame);
// Closing the document: typing in the open note dialog is saved, and the dialog is ended.
void close_margin_note(QuillmarchMDIFrame& frame);

// "&Save this reading..." and "&Open a saved reading...", through frame.choose_file with the
// kinds SaveReading and OpenReading, starting at the document's name with ".rdg".
void save_reading_command(QuillmarchMDIFrame& frame);
void open_reading_command(QuillmarchMDIFrame& frame);

// The reading dialogs' filter, from the string table's list, in Qt's form.
QString reading_dialog_filter();
// The native dialog for the two reading kinds: default extension "rdg"; the save dialog asks
// before replacing a file, the open dialog takes only a file that exists. Empty when cancelled.
QString native_reading_dialog(QWidget* owner, FileDialogKind kind, const QString& initial);

}  // namespace qm

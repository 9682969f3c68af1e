// The File commands: New, Open, Save, Save As, Close and Exit, each through query save where
// the menu says so; the document opened at start-up; and where the preferences file lives.
// Loading and saving themselves are the engine's; these functions run the dialogs, close and
// reopen the workspace windows and keep the frame's title and menus in step.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "shell/frame.h"

class QWidget;

namespace qm {

enum class QuerySave { Cancel, Saved, Discard };

// With a loaded, changed document asks the save question: Yes saves (in the document's own
// file; Save As only when it has none) and gives Saved, or Cancel when saving failed or was
// cancelled; No gives Discard; Cancel gives Cancel. Without one it gives Saved, unasked.
QuerySave query_save(QuillmarchMDIFrame& frame);

// Save: in the document's own file, through Save As when it has none or a link is damaged.
// True when the document was saved.
bool save_command(QuillmarchMDIFrame& frame);
// Save As: the save dialog, then the save under the chosen name. False when cancelled or
// failed.
bool save_as_command(QuillmarchMDIFrame& frame, bool leave_out_damaged_links = false);
// New, Open, Close: query save first; nothing more when it gives Cancel.
void new_command(QuillmarchMDIFrame& frame);
void open_command(QuillmarchMDIFrame& frame);
void close_command(QuillmarchMDIFrame& frame);

// Closes the document without asking: the tool palette goes, every workspace window is asked
// to close, the store is freed and the document menus gray.
void close_document(QuillmarchMDIFrame& frame);
// A new untitled document with a map view of its root and the tool palette.
void make_new_document(QuillmarchMDIFrame& frame);
// Loads the document file of that path (the options file beside it first) and reopens the
// windows it records. When the file cannot be opened or is not a document, its alert was
// shown and a new document stands (with its map view); false then. With at_startup and no
// window restored, a map view is opened.
bool load_document_file(QuillmarchMDIFrame& frame, const std::string& document_path, bool at_startup);

// Start-up: the first argument names the document (startup_document_path); without one, a
// new document.
void start_document(QuillmarchMDIFrame& frame, const std::vector<std::string>& arguments);
// The document a command-line argument names: the file itself when one of that name exists,
// else the argument with its extension made "qmw" (its options file then "sni").
std::string startup_document_path(const std::string& argument);

// The file dialogs' filters, from the string table's "|"-separated lists, in Qt's form.
QString open_dialog_filter();
QString save_dialog_filter();
// "Name(*.x)|*.x|..." with "||" at the end, as Qt's ";;"-separated filter list.
QString qt_filter_from_table(const QString& table);
// The native Open ("Open") or Save As ("Save") dialog; empty when cancelled.
QString native_file_dialog(QWidget* owner, FileDialogKind kind, const QString& initial);

// "qmw.ini" in the current directory when there is one there, else the user's configuration
// directory's "quillmarch/qmw.ini". Full path.
std::string find_preferences_path();
// Writes the preferences, making the configuration directory when needed. False on failure.
bool write_preferences_file(const std::string& path, const Preferences& preferences);

}  // namespace qm

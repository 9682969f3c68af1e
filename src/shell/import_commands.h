// The frame's import commands: Import (145) and Explode (146) of text into writing spaces,
// and the Twine story commands of the File menu, "Import Twine story..." (150) and "Export as
// Twee..." (151). The dialogs and the file work are in export/ui; these functions take what
// they need from the frame and show the result in its windows.
#pragma once

#include <QString>
#include <QStringList>

#include "export/ui/import_dialogs.h"
#include "export/ui/twine_commands.h"
#include "shell/frame.h"

class QWidget;

namespace qm {

// Joins the files of one ImportTwine answer of the frame's choose_file: no path holds it.
inline constexpr QChar kFileListSeparator = QChar(u'\0');
QStringList chosen_files(const QString& answer);

// The explode settings kept for the application's run (the frame's life): the dialog shows
// the last values.
ExplodeSettings& kept_explode_settings(QuillmarchMDIFrame& frame);

// Import into the current writing space: the "Import Text" dialog (choose_file, ImportText),
// the engine's reading and text test, EXPLODER, the split; the new space is shown in the
// command target. Explode likewise on the current writing space.
void import_command(QuillmarchMDIFrame& frame, const ExploderRun& run = run_exploder_modal);
void explode_command(QuillmarchMDIFrame& frame, const ExploderRun& run = run_exploder_modal);

// "Import Twine story...": the save question as New and Open ask it, the files
// (choose_file, ImportTwine), then a new document made of the story, with a map view of its
// top space, and the report. Nothing changes when no file is chosen or one cannot be read.
void import_twine_command(QuillmarchMDIFrame& frame, const ReportShow& show = show_report_modal);
// "Export as Twee...": the file (choose_file, ExportTwee, starting at the document's name with
// ".twee"), the Twee written, the report.
void export_twee_command(QuillmarchMDIFrame& frame, const ReportShow& show = show_report_modal);

// The native dialogs of the three kinds: "Import Text" (string 0's filter, "*.txt", an
// existing file), "Import Twine story" (existing files, several at once) and "Export as
// Twee" (asks before replacing a file). Empty when cancelled.
QString native_import_dialog(QWidget* owner, FileDialogKind kind, const QString& initial);

}  // namespace qm

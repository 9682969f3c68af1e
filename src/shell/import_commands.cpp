// Import, Explode and the Twine story commands over the frame. The explode settings live in
// a small object owned by the frame, so they last as long as the program's one frame.
#include "shell/import_commands.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiSubWindow>

#include "commands/command_target.h"
#include "export/ui/export_dialogs.h"
#include "files/document_reader.h"
#include "files/options_file.h"
#include "navigation/reading.h"
#include "shell/file_commands.h"
#include "shell/window_walks.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

// String 0 of the string table.
const QString kImportFilterTable = "Text Files(*.TXT)|*.txt|All Files(*.*)|*.*||";
// Names and patterns alternate between the bars and a double bar ends the table;
// qt_filter_from_table turns this into the form Qt takes. The patterns also accept *.htm, which
// the name shown to the user doesn't list.
const QString kTwineFilterTable =
    "Twine Stories(*.twee;*.tw;*.tw2;*.html)|*.twee;*.tw;*.tw2;*.html;*.htm|All Files(*.*)|*.*||";
const QString kTweeFilterTable = "Twee Files(*.twee)|*.twee|All Files(*.*)|*.*||";

const char* const kKeeperName = "qm_explode_settings";

// The class has no Q_OBJECT, so Qt can't look it up by its own type. The object name set here is
// what kept_explode_settings searches for, followed by a dynamic_cast. The parent owns the keeper
// and deletes it.
class ExplodeSettingsKeeper : public QObject {
 public:
  explicit ExplodeSettingsKeeper(QObject* parent) : QObject(parent) { setObjectName(kKeeperName); }
  ExplodeSettings settings;
};

// The result is null when the command has no target, and callers pass it on unchecked because
// show_new_space tests for it.
QMdiSubWindow* command_target_window(QuillmarchMDIFrame& frame) {
  switch (commands::command_target(frame.target_state())) {
    case commands::CommandTarget::kCurrentView: return frame.current_view();
    case commands::CommandTarget::kTextWindow: return frame.active_text_window();
    case commands::CommandTarget::kNone: break;
  }
  return nullptr;
}

// The context holds pointers into the frame, not copies, so it must not outlive the command that
// builds it. Because kept points at the frame's own settings, a change written through it is still
// there for the next Import or Explode.
SplitContext split_context(QuillmarchMDIFrame& frame, const ExploderRun& run) {
  SplitContext context;
  context.owner = &frame;
  context.document = &frame.document();
  context.current = commands::current_writing_space(frame.target_state());
  context.kept = &kept_explode_settings(frame);
  context.run_dialog = run;
  return context;
}

// The new space is shown in the command target: a structure view selects it and scrolls it
// into view; the target is redrawn either way.
void show_new_space(QuillmarchMDIFrame& frame, QMdiSubWindow* target, int16_t made) {
  // A negative number means that no space was made, and 0 counts as a real space. Without a new
  // space or a target window nothing is redrawn.
  if (made < 0 || target == nullptr) return;
  if (target == frame.current_view() && frame.locate_in_view) frame.locate_in_view(target, made);
  if (target->widget() != nullptr) target->widget()->update();
  UPDATE_VIEWS(frame);
}

}  // namespace

// Skipping empty parts makes an empty answer, which is what a cancelled dialog gives, an empty
// list; a plain split would return a list with one empty name. Two paths joined by the separator
// give two entries.
QStringList chosen_files(const QString& answer) {
  QStringList files = answer.split(kFileListSeparator, Qt::SkipEmptyParts);
  return files;
}

// The keeper is made on first use and found again by name on later calls, so every caller gets the
// same settings. The reference is good for as long as the frame keeps that child.
ExplodeSettings& kept_explode_settings(QuillmarchMDIFrame& frame) {
  auto* keeper = dynamic_cast<ExplodeSettingsKeeper*>(frame.findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly));
  if (keeper == nullptr) keeper = new ExplodeSettingsKeeper(&frame);
  return keeper->settings;
}

void import_command(QuillmarchMDIFrame& frame, const ExploderRun& run) {
  if (!frame.document_loaded()) return;
  SplitContext context = split_context(frame, run);
  context.choose_text_file = [&frame] { return frame.choose_file(FileDialogKind::ImportText, QStringLiteral("*.txt")); };
  // The target is taken before import_text runs, so the new space is shown in the window that was
  // the target when the command started, whatever the dialogs do to the active window.
  QMdiSubWindow* target = command_target_window(frame);
  show_new_space(frame, target, import_text(context));
}

void explode_command(QuillmarchMDIFrame& frame, const ExploderRun& run) {
  if (!frame.document_loaded()) return;
  // A text window keeps its space's text in the store while it reads it: the windows have no
  // editing mode yet, so there are no pending edits to store before the text is copied.
  SplitContext context = split_context(frame, run);
  QMdiSubWindow* target = command_target_window(frame);
  show_new_space(frame, target, explode_space(context));
}

// The order protects the open document: the save question, the choice of files and the reading all
// come before close_document, and each of them can still end the command with the old document in
// place.
void import_twine_command(QuillmarchMDIFrame& frame, const ReportShow& show) {
  if (query_save(frame) == QuerySave::Cancel) return;
  const QStringList files = chosen_files(frame.choose_file(FileDialogKind::ImportTwine, QString()));
  if (files.isEmpty()) return;
  TweeStory story;
  // The files are read into a story that stands apart from the document, so a failed read has
  // nothing to undo.
  if (!read_story_files(frame.services(), files, story)) return;

  close_document(frame);
  Document& document = frame.document();
  new_document(document);
  // The reading is started on the new, still empty document, before the story fills it and
  // document_ready announces it.
  frame.reading().start(frame.services());
  // A story that names no title takes its first file's name.
  const TweeImportReport report =
      import_twee_story(document, story, qstring_to_display(QFileInfo(files.front()).completeBaseName()));
  frame.document_ready();
  if (frame.open_map_view) frame.open_map_view(frame, document.spaces.root_index());
  // A palette left from an earlier document is kept; one is created only when the frame has none.
  if (frame.tool_palette() == nullptr && frame.create_tool_palette) frame.create_tool_palette(frame);

  // Problem texts go into the report unchanged, as the function passed here only copies them. The
  // box lives on the stack, so show must be done with it when it returns.
  TwineReportBox box(&frame, kImportTwineTitle, QString::fromStdString(twee_import_report_text(report, [](std::string_view problem) { return std::string(problem); })));
  if (show) show(box);
}

void export_twee_command(QuillmarchMDIFrame& frame, const ReportShow& show) {
  if (!frame.document_loaded()) return;
  Document& document = frame.document();
  const QString document_path = QFile::decodeName(QByteArray::fromStdString(document.path));
  // A document without a path suggests its title; otherwise the suggestion sits beside the
  // document. Only the last suffix is replaced, so a file named Story.v2.abc suggests
  // Story.v2.twee.
  const QString initial = document.path.empty()
                              ? frame.document_title() + QStringLiteral(".twee")
                              : QFileInfo(document_path).path() + QLatin1Char('/') +
                                    QFileInfo(document_path).completeBaseName() + QStringLiteral(".twee");
  QString chosen = frame.choose_file(FileDialogKind::ExportTwee, initial);
  if (chosen.isEmpty()) return;
  // A name typed without a suffix gets one, while Story.txt stays as it is. This comes before the
  // own-file test so that the test sees the name that will really be written.
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".twee");
  // The document's own files are never overwritten by the story written from them.
  if (is_documents_own_file(document, chosen)) {
    frame.services().show_alert(AlertLevel::Advice, kExportTweeTitle, kOwnFileRefusal);
    return;
  }
  const std::optional<TweeExportReport> report = write_twee_file(document, chosen);
  if (!report) return;
  TwineReportBox box(&frame, kExportTweeTitle, QString::fromStdString(twee_export_report_text(*report)));
  if (show) show(box);
}

QString native_import_dialog(QWidget* owner, FileDialogKind kind, const QString& initial) {
  QFileDialog dialog(owner);
  switch (kind) {
    case FileDialogKind::ImportText:
      dialog.setWindowTitle(QStringLiteral("Import Text"));
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFile);
      dialog.setDefaultSuffix(QStringLiteral("txt"));
      dialog.setNameFilter(qt_filter_from_table(kImportFilterTable));
      break;
    case FileDialogKind::ImportTwine:
      dialog.setWindowTitle(QString::fromLatin1(kImportTwineTitle));
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFiles);
      dialog.setNameFilter(qt_filter_from_table(kTwineFilterTable));
      break;
    // ExportTwee lands here, as does any kind without a case of its own, so a new kind of open
    // dialog needs its own case or it will appear as a save dialog.
    default:
      dialog.setWindowTitle(QString::fromLatin1(kExportTweeTitle));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setDefaultSuffix(QStringLiteral("twee"));
      dialog.setNameFilter(qt_filter_from_table(kTweeFilterTable));
      break;
  }
  // import_command passes "*.txt" as its initial value, which is a pattern and not a file name, so
  // values starting with a star are not selected.
  if (!initial.isEmpty() && !initial.startsWith(QLatin1Char('*'))) dialog.selectFile(initial);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  // Several files come back as one string that chosen_files takes apart again; a single file comes
  // back as its plain path with no separator.
  return dialog.selectedFiles().join(kFileListSeparator);
}

}  // namespace qm

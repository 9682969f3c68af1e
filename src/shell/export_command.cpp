/*
 * Runs the export dialogs on the frame's document. Both commands hand over a chooser that maps the
 * export file to a file dialog kind and asks the frame's choose_file.
 */
#include "shell/export_command.h"

#include "commands/command_target.h"
#include "export/ui/export_dialogs.h"

namespace qm {

namespace {

FileDialogKind dialog_kind(ExportFile kind) {
  switch (kind) {
    case ExportFile::Text: return FileDialogKind::ExportText;
    case ExportFile::Html: return FileDialogKind::ExportHtml;
    case ExportFile::Template: break;
  }
  return FileDialogKind::HtmlTemplate;
}

// The chooser holds a reference, so the frame must outlive it; an unset choose_file gives an empty
// name, as a cancelled dialog does.
ExportFileChooser frame_chooser(QuillmarchMDIFrame& frame) {
  return [&frame](ExportFile kind, const QString& initial) {
    return frame.choose_file ? frame.choose_file(dialog_kind(kind), initial) : QString();
  };
}

}  // namespace

void export_command(QuillmarchMDIFrame& frame) {
  if (!frame.document_loaded()) return;
  const int16_t space = commands::current_writing_space(frame.target_state());
  run_export(frame.workspace(), frame.document(), space, frame_chooser(frame));
}

void html_export_options_command(QuillmarchMDIFrame& frame, QWidget* owner) {
  run_html_options(owner, frame.document().html_export, frame.services(), frame_chooser(frame));
}

}  // namespace qm

// File commands over the engine's open_document, new_document and save_document. Two rules
// here differ from the letter of the old program on purpose: answering Yes to the save
// question saves in the document's own file (Save As only when it has none), and a Save As
// that meets damaged links saves the readable ones under the chosen name at once instead of
// asking for a name again and again.
#include "shell/file_commands.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>

#include "export/text_export.h"
#include "export/ui/export_dialogs.h"
#include "files/document_reader.h"
#include "files/document_writer.h"
#include "files/options_file.h"
#include "navigation/reading.h"
#include "shell/import_commands.h"
#include "shell/reading_commands.h"
#include "shell/window_walks.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

// String 2 and string 3 of the string table.
const QString kOpenFilterTable =
    "Quillmarch Documents(*.qmw)|*.qmw|Quillmarch Files(*.sni)|*.sni|All Files(*.*)|*.*||";
const QString kSaveFilterTable = "Quillmarch Files(*.qmw)|*.qmw|All Files(*.*)|*.*||";

std::string file_name_bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The title the engine takes from a file name is made of the name's bytes; a name outside
// ASCII is shown through the display set instead, unless the options file gave a title.
void title_from_file_name(Document& document, const std::string& path) {
  if (document.options.title != document_title_from_path(path)) return;
  const QString base = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).completeBaseName();
  document.options.title = qstring_to_display(base);
  document.spaces.set_document_title(document.options.title);
}

void open_root_map_view(QuillmarchMDIFrame& frame) {
  if (frame.open_map_view) frame.open_map_view(frame, frame.document().spaces.root_index());
}

void show_palette(QuillmarchMDIFrame& frame) {
  if (frame.tool_palette() == nullptr && frame.create_tool_palette) frame.create_tool_palette(frame);
}

}  // namespace

QuerySave query_save(QuillmarchMDIFrame& frame) {
  if (!frame.document_loaded() || !frame.document().changed()) return QuerySave::Saved;
  switch (frame.services().ask_save()) {
    case SaveAnswer::Yes: return save_command(frame) ? QuerySave::Saved : QuerySave::Cancel;
    case SaveAnswer::No: return QuerySave::Discard;
    case SaveAnswer::Cancel: break;
  }
  return QuerySave::Cancel;
}

bool save_command(QuillmarchMDIFrame& frame) {
  if (!frame.document_loaded()) return false;
  switch (save_document(frame.document(), std::string(), WINRECORDER(frame))) {
    case SaveResult::Saved: return true;
    case SaveResult::NoFile: return save_as_command(frame);
    case SaveResult::DamagedLinks: return save_as_command(frame, true);
    case SaveResult::Failed: break;
  }
  return false;
}

bool save_as_command(QuillmarchMDIFrame& frame, bool leave_out_damaged_links) {
  if (!frame.document_loaded()) return false;
  Document& document = frame.document();
  const QString initial = document.path.empty() ? QString("*.qmw") : QFile::decodeName(QByteArray::fromStdString(document.path));
  QString chosen = frame.choose_file(FileDialogKind::SaveAs, initial);
  if (chosen.isEmpty()) return false;
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += ".qmw";
  const std::string path = file_name_bytes(chosen);
  SaveSettings settings;
  settings.save_as = true;
  settings.leave_out_damaged_links = leave_out_damaged_links;
  SaveResult result = save_document(document, path, WINRECORDER(frame), settings);
  if (result == SaveResult::DamagedLinks) {
    settings.leave_out_damaged_links = true;
    result = save_document(document, path, WINRECORDER(frame), settings);
  }
  if (result != SaveResult::Saved) return false;
  title_from_file_name(document, path);
  frame.set_frame_title();
  return true;
}

void new_command(QuillmarchMDIFrame& frame) {
  if (query_save(frame) == QuerySave::Cancel) return;
  make_new_document(frame);
}

void open_command(QuillmarchMDIFrame& frame) {
  if (query_save(frame) == QuerySave::Cancel) return;
  const QString chosen = frame.choose_file(FileDialogKind::Open, QString());
  if (chosen.isEmpty()) return;
  // The reader may pick the document or its options file: either names the document.
  load_document_file(frame, document_path_for(file_name_bytes(chosen)), false);
}

void close_command(QuillmarchMDIFrame& frame) {
  if (query_save(frame) == QuerySave::Cancel) return;
  close_document(frame);
}

void close_document(QuillmarchMDIFrame& frame) {
  frame.set_tool_palette(nullptr);
  frame.services().placard_close();
  CLOSE_MDI_WINDOWS(frame);
  frame.document().clear();
  frame.document().tunnel.reset();
  frame.document_closed();
}

namespace {

bool open_startup_text_window(QuillmarchMDIFrame& frame) {
  Document& document = frame.document();
  if (document.spaces.count() <= 1 || !frame.carry_out_move) return false;
  LinkFollowing following(document, frame.reading());
  const Move move = following.cover(frame.text_window_spaces(), -1);
  if (move.kind == MoveKind::Nothing) return false;
  frame.carry_out_move(frame, move);
  QMdiSubWindow* window = frame.active_text_window();
  if (window == nullptr) return false;
  window->showMaximized();
  return true;
}

}  // namespace

void make_new_document(QuillmarchMDIFrame& frame) {
  close_document(frame);
  new_document(frame.document());
  frame.reading().start(frame.services());
  frame.document_ready();
  open_root_map_view(frame);
  show_palette(frame);
}

bool load_document_file(QuillmarchMDIFrame& frame, const std::string& document_path, bool at_startup) {
  close_document(frame);
  Document& document = frame.document();
  LoadSettings settings;
  if (!frame.preferences_path.empty()) settings.preferences_path = frame.preferences_path;
  const LoadResult result = open_document_file(document, document_path, settings);
  if (result.loaded) title_from_file_name(document, document.path);
  frame.reading().start(frame.services());
  frame.document_ready();
  if (!result.loaded) {
    open_root_map_view(frame);
    show_palette(frame);
    return false;
  }
  std::vector<QMdiSubWindow*> opened(result.windows.size(), nullptr);
  int opened_count = 0;
  for (std::size_t i = 0; i < result.windows.size(); ++i) {
    if (frame.reopen_window) opened[i] = frame.reopen_window(frame, result.windows[i]);
    if (opened[i] != nullptr) ++opened_count;
  }
  if (result.active >= 0 && static_cast<std::size_t>(result.active) < opened.size() && opened[result.active]) {
    frame.workspace()->setActiveSubWindow(opened[result.active]);
    opened[result.active]->setFocus();
  }
  // A document of several spaces that restores no windows opens a text window on its cover,
  // maximised; a document of the root alone, a map view.
  if (opened_count == 0 && at_startup && !open_startup_text_window(frame)) open_root_map_view(frame);
  show_palette(frame);
  return true;
}

void start_document(QuillmarchMDIFrame& frame, const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    make_new_document(frame);
    return;
  }
  // A document that cannot be opened shows its alert and leaves a new document standing: the
  // program goes on instead of ending.
  load_document_file(frame, startup_document_path(arguments.front()), true);
}

std::string startup_document_path(const std::string& argument) {
  // A file of that very name is what was meant (a document saved as "story.bak", or under a
  // name with a full stop in it); otherwise the argument names the document by its base name.
  if (QFileInfo(QFile::decodeName(QByteArray::fromStdString(argument))).isFile()) return argument;
  return document_path_for(argument);
}

QString qt_filter_from_table(const QString& table) {
  const QStringList parts = table.split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& name = parts[i];
    const QString& pattern = parts[i + 1];
    if (name.isEmpty()) break;
    const QString patterns = QString(pattern).replace(';', ' ');
    filters << (name.endsWith("(" + pattern + ")") ? name : name + " (" + patterns + ")");
  }
  return filters.join(";;");
}

QString open_dialog_filter() { return qt_filter_from_table(kOpenFilterTable); }
QString save_dialog_filter() { return qt_filter_from_table(kSaveFilterTable); }

// The export file dialog ("Export", with the text or HTML filter) and the template dialog
// ("HTML Template", starting in the application's directory). The question before a file is
// replaced is the export's own, asked once the name is known.
static QString native_export_dialog(QWidget* owner, FileDialogKind kind, const QString& initial) {
  QFileDialog dialog(owner);
  const bool text = kind == FileDialogKind::ExportText;
  const std::string_view filter = text ? kTextFilesFilter : kHtmlFilesFilter;
  dialog.setNameFilter(qt_filter_from_table(QString::fromLatin1(filter.data(), static_cast<qsizetype>(filter.size()))));
  dialog.setDefaultSuffix(text ? "txt" : "htm");
  if (kind == FileDialogKind::HtmlTemplate) {
    dialog.setWindowTitle("HTML Template");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!initial.isEmpty()) dialog.setDirectory(initial);
  } else {
    dialog.setWindowTitle("Export");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!initial.isEmpty()) dialog.selectFile(initial);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

QString native_file_dialog(QWidget* owner, FileDialogKind kind, const QString& initial) {
  if (kind == FileDialogKind::OpenReading || kind == FileDialogKind::SaveReading) {
    return native_reading_dialog(owner, kind, initial);
  }
  if (kind == FileDialogKind::ImportText || kind == FileDialogKind::ImportTwine || kind == FileDialogKind::ExportTwee) {
    return native_import_dialog(owner, kind, initial);
  }
  if (kind == FileDialogKind::ExportText || kind == FileDialogKind::ExportHtml ||
      kind == FileDialogKind::HtmlTemplate) {
    return native_export_dialog(owner, kind, initial);
  }
  QFileDialog dialog(owner);
  dialog.setDefaultSuffix("qmw");
  if (kind == FileDialogKind::Open) {
    dialog.setWindowTitle("Open");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(open_dialog_filter());
  } else {
    dialog.setWindowTitle("Save");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(save_dialog_filter());
    if (!initial.isEmpty() && initial != "*.qmw") dialog.selectFile(initial);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

std::string find_preferences_path() {
  const QFileInfo here(QDir::current(), QString::fromLatin1(kPreferencesFileName.data(),
                                                            static_cast<int>(kPreferencesFileName.size())));
  if (here.exists()) return file_name_bytes(here.absoluteFilePath());
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return file_name_bytes(QDir(config).filePath("quillmarch/qmw.ini"));
}

bool write_preferences_file(const std::string& path, const Preferences& preferences) {
  const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!QDir().mkpath(file.absolutePath())) return false;
  return write_preferences(path, preferences);
}

}  // namespace qm

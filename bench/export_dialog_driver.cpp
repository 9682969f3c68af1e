// Drives "Export..." in the desktop program, offscreen, as a user would: the document loaded
// in a frame over the real alerts and placard, the export dialog answered (HTML, OK) and the
// file dialog given OUTDIR/index.htm; the pages are written below OUTDIR. export_dialog_bench.sh
// times it beside `qmw export html` on the same document.
// Usage: export_dialog_driver FILE OUTDIR TEMPLATE
// Exits 0 when the export ran without an alert, 1 when an alert was shown (each is printed
// and closed), 2 when the document could not be loaded.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <cstdio>

#include "commands/command_numbers.h"
#include "export/ui/export_dialogs.h"
#include "navigation/reading.h"
#include "shell/file_commands.h"
#include "shell/frame.h"
#include "shell/qt_services.h"
#include "widgets/control_text.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: export_dialog_driver FILE OUTDIR TEMPLATE\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out_dir = QFile::decodeName(argv[2]);

  qm::QtServices services;
  qm::Preferences preferences;
  qm::Document document(services, preferences);
  qm::Reading reading;
  qm::QuillmarchMDIFrame frame(services, document, reading);
  services.set_alert_owner(frame.workspace());
  frame.open_map_view = [](qm::QuillmarchMDIFrame&, int16_t) -> QMdiSubWindow* { return nullptr; };
  frame.resize(700, 480);
  frame.show();

  // Any alert is printed and closed, so that the run never waits for a person.
  int alerts = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&alerts] {
    if (auto* alert = qobject_cast<qm::AlertDialog*>(QApplication::activeModalWidget())) {
      std::fprintf(stderr, "alert: %s\n", qPrintable(alert->control(673)->text()));
      ++alerts;
      alert->reject();
    }
  });
  closer.start(50);

  QElapsedTimer clock;
  clock.start();
  if (!qm::load_document_file(frame, argv[1], false)) return 2;
  const qint64 loaded = clock.elapsed();
  document.html_export.template_path = QDir(QFile::decodeName(argv[3])).absolutePath().toStdString();
  frame.choose_file = [&out_dir](qm::FileDialogKind, const QString&) { return QDir(out_dir).filePath("index.htm"); };

  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    for (int number : {qm::kExportHtmlButton, qm::kExportOkButton}) {
      if (auto* button = qobject_cast<QAbstractButton*>(qm::bar_control(dialog, number))) button->click();
    }
  });
  frame.command(qm::commands::kExport);
  std::fprintf(stderr, "load %lld ms, export %lld ms\n", static_cast<long long>(loaded),
               static_cast<long long>(clock.elapsed() - loaded));
  return alerts == 0 ? 0 : 1;
}

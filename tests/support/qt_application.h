// The one QApplication of a Qt test program, made on first use (GoogleTest's own main runs
// the tests), offscreen unless the environment chose a platform; and where grab() pictures go.
#pragma once

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace qm::testing {

inline QApplication& qt_application() {
  static int argc = 1;
  static char name[] = "qm_qt_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: at exit, Qt's own statics (the input devices) would outlive it.
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// Saves a picture of the widget as <grab dir>/<name>.png for a person to look at; gives the
// file's path (empty when the picture could not be written).
inline QString save_grab(QWidget& widget, const QString& name) {
#ifdef QM_GRAB_DIR
  const QString directory = QStringLiteral(QM_GRAB_DIR);
#else
  const QString directory = QDir::tempPath() + "/qm_grabs";
#endif
  QDir().mkpath(directory);
  const QString path = directory + "/" + name + ".png";
  return widget.grab().save(path) ? path : QString();
}

// Types the characters one key press each, as a keyboard layout that has them would.
inline void type_text(QWidget* field, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &release);
  }
}

}  // namespace qm::testing

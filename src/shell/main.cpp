// Quillmarch, the desktop program: starts the application and its frame window.
#include <QApplication>

#include "shell/startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Quillmarch");
  QApplication::setOrganizationName("quillmarch");
  return qm::run_quillmarch(application);
}

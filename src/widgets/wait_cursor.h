// The wait cursor over the whole application for as long as the guard lives: a long piece
// of work (printing, filling a box) shows it and the arrow comes back however it ends.
#pragma once

#include <QApplication>

namespace qm {

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace qm

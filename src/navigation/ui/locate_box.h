// The locate box "LocateBox" ("Writing Spaces"): every writing space but the root by title,
// for a direct jump. What going there means (a view selects, else the text window goes) is the
// caller's.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros must not reach them.
#include "store/document.h"

#include <QDialog>
#include <cstdint>

class QAbstractButton;
class QListWidget;

namespace qm {

inline constexpr int kLocateList = 401;
inline constexpr int kLocateVisit = 1;
inline constexpr int kLocateCancel = 2;

class LocateBox : public QDialog {
  Q_OBJECT
 public:
  LocateBox(QWidget* owner, const Document& document);
  // The space chosen by Visit or a double click, -1 when none was.
  int16_t chosen() const { return chosen_; }
  QListWidget* list() const { return list_; }
  QAbstractButton* button(int number) const;

 private:
  void visit();

  QListWidget* list_ = nullptr;
  int16_t chosen_ = -1;
};

// Runs the locate box modally: the chosen space, or -1 (Cancel, or nothing selected).
int16_t run_locate_box(QWidget* owner, const Document& document);

}  // namespace qm

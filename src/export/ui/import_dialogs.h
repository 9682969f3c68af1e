// The EXPLODER dialog of import and explode, and the two commands over the engine's split:
// the dialog only shows the engine's ExploderDialog state and sets it; the reading of the
// source, the cut and the new spaces are the engine's (export/text_import.h).
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros must not reach them.
#include "export/text_import.h"
#include "store/document.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QLabel;

namespace qm {

// The dialog's control numbers (each widget's control number and object name "control<n>").
inline constexpr int kExploderOk = 1;
inline constexpr int kExploderCancel = 2;
inline constexpr int kExploderSource = 700;
inline constexpr int kExploderSize = 701;
inline constexpr int kExploderBytes = 702;
inline constexpr int kExploderOne = 703;
inline constexpr int kExploderSeveral = 704;
inline constexpr int kExploderMinimum = 705;
inline constexpr int kExploderMaximum = 706;
inline constexpr int kExploderDivide = 707;
inline constexpr int kExploderParagraph = 708;
inline constexpr int kExploderSymbol = 709;
inline constexpr int kExploderDelimiter = 710;
inline constexpr int kExploderTitleDelimiter = 711;
inline constexpr int kExploderDelete = 712;
inline constexpr int kExploderName = 713;

// "EXPLODER": the cutting rules for one source. OK stores the settings the split uses (see
// settings()); Cancel changes nothing.
class ExploderBox : public QDialog {
  Q_OBJECT
 public:
  ExploderBox(QWidget* owner, const ExplodeSettings& kept, const SplitSource& source);

  // The control of that number, or nullptr.
  QWidget* control(int number) const;
  QLineEdit* edit(int number) const;
  QAbstractButton* button(int number) const;
  // After OK: the settings for the split, which are also the new kept settings.
  const ExplodeSettings& settings() const { return settings_; }

 private:
  void EXPLODERPROC(int number, int notification);
  // The state from the controls, and the controls from the state.
  void read_controls();
  void show_state();
  void show_sizes();

  ExplodeSettings kept_;
  ExploderDialog state_;
  ExplodeSettings settings_;
  QWidget* panel_ = nullptr;
};

// Runs the dialog; true for OK. Replaced in tests by one that fills the dialog.
using ExploderRun = std::function<bool(ExploderBox& box)>;
bool run_exploder_modal(ExploderBox& box);

// What the two commands need of the desktop around them.
struct SplitContext {
  QWidget* owner = nullptr;
  Document* document = nullptr;
  // The current writing space (-1 none).
  int16_t current = -1;
  // The settings kept for the application's run; OK replaces them.
  ExplodeSettings* kept = nullptr;
  // The "Import Text" file dialog: the chosen path, empty when cancelled.
  std::function<QString()> choose_text_file;
  ExploderRun run_dialog = run_exploder_modal;
};

// Import (145) and Explode (146): the source read by the engine (with its alerts), the
// dialog, the split with the wait cursor and the placard. Give the new space's index, or -1
// when nothing was made. A file that exists but cannot be read is refused with an Advice alert.
int16_t import_text(SplitContext& context);
int16_t explode_space(SplitContext& context);

}  // namespace qm

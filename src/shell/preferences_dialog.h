// The preferences dialog "PREFERENCES" (command 144): the author name, how text windows open
// and follow links, what new documents show, animation, and the default colour set. OK writes
// the preferences file.
#pragma once

#include "store/preferences.h"

#include <QDialog>

namespace qm {

class QuillmarchMDIFrame;

namespace preferences_items {
inline constexpr int kAuthorName = 608;
inline constexpr int kRememberWindows = 605;
inline constexpr int kKeepOpen = 607;
inline constexpr int kShowStatus = 705;
inline constexpr int kControlStrip = 707;
inline constexpr int kAnimation = 706;
inline constexpr int kColours = 663;
}  // namespace preferences_items

class PreferencesDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PreferencesDialog(QuillmarchMDIFrame& frame);
  QWidget* item(int number) const;
  // OK: the values are stored and the preferences file written (a failure is a Warning).
  void accept() override;

 private:
  QuillmarchMDIFrame& frame_;
};

// Command 144.
void preferences_command(QuillmarchMDIFrame& frame);

}  // namespace qm

// The margin note dialog "MARGIN_NOTE": modeless, one at most, showing and editing the note of
// one writing space of the reading. It holds the identity of the space it was filled for and
// saves there, never "wherever the active window is now": typing is saved for the space it was
// typed for when the dialog is refilled for another space or closed with the document, so a
// typed note is never lost or given to another space.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros must not reach them.
#include "navigation/reading.h"
#include "store/document.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <functional>
#include <optional>

class QAbstractButton;

namespace qm {

inline constexpr int kMarginNoteEdit = 416;
inline constexpr int kMarginNoteOk = 1;
inline constexpr int kMarginNoteCancel = 2;

// The note's multi-line edit: refuses, with a beep, a character the display set cannot hold,
// typed or pasted.
class MarginNoteEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit MarginNoteEdit(QWidget* parent) : QPlainTextEdit(parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
};

class MarginNoteDialog : public QDialog {
  Q_OBJECT
 public:
  // The dialog keeps references to the document (titles, services) and the reading (its note
  // table), which outlive it.
  MarginNoteDialog(QWidget* owner, Document& document, Reading& reading);

  // Filling the dialog for a space: its note text (or none), the caption "Margin Note for %s",
  // the modified flag cleared. An edit with the modified flag set is saved first for the space
  // the dialog was filled for. A space outside the document leaves the dialog as it is.
  void fill_for(int16_t space);
  // Follows a text window: refills only when `space` is not the space the dialog shows.
  void follow(int16_t space);
  // The reading's notes were replaced: refills for the same space, dropping the typing, which
  // belonged to the reading that is gone.
  void reload();
  // Save note: when the edit was changed, stores its text as the note of the space the dialog
  // was filled for (an empty text deletes the note), then clears the modified flag. Failures
  // are reported by the note table ("Margin note", Warning).
  void save_note();
  // Closes without saving and asks `end_dialog` to destroy the dialog (deleteLater by default).
  void end();

  bool modified() const { return modified_; }
  // True once the dialog was closed (it is destroyed soon after).
  bool ended() const { return ended_; }
  // The space the dialog was filled for, if any.
  const std::optional<SpaceIdentity>& filled_for() const { return filled_for_; }
  MarginNoteEdit* edit() const { return edit_; }
  QAbstractButton* button(int number) const;

  // Ends the dialog outside its own handlers (the frame's message 1034).
  std::function<void(QWidget*)> end_dialog;
  // After every save or deletion of a note: the text window's margin note button follows.
  std::function<void()> notes_changed;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void lay_out();

  Document& document_;
  Reading& reading_;
  std::optional<SpaceIdentity> filled_for_;
  bool modified_ = false;
  bool filling_ = false;
  bool ended_ = false;
  MarginNoteEdit* edit_ = nullptr;
  QAbstractButton* ok_ = nullptr;
  QAbstractButton* cancel_ = nullptr;
};

// The note dialog that is open under `owner`, or nullptr.
MarginNoteDialog* margin_note_dialog_of(QWidget* owner);

// The note text as the edit shows it ("\r\n" line ends become "\n") and back.
QString note_to_edit_text(const std::string& display_note);
std::string edit_text_to_note(const QString& edit_text);

}  // namespace qm

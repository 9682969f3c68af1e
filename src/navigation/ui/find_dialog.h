// The find dialog FIND_DIALOG ("Find Text"): modeless, one at most, over navigation/find.h.
// Its result rows keep the identity of the space each names, never only its index, so that a
// deletion while the dialog is open cannot make a row show another space; its keyword choice
// is kept by the keyword's name, so that a keyword added or removed before it does not move
// the choice to another keyword.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros must not reach them.
#include "navigation/find.h"
#include "navigation/reading.h"
#include "store/document.h"
#include "store/document_observer.h"
#include "store/space_identity.h"

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;

namespace qm {

inline constexpr int kFindQuery = 405;
inline constexpr int kFindButton = 406;
inline constexpr int kFindResults = 408;
inline constexpr int kFindMeter = 410;
inline constexpr int kFindIgnoreCase = 411;
inline constexpr int kFindTitles = 412;
inline constexpr int kFindMarginNotes = 418;
inline constexpr int kFindKeyword = 246;
inline constexpr int kFindDone = 2;
// How long the frame around a hit stays (milliseconds).
inline constexpr int kHitFrameMilliseconds = 500;

class FindDialog : public QDialog, private DocumentObserver {
  Q_OBJECT
 public:
  // The dialog keeps references to the document and the reading (whose margin notes it
  // searches), which outlive it; it watches the document's keywords while it lives.
  FindDialog(QWidget* owner, Document& document, Reading& reading);
  ~FindDialog() override;

  // Find (406): the list gets the matching spaces of the options the dialog shows; nothing
  // happens with an empty query and "--any keyword--".
  void find();
  // The options the dialog shows now.
  FindOptions options() const;
  // A result row was chosen: its space, found again by identity, goes to `space_chosen` with
  // the query and case rule of the search that listed it. Nothing for a row whose space is gone.
  void choose(int row);
  // Closes and asks `end_dialog` to destroy the dialog (deleteLater by default).
  void end();
  bool ended() const { return ended_; }

  // The space of a chosen result, with the query and case rule to find its first hit by.
  std::function<void(int16_t space, const std::string& query, bool ignore_case)> space_chosen;
  // Ends the dialog outside its own handlers (the frame's message 1034).
  std::function<void(QWidget*)> end_dialog;

  QLineEdit* query_field() const { return query_; }
  QComboBox* keyword_box() const { return keywords_; }
  QListWidget* results() const { return results_; }
  QProgressBar* meter() const { return meter_; }
  QCheckBox* check(int number) const;
  QAbstractButton* button(int number) const;
  // The identities of the listed spaces, row by row.
  const std::vector<SpaceIdentity>& listed() const { return listed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void control_notified(int number, int notification);
  // Fills the keyword box in keyword order and selects the chosen keyword by name ("--any
  // keyword--" when it is gone).
  void fill_keywords();
  void keywords_changed() override { fill_keywords(); }

  Document& document_;
  Reading& reading_;
  QLineEdit* query_ = nullptr;
  QComboBox* keywords_ = nullptr;
  QListWidget* results_ = nullptr;
  QProgressBar* meter_ = nullptr;
  std::optional<std::string> chosen_keyword_;  // stored set; none for "--any keyword--"
  std::vector<SpaceIdentity> listed_;
  std::string listed_query_;
  bool listed_ignore_case_ = false;
  bool filling_keywords_ = false;
  bool ended_ = false;
};

// The frame drawn around a hit: a grey frame over `viewport` (child widget) covering `rect`,
// that takes itself away after kHitFrameMilliseconds, repainting what it covered. The pane
// under it is repainted at once first, so that the frame stands over the new page.
class HitFrame : public QWidget {
  Q_OBJECT
 public:
  HitFrame(QWidget* viewport, const QRect& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace qm

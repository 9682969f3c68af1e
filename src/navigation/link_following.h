// Link following: which link a click, the navigate tool or a typed response takes, and the
// move to its destination with the keywords ">reset", ">random" and ">next". The engine owns
// no windows: it is told which space each open text window shows and answers with a
// decision (a move, the candidates to offer, going back, a beep) that the caller carries out.
// History, bookmark and History box moves are here too, since they all end in Go to.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "navigation/reading.h"
#include "store/document.h"

namespace qm {

// The longest response a request carries; a longer one is cut.
inline constexpr std::size_t kMaxResponse = 255;
// How many of the last history entries ">random" avoids, and how often it draws at most.
inline constexpr int kRandomDraws = 10;

struct ClickPoint {
  int x = -1;
  int y = -1;
  bool operator==(const ClickPoint&) const = default;
};
// What a request without a click gives. Only (0, 0) skips the picture links, so this point
// is tested against them like any other.
inline constexpr ClickPoint kNoClickPoint{-1, -1};

// A picture as the text pane lays it out: the character it is anchored at and where it is
// drawn, in the window's coordinates.
struct PictureBox {
  int32_t anchor = 0;
  Rect16 display;
};

struct FollowRequest {
  std::string response;  // display character set; cut to kMaxResponse
  ClickPoint click = kNoClickPoint;
  int click_character = 0;  // 0 when the request does not come from a click
  std::vector<PictureBox> pictures;  // the shown pictures in text order
};

// The open text windows as link following sees them: entry k is the index of the space that
// window k shows, or -1. A window argument is a position in this list, or -1 for none.
using TextWindows = std::span<const int16_t>;

enum class MoveKind {
  Nothing,   // nothing to do (no such space, the root, or already shown)
  Activate,  // bring window `window`, which shows `space`, to the front
  Show,      // show `space` in window `window`, replacing what it shows
  Open,      // open a new text window on `space`
};

struct Move {
  MoveKind kind = MoveKind::Nothing;
  int window = -1;
  int16_t space = -1;
  // Above 0: after the move, when that character's line is not in view, scroll so that the
  // line before it is the first shown. 0 or below: stay at the top.
  int16_t arrival = 0;
  // The space has no text and no picture: it opens in editing mode with the control strip
  // hidden.
  bool editing = false;
  bool operator==(const Move&) const = default;
};

enum class FollowOutcome {
  Nothing,   // no source space, or the reader cancelled the list
  Followed,  // a link was taken; `move` says where (it may be Nothing after an alert)
  Offer,     // several links qualify: offer `candidates` and call follow_chosen
  WentBack,  // a "BACK!" guard: `move` is the move of Back
  Beep,      // no link to follow: the caller beeps
};

struct FollowResult {
  FollowOutcome outcome = FollowOutcome::Nothing;
  Move move;
  std::vector<int16_t> candidates;  // link indexes in link order
  int16_t link = -1;                // the link followed, -1 for none
};

// One line of the History box: an entry whose space still exists, with its current title.
struct HistoryRow {
  int entry = 0;
  int16_t space = -1;
  std::string title;  // display set
  bool operator==(const HistoryRow&) const = default;
};

enum class StructuralMove { Parent, PreviousSibling, NextSibling, FirstChild };

// Where arriving at a space really goes: a random child for ">random" (up to 10 draws that
// avoid the last 7 visits), the first child not yet visited for ">next", else the space itself.
int16_t arrival_redirect(Document& document, const History& history, int16_t index);

class LinkFollowing {
 public:
  // Keeps references to both; the preferences (KEEP_OPEN) and options (TEXT_GUARDS) are read
  // from the document at every request.
  LinkFollowing(Document& document, Reading& reading);

  // Follow from the space of window `window` (which must show a space) with a response.
  FollowResult follow(TextWindows windows, int window, const FollowRequest& request);
  // The reader chose `link` from the offered candidates (-1: cancelled, nothing happens).
  // The link is followed with its arrival position.
  FollowResult follow_chosen(TextWindows windows, int window, int16_t link);

  // Go to the space with this identity from window `window` (-1: none). Adds the visit.
  // A missing space gives "link following" / "Quillmarch couldn't find that writing space.".
  Move go_to(TextWindows windows, int window, const SpaceIdentity& space);
  Move go_to(TextWindows windows, int window, int16_t index);

  // Back: with one entry or none nothing happens. Otherwise the history loses its last entry
  // and the window goes to the new last one; with KEEP_OPEN the count then falls once more.
  Move back(TextWindows windows, int window);

  // Parent, previous or next sibling, first child of the window's space; Nothing when there
  // is none (the parent of a top-level space is the root, which is never shown).
  Move structural(TextWindows windows, int window, StructuralMove move);
  // The cover: the root's first child, or the root (then nothing happens).
  Move cover(TextWindows windows, int window);

  // The History box. Rows: every entry whose space exists, oldest first.
  std::vector<HistoryRow> history_rows() const;
  // Visit: goes to entry `entry`'s space (the history grows by that visit).
  Move visit_entry(TextWindows windows, int window, int entry);
  // Rewind: the count becomes `entry`, then goes to its space, which adds it again.
  Move rewind(TextWindows windows, int window, int entry);
  // Clear: reset keeping the current entry.
  void clear_history();

  // Use bookmark `slot` (0..9): restores its history and goes to its last space in window
  // `window` (the active text window, -1 for a new one), then sets the count back to the
  // kept count. Nothing for a free slot or when the history cannot be had (alert shown).
  Move use_bookmark(TextWindows windows, int window, int slot);

 private:
  struct Candidate;
  Move show(TextWindows windows, int window, int16_t index);
  int16_t redirect(int16_t index) const;
  FollowResult take(TextWindows windows, int window, int16_t link, bool use_arrival);
  void missing();

  Document& document_;
  Reading& reading_;
};

}  // namespace qm

// The working copy of a writing space while a text pane edits it: the text (display set), its
// style runs, its pictures and the selection, with insert, delete and apply-style keeping the
// runs, the picture anchors and the text anchors of the document's links in step.
//
// Invariants:
//  - runs is never empty, runs[0] starts at 0 and starts never decrease; two runs may start at
//    one character only as a typing-style pair (the changed run, then the run that the text
//    after the caret keeps), never more;
//  - selection_start <= selection_end <= length(); selected_picture is -1 or a picture index;
//  - every change is made through a small set of swaps (a text splice, a run splice, a run
//    shift, the picture table, a link record, a link's presence) that the edit history keeps:
//    each swap is its own inverse, so undoing a step runs its swaps backwards and redoing runs
//    them forwards;
//  - links are changed only through the document's link table, at once, and the document is
//    marked changed by every edit, style changes included.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "store/document.h"
#include "store/links.h"
#include "store/space_identity.h"
#include "store/text_storage.h"
#include "text/text_area.h"

namespace qm {

// The most runs a style table can count (its run count is 16 bits).
inline constexpr std::size_t kMaxStyleRuns = 65535;
inline constexpr int kTextColourCount = 8;

// The eight text colours of the ribbon's colour menu.
struct TextColour {
  uint8_t red, green, blue;
};
TextColour text_colour(int index);
// A run's colour set to colour index 0..7 (each channel in the high byte); other indexes leave
// it as it is.
void set_run_colour(StyleRun& run, int index);
// The colour index of a run's colour, or -1 when it is none of the eight.
int run_colour_index(const StyleRun& run);

// The bytes of a style table holding the runs (at most kMaxStyleRuns of them).
std::vector<uint8_t> style_table_bytes(std::span<const StyleRun> runs);

// What Apply style changes; an absent field leaves that part of every run as it is.
struct StyleChange {
  std::optional<int16_t> font_number;  // applied only above 0
  std::optional<int16_t> size;         // applied only above 0
  uint8_t face_set = 0;                // face bits to set (kFaceBold, ...)
  uint8_t face_clear = 0;              // face bits to clear
  std::optional<int> colour;           // 0..7
  bool operator==(const StyleChange&) const = default;
};

// Pasted styled text's runs (starts relative to the pasted text) and pictures (anchors
// relative to it), each picture with its own data.
struct PastedStyles {
  std::vector<StyleRun> runs;
  std::vector<PictureEntry> pictures;
  std::vector<std::vector<uint8_t>> picture_data;
};

// The style of the selection as the ribbon shows it: the run at its start (for a caret, the
// style typed text would take) and which parts vary across the selected text.
struct SelectionStyle {
  StyleRun run;
  bool mixed_font = false;
  bool mixed_size = false;
  bool mixed_colour = false;
  uint8_t face_everywhere = 0;  // face bits set on every selected character
  bool operator==(const SelectionStyle&) const = default;
};

// One self-inverse change: applying it swaps the model's state with what it holds.
namespace edit_swap {
struct TextSplice {
  int32_t at = 0;
  int32_t count = 0;            // characters at `at` that the swap takes out
  std::vector<uint8_t> other;  // characters the swap puts in their place
};
struct RunSplice {
  std::size_t at = 0;
  std::size_t count = 0;
  std::vector<StyleRun> other;
};
struct RunShift {
  std::size_t from = 0;  // runs from this index on move by delta
  int32_t delta = 0;
};
struct Pictures {
  std::vector<PictureEntry> other;
  std::optional<std::vector<std::vector<uint8_t>>> other_data;  // only when the data changes
  int16_t other_selected = -1;
};
struct LinkAnchor {
  int16_t index = -1;  // where the link was when the swap was made
  LinkRecord current;  // the record the table holds now
  LinkRecord other;    // the record the swap puts in
};
struct LinkPresence {
  int16_t index = -1;
  bool present = true;  // the link stands in the table now
  LinkRecord record;
  std::string path;
  std::string guard;
};
}  // namespace edit_swap
using EditSwap = std::variant<edit_swap::TextSplice, edit_swap::RunSplice, edit_swap::RunShift, edit_swap::Pictures,
                              edit_swap::LinkAnchor, edit_swap::LinkPresence>;

// What an edit did: whether anything changed and the first character whose line must be laid
// out again.
struct EditResult {
  bool changed = false;
  int32_t from = 0;
  explicit operator bool() const { return changed; }
};

class EditModel {
 public:
  EditModel();

  // Takes a pane's copy of a space (show_in_text_window) and the identity of the space whose
  // links' anchors follow the edits; the default run stands in for a table without runs.
  void load(TextPaneState pane, const SpaceIdentity& space, const StyleRun& default_run);
  // The pane's copy for storing back (store_from_text_window): text with its final 0, the
  // style table's bytes, the pictures and the justification.
  TextPaneState pane_state(bool editing) const;

  std::span<const uint8_t> text() const { return text_; }
  int32_t length() const { return static_cast<int32_t>(text_.size()); }
  const std::vector<StyleRun>& runs() const { return runs_; }
  const std::vector<PictureEntry>& pictures() const { return pictures_; }
  const std::vector<std::vector<uint8_t>>& picture_data() const { return picture_data_; }
  const SpaceIdentity& space() const { return space_; }
  const std::string& title() const { return title_; }
  void set_title(std::string title) { title_ = std::move(title); }

  int32_t selection_start() const { return selection_start_; }
  int32_t selection_end() const { return selection_end_; }
  bool has_selection() const { return selection_end_ > selection_start_; }
  // Sets the selection, ordered and cut to the text.
  void select(int32_t start, int32_t end);
  int16_t selected_picture() const { return selected_picture_; }
  void select_picture(int16_t picture);

  Justification justification() const { return justification_; }
  // The window's own settings, which the ruler and the ribbon set; they are not undone.
  void set_justification(Justification justification) { justification_ = justification; }
  const RulerMargins& margins() const { return margins_; }
  void set_margins(const RulerMargins& margins) { margins_ = margins; }
  int leading() const { return leading_; }
  void set_leading(int leading) { leading_ = leading; }

  // Inserts characters at a position (0..length). Refused with a beep when the text would pass
  // 32,767 characters. `extend_anchors` lets a link anchor that ends at the position grow.
  // The selection becomes a caret after the inserted characters.
  EditResult insert(Document& document, int32_t position, std::span<const uint8_t> characters,
                    const PastedStyles* paste = nullptr, bool extend_anchors = true);
  // Deletes [start, end); the selection becomes a caret at start.
  EditResult remove(Document& document, int32_t start, int32_t end);
  // Replaces the selection by the characters (deleting it first when it is not empty).
  EditResult replace_selection(Document& document, std::span<const uint8_t> characters, bool extend_anchors = true,
                               const PastedStyles* paste = nullptr);
  // Changes the style of the selection; with an empty selection the change is left at the
  // caret for the next typing. Refused with a beep when the style table would pass its limit.
  EditResult apply_style(Document& document, const StyleChange& change);
  // Sets the face bit when the style at the selection's start lacks it, else clears it.
  EditResult toggle_face(Document& document, uint8_t bit);
  // Adds dx to a picture's horizontal offset (its display rectangle moves sideways).
  EditResult move_picture(Document& document, int16_t picture, int32_t dx);
  // The picture's drawn size (width and height, at least 1 pixel).
  EditResult resize_picture(Document& document, int16_t picture, int32_t width, int32_t height);

  // The run in effect at a character (the last one starting at or before it).
  std::size_t run_index_at(int32_t position) const;
  // The style typed text at a position takes.
  const StyleRun& typing_style(int32_t position) const;
  SelectionStyle selection_style() const;
  // The selected characters, at most `limit`.
  std::string selected_text(std::size_t limit) const;

  // Swaps made since the last take, in order (the history collects them into steps).
  std::vector<EditSwap> take_swaps();
  // Undoes (backwards) or redoes (forwards) a list of swaps; each swap is left ready for the
  // opposite direction. The document is marked changed.
  void apply_swaps(Document& document, std::vector<EditSwap>& swaps, bool backwards);

  // "text" with runs and pictures, for tests: the text in quotes, then each run as
  // "@first f<font> s<size> b/i/u c<colour>", each picture as "pic@anchor left..right".
  std::string dump() const;

 private:
  void swap(Document& document, EditSwap& change);
  void splice_text(Document& document, int32_t at, int32_t count, std::vector<uint8_t> characters);
  void splice_runs(Document& document, std::size_t at, std::size_t count, std::vector<StyleRun> runs);
  void shift_runs(Document& document, std::size_t from, int32_t delta);
  void set_pictures(Document& document, std::vector<PictureEntry> pictures,
                    std::optional<std::vector<std::vector<uint8_t>>> data, int16_t selected);
  void update_anchors_for_insert(Document& document, int32_t position, int32_t count, bool extend);
  void update_anchors_for_delete(Document& document, int32_t start, int32_t end);
  void write_anchor(Document& document, int16_t index, const LinkRecord& before, const LinkRecord& after);
  void remove_link(Document& document, int16_t index);

  std::vector<uint8_t> text_;
  std::vector<StyleRun> runs_;
  std::vector<PictureEntry> pictures_;
  std::vector<std::vector<uint8_t>> picture_data_;
  SpaceIdentity space_;
  std::string title_;
  int32_t selection_start_ = 0;
  int32_t selection_end_ = 0;
  int16_t selected_picture_ = -1;
  Justification justification_ = Justification::Left;
  RulerMargins margins_;
  int leading_ = 0;
  std::vector<EditSwap> swaps_;
};

}  // namespace qm

// The private clipboard formats of styled text ("_QMstyle") and of copied writing spaces
// ("_WritingSpace", with the pictures of those spaces in a third format beside it), their
// encoders and decoders, and the conversions of text and bitmaps that come from other programs.
// The layouts are those exchanged with other running instances: every integer little-endian,
// the style table in its stored (big-endian) form, picture entries and records in host order.
//
// Clipboard bytes come from any program, so a decoder checks the whole of them before it
// gives anything back: every length against what follows it, the style table's size against
// its run count, picture entries against their data and the text, records, counts and link
// entries against their fixed sizes. Damaged bytes give nothing, never a part.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/document.h"
#include "store/links.h"
#include "store/space_identity.h"
#include "store/spaces.h"
#include "store/text_storage.h"
#include "text/edit_model.h"

namespace qm {

// The format names, registered with the clipboard at start-up; the menu rules enable Paste in
// a view by the second.
inline constexpr std::string_view kStyledTextFormat = "_QMstyle";
inline constexpr std::string_view kWritingSpaceFormat = "_WritingSpace";
// The picture data of copied writing spaces, which "_WritingSpace" does not carry: a u32
// count of spaces, then for each copied space in its order a u32 D and D bytes of its picture
// data (the blocks its picture table's offsets point into).
inline constexpr std::string_view kSpacePicturesFormat = "_WritingSpacePictures";

inline constexpr std::size_t kClipboardLinkEntrySize = 320;
inline constexpr std::size_t kClipboardTreeEntrySize = 24;
inline constexpr std::size_t kClipboardRecordSize = 148;
inline constexpr std::size_t kClipboardPathAt = 60;
inline constexpr std::size_t kClipboardGuardAt = 124;

// Styled text as it travels: the plain value an editing pane hands over for a copy and takes
// back for a paste. Positions (run starts, picture anchors) are relative to the text's start.
struct StyledText {
  std::vector<uint8_t> text;                       // display set, no terminator
  std::vector<uint8_t> styles;                     // a stored style table (u16 count, 20-byte runs)
  std::vector<PictureEntry> pictures;              // in anchor order; offsets into the joined data
  std::vector<std::vector<uint8_t>> picture_data;  // one complete bitmap file per picture
};

// The characters [start, end) of a pane's text (display set) with their styles and pictures:
// the run in effect at start as run 0, then every run starting inside the range; the pictures
// anchored inside it that have data, in anchor order, with offsets that add up their sizes.
// start and end are clamped to the text.
StyledText styled_range(const TextPaneState& pane, int32_t start, int32_t end);

// The runs, pictures and picture data of styled text as the edit model inserts them.
PastedStyles pasted_styles(const StyledText& styled);

// The "_QMstyle" bytes of styled text (its text goes on the clipboard as text, beside them).
std::vector<uint8_t> encode_styled_text(const StyledText& styled);
// Reads "_QMstyle" bytes for a text of text_length characters into styles and pictures (the
// caller supplies the text). Nothing when they are damaged: a block longer than what follows,
// a style table that is not 2 + 20 x its run count, runs out of order or starting past the
// text, a picture table that is not whole 18-byte entries, a picture whose anchor is outside
// the text or whose data is not a bitmap image ("BM") inside the data block.
std::optional<StyledText> decode_styled_text(std::span<const uint8_t> bytes, int32_t text_length);

// Text from another program (UTF-8) as the system keeps it: CR LF and a lone LF become CR, a
// character the display set cannot hold becomes "?" and is counted.
struct PastedText {
  std::vector<uint8_t> text;  // display set
  int unmapped = 0;
};
PastedText pasted_text_from_utf8(std::string_view utf8);

// The paste data of a picture put in as two spaces at the start of the selection: the run in
// effect there, one picture entry (size of the file, offset 0, anchor 0, displayed at 0, 0,
// width, height) and the bitmap file.
StyledText picture_paste(const StyleRun& run_at_selection, std::vector<uint8_t> bitmap_file, int width, int height);

// A packed device-independent bitmap (header, colour table or bit-field masks, bits) as a
// bitmap file: the 14-byte file header in front, its bits offset counting the three masks
// that follow a 40-byte header with bit fields. Nothing when the header does not read or the
// result is not a whole bitmap.
std::optional<std::vector<uint8_t>> bitmap_file_from_dib(std::span<const uint8_t> dib);
// A 24-bit bitmap file of rows given top to bottom as red, green, blue bytes. Empty when the
// sizes do not match the pixels.
std::vector<uint8_t> bitmap_file_24(int width, int height, std::span<const uint8_t> rgb);

// One copied writing space: the tree table entry's two identities, the record as it was, and
// its contents (text in the stored set, the style table as stored, the picture entries and,
// when the third format came along, the picture data).
struct CopiedSpace {
  SpaceIdentity container;
  SpaceIdentity identity;
  WritingSpace record;
  std::vector<uint8_t> text;
  std::vector<uint8_t> styles;
  std::vector<PictureEntry> pictures;
  std::vector<uint8_t> picture_data;
};

struct CopiedLink {
  LinkRecord record;
  std::string path;   // stored set
  std::string guard;  // stored set
};

// A copied subtree: the chosen space first, then depth first; every link that leaves or
// reaches one of them, in link order.
struct CopiedSpaces {
  std::vector<CopiedSpace> spaces;
  std::vector<CopiedLink> links;
};

// The subtree of the space at index (nothing for a bad index), with its contents and links. A
// picture whose data the space does not hold is copied with data size and offset 0.
std::optional<CopiedSpaces> copy_spaces(const Document& document, int16_t index);

// "_WritingSpace" bytes and the third format's bytes of a copied subtree.
std::vector<uint8_t> encode_writing_spaces(const CopiedSpaces& copied);
std::vector<uint8_t> encode_space_pictures(const CopiedSpaces& copied);

// Reads "_WritingSpace" bytes, and the third format's when there are any (empty: the spaces
// come without picture data). Nothing when either is damaged: a length that is not what its
// place requires or runs past the end, no spaces or more than 32,767, a first tree entry that
// does not name one space in both halves, a style table or picture table of the wrong size, a
// link entry whose path or guard field has no zero byte, picture data that does not hold the
// pictures of its space.
std::optional<CopiedSpaces> decode_writing_spaces(std::span<const uint8_t> bytes,
                                                  std::span<const uint8_t> pictures = {});

// What a paste of writing spaces did.
struct SpacesPasted {
  int16_t top = -1;             // index of the new top space, -1 when nothing was pasted
  int placed_under_top = 0;     // spaces whose container was missing, put under the top space
  int links_made = 0;
  int links_left_out = 0;       // links whose other end is not in this document
};

// Pastes a copied subtree: every space gets new blocks and a new identity (the old id raised
// until no space has it and the data names no space by it), the top space goes after `after` as its next sibling or, with
// after -1, as the last child of `focus`, every other under the copy of its container (under
// the top space when that is missing). Each link gets its ends matched by whole identity: a
// copied space becomes its copy, a space of this document stays; a link that reaches neither
// is left out. Reports "Paste" alerts for placed-under and left-out counts.
SpacesPasted paste_spaces(Document& document, const CopiedSpaces& copied, int16_t after, int16_t focus);

// The alert of clipboard bytes that do not hold what their format says.
inline constexpr std::string_view kPasteTitle = "Paste";
inline constexpr std::string_view kInconsistentPaste = "The information to be pasted appears to be inconsistent.";

}  // namespace qm

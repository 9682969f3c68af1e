// The document options dialog "OPTIONS" (command 147) and what accepting settings does to
// the open windows: the drawing resources follow the colour set, every structure view is
// repainted (UPDATE_VIEWS), text windows lay their text out again with the new fonts and
// strips, the status bar and the frame's title follow the options.
#pragma once

#include "store/document.h"

#include <QDialog>

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace qm {

class QuillmarchMDIFrame;

// Dialog items of "OPTIONS".
namespace options_items {
inline constexpr int kTitle = 623;
inline constexpr int kAllowViews = 630;
inline constexpr int kShowStatus = 704;
inline constexpr int kLabelFont = 696;
inline constexpr int kEffect = 654;
inline constexpr int kPathBrowser = 632;
inline constexpr int kControlStrip = 1004;
inline constexpr int kShowTitle = 648;
inline constexpr int kTitleFont = 644;
inline constexpr int kTitleSize = 643;
inline constexpr int kTitleLeft = 645;
inline constexpr int kTitleCentre = 646;
inline constexpr int kTitleRight = 647;
inline constexpr int kTitleFontLabel = 651;
inline constexpr int kTitleSizeLabel = 652;
inline constexpr int kTextFont = 641;
inline constexpr int kTextSize = 642;
inline constexpr int kTextLeft = 419;
inline constexpr int kTextCentre = 420;
inline constexpr int kTextRight = 421;
inline constexpr int kCompass = 669;
inline constexpr int kHighlightLinks = 671;
inline constexpr int kUnderline = 672;
inline constexpr int kBold = 673;
inline constexpr int kUseColour = 674;
inline constexpr int kLinkColour = 1006;
inline constexpr int kMagnify = 658;
inline constexpr int kHtmlExport = 693;
inline constexpr int kColours = 663;
inline constexpr int kPictures = 662;
inline constexpr int kFontSubstitution = 701;
}  // namespace options_items

// The size given to the title band when "Show space title" is checked.
inline constexpr int16_t kShownTitleSize = 24;

// The sizes every size box offers.
inline constexpr int kOfferedFontSizes[] = {7, 9, 10, 12, 14, 16, 18, 20, 24, 36, 48, 72};

// A size read from a size box: the number it holds, never below 1 point; `previous` when the
// box holds no number.
int16_t font_size_from_box(const QString& text, int16_t previous);
// The magnification kept: never so small that the standard text comes out below 1 point.
int16_t clamped_enlarge(int value, int16_t text_font_size);

// The dialog "OPTIONS" on the document's live options. Its sub-dialogs (colours, font
// substitution, pictures and graphics, HTML export) change the options at once; Cancel leaves
// what this dialog's own controls show unstored.
class DocumentOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DocumentOptionsDialog(QuillmarchMDIFrame& frame);

  QWidget* item(int number) const;
  template <typename W>
  W* item_as(int number) const {
    return qobject_cast<W*>(item(number));
  }

  // OK: every control's value is stored, the options file written and the windows updated.
  void accept() override;

 private:
  void show_title_controls(bool shown);
  void show_link_style_controls(bool shown);
  void open_colours();

  QuillmarchMDIFrame& frame_;
};

// Command 147: with a document that was never saved, the Note! and Save As first; then the
// dialog (none when Save As was cancelled or failed).
void document_options_command(QuillmarchMDIFrame& frame);

// Repaints every window in the colours of the options (the colours dialog, live).
void redraw_in_new_colours(QuillmarchMDIFrame& frame);
// Brings every open window up to the accepted options: the status bar, the structure views
// (UPDATE_VIEWS), the text windows' strips and layout, the root's windows' titles, the frame
// title.
void apply_document_options(QuillmarchMDIFrame& frame);

// Writes the document's options file beside it; a failure is reported as a Warning. False
// when it failed.
bool write_document_options(QuillmarchMDIFrame& frame);

}  // namespace qm

// The desktop clipboard for styled text and writing spaces. The private formats travel as
// MIME types named as they are registered ("_QMstyle", "_WritingSpace" and the picture data
// of copied spaces), always beside the plain text, so that other programs get the text and a
// 24-bit bitmap of the first picture while another window of the system gets everything.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros must not reach them.
#include "text/clipboard_formats.h"

#include <QClipboard>
#include <QString>
#include <optional>

namespace qm {

// The MIME type of a private format.
QString clipboard_mime_type(std::string_view format);

// Places styled text: its characters as plain text, "_QMstyle", and when it holds a picture
// the first one as a 24-bit bitmap image. Empty text empties the clipboard and places
// nothing. False when the clipboard could not be had (the caller shows "The clipboard is busy").
bool put_styled_text(QClipboard* clipboard, const StyledText& styled);

// Places copied writing spaces as "_WritingSpace", their pictures' data, and the top space's
// title (display set) as plain text.
bool put_writing_spaces(QClipboard* clipboard, const CopiedSpaces& copied, const std::string& display_title);

// True when the clipboard holds "_WritingSpace" data (the menus enable Paste in a view by it).
bool clipboard_has_spaces(const QClipboard* clipboard);

// What a paste of text takes from the clipboard, by the first form there: text (with its
// "_QMstyle" data when there is some), else a bitmap (the picture's paste data), else nothing.
struct TextFromClipboard {
  enum class Kind { Nothing, Text, Picture, Damaged } kind = Kind::Nothing;
  StyledText styled;  // for Text and Picture: the paste data, its text included
  int unmapped = 0;   // characters of the text the display set cannot hold, now "?"
};
TextFromClipboard text_from_clipboard(const QClipboard* clipboard, const StyleRun& run_at_selection);

// The copied writing spaces on the clipboard: nothing when there are none; damaged set when
// the data is there but does not read whole.
std::optional<CopiedSpaces> spaces_from_clipboard(const QClipboard* clipboard, bool& damaged);

}  // namespace qm

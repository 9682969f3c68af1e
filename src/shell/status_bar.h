// Tool tips in the status bar: while the mouse is over a control of the palette, a view's bar,
// a text window's control strip or its ribbon, the status text is the string-table entry of
// the control's number, or nothing when there is none.
#pragma once

#include <QString>
#include <functional>
#include <string_view>

#include "commands/tool_tips.h"

class QLabel;
class QWidget;

namespace qm {

using StatusSink = std::function<void(const QString& text)>;

// Watches every control of `bar` (each child carrying a control number, control_text.h) and
// sends its tip to `status` when the mouse enters it, and the empty text when it leaves. Call
// it again after adding controls; a control is watched once.
void install_tool_tips(QWidget* bar, StatusSink status);

// Sets the status bar's text by its rule: nothing while the bar is hidden, a text longer than
// 255 characters cut to 255, and no repaint when the text is the one already shown. Returns
// whether the bar's text changed.
bool apply_status_text(QLabel* bar, const QString& text, bool shown);

// The tip of a control number as a Qt string; empty when the table has none.
QString tool_tip_text(int control);

// A view hint with the title of the writing space under the mouse (display set).
QString view_hint_text(commands::ViewHint hint, std::string_view title);

}  // namespace qm

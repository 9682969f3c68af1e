// The reader's way-finding commands of the frame: the modeless find dialog (118), the locate
// box (110) and the roadmap (1003, and the views' context menus), with going to a located
// space: the current view selects it, else the active text window goes there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace qm {

class Document;
class FindDialog;
class QuillmarchMDIFrame;

// A located space: selected and shown in the current view when there is one, else the active
// text window goes to it (a text window opens when there is none). Nothing for an index
// outside the document.
void go_to_located_space(QuillmarchMDIFrame& frame, int16_t space);

// "&Locate writing space..." (F9): the box's chosen space is located. `ask` runs the box.
using LocateAsk = std::function<int16_t(QWidget* owner, const Document& document)>;
void locate_command(QuillmarchMDIFrame& frame, const LocateAsk& ask);
void locate_command(QuillmarchMDIFrame& frame);

// "&Roadmap" (Shift+F2) for the current writing space, or the views' "Roadmap" for `space`:
// refused (nothing) for the root and for no space; a centre chosen with "Locate" is located.
using RoadmapAsk = std::function<int16_t(QWidget* owner, const Document& document, int16_t centre)>;
void roadmap_command(QuillmarchMDIFrame& frame, int16_t space, const RoadmapAsk& ask);
void roadmap_command(QuillmarchMDIFrame& frame, int16_t space);

// "&Find text..." (Ctrl+F): opens the one find dialog (focus in its query field) or shows the
// open one; nothing without a document window.
void find_text_command(QuillmarchMDIFrame& frame);
// The open find dialog, or nullptr.
FindDialog* find_dialog(QuillmarchMDIFrame& frame);
// A result of the find dialog was chosen: the space is shown as the dialog's rules say, and
// the first hit of the query is framed in grey in the active text window for half a second.
void show_found_space(QuillmarchMDIFrame& frame, int16_t space, const std::string& query, bool ignore_case);

}  // namespace qm

// Plain-text export: the listed writing spaces written one after another, each with its title
// line (indented and numbered as chosen), its text in the display set with carriage return and
// line feed line ends, and the separator text with its escapes. Also the rules of the text
// options dialog, so that the dialog only shows and sets them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/document.h"

namespace qm {

// The filter of the file dialogs that save or open text files (export and import).
inline constexpr std::string_view kTextFilesFilter = "Text Files(*.TXT)|*.txt|All Files(*.*)|*.*||";

// The escapes of a typed separator or delimiter: a slash followed by n gives a carriage return
// and a line feed, l a line feed, r a carriage return, t a tab; a slash followed by any other
// character is kept and that character dropped. A slash at the very end is kept.
std::string apply_escapes(std::string_view typed);

enum class TextExportResult {
  Written,
  NotOpened,    // "Unable to open %s"; nothing was written
  BadIndex,     // "This file may be damaged; export could not write it."; what was written stays
  WriteFailed,  // a write to the file failed; what was written stays
};

// Writes the listed spaces to the file at path, created or emptied, as `options` (the text
// record) asks: titles, numbering, indent, text, the text after each space. Shows the placard
// "Saving text . . ." with a meter over the list, and every problem as an "Export" alert.
TextExportResult export_text(Document& document, const ExportOptions& options, const std::vector<int16_t>& list,
                             const std::string& path);

// The text options dialog: "Number titles" and "Indent" are enabled only while "Export
// titles" is checked.
inline bool title_options_enabled(const ExportOptions& copy) { return copy.export_titles != 0; }
// OK of the text options dialog: the field (cut to 256 characters) goes into the copy, and the
// copy becomes the text record.
void accept_text_options(ExportOptions& record, ExportOptions copy, std::string_view after_each_space_field);

}  // namespace qm

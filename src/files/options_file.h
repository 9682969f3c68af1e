// The document options file (".sni" beside each document) and the preferences file
// ("qmw.ini"): one line parser for both, their reading steps and their writers.
//
// Line format, as the parser keeps it:
//  - a line is at most 511 characters; the rest of a longer line, up to its line feed, is
//    ignored; a tab counts as a space; ";", a carriage return or a NUL ends the useful part;
//  - the key is the first token (separators: space, tab, comma, ";", carriage return, line
//    feed), its letters upper-cased; the value is the next token or the rest of the line
//    without its leading and trailing blanks, as the key asks;
//  - a line is offered to the document option keys first, then to the preference keys; a
//    key known to neither is ignored, and a known key whose value is missing changes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/document_options.h"
#include "store/export_options.h"
#include "store/preferences.h"

namespace qm {

inline constexpr std::size_t kMaxOptionsLineLength = 511;

enum class SettingsLine {
  Skipped,         // no key: empty, blank or comment only
  DocumentOption,  // a document option key (the HTML keys included)
  Preference,      // a preference key
  Unknown,         // a key known to neither; nothing changed
};

// Applies one line (without its line feed) of either file.
SettingsLine apply_settings_line(std::string_view line, DocumentOptions& options, Preferences& preferences,
                                 ExportOptions& html);
// Applies every line of a file's text, in order. Any bytes are accepted.
void apply_settings_text(std::string_view text, DocumentOptions& options, Preferences& preferences,
                         ExportOptions& html);

// The document title a path gives: its file name without the extension.
std::string document_title_from_path(std::string_view path);
// The path with its extension (of the file name, if any) replaced by ".sni".
std::string options_path_for(std::string_view document_path);

// Reading a document's options from text in memory. The options are first set to a new
// document's (from the preferences), except that the text-link underline, bold and colour
// flags and the text-link text colour keep their values; the title becomes `title`; then the
// file's lines, when there is a file, are applied; last, every installed font family the
// font table does not yet name is added to it. The HTML record changes only by HTML lines.
void read_options_text(std::string_view title, std::optional<std::string_view> file_text,
                       DocumentOptions& options, Preferences& preferences, ExportOptions& html,
                       const std::vector<std::string>& font_families);
// Reads the options file at `options_path`, or only sets the defaults with no path. True
// when a file was read; a missing or unreadable file leaves the defaults (and false).
bool read_options(const std::optional<std::string>& options_path, DocumentOptions& options,
                  Preferences& preferences, ExportOptions& html, const std::vector<std::string>& font_families);

// The options file's bytes for these settings: the lines in their fixed order, key and
// value separated by a tab, each ended by a line feed.
std::string options_file_text(const DocumentOptions& options, const ExportOptions& html);
// Replaces the file whole (a failure leaves the old one); false when that failed (not
// reported).
bool write_options(const std::string& options_path, const DocumentOptions& options, const ExportOptions& html);

// Reading the preferences from text in memory: both export records to their defaults (the
// HTML one from the current title font size), the preferences to theirs, both colour sets
// to the default colours; then the file's lines, when there is a file; last, the
// preference colours become the document colours.
void read_preferences_text(std::optional<std::string_view> file_text, DocumentOptions& options,
                           Preferences& preferences, ExportOptions& html, ExportOptions& text_export);
// Reads the preferences file at `path` (the caller makes it full). True when a file was
// read; a missing or unreadable file leaves the defaults (and false).
bool read_preferences(const std::string& path, DocumentOptions& options, Preferences& preferences,
                      ExportOptions& html, ExportOptions& text_export);

// The preferences file's bytes: the flags in lower case, the creator, the nine colours.
std::string preferences_file_text(const Preferences& preferences);
// Replaces the file whole, as write_options does; false when that failed (not reported).
bool write_preferences(const std::string& path, const Preferences& preferences);

}  // namespace qm

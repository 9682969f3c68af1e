// Writing a document as a Twee 3 story: every writing space but the root a passage, text
// links as link markup at their anchors, other links as markup lines after the text, keywords
// as tags, map positions as card positions, and the StoryTitle and StoryData passages. What
// Twee cannot say (guard fields, path names) is kept in comments and counted.
#pragma once

#include <string>

#include "store/document.h"

namespace qm {

struct TweeExportReport {
  int passages = 0;          // passages written, StoryTitle and StoryData included
  int text_links = 0;        // text links written as markup at their anchors
  int links_after_text = 0;  // links written as markup lines after the text (see export_twee)
  int commented_links = 0;   // links whose guard field or path name was kept as a comment
  int renamed = 0;           // passages whose names differ from their titles (made unique, or
                             // a line end in the title made a blank)
  int changed_tags = 0;      // keywords whose blanks became "_" to make them tags
  int left_out_links = 0;    // links that reach no passage (the root, or a space not there)
  bool operator==(const TweeExportReport&) const = default;
};

// The report as qmw prints it and the desktop shows it: one "what: count" line each.
std::string twee_export_report_text(const TweeExportReport& report);

struct TweeExport {
  std::string twee;  // UTF-8, "\n" line ends
  TweeExportReport report;
};

// The document as Twee. Passages come in the order of the containment tree, depth first,
// named by their titles; a title already taken gets " (2)", " (3)" ..., cut to fit 25
// characters, so the file imports back to the same titles. A text link stands at its anchor
// as "[[visible text->Target]]" ("[[Target]]" when the two are the same); basic and picture
// links, and text links whose anchor overlaps another's, lies outside the text, holds a line
// end, "[[" or "]]", or begins with "[", are written as such markup, in link order, on lines
// after the text
// (the visible text, or the target's name when there is none). A link with a guard
// field or a path name is preceded by the line "/* guard: ... path: ... */" (before the line
// that holds it, for a link in the text).
//
// The space "Story data" at the top (empty, as the Twee import makes it) is no passage: its
// StoryTitle and StoryData spaces give those passages (StoryData with its start set to the
// cover's name, and a fresh IFID when it has none) and its other spaces are written as
// passages. Without them, StoryTitle is the document's title and StoryData is made fresh.
// The random source of the document's services gives the IFID.
TweeExport export_twee(Document& document);

}  // namespace qm

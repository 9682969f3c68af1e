// A reading: the reader's own state over the open document, kept apart from the document and
// saved in a reading file of its own. The history, the ten bookmarks, the margin notes and
// the current path (the name of the path most recently chosen).
#pragma once

#include <string>

#include "navigation/bookmarks.h"
#include "navigation/history.h"
#include "platform/services.h"
#include "text/margin_notes.h"

namespace qm {

class Reading {
 public:
  Reading() = default;

  // A new reading, as loading or making a document starts one: the history made empty
  // (capacity 5), every bookmark free, the note table with one free entry, no current path.
  // False when the history could not be had (its alert was shown).
  bool start(Services& services);

  History history;
  Bookmarks bookmarks;
  MarginNoteTable notes;
  // The path name of the link most recently chosen, as the link holds it (stored character
  // set, at most 63 characters); also set by the path browser.
  std::string current_path;
};

}  // namespace qm

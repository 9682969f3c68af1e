// Saving the store into a document file. The new file is written whole beside the target
// (a working file named after it, see file_replacement.h), flushed to the disk, and renamed
// over the target, so that at every moment the target is either the old document or the new
// one, complete; a failed save leaves no working file behind. The options file beside it is
// written the same way, its working file made before the document takes its place, so that
// a save killed between the two leaves as little as it can between old and new.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/document_records.h"
#include "store/document.h"

namespace qm {

enum class SaveResult {
  Saved,
  NoFile,        // the document was never saved: the caller runs Save As
  DamagedLinks,  // a link does not read correctly (reported): the caller runs Save As, which
                 // saves again with leave_out_damaged_links
  Failed,        // reported; the target is as it was
};

struct SaveSettings {
  // Save As after the damaged-links alert: every link that reads correctly is written, the
  // others are left out and their number reported.
  bool leave_out_damaged_links = false;
  // Save As: the document takes the new file's name and title.
  bool save_as = false;
};

// What a save that wrote the document could not do; each was reported when it happened.
struct SaveReport {
  int spaces_left_out = 0;      // spaces the structure section could not describe
  bool options_written = true;  // false: the options file beside it was not written
  bool complete() const { return spaces_left_out == 0 && options_written; }
};

// Saves the document to path (empty: the document's own path). windows are the records of
// the open workspace windows, filled by the desktop (WINRECORDER); their count makes the
// windows section. After a successful save the changed flag is clear, the header describes
// the file written, and the options file beside it is written. report, when given, receives
// what a save that returned Saved left undone.
SaveResult save_document(Document& document, const std::string& path, const std::vector<WindowRecord>& windows,
                         const SaveSettings& settings = {}, SaveReport* report = nullptr);

// The bytes of the document file, as save_document writes them; nothing (reported) when a
// link does not read correctly and damaged links are not left out. left_out receives the
// number of links left out, header_out the header written, spaces_left_out the number of
// spaces the structure could not describe. The document is not changed.
std::optional<std::vector<uint8_t>> document_file_bytes(Document& document, const std::vector<WindowRecord>& windows,
                                                        bool leave_out_damaged_links, int* left_out = nullptr,
                                                        DocumentHeader* header_out = nullptr,
                                                        int* spaces_left_out = nullptr);

}  // namespace qm

// Saving the store into a document file. The new file is written whole beside the target
// (a name from the prefix "QMW" in the target's directory), flushed to the disk, and renamed
// over the target, so that at every moment the target is either the old document or the new
// one, complete; a failed save leaves no working file behind.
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

// Saves the document to path (empty: the document's own path). windows are the records of
// the open workspace windows, filled by the desktop (WINRECORDER); their count makes the
// windows section. After a successful save the changed flag is clear, the header describes
// the file written, and the options file beside it is written.
SaveResult save_document(Document& document, const std::string& path, const std::vector<WindowRecord>& windows,
                         const SaveSettings& settings = {});

// The bytes of the document file, as save_document writes them; nothing (reported) when a
// link does not read correctly and damaged links are not left out. left_out receives the
// number of links left out, header_out the header written. The document is not changed.
std::optional<std::vector<uint8_t>> document_file_bytes(Document& document, const std::vector<WindowRecord>& windows,
                                                        bool leave_out_damaged_links, int* left_out = nullptr,
                                                        DocumentHeader* header_out = nullptr);

}  // namespace qm

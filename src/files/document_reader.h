// Loading a document file into the store, and the new document a failed load falls back to.
//
// The load is a fixed sequence of steps (header, memory, spaces, texts, links, keywords,
// structure, windows), each reading one section through a bounds-checked reader over the
// file's bytes. Invariants the load keeps whatever the bytes say:
//  - nothing is read outside the file, and nothing is allocated that the file cannot fill
//    (a count in the header is believed only as far as the section holds whole records);
//  - a count that disagrees with its section is reported, and when the section holds more
//    whole records than the count and fills its declared size exactly, all of them are read;
//  - every space ends up in the tree: one that no structure record places goes last under
//    the root (reported), so that the next save does not leave it out;
//  - only the header and memory checks abandon the file; every later failure is reported and
//    the load goes on with what was read;
//  - the tree it builds has no cycle and gives no space two parents, so every walk ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/document_records.h"
#include "store/document.h"

namespace qm {

// A window the desktop program reopens after a load.
struct WindowToOpen {
  WindowRecord record;
  int16_t space_index = -1;  // the space it shows (text window) or its top space (view)
  Rect16 rect;               // left, top, left + width, top + height
};

struct LoadResult {
  bool loaded = false;  // false: the file was abandoned (or not opened) and a new document made
  // The windows, in the order to open them: from the last record of the file to the first.
  std::vector<WindowToOpen> windows;
  int active = -1;  // index into windows of the window to activate at the end, or -1
  std::optional<uint32_t> file_time;  // the document file's modification time
};

struct LoadSettings {
  std::string preferences_path = "qmw.ini";
  // For a command that only reads the document (checking, finding, exporting, reading): when
  // the file lays its texts out in order, they stay in the file's pages, mapped as a private
  // copy, instead of being copied into the pool. Another program rewriting the file in place
  // meanwhile would change or cut them under the reader, so a document that may be edited
  // and saved is always copied.
  bool texts_in_place = false;
};

// Opens the document file of exactly this path: closes the current document, makes the pool
// again, reads the preferences again, reads the options file beside it (the path with its
// extension replaced by ".sni") and loads the file. When the file cannot be opened or is
// abandoned, a new document is made. (qmw names its files this way.)
LoadResult open_document_file(Document& document, const std::string& document_path, const LoadSettings& settings = {});
// The open command after its dialog: the same for the document beside the chosen file, its
// extension made ".qmw" (document_path_for), so that the options file may be chosen too.
LoadResult open_document(Document& document, const std::string& chosen_path, const LoadSettings& settings = {});

// The load itself over a file's bytes, into a cleared document whose options are read.
// document.path names the file in messages.
LoadResult load_document_bytes(Document& document, std::span<const uint8_t> bytes);
// The same over bytes that are the document's own to write into and that keeper holds alive
// (a file mapped as a private copy): the texts may stay where they are (see
// LoadSettings::texts_in_place).
LoadResult load_document_in_place(Document& document, std::span<uint8_t> bytes, std::shared_ptr<const void> keeper);

// A new untitled document: the current one closed, header and options to their defaults,
// the root "Untitled" alone. (The desktop opens its map view.)
void new_document(Document& document);

// The document path and options path made from a chosen file: its extension replaced by
// ".qmw" and ".sni" (one is added when the name has none).
std::string document_path_for(const std::string& chosen_path);

}  // namespace qm

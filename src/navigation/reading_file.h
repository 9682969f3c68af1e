// The reading file (".rdg"): a reading's history, ten bookmarks and margin notes, written in
// host (little-endian) order as the records stand, after a 532-byte header naming the
// document, and followed by a plain log of the history that no reader reads.
//
// The load reads bytes in memory through a bounds-checked reader. Invariants it keeps:
//  - the reading is replaced only once the header has passed its checks and the history's
//    room has been had; before that, a failure leaves the current reading as it was;
//  - nothing is read outside the bytes and nothing is allocated that the bytes cannot fill;
//  - after the header, a damaged part is reported and the load goes on with what was read;
//    every later part is read from where the damaged one stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "navigation/reading.h"
#include "platform/services.h"
#include "store/document.h"

namespace qm {

inline constexpr std::size_t kReadingHeaderSize = 532;
inline constexpr uint32_t kReadingVersion = 2;
inline constexpr std::size_t kReadingPathField = 260;
inline constexpr std::size_t kReadingTitleField = 64;

// The open document as a reading file names it.
struct ReadingDocument {
  std::string path;   // the document file (Document::path)
  std::string title;  // the document title (its options' title)
  // The document file's modification time when the document was opened (LoadResult::
  // file_time), as a seam timestamp; nothing for a document never saved.
  std::optional<uint32_t> file_time;
};

ReadingDocument reading_document(const Document& document, std::optional<uint32_t> file_time);

// The bytes of the reading file for this reading, log included. Visit times in the log are
// made local time through services.
std::vector<uint8_t> reading_file_bytes(const Reading& reading, const ReadingDocument& document, Services& services);

// Writes the reading file at path, fresh: a new file beside it renamed over it, so a shorter
// reading never keeps bytes of a longer one and a failed save leaves the old file whole.
// Reports nothing; false when the file could not be written. After a write every free margin
// note entry's text size and memory reference are 0, as writing leaves them.
bool save_reading(Reading& reading, const ReadingDocument& document, const std::string& path, Services& services);

// What opening a reading leaves to the caller.
struct ReadingOpened {
  bool replaced = false;  // the reading now is the file's; false: it is as it was
  // Go to this space (the last history entry's; it may not exist in the document, and Go to
  // then reports it), then set the history's count back to history_count so that the visit
  // adds no entry. Nothing when the history read is empty.
  std::optional<SpaceIdentity> go_to;
  int history_count = 0;
};

// Loads a reading file's bytes into reading, with every alert under the title "Load reading".
// The current path is kept.
ReadingOpened load_reading_bytes(Reading& reading, const ReadingDocument& document, std::span<const uint8_t> bytes,
                                 Services& services);

// Opens the file at path and loads it; "Can't find that file" when it cannot be read.
ReadingOpened open_reading(Reading& reading, const ReadingDocument& document, const std::string& path,
                           Services& services);

// The file name the reading dialogs start with: the document path with its extension
// replaced by ".rdg" (one added when it has none).
std::string reading_path_for(const std::string& document_path);

}  // namespace qm

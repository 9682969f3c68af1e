// Writing and reading the reading file. The writer lays the records out in their order and
// puts the file in place by renaming a fresh one over it; the loader checks the header, then
// reads history, bookmarks and margin notes into new parts that replace the reading's own at
// the end, so that the alerts come in the order of the file and a refused file changes nothing.
#include "navigation/reading_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "store/bytes.h"
#include "files/file_replacement.h"

namespace qm {

namespace {

constexpr std::size_t kVersionOffset = 0;
constexpr std::size_t kPathOffset = 4;
constexpr std::size_t kTitleOffset = 264;
constexpr std::size_t kTimeOffset = 328;
constexpr std::size_t kHistoryCountOffset = 332;
constexpr std::size_t kBookmarkCountOffset = 334;
constexpr std::size_t kNoteCountOffset = 336;
constexpr std::size_t kEndMarksOffset = 530;
static_assert(kPathOffset + kReadingPathField == kTitleOffset);
static_assert(kTitleOffset + kReadingTitleField == kTimeOffset);
static_assert(kNoteCountOffset + 2 + 192 == kEndMarksOffset);
static_assert(kEndMarksOffset + 2 == kReadingHeaderSize);

constexpr char kTitle[] = "Load reading";
constexpr char kLogRule[] = "\r*****\r";

// Seconds since 1970 as the run-time library counts them, from a seam timestamp.
uint32_t run_time_seconds(uint32_t timestamp) { return timestamp - kSecondsFrom1904To1970; }

// The characters before the first zero of a field (all of it when there is none).
std::string field_text(std::span<const uint8_t> field) {
  const auto* begin = reinterpret_cast<const char*>(field.data());
  const void* zero = std::memchr(begin, 0, field.size());
  return std::string(begin, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : field.size());
}

// Text stored in a zero-terminated field: cut to leave room for the zero.
std::string_view field_cut(std::string_view text, std::size_t field) { return text.substr(0, field - 1); }

void put_field(uint8_t* out, std::size_t field, std::string_view text) {
  const std::string_view cut = field_cut(text, field);
  std::memcpy(out, cut.data(), cut.size());
}

void store_s16_le(uint8_t* p, int16_t v) { store_u16_le(p, static_cast<uint16_t>(v)); }

void append_entry(std::vector<uint8_t>& out, const HistoryEntry& entry) {
  const std::size_t at = out.size();
  out.resize(at + kHistoryEntrySize);
  encode_history_entry(entry, out.data() + at);
}

std::string two_digits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Reads the records after the header into new parts; see the invariants in the header file.
class ReadingLoader {
 public:
  ReadingLoader(Reading& reading, const ReadingDocument& document, std::span<const uint8_t> bytes, Services& services)
      : reading_(reading), document_(document), in_(bytes), services_(services) {}

  ReadingOpened run() {
    if (!read_header()) return {};
    history_.gate() = reading_.history.gate();
    bookmarks_.gate() = reading_.bookmarks.gate();
    if (!read_history()) {
      reading_.history.gate() = history_.gate();
      return {};
    }
    read_bookmarks();
    read_notes();

    reading_.history = std::move(history_);
    reading_.bookmarks = std::move(bookmarks_);
    reading_.notes.replace(std::move(notes_));

    ReadingOpened opened;
    opened.replaced = true;
    opened.history_count = reading_.history.count();
    // The last entry, also after a damaged bookmark record.
    if (const HistoryEntry* last = reading_.history.current()) opened.go_to = last->identity();
    return opened;
  }

 private:
  bool read_header() {
    // A file too short for its header reads as zeros: version 0, refused below. A reading
    // saved with an empty history (bookmarks and notes set before any page was read, or after
    // Clear had nothing to keep) is read like any other, so that what it holds is not lost;
    // only a negative count is damage.
    const RecordBytes<kReadingHeaderSize> header = in_.record<kReadingHeaderSize>();
    const uint32_t version = load_le_at<uint32_t, kVersionOffset>(header);
    history_count_ = load_le_at<int16_t, kHistoryCountOffset>(header);
    if (static_cast<int16_t>(version & 0xFFFF) < 2 || history_count_ < 0) {
      services_.alert(kTitle, "This reading is obsolete or corrupted.");
      return false;
    }
    if (static_cast<int16_t>(version >> 16) < 0) {
      services_.alert(kTitle, "This reading file was created with an old version of Quillmarch, but should still be usable.");
    }
    const std::string stored_path = field_text(bytes_at<kPathOffset, kReadingPathField>(header));
    const std::string stored_title = field_text(bytes_at<kTitleOffset, kReadingTitleField>(header));
    // The current title as a reading of it would store it, so that a long title still matches.
    if (stored_title != field_cut(document_.title, kReadingTitleField)) {
      services_.alert(kTitle, "This is a reading of " + stored_title + " (file " + stored_path + "); you are now reading " +
                                  document_.title + " (file " + document_.path + ").");
    }
    const uint32_t stored_time = load_le_at<uint32_t, kTimeOffset>(header);
    if (document_.file_time && run_time_seconds(*document_.file_time) > stored_time) {
      services_.alert(kTitle, stored_title + " (file " + stored_path + ") has been changed since this reading was saved.");
    }
    note_count_ = load_le_at<int16_t, kNoteCountOffset>(header);
    return true;
  }

  // The entries the file holds whole, at most the stored count; false when there is no room.
  bool read_history() {
    const int readable = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(history_count_),
                                                                in_.remaining() / kHistoryEntrySize));
    if (readable > history_.capacity() && !history_.set_capacity(readable + kHistoryGrowth)) {
      services_.alert(kTitle, "Out of memory");
      return false;
    }
    for (int i = 0; i < readable; ++i) history_.put(i, decode_history_entry(in_.record<kHistoryEntrySize>()));
    history_.set_count(readable);
    return true;
  }

  void read_bookmarks() {
    for (int n = 0; n < kBookmarkSlots; ++n) {
      Bookmark bookmark = decode_bookmark(in_.record<kBookmarkRecordSize>());
      if (in_.failed() || bookmark.tag != kBookmarkTag) {
        services_.alert(kTitle, "The bookmarks could not be read");
        return;
      }
      if (bookmark.in_use == 0) {
        bookmarks_.put(n, Bookmark{});
        continue;
      }
      // A count below zero, or entries that are not all in the file, make the record damaged.
      const int count = bookmark.entry_count;
      if (count < 0 || !in_.has(static_cast<std::size_t>(count) * kHistoryEntrySize)) {
        services_.alert(kTitle, "The bookmarks could not be read");
        return;
      }
      if (count > 0) {
        bool allocated = bookmarks_.gate().allow();
        if (allocated) {
          try {
            bookmark.entries.reserve(static_cast<std::size_t>(count));
          } catch (const std::bad_alloc&) {
            allocated = false;
          }
        }
        if (!allocated) {
          services_.alert(kTitle, "There is not enough memory to read the boomkarks");
          return;
        }
      }
      for (int i = 0; i < count; ++i) bookmark.entries.push_back(decode_history_entry(in_.record<kHistoryEntrySize>()));
      bookmarks_.put(n, std::move(bookmark));
    }
  }

  void read_notes() {
    // Room for the notes the bytes can hold, at once: a record is 170 bytes.
    notes_.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max<int16_t>(note_count_, 0)),
                                         in_.remaining() / kMarginNoteRecordSize));
    for (int k = 0; k < note_count_; ++k) {
      MarginNote note = decode_margin_note(in_.record<kMarginNoteRecordSize>());
      if (in_.failed() || note.tag != kMarginNoteTag) {
        services_.alert(kTitle, "Unable to read some margin notes");
        return;
      }
      if (note.in_use != 0) {
        // The text, its zero and one more zero; a text that runs past the end is damage.
        const uint64_t size = uint64_t{note.text_size} + 1;
        if (!in_.has(size)) {
          services_.alert(kTitle, "Unable to read some margin notes");
          return;
        }
        const std::span<const uint8_t> text = in_.view(static_cast<std::size_t>(size));
        note.text = field_text(text.first(note.text_size > 0 ? note.text_size - 1 : 0));
        note.memory_reference = 0;
      }
      notes_.push_back(std::move(note));
    }
  }

  Reading& reading_;
  const ReadingDocument& document_;
  ByteReader in_;
  Services& services_;
  int16_t history_count_ = 0;
  int16_t note_count_ = 0;
  History history_;
  Bookmarks bookmarks_;
  MarginNoteTable::Entries notes_;
};

}  // namespace

ReadingDocument reading_document(const Document& document, std::optional<uint32_t> file_time) {
  return {document.path, document.options.title, file_time};
}

std::vector<uint8_t> reading_file_bytes(const Reading& reading, const ReadingDocument& document, Services& services) {
  const std::span<const HistoryEntry> history = reading.history.entries();
  const std::span<const MarginNote> notes = reading.notes.entries();

  std::vector<uint8_t> out(kReadingHeaderSize, 0);
  uint8_t* header = out.data();
  store_u32_le(header + kVersionOffset, kReadingVersion);
  put_field(header + kPathOffset, kReadingPathField, document.path);
  put_field(header + kTitleOffset, kReadingTitleField, document.title);
  store_u32_le(header + kTimeOffset, document.file_time ? run_time_seconds(*document.file_time) : 0);
  store_s16_le(header + kHistoryCountOffset, static_cast<int16_t>(history.size()));
  store_s16_le(header + kBookmarkCountOffset, kBookmarkSlots);
  store_s16_le(header + kNoteCountOffset, static_cast<int16_t>(notes.size()));
  header[kEndMarksOffset] = 13;
  header[kEndMarksOffset + 1] = 13;

  for (const HistoryEntry& entry : history) append_entry(out, entry);

  for (const Bookmark& bookmark : reading.bookmarks.all_slots()) {
    const std::size_t at = out.size();
    out.resize(at + kBookmarkRecordSize);
    encode_bookmark(bookmark, out.data() + at);
    if (bookmark.in_use == 0) continue;
    // A slot in use keeps entry_count entries; should it hold fewer, zero entries keep the
    // file readable.
    for (int i = 0; i < bookmark.entry_count; ++i) {
      append_entry(out, static_cast<std::size_t>(i) < bookmark.entries.size() ? bookmark.entries[i] : HistoryEntry{});
    }
  }

  for (const MarginNote& note : notes) {
    const std::size_t at = out.size();
    out.resize(at + kMarginNoteRecordSize);
    encode_margin_note(note, out.data() + at);
    if (note.in_use == 0) continue;
    // text_size + 1 bytes: the characters, the terminating zero, one more zero.
    const std::size_t characters = std::min<std::size_t>(note.text.size(), note.text_size > 0 ? note.text_size - 1 : 0);
    out.insert(out.end(), note.text.begin(), note.text.begin() + static_cast<std::ptrdiff_t>(characters));
    out.resize(out.size() + (static_cast<std::size_t>(note.text_size) + 1 - characters), 0);
  }

  out.insert(out.end(), kLogRule, kLogRule + 7);
  for (const HistoryEntry& entry : history) {
    const LocalTime t = services.local_time(entry.visit_time);
    const std::string line = entry.title_text() + '\t' + two_digits(t.hour) + ':' + two_digits(t.minute) + ':' +
                             two_digits(t.second) + '\r';
    out.insert(out.end(), line.begin(), line.end());
  }
  out.insert(out.end(), kLogRule, kLogRule + 7);
  return out;
}

bool save_reading(Reading& reading, const ReadingDocument& document, const std::string& path, Services& services) {
  if (replace_file(path, reading_file_bytes(reading, document, services)) != FileReplacement::Done) return false;
  reading.notes.clear_free_entry_sizes();
  return true;
}

ReadingOpened load_reading_bytes(Reading& reading, const ReadingDocument& document, std::span<const uint8_t> bytes,
                                 Services& services) {
  return ReadingLoader(reading, document, bytes, services).run();
}

ReadingOpened open_reading(Reading& reading, const ReadingDocument& document, const std::string& path,
                           Services& services) {
  std::optional<MappedFile> file = MappedFile::open(path);
  if (!file) {
    services.alert(kTitle, "Can't find that file");
    return {};
  }
  return load_reading_bytes(reading, document, file->bytes(), services);
}

std::string reading_path_for(const std::string& document_path) {
  const std::size_t slash = document_path.find_last_of('/');
  const std::size_t dot = document_path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return document_path + ".rdg";
  return document_path.substr(0, dot) + ".rdg";
}

}  // namespace qm

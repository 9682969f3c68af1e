#include "files/document_reader.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
#include <system_error>
#include <thread>

#include "store/bytes.h"
#include "store/character_sets.h"
#include "files/file_replacement.h"
#include "files/options_file.h"
#include "files/work_slices.h"
#include "store/text_storage.h"

namespace qm {

namespace {

std::string format_count(const char* pattern, long value) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// A count of the header that disagrees with its section is damage: kept records were read,
// the header counted claimed and the section held held whole ones. More than the count are
// read only when the section leaves no doubt (see the readers).
void report_count(Services& services, std::string_view title, const char* records, int claimed, int held,
                  int kept) {
  const std::string damaged = " The file may be damaged.";
  if (kept > claimed) {
    services.alert(title, std::to_string(kept) + " " + records + " could be read, but the file counts only " +
                              std::to_string(claimed) + "." + damaged);
  } else if (kept < std::max(claimed, held)) {
    services.alert(title, "Only " + std::to_string(kept) + " of the " + std::to_string(std::max(claimed, held)) + " " +
                              records + " could be read." + damaged);
  }
}

// A section of the file: [offset, offset + size) cut to the bytes that are there.
std::span<const uint8_t> section(std::span<const uint8_t> bytes, uint64_t offset, uint64_t size) {
  if (offset >= bytes.size()) return {};
  const uint64_t available = bytes.size() - offset;
  return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(std::min(size, available)));
}

// Bytes [start, start + length) of the file when all of them are there.
std::optional<std::span<const uint8_t>> piece(std::span<const uint8_t> bytes, uint64_t start, int64_t length) {
  if (length <= 0) return std::nullopt;
  uint64_t end = 0;
  if (!checked_add(start, static_cast<uint64_t>(length), bytes.size(), end)) return std::nullopt;
  return bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

// Meter steps advance at every index i with i mod 10 = 1.
void advance_meter(Services& services, int i) {
  if (i % 10 == 1) services.placard_position(i);
}

// What the links and keywords steps take from their sections. Making it touches nothing but
// the file's bytes, so a load does it on a thread of its own while the spaces and texts are
// read; the steps then show their placard texts and alerts in their places.
struct SectionsRead {
  bool links_present = false;
  bool links_valid = true;
  int links_held = 0;  // whole entries the links section holds
  LinkTable::Prepared links;
  int keywords_held = 0;  // whole records the keywords section holds
  KeywordTable::Prepared keywords;
};

// How many whole keyword records the section holds, and whether they fill it exactly.
std::pair<int, bool> keyword_records_held(std::span<const uint8_t> section) {
  ByteReader reader(section);
  int held = 0;
  while (held < kMaxKeywords && reader.has(kKeywordRecordBase)) {
    reader.skip(kKeywordRecordBase - 4);
    const uint32_t n = reader.u32();
    if (n > reader.remaining() / kKeywordAssignmentSize) break;
    reader.skip(std::size_t{n} * kKeywordAssignmentSize);
    ++held;
  }
  return {held, reader.remaining() == 0};
}

SectionsRead read_sections(std::span<const uint8_t> bytes, const DocumentHeader& header) {
  SectionsRead read;
  if (header.links_size != 0 || header.link_count != 0) {
    read.links_present = true;
    std::span<const uint8_t> block = section(bytes, header.links_offset, header.links_size);
    // The scan: each entry's path name and guard field lengths, raised to odd, must be at
    // most 64 and 196; a failed check among the counted entries ends the scan and drops
    // every link. An entry that runs past the section ends the scan: what came before is
    // kept. Entries past the count are scanned too, ending softly at the first that fails.
    std::size_t at = 0;
    std::size_t counted_end = 0;  // where the counted entries end
    int seen = 0;
    while (at < block.size() && seen < kMaxLinks) {
      const bool counted = seen < header.link_count;
      const std::size_t name = block[at] | 1u;
      if (name > 64) {
        read.links_valid = read.links_valid && !counted;
        break;
      }
      const std::size_t guard_at = at + name + 1 + kLinkRecordSize;
      if (guard_at >= block.size()) break;
      const std::size_t guard = block[guard_at] | 1u;
      if (guard > 196) {
        read.links_valid = read.links_valid && !counted;
        break;
      }
      if (guard_at + guard + 1 > block.size()) break;
      at = guard_at + guard + 1;
      ++seen;
      if (counted) counted_end = at;
    }
    read.links_held = seen;
    // More entries than the count are all kept when they fill the whole section exactly.
    const bool filled = at == block.size() && block.size() == header.links_size;
    const int kept = seen > header.link_count && filled ? seen : std::min<int>(seen, header.link_count);
    const std::size_t end = kept == seen ? at : counted_end;
    if (read.links_valid) {
      read.links = LinkTable::prepare(std::vector<uint8_t>(block.begin(), block.begin() + end), static_cast<int16_t>(kept));
    }
  }
  const std::span<const uint8_t> keywords = section(bytes, header.keywords_offset, header.keywords_size);
  const auto [held, filled] = keyword_records_held(keywords);
  read.keywords_held = held;
  // As with the links: more records than the count when they fill the whole section exactly.
  const int take = held > header.keyword_count && filled && keywords.size() == header.keywords_size
                       ? held
                       : header.keyword_count;
  if (take != 0) read.keywords = KeywordTable::prepare(keywords, static_cast<int16_t>(take));
  return read;
}

// Has the system give memory its pages now rather than at first touch. Only page tables
// change, never the bytes, so the memory may be in use meanwhile.
void bring_in_for_writing(std::span<const uint8_t> memory) {
#if defined(MADV_POPULATE_WRITE)
  advise_whole_pages(memory.data(), memory.size(), 4096, MADV_POPULATE_WRITE);
#else
  static_cast<void>(memory);
#endif
}

class Loader {
 public:
  // With a keeper, bytes are a private copy the keeper holds alive, and the pool may keep the
  // texts where they are.
  Loader(Document& document, std::span<const uint8_t> bytes, std::shared_ptr<const void> keeper = nullptr)
      : document_(document), services_(document.services()), bytes_(bytes), keeper_(std::move(keeper)) {}

  LoadResult run();

 private:
  bool header_is_a_document();
  void read_spaces();
  void read_texts();
  std::optional<uint32_t> texts_lie_in_order() const;
  void read_links(SectionsRead& read);
  void read_keywords(SectionsRead& read);
  void read_structure(const IdentityLookup& lookup);
  void read_windows(const IdentityLookup& lookup, LoadResult& result);
  LoadResult failure_ending(const std::string& message);

  Document& document_;
  Services& services_;
  std::span<const uint8_t> bytes_;
  std::shared_ptr<const void> keeper_;
  DocumentHeader header_;
};

bool Loader::header_is_a_document() {
  ByteReader in(bytes_);
  const RecordBytes<kHeaderSize> header = in.record<kHeaderSize>();
  if (in.failed()) return false;
  header_ = decode_header(header);
  return header_.version >= 35 && header_.version <= 256 && header_.space_count >= 0 && header_.link_count >= 0 &&
         header_.keyword_count >= 0 &&
         uint64_t{header_.text_offset} + header_.text_size == uint64_t{header_.spaces_offset};
}

LoadResult Loader::failure_ending(const std::string& message) {
  services_.alert("Loading", message);
  services_.placard_close();
  new_document(document_);
  return {};
}

void Loader::read_spaces() {
  const int claimed = header_.space_count;
  std::span<const uint8_t> records = section(bytes_, header_.spaces_offset, header_.spaces_size);
  const int held = static_cast<int>(std::min<std::size_t>(records.size() / kSpaceRecordSize, kMaxRecords));
  // More records than the count are read when the section is whole in the file and a whole
  // number of records: then it is the count that is damaged.
  const bool whole = records.size() == header_.spaces_size && header_.spaces_size % kSpaceRecordSize == 0;
  const int present = held > claimed && whole ? held : std::min(claimed, held);
  services_.placard_step(format_count("Reading %d spaces", std::max(claimed, present)));
  services_.placard_range(std::max(claimed, present));
  const bool enlarge = services_.shift_key_down();
  SpaceStore& spaces = document_.spaces;
  spaces.begin_bulk_add(present);
  auto decode = [&records, enlarge](int i) {
    WritingSpace record =
        decode_space(ByteReader(records, static_cast<std::size_t>(i) * kSpaceRecordSize).record<kSpaceRecordSize>());
    if (enlarge) {
      record.window_rect.left = static_cast<int16_t>(record.window_rect.left - 24);
      record.window_rect.top = static_cast<int16_t>(record.window_rect.top - 36);
      record.window_rect.right = static_cast<int16_t>(record.window_rect.right + 24);
      record.window_rect.bottom = static_cast<int16_t>(record.window_rect.bottom + 36);
    }
    return record;
  };
  // The records are decoded straight into the store, on several threads.
  if (const std::optional<std::span<WritingSpace>> room = spaces.room_for_loaded(static_cast<std::size_t>(present))) {
    work_in_slices(room->size(), [room = *room, &decode](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) std::construct_at(&room[i], decode(static_cast<int>(i)));
    });
    spaces.add_loaded();
    for (int i = 0; i < static_cast<int>(room->size()); ++i) advance_meter(services_, i);
  } else {
    // No room for them all at once: one at a time, as far as they go.
    for (int i = 0; i < present; ++i) {
      if (spaces.add_space(SpaceStore::loaded_node(static_cast<int16_t>(i)), decode(i)) < 0) break;
      advance_meter(services_, i);
    }
  }
  if (spaces.count() < present) services_.alert("Reading writing spaces", "Out of memory (1).");
  spaces.end_bulk_add();
  report_count(services_, "Reading writing spaces", "writing spaces", claimed, held, spaces.count());
}

void Loader::read_texts() {
  services_.placard_step("Reserving memory...");
  services_.placard_step("Reading text");
  SpaceStore& spaces = document_.spaces;
  MemoryPool& pool = document_.pool;
  services_.placard_range(spaces.count());
  int damaged = 0;
  const uint64_t base = header_.text_offset;
  // The texts stay in the file's pages when they may and lie in order: the pool's area becomes
  // the text section and each block is made where the file has it.
  std::optional<uint32_t> in_place_entries = keeper_ ? texts_lie_in_order() : std::nullopt;
  uint8_t* texts = nullptr;  // the text section, kept in place
  if (in_place_entries) {
    texts = const_cast<uint8_t*>(bytes_.data()) + base;  // the base lies in the file (checked in order)
    const uint32_t section = static_cast<uint32_t>(std::min<uint64_t>(header_.text_size, bytes_.size() - base));
    if (!pool.borrow(texts, section, keeper_)) in_place_entries.reset();
  }
  const bool in_place = in_place_entries.has_value();
  // One of a space's strings as a new block; 0 when it is absent, lies outside the file or
  // cannot be had.
  auto read_block = [&](uint32_t offset, int32_t& length) -> uint32_t {
    if (length <= 0) {
      length = 0;
      return 0;
    }
    uint32_t block = 0;
    if (in_place) {
      block = pool.place(offset, static_cast<uint32_t>(length));
    } else if (std::optional<std::span<const uint8_t>> bytes = piece(bytes_, base + offset, length)) {
      block = pool.copy_in(bytes->data(), static_cast<uint32_t>(bytes->size()));
    }
    if (block == 0) {
      ++damaged;
      length = 0;
    }
    return block;
  };
  // The blocks are laid one after the other: up to four a space, or just what the file's
  // layout takes.
  pool.begin_bulk(in_place ? *in_place_entries : static_cast<uint32_t>(spaces.count()) * 4);
  // Kept in place, the style tables are read where they lie, spread over the whole section:
  // asking for a few spaces ahead lets the memory fetch them while the current one is checked.
  constexpr int kAhead = 8;
  const int count = spaces.count();
  const WritingSpace* records = count > 0 ? &spaces.record_at(0) : nullptr;  // stays in place
  auto fetch_styles = [in_place, texts, records, count](int at) {
    if (in_place && at < count && records[at].styles_length > 0) {
      // The table's first two cache lines: its run count and the first runs.
      const uint8_t* ahead = texts + records[at].styles;
      const uint8_t* next_line = ahead + 64;
#if defined(__x86_64__)
      // Written out: the compiler drops a __builtin_prefetch it cannot see the use of.
      asm volatile("prefetcht0 %0" : : "m"(*ahead));
      if (records[at].styles_length > 64) asm volatile("prefetcht0 %0" : : "m"(*next_line));
#else
      __builtin_prefetch(ahead);
      if (records[at].styles_length > 64) __builtin_prefetch(next_line);
#endif
    }
  };
  for (int i = 0; i < std::min(kAhead, count); ++i) fetch_styles(i);
  for (int16_t i = 0; i < spaces.count(); ++i) {
    fetch_styles(i + kAhead);
    WritingSpace record = spaces.record_at(i);
    record.text = read_block(record.text, record.text_length);
    if (record.text != 0) {
      record.styles = read_block(record.styles, record.styles_length);
    } else {
      record.styles = 0;
      record.styles_length = 0;
    }
    record.picture_table = read_block(record.picture_table, record.picture_table_length);
    if (record.picture_data_length > 0) {
      record.picture_data = read_block(record.picture_data, record.picture_data_length);
      std::span<const uint8_t> data = pool.bytes(record.picture_data);
      if (record.picture_data != 0 && (data.size() < 2 || data[0] != 'B' || data[1] != 'M')) {
        pool.free(record.picture_data);
        record.picture_data = 0;
        record.picture_data_length = 0;
      }
    } else {
      record.picture_data = 0;
      record.picture_data_length = 0;
    }
    spaces.put_contents(i, record);
    check_style_table(pool, record, [&spaces, i] { return spaces.title_of(i); }, document_.options.fonts,
                      document_.options.text_font_face, services_);
    if (record.picture_table_length > 0 && record.picture_data == 0) {
      rebuild_picture_data(pool, spaces, i, document_.options.pictures, document_.options.graphics);
    }
    advance_meter(services_, i);
  }
  // The pool stays in bulk mode: its search trees are made when an allocation first needs them.
  if (damaged > 0) {
    services_.alert("Loading",
                    format_count("%d texts, style tables or pictures lie outside the file and could not be read. "
                                 "The file may be damaged.",
                                 damaged));
  }
}

// True when every block the texts step reads lies whole inside the text section, each after
// the one read before it, and no space's pictures need rebuilding from bitmap files: then the
// blocks can stay where the file has them, and nothing the step does differs. Gives the pool
// entries the blocks and the gaps between them take.
std::optional<uint32_t> Loader::texts_lie_in_order() const {
  const uint64_t base = header_.text_offset;
  if (base >= bytes_.size()) return std::nullopt;
  const uint64_t section = std::min<uint64_t>(header_.text_size, bytes_.size() - base);
  if (section == 0 || section > UINT32_MAX - kPoolReserve) return std::nullopt;
  uint64_t end = 0;
  uint32_t entries = 1;  // the free span above the last block
  auto fits = [&](uint32_t offset, int32_t length) {
    if (length <= 0) return true;
    if (offset < end || uint64_t{offset} + static_cast<uint64_t>(length) > section) return false;
    entries += offset > end ? 2 : 1;
    end = uint64_t{offset} + static_cast<uint64_t>(length);
    return true;
  };
  const SpaceStore& spaces = document_.spaces;
  for (int16_t i = 0; i < spaces.count(); ++i) {
    const WritingSpace& record = spaces.record_at(i);
    if (!fits(record.text, record.text_length)) return std::nullopt;
    if (record.text_length > 0 && !fits(record.styles, record.styles_length)) return std::nullopt;
    if (!fits(record.picture_table, record.picture_table_length)) return std::nullopt;
    if (record.picture_data_length > 0) {
      if (!fits(record.picture_data, record.picture_data_length)) return std::nullopt;
      const uint8_t* data = bytes_.data() + base + record.picture_data;
      if (record.picture_data_length < 2 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
    } else if (record.picture_table_length > 0) {
      return std::nullopt;  // its pictures would be rebuilt from bitmap files
    }
  }
  return entries;
}

void Loader::read_links(SectionsRead& read) {
  LinkTable& links = document_.links;
  links.clear();
  if (!read.links_present) return;
  if (!read.links_valid) {
    services_.alert("Links", "Quillmarch was unable to read some links. The file may be damaged.");
    return;
  }
  services_.placard_step(format_count("Reading %d links", header_.link_count));
  services_.placard_range(header_.link_count);
  const int16_t kept = links.adopt(std::move(read.links));
  for (int i = 1; i < kept; i += 10) services_.placard_position(i);
  report_count(services_, "Links", "links", header_.link_count, read.links_held, kept);
}

void Loader::read_keywords(SectionsRead& read) {
  KeywordTable& keywords = document_.keywords;
  keywords.clear();
  const int claimed = header_.keyword_count;
  services_.placard_step(format_count("Reading %d attributes", claimed));
  services_.placard_range(claimed);
  if (claimed == 0 && read.keywords_held == 0) return;
  const int16_t kept = keywords.adopt(std::move(read.keywords));
  for (int i = 1; i < kept; i += 10) services_.placard_position(i);
  report_count(services_, "Reading keywords", "keywords", claimed, read.keywords_held, kept);
}

void Loader::read_structure(const IdentityLookup& lookup) {
  SpaceStore& spaces = document_.spaces;
  const int16_t count = spaces.count();
  services_.placard_step("Assembling structure");
  services_.placard_range(count);
  std::span<const uint8_t> records = section(bytes_, header_.structure_offset, header_.structure_size);
  // Each space's tree in the making, to refuse a record that would close a cycle.
  std::vector<int16_t> set(count);
  std::iota(set.begin(), set.end(), int16_t{0});
  auto find = [&set](int16_t x) {
    while (set[x] != x) {
      set[x] = set[set[x]];
      x = set[x];
    }
    return x;
  };
  bool damaged = false;
  for (int16_t i = 0; i < count; ++i) {
    advance_meter(services_, i);
    const std::size_t at = static_cast<std::size_t>(i) * kStructureRecordSize;
    if (at + kStructureRecordSize > records.size()) {
      damaged = true;
      continue;
    }
    StructureRecord record = decode_structure(ByteReader(records, at).record<kStructureRecordSize>());
    const int16_t parent = lookup.find(record.parent);
    const int16_t child = lookup.find(record.child);
    if (parent < 0 || child < 0) continue;
    if (parent == child) {
      spaces.make_own_parent(child);
      continue;
    }
    // A second parent, or a child that is already an ancestor of its parent: damage.
    if (spaces.node_at(child).parent != -1 || find(parent) == find(child)) {
      damaged = true;
      continue;
    }
    spaces.attach_loaded_child(parent, child);
    set[find(child)] = find(parent);
  }
  // A space no record placed, or one a record made its own parent besides the root, would be
  // lost at the next save: it goes last under the root, where it was on the map. (With the
  // cycles refused above, every other space's parent chain ends at the root or at one of
  // these.)
  const int16_t root = spaces.root_index();
  for (int16_t i = 0; i < count; ++i) {
    const int16_t parent = spaces.node_at(i).parent;
    if (i == root || (parent != -1 && parent != i)) continue;
    spaces.attach_loaded_child(root, i);
    damaged = true;
  }
  if (damaged) services_.alert("Open", "Quillmarch was unable to read part of the structure");
}

void Loader::read_windows(const IdentityLookup& lookup, LoadResult& result) {
  if (header_.windows_size < kWindowRecordSize) return;
  std::span<const uint8_t> records = section(bytes_, header_.windows_offset, header_.windows_size);
  const std::size_t n = records.size() / kWindowRecordSize;
  const std::size_t claimed = header_.windows_size / kWindowRecordSize;
  services_.placard_step(claimed == 1 ? std::string("Reading 1 window") : format_count("Reading %d windows", static_cast<long>(claimed)));
  services_.placard_range(static_cast<int>(claimed));
  SpaceStore& spaces = document_.spaces;
  for (std::size_t k = n; k-- > 0;) {
    WindowRecord record = decode_window(ByteReader(records, k * kWindowRecordSize).record<kWindowRecordSize>());
    const int16_t index = lookup.find(record.space());
    if (index < 0) continue;
    WindowToOpen window;
    window.record = record;
    window.space_index = index;
    window.rect = {record.left, record.top, static_cast<int16_t>(record.left + record.width),
                   static_cast<int16_t>(record.top + record.height)};
    if (record.is_text_window()) {
      WritingSpace space = spaces.record_at(index);
      space.window_rect = window.rect;
      spaces.put_space(index, space);
    }
    if (record.is_active()) result.active = static_cast<int>(result.windows.size());
    result.windows.push_back(window);
  }
}

LoadResult Loader::run() {
  services_.placard_show("Loading " + document_.options.title);
  if (!header_is_a_document()) {
    return failure_ending("The file <" + display_text_from_utf8(document_.path) +
                          "> does not seem to be a Quillmarch document.");
  }
  const uint32_t whole = static_cast<uint32_t>(std::min<std::size_t>(bytes_.size(), UINT32_MAX - kPoolReserve * 2));
  MemoryPool::BlockNumber probe = document_.pool.allocate(whole);
  if (probe == 0) return failure_ending("There is not enough memory right now to load this file.");
  document_.pool.free(probe);

  document_.spaces.clear();
  document_.links.clear();
  document_.keywords.clear();
  document_.tunnel.reset();
  document_.spaces.set_document_title(document_.options.title);
  // A text section placed over the header, or beyond the file, would make the next save
  // overwrite the texts with the header or write a file of that size: it goes back to 200.
  if (header_.text_offset < kHeaderSize || header_.text_offset > bytes_.size()) header_.text_offset = 200;
  document_.header = header_;

  // The links and keywords sections are read beside the spaces and texts. Copying the texts,
  // that thread first has the system bring in the pool's memory the texts will fill, which
  // costs as much as copying them.
  SectionsRead sections;
  bool sections_done = false;
  std::thread reader;
  std::span<const uint8_t> texts_memory;
  if (!keeper_) {
    const std::span<const uint8_t> area = document_.pool.area_memory();
    texts_memory = area.first(std::min<std::size_t>(area.size(), header_.text_size));
  }
  try {
    reader = std::thread([&sections, &sections_done, bytes = bytes_, header = header_, texts_memory] {
      bring_in_for_writing(texts_memory);
      try {
        sections = read_sections(bytes, header);
        sections_done = true;
      } catch (...) {
        // Read again below, where a failure takes its usual course.
      }
    });
  } catch (const std::system_error&) {
  }
  // Joined on every way out, an exception from the steps below included.
  struct Joined {
    std::thread& thread;
    ~Joined() {
      if (thread.joinable()) thread.join();
    }
  } joined{reader};
  read_spaces();
  read_texts();
  if (reader.joinable()) reader.join();
  if (!sections_done) sections = read_sections(bytes_, header_);
  read_links(sections);
  read_keywords(sections);
  const IdentityLookup lookup(document_.spaces);
  read_structure(lookup);
  LoadResult result;
  result.loaded = true;
  read_windows(lookup, result);
  services_.placard_close();
  document_.context.notifier.clear_changed();
  return result;
}

LoadResult load_in_place(Document& document, std::shared_ptr<MappedFile> file) {
  const std::span<uint8_t> bytes(file->private_bytes(), file->bytes().size());
  return load_document_in_place(document, bytes, std::move(file));
}

}  // namespace

std::string document_path_for(const std::string& chosen_path) {
  const std::size_t slash = chosen_path.find_last_of('/');
  const std::size_t dot = chosen_path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return chosen_path + ".qmw";
  return chosen_path.substr(0, dot) + ".qmw";
}

LoadResult load_document_bytes(Document& document, std::span<const uint8_t> bytes) {
  return Loader(document, bytes).run();
}

LoadResult load_document_in_place(Document& document, std::span<uint8_t> bytes, std::shared_ptr<const void> keeper) {
  return Loader(document, bytes, std::move(keeper)).run();
}

void new_document(Document& document) { document.make_new(); }

LoadResult open_document(Document& document, const std::string& chosen_path, const LoadSettings& settings) {
  return open_document_file(document, document_path_for(chosen_path), settings);
}

LoadResult open_document_file(Document& document, const std::string& path, const LoadSettings& settings) {
  Services& services = document.services();
  document.clear();
  document.pool.destroy();
  if (!document.pool.make(kDocumentPoolBytes)) {
    services.alert("open", "not enough memory");
    new_document(document);
    return {};
  }
  read_preferences(settings.preferences_path, document.options, document.preferences, document.html_export,
                   document.text_export);
  read_options(options_path_for(path), document.options, document.preferences, document.html_export,
               services.installed_font_families());

  std::optional<MappedFile> file = MappedFile::open(path, settings.texts_in_place);
  if (!file) {
    // The path is the file system's (UTF-8); the alert speaks the display set.
    services.alert("Open file", "Quillmarch was unable to open \"" + display_text_from_utf8(path) + "\".");
    new_document(document);
    return {};
  }
  document.path = path;
  LoadResult result = settings.texts_in_place
                          ? load_in_place(document, std::make_shared<MappedFile>(std::move(*file)))
                          : load_document_bytes(document, file->bytes());
  if (result.loaded) result.file_time = services.file_modified_time(path);
  return result;
}

}  // namespace qm

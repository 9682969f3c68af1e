/*
 * Builds the complete document file in memory and then puts it in place of the old one together
 * with its options file. The bytes are laid out as header room, texts, writing spaces, structure,
 * keywords, links and windows; each section's offset is the end of the one before, and the header
 * is encoded last, once the offsets and sizes are known. Links are collected before anything else,
 * because damaged ones may stop the save. The saving function changes the document's header, path,
 * title and changed flag only after the new document file has been committed, so a failed save
 * leaves them as they were.
 */
#include "files/document_writer.h"

#include <cstdio>

#include "store/bytes.h"
#include "files/file_replacement.h"
#include "files/options_file.h"
#include "store/text_storage.h"

namespace qm {

namespace {

const char kCouldNotSave[] = "Quillmarch could not save this file. Your disk may be full, write-protected, or damaged";

// The link section to write: the table's block, or, when damaged links are left out, the
// entries of the links that read correctly.
std::optional<std::vector<uint8_t>> link_section(Document& document, bool leave_out_damaged, int& left_out,
                                                 int16_t& written) {
  LinkTable& links = document.links;
  left_out = 0;
  std::vector<int16_t> good;
  for (int16_t i = 0; i < links.count(); ++i) {
    // Null outputs, because this pass wants only the status; the good links are read again in full
    // further down.
    if (links.read(i, nullptr, nullptr, nullptr) == LinkReadStatus::Done) {
      good.push_back(i);
    } else {
      ++left_out;
    }
  }
  // With no damage the table's own block is used as it stands, and no second table is built.
  if (left_out == 0) {
    written = links.count();
    return links.block();
  }
  // Without leave to drop links the save stops here: the empty result becomes DamagedLinks in
  // save_document, before a working file is made. left_out already holds the number of bad links.
  if (!leave_out_damaged) {
    document.services().alert("Save", "This file may have been damaged. Save it in a new file and test it before continuing.");
    return std::nullopt;
  }
  // A table of its own, so that the document's table and changed flag stay as they are.
  StoreContext scratch_context(document.services());
  LinkTable scratch(scratch_context);
  for (int16_t i : good) {
    LinkRecord record;
    std::string path, guard;
    links.read(i, &record, &path, &guard);
    // The guard goes before the path here, the reverse of the read above. Both are std::string, so
    // swapping them would still compile.
    scratch.append(record, guard, path);
  }
  // Counted from the new table, so that the header's link count agrees with the section: three
  // links with one damaged give 2.
  written = scratch.count();
  return scratch.block();
}

// The structure section: a record (parent, child) for every space reached from the root,
// depth first in child order, the root first as its own parent. A space met a second time,
// or one that cannot be reached, is reported and left out with what it contains; left_out
// counts the spaces not described.
std::vector<uint8_t> structure_section(Document& document, int& left_out) {
  const SpaceStore& spaces = document.spaces;
  Services& services = document.services();
  std::vector<uint8_t> out;
  const int16_t count = spaces.count();
  const int16_t root = spaces.root_index();
  left_out = 0;
  // With no root there is nothing to walk from, so the section is empty.
  if (root < 0) return out;

  // The check of the tree: a node reached twice is a cycle.
  {
    // This first walk only detects trouble and writes nothing. A space is marked before it is
    // pushed, so it is pushed at most once and the walk ends even when the child lists form a
    // loop.
    std::vector<bool> marked(count, false);
    std::vector<int16_t> stack{root};
    bool cycle = false;
    while (!stack.empty()) {
      const int16_t at = stack.back();
      stack.pop_back();
      for (int16_t child : spaces.children(at)) {
        // The root is tested by itself because it is never marked. A space listed under two
        // parents sets the flag too, not just a true loop.
        if (child == root || marked[child]) {
          cycle = true;
          continue;
        }
        marked[child] = true;
        stack.push_back(child);
      }
    }
    // Only a sound; the section is still written, and the walk below deals with the repeats.
    if (cycle) services.beep();
  }

  std::vector<bool> described(count, false);
  // The file names spaces by identity, not by index, so each record takes the identities of both
  // ends.
  auto put = [&out](const WritingSpace& parent, const WritingSpace& child) {
    uint8_t record[kStructureRecordSize];
    encode_structure({parent.identity(), child.identity()}, record);
    out.insert(out.end(), record, record + kStructureRecordSize);
  };
  // Marks a space and what it contains as described without writing them.
  auto skip = [&](int16_t top) {
    std::vector<int16_t> stack{top};
    while (!stack.empty()) {
      const int16_t at = stack.back();
      stack.pop_back();
      // Tested on popping, since the same space can be pushed twice before it is reached. This
      // ends the walk on a loop and counts each space once in left_out.
      if (described[at]) continue;
      described[at] = true;
      ++left_out;
      for (int16_t child : spaces.children(at)) stack.push_back(child);
    }
  };
  const char kTrouble[] = "Trouble was encountered while describing the structure.";

  // Set before the walk, so that a child list leading back to the root is met as a repeat instead
  // of being expanded again.
  described[root] = true;
  put(spaces.record_at(root), spaces.record_at(root));
  struct Frame {
    int16_t parent;
    std::vector<int16_t> children;
    std::size_t next = 0;
  };
  // An explicit stack, so a deep tree does not use up the call stack. Each frame remembers which
  // child comes next, which gives the depth-first order: a root R with children A and B, where A
  // holds C, yields (R,R), (R,A), (A,C), (R,B).
  std::vector<Frame> stack;
  stack.push_back({root, spaces.children(root)});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.children.size()) {
      stack.pop_back();
      continue;
    }
    const int16_t child = frame.children[frame.next++];
    // The first place found for a space wins. A repeat is reported but not added to left_out,
    // because the space already has its record.
    if (described[child]) {
      services.alert("Save", kTrouble);
      continue;
    }
    described[child] = true;
    put(spaces.record_at(frame.parent), spaces.record_at(child));
    // Has to come after the last use of frame: push_back may move the frames and leave that
    // reference dangling.
    stack.push_back({child, spaces.children(child)});
  }
  // What is still unmarked cannot be reached from the root. Skipping a space takes its contents
  // along, so a stray space 5 holding 7 gives one alert and adds 2 to left_out. Their space
  // records are still written in the spaces section; only their structure records are missing.
  for (int16_t i = 0; i < count; ++i) {
    if (described[i]) continue;
    services.alert("Save", kTrouble);
    skip(i);
  }
  return out;
}

}  // namespace

// Empty only when damaged links stop the save; left_out is filled in even then, the other two
// outputs are not. Header and space records are altered in copies, so the document keeps its pool
// blocks.
std::optional<std::vector<uint8_t>> document_file_bytes(Document& document, const std::vector<WindowRecord>& windows,
                                                        bool leave_out_damaged_links, int* left_out,
                                                        DocumentHeader* header_out, int* spaces_left_out) {
  Services& services = document.services();
  int dropped = 0;
  int16_t links_written = 0;
  std::optional<std::vector<uint8_t>> links = link_section(document, leave_out_damaged_links, dropped, links_written);
  if (left_out != nullptr) *left_out = dropped;
  if (!links) return std::nullopt;

  const SpaceStore& spaces = document.spaces;
  const MemoryPool& pool = document.pool;
  const int16_t count = spaces.count();
  // Starting from the document's header carries the reserved fields through to the new file;
  // offsets, sizes and counts are overwritten below.
  DocumentHeader header = document.header;
  // The texts must start after the 106 header bytes, or encoding the header at the end would
  // overwrite them. A stored offset of 0 becomes 200, while one of 512 is kept.
  header.text_offset = header.text_offset >= kHeaderSize ? header.text_offset : 200;

  // Zeros hold the place of the header; with an offset of 200, bytes 106 to 199 stay zero.
  std::vector<uint8_t> out(header.text_offset, 0);
  struct Offsets {
    uint32_t text = 0, styles = 0, picture_table = 0, picture_data = 0;
  };
  std::vector<Offsets> offsets(count);
  services.placard_show("Saving...");
  services.placard_range(count);
  auto put_block = [&](uint32_t block, int32_t length, uint32_t& offset) {
    if (block == 0 || length <= 0) return;
    // Counted from the start of the text section, not of the file. The first block written
    // therefore has offset 0, the same as a missing one, and only the length tells them apart.
    offset = static_cast<uint32_t>(out.size() - header.text_offset);
    std::span<const uint8_t> bytes = pool.bytes(block);
    // The file gets exactly the length the record states, whatever the size of the pool block. For
    // a length of 10, a block of 12 bytes is cut to 10, and one of 8 is followed by two zeros;
    // otherwise the record's length would run into the next block.
    const std::size_t take = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(length));
    out.insert(out.end(), bytes.begin(), bytes.begin() + take);
    out.resize(out.size() + (static_cast<std::size_t>(length) - take), 0);
  };
  for (int16_t i = 0; i < count; ++i) {
    const WritingSpace& record = spaces.record_at(i);
    put_block(record.text, record.text_length, offsets[i].text);
    put_block(record.styles, record.styles_length, offsets[i].styles);
    put_block(record.picture_table, record.picture_table_length, offsets[i].picture_table);
    put_block(record.picture_data, record.picture_data_length, offsets[i].picture_data);
    if (i % 10 == 0) services.placard_position(i);
  }
  // Rounds the section up to a multiple of four, counted from the text offset: 10 bytes become 12,
  // and 12 stay 12. The padding is included in text_size, so the spaces section starts right after
  // it.
  out.resize(header.text_offset + ((out.size() - header.text_offset + 3) / 4) * 4, 0);
  header.text_size = static_cast<uint32_t>(out.size() - header.text_offset);

  services.placard_step("Saving writing spaces...");
  header.spaces_offset = header.text_offset + header.text_size;
  // Makes room for all the records at once, so that out does not move while they are encoded in
  // place.
  out.resize(out.size() + static_cast<std::size_t>(count) * kSpaceRecordSize, 0);
  for (int16_t i = 0; i < count; ++i) {
    // A copy, since the lines below replace its pool blocks with file offsets and may change its
    // window; the store must keep its own values.
    WritingSpace record = spaces.record_at(i);
    // Uses the same test as put_block, so a block that was not written gets offset 0 and no pool
    // value slips into the file.
    auto place = [](uint32_t block, int32_t length, uint32_t offset) { return block != 0 && length > 0 ? offset : 0u; };
    record.text = place(record.text, record.text_length, offsets[i].text);
    record.styles = place(record.styles, record.styles_length, offsets[i].styles);
    record.picture_table = place(record.picture_table, record.picture_table_length, offsets[i].picture_table);
    record.picture_data = place(record.picture_data, record.picture_data_length, offsets[i].picture_data);
    Rect16& rect = record.window_rect;
    // A window under 100 wide or high is widened in the file only. With left 40 and right 90 the
    // width is 50, so right becomes 290; with top 20 and bottom 60, bottom becomes 170.
    if (rect.right - rect.left < 100) rect.right = static_cast<int16_t>(rect.left + 250);
    if (rect.bottom - rect.top < 100) rect.bottom = static_cast<int16_t>(rect.top + 150);
    encode_space(record, out.data() + header.spaces_offset + static_cast<std::size_t>(i) * kSpaceRecordSize);
  }
  header.spaces_size = static_cast<uint32_t>(count) * kSpaceRecordSize;

  services.placard_step("Recording structure...");
  header.structure_offset = header.spaces_offset + header.spaces_size;
  int spaces_not_described = 0;
  std::vector<uint8_t> structure = structure_section(document, spaces_not_described);
  if (spaces_left_out != nullptr) *spaces_left_out = spaces_not_described;
  out.insert(out.end(), structure.begin(), structure.end());
  // Taken from the records actually produced, which can be fewer than the spaces when some were
  // left out.
  header.structure_size = static_cast<uint32_t>(structure.size());

  services.placard_step("Saving keywords...");
  header.keywords_offset = header.structure_offset + header.structure_size;
  std::vector<uint8_t> keywords = document.keywords.encode();
  out.insert(out.end(), keywords.begin(), keywords.end());
  header.keywords_size = static_cast<uint32_t>(keywords.size());
  header.largest_keyword = document.keywords.largest_record_size();

  services.placard_step("Saving links...");
  header.links_offset = header.keywords_offset + header.keywords_size;
  out.insert(out.end(), links->begin(), links->end());
  header.links_size = static_cast<uint32_t>(links->size());

  header.windows_offset = header.links_offset + header.links_size;
  // Records keep the caller's order, which matters because a load opens the windows from the last
  // record to the first.
  header.windows_size = static_cast<uint32_t>(windows.size() * kWindowRecordSize);
  for (const WindowRecord& window : windows) {
    uint8_t record[kWindowRecordSize];
    encode_window(window, record);
    out.insert(out.end(), record, record + kWindowRecordSize);
  }

  // Set whatever the loaded header said, because the sections above are written in this form. The
  // space record size must stay equal to kSpaceRecordSize, which spaced the records.
  header.version = 70;
  header.space_record_size = 148;
  header.link_record_size = 60;
  header.space_count = count;
  header.keyword_count = document.keywords.count();
  header.link_count = links_written;
  encode_header(header, out.data());
  // Handed back so that save_document can make it the document's header once the file is in place.
  if (header_out != nullptr) *header_out = header;
  return out;
}

// Failed covers the document file only. When just the options file cannot be written, the result
// is still Saved and the report says so.
SaveResult save_document(Document& document, const std::string& path, const std::vector<WindowRecord>& windows,
                         const SaveSettings& settings, SaveReport* report) {
  Services& services = document.services();
  const std::string target = path.empty() ? document.path : path;
  if (target.empty()) return SaveResult::NoFile;
  int left_out = 0;
  int spaces_left_out = 0;
  DocumentHeader header;
  std::optional<std::vector<uint8_t>> bytes =
      document_file_bytes(document, windows, settings.leave_out_damaged_links, &left_out, &header, &spaces_left_out);
  // Nothing to tidy up here: the link check comes before the placard is shown and before a working
  // file exists.
  if (!bytes) return SaveResult::DamagedLinks;
  PendingReplacement written(target, *bytes);
  // The options file's working file is made before the document takes its place, and takes
  // its own place right after it. Save As gives the document the new file's title.
  const std::string title = settings.save_as ? document_title_from_path(target) : document.options.title;
  // Stays empty when the document's own working file could not be made, so no options file is
  // prepared for a document that will not be saved.
  std::optional<PendingReplacement> options;
  if (written.status() == FileReplacement::Done) {
    // The new title goes into a copy; document.options takes it only after the save has succeeded.
    DocumentOptions saved = document.options;
    saved.title = title;
    options.emplace(options_path_for(target), text_bytes(options_file_text(saved, document.html_export)));
  }
  const FileReplacement replaced = written.commit();
  // Closed before the result is examined, so that the placard is gone before an alert appears, on
  // success and failure alike.
  services.placard_close();
  switch (replaced) {
    case FileReplacement::Done: break;
    case FileReplacement::NoWorkingFile:
      services.alert("Save", "Quillmarch was unable to create a working file.");
      return SaveResult::Failed;
    case FileReplacement::WriteFailed: services.alert("Save", kCouldNotSave); return SaveResult::Failed;
    case FileReplacement::RenameFailed:
      services.alert("Save", "Quillmarch was unable to create the file.");
      return SaveResult::Failed;
  }
  // Relies on options having been filled, that is, on a commit giving Done only if status() was
  // Done before it. The failure returns above leave the options file uncommitted, so it does not
  // change without its document.
  const bool options_written = options->commit() == FileReplacement::Done;
  if (left_out > 0) {
    services.alert("Save", left_out == 1 ? std::string("1 damaged link could not be read and was left out of the saved file.")
                                         : std::to_string(left_out) +
                                               " damaged links could not be read and were left out of the saved file.");
  }
  if (!options_written) {
    // The document is saved; only its presentation settings are not. A shortage of the disk,
    // whatever the title's level.
    services.show_alert(AlertLevel::Warning, "Save",
                        "Quillmarch could not save the document options file. Your disk may be full, "
                        "write-protected, or damaged");
  }
  // From here on the document describes the file just written. The next save starts from this
  // header and so keeps the same text offset.
  document.header = header;
  document.path = target;
  // The spaces hold the document title separately, so both copies are set together; a plain save
  // leaves the title alone.
  if (settings.save_as) {
    document.options.title = title;
    document.spaces.set_document_title(document.options.title);
  }
  document.context.notifier.clear_changed();
  if (report != nullptr) *report = {spaces_left_out, options_written};
  return SaveResult::Saved;
}

}  // namespace qm

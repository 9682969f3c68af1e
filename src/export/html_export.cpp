// HTML export. Everything the run looks up is made once: page names go through a hash set
// (never compared with every earlier name), directory paths are made from the container's
// path in one walk of the tree, a space's links come from the link table's source index, and
// the insertion list is sorted once per text. Files are addressed by paths below the export
// root; the process's working directory is never changed.
#include "export/html_export.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

#include "export/picture_formats.h"
#include "store/character_sets.h"
#include "text/bitmap.h"

namespace qm {

namespace {

// Writes listed spaces as HTML pages from a template, then their pictures as image files. run()
// first calls build_tables, which fixes names, directories and picture numbers; links, tags and
// file paths are later looked up in those tables. For a page's text, html_text gathers tags in an
// InsertionList by offset and merges them with the text in one pass. Overlapping links make an
// extra page of their own while the text is being built. Errors are shown where they happen, and
// disk_error_shown_ keeps write_page from showing a second alert for the same failure.
constexpr std::string_view kHtmlTitle = "HTML";

// Works on the 26 ASCII letters whatever the locale; other bytes pass unchanged.
std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string three_digits(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%03u", value);
  return buffer;
}

// The width is a minimum, not a limit: 42 gives "00042", and a number above 99999 comes out
// longer. The buffer holds any 32-bit value.
std::string five_digits(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%05u", value);
  return buffer;
}

// The first `length` bytes of a pool block (fewer when the block is shorter).
std::span<const uint8_t> block_bytes(const MemoryPool& pool, uint32_t block, int32_t length) {
  // The length is tested while still signed, because a negative one cast to size_t would become
  // huge and let the whole block through.
  if (block == 0 || length <= 0) return {};
  std::span<const uint8_t> bytes = pool.bytes(block);
  return bytes.first(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(length)));
}

// A page file being written; a failed write is remembered by the caller through the result.
class FilePageWriter : public PageWriter {
 public:
  // The file is borrowed: write_page opens it and closes it, since the result of the close decides
  // whether the page counts as written.
  explicit FilePageWriter(std::FILE* file) : file_(file) {}
  bool write(std::string_view bytes) override {
    // An empty piece counts as written without touching the file; a short count from fwrite is a
    // failure.
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }

 private:
  std::FILE* file_;
};

// The entity table, by stored (Mac OS Roman) code.
constexpr std::array<std::string_view, 256> make_entity_table() {
  // An entry left empty means that the byte goes to the page as it is; with_entities and html_text
  // both test for that.
  std::array<std::string_view, 256> table{};
  table[38] = "&amp;";
  constexpr std::array<std::string_view, 47> from128 = {
      "&Auml;",   "&Aring;", "&Ccedil;", "&Eacute;", "&Ntilde;", "&Ouml;",   "&Uuml;",   "&aacute;",
      "&agrave;", "&acirc;", "&auml;",   "&atilde;", "&aring;",  "&ccedil;", "&eacute;", "&egrave;",
      "&ecirc;",  "&euml;",  "&iacute;", "&igrave;", "&icirc;",  "&iuml;",   "&ntilde;", "&oacute;",
      "&ograve;", "&ocirc;", "&ouml;",   "&otilde;", "&uacute;", "&ugrave;", "&ucirc;",  "&uuml;",
      "&brkbar;", "&deg;",   "&cent;",   "&pound;",  "&sect;",   "&middot;", "&para;",   "&szlig;",
      "&reg;",    "&copy;",  "&trade;",  "&acute;",  "&uml;",    "&not;",    "&AElig;"};
  // The 47 names fill codes 128 to 174 without a gap, so inserting or removing one shifts the
  // names after it. The codes from 175 on have gaps and are set one by one.
  for (std::size_t i = 0; i < from128.size(); ++i) table[128 + i] = from128[i];
  table[175] = "&Oslash;";
  table[177] = "&plusmn;";
  table[180] = "&yen;";
  table[187] = "&ordf;";
  table[188] = "&ordm;";
  table[190] = "&aelig;";
  table[191] = "&oslash;";
  table[192] = "&iquest;";
  table[193] = "&iexcl;";
  table[199] = "&laquo;";
  table[200] = "&raquo;";
  table[202] = "&nbsp;";
  table[203] = "&Agrave;";
  table[204] = "&Atilde;";
  table[205] = "&Otilde;";
  // Codes 208 to 213 are the dashes and curly quotes of Mac OS Roman; they become plain ASCII
  // characters or the straight quote entity.
  table[208] = "-";
  table[209] = "-";
  table[210] = "&quot;";
  table[211] = "&quot;";
  table[212] = "'";
  table[213] = "'";
  table[214] = "&divide;";
  return table;
}

constexpr std::array<std::string_view, 256> kEntities = make_entity_table();

// An unknown value falls back to BMP, as it does in image_extension_for. The two switches must
// stay in step, or files would carry an extension that does not fit their bytes.
PictureFormat picture_format_of(int16_t image_format) {
  switch (image_format) {
    case kImageGif:
      return PictureFormat::Gif;
    case kImageJpg:
      return PictureFormat::Jpg;
    default:
      return PictureFormat::Bmp;
  }
}

}  // namespace

std::string page_name_from_title(std::string_view display_title) {
  std::string name;
  for (char c : upper_ascii(display_title)) {
    if (name.size() == 8) break;
    // Digits count only after a first letter, and '0' is dropped everywhere: "Room 101" gives
    // "ROOM11" and "10 Little Ships" gives "LITTLESH". Letters outside ASCII are dropped as well,
    // so a title without a usable character ends as "File".
    if (c > '0' && (is_letter(c) || (!name.empty() && is_digit(c)))) name += c;
  }
  return name.empty() ? std::string("File") : name;
}

// Names are compared in upper case, because "File" and "FILE" would be one file on a file system
// that ignores case.
bool UniqueNames::taken(std::string_view name) const { return taken_.count(upper_ascii(name)) != 0; }

void UniqueNames::take(const std::string& name) { taken_.insert(upper_ascii(name)); }

// Tries the name itself, then four characters with a three-digit number, then two characters with
// a five-digit number, so a result keeps to 8 characters until the last counter passes 99999. With
// "GARDEN" already taken, id 1203 gives "GARD_204", since 1203 % 999 is 204, and then "GARD_205"
// if that is taken too. Starting from the id makes the number depend mostly on the space instead
// of on how many clashes came before.
std::string UniqueNames::claim(std::string_view name, uint32_t id) {
  if (!taken(name)) {
    take(std::string(name));
    return std::string(name);
  }
  const std::string prefix(name.substr(0, 4));
  int& numbered = numbered_[upper_ascii(prefix)];
  // All 999 tries visit every remainder once, so when 999 are taken every try would fail.
  if (numbered < 999) {
    for (uint32_t attempt = 0; attempt < 999; ++attempt) {
      std::string candidate = (prefix + "_" + three_digits((id + attempt) % 999)).substr(0, 8);
      if (!taken(candidate)) {
        take(candidate);
        ++numbered;
        return candidate;
      }
    }
  }
  const std::string short_prefix(name.substr(0, 2));
  uint32_t& next = further_[upper_ascii(short_prefix)];
  while (true) {
    // The counter belongs to the prefix and is raised on each try, so a later claim goes on from
    // there instead of testing the used numbers again.
    std::string candidate = short_prefix + "_" + five_digits(next++);
    if (!taken(candidate)) {
      take(candidate);
      return candidate;
    }
  }
}

std::string_view entity_of(uint8_t stored) { return kEntities[stored]; }

std::string with_entities(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  for (char c : stored) {
    // The cast is needed where char is signed: a byte such as 0x8E would otherwise become a
    // negative index.
    const std::string_view entity = entity_of(static_cast<uint8_t>(c));
    if (entity.empty()) {
      out += c;
    } else {
      out.append(entity);
    }
  }
  return out;
}

void InsertionList::add(Kind kind, int32_t offset, std::string markup) {
  // The entry's position in the list is kept as its sequence number, since sorting loses the order
  // in which entries were added.
  entries_.push_back({offset, kind, static_cast<uint32_t>(entries_.size()), std::move(markup)});
  sorted_ = false;
}

void InsertionList::sort() {
  if (sorted_) return;
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.kind == Kind::Closing ? a.sequence > b.sequence : a.sequence < b.sequence;
  });
  sorted_ = true;
}

// Walks the sorted entries with `at` as the next character of the text not yet copied. For "a&b"
// with "&amp;" replacing offset 1, it copies "a", adds the markup, moves `at` to 2 and ends by
// copying "b". Offsets always refer to the text without markup, so adding one tag never shifts
// another.
std::string InsertionList::apply(std::string_view text) {
  sort();
  std::size_t markup = 0;
  for (const Entry& entry : entries_) markup += entry.markup.size();
  std::string out;
  out.reserve(text.size() + markup);
  std::size_t at = 0;
  for (const Entry& entry : entries_) {
    const std::size_t offset = static_cast<std::size_t>(std::clamp<int64_t>(entry.offset, 0, text.size()));
    if (offset > at) {
      out.append(text.substr(at, offset - at));
      at = offset;
    }
    out += entry.markup;
    // Skips the replaced character. A second replacement at the same offset adds its markup but
    // skips nothing more, and one at the end of the text has no character to skip.
    if (entry.kind == Kind::Replacement && offset < text.size()) at = std::max(at, offset + 1);
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

// Gives one line per entry in the order apply() uses, such as "12 < <B>"; line feeds in the markup
// are shown as \n so that an entry stays on its line.
std::string InsertionList::dump() {
  sort();
  std::string out;
  for (const Entry& entry : entries_) {
    out += std::to_string(entry.offset);
    out += entry.kind == Kind::Opening ? " < " : entry.kind == Kind::Closing ? " > " : " = ";
    for (char c : entry.markup) {
      if (c == '\n') {
        out += "\\n";
      } else {
        out += c;
      }
    }
    out += '\n';
  }
  return out;
}

std::string template_file_path(std::string_view template_path, std::string_view application_directory) {
  std::string path(template_path);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return path;
  // Backslashes have been turned round by now, so "\pages\a.htm" counts as absolute too. A colon
  // anywhere is taken as a drive and leaves the path alone; anything else is placed below the
  // application's directory.
  if (path.front() == '/' || path.find(':') != std::string::npos) return path;
  return std::string(application_directory) + "/" + path;
}

// options_ is the export's own copy, so the characters removed here stay in the caller's record.
HtmlExport::HtmlExport(Document& document, const ExportOptions& options, std::string export_root)
    : document_(document), options_(options), root_(std::move(export_root)) {
  // The extensions come from the document's options file; a separator in one would let a
  // file name climb out of the export directory.
  for (std::string* extension : {&options_.page_extension, &options_.image_extension}) {
    std::erase_if(*extension, [](char c) { return c == '/' || c == '\\' || c == '\0'; });
  }
}

// Fills the tables in an order that matters: names first, because directories are made of page
// names, and directories before pictures, because a picture copies its space's directory. Pages
// are entered for every space, not just the listed ones, so that a link to a space outside the
// list still gets an address.
bool HtmlExport::build_tables(const std::vector<int16_t>& list) {
  const SpaceStore& spaces = document_.spaces;
  if (!document_.context.gate.allow()) return false;
  try {
    const int16_t count = spaces.count();
    pages_.assign(static_cast<std::size_t>(count), PageEntry{});
    for (int16_t i = 0; i < count; ++i) {
      const uint32_t id = spaces.record_at(i).id;
      pages_[i].id = id;
      // Names are claimed in index order, so among spaces with the same title the lowest index
      // keeps the plain name.
      pages_[i].name = page_names_.claim(page_name_from_title(spaces.title_of(i)), id);
    }

    // Directory paths, containers before the spaces they contain. A space the walk does not
    // reach (a damaged tree) stays at the export root.
    const int16_t root = spaces.root_index();
    if (spaces.valid(root)) {
      std::vector<bool> placed(static_cast<std::size_t>(count), false);
      std::vector<bool> too_long(static_cast<std::size_t>(count), false);
      placed[root] = true;
      std::vector<int16_t> pending{root};
      while (!pending.empty()) {
        const int16_t at = pending.back();
        pending.pop_back();
        std::string below;
        bool overflow = false;
        // The top space adds no directory, so its children sit at the export root. For a child
        // HARBOR containing BOAT, BOAT's page lies in "HARBOR" and the pages inside BOAT lie in
        // "HARBOR/BOAT".
        if (at != root) {
          // Once a path is too long, the spaces below it go to the export root, and the flag is
          // handed down. Without it the empty directory would look like the top level, and deeper
          // spaces would start a new path there.
          overflow = too_long[at];
          if (!overflow) {
            below = pages_[at].directory.empty() ? pages_[at].name : pages_[at].directory + "/" + pages_[at].name;
            overflow = below.size() > kMaxDirectoryPath;
            if (overflow) below.clear();
          }
        }
        int guard = 0;
        for (int16_t child = spaces.node_at(at).first_child; spaces.valid(child) && guard < count;
             child = spaces.node_at(child).next_sibling, ++guard) {
          // A child met before means that the tree loops or shares a list, so the rest of this
          // list is given up; each space is thus entered in `pending` once at most.
          if (placed[child]) break;
          placed[child] = true;
          pages_[child].directory = below;
          too_long[child] = overflow;
          pending.push_back(child);
        }
      }
    }

    for (int16_t index : list) {
      if (!spaces.valid(index) || spaces.is_root(index) || first_picture_.count(index) != 0) continue;
      const WritingSpace& record = spaces.record_at(index);
      const std::vector<PictureEntry> entries =
          decode_picture_table(block_bytes(document_.pool, record.picture_table, record.picture_table_length));
      // A space's pictures lie next to each other in pictures_, so picture k is found at this
      // position plus k. A space listed twice is skipped above, or its pictures would be entered
      // and written twice.
      first_picture_[index] = pictures_.size();
      const std::string base = page_name_from_title(spaces.title_of(index));
      for (std::size_t k = 0; k < entries.size(); ++k) {
        // Pictures have their own set of names, apart from the pages. With id 7, two pictures in
        // "Harbor" become "HARBOR" and "HARB_007".
        pictures_.push_back(
            {pages_[index].directory, picture_names_.claim(base, record.id), index, static_cast<int>(k)});
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::string HtmlExport::url_of(const PageEntry& page) const {
  std::string url = options_.url + "/";
  if (!page.directory.empty()) url += page.directory + "/";
  return url + page.name + "." + options_.page_extension;
}

std::string HtmlExport::page_url(int16_t index) {
  // pages_ has one entry per space, followed by any links pages made during the run. The second
  // test keeps an index from reaching those extra entries.
  if (index < 0 || static_cast<std::size_t>(index) >= pages_.size() || !document_.spaces.valid(index)) return {};
  return url_of(pages_[index]);
}

std::string HtmlExport::file_path(const std::string& directory, const std::string& file) const {
  return root_ + "/" + (directory.empty() ? std::string() : directory + "/") + file;
}

// create_directory makes a single level, so the path is built from the left: for "A/B/C" it
// handles "A", "A/B" and "A/B/C". Finished prefixes are remembered, which spares later pages the
// file system calls. False means that something other than a directory has the name, or that it
// could not be created.
bool HtmlExport::ensure_directory(const std::string& directory) {
  if (directory.empty() || made_directories_.count(directory) != 0) return true;
  std::size_t from = 0;
  while (from <= directory.size()) {
    const std::size_t slash = std::min(directory.find('/', from), directory.size());
    const std::string prefix = directory.substr(0, slash);
    if (made_directories_.count(prefix) == 0) {
      const std::filesystem::path path = std::filesystem::path(root_) / prefix;
      std::error_code error;
      if (!std::filesystem::is_directory(path, error)) {
        if (std::filesystem::exists(path, error)) return false;
        if (!std::filesystem::create_directory(path, error) || error) return false;
      }
      made_directories_.insert(prefix);
    }
    from = slash + 1;
  }
  return true;
}

std::vector<HtmlExport::Run> HtmlExport::style_runs(const WritingSpace& record, int32_t length) const {
  std::vector<Run> runs;
  const StyleRun default_run = default_style_run(document_.text_defaults());
  const std::span<const uint8_t> table = block_bytes(document_.pool, record.styles, record.styles_length);
  // The table states its own number of runs after a 2-byte head, and the smaller of that number
  // and what the bytes can hold is used. A table claiming 9 runs with room for 3 gives 3, so no
  // read goes past its end.
  const int count = table.size() < 2
                        ? 0
                        : std::min<int>(style_run_count(table), static_cast<int>((table.size() - 2) / kStyleRunSize));
  for (int i = 0; i < count; ++i) {
    const StyleRun run = read_style_run(table, i, default_run);
    if (run.first_character >= static_cast<uint32_t>(length)) continue;
    const auto start = static_cast<int32_t>(run.first_character);
    // A run at the same place as the one before replaces it; one out of order is passed over.
    if (!runs.empty() && start <= runs.back().start) {
      if (start == runs.back().start) runs.back() = {start, 0, run.size, run.face};
      continue;
    }
    runs.push_back({start, 0, run.size, run.face});
  }
  if (runs.empty()) runs.push_back({0, 0, default_run.size, default_run.face});
  // Ends are filled in last, because a run ends where the next accepted one starts and skipped or
  // replaced runs would give wrong ends. The last run reaches to the end of the text.
  for (std::size_t i = 0; i < runs.size(); ++i) runs[i].end = i + 1 < runs.size() ? runs[i + 1].start : length;
  return runs;
}

std::span<const uint8_t> HtmlExport::picture_data(const WritingSpace& record, const PictureEntry& entry) const {
  const std::span<const uint8_t> data = block_bytes(document_.pool, record.picture_data, record.picture_data_length);
  // The size is compared with what remains after the offset instead of adding the two, as the sum
  // could overflow. In 100 bytes, offset 90 with size 20 is refused because just 10 remain.
  if (entry.data_size == 0 || entry.data_offset > data.size() || entry.data_size > data.size() - entry.data_offset) {
    return {};
  }
  return data.subspan(entry.data_offset, entry.data_size);
}

std::string HtmlExport::picture_tag(int16_t index, int picture, const PictureEntry& entry,
                                    std::span<const uint8_t> data) const {
  const auto found = first_picture_.find(index);
  if (found == first_picture_.end() || found->second + static_cast<std::size_t>(picture) >= pictures_.size()) {
    return {};
  }
  const ExportedPicture& exported = pictures_[found->second + static_cast<std::size_t>(picture)];
  int width = entry.display.right - entry.display.left;
  int height = entry.display.bottom - entry.display.top;
  // The size in the bitmap's header is preferred; the display rectangle serves when the header
  // cannot be read.
  if (const std::optional<BitmapInfo> info = read_bitmap_info(data)) {
    width = info->width;
    height = info->height;
  }
  std::string location = options_.url;
  if (!exported.directory.empty()) location += "/" + exported.directory;
  return "<IMG SRC=\"" + location + "/" + exported.name + "." + options_.image_extension +
         "\" WIDTH=" + std::to_string(width) + " HEIGHT=" + std::to_string(height) + " >";
}

// Writes a page that lists the destinations of a group of overlapping links. Each call claims a
// new name, so a text with two such groups gets two pages beside its own. `url` is set just for
// Made; with NotMade the caller leaves the text without an anchor, and with WriteFailed it stops
// the page.
HtmlExport::LinksPage HtmlExport::make_links_page(int16_t source, const std::vector<Span>& group, std::string& url) {
  const SpaceStore& spaces = document_.spaces;
  const CharacterSets& sets = CharacterSets::standard();
  PageEntry page;
  page.directory = pages_[source].directory;
  page.id = spaces.record_at(source).id;
  page.name = page_names_.claim(page_name_from_title(spaces.title_of(source)), page.id);
  pages_.push_back(page);
  const std::string file = page.name + "." + options_.page_extension;
  if (!ensure_directory(page.directory)) {
    document_.services().show_alert(AlertLevel::Advice, kHtmlTitle, "Unable to open directory for " + file);
    return LinksPage::NotMade;
  }
  std::FILE* out = std::fopen(file_path(page.directory, file).c_str(), "wb");
  if (out == nullptr) return LinksPage::NotMade;
  std::string html = "<html><head>";
  html += "<Title>Links from " + sets.to_stored(spaces.title_of(source)) +
          "</title>\n</head><body>\nSelect a link:\n<ul>\n";
  for (const Span& span : group) {
    if (!spaces.valid(span.destination)) continue;
    html += "<li><A HREF=\"" + page_url(span.destination) + "\">" + sets.to_stored(spaces.title_of(span.destination)) +
            "</A>\n";
  }
  html += "\n</ul></body></html>";
  const bool written = std::fwrite(html.data(), 1, html.size(), out) == html.size();
  // fclose stands first so that it runs even after a short write. It also flushes the buffer, so a
  // full disk may show up only here.
  if (std::fclose(out) != 0 || !written) {
    document_.services().show_alert(AlertLevel::Advice, "HTML Export", "Disk error");
    disk_error_shown_ = true;
    return LinksPage::WriteFailed;
  }
  url = url_of(page);
  return LinksPage::Made;
}

// Collects the markup in passes over headings, paragraphs, pictures, faces, entities and links,
// then applies it once. Entries at the same offset and of the same kind follow the order of these
// passes, so moving a pass can change how tags nest. An invalid space or one without text gives an
// empty string and true; false means that a links page could not be written.
bool HtmlExport::html_text(int16_t index, std::string& html) {
  html.clear();
  const SpaceStore& spaces = document_.spaces;
  if (!spaces.valid(index)) return true;
  const WritingSpace& record = spaces.record_at(index);
  const std::span<const uint8_t> stored = block_bytes(document_.pool, record.text, record.text_length);
  if (stored.empty()) return true;
  const std::string original(stored.begin(), stored.end());
  // Both strings keep the same length, so an offset found in one is good for the other.
  std::string text = original;  // carriage returns inside headings become blanks here
  const auto length = static_cast<int32_t>(text.size());
  const std::vector<Run> runs = style_runs(record, length);
  InsertionList insertions;

  // Headings: a run larger than the standard size, with the runs of its size after it, that
  // begins a paragraph. It starts at the carriage return before it (or the text start).
  std::vector<std::pair<int32_t, int32_t>> headings;  // [start, end), in text order
  const int32_t standard = document_.options.text_font_size;
  // A text that already contains a closing heading tag is taken to have its own headings, and none
  // are added.
  if (options_.headings != 0 && original.find("</H") == std::string::npos) {
    for (std::size_t i = 0; i < runs.size();) {
      if (runs[i].size <= standard) {
        ++i;
        continue;
      }
      std::size_t last = i;
      while (last + 1 < runs.size() && runs[last + 1].size == runs[i].size) ++last;
      const int32_t end = runs[last].end;
      int32_t before = runs[i].start - 1;
      while (before >= 0 && text[before] == ' ') --before;
      if (before < 0 || text[before] == '\r') {
        const int32_t start = std::max(before, 0);
        const int32_t size = runs[i].size;
        // Worked with a standard size of 12: sizes from 24 up give level 1, 18 to 23 give level 2,
        // and 13 to 17 give level 3.
        const char level = size >= 2 * standard ? '1' : 2 * size < 3 * standard ? '3' : '2';
        insertions.add_opening(start, std::string("\n<H") + level + ">");
        insertions.add_closing(end, std::string("</H") + level + ">\n");
        for (int32_t c = start; c < end; ++c) {
          if (text[c] == '\r') text[c] = ' ';
        }
        headings.emplace_back(start, end);
      }
      i = last + 1;
    }
  }
  // A point is inside a heading when the last heading tag placed before it opens one: an
  // opening tag goes after the tags already at its offset, a closing tag before them.
  auto heading_before = [&headings](int32_t offset, bool same_offset_counts) {
    auto it = std::upper_bound(headings.begin(), headings.end(), offset,
                               [same_offset_counts](int32_t at, const std::pair<int32_t, int32_t>& heading) {
                                 return same_offset_counts ? at < heading.first : at <= heading.first;
                               });
    return it == headings.begin() ? headings.end() : std::prev(it);
  };
  // The two tests differ at the edges. For a heading from 10 to 30, an opening tag at 10 is inside
  // and one at 30 is not, while a closing tag at 10 is outside and one at 30 is inside.
  auto inside_for_opening = [&](int32_t offset) {
    auto it = heading_before(offset, true);
    return it != headings.end() && offset < it->second;
  };
  auto inside_for_closing = [&](int32_t offset) {
    auto it = heading_before(offset, false);
    return it != headings.end() && offset <= it->second;
  };

  // Paragraphs over the lines of the text as stored; lines of blanks alone are skipped. A
  // paragraph whose opening falls inside a heading gets no closing tag either.
  for (int32_t line = 0; line <= length;) {
    // Lines are searched in `original`, because the carriage returns inside headings are already
    // blanks in `text`.
    const std::size_t found = original.find('\r', static_cast<std::size_t>(line));
    const int32_t line_end = found == std::string::npos ? length : static_cast<int32_t>(found);
    int32_t first = line;
    while (first < line_end && original[first] == ' ') ++first;
    if (first < line_end) {
      if (options_.paragraphs == 0) {
        if (!inside_for_opening(first)) {
          insertions.add_opening(first, "\n<P>\n");
          if (!inside_for_closing(line_end)) insertions.add_closing(line_end, "\n</P>\n");
        }
      } else if (found != std::string::npos && !inside_for_opening(line_end)) {
        insertions.add_opening(line_end, "\n<BR>\n");
      }
    }
    if (found == std::string::npos) break;
    line = line_end + 1;
  }

  // Pictures, each standing for its anchor character.
  const std::vector<PictureEntry> pictures =
      decode_picture_table(block_bytes(document_.pool, record.picture_table, record.picture_table_length));
  for (std::size_t k = 0; k < pictures.size(); ++k) {
    // k must count the same entries as build_tables did, since picture_tag uses it to find the
    // file name.
    std::string tag = picture_tag(index, static_cast<int>(k), pictures[k], picture_data(record, pictures[k]));
    if (tag.empty()) continue;
    insertions.add_replacement(std::clamp<int32_t>(pictures[k].anchor, 0, length), std::move(tag));
  }

  // Bold, italic, underline.
  constexpr std::array<std::pair<uint8_t, char>, 3> kFaces = {
      {{kFaceBold, 'B'}, {kFaceItalic, 'I'}, {kFaceUnderline, 'U'}}};
  for (const auto& [bit, letter] : kFaces) {
    bool on = false;
    for (const Run& run : runs) {
      // Tags are placed just where the face changes, so bold runs 0 to 10 and 10 to 20 that differ
      // in size share one pair of tags, at 0 and 20.
      const bool has = (run.face & bit) != 0;
      if (has && !on) insertions.add_opening(run.start, std::string("<") + letter + ">");
      if (!has && on) insertions.add_closing(run.start, std::string("</") + letter + ">");
      on = has;
    }
    if (on) insertions.add_closing(length, std::string("</") + letter + ">");
  }

  if (options_.special_chars != 0) {
    for (int32_t i = 0; i < length; ++i) {
      // Entities are looked up in the text before any markup is merged in, so characters inside
      // the tags are never converted.
      const std::string_view entity = entity_of(static_cast<uint8_t>(text[i]));
      if (!entity.empty()) insertions.add_replacement(i, std::string(entity));
    }
  }

  // Text links, by span start; a span that overlaps the spans of the group so far joins it.
  if (options_.text_links != 0) {
    std::vector<Span> spans;
    for (int16_t link : document_.links.indexes_from(record.identity())) {
      LinkRecord link_record;
      if (document_.links.read(link, &link_record, nullptr, nullptr) != LinkReadStatus::Done) continue;
      if (link_record.anchor_start < 0 || link_record.anchor_length <= 0 || link_record.anchor_start >= length)
        continue;
      const int32_t end = std::min<int32_t>(link_record.anchor_start + link_record.anchor_length, length);
      spans.push_back({link_record.anchor_start, end, spaces.index_of(link_record.destination())});
    }
    // The sort is stable so that links starting at the same character keep the order in which the
    // link table gave them, which is also their order on a links page.
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    for (std::size_t i = 0; i < spans.size();) {
      std::size_t last = i;
      int32_t extent = spans[i].end;
      // `extent` is the furthest end so far, not the end of the previous span. Spans 5 to 10, 8 to
      // 20 and 15 to 30 form one group, while a span starting at 30 begins the next because it
      // only touches.
      while (last + 1 < spans.size() && spans[last + 1].start < extent) {
        ++last;
        extent = std::max(extent, spans[last].end);
      }
      if (last == i) {
        if (spaces.valid(spans[i].destination)) {
          insertions.add_opening(spans[i].start, "<A HREF=\"" + page_url(spans[i].destination) + "\" >");
          insertions.add_closing(spans[i].end, "</A>");
        }
      } else {
        std::string url;
        const std::vector<Span> group(spans.begin() + static_cast<std::ptrdiff_t>(i),
                                      spans.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        switch (make_links_page(index, group, url)) {
          case LinksPage::Made:
            insertions.add_opening(spans[i].start, "<A HREF=\"" + url + "\">");
            insertions.add_closing(spans[i].end, "</A>");
            break;
          case LinksPage::NotMade:
            break;
          case LinksPage::WriteFailed:
            return false;
        }
      }
      i = last + 1;
    }
  }

  html = insertions.apply(text);
  return true;
}

// The text is built whole before anything is written, so a failed links page leaves nothing of
// this text in `out`. Either failure has shown its alert by the time this returns false.
bool HtmlExport::write_text(int16_t index, PageWriter& out) {
  std::string html;
  if (!html_text(index, html)) return false;
  if (!out.write(html)) {
    document_.services().show_alert(AlertLevel::Advice, "HTML Export", "Disk error");
    disk_error_shown_ = true;
    return false;
  }
  return true;
}

bool HtmlExport::write_page(TemplateProcessor& processor, int16_t index, HtmlExportResult& result) {
  Services& services = document_.services();
  const PageEntry& page = pages_[index];
  // The name is copied because `page` refers into pages_, which make_links_page can grow while the
  // text is written. Do not use `page` after the call to process.
  const std::string file = page.name + "." + options_.page_extension;
  if (!ensure_directory(page.directory)) {
    services.show_alert(AlertLevel::Advice, kHtmlTitle, "Unable to open directory for " + file);
    result = HtmlExportResult::DirectoryFailed;
    return false;
  }
  std::FILE* out = std::fopen(file_path(page.directory, file).c_str(), "wb");
  if (out == nullptr) {
    services.show_alert(AlertLevel::Advice, kHtmlTitle, "Unable to open " + file);
    result = HtmlExportResult::PageFailed;
    return false;
  }
  FilePageWriter writer(out);
  // Cleared for each page, or an alert for an earlier one would silence the report for this one.
  disk_error_shown_ = false;
  bool written = processor.process(template_, index, writer);
  if (std::fclose(out) != 0) written = false;
  if (!written) {
    // A failed text has been reported on the way; any other failed write is reported here.
    if (!disk_error_shown_) services.show_alert(AlertLevel::Advice, "HTML Export", "Disk error");
    result = HtmlExportResult::WriteFailed;
    return false;
  }
  services.placard_step(file);
  return true;
}

// A picture that is missing, unreadable or cannot be opened for writing is passed over and the
// others still go out; a directory that cannot be made ends the run.
HtmlExportResult HtmlExport::write_pictures() {
  Services& services = document_.services();
  services.placard_show("Pictures...");
  services.placard_range(static_cast<int>(pictures_.size()));
  const PictureFormat format = picture_format_of(options_.image_format);
  int position = 0;
  for (const ExportedPicture& picture : pictures_) {
    const std::string file = picture.name + "." + options_.image_extension;
    if (!ensure_directory(picture.directory)) {
      services.show_alert(AlertLevel::Advice, kHtmlTitle, "Unable to open directory for picture in  " + file);
      return HtmlExportResult::PictureDirectoryFailed;
    }
    // Moved before the checks below, so that skipped pictures count in the progress too.
    services.placard_position(++position);
    const WritingSpace& record = document_.spaces.record_at(picture.space);
    const std::vector<PictureEntry> entries =
        decode_picture_table(block_bytes(document_.pool, record.picture_table, record.picture_table_length));
    if (static_cast<std::size_t>(picture.picture) >= entries.size()) continue;
    const std::span<const uint8_t> data = picture_data(record, entries[static_cast<std::size_t>(picture.picture)]);
    if (data.empty()) continue;
    const std::optional<std::vector<uint8_t>> bytes = encode_picture(data, format);
    if (!bytes) continue;
    std::FILE* out = std::fopen(file_path(picture.directory, file).c_str(), "wb");
    if (out == nullptr) continue;
    std::fwrite(bytes->data(), 1, bytes->size(), out);
    std::fclose(out);
  }
  return HtmlExportResult::Written;
}

HtmlExportResult HtmlExport::run(const std::vector<int16_t>& list) {
  Services& services = document_.services();
  SpaceStore& spaces = document_.spaces;
  if (!build_tables(list)) {
    services.show_alert(AlertLevel::Advice, kHtmlTitle, "There is not enough memory to export this file.");
    return HtmlExportResult::NoMemory;
  }
  {
    // Opened in binary mode, so the template's line ends reach the pages as they are in the file.
    // The block closes the file before the pages are written.
    std::ifstream file(template_file_path(options_.template_path, services.application_directory()), std::ios::binary);
    std::ostringstream bytes;
    if (file) bytes << file.rdbuf();
    template_ = Template(bytes.str());
  }
  TemplateProcessor processor(document_, options_, *this);

  services.placard_show("Saving HTML...");
  services.placard_range(static_cast<int>(list.size()));
  HtmlExportResult result = HtmlExportResult::Written;
  int position = 0;
  for (int16_t index : list) {
    // The top space has no page of its own and is passed over, so the entire document can be
    // exported from a list that begins with it.
    if (spaces.is_root(index)) continue;
    if (!spaces.valid(index)) {
      services.show_alert(AlertLevel::Advice, "Export", "This file may be damaged; export could not write it.");
      result = HtmlExportResult::BadIndex;
      break;
    }
    if (!write_page(processor, index, result)) break;
    services.placard_position(++position);
  }
  // Pictures wait until the page loop has ended without a failure; after an error no picture is
  // written.
  if (result == HtmlExportResult::Written && options_.no_images == 0) result = write_pictures();
  services.placard_close();
  return result;
}

HtmlExportResult export_html(Document& document, const ExportOptions& options, const std::vector<int16_t>& list,
                             const std::string& export_root) {
  // A new object for each export: claimed names stay claimed, so a second run on the same one
  // would give its pages numbered names.
  HtmlExport run(document, options, export_root);
  return run.run(list);
}

std::string image_extension_for(int16_t image_format) {
  switch (image_format) {
    case kImageGif:
      return "gif";
    case kImageJpg:
      return "jpg";
    default:
      return "bmp";
  }
}

void accept_html_options(ExportOptions& record, ExportOptions copy) {
  std::string& url = copy.url;
  while (!url.empty() && url.back() == ' ') url.pop_back();
  // url_of and picture_tag add their own slash, and one left here would be doubled: "pages/  " is
  // stored as "pages". Blanks go first, as they would hide the slash.
  if (!url.empty() && url.back() == '/') url.pop_back();
  copy.image_extension = image_extension_for(copy.image_format);
  record = std::move(copy);
}

bool take_browsed_template(ExportOptions& copy, std::string_view chosen, Services& services) {
  // Exactly 256 characters are still accepted. On refusal the copy keeps its former template path.
  if (chosen.size() > 256) {
    services.show_alert(AlertLevel::Advice, kHtmlTitle, "The pathname is too long.");
    return false;
  }
  copy.template_path = std::string(chosen);
  return true;
}

}  // namespace qm

// HTML export: one page per listed writing space, made from the template, in a directory tree
// that mirrors the containment tree, with the spaces' pictures beside their pages. Page and
// directory names come from the titles in the 8.3 style and hold only letters and digits, so
// no title can name a file outside the export directory. Also the rules of the HTML options
// dialog, so that the dialog only shows and sets them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "export/template_language.h"
#include "store/document.h"

namespace qm {

// The longest directory path a page keeps; a longer one is left empty (the page goes to the
// export root).
inline constexpr std::size_t kMaxDirectoryPath = 223;

// The page name made from a title as displayed: turned to capitals, keeping up to 8
// characters above "0" that are letters or, after the first kept one, letters or digits;
// "File" when nothing is kept.
std::string page_name_from_title(std::string_view display_title);

// A set of names unique ignoring case (the pages, or the pictures, of one export).
class UniqueNames {
 public:
  // The name itself when it is free; else its first 4 characters, "_" and (id + try) modulo
  // 999 in three digits, for tries 0 to 998; when all 999 are taken, its first 2 characters,
  // "_" and five digits counting up from 0 (never seen in any other name). The name returned
  // is taken.
  std::string claim(std::string_view name, uint32_t id);
  bool taken(std::string_view name) const;

 private:
  void take(const std::string& name);

  std::unordered_set<std::string> taken_;              // upper-cased
  std::unordered_map<std::string, int> numbered_;      // "_%03u" names taken, by upper-cased prefix
  std::unordered_map<std::string, uint32_t> further_;  // the next five-digit number, by prefix
};

// The entity of a stored-set character, or nothing for a character the table leaves alone.
std::string_view entity_of(uint8_t stored);
// Stored-set text with every character of the entity table replaced by its entity.
std::string with_entities(std::string_view stored);

// Markup to be put into a space's text, in order of text offset. At one offset the closing
// tags come first, the one added last first (so that adjacent spans nest), then the opening
// tags in the order added, then the replacements of the character there in the order added.
// Ordering happens once, when the list is applied, never on insertion.
class InsertionList {
 public:
  void add_opening(int32_t offset, std::string markup) { add(Kind::Opening, offset, std::move(markup)); }
  void add_closing(int32_t offset, std::string markup) { add(Kind::Closing, offset, std::move(markup)); }
  // Markup that stands for the character at offset, which is passed over.
  void add_replacement(int32_t offset, std::string markup) { add(Kind::Replacement, offset, std::move(markup)); }
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }

  // The text with every insertion in place.
  std::string apply(std::string_view text);
  // One line per entry in placing order: offset, "<" opening, ">" closing or "=" replacement,
  // the markup with line feeds shown as "\n".
  std::string dump();

 private:
  enum class Kind : uint8_t { Closing = 0, Opening = 1, Replacement = 2 };
  struct Entry {
    int32_t offset;
    Kind kind;
    uint32_t sequence;
    std::string markup;
  };
  void add(Kind kind, int32_t offset, std::string markup);
  void sort();

  std::vector<Entry> entries_;
  bool sorted_ = true;
};

// A page of the export: a writing space's, or a "Links from" page.
struct PageEntry {
  std::string directory;  // components joined by "/", below the export root; empty for the root
  std::string name;       // at most 8 characters, except the rare further unique names
  uint32_t id = 0;        // the writing space's id
};

// A picture of an exported space.
struct ExportedPicture {
  std::string directory;
  std::string name;
  int16_t space = -1;
  int picture = 0;  // its number within the space's picture table
};

enum class HtmlExportResult {
  Written,
  NoMemory,                // "There is not enough memory to export this file."; nothing written
  BadIndex,                // "This file may be damaged; export could not write it."
  DirectoryFailed,         // "Unable to open directory for %s"
  PageFailed,              // "Unable to open %s"
  WriteFailed,             // "Disk error"
  PictureDirectoryFailed,  // "Unable to open directory for picture in  %s"; the pages are written
};

// Where the template file is read from: backslashes become "/", and a path starting with one
// or holding a colon is used as it stands; any other is taken relative to the application's
// directory.
std::string template_file_path(std::string_view template_path, std::string_view application_directory);

// One export run. Also the site its templates ask for page URLs and converted texts.
class HtmlExport : public TemplateSite {
 public:
  // The export root is a directory; pages and pictures are written below it. Separators are
  // dropped from the page and image extensions, which name files too.
  HtmlExport(Document& document, const ExportOptions& options, std::string export_root);

  // The whole run: tables, template, every listed space's page but the top space's, then the
  // pictures. Every problem is shown as an alert; the result says where the run stopped.
  HtmlExportResult run(const std::vector<int16_t>& list);

  // Step one of the run, for tests: the page table (every space of the document, in index
  // order) and the picture table of the listed spaces. False when memory is short (nothing
  // is shown).
  bool build_tables(const std::vector<int16_t>& list);
  // Entries 0 to count - 1 are the spaces' pages; "Links from" pages follow.
  const std::vector<PageEntry>& pages() const { return pages_; }
  const std::vector<ExportedPicture>& pictures() const { return pictures_; }

  // The URL: the options URL, "/", the directory path and "/" when it is not empty, the page
  // name, "." and the page extension. Empty for an index outside the document.
  std::string page_url(int16_t index) override;
  bool write_text(int16_t index, PageWriter& out) override;

  // A space's text converted to HTML (a space without text gives nothing). Several links on
  // overlapping spans make a "Links from" page on the way. False when writing that page failed
  // ("HTML Export" / "Disk error" shown).
  bool html_text(int16_t index, std::string& html);

 private:
  struct Run {
    int32_t start;
    int32_t end;
    int16_t size;
    uint8_t face;
  };
  struct Span {
    int32_t start;
    int32_t end;
    int16_t destination;
  };
  enum class LinksPage { Made, NotMade, WriteFailed };

  std::string url_of(const PageEntry& page) const;
  std::string file_path(const std::string& directory, const std::string& file) const;
  bool ensure_directory(const std::string& directory);
  std::vector<Run> style_runs(const WritingSpace& record, int32_t length) const;
  LinksPage make_links_page(int16_t source, const std::vector<Span>& group, std::string& url);
  bool write_page(TemplateProcessor& processor, int16_t index, HtmlExportResult& result);
  HtmlExportResult write_pictures();
  std::string picture_tag(int16_t index, int picture, const PictureEntry& entry, std::span<const uint8_t> data) const;
  std::span<const uint8_t> picture_data(const WritingSpace& record, const PictureEntry& entry) const;

  Document& document_;
  ExportOptions options_;
  std::string root_;
  std::vector<PageEntry> pages_;
  UniqueNames page_names_;
  UniqueNames picture_names_;
  std::vector<ExportedPicture> pictures_;
  std::unordered_map<int16_t, std::size_t> first_picture_;  // space index -> its first picture
  std::unordered_set<std::string> made_directories_;
  Template template_;
  bool disk_error_shown_ = false;
};

// Exports the listed spaces (from the export list) below the export root.
HtmlExportResult export_html(Document& document, const ExportOptions& options, const std::vector<int16_t>& list,
                             const std::string& export_root);

// The image extension of a format: "gif" for GIF, "jpg" for JPG, "bmp" otherwise.
std::string image_extension_for(int16_t image_format);

// OK of the HTML options dialog: blanks and then one final "/" go from the end of the URL,
// the image extension follows the format, and the copy becomes the record.
void accept_html_options(ExportOptions& record, ExportOptions copy);
// "Browse..." of the HTML options dialog chose a template: a path longer than 256 characters
// shows "HTML" / "The pathname is too long." and leaves the copy as it was (false).
bool take_browsed_template(ExportOptions& copy, std::string_view chosen, Services& services);

}  // namespace qm

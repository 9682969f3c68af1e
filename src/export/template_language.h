// The HTML template language: a template is ordinary HTML in which tags between circumflexes
// ask for parts of the page's writing space (its text, title, dates, the URLs of related
// pages, link lists) and open conditional sections. A template is split into chunks once per
// export and then processed once for every exported space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/section_numbers.h"
#include "store/document.h"

namespace qm {

// Where a page's bytes go. Plain chunks and tag outputs are handed over as they are made.
class PageWriter {
 public:
  virtual ~PageWriter() = default;
  // False when the bytes could not be written.
  virtual bool write(std::string_view bytes) = 0;
};

// A page kept in memory (tests, the fuzz target).
class StringPageWriter : public PageWriter {
 public:
  std::string text;
  bool write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
};

// What a template asks of the export that runs it.
class TemplateSite {
 public:
  virtual ~TemplateSite() = default;
  // The URL of a writing space's page.
  virtual std::string page_url(int16_t index) = 0;
  // Writes the space's text converted to HTML. False when a write failed; the failure has
  // been reported ("HTML Export" / "Disk error").
  virtual bool write_text(int16_t index, PageWriter& out) = 0;
};

enum class TemplateKeyword {
  None,
  Text,
  Title,
  DocTitle,
  Root,
  BasicLinks,
  ChildLinks,
  Ancestors,
  Version,
  Comment,
  Url,
  Exists,
  Host,
  Path,
  File,
  CoverUrl,
  ParentUrl,
  ChildUrl,
  PreviousSiblingUrl,
  NextSiblingUrl,
  NextUrl,
  PreviousUrl,
  Today,
  Created,
  LastModified,
  Creator,
  SectionNumber,
  If,
  Else,
  Endif,
  Equal,
  Contains,
  BeginsWith,
  EndsWith,
  Not,
  Days,
};

// The keyword a name stands for, compared exactly (the caller has lowered and stripped it).
TemplateKeyword template_keyword(std::string_view name);

// A tag body read as a name and an argument: the argument is the text after the first "("
// and before the last ")" with its leading blanks removed (empty when longer than 1,024
// characters, or when the body lacks either parenthesis); the name is the text before the
// "(", lowered, stripped of blanks at both ends and of one pair of enclosing double quotes and
// then of one pair of single quotes.
struct TagBody {
  std::string name;
  std::string argument;
};
TagBody read_tag_body(std::string_view body);

// The comma-separated arguments of a keyword that takes several. Blanks before an argument
// are skipped; a quoted argument runs to its matching quote (commas inside are kept), the
// quotes are dropped, the closing one becoming a blank, and the text after it up to the next
// comma is kept. An empty text has no arguments.
std::vector<std::string> split_arguments(std::string_view argument);

// One piece of a split template.
struct TemplateChunk {
  enum class Kind {
    Plain,    // bytes written unchanged
    Caret,    // "^^": one circumflex
    Copied,   // a tag written as it stands: unknown name, over-long, or never closed
    Keyword,  // a tag naming a keyword
  };
  Kind kind = Kind::Plain;
  std::size_t start = 0;   // in the template's bytes
  std::size_t length = 0;  // the whole chunk, circumflexes included
  TemplateKeyword keyword = TemplateKeyword::None;
  std::string argument;
};

// A template file's bytes, split into chunks. The character set is taken as it stands.
class Template {
 public:
  Template() = default;
  explicit Template(std::string bytes);

  const std::string& bytes() const { return bytes_; }
  const std::vector<TemplateChunk>& chunks() const { return chunks_; }
  std::string_view text_of(const TemplateChunk& chunk) const { return {bytes_.data() + chunk.start, chunk.length}; }

  // One line per chunk: "plain 12", "caret", "copied ^...^", "keyword title(parent)".
  std::string dump() const;

 private:
  std::string bytes_;
  std::vector<TemplateChunk> chunks_;
};

// The containment tree in depth-first order, made once per export so that "next",
// "previous", depths and section numbers cost no walk over siblings or over all spaces.
// Spaces the walk from the top space does not reach (a damaged tree) have depth 0, no
// previous, and the top space as next.
class ContainmentOrder {
 public:
  explicit ContainmentOrder(const SpaceStore& spaces);

  // The next space in depth-first order: first contained space, else next sibling, else the
  // next sibling of the nearest container that has one; the top space when there is none.
  int16_t next(int16_t index) const;
  // The space whose next is this one; -1 for the top space.
  int16_t previous(int16_t index) const;
  // Levels below the top space: 0 for the top space, 1 for a space in it.
  int depth(int16_t index) const;
  // Positions among siblings (from 1) from the first level down, joined by "."; empty for the
  // top space, and when the number would be longer than `limit` characters.
  std::string section_number(int16_t index, std::size_t limit) const;

 private:
  const SpaceStore& spaces_;
  std::vector<int16_t> next_;
  std::vector<int16_t> previous_;
  SectionNumbers numbers_;
};

// Processes templates into pages for one export run.
class TemplateProcessor {
 public:
  // The document, options and site must outlive the processor. The containment order is
  // made here, once.
  TemplateProcessor(Document& document, const ExportOptions& options, TemplateSite& site);

  // Writes the page of `page_space`. False when a write to the page failed: a failed text
  // also shows "HTML" / "File system error"; other failures are the caller's to report.
  bool process(const Template& page_template, int16_t page_space, PageWriter& out);

  // The space a relative name gives on the page of `page_space` (names compared ignoring
  // case): "this" or "", "parent", "child", "nextsibling", "prevsibling" or
  // "previoussibling", "next", "previous", "cover"; -1 for any other name. The top space
  // is returned as it is; keywords count it as none.
  int16_t relative_space(int16_t page_space, std::string_view name) const;

 private:
  struct Value {
    std::string output;
    bool holds = false;
  };

  Value evaluate(TemplateKeyword keyword, std::string_view argument, int16_t page, bool as_condition);
  bool condition(std::string_view text, int16_t page, int depth);
  std::string operand(std::string_view argument, int16_t page);
  bool write_keyword(const TemplateChunk& chunk, int16_t page, PageWriter& out);
  bool write_list(TemplateKeyword keyword, std::string_view argument, int16_t page, PageWriter& out);
  std::vector<int16_t> list_items(TemplateKeyword keyword, int16_t page) const;
  int16_t related(int16_t page, std::string_view name) const;
  bool is_none(int16_t index) const;
  std::string url_within_buffer(int16_t index);
  std::string stored_title(int16_t index) const;
  std::string date(uint32_t time, bool as_condition);

  Document& document_;
  const ExportOptions& options_;
  TemplateSite& site_;
  ContainmentOrder order_;
  int condition_depth_ = 0;
};

}  // namespace qm

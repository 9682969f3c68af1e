// Plain-text export. Each space's bytes are made whole and then written, so a failed write is
// seen at the space it happened in; a failed write is reported ("Disk error"), never passed
// over as if the file were complete.
#include "export/text_export.h"

#include <cstdio>

#include "export/section_numbers.h"
#include "store/text_storage.h"

namespace qm {

namespace {

// Turns a list of writing spaces into one byte stream in a file, in the order of the list.
// export_text opens the file, builds the section numbers once, then for each index checks it, has
// text_export_entry build the bytes and writes them. The separator is kept as typed in the options
// and goes through apply_escapes only when an entry is built.
constexpr std::string_view kExportTitle = "Export";
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

std::string apply_escapes(std::string_view typed) {
  std::string out;
  out.reserve(typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    // A slash with nothing after it is copied here, so the ++i below never reads past the end.
    if (typed[i] != '/' || i + 1 == typed.size()) {
      out += typed[i];
      continue;
    }
    switch (typed[++i]) {
      case 'n': out += kLineEnd; break;
      case 'l': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      // The character after the slash is already consumed, so "a//b" gives "a/b" and "/x" gives
      // "/".
      default: out += '/'; break;
    }
  }
  return out;
}

namespace {

// The bytes written for one space.
std::string text_export_entry(Document& document, const ExportOptions& options, const SectionNumbers& numbers,
                              int16_t index) {
  std::string out;
  if (options.export_titles) {
    if (options.indent) out.append(static_cast<std::size_t>(numbers.depth(index)), '\t');
    if (options.number_titles) out += numbers.of(index) + " ";
    out += document.spaces.title_of(index);
    out += kLineEnd;
  }
  // Leaving here also skips the separator, so a titles-only export has none.
  if (!options.export_text) return out;
  if (std::optional<std::vector<uint8_t>> text = plain_text(document.pool, document.spaces.record_at(index))) {
    // The last stored byte is left out; writing the bound as i + 1 keeps an empty vector from
    // wrapping size() - 1.
    for (std::size_t i = 0; i + 1 < text->size(); ++i) {
      const char c = static_cast<char>((*text)[i]);
      if (c == '\r') {
        out += kLineEnd;
      } else {
        out += c;
      }
    }
  }
  if (!options.after_each_space.empty()) {
    out += kLineEnd;
    out += apply_escapes(options.after_each_space);
  }
  return out;
}

}  // namespace

TextExportResult export_text(Document& document, const ExportOptions& options, const std::vector<int16_t>& list,
                             const std::string& path) {
  Services& services = document.services();
  // Binary mode keeps the C library from translating the line ends already made here.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    services.show_alert(AlertLevel::Advice, kExportTitle, "Unable to open " + path);
    return TextExportResult::NotOpened;
  }
  const SectionNumbers numbers(document.spaces);
  services.placard_show("Saving text . . .");
  services.placard_range(static_cast<int>(list.size()));
  TextExportResult result = TextExportResult::Written;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int16_t index = list[i];
    if (!document.spaces.valid(index)) {
      services.show_alert(AlertLevel::Advice, kExportTitle, "This file may be damaged; export could not write it.");
      result = TextExportResult::BadIndex;
      break;
    }
    const std::string entry = text_export_entry(document, options, numbers, index);
    if (std::fwrite(entry.data(), 1, entry.size(), file) != entry.size()) {
      result = TextExportResult::WriteFailed;
      break;
    }
    // Lists under 25 update the placard at every space, longer ones at every tenth: positions 1,
    // 11, 21.
    if (list.size() < 25 || i % 10 == 0) {
      services.placard_step(document.spaces.title_of(index));
      services.placard_position(static_cast<int>(i + 1));
    }
  }
  services.placard_close();
  // Buffered bytes may reach the disk only at close, so its failure counts too, but an earlier
  // BadIndex is kept.
  if (std::fclose(file) != 0 && result == TextExportResult::Written) result = TextExportResult::WriteFailed;
  if (result == TextExportResult::WriteFailed) services.show_alert(AlertLevel::Warning, kExportTitle, "Disk error");
  return result;
}

void accept_text_options(ExportOptions& record, ExportOptions copy, std::string_view after_each_space_field) {
  // The cut counts typed characters, before escapes are expanded.
  copy.after_each_space = std::string(after_each_space_field.substr(0, ExportOptions::kAfterEachSpaceWidth));
  record = copy;
}

}  // namespace qm

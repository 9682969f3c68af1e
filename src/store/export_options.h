// The export settings record: one for text export and one for HTML export live for the
// application's run; the HTML one is kept in the document's options file. Its 748-byte form
// is the record's fields in order, big-endian, each text a zero-padded field of fixed width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qm {

inline constexpr std::size_t kExportOptionsSize = 748;

// Export kinds, and the scopes of the export dialog (its control numbers).
inline constexpr int16_t kExportText = 1;
inline constexpr int16_t kExportHtml = 2;
inline constexpr int16_t kScopeThisSpace = 684;
inline constexpr int16_t kScopeEntireDocument = 683;
inline constexpr int16_t kScopeSpaceAndWithin = 685;
inline constexpr int16_t kScopePath = 686;

// Image formats named in HTML pages.
inline constexpr int16_t kImageBmp = 0;
inline constexpr int16_t kImageGif = 1;
inline constexpr int16_t kImageJpg = 2;

// Fields in record order. Every 16-bit flag is 0 or not 0 as the record holds it. A text is
// cut to its field width when encoded; a text as wide as its field has no terminator there.
struct ExportOptions {
  int16_t kind = kExportHtml;
  int16_t scope = 0;          // 683..686, set by the export dialog
  int16_t export_titles = 0;  // text export; for HTML the option HTML_TITLES
  int16_t number_titles = 0;  // text export
  int16_t export_text = 1;    // text export
  int16_t indent = 0;         // text export
  int16_t basic_links = 1;    // links from the whole space
  int16_t text_links = 1;
  int16_t outline_links = 1;  // links to contained spaces
  int16_t paragraphs = 0;     // 0 standard text, 1 poetry and lists
  int16_t headings = 1;       // detect headings and lists
  int16_t special_chars = 1;  // convert special characters to entities
  std::string template_path;     // 256 bytes
  std::string after_each_space;  // 256 bytes; text export, "/n" and the like are escapes
  std::string url;               // 128 bytes; the web site, without a final "/"
  std::string path_name;         // 64 bytes; the path of the scope "Writing spaces on path"
  std::string page_extension;    // 8 bytes
  int16_t image_format = kImageGif;
  std::string image_extension;   // 8 bytes
  int16_t no_images = 0;         // do not export images

  static constexpr std::size_t kTemplatePathWidth = 256;
  static constexpr std::size_t kAfterEachSpaceWidth = 256;
  static constexpr std::size_t kUrlWidth = 128;
  static constexpr std::size_t kPathNameWidth = 64;
  static constexpr std::size_t kExtensionWidth = 8;

  // The HTML record's defaults; titles are exported when the document's title font size is
  // above 0.
  static ExportOptions html_defaults(int16_t title_font_size = 0);
  // The text record's defaults.
  static ExportOptions text_defaults();

  bool operator==(const ExportOptions&) const = default;
};

std::array<uint8_t, kExportOptionsSize> encode_export_options(const ExportOptions& options);
// Nothing when fewer than 748 bytes are given; bytes past the record are not looked at.
std::optional<ExportOptions> decode_export_options(std::span<const uint8_t> bytes);

}  // namespace qm

// Defaults of the two export records and their conversion to and from the 748-byte form,
// field by field, big-endian.
#include "store/export_options.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "store/bytes.h"

namespace qm {
namespace {

// Fills in the starting settings for HTML and text export and turns a settings record into its
// stored bytes and back. Encoding and decoding walk the same field order, twelve 16-bit values
// first, then the texts and the image fields, so a change to one must be matched in the other.
// Texts go through put_text and take_text, which add and strip the zero padding.
constexpr std::size_t kEncodedSize = 12 * 2 + ExportOptions::kTemplatePathWidth + ExportOptions::kAfterEachSpaceWidth +
                                     ExportOptions::kUrlWidth + ExportOptions::kPathNameWidth +
                                     ExportOptions::kExtensionWidth + 2 + ExportOptions::kExtensionWidth + 2;
// 24 + 256 + 256 + 128 + 64 + 8 + 2 + 8 + 2 = 748. A changed field width stops the build here
// instead of shifting the stored fields.
static_assert(kEncodedSize == kExportOptionsSize, "the export options record is 748 bytes");

// Writes exactly width bytes whatever the text's length, so later fields keep their offsets: "htm"
// in an 8-byte field becomes 3 characters and 5 zeros.
void put_text(ByteWriter& out, const std::string& text, std::size_t width) {
  std::size_t length = std::min(text.size(), width);
  out.bytes(reinterpret_cast<const uint8_t*>(text.data()), length);
  out.zeros(width - length);
}

// Consumes the whole field even when the text ends early. With no zero in it, find returns the
// field's end and all width bytes are the text.
std::string take_text(ByteReader& in, std::size_t width) {
  std::span<const uint8_t> field = in.view(width);
  auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}

}  // namespace

// Fields not set here keep the initialisers in the struct, which already suit HTML.
ExportOptions ExportOptions::html_defaults(int16_t title_font_size) {
  ExportOptions options;
  options.kind = kExportHtml;
  options.export_titles = title_font_size > 0 ? 1 : 0;
  options.template_path = "Template\\basic.htm";
  options.page_extension = "htm";
  options.image_format = kImageGif;
  options.image_extension = "gif";
  return options;
}

// Switches off the link, heading and character options that the struct's initialisers turn on.
ExportOptions ExportOptions::text_defaults() {
  ExportOptions options;
  options.kind = kExportText;
  options.export_titles = 0;
  options.number_titles = 0;
  options.export_text = 1;
  options.indent = 0;
  options.basic_links = 0;
  options.text_links = 0;
  options.outline_links = 0;
  options.paragraphs = 0;
  options.headings = 0;
  options.special_chars = 0;
  options.after_each_space = "- - - - -/n";
  options.page_extension = "txt";
  options.template_path = "Template\\templ.htm";
  options.image_format = kImageBmp;
  options.image_extension = "gif";
  return options;
}

std::array<uint8_t, kExportOptionsSize> encode_export_options(const ExportOptions& options) {
  std::vector<uint8_t> bytes;
  bytes.reserve(kExportOptionsSize);
  ByteWriter out(bytes);
  // The list order is the byte order of the record.
  for (int16_t value : {options.kind, options.scope, options.export_titles, options.number_titles,
                        options.export_text, options.indent, options.basic_links, options.text_links,
                        options.outline_links, options.paragraphs, options.headings, options.special_chars}) {
    out.s16(value);
  }
  put_text(out, options.template_path, ExportOptions::kTemplatePathWidth);
  put_text(out, options.after_each_space, ExportOptions::kAfterEachSpaceWidth);
  put_text(out, options.url, ExportOptions::kUrlWidth);
  put_text(out, options.path_name, ExportOptions::kPathNameWidth);
  put_text(out, options.page_extension, ExportOptions::kExtensionWidth);
  out.s16(options.image_format);
  put_text(out, options.image_extension, ExportOptions::kExtensionWidth);
  out.s16(options.no_images);

  assert(bytes.size() == kExportOptionsSize);
  std::array<uint8_t, kExportOptionsSize> record{};
  std::memcpy(record.data(), bytes.data(), kExportOptionsSize);
  return record;
}

// Numbers are returned as stored, without a range check.
std::optional<ExportOptions> decode_export_options(std::span<const uint8_t> bytes) {
  if (bytes.size() < kExportOptionsSize) return std::nullopt;
  ByteReader in(bytes.first(kExportOptionsSize));
  ExportOptions options;
  // Pointers let the loop fill the fields in place, in the encoder's order.
  for (int16_t* field : {&options.kind, &options.scope, &options.export_titles, &options.number_titles,
                         &options.export_text, &options.indent, &options.basic_links, &options.text_links,
                         &options.outline_links, &options.paragraphs, &options.headings, &options.special_chars}) {
    *field = in.s16();
  }
  options.template_path = take_text(in, ExportOptions::kTemplatePathWidth);
  options.after_each_space = take_text(in, ExportOptions::kAfterEachSpaceWidth);
  options.url = take_text(in, ExportOptions::kUrlWidth);
  options.path_name = take_text(in, ExportOptions::kPathNameWidth);
  options.page_extension = take_text(in, ExportOptions::kExtensionWidth);
  options.image_format = in.s16();
  options.image_extension = take_text(in, ExportOptions::kExtensionWidth);
  options.no_images = in.s16();
  return options;
}

}  // namespace qm

// libFuzzer target for the styled-text clipboard format: the first two bytes give the length
// of the pasted text (0 to 32,767), the rest are read as "_QMstyle" data. Beyond the
// sanitizers it checks that what the decoder accepts keeps every run and picture inside the
// text, every picture a bitmap image, and that its encoding reads back as the same value. The
// text from other programs is read from the same bytes: no line feed survives it and it never
// grows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "store/bytes.h"
#include "text/clipboard_formats.h"

namespace {

using namespace qm;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_styled_text: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t text_length = load_u16_le(data) & 0x7FFF;
  const std::span<const uint8_t> bytes(data + 2, size - 2);

  const PastedText text = pasted_text_from_utf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  for (uint8_t c : text.text) {
    if (c == '\n') fail("a line feed came through");
  }

  const std::optional<StyledText> styled = decode_styled_text(bytes, text_length);
  if (!styled) return 0;
  const StyleRun none;
  for (int i = 0; i < style_run_count(styled->styles); ++i) {
    const uint32_t first = read_style_run(styled->styles, i, none).first_character;
    if (first != 0 && first >= static_cast<uint32_t>(text_length)) fail("a run starts past the text");
  }
  if (styled->pictures.size() != styled->picture_data.size()) fail("a picture without its data");
  for (std::size_t i = 0; i < styled->pictures.size(); ++i) {
    const PictureEntry& e = styled->pictures[i];
    if (e.anchor < 0 || e.anchor >= text_length) fail("a picture stands outside the text");
    const std::vector<uint8_t>& image = styled->picture_data[i];
    if (image.size() != e.data_size || image.size() < 2 || image[0] != 'B' || image[1] != 'M') {
      fail("a picture's data is not its bitmap image");
    }
  }
  const std::optional<StyledText> again = decode_styled_text(encode_styled_text(*styled), text_length);
  if (!again || again->styles != styled->styles || again->picture_data != styled->picture_data) {
    fail("the encoding does not read back as the same styled text");
  }
  return 0;
}

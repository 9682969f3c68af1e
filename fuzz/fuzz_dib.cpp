// libFuzzer target for pasted device-independent bitmaps: any bytes are read as a packed
// bitmap and given a file header. Beyond the sanitizers it checks that a file made from them
// says its own size, that its bits start inside it, and that its headers read as a bitmap.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "store/bytes.h"
#include "text/bitmap.h"
#include "text/clipboard_formats.h"

namespace {

using namespace qm;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_dib: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<std::vector<uint8_t>> file = bitmap_file_from_dib(std::span<const uint8_t>(data, size));
  if (!file) return 0;
  if (file->size() != size + 14 || load_u32_le(file->data() + 2) != file->size()) fail("the file's size is wrong");
  if (load_u32_le(file->data() + 10) > file->size()) fail("the bits start past the file");
  if (!read_bitmap_info(*file)) fail("the headers do not read");
  (void)decode_bitmap(*file);
  return 0;
}

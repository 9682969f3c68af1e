// libFuzzer target for the clipboard formats of copied writing spaces: the first four bytes
// (little-endian) give the size of the "_WritingSpace" part, the rest after it is the picture
// data format. Whatever the decoder accepts is pasted into a new document, twice (after the
// first copy and inside the root), and the document is then copied again. Beyond the
// sanitizers it checks that the store keeps its invariants, that every pasted space sits in
// the tree under the top space, and that every link made has both ends in the document.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/console_services.h"
#include "store/bytes.h"
#include "store/document.h"
#include "text/clipboard_formats.h"

namespace {

using namespace qm;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_writing_spaces: %s\n", what.c_str());
  std::abort();
}

void check_paste(const Document& document, const SpacesPasted& pasted, std::size_t copied) {
  const SpaceStore& spaces = document.spaces;
  const std::string broken = spaces.check_invariants();
  if (!broken.empty()) fail("the store is broken: " + broken);
  if (pasted.top < 0) return;
  for (int16_t i = pasted.top; i < spaces.count() && i < pasted.top + static_cast<int>(copied); ++i) {
    if (!spaces.is_within(i, pasted.top)) fail("a pasted space is not under the top space");
  }
  for (int16_t i = 0; i < document.links.count(); ++i) {
    LinkRecord record;
    if (document.links.read(i, &record, nullptr, nullptr) != LinkReadStatus::Done) fail("a made link does not read");
    if (spaces.index_of(record.source()) < 0 || spaces.index_of(record.destination()) < 0) {
      fail("a link has an end outside the document");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::size_t spaces_size = std::min<std::size_t>(load_u32_le(data), size - 4);
  const std::span<const uint8_t> spaces(data + 4, spaces_size);
  const std::span<const uint8_t> pictures(data + 4 + spaces_size, size - 4 - spaces_size);
  const std::optional<CopiedSpaces> copied = decode_writing_spaces(spaces, pictures);
  if (!copied) return 0;

  ConsoleServices services(nullptr, false, 1);
  services.set_fixed_now(3900000000u);
  Preferences preferences;
  Document document(services, preferences);
  document.make_new();
  const SpacesPasted first = paste_spaces(document, *copied, -1, document.spaces.root_index());
  check_paste(document, first, copied->spaces.size());
  if (first.top >= 0) {
    const SpacesPasted second = paste_spaces(document, *copied, first.top, -1);
    check_paste(document, second, copied->spaces.size());
    const std::optional<CopiedSpaces> again = copy_spaces(document, first.top);
    if (!again || !decode_writing_spaces(encode_writing_spaces(*again), encode_space_pictures(*again))) {
      fail("a pasted subtree does not copy and read again");
    }
  }
  return 0;
}

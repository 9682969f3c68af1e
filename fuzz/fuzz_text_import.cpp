// libFuzzer target for the text import: any bytes are taken as the file a user imports. The
// text test looks at them, they become display-set text, and the text is cut and split into
// writing spaces of a new document under four sets of cutting rules: one writing space;
// paragraphs; a typed delimiter with a title delimiter, the delimiter kept; and sizes and a
// delimiter taken from the input's last bytes.
//
// What a run checks beyond the sanitizers:
//  - the text test looks at no more than 1000 bytes and counts no more letters than it saw;
//  - every piece lies inside the text, after the one before it, with a title of at most 25
//    characters and a text of at most 32,767;
//  - the split makes the space that holds the text and one space a piece, and the tree keeps
//    its invariants.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "export/text_import.h"
#include "platform/console_services.h"
#include "store/document.h"

namespace {

using namespace qm;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_text_import: %s\n", what.c_str());
  std::abort();
}

constexpr std::size_t kLookedAt = 1000;
constexpr std::size_t kLongestText = 32767;

void check_text_test(std::string_view bytes) {
  const TextTest test = text_test(bytes);
  if (static_cast<std::size_t>(test.looked_at) != std::min(bytes.size(), kLookedAt)) fail("the text test looked at other bytes");
  if (test.letters < 0 || test.letters > test.looked_at || test.longest_run > test.letters) {
    fail("the text test counts more letters than it saw");
  }
}

void check_pieces(std::string_view text, const ExplodeSettings& settings) {
  const std::vector<Piece> pieces = cut_pieces(text, settings);
  int32_t after = 0;
  for (const Piece& piece : pieces) {
    if (piece.start < after || piece.end < piece.start || static_cast<std::size_t>(piece.end) > text.size()) {
      fail("a piece lies outside the text or before the one ahead of it: " + std::to_string(piece.start) + " to " +
           std::to_string(piece.end));
    }
    if (piece.title.size() > kPieceTitleLength) fail("a piece's title is too long: " + piece.title);
    if (piece.text.size() > kLongestText) fail("a piece holds more than a writing space can");
    after = piece.end;
  }
}

void check_split(const ImportedText& imported, const ExplodeSettings& settings) {
  ConsoleServices services(nullptr, false, 1);
  Preferences preferences;
  Document document(services, preferences);
  document.make_new();
  SplitSource source;
  source.name = "fuzzed.txt";
  source.text = imported.text;
  const int16_t made = split_text(document, 0, source, settings);
  const std::string problems = document.spaces.check_invariants();
  if (!problems.empty()) fail("the tree is broken after the split: " + problems);
  if (made < 0) return;
  const bool whole = !settings.several && source.text.size() <= static_cast<std::size_t>(kMaxPieceSize);
  const int expected_children = whole ? 0 : static_cast<int>(cut_pieces(source.text, settings).size());
  if (document.spaces.count() < kMaxRecords && document.spaces.node_at(made).child_count != expected_children) {
    fail("the split made " + std::to_string(document.spaces.node_at(made).child_count) + " spaces for " +
         std::to_string(expected_children) + " pieces");
  }
  for (int16_t i = 0; i < document.spaces.count(); ++i) {
    if (static_cast<std::size_t>(document.spaces.record_at(i).text_length) > kLongestText) {
      fail("a writing space holds more than it can");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_text_test(bytes);
  const ImportedText imported = imported_display_text(bytes);
  if (imported.unmapped < 0 || static_cast<std::size_t>(imported.unmapped) > imported.text.size()) {
    fail("more characters counted as unmapped than the text holds");
  }

  ExplodeSettings one;
  one.name = "Imported";
  ExplodeSettings paragraphs = one;
  paragraphs.several = true;
  paragraphs.delimiter = "\r";
  ExplodeSettings chapters = paragraphs;
  chapters.delimiter = "CHAPTER";
  chapters.title_delimiter = "\r";
  chapters.delete_delimiter = false;
  // The last bytes choose, so that the start of a seed stays the text it was.
  ExplodeSettings chosen = paragraphs;
  if (size >= 4) {
    chosen.minimum = 1 + data[size - 1] * 97;
    chosen.maximum = chosen.minimum + data[size - 2] * 131;
    chosen.delimiter = std::string(bytes.substr(size - 4, data[size - 3] % 3));
    chosen.title_delimiter = data[size - 3] & 4 ? "." : "";
    chosen.delete_delimiter = (data[size - 3] & 8) != 0;
  }
  for (const ExplodeSettings* settings : {&one, &paragraphs, &chapters, &chosen}) {
    check_pieces(imported.text, *settings);
    check_split(imported, *settings);
  }
  return 0;
}

// libFuzzer target for the document reader: any bytes are loaded as a document file, in
// memory, into a document prepared as the open command prepares one. The loaded document is
// then used the way the program uses one (every text shown, every link and keyword read, the
// tree walked, the document saved and the saved file loaded again), so that a damaged file
// that leaves the store in a state later code cannot survive is found here.
//
// What a run checks beyond the sanitizers:
//  - the tree has no cycle and no space is in two child lists, so every walk ends, and the
//    store's own invariants hold (but for unique identities, which a file need not give);
//  - every window to reopen names a space of the document;
//  - loading the same bytes with the texts kept where they are gives the document the copying
//    load gives (the same file when saved);
//  - the file the writer makes from a loaded document is accepted by the reader, and saving
//    that second load gives the same bytes again (when the spaces' identities are unique:
//    with two spaces of one identity, the structure records cannot say which one is meant).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "files/document_reader.h"
#include "files/document_writer.h"
#include "files/options_file.h"
#include "platform/console_services.h"
#include "store/document.h"
#include "store/text_storage.h"

namespace {

using namespace qm;

constexpr uint32_t kFuzzTime = 3900000000u;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_document_reader: %s\n", what.c_str());
  std::abort();
}

// A document as the open command leaves it before the load: cleared, a fresh pool, the
// preferences and options at their defaults, the file's name known.
class Fixture {
 public:
  Fixture() : services(nullptr, false, 1), document(services, preferences) {
    services.set_fixed_now(kFuzzTime);
    document.clear();
    document.pool.destroy();
    document.pool.make(kDocumentPoolBytes);
    read_preferences_text(std::nullopt, document.options, preferences, document.html_export, document.text_export);
    read_options_text("fuzz", std::nullopt, document.options, preferences, document.html_export, {});
    document.path = "fuzz.qmw";
  }

  ConsoleServices services;
  Preferences preferences;
  Document document;
};

void check_tree(const SpaceStore& spaces) {
  const int16_t count = spaces.count();
  std::vector<int16_t> listed_under(static_cast<std::size_t>(count), -1);
  for (int16_t parent = 0; parent < count; ++parent) {
    int steps = 0;
    for (int16_t child = spaces.node_at(parent).first_child; child != -1;
         child = spaces.node_at(child).next_sibling) {
      if (!spaces.valid(child)) fail("a child list names no space: " + std::to_string(child));
      if (++steps > count) fail("the child list of space " + std::to_string(parent) + " never ends");
      if (listed_under[child] != -1) fail("space " + std::to_string(child) + " is in two child lists");
      listed_under[child] = parent;
    }
  }
  for (int16_t index = 0; index < count; ++index) {
    int16_t at = index;
    for (int steps = 0;; ++steps) {
      if (steps > count) fail("the parents above space " + std::to_string(index) + " form a cycle");
      const int16_t parent = spaces.node_at(at).parent;
      if (parent == -1 || parent == at) break;
      if (!spaces.valid(parent)) fail("space " + std::to_string(at) + " has no such parent " + std::to_string(parent));
      at = parent;
    }
  }
}

// Counted without the identity index, which is one of the things checked.
bool identities_unique(const SpaceStore& spaces) {
  std::set<std::tuple<uint32_t, uint8_t, std::string_view>> seen;
  for (int16_t index = 0; index < spaces.count(); ++index) {
    const WritingSpace& record = spaces.record_at(index);
    if (!seen.emplace(record.id, record.creator.length(), record.creator.view()).second) return false;
  }
  return true;
}

// The store's own invariants (child counts, sibling mirrors, the sorted identity index), but
// for the one about identities when the file gave two spaces the same one.
void check_store(const SpaceStore& spaces) {
  constexpr std::string_view kSharedIdentity = "two spaces share an identity, or one cannot be found\n";
  std::string problems = spaces.check_invariants();
  if (!identities_unique(spaces)) {
    for (std::size_t at; (at = problems.find(kSharedIdentity)) != std::string::npos;) {
      problems.erase(at, kSharedIdentity.size());
    }
  }
  if (!problems.empty()) fail("the loaded store breaks its invariants:\n" + problems);
}

// What the program does with a loaded document: show each text, read each link and keyword.
void use_document(Document& document) {
  const TextDefaults defaults = document.text_defaults();
  for (int16_t index = 0; index < document.spaces.count(); ++index) {
    const WritingSpace& record = document.spaces.record_at(index);
    TextPaneState pane;
    show_in_text_window(document.pool, record, defaults, pane, document.services());
    plain_text(document.pool, record);
    (void)document.spaces.title_of(index);
    (void)document.links.indexes_from(record.identity());
    (void)document.links.indexes_to(record.identity());
  }
  for (int16_t index = 0; index < document.links.count(); ++index) {
    LinkRecord record;
    std::string path;
    std::string guard;
    document.links.read(index, &record, &path, &guard);
  }
  for (int16_t index = 0; index < document.keywords.count(); ++index) {
    (void)document.keywords.assignments(index);
  }
  (void)document.spaces.root_index();
  (void)document.spaces.cover_index();
}

// The records of the reopened windows in file order (the load lists them last first), as the
// workspace would list them to the writer.
std::vector<WindowRecord> window_records(const Document& document, const LoadResult& result) {
  std::vector<WindowRecord> records;
  for (const WindowToOpen& window : result.windows) {
    if (!document.spaces.valid(window.space_index)) {
      fail("a window to reopen names no space: " + std::to_string(window.space_index));
    }
    records.push_back(window.record);
  }
  if (result.active != -1 && (result.active < 0 || static_cast<std::size_t>(result.active) >= result.windows.size())) {
    fail("the window to activate is not among the windows: " + std::to_string(result.active));
  }
  std::reverse(records.begin(), records.end());
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture first;
  const LoadResult loaded = load_document_bytes(first.document, std::span<const uint8_t>(data, size));
  check_tree(first.document.spaces);
  check_store(first.document.spaces);
  const std::vector<WindowRecord> windows = window_records(first.document, loaded);
  use_document(first.document);
  if (!loaded.loaded) return 0;

  std::optional<std::vector<uint8_t>> saved = document_file_bytes(first.document, windows, true);
  if (!saved) fail("the loaded document could not be saved");

  Fixture kept;
  auto own_bytes = std::make_shared<std::vector<uint8_t>>(data, data + size);
  const LoadResult kept_result =
      load_document_in_place(kept.document, {own_bytes->data(), own_bytes->size()}, own_bytes);
  if (!kept_result.loaded) fail("the load that keeps the texts in place refuses a file the copying load reads");
  check_tree(kept.document.spaces);
  check_store(kept.document.spaces);
  std::optional<std::vector<uint8_t>> saved_kept =
      document_file_bytes(kept.document, window_records(kept.document, kept_result), true);
  if (!saved_kept || *saved_kept != *saved) fail("the load that keeps the texts in place gives another document");

  Fixture second;
  const LoadResult reloaded = load_document_bytes(second.document, *saved);
  if (!reloaded.loaded) fail("the file saved from a loaded document is refused");
  check_tree(second.document.spaces);
  check_store(second.document.spaces);
  const std::vector<WindowRecord> windows_again = window_records(second.document, reloaded);
  use_document(second.document);

  if (!identities_unique(first.document.spaces)) return 0;
  std::optional<std::vector<uint8_t>> saved_again = document_file_bytes(second.document, windows_again, true);
  if (!saved_again) fail("the reloaded document could not be saved");
  if (*saved_again != *saved) fail("saving the reloaded document gives other bytes");
  return 0;
}

// The process settings of qmw, and saving for the commands that write a document through the
// real save path.
#include "cli/command_session.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "files/document_writer.h"
#include "files/options_file.h"
#include "store/character_sets.h"
#include "store/large_page_allocator.h"

namespace qm {

namespace {
// Shared by the whole process: set by leave_documents_at_exit and read by each session's
// destructor.
bool leave_at_exit = false;
}

void leave_documents_at_exit() {
#if !defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer the flag stays false, so documents are still freed and do not show up
  // as leaks.
  leave_at_exit = true;
#endif
}

void use_large_heap_pages() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && defined(__GLIBC__)
  constexpr std::size_t kStep = std::size_t{64} << 20;
  // With one arena, threads share the main heap, the one that sbrk measures below.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the most glibc allows: tables up to it come from the heap
  mallopt(M_TOP_PAD, static_cast<int>(kStep));
  // Growth asks for 64 MiB extra, and free memory goes back only above 128 MiB, so the advised
  // range stays in the heap.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kStep));
  // One allocation makes the heap reach a step beyond it; its memory then gets large pages.
  void* first = std::malloc(kLargePage);
  if (first == nullptr) return;
  const auto start = reinterpret_cast<std::uintptr_t>(first);
  const auto heap_end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // Skipped if the block lies above the heap's end, as one mapped on its own would.
  if (heap_end > start) advise_whole_pages(first, heap_end - start, kLargePage, MADV_HUGEPAGE);
  std::free(first);
#endif
}

CommandSession::~CommandSession() {
  // Gives up the document without running its destructor; the system reclaims the memory when the
  // process ends.
  if (leave_at_exit) static_cast<void>(owned_.release());
}

void tool_message(const std::string& text) {
  const std::string line = "qmw: " + terminal_text_from_utf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string display_argument(std::string_view utf8, std::string_view what) {
  int unmapped = 0;
  std::string display = display_text_from_utf8(utf8, &unmapped);
  if (unmapped > 0) {
    std::string message = std::to_string(unmapped);
    message += unmapped == 1 ? " character of " : " characters of ";
    message += what;
    message += unmapped == 1 ? " has no place in the character set; it became \"?\"."
                             : " have no place in the character set; each became \"?\".";
    tool_message(message);
  }
  return display;
}

// An empty path saves to the document's own path. False can also mean that the file was written
// but the report is not complete.
bool save_for_qmw(Document& document, const std::string& path, bool save_as) {
  SaveSettings settings;
  settings.save_as = save_as;
  SaveReport report;
  SaveResult result = save_document(document, path, {}, settings, &report);
  if (result == SaveResult::DamagedLinks) {
    // Damaged links stop the first attempt; a single retry leaves them out.
    settings.leave_out_damaged_links = true;
    result = save_document(document, path, {}, settings, &report);
  }
  const std::string written = path.empty() ? document.path : path;
  if (result != SaveResult::Saved) {
    tool_message("could not write \"" + written + "\"");
    return false;
  }
  if (report.spaces_left_out > 0) {
    tool_message("\"" + written + "\" was written without " + std::to_string(report.spaces_left_out) +
                 (report.spaces_left_out == 1 ? " writing space" : " writing spaces"));
  }
  if (!report.options_written) tool_message("could not write \"" + options_path_for(written) + "\"");
  return report.complete();
}

}  // namespace qm

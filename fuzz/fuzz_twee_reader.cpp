// libFuzzer target for the Twee reader: any bytes are read as Twee, imported into a new
// document and exported to Twee again, with the checks of story_checks.h.
#include <cstdint>
#include <string_view>

#include "export/twee_reader.h"
#include "story_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qm::TweeStory twee;
  qm::read_twee(bytes, "fuzzed.twee", twee);
  qm::fuzz::check_markup(twee);
  qm::fuzz::import_and_export(twee);
  return 0;
}

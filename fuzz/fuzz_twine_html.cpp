// libFuzzer target for the published Twine 2 story reader: any bytes are read as an HTML page,
// imported into a new document and exported to Twee again, with the checks of story_checks.h.
// Beyond them it checks what the reader promises of the passages it makes: StoryData is there
// whenever passages are, and is a JSON object; every passage names the file; no passage text
// but the story's title, data, stylesheet and script ends in a blank; and a text without "&"
// is not changed by the entity decoding.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "export/twine_html.h"
#include "story_checks.h"

namespace {

using namespace qm;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

void check_passages(const TweeStory& story) {
  bool data_seen = false;  // the reader's StoryData comes before any passage of that name
  for (const TweePassage& passage : story.passages) {
    if (passage.where != "fuzzed.html") fuzz::fail("A passage names another file:", passage.where);
    if (passage.name == "StoryData" && !data_seen) {
      data_seen = true;
      const nlohmann::json data = nlohmann::json::parse(passage.text, nullptr, false);
      if (!data.is_object()) fuzz::fail("StoryData is not a JSON object:", passage.text);
    }
    const bool special = passage.name == "StoryTitle" || passage.name == "StoryData" ||
                         passage.name == "Story Stylesheet" || passage.name == "Story JavaScript";
    if (!special && !passage.text.empty() && is_blank(passage.text.back())) {
      fuzz::fail("A passage text ends in a blank:", passage.text);
    }
  }
  if (!data_seen && !story.passages.empty()) fuzz::fail("Passages were read without StoryData:", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TweeStory page;
  read_twine_html(bytes, "fuzzed.html", page);
  check_passages(page);
  fuzz::check_markup(page);
  fuzz::import_and_export(page);

  const std::string decoded = decode_html_entities(bytes);
  if (bytes.find('&') == std::string_view::npos && decoded != bytes) {
    fuzz::fail("A text without references changed in decoding:", decoded);
  }
  return 0;
}

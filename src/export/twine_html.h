// Reading a published Twine 2 story: the HTML page whose <tw-storydata> element holds every
// passage as a <tw-passagedata> element. The element's attributes become the StoryTitle and
// StoryData passages a Twee file would hold, the user stylesheet and script the passages
// tagged "stylesheet" and "script", so the import sees one shape of story whatever the source.
#pragma once

#include <string>
#include <string_view>

#include "export/twee_reader.h"

namespace qm {

// Appends the passages of the first <tw-storydata> element of the page to the story, in
// element order: StoryTitle (from the name attribute, when there is one), StoryData (a JSON
// object of ifid, format, format-version, start, tag-colors and zoom, as far as the page gives
// them), "Story Stylesheet" and "Story JavaScript" (when not empty), then the passages.
// Passage names, tags and texts have their character references decoded; the stylesheet and
// script are raw text, as HTML keeps them. A page without story data, an element that is
// not closed, or a start node no passage has is reported; what could be read is kept.
void read_twine_html(std::string_view bytes, std::string_view file_name, TweeStory& story);

// HTML character references decoded into UTF-8: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;",
// "&nbsp;" and numeric references; any other "&" stands as it is. A numeric reference to no
// character (0, a surrogate, past U+10FFFF) gives U+FFFD.
std::string decode_html_entities(std::string_view text);

}  // namespace qm

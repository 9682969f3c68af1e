// The sound a page change plays: the file named by the space's first sound keyword ("P:bell"
// plays "bell.wav", "P:bell.snd" too, "P:verylongname" plays "verylong.wav"), or the
// program's own "qmwlink.wav" for a space without one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class Document;

inline constexpr std::string_view kDefaultPageSound = "qmwlink.wav";

// The space's sound file as a path relative to the document's folder, in UTF-8, with "\"
// taken as a folder separator; the default sound when the space has no sound keyword or the
// index is no space's. Nothing, so that the page is silent, when the keyword names no file or
// one outside the document's folder (an absolute path or one that climbs out with "..").
std::optional<std::string> page_sound_name(const Document& document, int16_t space);

}  // namespace qm

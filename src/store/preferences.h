// The user's settings that hold for every document: the creator name stamped on new writing
// spaces and links, how link following uses windows, what new documents show, animation, and
// the default colour set that every document's colours start from.
#pragma once

#include <string_view>

#include "store/counted_string.h"
#include "store/document_options.h"

namespace qm {

// The preferences file, looked up in the current directory.
inline constexpr std::string_view kPreferencesFileName = "qmw.ini";

struct Preferences {
  Creator creator = Creator::from("SYSTEM");  // at most 7 characters
  bool remember_windows = true;  // text windows take each space's stored window rectangle
  bool keep_open = true;         // following a link keeps the old text window open
  bool prefer_status = true;     // default of the document option SHOW_STATUS
  bool prefer_textbar = true;    // default of the document option SHOW_TEXTBAR
  bool animation = true;
  ColourSet colours = ColourSet::defaults();

  // Sets the creator name, keeping its first 7 characters.
  void set_creator(std::string_view name) { creator.set(name); }

  bool operator==(const Preferences&) const = default;
};

}  // namespace qm

// Guard fields: the small conditions that decide whether a link may be followed. A guard is
// read from the left in terms joined by "&" and "|" without precedence, so A & B | C means
// A & (B | C); a term tests the reader's response, a visited title, chance or nothing.
#pragma once

#include <string_view>

#include "navigation/history.h"
#include "platform/services.h"

namespace qm {

// The display character that makes a guard reset the history when its link is taken (the
// stored character 0xA5); a term beginning with it is true.
inline constexpr char kHistoryResetMark = '\xB4';

// Evaluates a guard in the display character set with a response in the display set (a
// clicked word, a typed response, "*" or empty). Quoted titles are looked up in the history;
// "?(N)" draws one number from services' random source each time it is evaluated.
bool evaluate_display_guard(std::string_view display_guard, std::string_view response, const History& history,
                            Services& services);

// The same for a guard as the link table holds it (stored character set): the guard alone is
// translated to the display set, once; the response is not translated.
bool evaluate_guard(std::string_view stored_guard, std::string_view response, const History& history,
                    Services& services);

}  // namespace qm

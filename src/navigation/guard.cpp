// Guard evaluation. Each step splits off the first term at the first "&" or "|", so the
// rest of the guard is one operand whatever operators it holds; the loop below is that
// right-nested reading with the short cuts "&" false and "|" true.
#include "navigation/guard.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "store/character_sets.h"

namespace qm {

namespace {

constexpr char kNoBreakSpace = '\xA0';

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The number after "?(": leading spaces and a sign, then digits up to the first non-digit,
// as the run-time library reads an integer; saturated instead of overflowing.
int64_t read_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
  }
  return negative ? -value : value;
}

bool same_response(std::string_view term, std::string_view response) {
  if (term.size() != response.size()) return false;
  for (std::size_t i = 0; i < term.size(); ++i) {
    char a = term[i] == kNoBreakSpace ? ' ' : term[i];
    char b = response[i] == kNoBreakSpace ? ' ' : response[i];
    if (a != b) return false;
  }
  return true;
}

bool term_value(std::string_view term, std::string_view response, const History& history, Services& services) {
  if (term.empty()) return true;
  if (term.front() == '"') {
    std::string_view name = term.substr(1);
    name = name.substr(0, name.find('"'));
    return !name.empty() && history.visited_title(name);
  }
  if (term.front() == '?') {
    if (term.size() < 2 || term[1] != '(') return false;
    const int64_t n = std::max<int64_t>(read_number(term.substr(2)), 2);
    const int64_t r = services.random();
    return r * n / 32767 == 0;
  }
  if (term.front() == kHistoryResetMark) return true;
  if (response == "*") return true;
  if (term == "Textlink") return true;
  return same_response(term, response);
}

}  // namespace

bool evaluate_display_guard(std::string_view guard, std::string_view response, const History& history,
                            Services& services) {
  for (;;) {
    const std::size_t at = guard.find_first_of("&|");
    const char op = at == std::string_view::npos ? '\0' : guard[at];
    std::string_view term = trim_spaces(guard.substr(0, at));
    bool negated = false;
    if (!term.empty() && term.front() == '~') {
      negated = true;
      term.remove_prefix(1);
    }
    const bool value = term_value(term, response, history, services) != negated;
    if (op == '\0') return value;
    if (op == '&' && !value) return false;
    if (op == '|' && value) return true;
    guard = trim_spaces(guard.substr(at + 1));
  }
}

bool evaluate_guard(std::string_view stored_guard, std::string_view response, const History& history,
                    Services& services) {
  return evaluate_display_guard(CharacterSets::standard().to_display(stored_guard), response, history, services);
}

}  // namespace qm

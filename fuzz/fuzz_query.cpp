// libFuzzer target for the find query language: the first byte chooses whether case is
// ignored, the bytes up to the first zero byte are the query and the rest is the text. Beyond
// the sanitizers: the query read once into its tokens gives the value and hit position of a
// plain reading of the query straight from its characters (groups by counting brackets, terms
// by a plain scan), for every query nested shallowly enough for that reading's recursion.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "navigation/query.h"

namespace {

using namespace qm;

bool is_operator(char c) { return c == '|' || c == '&' || c == '~' || c == '('; }

// The query read as the find dialog describes it, left to right over its characters.
QueryResult plain_reading(std::string_view text, std::string_view query) {
  bool result = false;
  bool negated = false;
  int32_t hit = -1;
  std::size_t i = 0;
  while (i < query.size()) {
    const char c = query[i];
    if (c == '&') {
      if (!result) return {false, -1};
      negated = false;
      ++i;
    } else if (c == '|') {
      if (result) return {true, hit};
      negated = false;
      ++i;
    } else if (c == '~') {
      negated = true;
      ++i;
    } else if (c == '(') {
      std::size_t close = i + 1;
      for (int depth = 1; close < query.size(); ++close) {
        if (query[close] == '(') ++depth;
        if (query[close] == ')' && --depth == 0) break;
      }
      const QueryResult inner = plain_reading(text, query.substr(i + 1, close - i - 1));
      if (inner.hit >= 0) hit = inner.hit;
      result = inner.value != negated;
      negated = false;
      i = close < query.size() ? close + 1 : query.size();
    } else {
      std::size_t end = i;
      while (end < query.size() && !is_operator(query[end])) ++end;
      const std::string_view term = query.substr(i, std::min<std::size_t>(end - i, kMaxTermLength));
      const std::size_t at = text.find(term);
      if (at != std::string_view::npos) hit = static_cast<int32_t>(at);
      result = (at != std::string_view::npos) != negated;
      negated = false;
      i = end;
    }
  }
  return {result, result ? hit : -1};
}

std::size_t deepest_group(std::string_view query) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  for (const char c : query) {
    if (c == '(') deepest = std::max(deepest, ++depth);
    if (c == ')' && depth > 0) --depth;
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool ignore_case = (data[0] & 1) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t zero = rest.find('\0');
  std::string query(rest.substr(0, zero));
  const std::string_view given_text = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
  if (ignore_case) query = display_upper(query);

  const Query read(query, ignore_case ? display_upper_map() : identity_map());
  const QueryResult result = read.evaluate(given_text);
  const std::string dumped = read.dump();
  if (Query(query, identity_map()).dump() != dumped) {
    std::fprintf(stderr, "fuzz_query: the same query was read two ways\n");
    std::abort();
  }
  if (deepest_group(query) <= 1000) {
    const std::string text = ignore_case ? display_upper(given_text) : std::string(given_text);
    const QueryResult expected = plain_reading(text, query);
    if (result != expected) {
      std::fprintf(stderr, "fuzz_query: the query gave {%d, %d}, its plain reading {%d, %d}\n", result.value,
                   result.hit, expected.value, expected.hit);
      std::abort();
    }
  }
  return 0;
}

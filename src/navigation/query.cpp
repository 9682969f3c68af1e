// The find query: read once into one flat token list (a group's token says where it ends),
// evaluated left to right over each text with an explicit stack of open groups, so that no
// nesting depth can exhaust the call stack. Term search is Horspool's: after each alignment
// the term moves by the skip value of the text byte under its last byte, which never passes
// over an occurrence.
#include "navigation/query.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>
#include <utility>

#include "store/character_sets.h"

namespace qm {

namespace {

bool is_operator(char c) { return c == '|' || c == '&' || c == '~' || c == '('; }

ByteMap make_map(uint8_t (*f)(uint8_t)) {
  ByteMap map{};
  for (int c = 0; c < 256; ++c) map[c] = f(static_cast<uint8_t>(c));
  return map;
}

uint8_t identity_char(uint8_t c) { return c; }
uint8_t stored_to_display_char(uint8_t c) { return CharacterSets::standard().to_display(c); }
uint8_t stored_to_display_upper_char(uint8_t c) { return display_upper_char(stored_to_display_char(c)); }

// The inverse of a one-to-one map, or false when two bytes map to one.
bool invert(const ByteMap& map, ByteMap& inverse) {
  std::array<bool, 256> seen{};
  for (int c = 0; c < 256; ++c) {
    if (seen[map[c]]) return false;
    seen[map[c]] = true;
    inverse[map[c]] = static_cast<uint8_t>(c);
  }
  return true;
}

}  // namespace

const ByteMap& identity_map() {
  static const ByteMap map = make_map(identity_char);
  return map;
}

const ByteMap& stored_to_display_map() {
  static const ByteMap map = make_map(stored_to_display_char);
  return map;
}

const ByteMap& stored_to_display_upper_map() {
  static const ByteMap map = make_map(stored_to_display_upper_char);
  return map;
}

TermSearch::TermSearch(std::string_view term, const ByteMap& map) : term_(term.substr(0, kMaxTermLength)), map_(&map) {
  ByteMap inverse{};
  if (invert(map, inverse)) {
    // Every text byte stands for exactly one compared byte: search for the term's preimage.
    raw_ = true;
    for (char& c : term_) c = static_cast<char>(inverse[static_cast<uint8_t>(c)]);
  }
  const std::size_t m = term_.size();
  // Skip values by compared byte: the term's length, or for a byte of the term (but its last)
  // the distance from its last place to the term's end.
  std::array<uint8_t, 256> by_compared{};
  by_compared.fill(static_cast<uint8_t>(m));
  for (std::size_t i = 0; i + 1 < m; ++i) {
    by_compared[static_cast<uint8_t>(term_[i])] = static_cast<uint8_t>(m - 1 - i);
  }
  for (int b = 0; b < 256; ++b) skip_[b] = raw_ ? by_compared[b] : by_compared[map[b]];
  if (m >= 2) {
    auto standing_for = [&](uint8_t compared, std::array<uint8_t, 4>& bytes) {
      if (raw_) {
        bytes[0] = compared;
        return 1;
      }
      int count = 0;
      for (int b = 0; b < 256; ++b) {
        if (map[b] != compared) continue;
        if (count == 4) return 0;
        bytes[count++] = static_cast<uint8_t>(b);
      }
      return count;
    };
    first_count_ = standing_for(static_cast<uint8_t>(term_[0]), first_bytes_);
    last_count_ = standing_for(static_cast<uint8_t>(term_[m - 1]), last_bytes_);
  }
}

int32_t TermSearch::find(std::span<const uint8_t> text) const {
  const std::size_t m = term_.size();
  const std::size_t n = text.size();
  if (m == 0) return 0;
  if (m > n) return -1;
  const uint8_t* t = text.data();
  const auto* p = reinterpret_cast<const uint8_t*>(term_.data());
  const uint8_t last = p[m - 1];
  const std::size_t end = n - m;
  std::size_t pos = 0;
  if (raw_ && m == 1) {
    const void* at = std::memchr(t, last, n);
    return at ? static_cast<int32_t>(static_cast<const uint8_t*>(at) - t) : -1;
  }
  const ByteMap& map = *map_;
  // The term's inner bytes at a place whose first and last bytes already match.
  auto inner_matches = [&](std::size_t at) {
    if (raw_) return std::memcmp(t + at + 1, p + 1, m - 2) == 0;
    for (std::size_t k = 1; k + 1 < m; ++k) {
      if (map[t[at + k]] != p[k]) return false;
    }
    return true;
  };
#if defined(__SSE2__)
  // Sixteen places at a time: only places whose first and last bytes stand for the term's
  // are candidates, tried from the left.
  if (first_count_ > 0 && last_count_ > 0) {
    auto matching = [](const __m128i bytes, const std::array<uint8_t, 4>& wanted, int count) {
      __m128i any = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(wanted[0])));
      for (int i = 1; i < count; ++i) {
        any = _mm_or_si128(any, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(wanted[i]))));
      }
      return any;
    };
    while (pos + 16 <= end + 1) {
      const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + pos));
      const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + pos + m - 1));
      unsigned candidates = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(matching(starts, first_bytes_, first_count_), matching(ends, last_bytes_, last_count_))));
      while (candidates != 0) {
        const std::size_t at = pos + static_cast<std::size_t>(std::countr_zero(candidates));
        if (inner_matches(at)) return static_cast<int32_t>(at);
        candidates &= candidates - 1;
      }
      pos += 16;
    }
  }
#endif
  if (raw_) {
    while (pos <= end) {
      const uint8_t c = t[pos + m - 1];
      if (c == last && std::memcmp(t + pos, p, m - 1) == 0) return static_cast<int32_t>(pos);
      pos += skip_[c];
    }
    return -1;
  }
  while (pos <= end) {
    const uint8_t c = t[pos + m - 1];
    if (map[c] == last) {
      std::size_t k = 0;
      while (k + 1 < m && map[t[pos + k]] == p[k]) ++k;
      if (k + 1 == m) return static_cast<int32_t>(pos);
    }
    pos += skip_[c];
  }
  return -1;
}

struct Query::Token {
  enum class Kind { And, Or, Not, Group, Term };
  Kind kind = Kind::Term;
  std::size_t group_end = 0;  // of a group: the index of the first token after its own
  std::string term;           // the text of a term, as read
  std::unique_ptr<TermSearch> search;
};

void Query::parse(std::string_view query, const ByteMap& map, std::vector<Token>& out) {
  // The groups still open, innermost last; a ")" closes the innermost, and the end of the
  // query closes them all. Inside a group a term stops at ")"; outside every group ")" is
  // an ordinary character of its term.
  std::vector<std::size_t> open;
  std::size_t pos = 0;
  const std::size_t n = query.size();
  while (pos < n) {
    const char c = query[pos];
    if (c == ')' && !open.empty()) {
      out[open.back()].group_end = out.size();
      open.pop_back();
      ++pos;
      continue;
    }
    Token token;
    if (c == '&' || c == '|' || c == '~') {
      token.kind = c == '&' ? Token::Kind::And : c == '|' ? Token::Kind::Or : Token::Kind::Not;
      ++pos;
    } else if (c == '(') {
      token.kind = Token::Kind::Group;
      open.push_back(out.size());
      ++pos;
    } else {
      std::size_t end = pos;
      while (end < n && !is_operator(query[end]) && (open.empty() || query[end] != ')')) ++end;
      token.kind = Token::Kind::Term;
      token.term = std::string(query.substr(pos, std::min(end - pos, kMaxTermLength)));
      token.search = std::make_unique<TermSearch>(token.term, map);
      pos = end;
    }
    out.push_back(std::move(token));
  }
  for (const std::size_t group : open) out[group].group_end = out.size();
}

QueryMatch Query::run(const std::vector<Token>& tokens, std::span<const uint8_t> text) {
  // One level per group being evaluated; the outer levels wait on `outer`, which stays empty
  // (and unallocated) for a query without groups.
  struct Level {
    bool result = false;
    bool negated = false;
    int32_t hit = -1;
    int32_t length = 0;  // of the term found at hit
    std::size_t end = 0;  // the token after the level's last
  };
  Level level{false, false, -1, 0, tokens.size()};
  std::vector<Level> outer;
  std::size_t i = 0;
  while (true) {
    if (i >= level.end) {
      const std::size_t after = level.end;
      const bool value = level.result;
      const int32_t hit = value ? level.hit : -1;
      const int32_t length = hit >= 0 ? level.length : 0;
      if (outer.empty()) return {value, hit, length};
      level = outer.back();
      outer.pop_back();
      if (hit >= 0) {
        level.hit = hit;
        level.length = length;
      }
      level.result = value != level.negated;
      level.negated = false;
      i = after;
      continue;
    }
    const Token& token = tokens[i];
    switch (token.kind) {
      case Token::Kind::And:
        if (!level.result) {
          i = level.end;  // the level ends with false
          continue;
        }
        level.negated = false;
        break;
      case Token::Kind::Or:
        if (level.result) {
          i = level.end;  // the level ends with true
          continue;
        }
        level.negated = false;
        break;
      case Token::Kind::Not:
        level.negated = true;
        break;
      case Token::Kind::Group:
        outer.push_back(level);
        level = Level{false, false, -1, 0, token.group_end};
        break;
      case Token::Kind::Term: {
        const int32_t at = token.search->find(text);
        if (at >= 0) {
          level.hit = at;
          level.length = static_cast<int32_t>(token.search->length());
        }
        level.result = (at >= 0) != level.negated;
        level.negated = false;
        break;
      }
    }
    ++i;
  }
}

void Query::dump_tokens(const std::vector<Token>& tokens, std::string& out) {
  std::vector<std::size_t> ends;  // of the groups open at this token, innermost last
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    while (!ends.empty() && ends.back() == i) {
      out += ')';
      ends.pop_back();
    }
    const Token& token = tokens[i];
    switch (token.kind) {
      case Token::Kind::And: out += '&'; break;
      case Token::Kind::Or: out += '|'; break;
      case Token::Kind::Not: out += '~'; break;
      case Token::Kind::Group:
        out += '(';
        ends.push_back(token.group_end);
        break;
      case Token::Kind::Term:
        out += '[';
        out += token.term;
        out += ']';
        break;
    }
  }
  out.append(ends.size(), ')');
}

Query::Query(std::string_view query, const ByteMap& map) : length_(query.size()) { parse(query, map, tokens_); }
Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&&) noexcept = default;
Query::~Query() = default;

QueryResult Query::evaluate(std::span<const uint8_t> text) const {
  const QueryMatch found = run(tokens_, text);
  return {found.value, found.hit};
}

QueryResult Query::evaluate(std::string_view text) const {
  return evaluate(std::span<const uint8_t>{reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

std::string Query::dump() const {
  std::string out;
  dump_tokens(tokens_, out);
  return out;
}

QueryResult evaluate_query(std::string_view text, std::string_view query) { return Query(query).evaluate(text); }

}  // namespace qm

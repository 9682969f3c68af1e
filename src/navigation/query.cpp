// The find query: read once into a token list (groups nested), evaluated left to right over
// each text. Term search is Horspool's: after each alignment the term moves by the skip value
// of the text byte under its last byte, which never passes over an occurrence.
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
  std::vector<Token> group;  // the tokens of a group
  std::string term;          // the text of a term, as read
  std::unique_ptr<TermSearch> search;
};

void Query::parse(std::string_view query, const ByteMap& map, std::vector<Token>& out) {
  std::size_t pos = 0;
  const std::size_t n = query.size();
  while (pos < n) {
    const char c = query[pos];
    Token token;
    if (c == '&' || c == '|' || c == '~') {
      token.kind = c == '&' ? Token::Kind::And : c == '|' ? Token::Kind::Or : Token::Kind::Not;
      ++pos;
    } else if (c == '(') {
      // The group ends before its matching ")", or at the end of the query when unmatched.
      std::size_t close = pos + 1;
      int depth = 1;
      for (; close < n; ++close) {
        if (query[close] == '(') ++depth;
        if (query[close] == ')' && --depth == 0) break;
      }
      token.kind = Token::Kind::Group;
      parse(query.substr(pos + 1, close - pos - 1), map, token.group);
      pos = close < n ? close + 1 : n;
    } else {
      std::size_t end = pos;
      while (end < n && !is_operator(query[end])) ++end;
      token.kind = Token::Kind::Term;
      token.term = std::string(query.substr(pos, std::min(end - pos, kMaxTermLength)));
      token.search = std::make_unique<TermSearch>(token.term, map);
      pos = end;
    }
    out.push_back(std::move(token));
  }
}

QueryResult Query::run(const std::vector<Token>& tokens, std::span<const uint8_t> text) {
  bool result = false;
  bool negated = false;
  int32_t hit = -1;
  for (const Token& token : tokens) {
    switch (token.kind) {
      case Token::Kind::And:
        if (!result) return {false, -1};
        negated = false;
        break;
      case Token::Kind::Or:
        if (result) return {true, hit};
        negated = false;
        break;
      case Token::Kind::Not:
        negated = true;
        break;
      case Token::Kind::Group: {
        const QueryResult inner = run(token.group, text);
        if (inner.hit >= 0) hit = inner.hit;
        result = inner.value != negated;
        negated = false;
        break;
      }
      case Token::Kind::Term: {
        const int32_t at = token.search->find(text);
        if (at >= 0) hit = at;
        result = (at >= 0) != negated;
        negated = false;
        break;
      }
    }
  }
  return {result, result ? hit : -1};
}

void Query::dump_tokens(const std::vector<Token>& tokens, std::string& out) {
  for (const Token& token : tokens) {
    switch (token.kind) {
      case Token::Kind::And: out += '&'; break;
      case Token::Kind::Or: out += '|'; break;
      case Token::Kind::Not: out += '~'; break;
      case Token::Kind::Group:
        out += '(';
        dump_tokens(token.group, out);
        out += ')';
        break;
      case Token::Kind::Term:
        out += '[';
        out += token.term;
        out += ']';
        break;
    }
  }
}

Query::Query(std::string_view query, const ByteMap& map) : length_(query.size()) { parse(query, map, tokens_); }
Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&&) noexcept = default;
Query::~Query() = default;

QueryResult Query::evaluate(std::span<const uint8_t> text) const { return run(tokens_, text); }

QueryResult Query::evaluate(std::string_view text) const {
  return run(tokens_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

std::string Query::dump() const {
  std::string out;
  dump_tokens(tokens_, out);
  return out;
}

QueryResult evaluate_query(std::string_view text, std::string_view query) { return Query(query).evaluate(text); }

}  // namespace qm

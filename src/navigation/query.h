// The find query language and its term search. A query is read once into terms and operator
// characters; each term keeps its own skip table, so that evaluating the query over thousands
// of texts builds nothing per text.
//
// Invariants:
//  - a query is evaluated strictly left to right without precedence: "&" ends with false when
//    the result so far is false, "|" ends with true when it is true, "~" negates the next term
//    or group only, "(" opens a group up to its matching ")" (to the end when unmatched);
//  - a term is a run of characters other than "|", "&", "~" and "(" (spaces and ")" belong to
//    it), at most 255 of them; its search finds exactly the leftmost occurrence a plain scan
//    finds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/character_sets.h"

namespace qm {

inline constexpr std::size_t kMaxTermLength = 255;

// A 256-entry byte translation, applied to every text byte before it is compared.
using ByteMap = std::array<uint8_t, 256>;

// The identity, the stored-to-display translation, and the stored-to-display translation
// followed by the upper case (the display set's upper case is display_upper_map).
const ByteMap& identity_map();
const ByteMap& stored_to_display_map();
const ByteMap& stored_to_display_upper_map();

// Horspool search for one term: shifts by the skip value of the text byte under the term's
// last byte. The term is given in the compared set; the text is searched through a map
// (texts in the stored set are searched through stored_to_display_map, and so on).
class TermSearch {
 public:
  // `map` must outlive the search; identity_map (or any one-to-one map) lets the search
  // compare the text's own bytes.
  TermSearch(std::string_view term, const ByteMap& map);
  // The position of the leftmost occurrence, or -1 (also when the term is longer than the
  // text). An empty term is found at 0.
  int32_t find(std::span<const uint8_t> text) const;
  std::size_t length() const { return term_.size(); }

 private:
  std::string term_;           // in the text's own bytes when raw_, else in the compared set
  const ByteMap* map_;
  bool raw_ = false;           // the map is one-to-one: compare the text's bytes directly
  std::array<uint8_t, 256> skip_{};  // by text byte; a term of 255 bytes fits
  // The text bytes that stand for the term's first and for its last byte, when there are at
  // most four of each: then places are tried sixteen at a time.
  std::array<uint8_t, 4> first_bytes_{};
  std::array<uint8_t, 4> last_bytes_{};
  int first_count_ = 0;
  int last_count_ = 0;
};

// The value of a query over one text and, when true, the position of the last term found
// (-1 when the value is true but no term was found, as for "~a" over a text without a).
struct QueryResult {
  bool value = false;
  int32_t hit = -1;
  bool operator==(const QueryResult&) const = default;
};

// A query's value with the place and length of the term whose position is the hit: what a
// found place covers, where the whole query's length would run past the term.
struct QueryMatch {
  bool value = false;
  int32_t hit = -1;
  int32_t length = 0;  // of the term found at hit; 0 when hit is -1
  bool operator==(const QueryMatch&) const = default;
};

class Query {
 public:
  // Reads the query (the compared set, usually the display set, upper-cased by the caller
  // when case is ignored). Texts evaluated later are read through `map`, which must outlive
  // the query.
  explicit Query(std::string_view query, const ByteMap& map = identity_map());
  Query(Query&&) noexcept;
  Query& operator=(Query&&) noexcept;
  ~Query();

  QueryResult evaluate(std::span<const uint8_t> text) const;
  QueryResult evaluate(std::string_view text) const;
  QueryMatch match(std::span<const uint8_t> text) const { return run(tokens_, text); }
  // Characters of the whole query string (the end of a hit is its start plus this).
  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  // The query as read: terms in brackets, operators as they stand, groups in parentheses,
  // e.g. "[cat]&~([a]|[b])".
  std::string dump() const;

 private:
  struct Token;
  static void parse(std::string_view query, const ByteMap& map, std::vector<Token>& out);
  static QueryMatch run(const std::vector<Token>& tokens, std::span<const uint8_t> text);
  static void dump_tokens(const std::vector<Token>& tokens, std::string& out);

  std::vector<Token> tokens_;
  std::size_t length_ = 0;
};

// Evaluates a query over a text whose bytes are compared as they are.
QueryResult evaluate_query(std::string_view text, std::string_view query);

}  // namespace qm

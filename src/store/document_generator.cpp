// The synthetic document generator. Every choice is drawn from one small random source seeded
// by the settings (its sequence is fixed here, not left to the library's distributions), and
// every id and time comes from the settings' clock, so a seed names one document for good.
// All changes go through the store's own operations; the work is linear in what is asked.
#include "store/document_generator.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "store/character_sets.h"

namespace qm {

namespace {

// splitmix64: small, fast, and the same sequence on every machine.
class GeneratorRandom {
 public:
  explicit GeneratorRandom(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n - 1; n must be positive.
  uint32_t below(uint64_t n) { return static_cast<uint32_t>(next() % n); }
  bool percent(uint32_t chance) { return below(100) < chance; }

  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& from) {
    return from[below(N)];
  }

 private:
  uint64_t state_;
};

// Words in the display character set; a few carry letters beyond ASCII so that the character
// set translation and the terminal's conversion have something to do.
constexpr std::array<std::string_view, 48> kWords = {
    "river",   "lantern", "garden",  "letter",     "window",   "orchard",     "map",          "journey",
    "winter",  "harbour", "stone",   "caf\xE9",    "na\xEFve", "fa\xE7" "ade", "\xFC" "ber",  "se\xF1or",
    "d\xE9j\xE0", "smile", "road",   "bridge",     "silence",  "story",       "reader",       "page",
    "thread",  "island",  "clock",   "mirror",     "paper",    "voice",       "shadow",       "north",
    "candle",  "echo",    "the",     "a",          "of",       "and",         "in",           "quietly",
    "slowly",  "remembered", "forgotten", "open",  "\x93quoted\x94", "ten\x80", "l\xE4nger", "fj\xF8rd"};

constexpr std::array<std::string_view, 6> kPathNames = {"Tour", "Walk", "Detour", "Back road", "Index", ""};

constexpr uint32_t kMaxAssignmentsPerKeyword = 40;

std::string capitalised(std::string_view word) {
  std::string out(word);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string make_title(GeneratorRandom& random) {
  const uint32_t words = 1 + random.below(3);
  std::string title;
  for (uint32_t i = 0; i < words; ++i) {
    if (i > 0) title += ' ';
    title += capitalised(random.pick(kWords));
  }
  return title.substr(0, 25);
}

// Exactly `length` characters of worded text: words separated by spaces, sentences ended by
// full stops, paragraphs ended by carriage returns.
std::string make_text(GeneratorRandom& random, int32_t length) {
  std::string text;
  text.reserve(static_cast<std::size_t>(length) + 24);
  uint32_t paragraph_words = 0;
  uint32_t paragraph_length = 30 + random.below(60);
  bool sentence_start = true;
  while (text.size() < static_cast<std::size_t>(length)) {
    if (!text.empty()) {
      if (paragraph_words >= paragraph_length) {
        text += '\r';
        paragraph_words = 0;
        paragraph_length = 30 + random.below(60);
        sentence_start = true;
      } else {
        text += ' ';
      }
    }
    const std::string_view word = random.pick(kWords);
    text += sentence_start ? capitalised(word) : std::string(word);
    sentence_start = false;
    ++paragraph_words;
    if (random.percent(12)) {
      text += '.';
      sentence_start = true;
    } else if (random.percent(6)) {
      text += ',';
    }
  }
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// A style table of one to four runs starting at evenly spread characters; later runs are
// bold, italic, both or underlined, and some coloured.
std::vector<uint8_t> make_style_table(GeneratorRandom& random, int32_t length, const TextDefaults& defaults) {
  const int32_t runs = 1 + static_cast<int32_t>(random.below(std::min<int32_t>(4, length)));
  constexpr std::array<uint8_t, 5> kFaces = {kFaceBold, kFaceItalic, kFaceBold | kFaceItalic, kFaceUnderline, 0};
  constexpr std::array<int16_t, 4> kSizeSteps = {0, 2, -2, 6};
  std::vector<uint8_t> table(2 + static_cast<std::size_t>(runs) * kStyleRunSize, 0);
  table[0] = static_cast<uint8_t>(runs >> 8);
  table[1] = static_cast<uint8_t>(runs);
  for (int32_t j = 0; j < runs; ++j) {
    StyleRun run = default_style_run(defaults);
    // Strictly increasing because runs <= length.
    run.first_character = static_cast<uint32_t>(int64_t{length} * j / runs);
    run.face = j == 0 ? 0 : random.pick(kFaces);
    run.size = static_cast<int16_t>(std::max<int>(6, defaults.size + random.pick(kSizeSteps)));
    run.ascent = static_cast<int16_t>(run.size * 4 / 5 + 1);
    run.line_height = static_cast<int16_t>(run.size + run.size / 4 + 1);
    if (j > 0 && random.percent(30)) {
      run.red = static_cast<uint16_t>(random.below(65536));
      run.green = static_cast<uint16_t>(random.below(32768));
      run.blue = static_cast<uint16_t>(random.below(65536));
    }
    write_style_run(table, j, run);
  }
  return table;
}

// The text length of every space: shares of the total drawn at random (about one space in
// ten gets none), each at most 32,767, adding up to the total exactly.
std::vector<int32_t> text_lengths(GeneratorRandom& random, int spaces, int64_t total) {
  std::vector<int32_t> lengths(static_cast<std::size_t>(spaces), 0);
  if (total <= 0) return lengths;
  std::vector<uint32_t> weights(lengths.size());
  uint64_t weight_sum = 0;
  for (auto& weight : weights) {
    weight = random.percent(10) ? 0 : 1 + random.below(100);
    weight_sum += weight;
  }
  if (weight_sum == 0) {
    weights[0] = 1;
    weight_sum = 1;
  }
  int64_t given = 0;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const int64_t share = total * weights[i] / static_cast<int64_t>(weight_sum);
    lengths[i] = static_cast<int32_t>(std::min<int64_t>(share, kMaxTextLength));
    given += lengths[i];
  }
  // What rounding and the cap held back goes first to spaces that have a share, then to any.
  for (int pass = 0; pass < 2 && given < total; ++pass) {
    for (std::size_t i = 0; i < lengths.size() && given < total; ++i) {
      if (pass == 0 && weights[i] == 0) continue;
      const int64_t add = std::min<int64_t>(kMaxTextLength - lengths[i], total - given);
      lengths[i] += static_cast<int32_t>(add);
      given += add;
    }
  }
  return lengths;
}

std::string make_guard(GeneratorRandom& random, const std::string& destination_title) {
  switch (random.below(12)) {
    case 0: return "yes";
    case 1: return "~no | maybe";
    case 2: return "\"" + destination_title + "\"";
    case 3: return "?(3)";
    case 4: return "Textlink & ~stop";
    default: return {};
  }
}

// A text anchor around a word of the source text: [start, end) inside the text.
std::pair<int16_t, int16_t> word_anchor(GeneratorRandom& random, std::span<const uint8_t> text) {
  const auto is_break = [&text](std::size_t at) { return text[at] == ' ' || text[at] == '\r'; };
  std::size_t start = random.below(text.size());
  while (start < text.size() && is_break(start)) ++start;
  if (start == text.size()) return {static_cast<int16_t>(text.size() - 1), 1};  // no word after it
  while (start > 0 && !is_break(start - 1)) --start;
  std::size_t end = start;
  while (end < text.size() && !is_break(end) && end - start < 30) ++end;
  return {static_cast<int16_t>(start), static_cast<int16_t>(end - start)};
}

bool fill_spaces(Document& document, const GeneratorSettings& settings, GeneratorRandom& random) {
  SpaceStore& spaces = document.spaces;
  for (int i = 1; i < settings.spaces; ++i) {
    const Justification justification = random.percent(10) ? Justification::Centre : Justification::Left;
    const WritingSpace record =
        spaces.make_space_record(make_title(random), settings.creator, settings.clock, justification);
    const int16_t index = spaces.add_space(spaces.make_node(), record);
    if (index < 0) return false;
    const int16_t parent = settings.shape == GeneratorShape::Flat    ? 0
                           : settings.shape == GeneratorShape::Chain ? static_cast<int16_t>(index - 1)
                                                                     : static_cast<int16_t>((index - 1) / 8);
    spaces.append_last_child(parent, index);
  }
  return true;
}

bool fill_texts(Document& document, const GeneratorSettings& settings, GeneratorRandom& random) {
  const std::vector<int32_t> lengths = text_lengths(random, settings.spaces, settings.text_bytes);
  const TextDefaults defaults = document.text_defaults();
  for (int i = 0; i < settings.spaces; ++i) {
    if (lengths[i] == 0) continue;
    const auto index = static_cast<int16_t>(i);
    const WritingSpace& record = document.spaces.record_at(index);
    TextPaneState pane;
    pane.editing = true;
    pane.set_text(make_text(random, lengths[i]));
    pane.styles = make_style_table(random, lengths[i], defaults);
    pane.justification = (record.format_flags & kFlagCentred) != 0 ? Justification::Centre : Justification::Left;
    if (!store_from_text_window(document.pool, document.spaces, index, pane, record.id, document.services())) {
      return false;
    }
  }
  return true;
}

bool fill_links(Document& document, const GeneratorSettings& settings, GeneratorRandom& random) {
  const auto& sets = CharacterSets::standard();
  SpaceStore& spaces = document.spaces;
  const uint32_t others = static_cast<uint32_t>(settings.spaces - 1);
  for (int k = 0; k < settings.links; ++k) {
    const auto source = static_cast<int16_t>(1 + random.below(others));
    const auto destination = static_cast<int16_t>(1 + random.below(others));
    const WritingSpace& from = spaces.record_at(source);
    const WritingSpace& to = spaces.record_at(destination);
    LinkRecord record;
    record.link_id = settings.clock;
    record.creator.set(settings.creator);
    record.source_id = from.id;
    record.source_creator = from.creator;
    record.destination_id = to.id;
    record.destination_creator = to.creator;
    std::span<const uint8_t> text = document.pool.bytes(from.text);
    text = text.first(std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(from.text_length, 0))));
    if (!text.empty() && random.percent(50)) {
      const auto [start, length] = word_anchor(random, text);
      record.anchor_start = start;
      record.anchor_length = length;
    }
    if (to.text_length > 0 && random.percent(25)) {
      record.arrival = static_cast<int16_t>(random.below(static_cast<uint32_t>(to.text_length)));
    }
    const std::string path(random.pick(kPathNames));
    const std::string guard = make_guard(random, spaces.title_of(destination));
    if (!document.links.append(record, sets.to_stored(guard), sets.to_stored(path))) return false;
  }
  return true;
}

bool fill_keywords(Document& document, const GeneratorSettings& settings, GeneratorRandom& random) {
  const auto& sets = CharacterSets::standard();
  const auto n = static_cast<uint32_t>(settings.spaces);
  std::size_t colours = 0;
  for (int k = 0; k < settings.keywords; ++k) {
    std::string name;
    if (k % 4 == 1 && colours < kColourKeywords.size()) {
      name = kColourKeywords[colours++];
    } else {
      name = std::string(random.pick(kWords)) + "-" + std::to_string(k);
    }
    // Distinct spaces: a walk with a step that shares no factor with the space count.
    const uint32_t count = 1 + random.below(std::min(n, kMaxAssignmentsPerKeyword));
    const uint32_t start = random.below(n);
    uint32_t step = 1 + random.below(n);
    while (std::gcd(step, n) != 1) ++step;
    const auto space_at = [&](uint32_t j) {
      return document.spaces.record_at(static_cast<int16_t>((start + uint64_t{j} * step) % n)).identity();
    };
    const int16_t index = document.keywords.create(sets.to_stored(name), space_at(0));
    if (index < 0) return false;
    for (uint32_t j = 1; j < count; ++j) {
      if (!document.keywords.assign(index, space_at(j))) return false;
    }
  }
  return true;
}

}  // namespace

std::string generator_settings_problem(const GeneratorSettings& settings) {
  if (settings.spaces < 1 || settings.spaces > kMaxRecords) {
    return "The number of writing spaces must be from 1 to 32767.";
  }
  if (settings.links < 0 || settings.links > kMaxLinks) return "The number of links must be from 0 to 32767.";
  if (settings.links > 0 && settings.spaces < 2) return "Links need a writing space besides the root.";
  if (settings.keywords < 0 || settings.keywords > kMaxKeywords) {
    return "The number of keywords must be from 0 to 32767.";
  }
  const int64_t most_text = int64_t{settings.spaces} * kMaxTextLength;
  if (settings.text_bytes < 0 || settings.text_bytes > most_text) {
    return "The text size must be from 0 to " + std::to_string(most_text) + " bytes for " +
           std::to_string(settings.spaces) + " writing spaces (32767 bytes each).";
  }
  return {};
}

bool generate_document(Document& document, const GeneratorSettings& settings) {
  if (!generator_settings_problem(settings).empty()) return false;
  GeneratorRandom random(settings.seed);

  document.make_new();
  // One pool large enough for every block at once, so that filling it never grows the area
  // step by step; the root has no block yet, so nothing is lost by making it again.
  const uint64_t pool_bytes = static_cast<uint64_t>(settings.text_bytes) + uint64_t{82} * settings.spaces;
  if (pool_bytes > kDocumentPoolBytes && pool_bytes < UINT32_MAX / 2 &&
      !document.pool.make(static_cast<uint32_t>(pool_bytes))) {
    document.pool.make(kDocumentPoolBytes);
  }
  WritingSpace root = document.spaces.record_at(0);
  root.id = settings.clock;
  root.modified = settings.clock;
  root.creator.set(settings.creator);
  document.spaces.put_space(0, root);

  return fill_spaces(document, settings, random) && fill_texts(document, settings, random) &&
         fill_links(document, settings, random) && fill_keywords(document, settings, random);
}

}  // namespace qm

// The in-place sort: random and patterned arrays of several element widths, with duplicate
// keys and payloads that must travel with their keys, and an adversary that would make a
// plain quicksort quadratic.
#include "store/element_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

// Elements are width bytes; the first key_width of them are the key (compared as unsigned
// bytes), the rest a payload that tells equal keys apart.
struct KeyContext {
  std::size_t key_width;
  std::size_t calls = 0;
};

int compare_keys(const void* a, const void* b, void* context) {
  auto* keys = static_cast<KeyContext*>(context);
  ++keys->calls;
  return std::memcmp(a, b, keys->key_width);
}

enum class Pattern { Random, FewKeys, Sorted, Reversed, AllEqual, OrganPipe, Sawtooth };

std::string pattern_name(Pattern pattern) {
  switch (pattern) {
    case Pattern::Random: return "random";
    case Pattern::FewKeys: return "few keys";
    case Pattern::Sorted: return "sorted";
    case Pattern::Reversed: return "reversed";
    case Pattern::AllEqual: return "all equal";
    case Pattern::OrganPipe: return "organ pipe";
    case Pattern::Sawtooth: return "sawtooth";
  }
  return "?";
}

uint32_t key_of(Pattern pattern, std::size_t i, std::size_t count, std::mt19937& random) {
  switch (pattern) {
    case Pattern::Random: return static_cast<uint32_t>(random());
    case Pattern::FewKeys: return static_cast<uint32_t>(random() % 5);
    case Pattern::Sorted: return static_cast<uint32_t>(i);
    case Pattern::Reversed: return static_cast<uint32_t>(count - i);
    case Pattern::AllEqual: return 7;
    case Pattern::OrganPipe: return static_cast<uint32_t>(i < count / 2 ? i : count - i);
    case Pattern::Sawtooth: return static_cast<uint32_t>(i % 17);
  }
  return 0;
}

std::vector<uint8_t> make_array(Pattern pattern, std::size_t count, std::size_t width, std::size_t key_width,
                                std::mt19937& random) {
  std::vector<uint8_t> array(count * width);
  for (std::size_t i = 0; i < count; ++i) {
    uint8_t* element = array.data() + i * width;
    const uint32_t key = key_of(pattern, i, count, random);
    for (std::size_t b = 0; b < key_width; ++b) {
      element[b] = static_cast<uint8_t>(key >> (8 * (key_width - 1 - b)));  // most significant first
    }
    for (std::size_t b = key_width; b < width; ++b) element[b] = static_cast<uint8_t>(i >> (8 * ((b - key_width) % 4)));
  }
  return array;
}

// The elements as strings, in a canonical order: equal when two arrays hold the same elements.
std::vector<std::string> element_multiset(const std::vector<uint8_t>& array, std::size_t width) {
  std::vector<std::string> elements;
  for (std::size_t at = 0; at < array.size(); at += width) {
    elements.emplace_back(reinterpret_cast<const char*>(array.data() + at), width);
  }
  std::sort(elements.begin(), elements.end());
  return elements;
}

TEST(ElementSort, SortsArraysOfEveryWidthAndShape) {
  struct Row {
    std::size_t width;
    std::size_t key_width;
  };
  const Row widths[] = {{1, 1}, {2, 1}, {3, 2}, {4, 4}, {8, 2}, {13, 3}, {64, 4}};
  const std::size_t counts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 1000, 5000};
  const Pattern patterns[] = {Pattern::Random,   Pattern::FewKeys,   Pattern::Sorted,  Pattern::Reversed,
                              Pattern::AllEqual, Pattern::OrganPipe, Pattern::Sawtooth};
  std::mt19937 random(1234);
  for (const Row& row : widths) {
    for (std::size_t count : counts) {
      for (Pattern pattern : patterns) {
        SCOPED_TRACE(testing::Message() << "width " << row.width << ", count " << count << ", "
                                        << pattern_name(pattern));
        std::vector<uint8_t> array = make_array(pattern, count, row.width, row.key_width, random);
        const std::vector<std::string> before = element_multiset(array, row.width);
        KeyContext keys{row.key_width};
        sort_elements(array.data(), count, row.width, compare_keys, &keys);
        for (std::size_t i = 1; i < count; ++i) {
          ASSERT_LE(std::memcmp(array.data() + (i - 1) * row.width, array.data() + i * row.width, row.key_width), 0)
              << "out of order at " << i;
        }
        ASSERT_EQ(element_multiset(array, row.width), before) << "elements lost, doubled or torn";
      }
    }
  }
}

TEST(ElementSort, UsesTheCallersContextAndLeavesTinyInputsAlone) {
  // Descending order, chosen by the context.
  int direction = -1;
  auto by_direction = [](const void* a, const void* b, void* context) {
    const int32_t x = *static_cast<const int32_t*>(a);
    const int32_t y = *static_cast<const int32_t*>(b);
    return *static_cast<int*>(context) * ((x > y) - (x < y));
  };
  std::vector<int32_t> values = {5, -3, 9, 0, 9, 2, -7, 4, 1, 8, 6, 3};
  sort_elements(values.data(), values.size(), sizeof(int32_t), by_direction, &direction);
  EXPECT_EQ(values, (std::vector<int32_t>{9, 9, 8, 6, 5, 4, 3, 2, 1, 0, -3, -7}));

  // No element or no width: nothing is compared.
  KeyContext keys{1};
  uint8_t one[1] = {4};
  sort_elements(one, 1, 1, compare_keys, &keys);
  sort_elements(one, 0, 1, compare_keys, &keys);
  sort_elements(one, 5, 0, compare_keys, &keys);
  EXPECT_EQ(keys.calls, 0u);
}

// McIlroy's adversary: values are decided only when the sort compares them, always so as to
// hurt a quicksort most. A plain quicksort spends about n * n / 4 comparisons on it.
struct Adversary {
  std::vector<uint32_t> value;
  uint32_t gas;
  uint32_t solid = 0;
  uint32_t candidate = 0;
  std::size_t comparisons = 0;
};

int adversary_compare(const void* a, const void* b, void* context) {
  auto* adv = static_cast<Adversary*>(context);
  ++adv->comparisons;
  const uint32_t x = *static_cast<const uint32_t*>(a);
  const uint32_t y = *static_cast<const uint32_t*>(b);
  if (adv->value[x] == adv->gas && adv->value[y] == adv->gas) {
    adv->value[x == adv->candidate ? x : y] = adv->solid++;
  }
  if (adv->value[x] == adv->gas) {
    adv->candidate = x;
  } else if (adv->value[y] == adv->gas) {
    adv->candidate = y;
  }
  return (adv->value[x] > adv->value[y]) - (adv->value[x] < adv->value[y]);
}

TEST(ElementSort, StaysWithinNLogNComparisonsAgainstAnAdversary) {
  const uint32_t count = 20000;
  Adversary adversary;
  adversary.gas = count;
  adversary.value.assign(count, count);
  std::vector<uint32_t> items(count);
  for (uint32_t i = 0; i < count; ++i) items[i] = i;
  sort_elements(items.data(), count, sizeof(uint32_t), adversary_compare, &adversary);
  for (uint32_t i = 1; i < count; ++i) {
    ASSERT_LE(adversary.value[items[i - 1]], adversary.value[items[i]]) << "out of order at " << i;
  }
  const std::size_t log_count = std::bit_width(count);
  EXPECT_LT(adversary.comparisons, 8 * count * log_count);
}

}  // namespace
}  // namespace qm

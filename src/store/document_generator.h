// A synthetic document for tests and benchmarks: a tree of writing spaces with worded titles
// and styled texts, links on several paths with and without guard fields and text anchors,
// and keywords (colour keywords among them). Everything comes from the seed and the settings'
// own clock, never from the machine, so the same settings always give the same file bytes.
#pragma once

#include <cstdint>
#include <string>

#include "store/document.h"

namespace qm {

// How the spaces hang together: a tree in which every space holds up to 8 others (breadth
// first: space i sits in space (i - 1) / 8), every space directly in the root, or a chain in
// which each space holds the next.
enum class GeneratorShape { Tree, Flat, Chain };

// 2000-01-01 00:00:00 as a timestamp (seconds since 1904).
inline constexpr uint32_t kGeneratorClock = 3'029'529'600u;

struct GeneratorSettings {
  int spaces = 50;            // writing spaces, the root included: 1 .. 32,767
  int links = 60;             // 0 .. 32,767; links need a space besides the root
  int keywords = 12;          // 0 .. 32,767, each assigned to between 1 and 40 spaces
  int64_t text_bytes = 20000; // total text length of all spaces; at most 32,767 per space
  uint64_t seed = 1;
  GeneratorShape shape = GeneratorShape::Tree;
  uint32_t clock = kGeneratorClock;  // ids, link ids and modification times start here
  std::string creator = "QMWGEN";    // at most 7 characters are kept
};

// Empty when the settings can be made; otherwise a sentence saying what is wrong.
std::string generator_settings_problem(const GeneratorSettings& settings);

// Makes the document new (as new_document does, but with the settings' clock and creator for
// the root) and fills it. False when the settings have a problem (nothing is changed) or the
// store refused to grow (its alert was shown; the document holds what was made).
bool generate_document(Document& document, const GeneratorSettings& settings);

}  // namespace qm

// The commands of qmw, one function each, called by main after the arguments are parsed.
// Every one returns the process's exit status; none throws.
#pragma once

#include <string>

#include "store/document_generator.h"

namespace qm {

inline constexpr int kExitDone = 0;
inline constexpr int kExitAlerts = 1;   // check: the document loaded, with alerts
inline constexpr int kExitFailure = 2;  // usage errors, unreadable or unwritable files, no document

// Header fields, counts and the tree of titles; with json, one JSON object (see info_command.cpp).
int run_info(const std::string& file, bool json);
// Loads the file and prints every alert of the load as "LEVEL: TITLE: TEXT" on stdout.
int run_check(const std::string& file, bool copy_texts = false);
// A new document, the root "Untitled" alone, saved to out.
int run_new(const std::string& out);
// Loads in and saves it to out through Save As.
int run_resave(const std::string& in, const std::string& out);
// A synthetic document saved to out.
int run_generate(const GeneratorSettings& settings, const std::string& out);

}  // namespace qm

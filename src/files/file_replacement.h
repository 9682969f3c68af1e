// Reading a file whole, and replacing a file whole: the new bytes go to a working file beside the target, are flushed
// to the disk, and the working file is renamed over the target. At every moment the target
// is either its old self or the new bytes, complete, and no working file outlives a failure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

namespace qm {

enum class FileReplacement {
  Done,
  NoWorkingFile,  // the working file could not be created
  WriteFailed,    // writing, flushing or closing the working file failed
  RenameFailed,   // the working file could not take the target's place
};

// prefix names the working file (e.g. "QMW": "QMWxxxxxx" in the target's directory). The new
// file keeps the permissions of the one it replaces, or the usual ones of a new file.
FileReplacement replace_file(const std::string& target, std::span<const uint8_t> bytes, std::string_view prefix);

// A file's bytes in one sized read; nothing when it cannot be opened or read (a directory).
std::optional<std::vector<uint8_t>> read_whole_file(const std::string& path);

}  // namespace qm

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

// A regular file's bytes, mapped into memory read-only for as long as the object lives.
class MappedFile {
 public:
  // Nothing when the file cannot be opened, is not a regular file, or cannot be mapped. With
  // private_copy the bytes may also be written: what is written stays in this process's copy
  // of the pages it touches and never reaches the file.
  static std::optional<MappedFile> open(const std::string& path, bool private_copy = false);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&&) = delete;
  MappedFile(const MappedFile&) = delete;
  ~MappedFile();
  std::span<const uint8_t> bytes() const { return {data_, size_}; }
  // The bytes for writing; only for a file opened with private_copy.
  uint8_t* private_bytes() const { return const_cast<uint8_t*>(data_); }

 private:
  MappedFile(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace qm

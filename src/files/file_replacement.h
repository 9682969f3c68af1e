// Reading a file whole, and replacing a file whole: the new bytes go to a working file beside
// the target, are flushed to the disk, and the working file is renamed over the target. At
// every moment the target is either its old self or the new bytes, complete, and no working
// file outlives a failure. A working file is named after its target (".NAME.XXXXXX" beside
// NAME), so that one left by a killed process is known: the next replacement of that target
// that succeeds removes it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class FileReplacement {
  Done,
  NoWorkingFile,  // the working file could not be created
  WriteFailed,    // writing, flushing or closing the working file failed
  RenameFailed,   // the working file could not take the target's place
};

// True when name is that of a working file of the target whose file name is target_name:
// "." target_name "." and six letters or digits.
bool is_working_file_of(std::string_view target_name, std::string_view name);

// A target's new bytes, written whole to its working file and waiting to take its place, so
// that two files (a document and its options) can both be written before either is replaced.
// The new file keeps the permissions of the one it replaces, or the usual ones of a new file.
class PendingReplacement {
 public:
  PendingReplacement(const std::string& target, std::span<const uint8_t> bytes);
  PendingReplacement(const PendingReplacement&) = delete;
  PendingReplacement& operator=(const PendingReplacement&) = delete;
  // A working file never committed is removed.
  ~PendingReplacement();

  // Done when the working file is written and waits; else why it is not (and it is gone).
  FileReplacement status() const { return status_; }
  // The working file takes the target's place; then the older working files of the target
  // are removed. Done, or RenameFailed (the working file is removed, the target stays).
  FileReplacement commit();

 private:
  void remove_older_working_files() const;

  std::string target_;
  std::string working_;  // empty once renamed or removed
  FileReplacement status_ = FileReplacement::NoWorkingFile;
  struct timespec made_ {};  // when the working file was made
};

FileReplacement replace_file(const std::string& target, std::span<const uint8_t> bytes);

// A text file's bytes as they are written.
inline std::span<const uint8_t> text_bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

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

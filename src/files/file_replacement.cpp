/*
 * Maps regular files into memory and swaps a target file for new bytes through a working file in
 * the same directory. The PendingReplacement constructor does everything that can run out of space
 * or fail in writing; commit() then only renames, flushes the directory and clears away leftovers.
 * A non-empty working_ means there is still a file to remove, so each path that renames or unlinks
 * it clears the name, and the destructor acts on what remains. replace_file runs both halves in
 * one go.
 */
#include "files/file_replacement.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace qm {

std::optional<MappedFile> MappedFile::open(const std::string& path, bool private_copy) {
  // Read access is enough even for private_copy, because a private mapping never writes back to
  // the file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  const std::size_t size = static_cast<std::size_t>(info.st_size);
  // mmap refuses a length of zero, so an empty file becomes a null pointer with size 0, which the
  // destructor does not unmap.
  if (size == 0) {
    ::close(fd);
    return MappedFile(nullptr, 0);
  }
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return std::nullopt;
  // The pages are in place and read-only; made writable now, each stays shared with the file
  // until it is first written (populating a writable mapping would copy every page).
  if (private_copy && ::mprotect(mapped, size, PROT_READ | PROT_WRITE) != 0) {
    ::munmap(mapped, size);
    return std::nullopt;
  }
  return MappedFile(static_cast<const uint8_t*>(mapped), size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
  // The source gives up its mapping, or both destructors would unmap the same pages.
  other.data_ = nullptr;
  other.size_ = 0;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), size_);
}

bool is_working_file_of(std::string_view target_name, std::string_view name) {
  constexpr std::size_t kUnique = 6;  // the characters mkstemp puts in place of "XXXXXX"
  // For target "a.txt" the name ".a.txt.Ab12Cd" has 5 + 2 + 6 = 13 characters. The length is
  // tested first, so front() and the index behind it stay within the name.
  if (name.size() != target_name.size() + 2 + kUnique || name.front() != '.' ||
      name.substr(1, target_name.size()) != target_name || name[target_name.size() + 1] != '.') {
    return false;
  }
  const std::string_view unique = name.substr(target_name.size() + 2);
  return std::all_of(unique.begin(), unique.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

namespace {

std::filesystem::path directory_of(const std::string& target) {
  std::filesystem::path directory = std::filesystem::path(target).parent_path();
  // A bare file name has no parent path; "." keeps the working file in the target's own directory,
  // where a rename can replace it.
  return directory.empty() ? std::filesystem::path(".") : directory;
}

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

PendingReplacement::PendingReplacement(const std::string& target, std::span<const uint8_t> bytes) : target_(target) {
  const std::string name = std::filesystem::path(target).filename().string();
  std::string working = (directory_of(target) / ("." + name + ".XXXXXX")).string();
  const int fd = ::mkstemp(working.data());
  if (fd < 0) return;
  working_ = working;
  struct stat made {};
  // Taken before the bytes are written, so it marks the start of this replacement. If fstat fails
  // it stays zero and the cleanup finds practically nothing older.
  if (::fstat(fd, &made) == 0) made_ = made.st_mtim;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    ::fchmod(fd, existing.st_mode & 07777);
  } else {
    // The umask can be read only by setting it, so it is put back at once. mkstemp makes the file
    // private to its owner, hence the explicit mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  std::size_t done = 0;
  bool ok = true;
  // write may take only part of the bytes, so the loop goes on from where it stopped.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The bytes must be on the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(working_.c_str());
    working_.clear();
    status_ = FileReplacement::WriteFailed;
    return;
  }
  status_ = FileReplacement::Done;
}

PendingReplacement::~PendingReplacement() {
  if (!working_.empty()) ::unlink(working_.c_str());
}

FileReplacement PendingReplacement::commit() {
  if (status_ != FileReplacement::Done || working_.empty()) return status_;
  if (::rename(working_.c_str(), target_.c_str()) != 0) {
    ::unlink(working_.c_str());
    working_.clear();
    return status_ = FileReplacement::RenameFailed;
  }
  working_.clear();
  // Flushing the directory makes the rename itself last through a crash. The target is already
  // replaced by now, so a failure here does not change the result.
  const std::filesystem::path directory = directory_of(target_);
  const int directory_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (directory_fd >= 0) {
    ::fsync(directory_fd);
    ::close(directory_fd);
  }
  remove_older_working_files();
  return FileReplacement::Done;
}

// Only regular files made before this replacement's own: a younger one belongs to a
// replacement of the same target still under way in another process.
void PendingReplacement::remove_older_working_files() const {
  namespace fs = std::filesystem;
  const fs::path directory = directory_of(target_);
  const std::string name = fs::path(target_).filename().string();
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (!is_working_file_of(name, entry)) continue;
    const std::string path = it->path().string();
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link with a matching name is left alone.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && earlier(info.st_mtim, made_)) {
      ::unlink(path.c_str());
    }
  }
}

FileReplacement replace_file(const std::string& target, std::span<const uint8_t> bytes) {
  PendingReplacement pending(target, bytes);
  return pending.commit();
}

}  // namespace qm

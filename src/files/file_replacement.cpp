#include "files/file_replacement.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace qm {

std::optional<MappedFile> MappedFile::open(const std::string& path, bool private_copy) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  const std::size_t size = static_cast<std::size_t>(info.st_size);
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
  other.data_ = nullptr;
  other.size_ = 0;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<uint8_t*>(data_), size_);
}

FileReplacement replace_file(const std::string& target, std::span<const uint8_t> bytes, std::string_view prefix) {
  namespace fs = std::filesystem;
  fs::path directory = fs::path(target).parent_path();
  if (directory.empty()) directory = ".";
  std::string working = (directory / (std::string(prefix) + "XXXXXX")).string();
  const int fd = ::mkstemp(working.data());
  if (fd < 0) return FileReplacement::NoWorkingFile;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    ::fchmod(fd, existing.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(working.c_str());
    return FileReplacement::WriteFailed;
  }
  if (::rename(working.c_str(), target.c_str()) != 0) {
    ::unlink(working.c_str());
    return FileReplacement::RenameFailed;
  }
  const int directory_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (directory_fd >= 0) {
    ::fsync(directory_fd);
    ::close(directory_fd);
  }
  return FileReplacement::Done;
}

}  // namespace qm

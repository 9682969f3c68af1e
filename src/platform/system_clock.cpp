#include "platform/system_clock.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>

namespace qm {

namespace {

// Local seconds since 1970 of a system time.
int64_t local_seconds(std::time_t t) {
  std::tm parts{};
  localtime_r(&t, &parts);
  return static_cast<int64_t>(t) + parts.tm_gmtoff;
}

}  // namespace

uint32_t system_now() { return static_cast<uint32_t>(local_seconds(std::time(nullptr)) + kSecondsFrom1904To1970); }

LocalTime system_local_time(uint32_t timestamp) {
  // The timestamp already counts local seconds: break it down as if it were UTC.
  const std::time_t t = static_cast<std::time_t>(static_cast<int64_t>(timestamp) - kSecondsFrom1904To1970);
  std::tm parts{};
  gmtime_r(&t, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
          parts.tm_wday};
}

uint64_t system_tick_count() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::optional<uint32_t> system_file_modified_time(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint32_t>(local_seconds(info.st_mtime) + kSecondsFrom1904To1970);
}

}  // namespace qm

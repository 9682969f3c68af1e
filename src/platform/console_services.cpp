#include "platform/console_services.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace qm {

namespace {

// Local seconds since 1970 of a system time.
int64_t local_seconds(std::time_t t) {
  std::tm parts{};
  localtime_r(&t, &parts);
  return static_cast<int64_t>(t) + parts.tm_gmtoff;
}

}  // namespace

std::string alert_line(AlertLevel level, std::string_view title, std::string_view text) {
  std::string line(alert_caption(level));
  line += ": ";
  line += title;
  line += ": ";
  line += text;
  return line;
}

ConsoleServices::ConsoleServices(std::FILE* out, bool yes_answer, unsigned seed)
    : out_(out), yes_answer_(yes_answer), random_(seed) {}

void ConsoleServices::show_alert(AlertLevel level, std::string_view title, std::string_view message) {
  alerts.push_back({level, std::string(title), std::string(message)});
  if (out_ != nullptr) std::fprintf(out_, "%s\n", alert_line(level, title, message).c_str());
}

bool ConsoleServices::ask_yes_no(std::string_view question) {
  if (out_ != nullptr) {
    std::fprintf(out_, "%.*s %s\n", static_cast<int>(question.size()), question.data(), yes_answer_ ? "Yes" : "No");
  }
  return yes_answer_;
}

uint32_t ConsoleServices::now() {
  if (fixed_now_ != 0) return fixed_now_;
  return static_cast<uint32_t>(local_seconds(std::time(nullptr)) + kSecondsFrom1904To1970);
}

LocalTime ConsoleServices::local_time(uint32_t timestamp) {
  // The timestamp already counts local seconds: break it down as if it were UTC.
  const std::time_t t = static_cast<std::time_t>(static_cast<int64_t>(timestamp) - kSecondsFrom1904To1970);
  std::tm parts{};
  gmtime_r(&t, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
          parts.tm_wday};
}

uint64_t ConsoleServices::tick_count() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int ConsoleServices::random() { return static_cast<int>(random_() % 32768u); }

std::optional<uint32_t> ConsoleServices::file_modified_time(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint32_t>(local_seconds(info.st_mtime) + kSecondsFrom1904To1970);
}

std::string ConsoleServices::application_directory() {
  // The program's data files (the HTML templates, the page sound) stand beside it in a build
  // folder, and in share/quillmarch when installed.
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return ".";
  const fs::path beside = self.parent_path();
  const fs::path installed = beside.parent_path() / "share" / "quillmarch";
  if (!fs::exists(beside / "Template", error) && fs::exists(installed / "Template", error)) return installed.string();
  return beside.string();
}

}  // namespace qm

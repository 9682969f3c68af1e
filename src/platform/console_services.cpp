/*
 * Serves the engine's requests with a C stream, the machine's clock and preset answers. An alert
 * is recorded first and then put into one line by alert_line; alerts and questions both leave
 * through print_line, which applies the filter and does the writing. Random numbers come from a
 * generator seeded at construction, so the same seed repeats the same sequence.
 */
#include "platform/console_services.h"

#include <filesystem>

#include "platform/system_clock.h"

namespace qm {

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

void ConsoleServices::print_line(std::string_view line) {
  if (out_ == nullptr) return;
  // The filter gets the line without its newline, which is added afterwards and so is not
  // filtered.
  std::string text = filter_ != nullptr ? filter_(line) : std::string(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), out_);
}

void ConsoleServices::show_alert(AlertLevel level, std::string_view title, std::string_view message) {
  alerts.push_back({level, std::string(title), std::string(message)});
  print_line(alert_line(level, title, message));
}

bool ConsoleServices::ask_yes_no(std::string_view question) {
  print_line(std::string(question) + (yes_answer_ ? " Yes" : " No"));
  return yes_answer_;
}

// Zero means unset, so timestamp 0 itself cannot be fixed.
uint32_t ConsoleServices::now() { return fixed_now_ != 0 ? fixed_now_ : system_now(); }

LocalTime ConsoleServices::local_time(uint32_t timestamp) { return system_local_time(timestamp); }

uint64_t ConsoleServices::tick_count() { return system_tick_count(); }

// The remainder stays within 0 to 32767: a draw of 40000 gives 7232.
int ConsoleServices::random() { return static_cast<int>(random_() % 32768u); }

std::optional<uint32_t> ConsoleServices::file_modified_time(const std::string& path) {
  return system_file_modified_time(path);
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
  // The error overload makes a failed check count as absent instead of throwing.
  if (!fs::exists(beside / "Template", error) && fs::exists(installed / "Template", error)) return installed.string();
  return beside.string();
}

}  // namespace qm

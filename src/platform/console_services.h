// The seam for programs without a desktop (qmw and the benchmarks): alerts are kept and
// written as "LEVEL: TITLE: TEXT" lines, questions get fixed answers, the clock and the
// random source are the machine's.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace qm {

struct ConsoleAlert {
  AlertLevel level;
  std::string title;
  std::string text;
};

class ConsoleServices : public Services {
 public:
  // Alerts go to out (nullptr: kept only). Questions are answered yes_answer.
  explicit ConsoleServices(std::FILE* out = stderr, bool yes_answer = false, unsigned seed = std::random_device{}());

  std::vector<ConsoleAlert> alerts;

  void show_alert(AlertLevel level, std::string_view title, std::string_view message) override;
  bool ask_yes_no(std::string_view question) override;
  SaveAnswer ask_save() override { return yes_answer_ ? SaveAnswer::Yes : SaveAnswer::No; }
  void placard_show(std::string_view) override {}
  void placard_step(std::string_view) override {}
  void placard_range(int) override {}
  void placard_position(int) override {}
  void placard_close() override {}
  uint32_t now() override;
  LocalTime local_time(uint32_t timestamp) override;
  uint64_t tick_count() override;
  int random() override;
  void beep() override {}
  void play_page_sound(const std::string&) override {}
  std::optional<uint32_t> file_modified_time(const std::string& path) override;
  bool shift_key_down() override { return false; }
  std::string application_directory() override;
  std::vector<std::string> installed_font_families() override { return {}; }

  // A fixed clock, for reproducible output (0: the machine's clock).
  void set_fixed_now(uint32_t timestamp) { fixed_now_ = timestamp; }

  // How each printed line (display-set text) is made fit for `out` (nullptr: printed as it
  // is). qmw makes every line safe for a terminal.
  using LineFilter = std::string (*)(std::string_view display_line);
  void print_lines_through(LineFilter filter) { filter_ = filter; }

 private:
  std::FILE* out_;
  bool yes_answer_;
  std::mt19937 random_;
  uint32_t fixed_now_ = 0;
  LineFilter filter_ = nullptr;

  void print_line(std::string_view line);
};

// "Alert: ...", "Warning: ..." as qmw prints alerts.
std::string alert_line(AlertLevel level, std::string_view title, std::string_view text);

}  // namespace qm

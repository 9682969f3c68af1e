// The test side of the platform seam: keeps every alert as (level, title, text), answers
// questions from a script, and gives a settable clock and a scripted random source, so that a
// test can assert the exact words a user would see.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/services.h"

namespace qm::testing {

struct RecordedAlert {
  AlertLevel level;
  std::string title;
  std::string text;
  bool operator==(const RecordedAlert&) const = default;
};

std::string to_string(const RecordedAlert& alert);  // "Warning: Create link: Out of memory (1)."

class RecordingServices : public Services {
 public:
  std::vector<RecordedAlert> alerts;
  std::vector<std::string> questions;      // every Yes/No question asked, in order
  std::deque<bool> yes_no_answers;         // answers to give; No when empty
  std::deque<SaveAnswer> save_answers;     // answers to give; Cancel when empty
  int save_questions = 0;
  std::vector<std::string> placard;        // "show: ...", "step: ...", "range: n", "position: n", "close"
  uint32_t clock = 3'900'000'000u;         // the timestamp now() gives
  std::deque<int> random_numbers;          // numbers random() gives; 0 when empty
  int beeps = 0;
  std::vector<std::string> sounds;
  std::map<std::string, uint32_t> modified_times;
  bool shift_down = false;
  std::string app_directory = ".";
  std::vector<std::string> font_families = {"Arial", "Times New Roman", "Courier New"};
  uint64_t ticks = 0;
  std::deque<int> free_resources;          // per cent free, one per check; 100 when empty

  void show_alert(AlertLevel level, std::string_view title, std::string_view message) override;
  bool ask_yes_no(std::string_view question) override;
  SaveAnswer ask_save() override;
  void placard_show(std::string_view text) override;
  void placard_step(std::string_view text) override;
  void placard_range(int range) override;
  void placard_position(int position) override;
  void placard_close() override;
  uint32_t now() override { return clock; }
  LocalTime local_time(uint32_t timestamp) override;
  uint64_t tick_count() override { return ticks; }
  int random() override;
  void beep() override { ++beeps; }
  void play_page_sound(const std::string& path) override { sounds.push_back(path); }
  std::optional<uint32_t> file_modified_time(const std::string& path) override;
  bool shift_key_down() override { return shift_down; }
  int free_resources_percent() override {
    if (free_resources.empty()) return 100;
    const int percent = free_resources.front();
    free_resources.pop_front();
    return percent;
  }
  std::string application_directory() override { return app_directory; }
  std::vector<std::string> installed_font_families() override { return font_families; }

  // The alerts as "LEVEL: TITLE: TEXT" lines, one per alert, for EXPECT_EQ.
  std::string alert_dump() const;
};

}  // namespace qm::testing

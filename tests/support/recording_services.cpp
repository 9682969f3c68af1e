/*
 * Stands in for the user and the machine in tests: alerts and placard calls go into lists, and
 * questions and random numbers are answered from queues that the test fills. Each scripted answer
 * is used once, in order, and an empty queue gives a fixed default, so a test scripts only what
 * matters to it.
 */
#include "support/recording_services.h"

namespace qm::testing {

std::string to_string(const RecordedAlert& alert) {
  return std::string(alert_caption(alert.level)) + ": " + alert.title + ": " + alert.text;
}

void RecordingServices::show_alert(AlertLevel level, std::string_view title, std::string_view message) {
  alerts.push_back({level, std::string(title), std::string(message)});
}

bool RecordingServices::ask_yes_no(std::string_view question) {
  // The question is recorded before the queue is looked at, so an unscripted one still shows in
  // the list and is answered No.
  questions.emplace_back(question);
  if (yes_no_answers.empty()) return false;
  bool answer = yes_no_answers.front();
  yes_no_answers.pop_front();
  return answer;
}

SaveAnswer RecordingServices::ask_save() {
  ++save_questions;
  if (save_answers.empty()) return SaveAnswer::Cancel;
  SaveAnswer answer = save_answers.front();
  save_answers.pop_front();
  return answer;
}

void RecordingServices::placard_show(std::string_view text) { placard.push_back("show: " + std::string(text)); }
void RecordingServices::placard_step(std::string_view text) { placard.push_back("step: " + std::string(text)); }
void RecordingServices::placard_range(int range) { placard.push_back("range: " + std::to_string(range)); }
void RecordingServices::placard_position(int position) { placard.push_back("position: " + std::to_string(position)); }
void RecordingServices::placard_close() { placard.push_back("close"); }

LocalTime RecordingServices::local_time(uint32_t timestamp) {
  // A proleptic calendar walk from 1904-01-01; tests use it with the recording clock only.
  LocalTime t;
  uint32_t days = timestamp / 86400;
  uint32_t rest = timestamp % 86400;
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  // Day 0 is a Friday, which is 5 when Sunday is 0. Day 2 gives (5 + 2) % 7 = 0, a Sunday.
  t.weekday = static_cast<int>((5 + days) % 7);
  int year = 1904;
  auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  // A year comes off only when all its days have passed: in the leap year 1904, day 365 is still
  // the last of December and day 366 starts 1905.
  while (days >= static_cast<uint32_t>(leap(year) ? 366 : 365)) {
    days -= leap(year) ? 366 : 365;
    ++year;
  }
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  // Fewer days than the year holds are left here, so the walk stops by December and stays inside
  // the table. Day 60 of 1904 loses 31 and 29 and ends as 1 March.
  while (true) {
    int length = kMonthDays[month] + (month == 1 && leap(year) ? 1 : 0);
    if (days < static_cast<uint32_t>(length)) break;
    days -= length;
    ++month;
  }
  t.year = year;
  t.month = month + 1;
  t.day = static_cast<int>(days) + 1;
  return t;
}

int RecordingServices::random() {
  if (random_numbers.empty()) return 0;
  int value = random_numbers.front();
  random_numbers.pop_front();
  return value;
}

std::optional<uint32_t> RecordingServices::file_modified_time(const std::string& path) {
  auto it = modified_times.find(path);
  if (it == modified_times.end()) return std::nullopt;
  return it->second;
}

std::string RecordingServices::alert_dump() const {
  std::string out;
  for (const auto& alert : alerts) out += to_string(alert) + "\n";
  return out;
}

}  // namespace qm::testing

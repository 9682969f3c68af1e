// The seam between the engine and the desktop: everything the engine needs from the machine
// it runs on and from the person in front of it. The desktop program implements it with real
// dialogs; tests use a recording implementation. Keep it small: a function belongs here only
// when the engine cannot do it itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class AlertLevel { Alert, Advice, Warning, Note };

// Seconds from 1904-01-01, where timestamps count from, to 1970-01-01.
inline constexpr uint32_t kSecondsFrom1904To1970 = 2082844800u;

// The caption of a level's alert dialog: "Alert", "Advice", "Warning", "Note!".
std::string_view alert_caption(AlertLevel level);

// The level an alert with this title takes. A title listed under one level takes that level;
// a title listed under both Advice and Warning, or not listed at all, takes Warning when the
// message speaks of a shortage of memory or disk and Advice otherwise.
AlertLevel alert_level_for(std::string_view title, std::string_view message);

enum class SaveAnswer { Yes, No, Cancel };

// Broken-down local time, as the run-time library gives it.
struct LocalTime {
  int year = 1904;  // full year
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 5;  // 0 Sunday .. 6 Saturday (1904-01-01 was a Friday)
};

class Services {
 public:
  virtual ~Services() = default;

  // Shows the modal alert and returns when it is closed.
  virtual void show_alert(AlertLevel level, std::string_view title, std::string_view message) = 0;
  // Reports a problem at the level its title and message call for (alert_level_for).
  void alert(std::string_view title, std::string_view message) {
    show_alert(alert_level_for(title, message), title, message);
  }

  // A caption-less Yes/No question; true for Yes.
  virtual bool ask_yes_no(std::string_view question) = 0;
  // "This document has changed. Do you want to save current changes?" with Yes, No, Cancel.
  virtual SaveAnswer ask_save() = 0;

  // The modeless placard of long operations: main text, step text and meter.
  virtual void placard_show(std::string_view text) = 0;
  virtual void placard_step(std::string_view text) = 0;
  virtual void placard_range(int range) = 0;
  virtual void placard_position(int position) = 0;
  virtual void placard_close() = 0;

  // Now, as a timestamp: unsigned seconds since 1904-01-01 00:00:00 local time.
  virtual uint32_t now() = 0;
  // A timestamp as local time.
  virtual LocalTime local_time(uint32_t timestamp) = 0;
  // Milliseconds since some fixed moment, for pacing animations.
  virtual uint64_t tick_count() = 0;
  // A random number from 0 to 32767.
  virtual int random() = 0;

  virtual void beep() = 0;
  // Plays a wave file asynchronously, stopping the one playing; a missing file plays nothing.
  virtual void play_page_sound(const std::string& path) = 0;

  // The smallest share, in per cent, of the window system's resources still free. A platform
  // whose windows are limited only by memory has them all.
  virtual int free_resources_percent() { return 100; }

  // A file's last modification as a timestamp, or nothing when it cannot be had.
  virtual std::optional<uint32_t> file_modified_time(const std::string& path) = 0;
  virtual bool shift_key_down() = 0;
  // The directory the program was started from, without a final separator.
  virtual std::string application_directory() = 0;
  // The font families installed on the system, in the order the system lists them.
  virtual std::vector<std::string> installed_font_families() = 0;
};

}  // namespace qm

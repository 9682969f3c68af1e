// The desktop side of the platform seam: the ALERT dialog with its level's caption and fixed
// paragraphs, the caption-less questions, the modeless placard with its step text and meter,
// and the machine's clock, random source, beep, file times, Shift key and fonts.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <string_view>

#include "platform/services.h"

class QLabel;

namespace qm {

class MeterClass;

// The three fixed paragraphs a level's alert shows under its caption (empty when the string
// table has none).
std::array<std::string_view, 3> alert_paragraphs(AlertLevel level);

// The dialog template ALERT: the title after "Alert from:" (control 671), the message after
// "Message:" (673), the level's paragraphs (678, 675, 677), OK with the focus. Each control
// carries its number as its object name.
class AlertDialog : public QDialog {
  Q_OBJECT
 public:
  AlertDialog(QWidget* owner, AlertLevel level, const QString& title, const QString& message);
  QLabel* control(int number) const;
};

// The placard of long operations: main text (227), meter (228) and step text (240).
class Placard : public QDialog {
  Q_OBJECT
 public:
  Placard();
  QLabel* main_text() const { return main_text_; }
  QLabel* step_text() const { return step_text_; }
  MeterClass* meter() const { return meter_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* main_text_ = nullptr;
  QLabel* step_text_ = nullptr;
  MeterClass* meter_ = nullptr;
};

class QtServices : public Services {
 public:
  QtServices() = default;
  ~QtServices() override;

  // Alerts open over this window (the workspace); nullptr: no owner.
  void set_alert_owner(QWidget* owner) { alert_owner_ = owner; }
  // The placard while it is shown, else nullptr.
  Placard* placard() const { return placard_; }

  void show_alert(AlertLevel level, std::string_view title, std::string_view message) override;
  bool ask_yes_no(std::string_view question) override;
  SaveAnswer ask_save() override;
  void placard_show(std::string_view text) override;
  void placard_step(std::string_view text) override;
  void placard_range(int range) override;
  void placard_position(int position) override;
  void placard_close() override;
  uint32_t now() override;
  LocalTime local_time(uint32_t timestamp) override;
  uint64_t tick_count() override;
  int random() override;
  void beep() override;
  // Sound playing is not installed: nothing is played.
  void play_page_sound(const std::string& path) override;
  std::optional<uint32_t> file_modified_time(const std::string& path) override;
  bool shift_key_down() override;
  std::string application_directory() override;
  std::vector<std::string> installed_font_families() override;

 private:
  QPointer<QWidget> alert_owner_;
  QPointer<Placard> placard_;
  // When the placard's step text and meter were last painted: a long run changes them
  // thousands of times a second, and they are painted some thirty times a second.
  uint64_t placard_painted_ = 0;
  bool placard_due();
};

}  // namespace qm

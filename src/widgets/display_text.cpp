// The display set is Windows-1252: its characters come from the engine's table of it.
#include "widgets/display_text.h"

#include <QApplication>

#include "text/windows_1252.h"

namespace qm {

QString display_to_qstring(std::string_view display) {
  QString text;
  text.reserve(static_cast<qsizetype>(display.size()));
  for (char c : display) {
    text.append(QChar(static_cast<char16_t>(windows_1252_char(static_cast<uint8_t>(c)))));
  }
  return text;
}

bool display_set_holds(QChar c) { return windows_1252_byte(c.unicode()) >= 0; }

std::optional<std::string> exact_display(const QString& text) {
  std::string display;
  display.reserve(static_cast<std::size_t>(text.size()));
  for (QChar c : text) {
    const int byte = windows_1252_byte(c.unicode());
    if (byte < 0) return std::nullopt;
    display.push_back(static_cast<char>(byte));
  }
  return display;
}

std::string qstring_to_display(const QString& text) {
  std::string display;
  display.reserve(static_cast<std::size_t>(text.size()));
  for (QChar c : text) {
    const int byte = windows_1252_byte(c.unicode());
    display.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return display;
}

QValidator::State DisplaySetValidator::validate(QString& input, int&) const {
  for (QChar c : input) {
    if (!display_set_holds(c)) {
      QApplication::beep();
      return Invalid;
    }
  }
  return Acceptable;
}

}  // namespace qm

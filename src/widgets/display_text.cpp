// The display set is Windows-1252: its characters, and the rule for a character it cannot
// hold, come from the engine (store/character_sets.h).
#include "widgets/display_text.h"

#include <QApplication>

#include "store/character_sets.h"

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

// Both go through the engine's UTF-8 decoder, so that a character outside the 16-bit range
// (two QChars) counts as one character, as everywhere else.
std::optional<std::string> exact_display(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return typed_display_text(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::string qstring_to_display(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return display_text_from_utf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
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

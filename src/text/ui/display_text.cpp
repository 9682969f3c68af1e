// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the table below gives those 32 codes'
// characters, and the reverse lookup scans it (texts are short and the table tiny).
#include "text/ui/display_text.h"

#include <QApplication>

namespace qm {

namespace {

// Windows-1252 codes 0x80 to 0x9F; the five the code page leaves undefined keep their number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a character, or -1 when the set has none.
int display_byte(char16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u < 0x100)) return u;
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == u) return 0x80 + i;
  }
  return -1;
}

}  // namespace

QString display_to_qstring(std::string_view display) {
  QString text;
  text.reserve(static_cast<qsizetype>(display.size()));
  for (char c : display) {
    const auto byte = static_cast<unsigned char>(c);
    text.append(byte >= 0x80 && byte < 0xA0 ? QChar(kHighControls[byte - 0x80]) : QChar(byte));
  }
  return text;
}

bool display_set_holds(QChar c) { return display_byte(c.unicode()) >= 0; }

std::optional<std::string> exact_display(const QString& text) {
  std::string display;
  display.reserve(static_cast<std::size_t>(text.size()));
  for (QChar c : text) {
    const int byte = display_byte(c.unicode());
    if (byte < 0) return std::nullopt;
    display.push_back(static_cast<char>(byte));
  }
  return display;
}

std::string qstring_to_display(const QString& text) {
  std::string display;
  display.reserve(static_cast<std::size_t>(text.size()));
  for (QChar c : text) {
    const int byte = display_byte(c.unicode());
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

// The one crossing between the display character set (Windows-1252 bytes, as every string is
// kept inside the program) and Qt's Unicode strings. Everything shown goes out through
// display_to_qstring; everything typed, pasted or chosen comes in through qstring_to_display,
// and the edit fields refuse, with a beep, a character the set cannot hold.
#pragma once

#include <QString>
#include <QValidator>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// Every byte has a character: the five codes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same number.
QString display_to_qstring(std::string_view display);

// The display bytes of a text whose characters the set holds all; nullopt when one is not
// (a character that has no byte is never replaced by another).
std::optional<std::string> exact_display(const QString& text);

// The display bytes of a text that came through a display-set field (or from the program
// itself); a character the set cannot hold, which such a field never lets in, becomes '?'.
std::string qstring_to_display(const QString& text);

// True when the set holds the character.
bool display_set_holds(QChar c);

// The validator of every edit field whose text goes into a document: an edit that would put
// in a character the set cannot hold is refused and the machine beeps; the field keeps what
// it had.
class DisplaySetValidator : public QValidator {
 public:
  explicit DisplaySetValidator(QObject* parent = nullptr) : QValidator(parent) {}
  State validate(QString& input, int& position) const override;
};

}  // namespace qm

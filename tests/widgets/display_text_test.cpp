// The display set at the Qt boundary: every byte has one character and comes back as the same
// byte, a character outside the set is never silently turned into another, and an edit field
// refuses it.
#include "widgets/display_text.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QApplication>
#include <QKeyEvent>

#include "support/qt_application.h"

namespace qm {
namespace {

TEST(DisplayText, EveryByteHasOneCharacterAndComesBack) {
  struct Row {
    std::string display;
    char16_t unicode;
  };
  const Row rows[] = {
      {"A", u'A'},
      {"\x80", u'\u20AC'},  // euro sign
      {"\x81", u'\u0081'},  // undefined in the code page: the control of that number
      {"\x8D", u'\u008D'},
      {"\x92", u'\u2019'},
      {"\x9F", u'\u0178'},
      {"\xA0", u'\u00A0'},
      {"\xE9", u'\u00E9'},
      {"\xFF", u'\u00FF'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(row.display[0])));
    const QString text = display_to_qstring(row.display);
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text[0].unicode(), row.unicode);
    EXPECT_EQ(qstring_to_display(text), row.display);
    EXPECT_EQ(exact_display(text), row.display);
  }
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  EXPECT_EQ(exact_display(display_to_qstring(all)), all);
}

TEST(DisplayText, CharactersOutsideTheSetAreRefused) {
  testing::qt_application();
  EXPECT_EQ(exact_display(QStringLiteral("Caf\u00E9 \u03A9")), std::nullopt);
  EXPECT_EQ(qstring_to_display(QStringLiteral("a\u2192b")), "a?b");
  EXPECT_EQ(qstring_to_display(QStringLiteral("a\U0001F600b")), "a?b");  // two QChars, one character
  EXPECT_FALSE(display_set_holds(QChar(u'\u0100')));
  EXPECT_TRUE(display_set_holds(QChar(u'\u2122')));

  QLineEdit field;
  field.setValidator(new DisplaySetValidator(&field));
  testing::type_text(&field, QStringLiteral("R\u00E9sum\u00E9 \u2013 \u4E2D!"));
  EXPECT_EQ(field.text(), QStringLiteral("R\u00E9sum\u00E9 \u2013 !"));
  EXPECT_EQ(exact_display(field.text()), "R\xE9sum\xE9 \x96 !");
}

}  // namespace
}  // namespace qm

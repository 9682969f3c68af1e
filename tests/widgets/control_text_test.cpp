// The control texts as the adapter reads them, the widgets and bars it makes from templates in
// dialog units, and the pictures and cursors the texts name.
#include "widgets/control_text.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>
#include <bit>

#include "support/qt_application.h"

namespace qm {
namespace {

// A button text is three digits with an optional suffix letter, then a caption, then picture names
// parted by colons. A text that does not start that way is all caption.
TEST(ControlText, ButtonTexts) {
  struct Row {
    const char* text;
    std::string digits;
    char suffix;
    std::string caption;
    std::vector<std::string> pictures;
    bool check, radio;
  };
  // The digits alone do not settle the kind: 333 appears here as a check box, a radio button and a
  // plain button, each with four pictures. A closing semicolon adds no empty picture name.
  // "12;x;y" has only two digits, so it stays whole, semicolons included.
  const Row rows[] = {
      {"443;Back;Backup:Backdn", "443", 0, "Back", {"Backup", "Backdn"}, false, false},
      {"445;Links;LinksUp:LinksDn;", "445", 0, "Links", {"LinksUp", "LinksDn"}, false, false},
      {"333w;Ignore case;HC1:HC2:HC3:HC4", "333", 'w', "Ignore case", {"HC1", "HC2", "HC3", "HC4"},
       true, false},
      {"333;Tall/;HR1:HR2:HR3:HR2", "333", 0, "Tall/", {"HR1", "HR2", "HR3", "HR2"}, false, true},
      {"333i;;bold1:bold2:bold3:bold4", "333", 'i', "", {"bold1", "bold2", "bold3", "bold4"},
       false, false},
      {"441;;", "441", 0, "", {}, false, false},
      {"444;History", "444", 0, "History", {}, false, false},
      {"441;>> ASSIGN;", "441", 0, ">> ASSIGN", {}, false, false},
      {"Cancel", "", 0, "Cancel", {}, false, false},
      {"12;x;y", "", 0, "12;x;y", {}, false, false},
  };
  for (const Row& row : rows) {
    ButtonText parsed = parse_button_text(row.text);
    EXPECT_EQ(parsed.digits, row.digits) << row.text;
    EXPECT_EQ(parsed.suffix, row.suffix) << row.text;
    EXPECT_EQ(parsed.caption, row.caption) << row.text;
    EXPECT_EQ(parsed.pictures, row.pictures) << row.text;
    EXPECT_EQ(parsed.check_box(), row.check) << row.text;
    EXPECT_EQ(parsed.radio_button(), row.radio) << row.text;
  }
}

TEST(ControlText, ListEditAndStaticTexts) {
  struct ListRow {
    const char* text;
    int width;
    bool has_text, has_integer;
  };
  // The number between percent signs is the width, and a text without one reports 0. The codes
  // that follow tell whether an entry carries a text, an integer or both.
  for (const ListRow& row : {ListRow{"%120%ss%ni", 120, true, true}, ListRow{"%80%ss%ni", 80, true, true},
                             ListRow{"%ss", 0, true, false}}) {
    ListText parsed = parse_list_text(row.text);
    EXPECT_EQ(parsed.width, row.width) << row.text;
    EXPECT_EQ(parsed.has_text, row.has_text) << row.text;
    EXPECT_EQ(parsed.has_integer, row.has_integer) << row.text;
  }
  struct EditRow {
    const char* text;
    EditKind kind;
    std::string picture;
  };
  // Whatever follows the type code is the picture, kept unchanged: "%nl*,##0" is a 32-bit integer
  // shown as "*,##0". Without a remainder the picture is empty.
  for (const EditRow& row : {EditRow{"%ss", EditKind::kText, ""},
                             EditRow{"%ni", EditKind::kInteger16, ""},
                             EditRow{"%nl*,##0", EditKind::kInteger32, "*,##0"},
                             EditRow{"%aDm/d/yy h:mm ap", EditKind::kDate, "m/d/yy h:mm ap"}}) {
    EditText parsed = parse_edit_text(row.text);
    EXPECT_EQ(parsed.kind, row.kind) << row.text;
    EXPECT_EQ(parsed.picture, row.picture) << row.text;
  }
  // Qt reads "M" as month and "m" as minute, so the month has to be raised while the "mm" after
  // the hour stays as it is.
  EXPECT_EQ(date_format_of("m/d/yy h:mm ap"), "M/d/yy h:mm ap");

  struct StaticRow {
    const char* text;
    std::optional<QColor> background;
    std::string caption;
  };
  // An empty bracket pair in front is passed over and the colour after it becomes the background.
  // A component above 255 is no colour, so "[300,0,0];X" remains a caption with its brackets.
  for (const StaticRow& row :
       {StaticRow{"[];[192,192,192];Size", QColor(192, 192, 192), "Size"},
        StaticRow{"[255,0,0];Warm", QColor(255, 0, 0), "Warm"},
        StaticRow{"Keyword:", std::nullopt, "Keyword:"},
        StaticRow{"[300,0,0];X", std::nullopt, "[300,0,0];X"}}) {
    StaticText parsed = parse_static_text(row.text);
    EXPECT_EQ(parsed.background, row.background) << row.text;
    EXPECT_EQ(parsed.caption, row.caption) << row.text;
  }
}

TEST(ControlText, NumberPicturesAndReading) {
  struct FormatRow {
    int64_t value;
    const char* picture;
    const char* shown;
  };
  // Commas go between groups of three digits, counted without the sign: 999 gets none and -1234
  // becomes "-1,234". An empty picture prints the bare digits.
  for (const FormatRow& row : {FormatRow{1234567, "*,##0", "1,234,567"}, FormatRow{999, "*,##0", "999"},
                               FormatRow{1000, "*,##0", "1,000"}, FormatRow{-1234, "*,##0", "-1,234"},
                               FormatRow{0, "*,##0", "0"}, FormatRow{1234567, "", "1234567"}}) {
    EXPECT_EQ(format_number(row.value, row.picture), row.shown) << row.value;
  }
  struct ReadRow {
    const char* typed;
    EditKind kind;
    std::optional<int64_t> value;
  };
  // Commas are skipped when reading, and the kind sets the range: 32767 and -32768 fit 16 bits but
  // 32768 does not, and 2,147,483,648 is one past the 32-bit maximum. An empty field gives no
  // value rather than 0, so callers can tell the two apart.
  for (const ReadRow& row : {ReadRow{"1,234", EditKind::kInteger32, 1234},
                             ReadRow{"32767", EditKind::kInteger16, 32767},
                             ReadRow{"32768", EditKind::kInteger16, std::nullopt},
                             ReadRow{"-32768", EditKind::kInteger16, -32768},
                             ReadRow{"2,147,483,648", EditKind::kInteger32, std::nullopt},
                             ReadRow{"12a", EditKind::kInteger32, std::nullopt},
                             ReadRow{"", EditKind::kInteger16, std::nullopt}}) {
    EXPECT_EQ(read_number(row.typed, row.kind), row.value) << row.typed;
  }
}

TEST(ControlText, DateFieldHoldsTenBytes) {
  EditDate date{2024, 3, 9, 17, 45};
  std::array<uint8_t, 10> bytes = encode_edit_date(date);
  // The year is held as a 16-bit count from 1900, 2024 - 1900 = 124, followed by one byte each for
  // month, day, hour and minute. The last four bytes are zero here.
  std::array<uint8_t, 10> expected{124, 0, 3, 9, 17, 45, 0, 0, 0, 0};
  // The year is stored in the machine's own byte order, so on a big-endian one the expected pair
  // has to be turned round.
  if constexpr (std::endian::native == std::endian::big) std::swap(expected[0], expected[1]);
  EXPECT_EQ(bytes, expected);
  EditDate back = decode_edit_date(bytes);
  EXPECT_EQ(back.year, 2024);
  EXPECT_EQ(back.month, 3);
  EXPECT_EQ(back.day, 9);
  EXPECT_EQ(back.hour, 17);
  EXPECT_EQ(back.minute, 45);
}

TEST(ControlText, BarFromTemplateInDialogUnits) {
  testing::qt_application();
  DialogUnits units = bar_dialog_units();
  // The base units follow the font in use, so the test accepts a range; geometry further down is
  // compared through the same units instead of fixed pixels.
  EXPECT_GE(units.base_x, 4);
  EXPECT_LE(units.base_x, 9);
  EXPECT_GE(units.base_y, 10);
  EXPECT_LE(units.base_y, 18);
  // Horizontal dialog units are quarters of the base width and vertical ones eighths of the base
  // height. With a base of 6 by 13, a width of 40 gives 40 * 6 / 4 = 60 and a height of 16 gives
  // 16 * 13 / 8 = 26.
  EXPECT_EQ((DialogUnits{6, 13}.to_pixels(4, 8, 40, 16)), QRect(6, 13, 60, 26));

  // Each control lists its class, text, number, then left, top, width and height in dialog units.
  // The number is what bar_control() looks up and what the notifications report.
  BarTemplate bar{"TESTBAR", 240, 20,
                  {{"HButt", "343;;Butmap", 303, 2, 2, 20, 16},
                   {"HButt", "333w;Show links;HC1:HC2:HC3:HC4", 425, 24, 4, 50, 10},
                   {"HButt", "333;Tall/;HR1:HR2:HR3:HR2", 235, 76, 4, 30, 10},
                   {"HStat", "[];[192,192,192];Scale", 226, 108, 5, 24, 8},
                   {"HComb", "%120%ss%ni", 402, 134, 3, 50, 60},
                   {"HEdit", "%ss", 304, 186, 3, 50, 12},
                   {"HStat", "Swash", 900, 0, 0, 10, 10},
                   {"HStat", "Note", 901, 0, 0, 10, 10}}};
  // The callback writes into this list by reference, so it is declared before the owner of the bar
  // and outlives the widgets that may still call it.
  std::vector<std::pair<int, int>> sent;
  QWidget* made = make_bar(bar, nullptr, [&sent](int number, int note) { sent.push_back({number, note}); });
  // The bar is made without a parent, so no Qt parent would delete it; the pointer does so even
  // when an ASSERT leaves the test early.
  std::unique_ptr<QWidget> owner(made);
  EXPECT_EQ(made->size(), units.to_pixels(0, 0, 240, 20).size());
  EXPECT_EQ(made->objectName(), "TESTBAR");
  auto* map = qobject_cast<QToolButton*>(bar_control(made, 303));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->geometry(), units.to_pixels(2, 2, 20, 16));
  EXPECT_FALSE(map->icon().isNull());
  EXPECT_NE(qobject_cast<QCheckBox*>(bar_control(made, 425)), nullptr);
  auto* tall = qobject_cast<QRadioButton*>(bar_control(made, 235));
  ASSERT_NE(tall, nullptr);
  // The parser keeps the slash in "Tall/"; it is dropped only when the radio button is made.
  EXPECT_EQ(tall->text(), "Tall");
  auto* label = qobject_cast<QLabel*>(bar_control(made, 226));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Scale");
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor(192, 192, 192));
  QWidget* scale = bar_control(made, 402);
  ASSERT_NE(qobject_cast<QComboBox*>(scale), nullptr);
  // The template's 60 units include the dropped-down list; closed, the combo is one line.
  EXPECT_EQ(scale->y(), units.to_pixels(0, 3, 0, 0).y());
  EXPECT_LT(scale->height(), units.to_pixels(0, 0, 0, 60).height() / 2);
  EXPECT_EQ(bar_control(made, 999), nullptr);
  // A static text that names a picture shows it; any other caption stays text.
  auto* swash = qobject_cast<QLabel*>(bar_control(made, 900));
  ASSERT_NE(swash, nullptr);
  EXPECT_FALSE(swash->pixmap().isNull());
  EXPECT_EQ(qobject_cast<QLabel*>(bar_control(made, 901))->text(), "Note");

  // A hidden widget does not take the focus until it is shown, so the bar is shown before the line
  // edit gets setFocus().
  made->show();
  QTest::mouseClick(map, Qt::LeftButton);
  auto* edit = qobject_cast<QLineEdit*>(bar_control(made, 304));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  // Typing, then erasing the last character: the field tells it was cleared. A character the
  // display set cannot hold never gets in.
  QTest::keyClicks(edit, "ok");
  // The event is built by hand so that it carries the Greek letter as its text without needing a
  // key for it. sendEvent() delivers it before returning, so the field can be checked on the next
  // line.
  QKeyEvent omega(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u03A9"));
  QApplication::sendEvent(edit, &omega);
  EXPECT_EQ(edit->text(), "ok");
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Backspace);
  // The list is exact, so it also proves what stays silent: typing "ok" and the first Backspace,
  // which leaves "o", send nothing. Only the step to an empty field reports a clear.
  std::vector<std::pair<int, int>> expected{{303, kNotifyClicked}, {304, kNotifyEnter}, {304, kNotifyCleared}};
  EXPECT_EQ(sent, expected);
  testing::save_grab(*made, "control_text_bar");

  // Entries keep their integers; an integer no entry holds selects nothing.
  append_entry(scale, "Normal", 100);
  append_entry(scale, "50%", 50);
  EXPECT_TRUE(select_entry_by_value(scale, 50));
  EXPECT_EQ(current_entry_value(scale), 50);
  EXPECT_FALSE(select_entry_by_value(scale, 7));
  // A failed selection leaves the earlier one standing, so the combo still gives 50 and not an
  // empty choice.
  EXPECT_EQ(current_entry_value(scale), 50);
  // The same helpers serve a list box, where having no current entry gives no value instead of a
  // number that could be mistaken for an entry's integer.
  QListWidget list;
  EXPECT_EQ(current_entry_value(&list), std::nullopt);
  append_entry(&list, "a link", 12);
  EXPECT_TRUE(select_entry_by_value(&list, 12));
  EXPECT_EQ(current_entry_value(&list), 12);
}

// Every picture and cursor the system's control texts and windows name is among our resources.
TEST(ControlText, EveryNamedPictureAndCursorExists) {
  testing::qt_application();
  // Some names differ only in case, such as "note1" and "Note1" or "clip" and "Clip", and the
  // lookup has to find a picture under each spelling.
  const char* pictures[] = {
      "norm1", "norm2", "norm3", "creat1", "creat2", "creat3", "aster1", "aster2", "aster3",
      "nav1", "nav2", "nav3", "link1", "link2", "link3", "tun1", "tun2", "Backup", "Backdn",
      "LinksUp", "LinksDn", "clip1", "clip", "note1", "note2", "note3", "Butmap", "BUTTRE",
      "BUTOUTL", "Butcht", "BUTDOC", "BUTUP1", "BUTUP2", "BUTUP0", "BUTLF1", "BUTlf2", "BUTRT1",
      "BUTRT2", "BUTDN1", "BUTDN2", "BUTLOC1", "BUTLOC2", "bold1", "bold4", "ital1", "ital4",
      "ul1", "ul4", "left1", "left4", "center1", "center4", "right1", "right4", "Note1",
      "Note2", "Clip", "Clip1", "Swash", "Arrow", "Arrow2", "Arrowh", "Arrowh2",
      "QuillmarchIcon", "MapIcon", "ChartIcon", "TreeMapIcon", "OutlineIcon", "FindIcon"};
  for (const char* name : pictures) {
    QIcon icon(picture_file(name));
    // A QIcon made from a file name does not show by itself whether the file could be read, so the
    // test asks for an actual pixmap.
    EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << name;
  }
  const char* cursors[] = {"UpCursor", "DownCursor", "LeftCursor", "RightCursor", "RArrowCursor",
                           "EditCursor", "NoEditCursor", "PathCursor", "NoPathCursor",
                           "CreateToolCursor", "HandCursor", "GrabCursor", "TBarCur", "NoTBarCur"};
  for (const char* name : cursors) {
    QCursor cursor = named_cursor(name);
    // An unknown name falls back to the plain arrow, as the last check shows, so a missing cursor
    // would raise no error. Only the bitmap shape proves that the named picture was loaded.
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << name;
    EXPECT_FALSE(cursor.pixmap().isNull()) << name;
  }
  EXPECT_EQ(named_cursor("NoSuchCursor").shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace qm

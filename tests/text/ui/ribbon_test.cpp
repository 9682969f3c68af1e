// The ribbon as the author uses it: filled once, showing the style of the selection, each
// control applying its change, faces entered into the font table (or refused when it is
// full), and the status texts under the mouse.
#include "text/ui/ribbon.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QTest>

#include "fake_ribbon_target.h"
#include "store/document.h"
#include "store/text_storage.h"
#include "support/qt_application.h"
#include "support/recording_services.h"
#include "text/ruler_rules.h"
#include "widgets/colour_button.h"
#include "widgets/control_text.h"

namespace qm {
namespace {

// Writes each entry as text=data, so one comparison checks the order, the shown text and the value
// behind it, as in "+3=3".
QStringList items(QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts << box->itemText(i) + "=" + box->itemData(i).toString();
  return texts;
}

// What a box shows: its current entry, or its blank text in brackets.
QString shown(QComboBox* box) {
  // The brackets mark that no entry is chosen: "[11]" is a size shown as placeholder text, while
  // "12" is a chosen entry.
  return box->currentIndex() >= 0 ? box->currentText() : "[" + box->placeholderText() + "]";
}

// The selection's style: one run, or parts that vary.
SelectionStyle style_of(int16_t font, int16_t size, Rgb colour, uint8_t face) {
  // A run keeps 16 bits for each colour part, so the 8-bit value goes into the high byte: 160
  // becomes 40960. With a single run, the face bits of the run are also the bits found everywhere.
  SelectionStyle style;
  style.run.font_number = font;
  style.run.size = size;
  style.run.red = static_cast<uint16_t>(colour.r << 8);
  style.run.green = static_cast<uint16_t>(colour.g << 8);
  style.run.blue = static_cast<uint16_t>(colour.b << 8);
  style.run.face = face;
  style.face_everywhere = face;
  return style;
}
// The run keeps its font, size and colour, so a ribbon that ignored the flags would show them and
// fail the test. No face bit is common to all parts, hence 0.
SelectionStyle mixed(SelectionStyle style) {
  style.mixed_font = style.mixed_size = style.mixed_colour = true;
  style.face_everywhere = 0;
  return style;
}

// A change of one part, as each control asks for.
StyleChange sized(int16_t size) {
  // Each of these builders sets its own part and leaves the rest at the defaults, so comparing a
  // whole StyleChange also proves that a control touched nothing else.
  StyleChange c;
  c.size = size;
  return c;
}
StyleChange face(int16_t font_number) {
  StyleChange c;
  c.font_number = font_number;
  return c;
}
StyleChange coloured(int colour) {
  StyleChange c;
  c.colour = colour;
  return c;
}
// Bits to set and bits to clear are kept apart so that a change can leave the other face bits
// alone: clearing bold is bits(0, kFaceBold) and says nothing about italic.
StyleChange bits(uint8_t set, uint8_t clear) {
  StyleChange c;
  c.face_set = set;
  c.face_clear = clear;
  return c;
}

// Members are built in the order they are declared: the application first because the ribbon is a
// widget, then the services and preferences the document needs, and the ribbon last. They are
// destroyed in reverse, so the target and document outlive the ribbon that uses them.
struct RibbonTest : ::testing::Test {
  void SetUp() override {
    document.make_new();
    // The table is cut down to two known faces, while the ribbon is offered four. Liberation Mono
    // and DejaVu Sans can therefore be chosen but have no table number yet, which the tests for
    // new faces rely on.
    document.options.fonts.clear();
    document.options.fonts.add(3, "Liberation Sans", false);
    document.options.fonts.add(4096, "Liberation Serif", true);
    // Comes after the setup changes to the document, so that a changed document later on is the
    // ribbon's doing.
    document.context.notifier.clear_changed();
    ribbon.set_target(&target);
  }
  QComboBox* box(int number) const { return qobject_cast<QComboBox*>(ribbon.control(number)); }
  QAbstractButton* button(int number) const { return qobject_cast<QAbstractButton*>(ribbon.control(number)); }
  // Chooses the entry with this text, as a click in the dropped-down list does.
  void choose(int number, const QString& text) {
    // Setting the index does not emit activated, so the signal is sent by hand. The index is
    // checked first because findText gives -1 for an entry that does not exist.
    QComboBox* b = box(number);
    const int index = b->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    b->setCurrentIndex(index);
    emit b->activated(index);
  }
  // Joins the numbers of all pressed buttons, so "421" means that button and no other; two pressed
  // buttons would give a longer text and none an empty one.
  QString pressed_justification() const {
    QString pressed;
    for (int number : {ribbon::kLeftJustify, ribbon::kCentre, ribbon::kRightJustify}) {
      if (button(number)->isChecked()) pressed += QString::number(number);
    }
    return pressed;
  }

  QApplication& application = testing::qt_application();
  testing::RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  testing::FakeRibbonTarget target;
  Ribbon ribbon{document, {"Liberation Sans", "Liberation Serif", "Liberation Mono", "DejaVu Sans"}};
};

TEST_F(RibbonTest, IsFilledOnceWithLeadingsSizesAndFaces) {
  // The fresh ribbon never gets a target, so its leading of +0 and size of 12 are what it shows
  // before any selection is known.
  Ribbon fresh(document, {"Liberation Sans", "DejaVu Sans"});
  EXPECT_EQ(items(box(ribbon::kLeading)).join(' '), "-2=-2 -1=-1 +0=0 +1=1 +2=2 +3=3 +4=4 +5=5 +6=6 +7=7");
  EXPECT_EQ(items(box(ribbon::kSize)).join(' '),
            "7=7 9=9 10=10 12=12 14=14 16=16 18=18 20=20 24=24 36=36 48=48 72=72");
  QComboBox* leading = qobject_cast<QComboBox*>(fresh.control(ribbon::kLeading));
  QComboBox* size = qobject_cast<QComboBox*>(fresh.control(ribbon::kSize));
  QComboBox* faces = qobject_cast<QComboBox*>(fresh.control(ribbon::kFont));
  EXPECT_EQ(leading->currentText(), "+0");
  EXPECT_EQ(fresh.leading(), 0);
  EXPECT_EQ(size->currentText(), "12");
  EXPECT_EQ(faces->count(), 2);
  EXPECT_EQ(faces->itemText(1), "DejaVu Sans");
  EXPECT_EQ(control_number(&fresh), kRibbonControl);
}

TEST_F(RibbonTest, TheFontBoxOffersScalableFacesByNameOnce) {
  const QStringList faces = scalable_font_faces();
  ASSERT_FALSE(faces.isEmpty()) << "no fonts installed";
  for (const QString& face : faces) {
    EXPECT_TRUE(QFontDatabase::isScalable(face)) << face.toStdString();
    // Qt adds the foundry in brackets to a family name that several foundries share; such names
    // must not reach the box.
    EXPECT_FALSE(face.contains(" [")) << face.toStdString();
    EXPECT_EQ(faces.count(face), 1) << face.toStdString();
  }
  // With no style shown yet, the font box must have no current entry. A QComboBox would otherwise
  // select the first item added to it.
  Ribbon unshown(document, faces);
  EXPECT_EQ(qobject_cast<QComboBox*>(unshown.control(ribbon::kFont))->currentIndex(), -1);
}

TEST_F(RibbonTest, ShowsTheStyleOfTheSelection) {
  struct Row {
    const char* name;
    SelectionStyle style;
    QString size, face;
    bool bold, italic, underline;
  };
  // Font 77 is not in the table, so the body face is shown, and in brackets because Times New
  // Roman is not among the box's entries. Size 11 is likewise missing from the list. In the mixed
  // row the run still says 18 and font 3, yet both boxes go blank and bold is not pressed.
  const Row rows[] = {
      {"one run", style_of(3, 18, {255, 0, 0}, kFaceBold | kFaceUnderline), "18", "Liberation Sans", true, false, true},
      {"a system face", style_of(4096, 9, {0, 0, 0}, kFaceItalic), "9", "Liberation Serif", false, true, false},
      {"a size the box lacks", style_of(3, 11, {}, 0), "[11]", "Liberation Sans", false, false, false},
      {"an unknown number shows the body face", style_of(77, 12, {}, 0), "12", "[Times New Roman]", false, false,
       false},
      {"everything mixed", mixed(style_of(3, 18, {}, kFaceBold)), "[]", "[]", false, false, false},
  };
  for (const Row& row : rows) {
    target.style = row.style;
    ribbon.show_style();
    EXPECT_EQ(shown(box(ribbon::kSize)), row.size) << row.name;
    EXPECT_EQ(shown(box(ribbon::kFont)), row.face) << row.name;
    EXPECT_EQ(button(ribbon::kBold)->isChecked(), row.bold) << row.name;
    EXPECT_EQ(button(ribbon::kItalic)->isChecked(), row.italic) << row.name;
    EXPECT_EQ(button(ribbon::kUnderline)->isChecked(), row.underline) << row.name;
  }
  // Colour, justification and leading are checked with one further style. The target answers for
  // the last two separately, since they are not part of the selection's style.
  target.style = style_of(3, 12, {0, 160, 160}, 0);
  target.shown_justification = Justification::Right;
  target.shown_leading = -2;
  ribbon.show_style();
  EXPECT_EQ(ribbon.colour_button()->colour(), colour_value(0, 160, 160));
  EXPECT_EQ(pressed_justification(), "421");
  EXPECT_EQ(shown(box(ribbon::kLeading)), "-2");
}

TEST_F(RibbonTest, EachControlAppliesItsChange) {
  choose(ribbon::kSize, "24");
  // Bold is clicked twice on purpose: the first click presses the button and asks to set the bit,
  // the second releases it and asks to clear it.
  QTest::mouseClick(button(ribbon::kBold), Qt::LeftButton);
  QTest::mouseClick(button(ribbon::kBold), Qt::LeftButton);
  QTest::mouseClick(button(ribbon::kItalic), Qt::LeftButton);
  QTest::mouseClick(button(ribbon::kUnderline), Qt::LeftButton);
  // The command is emitted directly instead of going through the colour menu. Command 266 must
  // arrive as colour 5 and leave the button showing 255, 0, 0.
  emit ribbon.colour_button()->command(266);
  const std::vector<StyleChange> expected = {
      sized(24), bits(kFaceBold, 0), bits(0, kFaceBold), bits(kFaceItalic, 0), bits(kFaceUnderline, 0), coloured(5),
  };
  // The full list in order proves one change for each action, with nothing sent twice.
  EXPECT_EQ(target.applied, expected);
  EXPECT_EQ(ribbon.colour_button()->colour(), colour_value(255, 0, 0));

  QTest::mouseClick(button(ribbon::kCentre), Qt::LeftButton);
  QTest::mouseClick(button(ribbon::kRightJustify), Qt::LeftButton);
  EXPECT_EQ(target.justifications, (std::vector<Justification>{Justification::Centre, Justification::Right}));
  // The target was told of both clicks, but centre must have come up again when right was pressed.
  EXPECT_EQ(pressed_justification(), "421");

  choose(ribbon::kLeading, "+7");
  choose(ribbon::kLeading, "-2");
  // The target receives the numbers behind the entries, so "+7" arrives as 7 without its sign
  // text.
  EXPECT_EQ(target.leadings, (std::vector<int>{7, -2}));
  EXPECT_EQ(ribbon.leading(), -2);

  QTest::mouseClick(button(ribbon::kEdit), Qt::LeftButton);
  EXPECT_EQ(target.toggles, 1);
}

TEST_F(RibbonTest, TheJustificationButtonsFollowOnlyTheThreeValues) {
  // The order of the rows matters, because each starts from the buttons the last one left. 16
  // presses centre, 32 right and 0 left; 8 and 48 match none of these, so the earlier button stays
  // pressed, and a test of single bits would wrongly accept 48.
  const std::pair<int, QString> rows[] = {{16, "420"}, {8, "420"}, {32, "421"}, {48, "421"}, {0, "419"}};
  for (const auto& [value, pressed] : rows) {
    ribbon.RIBBONPROC(ribbon::kSetJustification, value);
    EXPECT_EQ(pressed_justification(), pressed) << value;
  }
}

TEST_F(RibbonTest, AChosenFaceIsAppliedByItsTableNumberAndANewOneEntered) {
  // Liberation Serif is already in the table as 4096, so its number is reused. Liberation Mono is
  // not, so it must be entered before its change can name a number.
  choose(ribbon::kFont, "Liberation Serif");
  choose(ribbon::kFont, "Liberation Mono");
  ASSERT_EQ(target.applied.size(), 2u);
  EXPECT_EQ(target.applied[0], face(4096));
  // The number given to a new face is not fixed by the test; it is looked up, and then checked
  // both through the table and in the applied change.
  const int16_t mono = document.options.fonts.number_of("Liberation Mono");
  EXPECT_EQ(document.options.face_of(mono), "Liberation Mono");
  EXPECT_EQ(target.applied[1], face(mono));
  EXPECT_EQ(shown(box(ribbon::kFont)), "Liberation Mono");
  EXPECT_TRUE(document.changed()) << "the options must be saved with the new face";
  EXPECT_EQ(services.beeps, 0);
}

TEST_F(RibbonTest, AFullFontTableRefusesANewFaceWithABeep) {
  // The loop adds 1021 faces to the two from SetUp, 1023 in all. Their numbers run from 12 to 1032
  // and so avoid 3 and 4096, which are already taken.
  for (int i = 2; i < 1023; ++i) document.options.fonts.add(static_cast<int16_t>(i + 10), "Face " + std::to_string(i), false);
  ASSERT_TRUE(document.options.fonts.full());
  // The style is shown before the refused choice so that the font box has a known face to go back
  // to.
  target.style = style_of(3, 12, {}, 0);
  ribbon.show_style();
  choose(ribbon::kFont, "DejaVu Sans");
  EXPECT_TRUE(target.applied.empty());
  EXPECT_EQ(services.beeps, 1);
  EXPECT_EQ(shown(box(ribbon::kFont)), "Liberation Sans") << "the box shows the selection's face again";
  // A face that already has a number needs no new entry, so a full table must not stop it from
  // being applied.
  choose(ribbon::kFont, "Liberation Serif");
  EXPECT_EQ(target.applied, std::vector<StyleChange>{face(4096)});
}

TEST_F(RibbonTest, TheControlUnderTheMouseGivesItsStatusText) {
  std::vector<QString> texts;
  ribbon.status = [&texts](const QString& text) { texts.push_back(text); };
  for (int number : {ribbon::kBold, ribbon::kFont, ribbon::kColour, ribbon::kLeadingLabel, ribbon::kEdit}) {
    // Sending the events directly makes the test independent of where the real pointer is, and
    // sendEvent returns after delivery, so the texts arrive in order.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(ribbon.control(number), &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(ribbon.control(number), &leave);
  }
  // Each control gives two texts, its own on entering and an empty one on leaving. The leading
  // label has no text of its own but still reports an empty one, which clears whatever was shown
  // before.
  const std::vector<QString> expected = {"Bold text", "", "Select text font", "", "Select text color", "",
                                         "", "", "Hide the ruler", ""};
  EXPECT_EQ(texts, expected);
}

TEST_F(RibbonTest, Picture) {
  target.style = style_of(3, 14, {0, 0, 255}, kFaceBold);
  target.shown_justification = Justification::Centre;
  // Takes the size the ribbon asks for itself, so the height check at the end tests the ribbon's
  // own hint against kRibbonHeight.
  ribbon.resize(ribbon.sizeHint());
  ribbon.show_style();
  ribbon.show();
  const QString path = testing::save_grab(ribbon, "ribbon");
  EXPECT_FALSE(path.isEmpty());
  EXPECT_EQ(ribbon.height(), kRibbonHeight);
}

}  // namespace
}  // namespace qm

// The Qt side of the seam: the ALERT dialog of each level, the placard and the meter's
// painting rule. Each test that shows something saves its picture.
#include "shell/qt_services.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <cstring>

#include "shell/meter.h"
#include "support/qt_application.h"

namespace qm::testing {
namespace {

TEST(AlertDialog, ShowsTheLevelsCaptionAndParagraphs) {
  qt_application();
  struct Row {
    AlertLevel level;
    const char* caption;
    int paragraphs;
    const char* first;
  };
  const Row rows[] = {
      {AlertLevel::Alert, "Alert", 3, "Quillmarch has detected a serious error."},
      {AlertLevel::Advice, "Advice", 1, "Quillmarch has encountered an unexpected situation."},
      {AlertLevel::Warning, "Warning", 3, "Quillmarch has encountered an unexpected situation and cannot"},
      {AlertLevel::Note, "Note!", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    AlertDialog dialog(nullptr, row.level, "Open file", "Quillmarch was unable to open \"a.qmw\".");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), row.caption);
    EXPECT_EQ(dialog.control(671)->text(), "Open file");
    EXPECT_EQ(dialog.control(673)->text(), "Quillmarch was unable to open \"a.qmw\".");
    int shown = 0;
    for (int number : {678, 675, 677}) {
      if (dialog.control(number)->isVisible()) ++shown;
    }
    EXPECT_EQ(shown, row.paragraphs);
    EXPECT_EQ(dialog.control(678)->text().left(static_cast<int>(std::strlen(row.first))), row.first);
    EXPECT_TRUE(dialog.findChild<QWidget*>("1")->hasFocus() || !dialog.isActiveWindow());
    EXPECT_FALSE(save_grab(dialog, QString("alert_%1").arg(row.caption).remove('!')).isEmpty());
  }
}

TEST(Placard, ShowingAgainOnlyChangesTheText) {
  qt_application();
  QtServices services;
  services.placard_show("Loading story");
  Placard* placard = services.placard();
  ASSERT_NE(placard, nullptr);
  services.placard_step("Reading 12 spaces");
  services.placard_range(12);
  services.placard_position(6);
  services.placard_show("Saving...");
  EXPECT_EQ(services.placard(), placard);
  EXPECT_EQ(placard->main_text()->text(), "Saving...");
  EXPECT_EQ(placard->step_text()->text(), "Reading 12 spaces");
  EXPECT_EQ(placard->meter()->value(), 6);
  EXPECT_EQ(placard->meter()->range(), 12);
  save_grab(*placard, "placard");
  services.placard_close();
  EXPECT_EQ(services.placard(), nullptr);
}

TEST(Meter, FillsInProportionFullAboveRangeAndOnlyFramesForRangeZero) {
  qt_application();
  const QColor dark(64, 64, 64);
  const QColor light(192, 192, 192);
  struct Row {
    const char* name;
    int value;
    int range;
    // Colours at the interior's left, middle and right ('d' dark, 'l' light, '-' neither).
    const char* expected;
  };
  const Row rows[] = {
      {"empty", 0, 100, "lll"},
      {"a quarter", 25, 100, "dll"},
      {"three quarters", 75, 100, "ddl"},
      {"value above range", 150, 100, "ddd"},
      {"range 0", 50, 0, "---"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Lower than one line of text: no label part, so the bar's interior is x 3..96, y 2..7 (with
    // nothing filled, its first column stays unpainted: the rest starts one pixel further right).
    MeterClass meter;
    meter.resize(100, 10);
    meter.set_range(row.range);
    meter.set_value(row.value);
    const QImage image = meter.grab().toImage();
    std::string seen;
    for (int x : {4, 50, 96}) {
      const QColor at = image.pixelColor(x, 5);
      seen += at == dark ? 'd' : at == light ? 'l' : '-';
    }
    EXPECT_EQ(seen, row.expected);
    save_grab(meter, QString("meter_%1").arg(row.name).replace(' ', '_'));
  }
}

TEST(Meter, TallMeterShowsItsLabelAboveTheBar) {
  qt_application();
  MeterClass meter;
  meter.resize(120, 60);
  meter.set_label("GDI");
  meter.set_value(100);
  const QImage image = meter.grab().toImage();
  // The bar starts below the label's line: the row just under the top frame is not filled.
  EXPECT_NE(image.pixelColor(60, 3), QColor(64, 64, 64));
  EXPECT_EQ(image.pixelColor(60, 50), QColor(64, 64, 64));
  save_grab(meter, "meter_with_label");
}

TEST(Meter, LabelMenuSetsTheModeAndTheLabel) {
  qt_application();
  QWidget dialog;
  dialog.resize(200, 80);
  auto* meter = new MeterClass(&dialog);
  meter->setGeometry(10, 10, 160, 50);
  dialog.show();
  // A new meter has mode 0: refreshing its label hides it.
  meter->refresh_label();
  EXPECT_FALSE(meter->isVisible());
  meter->show();

  QTest::mouseClick(meter, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  auto* menu = meter->findChild<QMenu*>(QStringLiteral("meter_label_menu"));
  ASSERT_NE(menu, nullptr);
  QStringList items;
  for (QAction* action : menu->actions()) items << QString("%1 %2").arg(action->data().toInt()).arg(action->text());
  EXPECT_EQ(items.join('|'), "1024 Texture|1025 System|1026 GDI|1027 User");
  save_grab(*menu, "meter_label_menu");
  menu->actions().at(2)->trigger();
  menu->close();
  EXPECT_EQ(meter->mode(), 3);
  EXPECT_EQ(meter->label(), "GDI");
  EXPECT_TRUE(meter->isVisible());
  save_grab(dialog, "meter_labelled_gdi");

  // The find dialog's meter (mode 5) offers no menu.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  meter->set_mode(MeterClass::kNoLabelMenuMode);
  QTest::mouseClick(meter, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_EQ(meter->findChild<QMenu*>(QStringLiteral("meter_label_menu")), nullptr);
  // A number outside the menu changes nothing.
  meter->label_command(1028);
  EXPECT_EQ(meter->mode(), MeterClass::kNoLabelMenuMode);
  EXPECT_EQ(meter->label(), "GDI");
}

}  // namespace
}  // namespace qm::testing

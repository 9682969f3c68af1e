// The preferences dialog filled as a user fills it: the preferences file's bytes, the default
// colours edited through the colours dialog, Cancel and a file that cannot be written.
#include <gtest/gtest.h>

#include "commands/command_numbers.h"
#include "shell/colour_dialog.h"
#include "shell/preferences_dialog.h"
#include "widgets/colour_button.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "dialog_driving.h"
#include "shell_fixture.h"

namespace qm::testing {
namespace {

namespace items = preferences_items;

// Each test queues its answers with when_modal before sending the Preferences command, because the
// command returns only when the dialog has closed. The checks afterwards compare three results:
// the preferences in memory, the file at frame.preferences_path and the alerts recorded by
// services.
class PreferencesDialogTest : public ::testing::Test, public ShellTest {};

TEST_F(PreferencesDialogTest, EveryControlIsWrittenToThePreferencesFile) {
  when_modal([&](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName(), "PREFERENCES");
    // The name is longer than the field keeps: "Anna Maria" is cut to its first seven characters,
    // "Anna Ma", both in the file and in memory.
    retype(dialog, items::kAuthorName, "Anna Maria");
    // These three come out as "no" below, while KEEP_OPEN and PREFER_TEXTBAR, left alone, are
    // written as "yes".
    for (int number : {items::kRememberWindows, items::kShowStatus, items::kAnimation}) click(dialog, number);
    // The answer for the inner dialog has to be waiting before the click on kColours opens it.
    when_modal([&](QWidget* colours) {
      ColorMenuButton* body = static_cast<ColourDialog*>(colours)->button(ColourRole::Body);
      body->set_colour(colour_value(1, 2, 3, true));
      // The colour is set on the button directly and the signal sent by hand, so no colour menu
      // has to be worked.
      emit body->command(kColourBodyLabel + 1);
      click(colours, 1);
    });
    click(dialog, items::kColours);
    save_grab(*dialog, "preferences_dialog");
    click(dialog, 1);
  });
  frame.command(commands::kPreferences);
  EXPECT_EQ(file_text(QString::fromStdString(frame.preferences_path)),
            ";  Quillmarch for Windows   Preference Settings\n"
            "KEEP_OPEN yes\n"
            "REMEMBER_WINDOWS no\n"
            "PREFER_STATUS no\n"
            "PREFER_TEXTBAR yes\n"
            "ANIMATION no\n"
            "CREATOR Anna Ma\n"
            "TITLE_COLOR\t196 98 0\n"
            "SELECTED_TITLE_COLOR\t255 128 0\n"
            "SHADOW_COLOR\t96 96 96\n"
            "BACKGROUND_COLOR\t128 128 128\n"
            "TEXT_LINK_COLOR\t255 0 128\n"
            "TEXT_LINK_TEXT_COLOR\t0 0 0\n"
            "LINK_COLOR\t196 64 64\n"
            "GUARD_LINK_COLOR\t228 114 0\n"
            "BODY_COLOR\t1 2 3\n");
  EXPECT_EQ(preferences.creator.str(), "Anna Ma");
  EXPECT_TRUE(services.alerts.empty()) << services.alert_dump();
}

TEST_F(PreferencesDialogTest, CancelChangesNothingButTheColoursAlreadyStored) {
  // A whole copy, so that the comparison at the end catches a change in any preference, not only
  // in those touched here.
  const Preferences before = preferences;
  when_modal([&](QWidget* dialog) {
    click(dialog, items::kKeepOpen);
    when_modal([&](QWidget* colours) {
      ColorMenuButton* link = static_cast<ColourDialog*>(colours)->button(ColourRole::Link);
      link->set_colour(colour_value(9, 9, 9, true));
      emit link->command(kColourLinkLabel + 1);
      click(colours, 1);
    });
    click(dialog, items::kColours);
    click(dialog, 2);
  });
  frame.command(commands::kPreferences);
  Preferences expected = before;
  // The colours dialog was closed with 1 before the outer one was cancelled with 2, so its colour
  // stays in memory while the kKeepOpen click is dropped.
  expected.colours[ColourRole::Link] = {9, 9, 9};
  EXPECT_EQ(preferences, expected);
  EXPECT_EQ(file_text(QString::fromStdString(frame.preferences_path)), "(none)");
}

TEST_F(PreferencesDialogTest, PreferencesFileThatCannotBeWrittenIsAWarning) {
  // An ordinary file stands where the path needs a folder, so qmw.ini cannot be created beneath it
  // whatever rights the user running the test has.
  QFile blocker(path("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  frame.preferences_path = path("blocker/qmw.ini").toStdString();
  when_modal([&](QWidget* dialog) { click(dialog, 1); });
  frame.command(commands::kPreferences);
  EXPECT_EQ(services.alert_dump(), "Warning: Preferences: Quillmarch was unable to write the preferences file \"" +
                                       frame.preferences_path + "\".\n");
}

}  // namespace
}  // namespace qm::testing

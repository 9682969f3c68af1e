// The document options, colours, font substitution and graphics options dialogs filled as a
// user fills them in a frame run offscreen: the options file written, the document's live
// options, the alerts, and the windows told.
#include <gtest/gtest.h>

#include "commands/command_numbers.h"
#include "shell/colour_dialog.h"
#include "shell/file_commands.h"
#include "shell/frame_view_host.h"
#include "shell/options_dialogs.h"
#include "shell/startup.h"
#include "shell/table_dialogs.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"
#include "text/ui/text_window.h"
#include "widgets/colour_button.h"
#include "widgets/wallpaper.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "dialog_driving.h"
#include "shell_fixture.h"

namespace qm::testing {
namespace {

namespace items = options_items;

// Looks for a whole line. The newline put in front lets the first line match like the others, and
// the one behind stops "ENLARGE\t2" from matching "ENLARGE\t24". A last line without a newline at
// its end is not found.
bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Being both a gtest fixture and a ShellTest lets the tests name frame, document and services
// directly, and gives each test a new shell.
class OptionsDialogsTest : public ::testing::Test, public ShellTest {
 protected:
  OptionsDialogsTest() {
    make_new_document(frame);
    // The path is set by hand and no document file is written. It is enough to make the document
    // count as saved, so the options dialog opens without asking for a name first.
    document.path = path("story.qmw").toStdString();
  }
  // The options file stands beside the document with the same name and the extension .sni.
  QString options_path() const { return path("story.sni"); }
};

TEST_F(OptionsDialogsTest, NeverSavedDocumentIsSavedFirstAndCancellingOpensNoDialog) {
  // Takes back the path from the constructor, so that the document has never been saved.
  document.path.clear();
  bool opened = false;
  // A watch for a dialog that should not come. If one does open, it is noted and closed, so the
  // test fails instead of hanging.
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  // No file answer is queued, which the scripted dialog treats as cancelled.
  frame.command(commands::kDocumentOptions);
  // With no modal box there was perhaps no event loop to fire the timer. It is run here, while the
  // local variable it refers to still exists.
  QCoreApplication::processEvents();
  EXPECT_FALSE(opened);
  EXPECT_EQ(services.alert_dump(), "Note!: Options: Quillmarch needs to save this file before editing options.\n");
  ASSERT_EQ(dialog_calls.size(), 1u);
  EXPECT_EQ(dialog_calls[0].kind, FileDialogKind::SaveAs);

  services.alerts.clear();
  dialog_answers.push_back(path("saved.qmw"));
  QString shown;
  when_modal([&](QWidget* dialog) {
    shown = dialog->objectName();
    // Through all these tests, button 2 is Cancel and button 1 is OK.
    click(dialog, 2);
  });
  frame.command(commands::kDocumentOptions);
  EXPECT_EQ(shown, "OPTIONS");
  // The dialog was cancelled, but the save that came before it stays.
  EXPECT_EQ(document.path, path("saved.qmw").toStdString());
}

TEST_F(OptionsDialogsTest, EveryControlIsStoredAndWrittenOnOk) {
  // A window on the root space, whose pane counts how often it is given a new title.
  auto* window = open_fake(frame, commands::ViewKind::kMap, document.spaces.root_index());
  when_modal([&](QWidget* dialog) {
    save_grab(*dialog, "options_dialog");
    retype(dialog, items::kTitle, "Harbour Tales");
    // A click turns a check box over, so the values expected below depend on how a new document
    // starts: views and status line are on and go off, the compass is off and goes on.
    click(dialog, items::kAllowViews);
    click(dialog, items::kShowStatus);
    dialog->findChild<QComboBox*>(QString::number(items::kLabelFont))->setCurrentText("Courier New");
    dialog->findChild<QComboBox*>(QString::number(items::kEffect))->setCurrentIndex(5);
    click(dialog, items::kPathBrowser);
    click(dialog, items::kControlStrip);
    // Comes before the size is typed: the size field is hidden while no title is shown, and
    // checking the box fills in a size of its own, which the typed 18 then replaces.
    click(dialog, items::kShowTitle);
    retype(dialog, items::kTitleSize, "18");
    click(dialog, items::kTitleRight);
    dialog->findChild<QComboBox*>(QString::number(items::kTextFont))->setCurrentText("Arial");
    retype(dialog, items::kTextSize, "14");
    click(dialog, items::kTextCentre);
    click(dialog, items::kCompass);
    click(dialog, items::kHighlightLinks);
    click(dialog, items::kUnderline);
    click(dialog, items::kUseColour);
    auto* colour = dialog->findChild<ColorMenuButton*>(QString::number(items::kLinkColour));
    colour->set_colour(colour_value(10, 20, 30, true));
    retype(dialog, items::kMagnify, "2");
    // Nothing is checked in the file until OK has been clicked and the command has returned.
    click(dialog, 1);
  });
  frame.command(commands::kDocumentOptions);

  // Read from the disk, so the checks cover the writing of the file as well as the live options.
  const std::string text = file_text(options_path());
  for (const char* line :
       {";  Quillmarch for Windows Options for <Harbour Tales>", "TITLE\tHarbour Tales", "EFFECT\tslide_left",
        "TEXT_FONT\t14\tArial", "TITLE_FONT\t18\tArial", "LABEL_FONT\t-6\tCourier New", "ENLARGE\t2",
        "TEXT_JUSTIFY\tCenter", "TITLE_JUSTIFY\tRight", "VIEWS\tNO", "BROWSE_PATHS\tYES", "SHOW_STATUS\tNO",
        "SHOW_TEXTBAR\tNO", "COMPASS\tYES", "USE_TEXT_LINK_STYLES\tYES", "TEXT_LINK_UNDERLINE\tYES",
        "TEXT_LINK_BOLD\tNO", "TEXT_LINK_USE_COLOR\tYES", "TEXT_LINK_TEXT_COLOR\t10 20 30"}) {
    EXPECT_TRUE(has_line(text, line)) << line << "\n" << text;
  }
  EXPECT_EQ(frame.windowTitle(), "Quillmarch: Harbour Tales");
  // The title typed in the dialog also becomes the title of the root space, which is why the
  // root's windows have to be told.
  EXPECT_EQ(document.spaces.title_of(document.spaces.root_index()), "Harbour Tales");
  EXPECT_FALSE(frame.status_bar_shown());
  // The root's windows are re-titled.
  EXPECT_GE(dynamic_cast<FakePane*>(window->widget())->retitles, 1);
  EXPECT_TRUE(services.alerts.empty()) << services.alert_dump();
}

TEST_F(OptionsDialogsTest, ShowSpaceTitleGivesTwentyFourAndClearingStoresNoTitle) {
  // A title size of 0 means that no title is shown, so the dialog must open with the box unchecked
  // and the size field hidden.
  document.options.title_font_size = 0;
  bool hidden_before = false;
  QString size_after_check;
  when_modal([&](QWidget* dialog) {
    hidden_before = dialog->findChild<QComboBox*>(QString::number(items::kTitleSize))->isHidden();
    click(dialog, items::kShowTitle);
    // Read before OK, to show that 24 appears in the field at the click and is not put in while
    // storing.
    size_after_check = dialog->findChild<QComboBox*>(QString::number(items::kTitleSize))->currentText();
    click(dialog, 1);
  });
  frame.command(commands::kDocumentOptions);
  EXPECT_TRUE(hidden_before);
  EXPECT_EQ(size_after_check, "24");
  EXPECT_EQ(document.options.title_font_size, 24);

  when_modal([&](QWidget* dialog) {
    // A size is typed first and the title switched off afterwards. The 36 must be dropped and 0
    // stored, while the font's name stays in the file.
    retype(dialog, items::kTitleSize, "36");
    click(dialog, items::kShowTitle);
    click(dialog, 1);
  });
  frame.command(commands::kDocumentOptions);
  EXPECT_EQ(document.options.title_font_size, 0);
  EXPECT_TRUE(has_line(file_text(options_path()), "TITLE_FONT\t0\tArial"));
}

TEST_F(OptionsDialogsTest, SizesAndMagnificationNeverGiveTextBelowOnePoint) {
  struct Row {
    QString text_size;
    QString magnify;
    int16_t size;
    int16_t enlarge;
  };
  // Text size plus magnification must be at least 1. With 12 and -30 the magnification is cut to
  // -11, as 12 - 11 = 1. A size of 0 is raised to 1, which leaves no room for -5, so that becomes
  // 0. 72 and -71 give exactly 1 and pass unchanged, and enlarging by 40 is not limited here.
  const Row rows[] = {
      {"12", "-30", 12, -11},
      {"0", "0", 1, 0},
      {"0", "-5", 1, 0},
      {"72", "-71", 72, -71},
      {"9", "40", 9, 40},
  };
  // The rows share one document, so each row fills both fields and takes over nothing from the row
  // before.
  for (const Row& row : rows) {
    when_modal([&](QWidget* dialog) {
      retype(dialog, items::kTextSize, row.text_size);
      retype(dialog, items::kMagnify, row.magnify);
      click(dialog, 1);
    });
    frame.command(commands::kDocumentOptions);
    EXPECT_EQ(document.options.text_font_size, row.size) << row.text_size.toStdString();
    EXPECT_EQ(document.options.enlarge, row.enlarge) << row.magnify.toStdString();
  }
}

TEST_F(OptionsDialogsTest, TitleFieldTakesSixtyFourCharactersAndCancelStoresNothing) {
  // A copy, so the comparison after Cancel covers every option at once.
  const DocumentOptions before = document.options;
  QString typed;
  when_modal([&](QWidget* dialog) {
    // Seventy characters are typed into a field that holds 64, so the last six must be dropped.
    retype(dialog, items::kTitle, QString(70, QLatin1Char('a')));
    typed = dialog->findChild<QLineEdit*>(QString::number(items::kTitle))->text();
    // A second change besides the title, so that Cancel has a switch to throw away too.
    click(dialog, items::kAllowViews);
    click(dialog, 2);
  });
  frame.command(commands::kDocumentOptions);
  EXPECT_EQ(typed.size(), 64);
  EXPECT_EQ(document.options, before);
  // "(none)" is what file_text gives when there is no file: Cancel must not even write the old
  // options.
  EXPECT_EQ(file_text(options_path()), "(none)");
}

TEST_F(OptionsDialogsTest, OptionsFileThatCannotBeWrittenIsAWarning) {
  // The path is not empty, so no save is asked for, but its folder does not exist and the options
  // file beside it cannot be created.
  document.path = path("no such folder/story.qmw").toStdString();
  when_modal([&](QWidget* dialog) { click(dialog, 1); });
  frame.command(commands::kDocumentOptions);
  EXPECT_EQ(services.alert_dump(), "Warning: Options: Quillmarch was unable to write the options file \"" +
                                       path("no such folder/story.sni").toStdString() + "\".\n");
}

TEST_F(OptionsDialogsTest, ColoursPreviewLiveCancelPutsThemBackResetTakesTheDefaults) {
  const ColourSet opened = document.options.colours;
  // An unusual colour in the preferences, so that Reset can be told apart from a return to the
  // colours built in.
  preferences.colours[ColourRole::Body] = {1, 2, 3};
  int rebuilds = 0;
  {
    // The dialog works directly on the document's colours, and the last argument is called after
    // each change so that the windows can redraw.
    ColourDialog dialog(&frame, document.options.colours, &preferences.colours, [&] { ++rebuilds; });
    for (uint8_t shade : {40, 80, 120}) {
      ColorMenuButton* body = dialog.button(ColourRole::Body);
      body->set_colour(colour_value(shade, shade, shade, true));
      // Setting the button's colour does not tell the dialog. The signal is sent by hand, as the
      // button does after a choice by the user.
      emit body->command(kColourBodyLabel + 1);
      EXPECT_EQ(document.options.colours[ColourRole::Body], (Colour{shade, shade, shade}));
    }
    click(&dialog, 2);
  }
  EXPECT_EQ(document.options.colours, opened);
  // Three for the colours tried and one for Cancel, which puts the old colours back and has to
  // redraw as well.
  EXPECT_EQ(rebuilds, 4);

  {
    ColourDialog dialog(&frame, document.options.colours, &preferences.colours, [] {});
    // Reset copies the preferences into the dialog and its buttons; OK then keeps them in the
    // document.
    click(&dialog, kColourResetButton);
    EXPECT_EQ(dialog.button(ColourRole::Body)->colour(), colour_value(1, 2, 3, true));
    click(&dialog, 1);
  }
  EXPECT_EQ(document.options.colours, preferences.colours);

  ColourSet defaults = ColourSet::defaults();
  // Without preferences to go back to there is nothing to reset, so the button is not made.
  ColourDialog without_reset(&frame, defaults, nullptr, [] {});
  EXPECT_EQ(without_reset.findChild<QPushButton*>(QString::number(kColourResetButton)), nullptr);
}

TEST_F(OptionsDialogsTest, ColourChosenInTheChooserIsWrittenOnOk) {
  // Three modal boxes deep: options, colours, chooser. At each level the function for the next box
  // is queued before the click that opens it, because that click does not return until the inner
  // box is closed.
  when_modal([&](QWidget* options) {
    when_modal([&](QWidget* colours) {
      auto* dialog = static_cast<ColourDialog*>(colours);
      when_modal([](QWidget* chooser) {
        auto* colour_chooser = qobject_cast<QColorDialog*>(chooser);
        ASSERT_NE(colour_chooser, nullptr);
        colour_chooser->setCurrentColor(QColor(11, 22, 33));
        colour_chooser->accept();
      });
      QTest::mouseClick(dialog->button(ColourRole::Link), Qt::LeftButton);
      // The chooser has been accepted by now but neither outer dialog has, so this shows the live
      // preview.
      EXPECT_EQ(document.options.colours[ColourRole::Link], (Colour{11, 22, 33}));
      save_grab(*dialog, "colour_dialog");
      click(dialog, 1);
    });
    click(options, items::kColours);
    // The colour dialog's OK keeps the colour in the document; it is the OK of the options dialog
    // that writes the file.
    click(options, 1);
  });
  frame.command(commands::kDocumentOptions);
  EXPECT_TRUE(has_line(file_text(options_path()), "LINK_COLOR\t11 22 33"));
}

TEST_F(OptionsDialogsTest, FontSubstitutionAddsChangesAndDeletesShownEntriesOnly) {
  document.options.fonts.add(3, "Courier New", false);
  document.options.fonts.add(7, "Arial", false);
  // The table may hold entries that the dialog does not list. They are counted here instead of
  // being assumed, and the last check shows that none was lost.
  const std::size_t system_entries = document.options.fonts.size() - 2;
  when_modal([&](QWidget* options) {
    when_modal([&](QWidget* substitution) {
      auto* dialog = static_cast<FontSubstitutionDialog*>(substitution);
      QListWidget* list = dialog->lines().list();
      ASSERT_EQ(list->count(), 2);
      EXPECT_EQ(list->item(0)->text(), "3\tCourier New");
      // Choosing a line copies it into the two fields, and Change then writes the fields back over
      // that line.
      list->setCurrentRow(1);
      EXPECT_EQ(dialog->lines().first()->text(), "7");
      EXPECT_EQ(dialog->lines().second()->text(), "Arial");
      retype(dialog, kTableFirstField, "12");
      retype(dialog, kTableSecondField, "Times New Roman");
      click(dialog, kTableChangeButton);
      retype(dialog, kTableFirstField, "20");
      retype(dialog, kTableSecondField, "Arial");
      click(dialog, kTableAddButton);
      // The added line comes last and is selected, which is why row 0 has to be chosen again
      // before Delete.
      EXPECT_EQ(list->currentRow(), 2);
      list->setCurrentRow(0);
      click(dialog, kTableDeleteButton);
      save_grab(*dialog, "font_substitution");
      click(dialog, 1);
    });
    click(options, items::kFontSubstitution);
    click(options, 1);
  });
  frame.command(commands::kDocumentOptions);
  const std::string text = file_text(options_path());
  EXPECT_TRUE(has_line(text, "FONT\t12\tTimes New Roman")) << text;
  EXPECT_TRUE(has_line(text, "FONT\t20\tArial")) << text;
  EXPECT_FALSE(has_line(text, "FONT\t3\tCourier New")) << text;
  // Two entries came in, 3 and 7. 7 was changed to 12, 20 was added and 3 deleted, so again two
  // stand beside the others.
  EXPECT_EQ(document.options.fonts.size(), system_entries + 2);
}

TEST_F(OptionsDialogsTest, FontNumbersOutsideTheUsersRangeAndAFullTableAreRefused) {
  struct Row {
    const char* number;
    bool added;
  };
  // 0 and 4095 are the ends of the allowed range and 4096 and -1 the first numbers outside it; a
  // word and an empty field are not numbers at all.
  const Row rows[] = {{"0", true}, {"4095", true}, {"4096", false}, {"-1", false}, {"x", false}, {"", false}};
  for (const Row& row : rows) {
    services.alerts.clear();
    // Each row has a dialog of its own that is never accepted. The table itself stays as it was,
    // so the second good row also counts 1 and not 2.
    FontSubstitutionDialog dialog(&frame, document.options.fonts, services);
    retype(&dialog, kTableFirstField, row.number);
    retype(&dialog, kTableSecondField, "Arial");
    click(&dialog, kTableAddButton);
    EXPECT_EQ(dialog.lines().list()->count(), row.added ? 1 : 0) << row.number;
    EXPECT_EQ(services.alert_dump(), row.added ? "" : "Advice: Font substitution: A font number lies between 0 and 4095.\n")
        << row.number;
  }

  FontTable full;
  // One entry short of the limit of 1,023, so the first Add below must still work and the second
  // must be refused.
  for (int i = 0; i < 1022; ++i) full.add(static_cast<int16_t>(i), "Arial", false);
  services.alerts.clear();
  FontSubstitutionDialog dialog(&frame, full, services);
  retype(&dialog, kTableFirstField, "3000");
  retype(&dialog, kTableSecondField, "Arial");
  click(&dialog, kTableAddButton);
  EXPECT_EQ(dialog.lines().list()->count(), 1023);
  EXPECT_TRUE(services.alerts.empty());
  click(&dialog, kTableAddButton);
  EXPECT_EQ(dialog.lines().list()->count(), 1023);
  EXPECT_EQ(services.alert_dump(), "Advice: Font substitution: The font table is full: it holds 1,023 fonts.\n");
  // CHANGE replaces a line, so a full table still takes it.
  click(&dialog, kTableChangeButton);
  EXPECT_EQ(dialog.lines().list()->count(), 1023);
  click(&dialog, 1);
  // The table takes over the dialog's list at OK, with the one added entry.
  EXPECT_EQ(full.size(), 1023u);
}

TEST_F(OptionsDialogsTest, OpenTextWindowsTakeTheNewFontsAndStripAtOnce) {
  // This test needs real text windows, so a real host takes the place of the fixture's.
  FrameViewHost host(frame);
  frame.set_view_host(&host);
  join_text_windows(frame, host);
  frame.show();
  const int16_t index = make_space(document, "Shore", {PlaceKind::LastChild, document.spaces.root_index()});
  TextPaneState pane;
  pane.set_text("Waves come in over the sand and go out again, and the gulls call.");
  pane.editing = true;
  ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, index, pane, 1, services));
  host.open_text_window(index);
  BookFrameClass* window = as_text_window(frame.active_text_window());
  ASSERT_NE(window, nullptr);
  // Compared by "greater than", since the exact height depends on the fonts installed.
  const int32_t baseline_before = window->pane()->text_layout().baseline(1);
  EXPECT_FALSE(window->strip()->control(strip::kCompassUp)->isVisible());

  when_modal([&](QWidget* dialog) {
    click(dialog, items::kCompass);
    retype(dialog, items::kMagnify, "12");
    click(dialog, 1);
  });
  frame.command(commands::kDocumentOptions);
  EXPECT_GT(window->pane()->text_layout().baseline(1), baseline_before);
  EXPECT_TRUE(window->strip()->control(strip::kCompassUp)->isVisible());
  // subWindowList returns a copy, so windows can be deleted while walking through it. They must go
  // now, and the host be taken from the frame, because the host is local and ends before the frame
  // does.
  for (QMdiSubWindow* open : frame.workspace()->subWindowList()) delete open;
  frame.set_view_host(nullptr);
}

// A space whose picture table holds `pictures` entries.
int16_t space_with_pictures(Document& document, std::string_view title, int pictures) {
  const int16_t index = make_space(document, title, {PlaceKind::LastChild, document.spaces.root_index()});
  const std::vector<uint8_t> table = encode_picture_table(std::vector<PictureEntry>(static_cast<std::size_t>(pictures)));
  // The record is a copy: the table's place in the pool and its length are set in it together, and
  // nothing reaches the document until put_space.
  WritingSpace record = *document.spaces.space(index);
  record.picture_table = document.pool.copy_in(table.data(), static_cast<uint32_t>(table.size()));
  record.picture_table_length = static_cast<int32_t>(table.size());
  document.spaces.put_space(index, record);
  return index;
}

TEST_F(OptionsDialogsTest, GraphicsOptionsListUnassignedPicturesAndStoreAssignmentsOnOk) {
  QDir(directory.path()).mkdir("pictures");
  // The file is named after the space Harbour, in capitals, so that space's picture needs no
  // assignment. Two bytes are enough, as the list depends on the file being there.
  QFile present(path("pictures/HARBOUR.bmp"));
  ASSERT_TRUE(present.open(QIODevice::WriteOnly));
  present.write("BM");
  present.close();
  QFile not_a_bitmap(path("paper.txt"));
  ASSERT_TRUE(not_a_bitmap.open(QIODevice::WriteOnly));
  not_a_bitmap.write("just words");
  not_a_bitmap.close();
  document.options.graphics = path("pictures").toStdString();
  space_with_pictures(document, "Harbour", 1);
  space_with_pictures(document, "Lighthouse", 2);
  make_space(document, "No pictures", {PlaceKind::LastChild, document.spaces.root_index()});
  // Emptied so that the check below sees only the messages of the picture scan.
  services.placard.clear();

  when_modal([&](QWidget* options) {
    when_modal([&](QWidget* graphics) {
      auto* dialog = static_cast<GraphicsOptionsDialog*>(graphics);
      EXPECT_EQ(dialog->windowTitle(), "Graphics Options");
      QListWidget* unassigned = dialog->unassigned();
      // Lighthouse has two pictures and no file, which accounts for two lines. Harbour has its
      // file, and the third space has no pictures.
      ASSERT_EQ(unassigned->count(), 2);
      EXPECT_EQ(unassigned->item(0)->text(), "Lighthouse");
      unassigned->setCurrentRow(0);
      EXPECT_EQ(dialog->lines().first()->text(), "Lighthouse");
      EXPECT_EQ(dialog->lines().second()->text(), "");
      retype(dialog, kTableSecondField, "LAMP");
      click(dialog, kTableAddButton);
      EXPECT_EQ(dialog->lines().list()->item(0)->text(), "Lighthouse\tLAMP");
      // Adding the assignment also takes the selection off the unassigned list.
      EXPECT_EQ(unassigned->currentRow(), -1);
      retype(dialog, kWallpaperField, path("paper.txt"));
      save_grab(*dialog, "graphics_options");
      click(dialog, 1);
    });
    click(options, items::kPictures);
    click(options, 1);
  });
  frame.command(commands::kDocumentOptions);
  // The range is the number of spaces scanned: the root and the three made above.
  EXPECT_EQ(services.placard,
            (std::vector<std::string>{"show: Scanning for pictures", "range: 4", "position: 0", "close"}));
  const std::string text = file_text(options_path());
  // The file puts the bitmap's name before the space's title, the other way round from the list in
  // the dialog.
  EXPECT_TRUE(has_line(text, "BITMAP\tLAMP\tLighthouse")) << text;
  EXPECT_TRUE(has_line(text, "WALLPAPER\t" + path("paper.txt").toStdString())) << text;
  // A wallpaper file that is not a bitmap leaves no wallpaper.
  EXPECT_TRUE(wallpaper_image(document).isNull());
}

TEST_F(OptionsDialogsTest, AHundredAndFirstPictureFileIsRefused) {
  // 99 assignments leave room for one, so the first Add is taken without a word and the second
  // meets the limit of 100.
  for (int i = 0; i < 99; ++i) document.options.pictures.add("F" + std::to_string(i), "Space " + std::to_string(i));
  GraphicsOptionsDialog dialog(&frame, document);
  retype(&dialog, kTableFirstField, "Harbour");
  retype(&dialog, kTableSecondField, "HARBOUR");
  click(&dialog, kTableAddButton);
  EXPECT_TRUE(services.alerts.empty());
  click(&dialog, kTableAddButton);
  EXPECT_EQ(dialog.lines().list()->count(), 100);
  EXPECT_EQ(services.alert_dump(), "Advice: Graphics Options: A document assigns at most 100 picture files.\n");
  // Cancel drops even the hundredth line, which had been accepted into the list, so the document
  // keeps its 99.
  click(&dialog, 2);
  EXPECT_EQ(document.options.pictures.size(), 99u);
}

}  // namespace
}  // namespace qm::testing

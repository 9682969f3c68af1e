// The keywords dialog driven as an author drives it: NEW with an existing name in another
// case and with a new one, choosing in the combo box and the list, ASSIGN and REMOVE, the
// export and its failed write, and the place it reopens at.
#include "text/ui/keywords_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include "shell/dialog_driving.h"
#include "store/structure_edits.h"
#include "support/qt_application.h"
#include "support/recording_services.h"

namespace qm::testing {
namespace {

struct KeywordsDialogTest : ::testing::Test {
  KeywordsDialogTest() : document(services, preferences) {
    document.make_new();
    const int16_t root = document.spaces.root_index();
    shown = make_space(document, "Shown", {PlaceKind::LastChild, root});
    other = make_space(document, "Other", {PlaceKind::LastChild, root});
    document.keywords.create("red", identity(other));
    workspace.resize(800, 600);
    auto* window = workspace.addSubWindow(new QWidget);
    window->setGeometry(10, 10, 300, 200);
    workspace.show();
    workspace.setActiveSubWindow(window);
  }
  SpaceIdentity identity(int16_t space) const { return document.spaces.record_at(space).identity(); }
  // Runs the dialog for the shown space with `act` inside it; the dialog is closed after.
  void run(std::function<void(KeywordsDialog*)> act) {
    when_modal([this, act](QWidget* modal) {
      auto* dialog = qobject_cast<KeywordsDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      act(dialog);
      dialog->close();
    });
    run_keywords_dialog(&workspace, document, shown, [this](QWidget*) { return export_path; });
  }
  static QString text_of(QWidget* dialog, int number) {
    return dialog->findChild<QLabel*>(QString::number(number))->text();
  }
  static bool enabled(QWidget* dialog, int number) {
    return dialog->findChild<QAbstractButton*>(QString::number(number))->isEnabled();
  }
  static QStringList list_items(QWidget* dialog) {
    QStringList items;
    auto* list = dialog->findChild<QListWidget*>(QString::number(kKeywordsSpaceList));
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
  }

  QApplication& application = qt_application();
  RecordingServices services;
  Preferences preferences;
  Document document;
  QMdiArea workspace;
  int16_t shown = -1;
  int16_t other = -1;
  QString export_path;
};

TEST_F(KeywordsDialogTest, MakesAssignsAndRemovesKeywordsOfTheSpace) {
  run([this](KeywordsDialog* dialog) {
    EXPECT_EQ(dialog->objectName(), "KEYLIST");
    EXPECT_EQ(dialog->windowTitle(), "Keywords");
    EXPECT_EQ(text_of(dialog, kKeywordsSpaceTitle), "Shown");
    EXPECT_TRUE(list_items(dialog).isEmpty());
    EXPECT_FALSE(enabled(dialog, kKeywordsAssign));
    EXPECT_FALSE(enabled(dialog, kKeywordsRemove));
    EXPECT_FALSE(enabled(dialog, kKeywordsNew));

    // NEW with an existing name in another case assigns that keyword.
    retype(dialog, kKeywordsCombo, "RED");
    EXPECT_TRUE(enabled(dialog, kKeywordsNew));
    click(dialog, kKeywordsNew);
    EXPECT_EQ(document.keywords.count(), 1);
    EXPECT_EQ(list_items(dialog), QStringList{"red"});
    EXPECT_EQ(text_of(dialog, kKeywordsCount), "2");

    // A new name makes a keyword of the space; the field takes at most 25 characters.
    retype(dialog, kKeywordsCombo, "roses and thorns in the garden");
    click(dialog, kKeywordsNew);
    ASSERT_EQ(document.keywords.count(), 2);
    EXPECT_EQ(document.keywords.keyword(1)->name, "roses and thorns in the g");
    EXPECT_EQ(list_items(dialog), (QStringList{"red", "roses and thorns in the g"}));
    EXPECT_EQ(text_of(dialog, kKeywordsCount), "1");
    save_grab(*dialog, "keywords_dialog");

    // Choosing in the list chooses in the combo box; REMOVE takes the keyword off the space.
    auto* list = dialog->findChild<QListWidget*>(QString::number(kKeywordsSpaceList));
    list->setCurrentRow(0);
    EXPECT_TRUE(enabled(dialog, kKeywordsRemove));
    EXPECT_EQ(dialog->findChild<QComboBox*>(QString::number(kKeywordsCombo))->currentText(), "red");
    EXPECT_EQ(text_of(dialog, kKeywordsCount), "2");
    click(dialog, kKeywordsRemove);
    EXPECT_FALSE(document.keywords.holds(0, identity(shown)));
    EXPECT_EQ(list_items(dialog), QStringList{"roses and thorns in the g"});
    EXPECT_EQ(text_of(dialog, kKeywordsCount), "1");

    // Removing the last space of a keyword removes the keyword.
    list->setCurrentRow(0);
    click(dialog, kKeywordsRemove);
    EXPECT_EQ(document.keywords.count(), 1);
    EXPECT_EQ(text_of(dialog, kKeywordsCount), "");

    // Choosing in the combo box enables ASSIGN; typing something else disables it again.
    auto* combo = dialog->findChild<QComboBox*>(QString::number(kKeywordsCombo));
    combo->setCurrentIndex(0);
    Q_EMIT combo->activated(0);
    EXPECT_TRUE(enabled(dialog, kKeywordsAssign));
    EXPECT_EQ(text_of(dialog, kKeywordsCount), "1");
    click(dialog, kKeywordsAssign);
    EXPECT_TRUE(document.keywords.holds(0, identity(shown)));
    type_text(combo->lineEdit(), "x");
    EXPECT_FALSE(enabled(dialog, kKeywordsAssign));
  });
}

TEST_F(KeywordsDialogTest, ExportsOneLinePerKeywordAndWarnsWhenTheFileCannotBeWritten) {
  document.keywords.create("caf\x8E", identity(shown));
  QTemporaryDir directory;
  export_path = directory.filePath("keys.txt");
  run([](KeywordsDialog* dialog) { click(dialog, kKeywordsExport); });
  // The names in the display set, each line ending in a line feed alone.
  EXPECT_EQ(file_text(export_path), "red\t1\ncaf\xE9\t1\n");
  EXPECT_TRUE(services.alerts.empty());

  export_path = directory.filePath("no such folder/keys.txt");
  run([](KeywordsDialog* dialog) { click(dialog, kKeywordsExport); });
  EXPECT_EQ(services.alert_dump(), "Warning: Save keywords: The keyword list could not be written.\n");

  // Cancelling the file dialog writes nothing.
  services.alerts.clear();
  export_path.clear();
  run([](KeywordsDialog* dialog) { click(dialog, kKeywordsExport); });
  EXPECT_TRUE(services.alerts.empty());
}

TEST_F(KeywordsDialogTest, OpensBesideTheActiveWindowThenWhereItWasClosed) {
  // The active window stands at (10, 10) with 300 x 200: more room at its right.
  QPoint first;
  int width = 0;
  run([&](KeywordsDialog* dialog) {
    first = workspace.mapFromGlobal(dialog->pos());
    width = dialog->width();
  });
  EXPECT_EQ(first, QPoint(workspace.width() - width, 210));
  run([&](KeywordsDialog* dialog) { dialog->move(workspace.mapToGlobal(QPoint(40, 50))); });
  QPoint again;
  run([&](KeywordsDialog* dialog) { again = workspace.mapFromGlobal(dialog->pos()); });
  EXPECT_EQ(again, QPoint(40, 50));
}

}  // namespace
}  // namespace qm::testing

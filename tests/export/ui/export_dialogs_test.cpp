// The export dialog, its two options dialogs and the export file dialog as a user drives them:
// the scopes offered, the path combo, every option field, the template browse, the file name
// rules and refusals, and the files written; and "Export..." from the frame's menu command.
#include "export/ui/export_dialogs.h"
#include "files/document_writer.h"
#include "files/options_file.h"
#include "navigation/reading.h"
#include "store/structure_edits.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>

#include "commands/command_numbers.h"
#include "shell/file_commands.h"
#include "shell/frame.h"
#include "support/qt_application.h"
#include "support/recording_services.h"
#include "widgets/control_text.h"

namespace qm {
namespace {

using testing::RecordingServices;

// Runs `act` on the modal dialog that opens next, once its loop runs.
void when_modal(std::function<void(QDialog&)> act) {
  // The zero timer waits for an event loop, so this has to be called before the code that opens
  // the dialog, because that code blocks until the dialog closes. Calls can nest: a call made
  // inside `act` fires in the loop of the dialog opened next.
  QTimer::singleShot(0, [act = std::move(act)] {
    // With one dialog open over another, Qt reports the innermost modal one here, so a nested
    // action reaches the options dialog and not the dialog under it.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // A failed ASSERT leaves just this lambda, and the dialog's loop goes on running.
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

// A click on a button of the dialog; a grayed one takes none.
void click(const QWidget* dialog, int number) {
  // Controls are found by their number in the dialog, and the cast gives null when the number
  // belongs to something other than a button.
  auto* button = qobject_cast<QAbstractButton*>(bar_control(dialog, number));
  // ASSERT needs a void function, and it ends this helper, not the calling test, which goes on.
  ASSERT_NE(button, nullptr) << number;
  button->click();
}

// False can also mean that the number does not lead to a button, so an expectation of false is
// weaker than one of true.
bool checked(const QWidget* dialog, int number) {
  auto* button = qobject_cast<QAbstractButton*>(bar_control(dialog, number));
  return button && button->isChecked();
}

// The pointer is used without a check, so the number must belong to a control of this dialog. Qt
// also counts a control as disabled when its parent is.
bool enabled(const QWidget* dialog, int number) { return bar_control(dialog, number)->isEnabled(); }

// Bytes come back untranslated, so the "\r\n" of an export can be compared exactly. "(missing)"
// keeps a file that cannot be opened apart from an empty one, which gives "".
QByteArray read_file(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(missing)";
  return file.readAll();
}

// The document:  Untitled / Harbour "Boats." (with Quay "Ropes." in it) / Tower "Stairs." /
// Field (no text). Links: Harbour > Tower on the path "", Harbour > Field on the path "(---)",
// Tower > Harbour on "Walk".
class ExportDialogsTest : public ::testing::Test {
 protected:
  QTemporaryDir directory;
  // Services and preferences stand before the document because it is constructed from them;
  // members are built in this order and destroyed in reverse.
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  int16_t root = -1, harbour = -1, quay = -1, tower = -1, field = -1;
  std::deque<QString> answers;             // the file dialogs' answers, in order
  // Every request of the chooser with the name it proposed, so tests can check both how often and
  // with what it was asked.
  std::vector<std::pair<ExportFile, QString>> asked;
  // Stands in for the file dialog. The request is recorded before an answer is looked for, so a
  // cancelled one counts too; with the answers used up it returns a null string, which the callers
  // take as Cancel.
  ExportFileChooser chooser = [this](ExportFile kind, const QString& initial) {
    asked.emplace_back(kind, initial);
    if (answers.empty()) return QString();
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  };

  void SetUp() override {
    // Qt needs its application object before the first widget is constructed.
    testing::qt_application();
    document.make_new();
    root = document.spaces.root_index();
    harbour = add("Harbour", root, "Boats.");
    quay = add("Quay", harbour, "Ropes.");
    tower = add("Tower", root, "Stairs.");
    field = add("Field", root, "");
    // The empty name and the literal "(---)" are both used on purpose: they look alike in the path
    // combo but lead to different spaces.
    link(harbour, tower, "");
    link(harbour, field, "(---)");
    link(tower, harbour, "Walk");
    // This only names the document's file and writes nothing. Tests that need "story.qmw" on disk
    // create it themselves.
    document.path = path("story.qmw").toStdString();
  }
  int16_t add(const char* title, int16_t parent, std::string_view text) {
    // LastChild keeps the order of creation, which is what the numbers 1, 1.1, 2 and 3 in the
    // titled text export rest on.
    const int16_t index = make_space(document, title, {PlaceKind::LastChild, parent});
    // A space given no text skips the store call altogether, so Field has had nothing stored in
    // it.
    if (!text.empty()) {
      TextPaneState pane;
      pane.editing = true;
      pane.set_text(text);
      // EXPECT and not ASSERT, since this helper returns a value and ASSERT compiles only in void
      // functions.
      EXPECT_TRUE(store_from_text_window(document.pool, document.spaces, index, pane, 0, services));
    }
    return index;
  }
  void link(int16_t from, int16_t to, const std::string& name) {
    ASSERT_TRUE(make_link(document, from, to, name, "", -1, 0, 0, std::nullopt));
  }
  QString path(const QString& name) const { return directory.filePath(name); }
};

TEST_F(ExportDialogsTest, TheScopesOfferedFollowTheCurrentSpace) {
  struct Row {
    const char* name;
    int16_t space;  // -1: no current space
    int selected;
    bool this_space, within, on_path;
    // The combo's entries in their order, duplicates included.
    QStringList paths;
  };
  // Links count in both directions: Harbour has two going out and "Walk" coming in, hence three
  // entries, while Field is offered a path through its one incoming link. Without a current space,
  // or at the top, the whole document is the selected scope.
  const Row rows[] = {
      {"no current space", -1, kScopeEntireDocument, false, true, false, {}},
      {"the top space", root, kScopeEntireDocument, false, true, false, {}},
      {"a space with spaces in it and links", harbour, kScopeThisSpace, true, true, true,
       {"(---)", "(---)", "Walk"}},
      {"a leaf reached by one link", field, kScopeThisSpace, true, false, true, {"(---)"}},
      {"a leaf without links", quay, kScopeThisSpace, true, false, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExportDialog dialog(nullptr, document, row.space, chooser);
    dialog.show();
    // Compares each button with the one expected, which proves that exactly one of the four scopes
    // is selected.
    for (int scope : {kScopeEntireDocument, kScopeThisSpace, kScopeSpaceAndWithin, kScopePath}) {
      EXPECT_EQ(checked(&dialog, scope), scope == row.selected) << scope;
    }
    EXPECT_TRUE(enabled(&dialog, kScopeEntireDocument));
    EXPECT_EQ(enabled(&dialog, kScopeThisSpace), row.this_space);
    EXPECT_EQ(enabled(&dialog, kScopeSpaceAndWithin), row.within);
    EXPECT_EQ(enabled(&dialog, kScopePath), row.on_path);
    EXPECT_TRUE(checked(&dialog, kExportTextButton));
    EXPECT_FALSE(checked(&dialog, kExportHtmlButton));
    QStringList shown;
    for (int i = 0; i < dialog.path_combo()->count(); ++i) shown << dialog.path_combo()->itemText(i);
    EXPECT_EQ(shown, row.paths);
    // The combo shows only while its scope is selected; a click on a grayed scope does nothing.
    EXPECT_FALSE(dialog.path_combo()->isVisible());
    // For rows without paths this button is grayed, so the click must leave both the combo and the
    // selection as they were.
    click(&dialog, kScopePath);
    EXPECT_EQ(dialog.path_combo()->isVisible(), row.on_path);
    EXPECT_EQ(checked(&dialog, kScopePath), row.on_path);
    // The formats are a group of their own.
    click(&dialog, kExportHtmlButton);
    EXPECT_TRUE(checked(&dialog, kExportHtmlButton));
    EXPECT_FALSE(checked(&dialog, kExportTextButton));
    EXPECT_EQ(checked(&dialog, kScopePath), row.on_path);
  }
  // A fresh dialog, so the picture shows the opening state and not what the clicks above left.
  ExportDialog dialog(nullptr, document, harbour, chooser);
  testing::save_grab(dialog, "export_dialog");
}

TEST_F(ExportDialogsTest, OkStoresTheScopeInTheChosenRecordAndCancelExportsNothing) {
  {
    // The dialog is shown without running a modal loop, so the clicks take effect at once and the
    // results can be read on the next lines.
    ExportDialog dialog(nullptr, document, harbour, chooser);
    dialog.show();
    click(&dialog, kScopeSpaceAndWithin);
    click(&dialog, kExportHtmlButton);
    click(&dialog, kExportOkButton);
    EXPECT_EQ(dialog.result_kind(), kExportHtml);
    EXPECT_EQ(document.html_export.scope, kScopeSpaceAndWithin);
    // The record of the format not chosen keeps its 0: OK writes the scope to one of the two
    // records.
    EXPECT_EQ(document.text_export.scope, 0);
  }
  {
    ExportDialog dialog(nullptr, document, harbour, chooser);
    dialog.show();
    click(&dialog, kScopePath);
    // Entry 2 is "Walk", after the two entries that read "(---)".
    dialog.path_combo()->setCurrentIndex(2);
    click(&dialog, kExportOkButton);
    EXPECT_EQ(dialog.result_kind(), kExportText);
    EXPECT_EQ(document.text_export.scope, kScopePath);
    EXPECT_EQ(document.text_export.path_name, "Walk");
  }
  // Queued first, because run_export does not return until its dialog is closed.
  when_modal([](QDialog& dialog) { click(&dialog, kExportCancelButton); });
  run_export(nullptr, document, harbour, chooser);
  EXPECT_TRUE(asked.empty());  // no file dialog after Cancel
}

// Two entries show "(---)": the empty name and a path of that very name. Each exports its own
// path: the entry carries the stored name, never the text shown.
TEST_F(ExportDialogsTest, APathNamedLikeTheEmptyNameKeepsItsOwnSpaces) {
  struct Row {
    int entry;
    QByteArray expected;
  } const rows[] = {
      {0, "Boats.\r\n- - - - -\r\nStairs.\r\n- - - - -\r\n"},  // the empty name: Harbour > Tower
      {1, "Boats.\r\n- - - - -\r\n\r\n- - - - -\r\n"},       // "(---)": Harbour > Field (no text)
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry);
    // One file for each row, so the second export does not meet the first one's file and ask about
    // replacing it.
    const QString out = path(QString("path%1.txt").arg(row.entry));
    answers = {out};
    // Holding `row` by reference is fine here: the action runs inside run_export, before the loop
    // moves on.
    when_modal([&row](QDialog& dialog) {
      click(&dialog, kScopePath);
      static_cast<ExportDialog&>(dialog).path_combo()->setCurrentIndex(row.entry);
      click(&dialog, kExportOkButton);
    });
    run_export(nullptr, document, harbour, chooser);
    EXPECT_EQ(read_file(out), row.expected);
    // The record reads "(---)" after either entry, so this line does not tell the two apart. The
    // bytes compared above do.
    EXPECT_EQ(document.text_export.path_name, "(---)");
  }
  EXPECT_EQ(services.alert_dump(), "");
}

TEST_F(ExportDialogsTest, TheTextOptionsAreTypedAndClickedAndTheExportFollowsThem) {
  const QString out = path("chosen");  // no extension: ".txt" is added
  answers = {out};
  when_modal([this](QDialog& dialog) {
    click(&dialog, kScopeEntireDocument);
    // Queued before the Options click below, since that click opens the second dialog and returns
    // only when it has closed.
    when_modal([this](QDialog& options) {
      // "Number titles" and "Indent" wait for "Export titles".
      EXPECT_FALSE(enabled(&options, kTextOptionNumberTitles));
      EXPECT_FALSE(enabled(&options, kTextOptionIndent));
      // A click while grayed must not leave a hidden check that would show up once the box is
      // enabled.
      click(&options, kTextOptionNumberTitles);
      EXPECT_FALSE(checked(&options, kTextOptionNumberTitles));
      click(&options, kTextOptionExportTitles);
      EXPECT_TRUE(enabled(&options, kTextOptionNumberTitles));
      click(&options, kTextOptionNumberTitles);
      click(&options, kTextOptionIndent);
      auto* field = static_cast<ExportTextOptions&>(options).after_each_space_field();
      // "/n" is how the field spells a line end; in the file this default becomes "- - - - -\r\n".
      EXPECT_EQ(field->text(), "- - - - -/n");
      field->selectAll();
      QTest::keyClick(field, Qt::Key_Delete);
      // "/t" stands for a tab. There is no "/n" in the new text, so in the file the next title
      // follows on the same line as the star.
      testing::type_text(field, "/t*");
      testing::save_grab(options, "export_text_options");
      click(&options, kExportOkButton);
      // Checked while the outer dialog is still open: the options reach the record at their own
      // OK, not at the export dialog's.
      EXPECT_EQ(document.text_export.after_each_space, "/t*");
    });
    click(&dialog, kExportOptionsButton);
    click(&dialog, kExportOkButton);
  });
  run_export(nullptr, document, harbour, chooser);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, ExportFile::Text);
  // The proposal is the document's own name with its extension exchanged: "story.qmw" gives
  // "story.txt".
  EXPECT_EQ(asked[0].second, path("story.txt"));
  // The top space has no number and no tab, just a blank before its title. Below it there is one
  // tab for each level: "\t1 Harbour", then "\t\t1.1 Quay". "\t*" follows each space, also those
  // without text.
  EXPECT_EQ(read_file(out + ".txt"),
            " Untitled\r\n\r\n\t*"
            "\t1 Harbour\r\nBoats.\r\n\t*"
            "\t\t1.1 Quay\r\nRopes.\r\n\t*"
            "\t2 Tower\r\nStairs.\r\n\t*"
            "\t3 Field\r\n\r\n\t*");
  EXPECT_EQ(services.alert_dump(), "");

  // Cancel drops the copy.
  const ExportOptions before = document.text_export;
  // The dialog edits a copy of the record, so the record can be compared as a whole after Cancel.
  ExportTextOptions options(nullptr, document.text_export);
  options.show();
  click(&options, kTextOptionExportText);
  testing::type_text(options.after_each_space_field(), "more");
  click(&options, kExportCancelButton);
  EXPECT_EQ(document.text_export, before);
}

TEST_F(ExportDialogsTest, TheHtmlOptionsSetEveryFieldAndBrowseRefusesALongPath) {
  // Taken before the dialog exists, to show later that clicks, typing and browsing leave the
  // record alone until OK.
  const ExportOptions defaults = document.html_export;
  ExportHtmlOptions options(nullptr, document.html_export, services, chooser);
  options.show();
  EXPECT_EQ(options.template_text()->text(), "Template\\basic.htm");
  for (int number : {kHtmlOptionTextLinks, kHtmlOptionBasicLinks, kHtmlOptionHierarchicalLinks, kHtmlOptionHeadings,
                     kHtmlOptionStandardText, kHtmlOptionGif}) {
    EXPECT_TRUE(checked(&options, number)) << number;
  }
  EXPECT_FALSE(checked(&options, kHtmlOptionPoetry));
  EXPECT_FALSE(checked(&options, kHtmlOptionJpg));
  EXPECT_FALSE(checked(&options, kHtmlOptionNoImages));

  testing::type_text(options.url_field(), "http://example.org/site/  ");
  // One click each has different effects: the link boxes start checked and go off, "no images"
  // goes on, while Poetry and JPG displace the other choice of their group.
  for (int number : {kHtmlOptionTextLinks, kHtmlOptionHierarchicalLinks, kHtmlOptionPoetry, kHtmlOptionJpg,
                     kHtmlOptionNoImages}) {
    click(&options, number);
  }
  EXPECT_TRUE(checked(&options, kHtmlOptionPoetry));
  EXPECT_FALSE(checked(&options, kHtmlOptionStandardText));
  EXPECT_FALSE(checked(&options, kHtmlOptionGif));

  // A path of 257 characters is refused; one that fits is taken.
  services.app_directory = "/opt/quillmarch";
  // One slash and 256 letters make the 257 characters; the second answer serves the second click
  // on Browse.
  answers = {"/" + QString(256, 'x'), path("mine.htm")};
  click(&options, kHtmlOptionBrowse);
  EXPECT_EQ(services.alert_dump(), "Advice: HTML: The pathname is too long.\n");
  // After the refusal the field keeps the template it had.
  EXPECT_EQ(options.template_text()->text(), "Template\\basic.htm");
  click(&options, kHtmlOptionBrowse);
  EXPECT_EQ(options.template_text()->text(), path("mine.htm"));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].first, ExportFile::Template);
  // Browsing starts in the application's directory, not in the document's.
  EXPECT_EQ(asked[0].second, "/opt/quillmarch");
  EXPECT_EQ(document.html_export, defaults);  // nothing until OK
  testing::save_grab(options, "export_html_options");
  click(&options, kExportOkButton);

  const ExportOptions& record = document.html_export;
  EXPECT_EQ(record.url, "http://example.org/site");
  EXPECT_EQ(record.template_path, path("mine.htm").toStdString());
  // Text links and outline links were clicked off; basic links and headings were left alone and
  // stay 1.
  EXPECT_EQ(record.text_links, 0);
  EXPECT_EQ(record.basic_links, 1);
  EXPECT_EQ(record.outline_links, 0);
  EXPECT_EQ(record.headings, 1);
  EXPECT_EQ(record.paragraphs, 1);
  EXPECT_EQ(record.image_format, kImageJpg);
  // The extension has no control of its own here; it follows the image format.
  EXPECT_EQ(record.image_extension, "jpg");
  EXPECT_EQ(record.no_images, 1);

  // Cancel drops the copy; a BMP record shows neither image format.
  document.html_export.image_format = kImageBmp;
  const ExportOptions before = document.html_export;
  ExportHtmlOptions again(nullptr, document.html_export, services, chooser);
  again.show();
  EXPECT_FALSE(checked(&again, kHtmlOptionGif));
  EXPECT_FALSE(checked(&again, kHtmlOptionJpg));
  click(&again, kHtmlOptionBasicLinks);
  testing::type_text(again.url_field(), "x");
  click(&again, kExportCancelButton);
  EXPECT_EQ(document.html_export, before);
}

// The file dialog adds the extension, refuses the document's own files, and asks before a file
// is replaced: "No" asks for another name.
TEST_F(ExportDialogsTest, TheExportFileDialogRefusesTheDocumentsOwnFilesAndAsksBeforeReplacing) {
  // Opening for writing creates an empty file, and the temporary QFile closes it at the end of the
  // statement.
  QFile(path("story.qmw")).open(QIODevice::WriteOnly);
  QFile(path("story.sni")).open(QIODevice::WriteOnly);
  QFile existing(path("old.txt"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("before");
  existing.close();
  // The first two are refused. "old" becomes "old.txt", which exists, and the answer is No;
  // "old.txt" is then given again and the answer is Yes. "new.txt" must stay unused, which the
  // count of one answer left shows.
  answers = {path("story.qmw"), path("story.sni"), path("old"), path("old.txt"), path("new.txt")};
  services.yes_no_answers = {false, true};
  EXPECT_EQ(choose_export_file(document, kExportText, chooser), path("old.txt"));
  EXPECT_EQ(services.alert_dump(),
            "Advice: Export: This is the document's own file; choose another name for the export.\n"
            "Advice: Export: This is the document's own file; choose another name for the export.\n");
  ASSERT_EQ(services.questions.size(), 2u);
  // The question names the file with the extension added, although the answer was just "old".
  EXPECT_EQ(services.questions[0], (path("old.txt") + " already exists.\nDo you want to replace it?").toStdString());
  EXPECT_EQ(answers.size(), 1u);
  // Empty and not "(missing)": the refused document file is still there.
  EXPECT_EQ(read_file(path("story.qmw")), "");

  // A document without a file proposes no name; a name without a full stop is cut to 8.
  answers = {};
  document.path.clear();
  EXPECT_EQ(choose_export_file(document, kExportHtml, chooser), "");
  document.path = path("a_long_document_name").toStdString();
  EXPECT_EQ(choose_export_file(document, kExportHtml, chooser), "");
  // The last two requests belong to these two calls, the nameless document first.
  EXPECT_EQ(asked[asked.size() - 2].second, "");
  EXPECT_EQ(asked.back().first, ExportFile::Html);
  // The first eight characters, "a_long_d", and then the extension of the chosen format.
  EXPECT_EQ(asked.back().second, path("a_long_d.htm"));
}

// "Export..." from the frame: an HTML export of the whole document with the placard, the
// options chosen kept in the document's options file when it is saved.
TEST(ExportCommand, TheFrameExportsHtmlAndTheOptionsGoToTheOptionsFile) {
  QTemporaryDir directory;
  RecordingServices services;
  Preferences preferences;
  Document document(services, preferences);
  Reading reading;
  // The comma expression makes the Qt application before the frame, a widget, is constructed, and
  // still passes `services` as the argument.
  QuillmarchMDIFrame frame((testing::qt_application(), services), document, reading);
  std::vector<FileDialogKind> kinds;
  frame.choose_file = [&](FileDialogKind kind, const QString&) {
    kinds.push_back(kind);
    // Nothing here creates the "site" folder; the files found in it below show that the export
    // does.
    return directory.filePath("site/index.htm");
  };
  // Returns no view, so the test runs without a map window.
  frame.open_map_view = [](QuillmarchMDIFrame&, int16_t) { return nullptr; };
  make_new_document(frame);
  const int16_t root = document.spaces.root_index();
  const int16_t harbour = make_space(document, "Harbour", {PlaceKind::LastChild, root});
  make_space(document, "Quay", {PlaceKind::LastChild, harbour});
  const QString template_path = directory.filePath("page.htm");
  QFile page(template_path);
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<title>^title^</title>");
  page.close();
  // Set in the record beforehand, so the options dialog need not browse and the chooser is asked
  // once, for the export file.
  document.html_export.template_path = template_path.toStdString();

  when_modal([](QDialog& dialog) {
    // HTML has to be chosen before Options is clicked, as the format decides which options dialog
    // opens and the cast below relies on it.
    click(&dialog, kExportHtmlButton);
    when_modal([](QDialog& options) {
      testing::type_text(static_cast<ExportHtmlOptions&>(options).url_field(), "http://example.org/");
      click(&options, kExportOkButton);
    });
    click(&dialog, kExportOptionsButton);
    click(&dialog, kExportOkButton);
  });
  // Blocks until the queued action has closed both dialogs and the export has finished.
  frame.command(commands::kExport);
  EXPECT_EQ(kinds, std::vector<FileDialogKind>{FileDialogKind::ExportHtml});
  EXPECT_TRUE(QFile::exists(directory.filePath("site/HARBOUR.htm")));
  // Files take the title in capitals, and the spaces inside a space go into a folder of its name:
  // Quay in Harbour gives "HARBOUR/QUAY.htm".
  EXPECT_TRUE(QFile::exists(directory.filePath("site/HARBOUR/QUAY.htm")));
  EXPECT_NE(std::find(services.placard.begin(), services.placard.end(), "show: Saving HTML..."), services.placard.end());
  EXPECT_EQ(services.placard.back(), "close");
  EXPECT_EQ(document.html_export.url, "http://example.org");

  ASSERT_EQ(save_document(document, directory.filePath("story.qmw").toStdString(), {}), SaveResult::Saved);
  // The options file lies beside the document under the same name, with a tab between key and
  // value. The address went in with a slash at the end and is kept without it.
  EXPECT_TRUE(read_file(directory.filePath("story.sni")).contains("HTML_URL\thttp://example.org\n"));
  EXPECT_EQ(services.alert_dump(), "");
}

}  // namespace
}  // namespace qm

// The EXPLODER dialog as a user fills it (typing into its fields, clicking its buttons,
// leaving the size fields), and import and explode run through it into a document: the
// spaces made, the placard, and every refusal.
#include "export/text_import.h"
#include "store/document.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"
#include "export/ui/import_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "support/qt_application.h"
#include "support/recording_services.h"

namespace qm {
namespace {

// What a user does to a field: select what it holds, type over it, and leave it.
void type_into(QLineEdit* edit, const QString& text) {
  // The selection makes the first key replace the old text. With an empty `text` no key is sent
  // and the field keeps its contents.
  edit->selectAll();
  QTest::keyClicks(edit, text);
}
void leave(QWidget* field) {
  // The event is sent straight to the field, so the test does not depend on which window has the
  // focus. sendEvent returns after it was handled, so corrected values can be read at once.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(field, &out);
}
// A real press and release at the button's middle; a disabled button ignores it.
void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

SplitSource source_of(const std::string& text, const std::string& name = "notes.txt") {
  SplitSource source;
  source.name = name;
  source.text = text;
  return source;
}

class ExploderTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::qt_application(); }
  // The choice carried from one dialog to the next. Google Test builds a new fixture for each
  // test, so every test starts from the defaults.
  ExplodeSettings kept;
};

TEST_F(ExploderTest, OpensWithTheSourceItsLengthAndTheKeptChoice) {
  struct Row {
    const char* name;
    int32_t length;
    bool kept_several;
    bool one_enabled, several, divide;
    const char* size, *maximum;
  };
  // 30,000 is the last length for which a single space is offered. At 30,001 "several" is forced,
  // and the maximum stays at 30,000 while the size shows the true length. Divide is checked when
  // "several" was kept, not when the length forces it.
  const Row rows[] = {
      {"short, one kept", 120, false, true, false, false, "120", "120"},
      {"short, several kept", 120, true, true, true, true, "120", "120"},
      {"exactly 30,000 still offers one", 30000, false, true, false, false, "30,000", "30,000"},
      {"30,001 forces several", 30001, false, false, true, false, "30,001", "30,000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kept.several = row.kept_several;
    // The blanks in front must not get into the proposed name, so the text starts with two.
    std::string text = "  Harbour lights over the long quay at night ";
    // Pads with "x" to the exact length; the opening words stay, since each row is longer than
    // they are.
    text.resize(static_cast<std::size_t>(row.length), 'x');
    ExploderBox box(nullptr, kept, source_of(text));
    EXPECT_EQ(qobject_cast<QLabel*>(box.control(kExploderSource))->text(), QStringLiteral("notes.txt"));
    EXPECT_EQ(qobject_cast<QLabel*>(box.control(kExploderBytes))->text(), QStringLiteral("bytes"));
    EXPECT_EQ(box.edit(kExploderSize)->text(), QString::fromLatin1(row.size));
    // The size is for display and stays disabled in each case, unlike the minimum and maximum.
    EXPECT_FALSE(box.edit(kExploderSize)->isEnabled());
    EXPECT_EQ(box.button(kExploderOne)->isEnabled(), row.one_enabled);
    EXPECT_EQ(box.button(kExploderSeveral)->isChecked(), row.several);
    EXPECT_EQ(box.button(kExploderOne)->isChecked(), !row.several);
    EXPECT_EQ(box.button(kExploderDivide)->isChecked(), row.divide);
    EXPECT_EQ(box.edit(kExploderMinimum)->text(), QStringLiteral("1"));
    EXPECT_EQ(box.edit(kExploderMaximum)->text(), QString::fromLatin1(row.maximum));
    EXPECT_EQ(box.edit(kExploderMinimum)->isEnabled(), row.several);
    // The delimiter needs both choices: several spaces, and dividing them.
    EXPECT_EQ(box.edit(kExploderDelimiter)->isEnabled(), row.several && row.divide);
    EXPECT_TRUE(box.button(kExploderDelete)->isChecked());
    // The default name from the text's start; the field holds a title's 25 characters.
    EXPECT_EQ(box.edit(kExploderName)->text(), QStringLiteral("Harbour lights over th..."));
    EXPECT_EQ(box.edit(kExploderName)->maxLength(), 25);
  }
}

TEST_F(ExploderTest, ClicksEnableTheControlsTheChoiceNeeds) {
  ExploderBox box(nullptr, kept, source_of("One.\rTwo.\rThree."));
  box.show();
  const int sizes[] = {kExploderMinimum, kExploderMaximum, kExploderDivide};
  const int delimiters[] = {kExploderDelimiter, kExploderTitleDelimiter, kExploderParagraph, kExploderSymbol,
                            kExploderDelete};
  struct Step {
    int click;
    bool sizes, delimiters;
  };
  // The steps run on one dialog and build on each other. Divide stays checked while "one" is
  // selected, so the last click on "several" enables the delimiter controls again without another
  // click on Divide.
  const Step steps[] = {
      {kExploderSeveral, true, false},
      {kExploderDivide, true, true},
      {kExploderOne, false, false},
      {kExploderSeveral, true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.click);
    click(box.button(step.click));
    for (int number : sizes) EXPECT_EQ(box.control(number)->isEnabled(), step.sizes) << number;
    for (int number : delimiters) EXPECT_EQ(box.control(number)->isEnabled(), step.delimiters) << number;
  }
  // Choosing "Symbol or string" holds until the next click on the choices above it, which
  // selects "Paragraph" again.
  click(box.button(kExploderSymbol));
  EXPECT_TRUE(box.button(kExploderSymbol)->isChecked());
  click(box.button(kExploderSeveral));
  EXPECT_TRUE(box.button(kExploderParagraph)->isChecked());
  testing::save_grab(box, "exploder");
}

TEST_F(ExploderTest, LeavingASizeFieldCorrectsBoth) {
  // The size fields take typing only with "several" selected, so it is set before the dialog is
  // built.
  kept.several = true;
  // The text's 5,000 characters are the upper limit for both fields in the rows below.
  ExploderBox box(nullptr, kept, source_of(std::string(5000, 'a')));
  struct Row {
    const char* minimum_typed;
    const char* maximum_typed;
    int leave;
    const char* minimum, *maximum;
  };
  // Leaving either field corrects both. In the third row "1,200" is read with its comma and
  // lowered to 1,000 although the maximum was left; in the fourth, 40000 drops to 5,000 although
  // the minimum was left.
  const Row rows[] = {
      {"500", "200", kExploderMinimum, "200", "200"},   // a minimum over the maximum is lowered
      {"0", "9000", kExploderMaximum, "1", "5,000"},    // into 1 .. the text's length
      {"1,200", "1,000", kExploderMaximum, "1,000", "1,000"},
      {"12", "40000", kExploderMinimum, "12", "5,000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.minimum_typed);
    type_into(box.edit(kExploderMinimum), QString::fromLatin1(row.minimum_typed));
    type_into(box.edit(kExploderMaximum), QString::fromLatin1(row.maximum_typed));
    leave(box.edit(row.leave));
    EXPECT_EQ(box.edit(kExploderMinimum)->text(), QString::fromLatin1(row.minimum));
    EXPECT_EQ(box.edit(kExploderMaximum)->text(), QString::fromLatin1(row.maximum));
  }
}

TEST_F(ExploderTest, OkStoresWhatWasTyped) {
  struct Row {
    const char* name;
    bool divide, symbol;
    const char* delimiter_typed;
    const char* title_typed;
    bool keep_delimiter;
    std::string delimiter, title_delimiter;
  };
  // "/n" is stored as "\r\n", while "Paragraph" stands for a single "\r" whatever the field holds.
  // Without Divide the delimiter fields are disabled, so "##" and "::" leave no trace.
  const Row rows[] = {
      {"paragraph", true, false, "", "", false, "\r", ""},
      {"a typed string with escapes", true, true, "/n", "::", true, "\r\n", "::"},
      {"no division empties both", false, false, "##", "::", false, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExplodeSettings start;
    ExploderBox box(nullptr, start, source_of("Long enough text for the dialog"));
    // The order matters: "several" enables Divide, and Divide enables the symbol button and the
    // delimiter fields.
    click(box.button(kExploderSeveral));
    if (row.divide) click(box.button(kExploderDivide));
    if (row.symbol) click(box.button(kExploderSymbol));
    type_into(box.edit(kExploderDelimiter), QString::fromLatin1(row.delimiter_typed));
    type_into(box.edit(kExploderTitleDelimiter), QString::fromLatin1(row.title_typed));
    // Delete starts out checked, so one click means that the delimiter is kept.
    if (row.keep_delimiter) click(box.button(kExploderDelete));
    // 20 lies within the text's 31 characters, so it is stored as typed, without the field being
    // left first.
    type_into(box.edit(kExploderMaximum), QStringLiteral("20"));
    // Thirty characters typed: the name keeps the 25 a title holds.
    type_into(box.edit(kExploderName), QStringLiteral("A name far longer than a title"));
    click(box.button(kExploderOk));
    EXPECT_EQ(box.result(), QDialog::Accepted);
    const ExplodeSettings& settings = box.settings();
    EXPECT_TRUE(settings.several);
    // The cut falls after "a" and its blank, and that blank is kept as the 25th character.
    EXPECT_EQ(settings.name, "A name far longer than a ");
    EXPECT_EQ(settings.maximum, 20);
    EXPECT_EQ(settings.delimiter, row.delimiter);
    EXPECT_EQ(settings.title_delimiter, row.title_delimiter);
    EXPECT_EQ(settings.delete_delimiter, !row.keep_delimiter);
    // A disabled field takes no typing.
    EXPECT_EQ(settings.typed_delimiter, row.divide ? row.delimiter_typed : "");
  }
}

// Import and explode into a document, the dialog filled by `fill` before OK.
class SplitFlowTest : public ExploderTest {
 protected:
  // Declared before the document, which is constructed from both services and preferences.
  testing::RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  QTemporaryDir directory;
  int16_t story = -1;
  // Raised for each dialog that is run, so a test can tell a refusal before the dialog from a
  // cancel inside it.
  int dialogs_shown = 0;

  void SetUp() override {
    // The base class makes the Qt application, which must exist before a dialog is built.
    ExploderTest::SetUp();
    document.make_new();
    story = make_space(document, "Story", {PlaceKind::LastChild, 0});
  }
  // Returns the full path. The bytes are flushed when `file` closes at the end of the function, so
  // the import can read them right away.
  QString write_file(const QString& name, const QByteArray& bytes) {
    QFile file(directory.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  std::string text_of(int16_t index) {
    std::optional<std::vector<uint8_t>> text = plain_text(document.pool, document.spaces.record_at(index));
    if (!text || text->empty()) return "";
    // The stored text ends in one extra byte, which is left out here. The test for empty text
    // above keeps `end() - 1` valid.
    return std::string(text->begin(), text->end() - 1);
  }
  std::vector<std::string> titles_inside(int16_t index) {
    std::vector<std::string> titles;
    for (int16_t child : document.spaces.children(index)) titles.push_back(document.spaces.title_of(child));
    return titles;
  }
  // Builds what both import and explode take. The document and the kept settings go in as pointers
  // into the fixture, so a context must not outlive its test.
  SplitContext context(int16_t current, const QString& file, std::function<bool(ExploderBox&)> fill) {
    SplitContext c;
    c.document = &document;
    c.current = current;
    c.kept = &kept;
    // Stands for the file dialog, and a null string for its Cancel. The file name is copied into
    // the lambda because the context is used after this function has returned.
    c.choose_text_file = [file] { return file; };
    // Replaces the modal run: `fill` clicks in a dialog that has no loop of its own, and its
    // return value says whether it was accepted.
    c.run_dialog = [this, fill](ExploderBox& box) {
      ++dialogs_shown;
      return fill(box);
    };
    return c;
  }
};

// "Several writing spaces", divided at paragraphs, delimiter deleted, and OK.
bool by_paragraphs(ExploderBox& box) {
  // "Several" has to come first, because Divide is disabled until then. "Paragraph" is the
  // selection the dialog starts with, so it needs no click.
  click(box.button(kExploderSeveral));
  click(box.button(kExploderDivide));
  type_into(box.edit(kExploderName), QStringLiteral("Chapters"));
  click(box.button(kExploderOk));
  return box.result() == QDialog::Accepted;
}

TEST_F(SplitFlowTest, ImportCutsTheFileIntoSpacesInsideANewOne) {
  // Holds the cases to be handled at once: blank lines between paragraphs, a line end after the
  // last one, and a tab.
  const QString file = write_file("tale.txt", "Morning at the harbour.\r\n\r\nNoon on the quay.\r\n\r\nEvening\tfalls.\r\n");
  SplitContext c = context(story, file, by_paragraphs);
  const int16_t made = import_text(c);
  ASSERT_GE(made, 0);
  EXPECT_EQ(services.alert_dump(), "");
  EXPECT_EQ(document.spaces.children(story).front(), made);
  // The typed name goes to the enclosing space; the pieces take their titles from their own text.
  EXPECT_EQ(document.spaces.title_of(made), "Chapters");
  // One space per paragraph; the blank lines between make none; tabs become five blanks.
  EXPECT_EQ(titles_inside(made), (std::vector<std::string>{"Morning at the harbour.", "Noon on the quay.", "Evening falls."}));
  const std::vector<int16_t> pieces = document.spaces.children(made);
  EXPECT_EQ(text_of(pieces[0]), "Morning at the harbour.");
  // The text keeps all five blanks that replaced the tab, while the title above shows them as one.
  EXPECT_EQ(text_of(pieces[2]), "Evening     falls.");
  // The pieces are laid out on the map in rows of two columns.
  EXPECT_EQ(document.spaces.record_at(pieces[1]).map_y, document.spaces.record_at(pieces[0]).map_y);
  EXPECT_GT(document.spaces.record_at(pieces[2]).map_y, document.spaces.record_at(pieces[0]).map_y);
  // The placard counted kilobytes.
  ASSERT_FALSE(services.placard.empty());
  EXPECT_EQ(services.placard.front(), "show: Import");
  EXPECT_EQ(services.placard.back(), "close");
  // The dialog's choice is kept for the next time.
  EXPECT_TRUE(kept.several);
  EXPECT_EQ(kept.name, "Chapters");

  // The meter counts kilobytes: 2,500 bytes make a range of 2.
  services.placard.clear();
  // Five bytes 500 times make the 2,500; the part of a kilobyte left over is not counted.
  SplitContext again = context(story, write_file("long.txt", QByteArray("word ").repeated(500)), [](ExploderBox& box) {
    click(box.button(kExploderOk));
    return true;
  });
  ASSERT_GE(import_text(again), 0);
  ASSERT_GE(services.placard.size(), 2u);
  EXPECT_EQ(services.placard[1], "range: 2");
}

TEST_F(SplitFlowTest, ImportRefusalsAndEndings) {
  directory.setAutoRemove(true);
  const QString empty = write_file("empty.txt", "");
  // The length 7 is passed explicitly because the bytes include a zero, at which a plain C string
  // would end. Fifty repeats give 350 bytes.
  const QString binary = write_file("noise.bin", QByteArray("\x01\x02\x03\xff\xfe\x00\x07", 7).repeated(50));
  // A folder with a text file's name exists but cannot be read as a file, whatever rights the test
  // runs with.
  const QString folder = directory.filePath("folder.txt");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString text = write_file("ok.txt", "Plain words here.");
  auto ok = [](ExploderBox& box) {
    click(box.button(kExploderOk));
    return true;
  };
  // Returns what the dialog reports after Cancel, which is not Accepted, so the import sees a
  // refusal.
  auto cancel = [](ExploderBox& box) {
    click(box.button(kExploderCancel));
    return box.result() == QDialog::Accepted;
  };
  struct Row {
    const char* name;
    int16_t current;
    QString file;
    std::function<bool(ExploderBox&)> fill;
    const char* alerts;
    std::vector<std::string> questions;
    // Zero where the import must end before its dialog opens; just the last row gets that far.
    int dialogs;
  };
  // The first row passes a readable file and is still refused, so a current space is required
  // whatever the file. FOLDER is filled in below, as the path is not known until the test runs.
  const Row rows[] = {
      {"no current space", -1, text, ok, "Advice: Import: Please select a writing space to hold the imported text.\n", {}, 0},
      {"the file dialog cancelled", story, QString(), ok, "", {}, 0},
      {"a file that cannot be read", story, folder, ok,
       "Advice: Import: Quillmarch could not read \"FOLDER\".\n", {}, 0},
      {"an empty file ends silently", story, empty, ok, "", {}, 0},
      {"not text, and No", story, binary, ok, "", {"This doesn't seem to be a text file. Do you wish to continue?"}, 0},
      {"the dialog cancelled", story, text, cancel, "", {}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The recorder and the counter are shared by all rows, so each row starts by emptying them.
    services.alerts.clear();
    services.questions.clear();
    dialogs_shown = 0;
    const int before = document.spaces.count();
    SplitContext c = context(row.current, row.file, row.fill);
    EXPECT_EQ(import_text(c), -1);
    // Whatever ends an import, it must not leave a space behind, not even the enclosing one.
    EXPECT_EQ(document.spaces.count(), before);
    std::string expected = row.alerts;
    const std::size_t at = expected.find("FOLDER");
    // Puts the temporary path in place of the six letters; rows without the word are compared as
    // written.
    if (at != std::string::npos) expected.replace(at, 6, folder.toStdString());
    EXPECT_EQ(services.alert_dump(), expected);
    EXPECT_EQ(services.questions, row.questions);
    EXPECT_EQ(dialogs_shown, row.dialogs);
  }
  // None of these endings may change the choice kept for the next dialog.
  EXPECT_FALSE(kept.several);
  // Answering Yes goes on to the dialog and the import.
  services.yes_no_answers.push_back(true);
  SplitContext c = context(story, binary, ok);
  EXPECT_GE(import_text(c), 0);
}

TEST_F(SplitFlowTest, ExplodeLeavesTheSpaceAndAddsOneSpaceOfPieces) {
  TextPaneState pane;
  pane.editing = true;
  // Each "##" but for the end is followed by a blank, which shows that pieces are trimmed as well
  // as cut.
  pane.set_text("North## South## East");
  ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, story, pane, 0, services));
  const std::string before = text_of(story);
  // Explode works on the current space, so the file given here is a null string.
  SplitContext c = context(story, QString(), [](ExploderBox& box) {
    // The name is the default name of the text's start; explode offers several spaces,
    // divided, whatever was chosen last.
    EXPECT_EQ(box.edit(kExploderName)->text(), QStringLiteral("North## South## East"));
    EXPECT_TRUE(box.button(kExploderSeveral)->isChecked());
    EXPECT_TRUE(box.button(kExploderDivide)->isChecked());
    // Chosen before typing, so that the typed string and not the paragraph end is used as the
    // delimiter.
    click(box.button(kExploderSymbol));
    type_into(box.edit(kExploderDelimiter), QStringLiteral("##"));
    click(box.button(kExploderOk));
    return true;
  });
  const int16_t made = explode_space(c);
  ASSERT_GE(made, 0);
  EXPECT_EQ(text_of(story), before);
  // The story gets one new child; the pieces lie inside that one and not beside it.
  EXPECT_EQ(document.spaces.children(story), std::vector<int16_t>{made});
  const std::vector<int16_t> pieces = document.spaces.children(made);
  // Two delimiters give three pieces, and neither "##" nor the blank after it is left in their
  // texts.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(text_of(pieces[0]), "North");
  EXPECT_EQ(text_of(pieces[1]), "South");
  EXPECT_EQ(text_of(pieces[2]), "East");

  const int16_t empty = make_space(document, "Empty", {PlaceKind::LastChild, 0});
  struct Row {
    int16_t current;
    const char* alert;
  };
  // Space 0, which holds Story and Empty, is refused with the same words as no space at all. An
  // empty space has a message of its own.
  for (const Row& row : {Row{0, "Advice: Explode: Please select a writing space to explode.\n"},
                         Row{-1, "Advice: Explode: Please select a writing space to explode.\n"},
                         Row{empty, "Advice: Explode: That space is empty.\n"}}) {
    services.alerts.clear();
    dialogs_shown = 0;
    // The filler would accept, so the -1 below comes from the checks made before the dialog, which
    // the count of zero confirms.
    SplitContext refused = context(row.current, QString(), [](ExploderBox&) { return true; });
    EXPECT_EQ(explode_space(refused), -1);
    EXPECT_EQ(services.alert_dump(), row.alert);
    EXPECT_EQ(dialogs_shown, 0);
  }
}

}  // namespace
}  // namespace qm

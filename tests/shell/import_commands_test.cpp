// Import, Explode and the Twine story commands through the frame: the file dialogs answered by
// a script, the EXPLODER filled as a user fills it while it runs modally, the document after
// each command, the report boxes, and the Twee file written.
#include "shell/import_commands.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "commands/command_numbers.h"
#include "shell/file_commands.h"
#include "shell/frame_view_host.h"
#include "shell/menu_bar.h"
#include "shell/startup.h"
#include "shell/tool_palette.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"
#include "shell_fixture.h"

namespace qm::testing {
namespace {

namespace c = commands;

// Puts a file into the test's own directory and returns its full path, which the tests queue as a
// dialog answer. The QFile closes when the function returns, so the bytes are flushed before a
// command opens the file. The check is an EXPECT because ASSERT cannot be used in a function that
// returns a value.
QString write_file(ShellTest& t, const QString& name, const QByteArray& bytes) {
  QFile file(t.path(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return file.fileName();
}

// A file that cannot be opened gives the same empty array as an empty file, so checks on the
// content also fail when the file was not written at all.
QByteArray read_file(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// plain_text hands back one byte more than the text that was put in, so the last byte is cut off
// before comparing. The test for empty comes first because end() - 1 needs at least one byte.
std::string text_of(Document& document, int16_t index) {
  std::optional<std::vector<uint8_t>> text = plain_text(document.pool, document.spaces.record_at(index));
  if (!text || text->empty()) return "";
  return std::string(text->begin(), text->end() - 1);
}

// Lists the direct children only, in their stored order, so one comparison checks number, order
// and titles. A space that landed one level too deep shows up as a missing title.
std::vector<std::string> titles_inside(Document& document, int16_t index) {
  std::vector<std::string> titles;
  for (int16_t child : document.spaces.children(index)) titles.push_back(document.spaces.title_of(child));
  return titles;
}

// Stores text by the path a text window uses: a pane state marked as editing is filled and handed
// to the store. An ASSERT that fails here leaves this helper but not the test that called it.
void set_text(ShellTest& t, int16_t space, const std::string& text) {
  TextPaneState pane;
  pane.editing = true;
  pane.set_text(text);
  ASSERT_TRUE(store_from_text_window(t.document.pool, t.document.spaces, space, pane, 0, t.services));
}

// Fills the EXPLODER that the command runs modally, as soon as it shows.
void when_exploder_shows(const std::function<void(ExploderBox&)>& fill) {
  // Must be called before the command, because the command does not return while the box is open.
  // The timer fires from the event loop that the modal box runs, and by then the box is the active
  // modal widget. The function is captured by value because the parameter is a reference that may
  // be gone when the timer fires.
  QTimer::singleShot(0, [fill] {
    auto* box = qobject_cast<ExploderBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // The function passed in has to press OK or Cancel; otherwise the modal loop goes on and the
    // test hangs.
    fill(*box);
  });
}

// Sends a real press and release to the middle of the button, so a disabled button does not react,
// just as for a user.
void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

TEST(ImportCommand, ImportsAFileIntoTheCurrentSpaceThroughTheModalDialog) {
  ShellTest t;
  make_new_document(t.frame);
  const int16_t root = t.document.spaces.root_index();
  // The answer is queued before the command runs, since the scripted file dialog takes it during
  // the command.
  t.dialog_answers.push_back(write_file(t, "quay.txt", "At the quay the boats wait for the tide."));
  when_exploder_shows([](ExploderBox& box) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Import"));
    // The name field may already hold a proposal. Selecting it first makes the typed characters
    // replace it instead of being inserted into it.
    box.edit(kExploderName)->selectAll();
    QTest::keyClicks(box.edit(kExploderName), QStringLiteral("The quay"));
    click(box.button(kExploderOk));
  });
  // Returns after the box has been closed by the function above, so the checks that follow see the
  // finished import.
  t.frame.command(c::kImport);
  ASSERT_EQ(t.dialog_calls.size(), 1u);
  EXPECT_EQ(t.dialog_calls[0].kind, FileDialogKind::ImportText);
  EXPECT_EQ(t.dialog_calls[0].initial, QStringLiteral("*.txt"));
  // One writing space: the whole text in a new space, first inside the map's space.
  const std::vector<int16_t> inside = t.document.spaces.children(root);
  // An ASSERT, since inside[0] is read next and would be out of range if nothing was imported.
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(t.document.spaces.title_of(inside[0]), "The quay");
  EXPECT_EQ(text_of(t.document, inside[0]), "At the quay the boats wait for the tide.");
  EXPECT_TRUE(t.document.changed());
  EXPECT_EQ(t.services.alert_dump(), "");
}

TEST(ExplodeCommand, CutsTheSelectedSpaceAndKeepsTheChoicesForTheNextTime) {
  ShellTest t;
  make_new_document(t.frame);
  const int16_t story = make_space(t.document, "Story", {PlaceKind::LastChild, t.document.spaces.root_index()});
  set_text(t, story, "Dawn|Noon|Dusk");
  // Explode works on the space selected in the current view, so a view standing on Story has to be
  // open before the command is sent.
  t.open_fake(t.frame, c::ViewKind::kMap, story);
  when_exploder_shows([](ExploderBox& box) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Explode"));
    click(box.button(kExploderSymbol));
    QTest::keyClicks(box.edit(kExploderDelimiter), QStringLiteral("|"));
    click(box.button(kExploderOk));
  });
  t.frame.command(c::kExplode);
  // The pieces do not go straight into Story: one new space is made inside it, and that space
  // holds them. Cutting "Dawn|Noon|Dusk" at "|" gives three pieces, each titled by its own text,
  // while Story keeps its whole text.
  ASSERT_EQ(t.document.spaces.children(story).size(), 1u);
  const int16_t made = t.document.spaces.children(story)[0];
  EXPECT_EQ(titles_inside(t.document, made), (std::vector<std::string>{"Dawn", "Noon", "Dusk"}));
  EXPECT_EQ(text_of(t.document, story), "Dawn|Noon|Dusk");

  // The next explode shows the delimiter typed last; Cancel leaves the document as it is.
  const int before = t.document.spaces.count();
  QString shown;
  when_exploder_shows([&shown](ExploderBox& box) {
    // Read before Cancel is clicked, while the box still exists. The local string can be captured
    // by reference because the command finishes within this scope.
    shown = box.edit(kExploderDelimiter)->text();
    click(box.button(kExploderCancel));
  });
  t.frame.command(c::kExplode);
  EXPECT_EQ(shown, QStringLiteral("|"));
  EXPECT_EQ(t.document.spaces.count(), before);
  EXPECT_EQ(t.services.alert_dump(), "");
}

// The frame joined to the real map views and menus, as the program joins them.
struct JoinedShell : ShellTest {
  JoinedShell() {
    join_views(frame, host);
    menu_bar = install_menu_bar(frame);
    install_tool_palette(frame);
  }
  // The destructor body runs before the members are destroyed, so the sub-windows go while the
  // host they were joined to still exists. Left to the frame they would outlive it: the host is a
  // member here and dies before the base class that owns the frame.
  ~JoinedShell() { qDeleteAll(frame.workspace()->subWindowList()); }
  // The base class is built first, so the frame exists when the host is bound to it, and the host
  // exists when the constructor body passes it to join_views.
  FrameViewHost host{frame};
  MenuBar* menu_bar = nullptr;
};

TEST(ExplodeCommand, TheMenuItemsAreLiveAndTheMapShowsTheNewSpace) {
  JoinedShell t;
  t.frame.show();
  start_document(t.frame, {});
  const int16_t story = make_space(t.document, "Story", {PlaceKind::LastChild, 0});
  // Five pieces parted by four carriage returns. The test changes nothing in the box but the name,
  // so the choices the box starts with must cut this text into five spaces.
  set_text(t, story, "One.\rTwo.\rThree.\rFour.\rFive.");
  MapFrameClass* map = as_map_view(t.frame.current_view());
  ASSERT_NE(map, nullptr);
  // The selection decides what Explode cuts, and it must be set before the popups are updated,
  // because the items are enabled by the state found at that moment.
  map->set_selected(story);
  // Items take their enabled state when their popup is updated. No popup is really opened here, so
  // the two that hold the four commands are updated by hand.
  for (c::Popup popup : {c::Popup::kFile, c::Popup::kQuillmarch}) t.menu_bar->update_popup(popup);
  for (int command : {c::kImport, c::kExplode, c::kImportTwine, c::kExportTwee}) {
    ASSERT_NE(t.menu_bar->item(command), nullptr) << command;
    EXPECT_TRUE(t.menu_bar->item(command)->isEnabled()) << command;
  }
  // The ampersand marks the letter that picks the item from the keyboard: T for the import, w for
  // the export.
  EXPECT_EQ(t.menu_bar->item(c::kImportTwine)->text(), QStringLiteral("Import &Twine story..."));
  EXPECT_EQ(t.menu_bar->item(c::kExportTwee)->text(), QStringLiteral("Export as T&wee..."));

  when_exploder_shows([](ExploderBox& box) {
    box.edit(kExploderName)->selectAll();
    QTest::keyClicks(box.edit(kExploderName), QStringLiteral("Pieces"));
    click(box.button(kExploderOk));
  });
  // Goes through the menu item and its command sink instead of calling the frame, so the join
  // between menu and frame is tested as well.
  t.menu_bar->item(c::kExplode)->trigger();
  ASSERT_EQ(t.document.spaces.children(story).size(), 1u);
  const int16_t made = t.document.spaces.children(story)[0];
  EXPECT_EQ(t.document.spaces.children(made).size(), 5u);
  // The map moves to its new layout in steps. The wait runs the event loop until the movement
  // ends, at most ten seconds, so that the selection and the saved picture show the settled map.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !map->pane()->animating(); }, 10000));
  EXPECT_EQ(map->selected(), made);
  save_grab(t.frame, "frame_after_explode");
}

// The first half of a story split over two files: its links lead to Tower and Lamp, which stand in
// the second file. The story data names Quay as the start, and "the light->Lamp" is a link whose
// shown words differ from its target.
const QByteArray kTaleOne =
    ":: StoryTitle\nHarbour Tale\n\n"
    ":: StoryData\n{\"ifid\": \"D674C58C-DEFA-4F70-B7A2-27742230C0FC\", \"format\": \"Harlowe\", \"start\": \"Quay\"}\n\n"
    ":: Quay [sea dock]\nWalk to the [[Tower]] or [[the light->Lamp]].\n\n";
// Nowhere is a passage in neither file, which makes the one problem the report has to name.
const QByteArray kTaleTwo = ":: Tower\nUp the stairs to [[Nowhere]].\n\n:: Lamp\nIt burns.\n";

TEST(ImportTwineCommand, StoryFilesBecomeTheDocumentAndTheReportCanBeCopied) {
  ShellTest t;
  make_new_document(t.frame);
  // With this space the document counts two, the root and Old, so a count of two after a failed
  // import shows that the old document is still there.
  make_space(t.document, "Old", {PlaceKind::LastChild, t.document.spaces.root_index()});
  const QString one = write_file(t, "tale1.twee", kTaleOne);
  const QString two = write_file(t, "tale2.tw", kTaleTwo);

  // Cancel at the save question: no file is asked for, the document stays.
  t.services.save_answers.push_back(SaveAnswer::Cancel);
  t.frame.command(c::kImportTwine);
  EXPECT_TRUE(t.dialog_calls.empty());
  EXPECT_EQ(t.document.spaces.count(), 2);

  // A file that cannot be read: said so, and the document stays.
  t.services.save_answers.push_back(SaveAnswer::No);
  // Several chosen files come back as one string joined by the separator. The readable file stands
  // first, so the test shows that reading one of them is not enough to replace the document.
  t.dialog_answers.push_back(one + kFileListSeparator + t.path("missing.twee"));
  // The command hands its report box to this function, so no timer is needed as with the EXPLODER.
  // Reaching it after a failed read is itself the failure.
  import_twine_command(t.frame, [](TwineReportBox&) { ADD_FAILURE() << "no report"; });
  EXPECT_EQ(t.services.alert_dump(),
            "Advice: Import Twine story: Quillmarch could not read \"" + t.path("missing.twee").toStdString() + "\".\n");
  EXPECT_EQ(t.document.spaces.count(), 2);

  // Emptied so that the check after the third try sees only what that try said.
  t.services.alerts.clear();
  t.services.save_answers.push_back(SaveAnswer::No);
  t.dialog_answers.push_back(one + kFileListSeparator + two);
  QString report;
  import_twine_command(t.frame, [&report](TwineReportBox& box) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Import Twine story"));
    EXPECT_TRUE(box.report()->isReadOnly());
    report = box.report()->toPlainText();
    // Cleared first, so the text found afterwards can only come from the click on the copy button.
    QApplication::clipboard()->clear();
    click(box.copy_button());
    EXPECT_EQ(QApplication::clipboard()->text(), report);
    click(box.ok_button());
  });
  EXPECT_EQ(t.dialog_calls.back().kind, FileDialogKind::ImportTwine);
  // One question for each of the three tries, answered Cancel, No and No; the try with the missing
  // file asked as well.
  EXPECT_EQ(t.services.save_questions, 3);
  EXPECT_EQ(t.services.alert_dump(), "");
  // The story's passages, the start passage first, then the story data.
  const int16_t root = t.document.spaces.root_index();
  // StoryTitle does not become a space; its text goes into the window title checked next.
  EXPECT_EQ(titles_inside(t.document, root), (std::vector<std::string>{"Quay", "Tower", "Lamp", "Story data"}));
  EXPECT_EQ(t.frame.windowTitle(), QStringLiteral("Quillmarch: Harbour Tale"));
  // The five passages are StoryTitle, StoryData, Quay, Tower and Lamp, so the two special ones
  // count too. The links are Quay to Tower and Quay to Lamp; the one to Nowhere is counted as a
  // problem instead. The tags are "sea" and "dock".
  EXPECT_TRUE(report.startsWith(QStringLiteral("passages: 5\nlinks: 2\ntags: 2\n"))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("problems: 1\n"))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("Nowhere"))) << report.toStdString();
  // The new document shows a map of its top space.
  ASSERT_EQ(t.open_panes().size(), 1u);
  EXPECT_EQ(t.open_panes()[0]->shown_space(), root);
}

TEST(ExportTweeCommand, WritesTheDocumentAsTweeThatImportsBack) {
  ShellTest t;
  make_new_document(t.frame);
  const int16_t root = t.document.spaces.root_index();
  const int16_t quay = make_space(t.document, "Quay", {PlaceKind::LastChild, root});
  const int16_t tower = make_space(t.document, "Tower", {PlaceKind::LastChild, root});
  set_text(t, quay, "Boats wait.");
  // The link's name "Climb" does not occur in Quay's text, and the report below counts the link as
  // one after the text, not as a text link.
  ASSERT_TRUE(make_link(t.document, quay, tower, "Climb", "", -1, 0, 0, std::nullopt));
  // Saving first gives the document its own two files, which the export must refuse, and the name
  // from which the export dialog's proposal is made.
  t.dialog_answers.push_back(t.path("tale.qmw"));
  ASSERT_TRUE(save_as_command(t.frame));

  // The document's own files are refused.
  for (const char* own : {"tale.qmw", "tale.sni"}) {
    t.services.alerts.clear();
    // Kept from before the command, so that a refusal that came too late, after the file was
    // opened for writing, would be noticed.
    const QByteArray before = read_file(t.path(own));
    t.dialog_answers.push_back(t.path(own));
    // Sent through the frame without a function for the report box. That works because a refused
    // export ends with the advice and opens no report.
    t.frame.command(c::kExportTwee);
    EXPECT_EQ(t.services.alert_dump(),
              "Advice: Export as Twee: This is the document's own file; choose another name for the export.\n");
    EXPECT_EQ(read_file(t.path(own)), before);
  }

  // A name without an extension gets ".twee"; the dialog starts at the document's name.
  t.services.alerts.clear();
  t.dialog_answers.push_back(t.path("tale"));
  QString report;
  export_twee_command(t.frame, [&report](TwineReportBox& box) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Export as Twee"));
    report = box.report()->toPlainText();
  });
  EXPECT_EQ(t.dialog_calls.back().kind, FileDialogKind::ExportTwee);
  // The proposal is the document's path with its extension changed: tale.qmw gives tale.twee in
  // the same folder.
  EXPECT_EQ(t.dialog_calls.back().initial, t.path("tale.twee"));
  EXPECT_EQ(t.services.alert_dump(), "");
  const QByteArray twee = read_file(t.path("tale.twee"));
  EXPECT_TRUE(twee.startsWith(":: StoryTitle\ntale\n")) << twee.toStdString();
  EXPECT_TRUE(twee.contains(":: Quay")) << twee.toStdString();
  EXPECT_TRUE(twee.contains("Boats wait.")) << twee.toStdString();
  // The export writes the target's title between the brackets, and the name "Climb" is not
  // expected in the file.
  EXPECT_TRUE(twee.contains("[[Tower]]")) << twee.toStdString();
  // The four passages are StoryTitle, StoryData, Quay and Tower, counted in the same way as in the
  // import report.
  EXPECT_TRUE(report.startsWith(QStringLiteral("passages: 4\ntext links: 0\nlinks after the text: 1\n")))
      << report.toStdString();

  // A file that cannot be written: a Warning, and no report.
  t.dialog_answers.push_back(t.path("no/such/folder/tale.twee"));
  export_twee_command(t.frame, [](TwineReportBox&) { ADD_FAILURE() << "no report"; });
  EXPECT_EQ(t.services.alert_dump(), "Warning: Export as Twee: Quillmarch could not write \"" +
                                         t.path("no/such/folder/tale.twee").toStdString() + "\".\n");

  // What was written comes back as the same spaces.
  t.services.alerts.clear();
  // No save answer is queued, unlike in the import test: nothing was edited after the document was
  // saved.
  t.dialog_answers.push_back(t.path("tale.twee"));
  import_twine_command(t.frame, [](TwineReportBox&) {});
  EXPECT_EQ(titles_inside(t.document, t.document.spaces.root_index()),
            (std::vector<std::string>{"Quay", "Tower", "Story data"}));
  // rfind with position 0 looks for a match at the very start only, so this asks whether the text
  // begins with "Boats wait.". Equality would be too strict, because the export put the link after
  // the text.
  EXPECT_EQ(text_of(t.document, t.document.spaces.children(t.document.spaces.root_index())[0]).rfind("Boats wait.", 0),
            0u);
}

}  // namespace
}  // namespace qm::testing

// The File commands through the frame: query save with each answer, New, Open, Save, Save As
// and Close with the file dialog replaced by a script, the frame title, and the document
// named on the command line.
#include "shell/file_commands.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include "commands/command_numbers.h"
#include "files/document_reader.h"
#include "shell/window_walks.h"
#include "store/structure_edits.h"
#include "shell_fixture.h"

namespace qm::testing {
namespace {

namespace c = commands;

// QString::toStdString gives UTF-8, the form in which document paths and alert texts are compared
// here.
std::string bytes(const QString& path) { return path.toStdString(); }

// A loaded document with one space below the root, saved as `name` when given.
void make_story(ShellTest& t, const QString& name = QString()) {
  // The new document holds only its root, so adding Chapter brings the count to two and marks the
  // document as changed. Without a name it stays in that state; with one, the save at the end
  // clears the mark.
  make_new_document(t.frame);
  make_space(t.document, "Chapter", Place{PlaceKind::LastChild, t.document.spaces.root_index()});
  if (!name.isEmpty()) {
    // The answer has to be queued before the command runs, because the scripted dialog takes it
    // during the call. The call is also recorded in dialog_calls, so callers that count dialogs
    // clear that list afterwards.
    t.dialog_answers.push_back(t.path(name));
    // A failed ASSERT returns from this helper only; the calling test goes on with its own checks.
    ASSERT_TRUE(save_as_command(t.frame));
  }
}

// Reads the file into a separate document with its own services and preferences, so the count
// shows what is on disk and the test's open document is not touched. The root is counted: root and
// Chapter give 2, and a further space gives 3.
int16_t spaces_in_file(const QString& path) {
  RecordingServices services;
  Preferences preferences;
  Document document(services, preferences);
  open_document(document, bytes(path));
  return document.spaces.count();
}

// Every row starts from a fresh fixture with the document either saved or never saved, optionally
// adds a third space, and then checks the answer, the number of questions and dialogs, and what
// reached the disk.
TEST(QuerySave, EachAnswer) {
  struct Row {
    const char* name;
    bool changed;
    bool has_file;
    SaveAnswer answer;
    const char* dialog_answer;  // nullptr: the dialog is cancelled
    QuerySave expected;
    int questions;
    int dialogs;
    const char* file_with_new_space;  // the file that must hold 3 spaces afterwards
  };
  // Take the third row: the document is changed, so one question is asked; Yes finds no file to
  // write, so one dialog is shown; its answer fresh.qmw then receives root, Chapter and Second,
  // which are the 3 spaces checked below.
  const Row rows[] = {
      {"unchanged", false, true, SaveAnswer::Yes, nullptr, QuerySave::Saved, 0, 0, nullptr},
      {"yes saves in its own file", true, true, SaveAnswer::Yes, nullptr, QuerySave::Saved, 1, 0, "story.qmw"},
      {"yes without a file asks for one", true, false, SaveAnswer::Yes, "fresh.qmw", QuerySave::Saved, 1, 1,
       "fresh.qmw"},
      {"yes and the dialog cancelled", true, false, SaveAnswer::Yes, nullptr, QuerySave::Cancel, 1, 1, nullptr},
      {"no discards", true, true, SaveAnswer::No, nullptr, QuerySave::Discard, 1, 0, nullptr},
      {"cancel keeps", true, true, SaveAnswer::Cancel, nullptr, QuerySave::Cancel, 1, 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ShellTest t;
    make_story(t, row.has_file ? "story.qmw" : QString());
    // Drops the dialog call made by the save in make_story, so that the row counts only the
    // dialogs query_save itself shows.
    t.dialog_calls.clear();
    if (row.changed) make_space(t.document, "Second", Place{PlaceKind::LastChild, t.document.spaces.root_index()});
    // With nothing queued the scripted dialog counts as cancelled, which is how the rows with a
    // nullptr answer reach that case.
    if (row.dialog_answer != nullptr) t.dialog_answers.push_back(t.path(row.dialog_answer));
    // Queued even for the unchanged document: there the count of 0 questions shows that the answer
    // is not asked for.
    t.services.save_answers.push_back(row.answer);

    EXPECT_EQ(query_save(t.frame), row.expected);
    EXPECT_EQ(t.services.save_questions, row.questions);
    EXPECT_EQ(static_cast<int>(t.dialog_calls.size()), row.dialogs);
    if (row.file_with_new_space != nullptr) {
      EXPECT_EQ(spaces_in_file(t.path(row.file_with_new_space)), 3);
      // A successful save must also clear the changed mark, or the next command would ask again.
      EXPECT_FALSE(t.document.changed());
    } else if (row.has_file) {
      // No save was expected, so the file still holds only root and Chapter, even when the
      // document in memory has a third space.
      EXPECT_EQ(spaces_in_file(t.path("story.qmw")), 2);
    }
    if (row.expected != QuerySave::Saved) {
      // Neither No nor Cancel clears the changed mark: query_save only reports the decision, and
      // dropping the document is left to its caller.
      EXPECT_EQ(t.document.changed(), row.changed);
    }
  }
}

// One continuous session: each step relies on the document, files and dialog calls left by the
// step before, so the steps cannot be reordered or removed singly.
TEST(FileCommands, NewSaveAsSaveCloseOpenThroughTheFrame) {
  ShellTest t;
  // Set up before the first command so that its signals are counted too.
  QSignalSpy state_changes(&t.frame, &QuillmarchMDIFrame::document_state_changed);
  t.frame.command(c::kNew);
  EXPECT_EQ(t.frame.windowTitle(), "Quillmarch: Untitled");
  EXPECT_TRUE(t.frame.document_loaded());
  // An ASSERT, because the next lines index the first pane.
  ASSERT_EQ(t.open_panes().size(), 1u);
  EXPECT_EQ(t.open_panes()[0]->view_kind(), c::ViewKind::kMap);
  EXPECT_EQ(t.open_panes()[0]->shown_space(), t.document.spaces.root_index());

  make_space(t.document, "Chapter", Place{PlaceKind::LastChild, 0});
  // Save on a document that was never saved goes to Save As; the dialog offers "*.qmw".
  t.dialog_answers.push_back(t.path("story"));
  t.frame.command(c::kSave);
  ASSERT_EQ(t.dialog_calls.size(), 1u);
  EXPECT_EQ(t.dialog_calls[0].kind, FileDialogKind::SaveAs);
  EXPECT_EQ(t.dialog_calls[0].initial, "*.qmw");
  // The dialog answered "story" without an extension, so the save has to add .qmw itself and write
  // the .sni file beside it.
  EXPECT_TRUE(QFileInfo::exists(t.path("story.qmw")));
  EXPECT_TRUE(QFileInfo::exists(t.path("story.sni")));
  EXPECT_EQ(t.frame.windowTitle(), "Quillmarch: story");
  EXPECT_EQ(t.document.path, bytes(t.path("story.qmw")));

  // Save now writes the document's own file without a dialog.
  make_space(t.document, "Second", Place{PlaceKind::LastChild, 0});
  t.frame.command(c::kSave);
  // Still the one call from the first save.
  EXPECT_EQ(t.dialog_calls.size(), 1u);
  // Root, Chapter and Second; the copy on disk held 2 before this save.
  EXPECT_EQ(spaces_in_file(t.path("story.qmw")), 3);

  // Save As offers the document's path and renames the document.
  t.dialog_answers.push_back(t.path("copy.qmw"));
  t.frame.command(c::kSaveAs);
  ASSERT_EQ(t.dialog_calls.size(), 2u);
  EXPECT_EQ(t.dialog_calls[1].initial, t.path("story.qmw"));
  EXPECT_EQ(t.frame.windowTitle(), "Quillmarch: copy");

  t.frame.command(c::kClose);
  EXPECT_FALSE(t.frame.document_loaded());
  EXPECT_TRUE(t.open_panes().empty());
  // Save As left the document unchanged, so Close had nothing to ask about.
  EXPECT_EQ(t.services.save_questions, 0);

  // Open takes either file of a document; the map view the file recorded comes back.
  t.dialog_answers.push_back(t.path("copy.sni"));
  // The answer names the .sni file, yet the spaces have to come from copy.qmw: 3 of them, as saved
  // above.
  t.frame.command(c::kOpen);
  EXPECT_TRUE(t.frame.document_loaded());
  EXPECT_EQ(t.document.spaces.count(), 3);
  EXPECT_EQ(t.frame.windowTitle(), "Quillmarch: copy");
  // The file recorded the single map on the root that was open at Save As, so exactly one window
  // is handed back for reopening.
  ASSERT_EQ(t.reopened.size(), 1u);
  EXPECT_EQ(t.reopened[0].record.window_class, kWindowClassView);
  EXPECT_EQ(t.reopened[0].record.view_type, static_cast<int16_t>(ViewType::Map));
  EXPECT_EQ(t.reopened[0].space_index, t.document.spaces.root_index());
  EXPECT_EQ(t.open_panes().size(), 1u);
  EXPECT_EQ(t.services.alert_dump(), "");
  // A lower bound: the session must announce its state changes, but how many signals one command
  // sends is left open.
  EXPECT_GE(state_changes.count(), 3);
}

TEST(FileCommands, CancelInTheQueryLeavesTheDocument) {
  // These three commands would each replace or drop the document, so each must ask first.
  for (int command : {c::kNew, c::kOpen, c::kClose}) {
    SCOPED_TRACE(command);
    ShellTest t;
    make_story(t, "story.qmw");
    make_space(t.document, "Unsaved", Place{PlaceKind::LastChild, 0});
    t.dialog_calls.clear();
    t.services.save_answers.push_back(SaveAnswer::Cancel);
    t.frame.command(command);
    EXPECT_EQ(t.services.save_questions, 1);
    // For Open this fixes the order: the question comes before the file dialog, and Cancel means
    // the dialog is not reached.
    EXPECT_TRUE(t.dialog_calls.empty());
    EXPECT_TRUE(t.frame.document_loaded());
    EXPECT_TRUE(t.document.changed());
    // Root, Chapter and Unsaved are all still there.
    EXPECT_EQ(t.document.spaces.count(), 3);
    EXPECT_EQ(t.open_panes().size(), 1u);
  }
}

TEST(FileCommands, ExitAsksAndEndsOnlyWithoutCancel) {
  struct Row {
    SaveAnswer answer;
    bool ends;
  };
  for (const Row& row : {Row{SaveAnswer::Cancel, false}, Row{SaveAnswer::No, true}}) {
    ShellTest t;
    // Without a name the story is never saved, so it counts as changed and Exit has to ask.
    make_story(t);
    // The frame must be visible first, or the isVisible check below could not tell a refused exit
    // from a completed one.
    t.frame.show();
    QSignalSpy closed(&t.frame, &QuillmarchMDIFrame::closed);
    t.services.save_answers.push_back(row.answer);
    t.frame.command(c::kExit);
    EXPECT_EQ(closed.count(), row.ends ? 1 : 0);
    EXPECT_EQ(t.frame.isVisible(), !row.ends);
    EXPECT_EQ(t.frame.document_loaded(), !row.ends);
  }
}

// Each row starts the frame with one command line in a directory holding story.qmw, story.sni,
// kept.bak and notes.qmw, and checks the alerts, title, number of spaces and the window shown.
TEST(StartDocument, CommandLine) {
  struct Row {
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for the test's directory
    const char* title;
    // nullptr means that some alert must appear but its wording is not checked; an empty text
    // means that none may appear.
    const char* alerts;
    int16_t spaces;
  };
  // In the second row story.txt does not exist, so the extension is replaced and story.qmw opens
  // with its 2 spaces, titled from story.sni. In the last row kept.bak does exist, so it is opened
  // under that very name.
  const Row rows[] = {
      {"no argument", {}, "Quillmarch: Untitled", "", 1},
      {"another extension opens the document and its options", {"@/story.txt"}, "Quillmarch: Told Tale", "", 2},
      {"a document that cannot be opened leaves a new one", {"@/missing.txt"}, "Quillmarch: Untitled",
       "Advice: Open file: Quillmarch was unable to open \"@/missing.qmw\".", 1},
      {"a file that is no document leaves a new one", {"@/notes.txt"}, "Quillmarch: Untitled", nullptr, 1},
      {"a file that exists under the given name opens as given", {"@/kept.bak"}, "Quillmarch: kept", "", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ShellTest t;
    const std::string dir = bytes(t.directory.path());
    {
      // story.qmw with two spaces, and an options file giving the title.
      ShellTest maker;
      // A second fixture writes the files, so the frame under test has loaded nothing before
      // start_document runs.
      make_story(maker);
      maker.dialog_answers.push_back(t.path("story.qmw"));
      ASSERT_TRUE(save_as_command(maker.frame));
      QFile options(t.path("story.sni"));
      // WriteOnly truncates, so the options written by the save are replaced by the single title
      // line. The file is closed at the end of this block, before start_document reads it.
      ASSERT_TRUE(options.open(QIODevice::WriteOnly));
      options.write("TITLE\tTold Tale\n");
      // Only the document is copied and no options file goes with it, which is why that row's
      // title is the file's own name, kept.
      ASSERT_TRUE(QFile::copy(t.path("story.qmw"), t.path("kept.bak")));
    }
    std::vector<std::string> arguments;
    // The loop variable is a copy, and each argument in the table begins with "@", so replacing
    // its first character with the directory gives the full path.
    for (std::string argument : row.arguments) arguments.push_back(argument.replace(0, 1, dir));
    {
      // The row asks for notes.txt, which does not exist, so this file is the one tried. The block
      // closes it before it is read.
      QFile junk(t.path("notes.qmw"));
      ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
      junk.write("not a document at all");
    }
    start_document(t.frame, arguments);
    if (row.alerts != nullptr) {
      std::string alerts = row.alerts;
      if (const auto at = alerts.find('@'); at != std::string::npos) alerts.replace(at, 1, dir);
      // The dump ends each alert with a newline, which the table leaves out.
      EXPECT_EQ(t.services.alert_dump(), alerts.empty() ? "" : alerts + "\n");
    } else {
      EXPECT_NE(t.services.alert_dump(), "");
    }
    EXPECT_EQ(t.frame.windowTitle().toStdString(), row.title);
    EXPECT_TRUE(t.frame.document_loaded());
    EXPECT_EQ(t.document.spaces.count(), row.spaces);
    // A new document, or a document that restores no window, shows a map view.
    ASSERT_EQ(t.open_panes().size(), 1u);
    EXPECT_EQ(t.open_panes()[0]->view_kind(), c::ViewKind::kMap);
  }
}

TEST(FileDialogs, FiltersFromTheStringTable) {
  EXPECT_EQ(open_dialog_filter(), "Quillmarch Documents(*.qmw);;Quillmarch Files(*.sni);;All Files(*.*)");
  EXPECT_EQ(save_dialog_filter(), "Quillmarch Files(*.qmw);;All Files(*.*)");
  // The table alternates captions and patterns, separated by bars, and a double bar ends it. Here
  // the semicolon between *.txt and *.asc becomes a space and the patterns go into brackets after
  // the caption, as Qt expects.
  EXPECT_EQ(qt_filter_from_table("Texts|*.txt;*.asc||"), "Texts (*.txt *.asc)");
}

TEST(Preferences, CurrentDirectoryFirstThenTheConfigurationDirectory) {
  QTemporaryDir work;
  QTemporaryDir config;
  // The current directory and the environment belong to the whole process, so both are kept here
  // and put back at the end for the tests that follow.
  const QString before = QDir::currentPath();
  const QByteArray config_before = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QDir::setCurrent(work.path());

  const std::string in_config = bytes(config.filePath("quillmarch/qmw.ini"));
  // Neither place holds a file yet; the configuration path is still returned, as the place where a
  // new file is to be written.
  EXPECT_EQ(find_preferences_path(), in_config);
  Preferences preferences;
  preferences.set_creator("Anna");
  // The quillmarch directory did not exist when the test began, so it must have been created by
  // the time this write succeeds.
  ASSERT_TRUE(write_preferences_file(find_preferences_path(), preferences));
  EXPECT_TRUE(QFileInfo::exists(config.filePath("quillmarch/qmw.ini")));

  // An empty file is enough: its presence in the current directory decides, not its contents.
  QFile here(work.filePath("qmw.ini"));
  ASSERT_TRUE(here.open(QIODevice::WriteOnly));
  here.close();
  EXPECT_EQ(find_preferences_path(), bytes(QFileInfo(work.filePath("qmw.ini")).absoluteFilePath()));

  // Leaves the work directory before its QTemporaryDir removes it at the end of the test.
  QDir::setCurrent(before);
  qputenv("XDG_CONFIG_HOME", config_before);
}

}  // namespace
}  // namespace qm::testing

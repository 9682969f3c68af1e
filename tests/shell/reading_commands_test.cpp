// The reader's commands in the frame: the History box's choices, marking pages and using
// bookmarks with the Bookmark menu following, the margin note dialog following the active
// text window without losing typing, and saving and opening readings through the file dialog.
// Text windows are fakes whose shown space the recorded moves change, as the real ones would.
#include "shell/reading_commands.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "commands/command_numbers.h"
#include "navigation/reading_file.h"
#include "text/text_window_rules.h"
#include "shell/file_commands.h"
#include "shell/menu_bar.h"
#include "shell_fixture.h"
#include "store/structure_edits.h"
#include "text/ui/margin_note_dialog.h"

namespace qm::testing {
namespace {

namespace c = commands;

// A text window whose shown space a move can change.
class FakeTextPane : public QWidget, public WorkspacePane {
 public:
  explicit FakeTextPane(int16_t space) : space_(space) {}
  commands::ViewKind view_kind() const override { return commands::ViewKind::kTextWindow; }
  int16_t shown_space() const override { return space_; }
  void fill_window_record(WindowRecord&) const override {}
  void retitle() override {}
  void show_space(int16_t space) { space_ = space; }

 private:
  int16_t space_;
};

// The spaces have no text yet, so every move to one opens it for editing.
Move moved(MoveKind kind, int window, int16_t space) {
  Move move{kind, window, space};
  move.editing = true;
  return move;
}

// root > P, Q, R; the frame's menu bar; moves are recorded and carried out on fake windows.
struct ReadingTest : ShellTest {
  ReadingTest() {
    make_new_document(frame);
    // Moves reuse the text window (KEEP_OPEN off).
    preferences.keep_open = false;
    document.path = path("story.qmw").toStdString();
    p = make_space(document, "P", {PlaceKind::LastChild, 0});
    q = make_space(document, "Q", {PlaceKind::LastChild, 0});
    r = make_space(document, "R & S", {PlaceKind::LastChild, 0});
    menus = install_menu_bar(frame);
    // The workspace tells which window is active only once it is shown.
    frame.show();
    frame.carry_out_move = [this](QuillmarchMDIFrame& f, const Move& move) {
      moves.push_back(move);
      if (move.kind == MoveKind::Open) {
        open_text_window(move.space);
      } else if (move.kind == MoveKind::Show) {
        pane_at(move.window)->show_space(move.space);
      } else if (move.kind == MoveKind::Activate) {
        f.workspace()->setActiveSubWindow(f.text_windows()[static_cast<std::size_t>(move.window)]);
      }
    };
  }

  QMdiSubWindow* open_text_window(int16_t space) {
    auto* pane = new FakeTextPane(space);
    QMdiSubWindow* window = frame.add_workspace_window(pane);
    frame.add_text_window(window);
    frame.workspace()->setActiveSubWindow(window);
    return window;
  }
  FakeTextPane* pane_at(int position) {
    return dynamic_cast<FakeTextPane*>(frame.text_windows()[static_cast<std::size_t>(position)]->widget());
  }
  // Visits as a reader's page changes make them.
  void visit(std::initializer_list<int16_t> spaces) {
    for (int16_t space : spaces) reading.history.add_visit(document.spaces, document.spaces.record_at(space), ++services.clock);
  }
  std::string history() const {
    std::string out;
    for (const HistoryEntry& entry : reading.history.entries()) out += entry.title_text() + ";";
    return out;
  }
  // The Bookmark popup as the reader sees it after it opened.
  QString bookmark_menu() {
    QStringList texts;
    for (QAction* action : menus->popup(c::Popup::kBookmark)->actions()) {
      texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    }
    return texts.join('|');
  }

  int16_t p = -1, q = -1, r = -1;
  MenuBar* menus = nullptr;
  std::vector<Move> moves;
};

TEST(HistoryCommand, EachChoiceIsCarriedOutInTheActiveTextWindow) {
  struct Row {
    const char* name;
    HistoryBoxResult choice;
    std::vector<Move> moves;
    std::string history;
  };
  // History P, Q, R with a text window on R.
  const Row rows[] = {
      {"visit the first: the history grows", {HistoryChoice::Visit, 0}, {moved(MoveKind::Show, 0, 1)}, "P;Q;R & S;P;"},
      {"rewind to the second: it is the last again", {HistoryChoice::Rewind, 1}, {moved(MoveKind::Show, 0, 2)}, "P;Q;"},
      {"clear keeps the current", {HistoryChoice::Clear, -1}, {}, "R & S;"},
      {"cancel", {HistoryChoice::Cancel, -1}, {}, "P;Q;R & S;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ReadingTest t;
    t.visit({t.p, t.q, t.r});
    t.open_text_window(t.r);
    std::vector<std::string> listed;
    history_command(t.frame, [&](QWidget*, const LinkFollowing& following) {
      for (const HistoryRow& line : following.history_rows()) listed.push_back(line.title);
      return row.choice;
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"P", "Q", "R & S"}));
    EXPECT_EQ(t.moves, row.moves);
    EXPECT_EQ(t.history(), row.history);
  }
}

// F3's command runs the real box: a double click on a line rewinds to it.
TEST(HistoryCommand, TheFramesHistoryBoxRewindsOnADoubleClick) {
  ReadingTest t;
  t.visit({t.p, t.q, t.r});
  t.open_text_window(t.r);
  bool seen = false;
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<HistoryBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = true;
    EXPECT_EQ(box->list()->currentRow(), 2);
    QListWidgetItem* first = box->list()->item(0);
    box->list()->setCurrentItem(first);
    Q_EMIT box->list()->itemDoubleClicked(first);
  });
  t.frame.command(c::kHistory);
  EXPECT_TRUE(seen);
  EXPECT_EQ(t.moves, (std::vector<Move>{moved(MoveKind::Show, 0, t.p)}));
  EXPECT_EQ(t.history(), "P;");
}

TEST(BookmarkCommands, MarkingAPageTwiceRemovesItAndTheMenuFollows) {
  ReadingTest t;
  t.open_text_window(t.r);
  t.frame.command(c::kMarkPage);
  // The visit is added, and the item is named after the title, its "&" shown as itself.
  EXPECT_EQ(t.history(), "R & S;");
  Q_EMIT t.menus->popup(c::Popup::kBookmark)->aboutToShow();
  EXPECT_EQ(t.bookmark_menu(), "Un&mark this page|--|R && S");
  EXPECT_TRUE(t.menus->item(c::kFirstBookmark)->isEnabled());
  t.frame.command(c::kMarkPage);
  EXPECT_EQ(t.bookmark_menu(), "&Mark this page|--");
  // The control strip's bookmark button does the same.
  t.frame.command(strip::kBookmarkPage);
  EXPECT_EQ(t.bookmark_menu(), "Un&mark this page|--|R && S");
  t.frame.command(strip::kBookmarkPage);
  EXPECT_EQ(t.bookmark_menu(), "&Mark this page|--");
  EXPECT_EQ(t.services.alert_dump(), "");
}

TEST(BookmarkCommands, TheEleventhIsRefusedAndFreeingOneMakesRoom) {
  ReadingTest t;
  std::vector<int16_t> spaces;
  for (int k = 0; k < 11; ++k) spaces.push_back(make_space(t.document, "Page " + std::to_string(k), {PlaceKind::LastChild, 0}));
  QMdiSubWindow* window = t.open_text_window(spaces[0]);
  auto* pane = dynamic_cast<FakeTextPane*>(window->widget());
  for (int16_t space : spaces) {
    pane->show_space(space);
    t.frame.command(c::kMarkPage);
  }
  EXPECT_EQ(t.services.alert_dump(), "Warning: Book mark: Quillmarch cannot create more bookmarks in this document.\n");
  EXPECT_EQ(t.menus->popup(c::Popup::kBookmark)->actions().size(), 12);
  pane->show_space(spaces[3]);
  t.frame.command(c::kMarkPage);
  pane->show_space(spaces[10]);
  t.frame.command(c::kMarkPage);
  EXPECT_EQ(t.menus->item(c::kFirstBookmark + 3)->text(), "Page 10");
}

TEST(BookmarkCommands, UsingABookmarkRestoresItsHistoryAndShowsItsLastSpace) {
  ReadingTest t;
  t.visit({t.p, t.q});
  QMdiSubWindow* window = t.open_text_window(t.q);
  t.frame.command(c::kMarkPage);
  t.visit({t.r, t.p});
  dynamic_cast<FakeTextPane*>(window->widget())->show_space(t.p);
  t.frame.command(c::kFirstBookmark);
  EXPECT_EQ(t.moves, (std::vector<Move>{moved(MoveKind::Show, 0, t.q)}));
  EXPECT_EQ(t.history(), "P;Q;");
  // With its space deleted, the history comes back and nothing is shown.
  t.frame.command(c::kMarkPage);  // removes Q's bookmark
  t.frame.command(c::kMarkPage);  // and sets it again
  t.visit({t.r});
  ASSERT_TRUE(delete_space(t.document, t.q, true).done);
  t.moves.clear();
  t.frame.command(c::kFirstBookmark);
  EXPECT_TRUE(t.moves.empty());
  EXPECT_EQ(t.history(), "P;Q;");
  // A free slot does nothing.
  t.frame.command(c::kFirstBookmark + 5);
  EXPECT_TRUE(t.moves.empty());
}

// Opens the note dialog on the active text window's space.
MarginNoteDialog* open_note(ReadingTest& t) {
  t.frame.command(c::kMarginNote);
  return margin_note_dialog(t.frame);
}

void type(MarginNoteDialog* dialog, const QString& text) {
  dialog->edit()->setFocus();
  dialog->edit()->moveCursor(QTextCursor::End);
  QTest::keyClicks(dialog->edit(), text);
}

std::string note_of(ReadingTest& t, int16_t space) {
  const MarginNote* note = t.reading.notes.note_of(t.document.spaces.record_at(space).identity());
  return note ? note->text : "(none)";
}

TEST(MarginNoteCommand, OpensOnlyForASpaceOtherThanTheRootAndOpensATextWindowWhenNone) {
  ReadingTest t;
  // The root's map view is current: nothing opens.
  EXPECT_EQ(open_note(t), nullptr);
  // A text window is opened on the current space when there is none.
  t.open_fake(t.frame, c::ViewKind::kMap, t.p);
  MarginNoteDialog* dialog = open_note(t);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(t.moves, (std::vector<Move>{moved(MoveKind::Open, -1, t.p)}));
  EXPECT_EQ(dialog->windowTitle(), "Margin Note for P");
  EXPECT_FALSE(dialog->isModal());
  // Asked again, the same dialog is shown.
  EXPECT_EQ(open_note(t), dialog);
  EXPECT_EQ(t.frame.findChildren<MarginNoteDialog*>().size(), 1);
}

TEST(MarginNoteCommand, TypingIsSavedForTheSpaceItWasTypedFor) {
  enum class Leave { OtherWindow, PageChange, DocumentClosed, Ok, Cancel };
  struct Row {
    const char* name;
    Leave leave;
    std::string note_on_p;
    QString caption_after;  // empty: the dialog is gone
  };
  const Row rows[] = {
      {"another text window is activated", Leave::OtherWindow, "on P", "Margin Note for Q"},
      {"the window shows another page", Leave::PageChange, "on P", "Margin Note for R & S"},
      {"the document closes", Leave::DocumentClosed, "on P", ""},
      {"OK", Leave::Ok, "on P", ""},
      {"Cancel", Leave::Cancel, "(none)", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ReadingTest t;
    QMdiSubWindow* on_p = t.open_text_window(t.p);
    QMdiSubWindow* on_q = t.open_text_window(t.q);
    t.frame.workspace()->setActiveSubWindow(on_p);
    MarginNoteDialog* dialog = open_note(t);
    ASSERT_NE(dialog, nullptr);
    type(dialog, "on P");
    switch (row.leave) {
      case Leave::OtherWindow: t.frame.workspace()->setActiveSubWindow(on_q); break;
      case Leave::PageChange:
        dynamic_cast<FakeTextPane*>(on_p->widget())->show_space(t.r);
        refresh_margin_note(t.frame);
        break;
        case Leave::DocumentClosed:
        t.services.save_answers = {SaveAnswer::No};
        close_command(t.frame);
        break;
      case Leave::Ok: QTest::mouseClick(dialog->button(kMarginNoteOk), Qt::LeftButton); break;
      case Leave::Cancel: QTest::mouseClick(dialog->button(kMarginNoteCancel), Qt::LeftButton); break;
    }
    QApplication::processEvents();
    if (row.leave != Leave::DocumentClosed) {
      EXPECT_EQ(note_of(t, t.p), row.note_on_p);
    }
    MarginNoteDialog* open = margin_note_dialog(t.frame);
    if (row.caption_after.isEmpty()) {
      EXPECT_EQ(open, nullptr);
    } else {
      ASSERT_NE(open, nullptr);
      EXPECT_EQ(open->windowTitle(), row.caption_after);
      EXPECT_EQ(open->edit()->toPlainText(), "");
    }
    if (row.leave == Leave::DocumentClosed) {
      // The reading outlives the closed document until the next one starts.
      ASSERT_EQ(t.reading.notes.entries().size(), 1u);
      EXPECT_EQ(t.reading.notes.entries()[0].text, "on P");
    }
  }
}

TEST(ReadingCommands, SaveAndOpenThroughTheDialogWithTheReadingsName) {
  ReadingTest t;
  t.visit({t.p, t.q});
  t.open_text_window(t.q);
  t.frame.command(c::kMarkPage);
  t.reading.notes.save_note(t.services, t.document.spaces.record_at(t.p).identity(), "a note");
  t.dialog_answers = {t.path("mine")};
  t.frame.command(c::kSaveReading);
  ASSERT_EQ(t.dialog_calls.size(), 1u);
  EXPECT_EQ(t.dialog_calls[0].kind, FileDialogKind::SaveReading);
  EXPECT_EQ(t.dialog_calls[0].initial, t.path("story.rdg"));
  ASSERT_TRUE(QFile::exists(t.path("mine.rdg")));
  EXPECT_EQ(t.services.alert_dump(), "");

  // Another reading goes on; opening the saved one brings back its history, bookmark and note
  // and shows its last space without adding a visit.
  t.reading.start(t.services);
  t.visit({t.r});
  t.pane_at(0)->show_space(t.r);
  rebuild_bookmark_menu(t.frame);
  EXPECT_EQ(t.bookmark_menu(), "&Mark this page|--");
  t.dialog_answers = {t.path("mine.rdg")};
  t.frame.command(c::kOpenReading);
  EXPECT_EQ(t.dialog_calls.back().kind, FileDialogKind::OpenReading);
  EXPECT_EQ(t.moves, (std::vector<Move>{moved(MoveKind::Show, 0, t.q)}));
  EXPECT_EQ(t.history(), "P;Q;");
  EXPECT_EQ(t.bookmark_menu(), "Un&mark this page|--|Q");
  EXPECT_EQ(note_of(t, t.p), "a note");
  EXPECT_EQ(t.services.alert_dump(), "");

  // Cancelling either dialog does nothing.
  t.moves.clear();
  t.frame.command(c::kOpenReading);
  t.frame.command(c::kSaveReading);
  EXPECT_TRUE(t.moves.empty());
  EXPECT_EQ(t.history(), "P;Q;");
}

TEST(ReadingCommands, AFailedSaveIsReportedAndAnEmptyHistoryOpensAgain) {
  ReadingTest t;
  t.dialog_answers = {t.path("no/such/folder/mine.rdg")};
  t.frame.command(c::kSaveReading);
  EXPECT_EQ(t.services.alert_dump(), "Warning: Save reading: Quillmarch could not write the reading file \"" +
                                         t.path("no/such/folder/mine.rdg").toStdString() + "\".\n");

  // Nothing read yet, but a note made: the reading is kept and comes back.
  t.services.alerts.clear();
  t.reading.notes.save_note(t.services, t.document.spaces.record_at(t.q).identity(), "before reading");
  t.dialog_answers = {t.path("empty.rdg"), t.path("empty.rdg")};
  t.frame.command(c::kSaveReading);
  t.reading.start(t.services);
  t.frame.command(c::kOpenReading);
  EXPECT_EQ(t.services.alert_dump(), "");
  EXPECT_TRUE(t.moves.empty());
  EXPECT_EQ(note_of(t, t.q), "before reading");
}

}  // namespace
}  // namespace qm::testing

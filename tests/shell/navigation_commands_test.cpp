// The reader's way-finding commands in the frame: the one find dialog, opened by its command
// and ended with the document; a chosen result shown in the text window with the found term
// framed for half a second, or selected in the current map; the locate box; the roadmap,
// refused for the root and locating the centre it ends on.
#include "shell/navigation_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include "commands/command_numbers.h"
#include "desk_fixture.h"
#include "dialog_driving.h"
#include "navigation/ui/find_dialog.h"
#include "navigation/ui/locate_box.h"
#include "navigation/ui/roadmap_dialog.h"
#include "text/text_hit_test.h"

namespace qm::testing {
namespace {

namespace c = commands;

struct NavigationTest : DeskTest {
  NavigationTest() {
    start = space("Start");
    both = space("Both");
    give_text(start, "nothing here");
    give_text(both, kBothText);
  }
  FindDialog* open_find() {
    frame.command(c::kFindText);
    return find_dialog(frame);
  }
  static constexpr const char* kBothText = "cat and dog and more";
  int16_t start = -1;
  int16_t both = -1;
};

TEST(FindCommand, OpensOneDialogOnlyWithAWindowAndEndsWithTheDocument) {
  NavigationTest t;
  EXPECT_EQ(t.open_find(), nullptr);  // no document window yet
  t.open_text(t.start);
  FindDialog* dialog = t.open_find();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  dialog->hide();
  EXPECT_EQ(t.open_find(), dialog);  // shown again, never a second one
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(t.frame.findChildren<FindDialog*>().size(), 1u);
  QPointer<FindDialog> watched(dialog);
  close_document(t.frame);
  DeskTest::settle();
  EXPECT_TRUE(watched.isNull());
  EXPECT_EQ(find_dialog(t.frame), nullptr);
}

TEST(FindCommand, AChosenResultIsShownAndItsTermFramedForHalfASecond) {
  NavigationTest t;
  BookFrameClass* window = t.open_text(t.start);
  ASSERT_NE(window, nullptr);
  FindDialog* dialog = t.open_find();
  ASSERT_NE(dialog, nullptr);
  dialog->query_field()->setText("zebra|dog");
  dialog->find();
  ASSERT_EQ(dialog->results()->count(), 1);
  dialog->results()->setCurrentRow(0);
  EXPECT_EQ(window->shown_space(), t.both);
  EXPECT_EQ(as_text_window(t.frame.active_text_window()), window);

  QuillmarchClass* pane = window->pane();
  auto* hit = pane->viewport()->findChild<HitFrame*>();
  ASSERT_NE(hit, nullptr);
  // From the x before "dog" to the x after it, on the first line; not the query's nine
  // characters, which would reach into " and more".
  const TextLayout& layout = pane->text_layout();
  const int first = pane->first_visible_line();
  const TextPoint d = position_to_point(layout, first, 8, CharacterSide::Before);
  const TextPoint g = position_to_point(layout, first, 10, CharacterSide::After);
  const TextPoint beyond = position_to_point(layout, first, 12, CharacterSide::After);
  EXPECT_EQ(hit->geometry().left(), d.x);
  EXPECT_EQ(hit->geometry().left() + hit->geometry().width(), g.x);
  EXPECT_LT(g.x, beyond.x);
  EXPECT_EQ(hit->geometry().bottom() + 1, layout.area().rect.top + d.bottom);
  save_grab(*window->window(), "find_hit_frame");
  QTest::qWait(kHitFrameMilliseconds + 200);
  DeskTest::settle();
  EXPECT_EQ(pane->viewport()->findChild<HitFrame*>(), nullptr);
}

TEST(FindCommand, WithAMapCurrentTheMapSelectsTheResultAndNoTextWindowOpens) {
  NavigationTest t;
  MapFrameClass* map = t.open_map(t.start);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(t.frame.current_view(), map->window());
  FindDialog* dialog = t.open_find();
  ASSERT_NE(dialog, nullptr);
  dialog->query_field()->setText("dog");
  dialog->find();
  dialog->results()->setCurrentRow(0);
  DeskTest::settle();
  EXPECT_EQ(map->selected(), t.both);
  EXPECT_TRUE(t.frame.text_windows().empty());
}

TEST(LocateCommand, ListsEverySpaceButTheRootAndGoesToTheChosenOne) {
  for (bool with_map : {false, true}) {
    SCOPED_TRACE(with_map ? "a map is the current view" : "a text window is active");
    NavigationTest t;
    BookFrameClass* window = t.open_text(t.start);
    MapFrameClass* map = with_map ? t.open_map(t.start) : nullptr;
    QStringList listed;
    when_modal([&](QWidget* box) {
      auto* list = box->findChild<QListWidget*>(QString::number(kLocateList));
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(box->windowTitle(), "Writing Spaces");
      for (int row = 0; row < list->count(); ++row) listed << list->item(row)->text();
      list->setCurrentRow(1);
      click(box, kLocateVisit);
    });
    t.frame.command(c::kLocate);
    DeskTest::settle();
    EXPECT_EQ(listed, (QStringList{"Start", "Both"}));
    if (with_map) {
      EXPECT_EQ(map->selected(), t.both);
      EXPECT_EQ(window->shown_space(), t.start);
    } else {
      EXPECT_EQ(window->shown_space(), t.both);
    }
  }
}

TEST(RoadmapCommand, IsRefusedForTheRootAndLocatesTheCentreItEndsOn) {
  NavigationTest t;
  MapFrameClass* map = t.open_map(t.start);
  ASSERT_NE(map, nullptr);
  std::vector<int16_t> asked;
  const RoadmapAsk ask = [&](QWidget*, const Document&, int16_t centre) {
    asked.push_back(centre);
    return t.both;  // the reader walked to Both and chose "Locate"
  };
  roadmap_command(t.frame, t.document.spaces.root_index(), ask);
  roadmap_command(t.frame, -1, ask);
  EXPECT_TRUE(asked.empty());
  roadmap_command(t.frame, t.start, ask);
  EXPECT_EQ(asked, std::vector<int16_t>{t.start});
  EXPECT_EQ(map->selected(), t.both);

  // The command itself opens the real dialog on the current space; OK locates nothing.
  bool shown = false;
  when_modal([&](QWidget* dialog) {
    shown = dialog->objectName() == "ROADMAP_DLG";
    click(dialog, 1);
  });
  t.frame.command(c::kRoadmap);
  EXPECT_TRUE(shown);
  EXPECT_EQ(map->selected(), t.both);
}

TEST(RoadmapCommand, TheMapsContextMenuOpensItForTheClickedSpace) {
  NavigationTest t;
  MapFrameClass* map = t.open_map(t.start);
  ASSERT_NE(map, nullptr);
  map->set_selected(t.both);
  const QPoint at = map->pane()->box_rect(t.start).center() - map->pane()->scroll_position();
  QString centre;
  // The menu's "Roadmap", then the dialog it opens, which names the clicked space.
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->data().toInt() == c::kRoadmap) {
        when_modal([&](QWidget* dialog) {
          centre = dialog->findChild<QWidget*>(QString::number(kRoadmapPreview)) ? "shown" : "";
          if (auto* roadmap = qobject_cast<RoadmapDialog*>(dialog)) {
            centre = QString::fromStdString(t.document.spaces.title_of(roadmap->centre()));
          }
          click(dialog, kRoadmapLocate);
        });
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    }
    ADD_FAILURE() << "no Roadmap item";
    menu->close();
  });
  QTest::mouseClick(map->pane()->viewport(), Qt::RightButton, Qt::NoModifier, at);
  DeskTest::settle();
  EXPECT_EQ(centre, "Start");
  EXPECT_EQ(map->selected(), t.start);  // located
}

}  // namespace
}  // namespace qm::testing

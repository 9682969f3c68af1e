// The path browser panel: the paths touching the shown space, each once, the current one
// chosen; a path really named "(---)" told apart from the unnamed path, which reads the
// same; a double click taking the path's real name as the current path; and the layout.
#include "text/ui/path_list_panel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include "navigation/reading_fixture.h"
#include "support/qt_application.h"

namespace qm::testing {
namespace {

class PathListPanelTest : public ReadingFixture {
 protected:
  // The application must exist before the panel, since Qt widgets cannot be made without one. Hub
  // touches both paths, while After lies on the unnamed path without touching Hub, which lets the
  // tests tell a whole path from the neighbours of the shown space.
  void SetUp() override {
    qt_application();
    ReadingFixture::SetUp();
    for (const char* title : {"Hub", "Named", "Plain", "After"}) space(title);
    link("Hub", "Named", "", -1, 0, "(---)");  // a path whose name reads like the unnamed one
    link("Hub", "Plain", "", -1, 0, "");
    link("Plain", "After", "", -1, 0, "");
    link("Named", "Hub", "", -1, 0, "(---)");  // the same path again: listed once
    shown = index_of("Hub");
    // The panel asks for the shown space through a function. Tests change reading.current_path
    // after this point and call refresh, so the panel has to look at the reading state itself and
    // not at a value taken here.
    panel = std::make_unique<PathListPanel>(document, reading, [this] { return shown; }, nullptr);
    panel->space_chosen = [this](int16_t space) { chosen.push_back(title(space)); };
  }
  std::string names() const {
    std::string out;
    for (int k = 0; k < panel->path_names()->count(); ++k) {
      out += (out.empty() ? "" : ", ") + panel->path_names()->itemText(k).toStdString();
    }
    return out;
  }
  std::string spaces() const {
    std::string out;
    for (int row = 0; row < panel->path_spaces()->count(); ++row) {
      out += (out.empty() ? "" : ", ") + panel->path_spaces()->item(row)->text().toStdString();
    }
    return out;
  }
  // Setting the index from code does not emit activated, which Qt keeps for a choice by the user,
  // so the signal is sent by hand after the index is in place.
  void choose_path(int item) {
    panel->path_names()->setCurrentIndex(item);
    Q_EMIT panel->path_names()->activated(item);
  }

  int16_t shown = -1;
  std::unique_ptr<PathListPanel> panel;
  std::vector<std::string> chosen;
};

TEST_F(PathListPanelTest, ANamedLookalikeOfTheUnnamedPathIsAPathOfItsOwn) {
  struct Case {
    std::string current_path;  // stored name
    int selected;              // the combo item chosen by refresh
    const char* spaces;
    int highlighted;
  };
  // Both entries read "(---)", so the index is what tells them apart: 0 is the named path and 1
  // the unnamed one, stored as an empty string. A current path that does not touch Hub selects
  // nothing and leaves the list empty. The highlighted row 0 is Hub, the shown space.
  const Case cases[] = {
      {"(---)", 0, "Hub, Named", 0},
      {"", 1, "Hub, Plain, After", 0},
      {"elsewhere", -1, "", -1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.current_path);
    reading.current_path = row.current_path;
    panel->refresh();
    EXPECT_EQ(names(), "(---), (---)");
    EXPECT_EQ(panel->path_names()->currentIndex(), row.selected);
    EXPECT_EQ(spaces(), row.spaces);
    EXPECT_EQ(panel->path_spaces()->currentRow(), row.highlighted);
  }
  // The last case left no path selected, so these choices show that picking an entry fills the
  // list without any refresh.
  choose_path(1);
  EXPECT_EQ(spaces(), "Hub, Plain, After");
  choose_path(0);
  EXPECT_EQ(spaces(), "Hub, Named");
}

TEST_F(PathListPanelTest, ADoubleClickSetsTheRealPathNameAndGoesToTheSpace) {
  for (int item : {0, 1}) {
    SCOPED_TRACE(item);
    // Starting each pass from a path that is not in the box means the name checked below must come
    // from this pass's double click.
    reading.current_path = "elsewhere";
    panel->refresh();
    choose_path(item);
    QListWidget* list = panel->path_spaces();
    panel->resize(PathListPanel::kPanelWidth, 200);
    // The list needs its real geometry before visualItemRect can give a point to click, so the
    // panel is shown and pending events are run first.
    panel->show();
    QApplication::processEvents();
    const QPoint at = list->visualItemRect(list->item(1)).center();
    // A user's double click begins with an ordinary click, so both are sent, and to the viewport,
    // which is where an item view takes its mouse events.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(reading.current_path, item == 0 ? "(---)" : "");
  }
  // One entry for each pass: the single click before the double click must not choose the space as
  // well. Row 1 is Named on the first path and Plain on the second.
  EXPECT_EQ(chosen, (std::vector<std::string>{"Named", "Plain"}));
}

TEST_F(PathListPanelTest, TheComboSitsAtTheTopAndTheListTakesTheRestButNeverLessThanThirty) {
  panel->show();
  // The combo covers rows 3 to 18 and the list starts at 20. At height 300 the list gets the room
  // that is left; at height 20 nothing is left, so the minimum of 30 holds and the list runs past
  // the panel's lower edge.
  for (int height : {300, 20}) {
    SCOPED_TRACE(height);
    panel->resize(PathListPanel::kPanelWidth, height);
    const QRect combo = panel->path_names()->geometry();
    const QRect list = panel->path_spaces()->geometry();
    EXPECT_EQ(combo, QRect(2, 3, PathListPanel::kPanelWidth - 4, 16));
    EXPECT_EQ(list.top(), 20);
    EXPECT_EQ(list.width(), PathListPanel::kPanelWidth - 4);
    EXPECT_GE(list.height(), 30);
    if (height == 300) {
      EXPECT_GT(list.height(), 200);
    }
  }
  reading.current_path = "";
  panel->refresh();
  panel->resize(PathListPanel::kPanelWidth, 240);
  save_grab(*panel, "path_list_panel");
}

}  // namespace
}  // namespace qm::testing

// The frame joined to the real map views, menus and palette as the program joins them: a new
// document shows a map view of "Untitled" and the palette; closing takes both away; the map
// view a saved document records comes back on loading.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <QTest>

#include "commands/command_numbers.h"
#include "shell/file_commands.h"
#include "shell/frame_view_host.h"
#include "shell/menu_bar.h"
#include "shell/tool_palette.h"
#include "shell_fixture.h"
#include "store/structure_edits.h"
#include "views/ui/chart_view.h"

namespace qm::testing {
namespace {

// Closed windows stay in the workspace's list, hidden, until they are deleted, so counting them
// would make a closed document seem to have views. Creation order keeps the positions stable when
// another window is activated.
std::vector<MapFrameClass*> map_views(QuillmarchMDIFrame& frame) {
  std::vector<MapFrameClass*> maps;
  for (QMdiSubWindow* window : frame.workspace()->subWindowList(QMdiArea::CreationOrder)) {
    if (MapFrameClass* map = as_map_view(window); map != nullptr && !window->isHidden()) maps.push_back(map);
  }
  return maps;
}

// The views tell the host when they go, so the host must outlive them.
struct JoinedShell : ShellTest {
  // The base constructor has already given the frame its fake openers, so the real views are
  // joined after it and the tests below get real map windows. The host, a member with its own
  // initializer, is built before this body runs.
  JoinedShell() {
    join_views(frame, host);
    install_menu_bar(frame);
    install_tool_palette(frame);
  }
  // The frame belongs to the base and is destroyed after the host. Deleting the windows here,
  // before any member goes, lets each view report to a host that still exists.
  ~JoinedShell() { qDeleteAll(frame.workspace()->subWindowList()); }
  FrameViewHost host{frame};
};

TEST(Startup, MapViewOfANewDocumentAndOfALoadedOne) {
  JoinedShell t;
  t.frame.show();

  start_document(t.frame, {});
  EXPECT_EQ(t.frame.windowTitle(), "Quillmarch: Untitled");
  std::vector<MapFrameClass*> maps = map_views(t.frame);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]->focus(), t.document.spaces.root_index());
  EXPECT_EQ(maps[0]->window()->windowTitle(), "Quillmarch Map: Untitled");
  EXPECT_NE(tool_palette_of(t.frame), nullptr);
  save_grab(t.frame, "frame_new_document");

  make_space(t.document, "Chapter", Place{PlaceKind::LastChild, 0});
  t.dialog_answers.push_back(t.path("story.qmw"));
  // The answer must be queued before the command: with an empty queue the scripted dialog returns
  // a null string, which counts as cancelling.
  ASSERT_TRUE(save_as_command(t.frame));
  close_document(t.frame);
  EXPECT_TRUE(map_views(t.frame).empty());
  EXPECT_EQ(tool_palette_of(t.frame), nullptr);

  ASSERT_TRUE(load_document_file(t.frame, t.path("story.qmw").toStdString(), false));
  // The list is fetched anew because the earlier pointers belong to windows that closed with the
  // old document.
  maps = map_views(t.frame);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]->focus(), t.document.spaces.root_index());
  EXPECT_EQ(maps[0]->window()->windowTitle(), "Quillmarch Map: story");
  EXPECT_NE(tool_palette_of(t.frame), nullptr);
  // Alerts add up over the whole test, so an empty dump covers saving, closing and loading alike.
  EXPECT_EQ(t.services.alert_dump(), "");
  save_grab(t.frame, "frame_loaded_document");
}

TEST(Startup, LinkChosenFromTheLinkListIsSelectedInTheMap) {
  JoinedShell t;
  t.frame.show();
  start_document(t.frame, {});
  const int16_t quay = make_space(t.document, "Quay", Place{PlaceKind::LastChild, 0});
  const int16_t harbour = make_space(t.document, "Harbour", Place{PlaceKind::LastChild, 0});
  ASSERT_TRUE(make_link(t.document, quay, harbour, "Walk", "", -1, 0, 0, std::nullopt));
  std::vector<MapFrameClass*> maps = map_views(t.frame);
  ASSERT_EQ(maps.size(), 1u);
  t.frame.workspace()->setActiveSubWindow(maps[0]->window());
  // The selection in the active map decides which space's links are browsed, so the stub below
  // should receive Quay's index.
  maps[0]->set_selected(quay);
  std::vector<int16_t> sources;
  // Stands in for the link list: it notes the source it was asked about and chooses link 0, the
  // only one in the document, which leads from Quay to Harbour.
  t.frame.browse_links = [&sources](QuillmarchMDIFrame&, int16_t source) {
    sources.push_back(source);
    return int16_t{0};
  };
  t.frame.command(commands::kBrowseLinks);
  EXPECT_EQ(sources, std::vector<int16_t>{quay});
  // "Use Animation" is on: the map scrolls to the destination on the animator's timer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !maps[0]->pane()->animating(); }, 10000));
  EXPECT_EQ(maps[0]->selected(), harbour);
  save_grab(t.frame, "frame_link_list_destination");
}

TEST(Startup, AChartOpenedFromTheMenuComesBackOnLoading) {
  JoinedShell t;
  t.frame.show();
  start_document(t.frame, {});
  const int16_t chapter = make_space(t.document, "Chapter", Place{PlaceKind::LastChild, 0});
  make_space(t.document, "Verse", Place{PlaceKind::LastChild, chapter});
  std::vector<MapFrameClass*> maps = map_views(t.frame);
  ASSERT_EQ(maps.size(), 1u);
  t.frame.workspace()->setActiveSubWindow(maps[0]->window());
  maps[0]->set_selected(chapter);
  t.frame.command(commands::kNewChartView);
  ChartFrameClass* chart = as_chart_view(t.frame.workspace()->activeSubWindow());
  ASSERT_NE(chart, nullptr);
  // A new chart starts focused on the root, but takes its selection from the map that was active.
  EXPECT_EQ(chart->focus(), t.document.spaces.root_index());
  EXPECT_EQ(chart->selected(), chapter);
  EXPECT_EQ(t.frame.current_view(), chart->window());
  // Moves the focus off the root, so that the check after loading can tell a restored focus from
  // the one a new chart starts with.
  chart->pane()->focus_on(chapter);

  t.dialog_answers.push_back(t.path("chart.qmw"));
  ASSERT_TRUE(save_as_command(t.frame));
  close_document(t.frame);
  ASSERT_TRUE(load_document_file(t.frame, t.path("chart.qmw").toStdString(), false));
  ChartFrameClass* again = nullptr;
  for (QMdiSubWindow* window : t.frame.workspace()->subWindowList())
    if (ChartFrameClass* found = as_chart_view(window)) again = found;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->focus(), t.document.spaces.index_of(t.document.spaces.record_at(chapter).identity()));
  EXPECT_EQ(again->window()->windowTitle(), "Chart: Chapter");
  EXPECT_EQ(t.services.alert_dump(), "");
}

TEST(Startup, FrameIsSevenHundredPixelsWideUnlessTheScreenIsNarrower) {
  struct Row {
    int screen_width;
    QSize frame;
  };
  // 700 is the boundary, where the full width just fits; at 640 only the width shrinks and the
  // height stays 480.
  for (const Row& row : {Row{1920, {700, 480}}, Row{700, {700, 480}}, Row{640, {640, 480}}}) {
    EXPECT_EQ(initial_frame_size(row.screen_width), row.frame) << row.screen_width;
  }
}

}  // namespace
}  // namespace qm::testing

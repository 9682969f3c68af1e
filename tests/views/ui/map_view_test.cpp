// The map view driven by pointer events in an offscreen workspace: creating spaces by double
// click and with the create tool, dragging a box into another space and within the map, the
// link tool with the link editor's OK and Cancel, the registry's 17th view, re-titling.
#include "views/ui/map_view_fixture.h"

#include "navigation/ui/link_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "shell/tool_palette.h"
#include "views/ui/screen_line.h"

namespace qm {
namespace {

// The larger of the two axis differences, so a tolerance of n allows a square around the point:
// from (0, 0) to (3, -5) it is 5. The position checks below compare it with a part of the map's
// scale unit.
int distance(QPoint a, QPoint b) { return std::max(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())); }

// Both ways of creating must end in the same state, so one body serves the two rows. A row opens
// its own window over a new document and closes it again, and leaves the create tool off for the
// next one.
TEST_F(MapViewTest, CreatingASpaceAtAPointCentresItsBoxThereAndAsksForItsTitle) {
  struct Row {
    const char* name;
    bool create_tool;  // else a double click on the background
  };
  for (const Row& row : {Row{"double_click", false}, Row{"create_tool", true}}) {
    SCOPED_TRACE(row.name);
    // SetUp has already made a document, but the second row would still find the first row's
    // Harbour in it, and the check on the root's children expects one title.
    document.make_new();
    MapFrameClass* frame = open_map(root());
    ASSERT_NE(frame, nullptr);
    host->create_tool = row.create_tool;
    // The host hands out one answer per title question and answers nothing once the queue is
    // empty. The list of questions has to be cleared by hand because one host serves both rows.
    host->title_answers = {std::string("Harbour")};
    host->titles_asked.clear();
    const QPoint at(230, 170);
    if (row.create_tool) QTest::mouseClick(surface(frame), Qt::LeftButton, {}, at);
    else QTest::mouseDClick(surface(frame), Qt::LeftButton, {}, at);

    ASSERT_EQ(children(root()), "Harbour");
    int16_t created = document.spaces.children(root()).front();
    // One question, with the default title in it: the title is asked for once, and "Harbour"
    // replaces what was offered.
    EXPECT_EQ(host->titles_asked, std::vector<std::string>{"Untitled"});
    EXPECT_EQ(frame->selected(), created);
    // The box is centred on the point up to the quarter-unit grid.
    EXPECT_LE(distance(box_centre(frame, created), at), frame->pane()->scale_unit() / 4);
    testing::save_grab(*frame, QStringLiteral("map_create_%1").arg(QLatin1String(row.name)));
    host->create_tool = false;
    // Closing can leave the windows waiting for a deferred delete, which Qt does not carry out in
    // an ordinary processEvents call. Sending those events here lets the old frames go before the
    // next row replaces the document they show.
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The map is opened on the box that will be dragged, which puts the focus on the root with both
// boxes as its children. Positions are in quarter units, so -12 and 12 lie six units apart and the
// boxes start well clear of each other.
TEST_F(MapViewTest, DraggingABoxOntoAnotherMakesItAChildShownAsAMiniature) {
  int16_t a = placed("Anchor", root(), -12, 0);
  int16_t b = placed("Beacon", root(), 12, 0);
  MapFrameClass* frame = open_map(a);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->focus(), root());
  const int u = frame->pane()->scale_unit();
  // Press and release both lie a quarter unit below a box's centre, so the pointer travels exactly
  // the way from one centre to the other.
  QPoint target = box_centre(frame, b) + QPoint(0, u / 4);
  drag(surface(frame), client_point(frame, a, {0, u / 4}), target);

  // The drop is checked in the document first, as a new parent and one child fewer under the root,
  // and then in the pane's layout and geometry.
  EXPECT_EQ(document.spaces.node_at(a).parent, b);
  EXPECT_EQ(children(root()), "Beacon");
  // Mark 2 is what a child of a shown box gets. A direct child of the focus has mark 1, as the
  // test of changes made elsewhere shows.
  EXPECT_EQ(frame->pane()->map_layout().view_mark(a), 2);
  // box_rect answers in map coordinates, while the drop point is in client coordinates. Taking off
  // the scroll position brings both into one system, and it is read after the drop in case the
  // drop moved the scroll range.
  QRect miniature = frame->pane()->box_rect(a).translated(-frame->pane()->scroll_position());
  EXPECT_TRUE(frame->pane()->box_rect(b).translated(-frame->pane()->scroll_position()).contains(miniature.center()));
  // The miniature sits where the image was released (its miniature offsets are a sixth).
  EXPECT_LE(distance(miniature.center(), target), u / 6 + 2);
  EXPECT_EQ(frame->selected(), a);
  testing::save_grab(*frame, QStringLiteral("map_drop_into_space"));
}

// A press without a move must leave place and order alone, while a real move puts the box among
// its siblings by where it lands.
TEST_F(MapViewTest, DroppingWithinTheMapMovesTheBoxAndKeepsReadingOrder) {
  struct Row {
    const char* name;
    QPoint offset_from_third;  // where the first box is released, from the third box's centre
    bool in_place;             // pressed and released without moving
    const char* order;
  };
  // Alder starts three units left of Birch, and Cedar three units right of it. Released 150 pixels
  // right of Cedar's centre, Alder becomes the last child, so the order reads Birch, Cedar, Alder.
  for (const Row& row : {Row{"pressed_and_released", {}, true, "Alder Birch Cedar"},
                         Row{"moved_right_of_the_third", {150, 0}, false, "Birch Cedar Alder"}}) {
    SCOPED_TRACE(row.name);
    document.make_new();
    int16_t a = placed("Alder", root(), -12, 0);
    placed("Birch", root(), 0, 0);
    int16_t c = placed("Cedar", root(), 12, 0);
    MapFrameClass* frame = open_map(root());
    ASSERT_NE(frame, nullptr);
    const int u = frame->pane()->scale_unit();
    QPoint start = client_point(frame, a, {0, u / 4});
    // Taken before the press, since the in-place row compares the box with where it stood.
    QPoint before = box_centre(frame, a);
    QPoint release = row.in_place ? start : box_centre(frame, c) + row.offset_from_third + QPoint(0, u / 4);
    // The drag helper would send eight move events even between equal points, so the row without a
    // move presses and releases by itself.
    if (row.in_place) {
      QTest::mousePress(surface(frame), Qt::LeftButton, {}, start);
      QTest::mouseRelease(surface(frame), Qt::LeftButton, {}, start);
    } else {
      drag(surface(frame), start, release);
    }
    EXPECT_EQ(children(root()), row.order);
    EXPECT_EQ(document.spaces.node_at(a).parent, root());
    // The pointer holds the box a quarter unit below its centre, so after a move the centre
    // belongs that much above the release point.
    QPoint expected = row.in_place ? before : release - QPoint(0, u / 4);
    // The box may settle on the quarter-unit grid, which costs up to a quarter unit, and one more
    // pixel is allowed for rounding.
    EXPECT_LE(distance(box_centre(frame, a), expected), u / 4 + 1);
    EXPECT_EQ(frame->selected(), a);
    testing::save_grab(*frame, QStringLiteral("map_drop_within_%1").arg(QLatin1String(row.name)));
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The link starts at the selected space, so the map is opened on the space that is to be the
// source. The rows differ in the editor's answer and in whether the drop falls on another box or
// on the source itself.
TEST_F(MapViewTest, TheLinkToolLinksTwoBoxesWhenTheEditorSaysOk) {
  struct Row {
    const char* name;
    bool ok;
    int links;
    bool onto_itself;  // dropped on the box it started from
  };
  for (const Row& row : {Row{"ok", true, 1, false}, Row{"cancel", false, 0, false}, Row{"itself", true, 1, true}}) {
    SCOPED_TRACE(row.name);
    document.make_new();
    int16_t a = placed("Quay", root(), -12, 0);
    int16_t b = placed("Tower", root(), 12, 4);
    MapFrameClass* frame = open_map(a);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->selected(), a);
    // The host outlives the rows, and the check after the release expects exactly one call.
    host->link_tool_releases = 0;
    // Command 427 starts the drag without a button press: the pane is drawing a link from here
    // until the release.
    frame->pane()->MAPVIEWPROC(427);
    EXPECT_EQ(frame->pane()->drag_state(), MapDrag::DrawingLink);
    // From here on b means the drop target, so the checks on destination and selection need no
    // separate case for the row that drops on its source.
    if (row.onto_itself) b = a;
    QPoint over_b = box_centre(frame, b);
    QTest::mouseMove(surface(frame), over_b);
    // Must be set up before the release, because the release comes back only when the editor has
    // been answered. The helper looks again every 10 ms until a visible editor turns up, then
    // fills in the path name and clicks OK or Cancel.
    answer_link_editor(QStringLiteral("Walk"), row.ok);
    QTest::mouseRelease(surface(frame), Qt::LeftButton, {}, over_b);

    EXPECT_EQ(host->link_tool_releases, 1);
    // Stops the test on a wrong count, since reading link 0 below needs the link to be there.
    ASSERT_EQ(document.links.count(), row.links);
    if (row.ok) {
      LinkRecord record;
      std::string path;
      ASSERT_EQ(document.links.read(0, &record, &path, nullptr), LinkReadStatus::Done);
      // A link record holds the identities of its spaces, not their indices, so both ends go
      // through index_of before they are compared.
      EXPECT_EQ(document.spaces.index_of(record.source()), a);
      EXPECT_EQ(document.spaces.index_of(record.destination()), b);
      EXPECT_EQ(path, "Walk");
      // A link from a space to itself is kept but not drawn.
      ASSERT_EQ(frame->pane()->link_cache().links().size(), 1u);
      EXPECT_EQ(frame->pane()->link_cache().links().front().drawn, !row.onto_itself);
    }
    // The drop selects its target even when the editor is cancelled, so this holds in the row
    // without a link as well.
    EXPECT_EQ(frame->selected(), b);
    EXPECT_EQ(frame->pane()->drag_state(), MapDrag::None);
    testing::save_grab(*frame, QStringLiteral("map_link_tool_%1").arg(QLatin1String(row.name)));
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The registry has room for 16 views. Opening one more must drop the first of them and keep the
// other 15 along with the new one.
TEST_F(MapViewTest, TheSeventeenthViewClosesTheOldest) {
  // QPointer turns null when its window is deleted, so the list can be asked later which windows
  // are gone without touching a dead one.
  std::vector<QPointer<QMdiSubWindow>> windows;
  for (int i = 0; i < 17; ++i) {
    MapFrameClass* frame = open_map(root());
    ASSERT_NE(frame, nullptr);
    windows.emplace_back(frame->window());
  }
  // The closed window is only marked for deletion until this call, and its pointer would not be
  // null yet.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(windows.front().isNull());
  for (std::size_t i = 1; i < windows.size(); ++i) EXPECT_FALSE(windows[i].isNull()) << i;
  // A zero entry is a free slot, so counting the others gives the number of views registered: 16
  // after 17 openings.
  int registered = 0;
  for (ViewWindow view : document.spaces.view_registry()) registered += view != 0;
  EXPECT_EQ(registered, 16);
  // The newest view stands at the back of the registry.
  EXPECT_EQ(document.spaces.view_registry().back(), as_map_view(windows.back())->registry_key());
}

// A window's title names the focus of its map, not the selected space. Opened on Cove, the first
// map has Shore as its focus; opened on Shore, the second has the root, which is called Untitled.
// Renaming Shore must therefore change the first title and leave the second.
TEST_F(MapViewTest, RenamingASpaceRetitlesTheViewsFocusedOnIt) {
  int16_t shore = placed("Shore", root(), 0, 0);
  int16_t cove = placed("Cove", shore, 0, 0);
  MapFrameClass* inside = open_map(cove);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->window()->windowTitle(), QStringLiteral("Quillmarch Map: Shore"));
  MapFrameClass* outside = open_map(shore);
  ASSERT_NE(outside, nullptr);
  ASSERT_EQ(outside->selected(), shore);
  // Command 143 asks for a new title of the selected space, and the host takes the answer from
  // this queue, so it has to be filled first.
  host->title_answers = {std::string("Harbour")};
  outside->pane()->MAPVIEWPROC(143);

  EXPECT_EQ(document.spaces.title_of(shore), "Harbour");
  // This map was not the one the command went to. It learns of the new title through the host,
  // which goes over the windows of the workspace and has each pane set its title again.
  EXPECT_EQ(inside->window()->windowTitle(), QStringLiteral("Quillmarch Map: Harbour"));
  EXPECT_EQ(outside->window()->windowTitle(), QStringLiteral("Quillmarch Map: Untitled"));
  testing::save_grab(*area, QStringLiteral("map_renamed"));
}

// Paints the pane into an image and compares single pixels with the route in the link cache, once
// without and once with a clip, each scrolled and unscrolled. The two boxes lie at one height so
// that the link is a horizontal line and can be checked along one pixel row.
TEST_F(MapViewTest, LinksAreDrawnWhereTheCacheRoutesThemOnEveryPaintPath) {
  int16_t a = placed("West", root(), -16, 0);
  int16_t b = placed("East", root(), 16, 0);
  placed("Far", root(), 72, 0);  // widens the scroll range
  ASSERT_TRUE(make_link(document, a, b, "", "", -1, 0, 0, std::nullopt));
  MapFrameClass* frame = open_map(a);
  ASSERT_NE(frame, nullptr);
  MapClass* pane = frame->pane();
  ASSERT_EQ(pane->link_cache().links().size(), 1u);
  // A copy, taken once and used for all rows: the route is in map coordinates and so does not
  // change when the pane scrolls.
  const LinkRoute route = pane->link_cache().links().front().route;
  // The loop below reads a single row of pixels, which is only right for a level line.
  ASSERT_EQ(route.start.y, route.end.y);
  const QColor link_colour(document.options.colours[ColourRole::Link].r, document.options.colours[ColourRole::Link].g,
                           document.options.colours[ColourRole::Link].b);
  struct Row {
    const char* name;
    bool clipped;  // a clip sends the lines through the painter instead of straight into the image
    int scroll_x;  // from the scroll range's minimum
  };
  for (const Row& row : {Row{"image", false, 0}, Row{"image_scrolled", false, 37}, Row{"painter", true, 0},
                         Row{"painter_scrolled", true, 23}}) {
    SCOPED_TRACE(row.name);
    // Offsets count from the range's minimum, which need not be zero. The scroll bar holds a value
    // to its range, so the check that follows makes sure the full offset was taken.
    const int scroll_x = pane->horizontalScrollBar()->minimum() + row.scroll_x;
    pane->horizontalScrollBar()->setValue(scroll_x);
    ASSERT_EQ(pane->scroll_position().x(), scroll_x);
    QSize size = pane->viewport()->size();
    QImage image(size, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      // The clip covers the whole image and cuts nothing away; it is there only to choose the
      // other way of drawing.
      if (row.clipped) painter.setClipRect(QRect(QPoint(0, 0), size));
      pane->paint_map(painter, size, true);
    }
    // The route's row in the image: map coordinate less scroll position, the same shift that the x
    // values get in the loop.
    const int y = route.start.y - pane->scroll_position().y();
    // One counts the pixels looked at, the other those in the link colour. For a route from x =
    // 100 to x = 200 the loop takes 102 to 197, so both must come to 96; a single gap or a line
    // one row off makes them differ.
    int on_line = 0, checked = 0;
    for (int x = route.start.x + 2; x < route.end.x - 2; ++x, ++checked)
      on_line += image.pixelColor(x - scroll_x, y) == link_colour;
    EXPECT_EQ(on_line, checked);
    // The arrow head's tip touches the destination box.
    EXPECT_EQ(image.pixelColor(route.end.x + 2 - scroll_x, y), link_colour);
    // Three rows below the line near its start there must be no link colour: the head belongs to
    // the destination end, and the line itself is thin.
    EXPECT_NE(image.pixelColor(route.start.x + 2 - scroll_x, y + 3), link_colour);
  }
}

// Fills a record from one view and opens a second view from it, while the first stays open. Inlet
// is only there to be opened, which makes Shore the focus that the record has to bring back.
TEST_F(MapViewTest, AViewReopensFromItsWindowRecord) {
  int16_t shore = placed("Shore", root(), 0, 0);
  placed("Cove", shore, 8, 8);
  MapFrameClass* frame = open_map(placed("Inlet", shore, -8, 0));
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->focus(), shore);
  // Scale and scroll position are both moved away from where the map opened, so a reopened view
  // that ignored the record would show up.
  frame->pane()->choose_scale(96);
  frame->pane()->horizontalScrollBar()->setValue(frame->pane()->horizontalScrollBar()->minimum() + 5);
  WindowRecord record;
  // The caller sets the geometry, and fill_window_record leaves it as it is: the reopened window
  // below has this rectangle, not the 800 x 600 the first one was opened with.
  record.left = 10, record.top = 20, record.width = 500, record.height = 400;
  // The focus is found again by id and creator together, so both are taken from Shore's record.
  record.space_id = document.spaces.record_at(shore).id;
  record.creator = document.spaces.record_at(shore).creator;
  frame->fill_window_record(record);
  EXPECT_EQ(record.window_class, kWindowClassView);
  EXPECT_EQ(record.view_type, static_cast<int16_t>(ViewType::Map));
  // The scale stands in two fields of the record, and both must carry the 96 chosen above. The
  // reopened bar shows that value as 200%.
  EXPECT_EQ(record.map_scale, 96);
  EXPECT_EQ(record.zoom, 96);

  // Restoring a window is not a visit: the count in the reading history must be the same
  // afterwards.
  const int visits = reading.history.count();
  MapFrameClass* reopened = reopen_map_view(*host, record);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->focus(), shore);
  EXPECT_EQ(reopened->scale_value(), 96);
  EXPECT_EQ(reopened->bar()->scale_list()->currentText(), QStringLiteral("200%"));
  EXPECT_EQ(reopened->pane()->scroll_position().x(), record.horizontal_scroll);
  EXPECT_EQ(reopened->window()->geometry(), QRect(10, 20, 500, 400));
  EXPECT_EQ(reading.history.count(), visits);
  // An id that matches no space must give no view at all, not one on some other space.
  record.space_id += 999;
  EXPECT_EQ(reopen_map_view(*host, record), nullptr);
}

// The steps build on each other in one window, so their order matters. It opens on Cove with the
// focus on Shore, and the last Up is pressed with the focus already on the root, where there is
// nothing broader and both focus and selection stay.
TEST_F(MapViewTest, KeysBroadenFollowAndGoBack) {
  int16_t shore = placed("Shore", root(), 0, 0);
  int16_t cove = placed("Cove", shore, 0, 0);
  int16_t inlet = placed("Inlet", root(), 12, 0);
  ASSERT_TRUE(make_link(document, cove, inlet, "", "", -1, 0, 0, std::nullopt));
  MapFrameClass* frame = open_map(cove);
  ASSERT_NE(frame, nullptr);
  struct Step {
    Qt::Key key;
    int16_t focus;
    int16_t selected;
  };
  // Return follows Cove's one link into another map; Backspace goes back to Cove; Up broadens.
  for (const Step& step : {Step{Qt::Key_Return, root(), inlet}, Step{Qt::Key_Backspace, shore, cove},
                           Step{Qt::Key_Up, root(), shore}, Step{Qt::Key_Up, root(), shore}}) {
    SCOPED_TRACE(step.key);
    // Keys go to the pane itself, whereas the mouse events of the other tests go to its viewport.
    QTest::keyClick(frame->pane(), step.key);
    EXPECT_EQ(frame->focus(), step.focus);
    EXPECT_EQ(frame->selected(), step.selected);
  }
  EXPECT_EQ(frame->window()->windowTitle(), QStringLiteral("Quillmarch Map: Untitled"));
  // The other arrows and the page keys leave the map where it is.
  const QPoint scroll = frame->pane()->scroll_position();
  // The scroll position is compared after each key rather than once at the end, so that a step one
  // way and back cannot hide a movement.
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageDown, Qt::Key_PageUp}) {
    QTest::keyClick(frame->pane(), key);
    EXPECT_EQ(frame->pane()->scroll_position(), scroll) << key;
  }
  // Return on a space without links beeps.
  frame->set_selected(inlet);
  QTest::keyClick(frame->pane(), Qt::Key_Return);
  // The count runs from the start of the test. One beep therefore also says that none of the
  // earlier keys beeped, not even Up at the root.
  EXPECT_EQ(services.beeps, 1);
}

// Each command acts on the selected space and is checked in the document and in what the host is
// told to show. The second half reads pixels, to tell the colour of the selection from that of the
// space.
TEST_F(MapViewTest, ColourCommandsRecolourTheSelectedSpaceButNotTheRoot) {
  int16_t space = placed("Shore", root(), 0, 0);
  MapFrameClass* frame = open_map(space);
  ASSERT_NE(frame, nullptr);
  struct Row {
    int command;
    std::optional<int> colour;
  };
  // In these rows the colour is the command less 261, so 266 gives 5 and 262 gives 1. Command 260
  // takes the colour away again, and because it comes last it has one to remove.
  for (const Row& row : {Row{266, 5}, Row{262, 1}, Row{260, std::nullopt}}) {
    SCOPED_TRACE(row.command);
    frame->pane()->MAPVIEWPROC(row.command);
    EXPECT_EQ(document.keywords.colour_of(document.spaces.record_at(space).identity()), row.colour);
    EXPECT_EQ(host->shown_colour, row.colour);
  }
  // The last row left the space without a colour, so it gets colour 5 again before the picture is
  // taken.
  frame->pane()->MAPVIEWPROC(266);
  QImage image(frame->pane()->viewport()->size(), QImage::Format_RGB32);
  {
    QPainter painter(&image);
    frame->pane()->paint_map(painter, image.size(), true);
  }
  // A point four pixels inside the top-left corner, in the title strip. The selection's colour
  // wins there over the space's own.
  QPoint strip = frame->pane()->box_rect(space).topLeft() + QPoint(4, 4) - frame->pane()->scroll_position();
  EXPECT_EQ(image.pixelColor(strip), QColor(document.options.colours[ColourRole::SelectedTitle].r,
                                             document.options.colours[ColourRole::SelectedTitle].g,
                                             document.options.colours[ColourRole::SelectedTitle].b));
  // QRect's bottom is the last row inside the rectangle, so this is the leftmost pixel one row
  // above it. There the space's own colour shows, and colour 5 is pure red.
  QPoint edge = frame->pane()->box_rect(space).bottomLeft() + QPoint(0, -1) - frame->pane()->scroll_position();
  EXPECT_EQ(image.pixelColor(edge), QColor(255, 0, 0));
  // The root takes no colour: the same command that worked on Shore leaves it without one.
  frame->set_selected(root());
  frame->pane()->MAPVIEWPROC(262);
  EXPECT_EQ(document.keywords.colour_of(document.spaces.record_at(root()).identity()), std::nullopt);
}

// A 4 x 4 bitmap file, 24 bits, whose pixel (x, y) is (60x, 60y, 200).
std::vector<uint8_t> tile_bitmap() {
  std::vector<uint8_t> bytes = {'B', 'M'};
  // Numbers in a bitmap file are little-endian, lowest byte first: 102 is written as 102, 0, 0, 0.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  };
  // The file header: total size, a reserved field and the offset of the pixels. The two headers
  // take 14 + 40 = 54 bytes, and the pixels 4 rows of 4 x 3 = 12 bytes, which is 48. Rows are
  // padded to multiples of four bytes, so 12 needs no padding.
  put32(54 + 48), put32(0), put32(54);
  // The info header: its own size, width, height, one plane, 24 bits, no compression, the 48 bytes
  // of pixels, the resolution on both axes, and no palette.
  put32(40), put32(4), put32(4), put16(1), put16(24), put32(0), put32(48), put32(2835), put32(2835), put32(0), put32(0);
  // A positive height means that the bottom row comes first, so y runs downwards. Each pixel is
  // stored as blue, green, red: pixel (1, 2) becomes 200, 120, 60.
  for (int y = 3; y >= 0; --y)
    for (int x = 0; x < 4; ++x) bytes.insert(bytes.end(), {200, static_cast<uint8_t>(60 * y), static_cast<uint8_t>(60 * x)});
  return bytes;
}

// Each pixel of the tile has its own colour, so one pixel of the painted map tells exactly which
// part of the tile lies there.
TEST_F(MapViewTest, TheWallpaperScrollsWithTheMap) {
  placed("Shore", root(), 0, 0);
  // Fifteen units out on both axes, to give the two scroll bars a range to move in.
  placed("Far", root(), 60, 60);
  const std::string path = QDir::tempPath().toStdString() + "/qm_map_wallpaper_test.bmp";
  {
    // The block closes the file, and so writes out its bytes, before the map is opened and needs
    // the picture.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    std::vector<uint8_t> bytes = tile_bitmap();
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }
  document.options.wallpaper = path;
  MapFrameClass* frame = open_map(root());
  ASSERT_NE(frame, nullptr);
  MapClass* pane = frame->pane();
  struct Row {
    int dx, dy;  // from the scroll ranges' minimum
  };
  // Offsets that do not divide by the tile size of 4: 5, 2, 7 and 13 leave remainders of 1, 2, 3
  // and 1, so the tile starts at a different pixel in each row.
  for (const Row& row : {Row{0, 0}, Row{5, 2}, Row{7, 13}}) {
    // Packs both offsets into one number for the failure message: 5 and 2 give 502.
    SCOPED_TRACE(row.dx * 100 + row.dy);
    pane->horizontalScrollBar()->setValue(pane->horizontalScrollBar()->minimum() + row.dx);
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->minimum() + row.dy);
    QPoint scroll = pane->scroll_position();
    // Eight pixels square holds the tile twice on each axis, enough to see it repeat.
    QImage image(QSize(8, 8), QImage::Format_RGB32);
    {
      QPainter painter(&image);
      pane->paint_map(painter, image.size(), false);
    }
    // Client (0, 0) shows logical (scroll x, scroll y): tile pixel (scroll mod 4).
    int tx = ((scroll.x() % 4) + 4) % 4, ty = ((scroll.y() % 4) + 4) % 4;
    // Scroll positions can be negative, and the remainder in C++ then is too. Adding 4 and taking
    // it again brings it into 0 to 3: for -7 the remainder is -3, and the tile pixel is 1.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(60 * tx, 60 * ty, 200));
    // Five across and six down lies beyond the first tile on both axes, so this checks the
    // repetition as well as the start.
    EXPECT_EQ(image.pixelColor(5, 6), QColor(60 * ((tx + 5) % 4), 60 * ((ty + 6) % 4), 200));
  }
  QFile::remove(QString::fromStdString(path));
}


// A mouse event sent straight to a widget at a point of the screen, as the mouse capture
// delivers it wherever the pointer is.
void send_mouse(QWidget* widget, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
  // The event carries the position both ways, and the local one may lie outside the widget or be
  // negative when the pointer is over another window.
  const QPoint local = widget->mapFromGlobal(global);
  // In Qt a move names no button of its own and only lists those held down. A press or release
  // names the button that changed, so a release comes with the left button here and an empty set
  // from the caller.
  QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
  QCoreApplication::sendEvent(widget, &event);
}

// The rubber lines shown on the screen.
std::vector<ScreenLine*> shown_lines() {
  // Only top-level widgets are searched, so a line that was a child of the workspace would not be
  // found, and the count in the test would fail.
  std::vector<ScreenLine*> lines;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* line = dynamic_cast<ScreenLine*>(widget); line && line->isVisible()) lines.push_back(line);
  return lines;
}

// One map keeps the mouse from the start of the link to its release, wherever the pointer goes.
// The rows release over another map, the palette, its tunnel tool and beyond the workspace; only
// the first makes a link, and only the third stores one in the tunnel.
TEST_F(MapViewTest, TheLinkToolsLineCrossesEveryWindowToItsDrop) {
  enum class Drop { OtherMap, Palette, Tunnel, OutsideTheWorkspace };
  struct Row {
    const char* name;
    Drop drop;
    int links;
    bool tunnel_stored;
  };
  for (const Row& row : {Row{"other_map", Drop::OtherMap, 1, false}, Row{"palette", Drop::Palette, 0, false},
                         Row{"tunnel", Drop::Tunnel, 0, true}, Row{"outside", Drop::OutsideTheWorkspace, 0, false}}) {
    SCOPED_TRACE(row.name);
    document.make_new();
    // The tunnel is cleared by itself, so that what a row finds there was put there by its own
    // drop.
    document.tunnel.reset();
    int16_t quay = placed("Quay", root(), -12, 0);
    int16_t tower = placed("Tower", root(), 12, 4);
    MapFrameClass* other = open_map(tower);
    ASSERT_NE(other, nullptr);
    // The two maps stand side by side in the workspace 1000 wide, from 0 to 480 and from 500 to
    // 980, and the palette goes below both. No window covers the drop point of another.
    other->window()->setGeometry(500, 0, 480, 400);
    MapFrameClass* frame = open_map(quay);
    ASSERT_NE(frame, nullptr);
    frame->window()->setGeometry(0, 0, 480, 400);
    // The palette's two callbacks do nothing here; only its place, its tunnel tool and what that
    // tool shows are of interest.
    auto* palette = new TOOLBARX(area.get(), [](int) {}, [](const QString&) {});
    palette->move(40, 600);
    palette->show();
    QToolButton* tunnel_tool = palette->tool_button(428);
    ASSERT_NE(tunnel_tool, nullptr);
    // The host is asked about the tunnel with a point of the screen, so the rectangle is kept in
    // screen coordinates. It has to be taken after the palette was moved.
    host->tunnel = QRect(tunnel_tool->mapToGlobal(QPoint(0, 0)), tunnel_tool->size());
    QCoreApplication::processEvents();
    // Activated in this order, the map the link starts from ends up active, so the later check
    // that the other map is active tells of a real change.
    other->activated();
    frame->activated();

    frame->pane()->MAPVIEWPROC(427);
    ASSERT_EQ(frame->pane()->drag_state(), MapDrag::DrawingLink);
    const QPoint start = surface(frame)->mapToGlobal(box_centre(frame, quay));
    QPoint drop;
    switch (row.drop) {
      case Drop::OtherMap: drop = surface(other)->mapToGlobal(box_centre(other, tower)); break;
      case Drop::Palette: drop = palette->mapToGlobal(QPoint(palette->width() - 3, palette->height() / 2)); break;
      case Drop::Tunnel: drop = host->tunnel.center(); break;
      case Drop::OutsideTheWorkspace: drop = area->mapToGlobal(QPoint(area->width() + 60, 300)); break;
    }
    // Six steps along the way; the last is i = 6, which lands exactly on the drop point, where the
    // line's end is then expected.
    for (int i = 1; i <= 6; ++i) send_mouse(surface(frame), QEvent::MouseMove, start + (drop - start) * i / 6, Qt::LeftButton);

    // One line, a window of its own above the workspace, from the box to the pointer.
    std::vector<ScreenLine*> lines = shown_lines();
    ASSERT_EQ(lines.size(), 1u);
    ScreenLine* line = lines.front();
    EXPECT_TRUE(line->isWindow());
    EXPECT_FALSE(area->isAncestorOf(line));
    EXPECT_EQ(line->start(), start);
    EXPECT_EQ(line->end(), drop);
    // Both ends and the middle must lie on the line, and a point 40 pixels below its start must
    // not, so a line widget that covers its whole rectangle would fail.
    for (QPoint on : {start, drop, (start + drop) / 2}) EXPECT_TRUE(line->covers(on)) << on.x() << "," << on.y();
    EXPECT_FALSE(line->covers(start + QPoint(0, 40)));
    if (row.drop == Drop::OtherMap) testing::save_grab(*line, QStringLiteral("map_rubber_line"));

    // Set up only where an editor is expected. The helper goes on looking until it finds one, so
    // an answer left over from a drop without an editor would reach into a later row.
    if (row.links) answer_link_editor(QString(), true);
    host->link_tool_releases = 0;
    send_mouse(surface(frame), QEvent::MouseButtonRelease, drop, Qt::NoButton);
    // The line may go by a deferred delete, so those are carried out before the screen is searched
    // for lines again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(shown_lines().empty());
    EXPECT_EQ(host->link_tool_releases, 1);
    EXPECT_EQ(frame->pane()->drag_state(), MapDrag::None);
    ASSERT_EQ(document.links.count(), row.links);
    EXPECT_EQ(document.tunnel.has_value(), row.tunnel_stored);
    if (row.links) {
      LinkRecord record;
      ASSERT_EQ(document.links.read(0, &record, nullptr, nullptr), LinkReadStatus::Done);
      EXPECT_EQ(document.spaces.index_of(record.source()), quay);
      EXPECT_EQ(document.spaces.index_of(record.destination()), tower);
      // Dropping on another map brings that window to the front and selects the space there, and
      // its own link cache has the new link at once.
      EXPECT_EQ(area->activeSubWindow(), other->window());
      EXPECT_EQ(other->selected(), tower);
      EXPECT_EQ(other->pane()->link_cache().links().size(), 1u);
    }
    if (row.tunnel_stored) {
      // The tunnel keeps the source alone, waiting for a destination. A link begun on a map starts
      // from the whole space, so there is no anchor in it.
      EXPECT_EQ(document.spaces.index_of(document.tunnel->source), quay);
      EXPECT_EQ(document.tunnel->anchor, kNoAnchor);
      // The palette shows the stored link at once.
      EXPECT_EQ(tunnel_tool->text(), QStringLiteral("Quay"));
      EXPECT_TRUE(tunnel_tool->isEnabled());
    }
    testing::save_grab(*area, QStringLiteral("map_link_tool_drop_%1").arg(QLatin1String(row.name)));
    // Closing the subwindows does not remove the palette, a plain child of the workspace. It would
    // still be lying there in the next row.
    delete palette;
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The other half of the tunnel: a stored source is carried from the palette to a map. The palette
// is driven directly, from storing the link through the click on its tool to the end of the drag.
TEST_F(MapViewTest, TheTunnelsLinkEndsAtTheSpaceItIsDroppedOn) {
  struct Row {
    const char* name;
    bool on_box;
    std::optional<bool> editor_ok;  // nothing: the editor must not open
    uint32_t anchor;
    int links;
    int16_t anchor_start, anchor_length;
  };
  // An anchor packs two text positions into 32 bits, the start in the low half and the end in the
  // high half. With 9 above and 3 below, the link gets start 3 and length 9 - 3 = 6. Without an
  // anchor it gets start -1 and length 0.
  for (const Row& row : {Row{"ok", true, true, kNoAnchor, 1, -1, 0},
                         Row{"text_anchor", true, true, (9u << 16) | 3u, 1, 3, 6},
                         Row{"cancel", true, false, kNoAnchor, 0, 0, 0},
                         Row{"background", false, std::nullopt, kNoAnchor, 0, 0, 0}}) {
    SCOPED_TRACE(row.name);
    document.make_new();
    int16_t quay = placed("Quay", root(), -12, 0);
    int16_t tower = placed("Tower", root(), 12, 4);
    MapFrameClass* frame = open_map(quay);
    ASSERT_NE(frame, nullptr);
    auto* palette = new TOOLBARX(area.get(), [](int) {}, [](const QString&) {});
    palette->move(40, 600);
    palette->show();
    palette->store_incomplete_link(document, quay, row.anchor);
    palette->tool_button(428)->click();
    ASSERT_TRUE(palette->tunnel_dragging());
    // The point (20, 20) near the corner of the pane stands for the background, clear of both
    // boxes.
    const QPoint drop = surface(frame)->mapToGlobal(row.on_box ? box_centre(frame, tower) : QPoint(20, 20));
    // No answer is set up for the background, where no editor may open.
    if (row.editor_ok) answer_link_editor(QString(), *row.editor_ok);
    palette->end_tunnel_drag(drop, surface(frame));

    ASSERT_EQ(document.links.count(), row.links);
    if (row.links) {
      LinkRecord record;
      ASSERT_EQ(document.links.read(0, &record, nullptr, nullptr), LinkReadStatus::Done);
      EXPECT_EQ(document.spaces.index_of(record.source()), quay);
      EXPECT_EQ(document.spaces.index_of(record.destination()), tower);
      EXPECT_EQ(record.anchor_start, row.anchor_start);
      EXPECT_EQ(record.anchor_length, row.anchor_length);
    }
    // A drop on a box selects it whether or not the editor is confirmed; on the background the
    // selection stays on Quay.
    EXPECT_EQ(frame->selected(), row.on_box ? tower : quay);
    delete palette;
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// One right click can bring up two menus in turn, so each row lists the answers and the expected
// menus in the order they appear. Item texts are joined with a bar, which checks wording and order
// in one comparison.
TEST_F(MapViewTest, TheRightButtonOffersTheMenuOfWhatLiesUnderIt) {
  enum class Under { Box, Background, LinkEnd };
  struct Row {
    const char* name;
    Under under;
    std::deque<QString> answers;
    std::vector<QString> menus;
    const char* focus;     // title of the focus afterwards
    const char* selected;  // title of the selected space afterwards
  };
  const std::vector<Row> rows = {
      // The map's menu of a space has no create items; Focus zooms into it.
      {"box", Under::Box, {"Focus"}, {"Open|Focus|Rename|Links|Roadmap"}, "Tower", "Bell"},
      // The children of the focus sorted by title; choosing one locates and selects it.
      {"background", Under::Background, {"Tower"}, {"Beacon|Quay|Tower"}, "Untitled", "Tower"},
      // Close to a link end the link menu comes first, then the background's menu.
      {"link_end", Under::LinkEnd, {"", "Beacon"}, {"--- -> Tower", "Beacon|Quay|Tower"}, "Untitled", "Beacon"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    document.make_new();
    int16_t quay = placed("Quay", root(), -12, 0);
    int16_t tower = placed("Tower", root(), 12, 0);
    placed("Beacon", root(), 0, 12);
    placed("Bell", tower, 0, 0);
    ASSERT_TRUE(make_link(document, quay, tower, "", "", -1, 0, 0, std::nullopt));
    MapFrameClass* frame = open_map(quay);
    ASSERT_NE(frame, nullptr);
    QPoint at;
    switch (row.under) {
      case Under::Box: at = box_centre(frame, tower); break;
      // Three units above Quay, where this layout has no box and the link does not pass.
      case Under::Background: at = box_centre(frame, quay) + QPoint(0, -3 * frame->pane()->scale_unit()); break;
      case Under::LinkEnd: {
        ASSERT_EQ(frame->pane()->link_cache().links().size(), 1u);
        // The start of the drawn route, taken from the cache and brought into client coordinates,
        // so the click falls exactly on the link's end.
        const MapPoint start = frame->pane()->link_cache().links().front().route.start;
        at = QPoint(start.x, start.y) - frame->pane()->scroll_position();
        break;
      }
    }
    // Must exist before the press, because the click returns only once its menus are closed. It
    // looks for an open menu every 10 ms and uses up one answer for each; an empty answer closes
    // the menu with Escape, and in the link row that lets the background's menu follow.
    MenuAnswers answers(row.answers);
    QTest::mousePress(surface(frame), Qt::RightButton, {}, at);
    QTest::mouseRelease(surface(frame), Qt::RightButton, {}, at);
    EXPECT_EQ(answers.shown(), row.menus);
    EXPECT_EQ(document.spaces.title_of(frame->focus()), row.focus);
    EXPECT_EQ(document.spaces.title_of(frame->selected()), row.selected);
    // The item chosen was found and carried out without a complaint.
    EXPECT_EQ(services.beeps, 0);
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A page over a picture, with steps that may fail; it counts what was asked of it.
struct PictureWork {
  int colours = 256;
  // Each flag makes one step of printing report failure.
  bool document_fails = false, page_fails = false, end_page_fails = false;
  // Ten pixels in from the left and top of the 400 x 300 page, so that drawing from the page's
  // corner instead of the printable one is noticed.
  QRect printable{10, 10, 380, 280};
  bool wanted = true, cancelled = false;
  // Set by the page object when the document is ended and when the object itself is destroyed.
  bool document_ended = false, released = false;
  QString title;
  // The picture lives here and not in the page object, so it can still be examined after printing
  // has let that object go.
  QImage page{400, 300, QImage::Format_RGB32};
};

// Keeps a reference to the work, which must therefore outlive it; in the test it belongs to the
// row.
class PicturePage : public PrintPage {
 public:
  explicit PicturePage(PictureWork& work) : work_(work) { work_.page.fill(Qt::white); }
  ~PicturePage() override { work_.released = true; }
  // The title is noted before the step may fail, so it can be checked even when the document is
  // refused.
  bool start_document(const QString& title) override {
    work_.title = title;
    return !work_.document_fails;
  }
  bool start_page() override { return !work_.page_fails; }
  QPaintDevice* device() override { return &work_.page; }
  QRect printable() const override { return work_.printable; }
  int colours() const override { return work_.colours; }
  bool end_page() override { return !work_.end_page_fails; }
  void end_document() override { work_.document_ended = true; }
  // Only page 1 exists for this printer, and the work's flag can refuse that one too.
  bool page_wanted(int page) const override { return work_.wanted && page == 1; }
  bool cancelled() const override { return work_.cancelled; }

 private:
  PictureWork& work_;
};

// The first nine rows of the table settle which steps run when one fails, what is reported and
// whether the document is closed. Those that draw go on to a check of the picture itself, pixel by
// pixel.
TEST_F(MapViewTest, PrintingFitsTheShownBoxesOntoThePageAtOneScale) {
  struct Row {
    const char* name;
    PictureWork work;
    const char* alerts;
    bool drawn, document_ended;
  };
  auto work = [](int colours, bool document_fails, bool page_fails, bool end_page_fails) {
    PictureWork w;
    w.colours = colours, w.document_fails = document_fails, w.page_fails = page_fails, w.end_page_fails = end_page_fails;
    return w;
  };
  // A page narrower than the map's shape: its width limits the scale.
  PictureWork tall_page = work(256, false, false, false);
  tall_page.printable = QRect(10, 10, 150, 280);
  PictureWork no_area = work(256, false, false, false);
  no_area.printable = QRect(10, 10, 0, 280);
  PictureWork unwanted = work(256, false, false, false);
  unwanted.wanted = false;
  PictureWork cancelled = work(256, false, false, false);
  cancelled.cancelled = true;
  std::vector<Row> rows;
  rows.push_back({"colour", work(256, false, false, false), "", true, true});
  rows.push_back({"monochrome", work(2, false, false, false), "", true, true});
  rows.push_back({"tall_page", tall_page, "", true, true});
  // A document that never started is not ended. In the rows after it the document did start, so it
  // has to be ended whatever goes wrong.
  rows.push_back({"document_refused", work(256, true, false, false), "Warning: Map view: Print error\n", false, false});
  rows.push_back({"page_refused", work(256, false, true, false), "Warning: Map view: Print error\n", false, true});
  // The failure comes after the drawing, so the page has its picture and there is a warning all
  // the same.
  rows.push_back({"page_not_ended", work(256, false, false, true), "Warning: Map view: Print error\n", true, true});
  rows.push_back({"no_printable_area", no_area, "Warning: Map view: Print error\n", false, true});
  // A page that is not wanted and a cancelled job are no errors: nothing is drawn and no warning
  // is given.
  rows.push_back({"page_not_wanted", unwanted, "", false, true});
  rows.push_back({"cancelled", cancelled, "", false, true});
  const QColor highlight(document.options.colours[ColourRole::SelectedTitle].r,
                         document.options.colours[ColourRole::SelectedTitle].g,
                         document.options.colours[ColourRole::SelectedTitle].b);
  // Not const, because printing writes its results into the row's work.
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    document.make_new();
    services.alerts.clear();
    // Six units apart across and two down, so the shown part is wider than it is high.
    int16_t quay = placed("Quay", root(), -12, -4);
    int16_t tower = placed("Tower", root(), 12, 4);
    MapFrameClass* frame = open_map(quay);
    ASSERT_NE(frame, nullptr);
    const QRect shown = frame->pane()->box_rect(quay).united(frame->pane()->box_rect(tower));
    // Captures the row by reference, so that the page works on the very record examined below and
    // not on a copy.
    host->make_printer = [&row] { return std::make_unique<PicturePage>(row.work); };
    frame->pane()->MAPVIEWPROC(222);

    EXPECT_EQ(services.alert_dump(), row.alerts);
    // The printer object must be let go on every way out, failures included.
    EXPECT_TRUE(row.work.released);
    EXPECT_EQ(row.work.document_ended, row.document_ended);
    EXPECT_EQ(row.work.title, QStringLiteral("Quillmarch"));
    const QImage& page = row.work.page;
    // What the boxes cover on the page (their frames, strips, bodies and shadows).
    QRect framed;
    // Grows a rectangle by every pixel that is not white; it stays empty if nothing was drawn.
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        if (page.pixelColor(x, y) != QColor(Qt::white)) framed = framed.united(QRect(x, y, 1, 1));
    EXPECT_EQ(!framed.isEmpty(), row.drawn) << framed.width() << "x" << framed.height();
    if (!row.drawn) {
      area->closeAllSubWindows();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      continue;
    }
    // The first box's frame takes the printable rectangle's top-left corner, and one scale
    // serves both axes: the framed part has the shape of the shown boxes, and fills the printable
    // width or height, whichever comes first.
    const QRect printable = row.work.printable;
    EXPECT_EQ(framed.topLeft(), printable.topLeft());
    // The smaller ratio fits both axes. For boxes covering 400 x 200 on the tall page it would be
    // the lesser of 150 / 400 = 0.375 and 280 / 200 = 1.4, so the width decides.
    const double scale = std::min(double(printable.width()) / shown.width(), double(printable.height()) / shown.height());
    // The shadows reach a few pixels past the boxes.
    EXPECT_NEAR(framed.width(), shown.width() * scale, 4);
    EXPECT_NEAR(framed.height(), shown.height() * scale, 4);
    EXPECT_LE(framed.right(), printable.right());
    EXPECT_LE(framed.bottom(), printable.bottom());
    // One pixel outside the printable corner at (10, 10), which must stay blank.
    EXPECT_EQ(page.pixelColor(9, 9), QColor(Qt::white));
    // The shadows are printed whole: the last column and the last row drawn are shadow, not a
    // box's frame with its shadow cut off by the edge of the printable rectangle.
    const QColor shadow = row.name == std::string("monochrome")
                              ? QColor(192, 192, 192)
                              : QColor(document.options.colours[ColourRole::Shadow].r,
                                       document.options.colours[ColourRole::Shadow].g,
                                       document.options.colours[ColourRole::Shadow].b);
    // One shadow pixel is enough in each: the outermost column and row also hold places where
    // nothing was drawn.
    bool shadow_in_last_column = false, shadow_in_last_row = false;
    for (int y = framed.top(); y <= framed.bottom(); ++y) shadow_in_last_column |= page.pixelColor(framed.right(), y) == shadow;
    for (int x = framed.left(); x <= framed.right(); ++x) shadow_in_last_row |= page.pixelColor(x, framed.bottom()) == shadow;
    EXPECT_TRUE(shadow_in_last_column);
    EXPECT_TRUE(shadow_in_last_row);
    // The selected space's strip is highlighted in colour and left unfilled on two colours.
    const QColor strip = page.pixelColor(framed.left() + 20, framed.top() + 4);
    // The first box is Quay, on which the map was opened, so its strip is that of the selected
    // space.
    if (row.name == std::string("colour")) {
      EXPECT_EQ(strip, highlight);
    } else if (row.name == std::string("monochrome")) {
      EXPECT_EQ(strip, QColor(Qt::white));
    }
    // The page itself is the picture to look at.
    QWidget holder;
    holder.resize(page.size());
    // The blank widget only serves to get a file path from save_grab; the page is then saved over
    // it. An empty path means that there is nothing to write.
    const QString path = testing::save_grab(holder, QStringLiteral("map_print_%1").arg(QLatin1String(row.name)));
    if (!path.isEmpty()) page.save(path);
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The changes go straight to the document, past the pane's own commands, and the open map has to
// follow. The steps are cumulative: the space added in the second is the one moved in the third.
TEST_F(MapViewTest, AChangeMadeElsewhereReachesTheMap) {
  int16_t quay = placed("Quay", root(), -12, 0);
  int16_t tower = placed("Tower", root(), 12, 0);
  MapFrameClass* frame = open_map(quay);
  ASSERT_NE(frame, nullptr);
  MapClass* pane = frame->pane();
  struct Step {
    const char* name;
    std::function<void()> change;
    std::function<void()> check;
  };
  // Captured by reference in the steps, since it has no valid index until the second of them has
  // run.
  int16_t added = -1;
  const std::vector<Step> steps = {
      {"a link made", [&] { ASSERT_TRUE(make_link(document, quay, tower, "", "", -1, 0, 0, std::nullopt)); },
       [&] { EXPECT_EQ(pane->link_cache().links().size(), 1u); }},
      {"a space added", [&] { added = placed("Beacon", root(), 0, 12); },
       [&] { EXPECT_EQ(pane->map_layout().view_mark(added), 1); }},
      {"a space moved into another", [&] { ASSERT_TRUE(move_space(document, added, {PlaceKind::FirstChild, tower})); },
       [&] { EXPECT_EQ(pane->map_layout().view_mark(added), 2); }},
      {"a space recoloured", [&] { ASSERT_TRUE(apply_colour_command(document, tower, 266)); },
       [&] {
         QImage image(pane->viewport()->size(), QImage::Format_RGB32);
         {
           QPainter painter(&image);
           pane->paint_map(painter, image.size(), false);
         }
         QPoint edge = pane->box_rect(tower).bottomLeft() + QPoint(0, -1) - pane->scroll_position();
         EXPECT_EQ(image.pixelColor(edge), QColor(255, 0, 0));
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    // Lets the events posted by the change reach the pane before it is examined.
    QCoreApplication::processEvents();
    step.check();
  }
}

// The two rows stand on either side of the limit: 75 links are still shown, 76 are not.
TEST_F(MapViewTest, ShowLinksIsOffForAFocusWithMoreThan75LinksBetweenItsChildren) {
  struct Row {
    int links;
    bool shown;
  };
  for (const Row& row : {Row{75, true}, Row{76, false}}) {
    SCOPED_TRACE(row.links);
    document.make_new();
    int16_t quay = placed("Quay", root(), -12, 0);
    int16_t tower = placed("Tower", root(), 12, 0);
    // Gives the map another focus to go to, Quay, which has no links between its children.
    int16_t cove = placed("Cove", quay, 0, 0);
    for (int i = 0; i < row.links; ++i) ASSERT_TRUE(make_link(document, quay, tower, "", "", -1, 0, 0, std::nullopt));
    // At opening on the busy focus, and when the focus comes back to it from a quiet one.
    MapFrameClass* frame = open_map(quay);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->bar()->show_links()->isChecked(), row.shown);
    // With links switched off the cache is empty, not merely left undrawn.
    EXPECT_EQ(frame->pane()->link_cache().links().size(), row.shown ? std::size_t(row.links) : 0u);
    // Switched on by hand, so that in the row with 76 links coming back to the root has something
    // to turn off.
    frame->bar()->show_links()->setChecked(true);
    frame->pane()->locate(cove);
    ASSERT_EQ(frame->focus(), quay);
    // Up broadens from Quay to the root, and that change of focus must count the links again as
    // opening did.
    QTest::keyClick(frame->pane(), Qt::Key_Up);
    ASSERT_EQ(frame->focus(), root());
    EXPECT_EQ(frame->bar()->show_links()->isChecked(), row.shown);
    area->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// With "Use Animation" on, scrolling, zooming, broadening and going to a space animate on the
// animator's timer while input keeps coming; a click or key ends the animation at its last
// frame, and one left alone reaches the same place.
TEST_F(MapViewTest, AnimationsEndAtTheirLastFrameOnAClickOrKey) {
  // Harbour, Quay and Crane lie one inside the other, and Lamp inside Lighthouse, which is 20
  // units right and 12 down from Harbour. Lighthouse is thus far enough away to scroll to, and
  // Crane and Lamp lie in different branches.
  int16_t harbour = placed("Harbour", root(), 0, 0);
  int16_t quay = placed("Quay", harbour, 0, 0);
  int16_t crane = placed("Crane", quay, 0, 0);
  int16_t lighthouse = placed("Lighthouse", root(), 80, 48);
  int16_t lamp = placed("Lamp", lighthouse, 0, 0);
  enum class End { Click, Key, Wait };
  struct Row {
    const char* name;
    int16_t opened_on;
    std::function<void(MapClass&)> move;
    End end;
    int16_t focus, selected;
    bool located;  // the pane ends scrolled to the selected space's locate target
  };
  // Opened on Crane the focus is Quay, so broadening gives the focus Harbour with Quay selected.
  // Zooming into Harbour likewise selects its child Quay. Going from Crane to Lamp changes the
  // focus to Lighthouse.
  const Row rows[] = {
      {"locating a far space, a click", harbour, [&](MapClass& p) { p.locate(lighthouse); }, End::Click, root(),
       lighthouse, true},
      {"locating a far space, a key", harbour, [&](MapClass& p) { p.locate(lighthouse); }, End::Key, root(),
       lighthouse, true},
      {"locating a far space, left alone", harbour, [&](MapClass& p) { p.locate(lighthouse); }, End::Wait, root(),
       lighthouse, true},
      {"zooming into a space", harbour, [&](MapClass& p) { p.zoom_into(harbour); }, End::Key, harbour, quay, false},
      {"broadening the focus", crane, [&](MapClass& p) { p.broaden_focus(); }, End::Click, harbour, quay, false},
      {"going across the document, a click", crane, [&](MapClass& p) { p.go_to_space(lamp); }, End::Click,
       lighthouse, lamp, true},
      {"going across the document, left alone", crane, [&](MapClass& p) { p.go_to_space(lamp); }, End::Wait,
       lighthouse, lamp, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Off while the map opens, so that it starts at rest and the animation seen below comes from
    // the row's own move.
    preferences.animation = false;
    MapFrameClass* frame = open_map(row.opened_on);
    ASSERT_NE(frame, nullptr);
    MapClass& pane = *frame->pane();
    preferences.animation = true;
    row.move(pane);
    // Makes sure an animation is really running; otherwise the checks on how it ends would prove
    // nothing.
    EXPECT_TRUE(pane.animating());
    switch (row.end) {
      case End::Click:
        // On the background, far from every box.
        QTest::mouseClick(surface(frame), Qt::LeftButton, {}, QPoint(3, surface(frame)->height() - 3));
        EXPECT_FALSE(pane.animating());
        break;
      case End::Key:
        // Left does nothing to a map at rest, as the test of the keys shows, so its only effect
        // here is to end the animation.
        QTest::keyClick(&pane, Qt::Key_Left);
        EXPECT_FALSE(pane.animating());
        break;
      case End::Wait:
        // Runs the event loop so that the animator's timer can fire, and gives up after ten
        // seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pane.animating(); }, 10000));
        break;
    }
    EXPECT_EQ(frame->focus(), row.focus);
    EXPECT_EQ(frame->selected(), row.selected);
    if (row.located) {
      const MapSize client{surface(frame)->width(), surface(frame)->height()};
      // The goal is worked out afresh from the final layout and client size, so an animation cut
      // short must have jumped to its end and not stopped on the way.
      const MapPoint target = locate_scroll(pane.map_layout().view_rect(row.selected), client,
                                            map_scroll_ranges(pane.map_layout(), client));
      EXPECT_EQ(pane.scroll_position(), QPoint(target.x, target.y));
    }
    // The pane shows the map again, not an animation frame: the selected box is drawn.
    QImage shown = surface(frame)->grab().toImage();
    // What the widget shows is compared with a fresh painting of the map. Both are brought to the
    // same pixel format, as images of different formats do not count as equal.
    QImage map(surface(frame)->size(), QImage::Format_RGB32);
    {
      QPainter painter(&map);
      pane.paint_map(painter, map.size(), true);
    }
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), map);
    if (row.end == End::Click && row.located) testing::save_grab(*frame, QStringLiteral("map_animation_ended_by_click"));
    // Only the window goes. The document is kept for all rows, since none of them changes it and
    // they share the indices taken at the top.
    frame->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace qm

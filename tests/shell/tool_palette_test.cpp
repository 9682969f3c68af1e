// The tool palette: its tools and the commands they send, the tips in the status bar, the
// colour button's menu and painting, and the tunnel's stored link and its drag.
#include "shell/tool_palette.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "commands/command_numbers.h"
#include "shell/status_bar.h"
#include "store/keywords.h"
#include "store/structure_edits.h"
#include "support/qt_application.h"
#include "support/recording_services.h"

namespace qm {
namespace {

namespace cmd = commands;

// A pane that records where a tunnel was dropped on it.
class DropPane : public QLabel, public TunnelDropTarget {
 public:
  // The label text makes this an ordinary visible QLabel, so a pane can be hosted in a subwindow
  // and hold child widgets like any other.
  DropPane() : QLabel("pane") {}
  // Keeps the global point unconverted and leaves the document's stored link alone, so a test can
  // check that the palette did not clear the link either.
  void complete_tunnel(const QPoint& global_point) override { drops.push_back(global_point); }
  std::vector<QPoint> drops;
};

// Members are built in declaration order: the application before the window, and services and
// preferences before the document that takes them. The palette's callbacks capture this, so a
// fixture must stay where it was constructed.
struct PaletteFixture {
  PaletteFixture() {
    document.make_new();
    window.resize(600, 400);
    workspace = new QMdiArea(&window);
    window.setCentralWidget(workspace);
    // Command numbers pile up in sent in the order they arrive, while each status text overwrites
    // the last, so status shows just the latest one.
    palette = new TOOLBARX(
        workspace, [this](int number) { sent.push_back(number); },
        [this](const QString& text) { status = text; });
    // A child widget counts as visible only when its ancestors are shown, so the isVisible check
    // on the palette depends on this.
    window.show();
  }
  QToolButton* button(int control) { return palette->tool_button(control); }

  QApplication& application = testing::qt_application();  // before any widget
  testing::RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  QMainWindow window;
  QMdiArea* workspace = nullptr;
  TOOLBARX* palette = nullptr;
  std::vector<int> sent;
  QString status;
};

// Checks the state before any click. The tunnel button starts disabled because no link is stored,
// and the empty subwindow list shows that the palette is a plain child of the workspace, not one
// of its document windows.
TEST(ToolPalette, MadeWithTheSelectionToolAndSpaceColours) {
  PaletteFixture fixture;
  EXPECT_EQ(fixture.palette->parentWidget(), fixture.workspace);
  EXPECT_TRUE(fixture.palette->isVisible());
  EXPECT_EQ(fixture.palette->tool_mode(), 0);
  EXPECT_TRUE(fixture.button(cmd::kSelectionTool)->isChecked());
  EXPECT_FALSE(fixture.button(cmd::kCreateTool)->isChecked());
  EXPECT_EQ(fixture.palette->colour_button()->mode(), ColorMenuButton::kSpaceColours);
  EXPECT_FALSE(fixture.button(cmd::kTunnelTool)->isEnabled());
  EXPECT_EQ(fixture.button(cmd::kTunnelTool)->font().pixelSize(), 10);
  EXPECT_TRUE(fixture.workspace->subWindowList().isEmpty());
  testing::save_grab(fixture.window, "tool_palette");
}

TEST(ToolPalette, ToolsSetTheModeAndSendTheirCommands) {
  struct Row {
    const char* name;
    std::vector<int> clicks;
    int mode;
    std::vector<int> sent;
  };
  // The create and selection tools change the mode inside the palette and expect no command. The
  // other tools are expected to send their own number and end in mode 0.
  const Row rows[] = {
      {"create", {cmd::kCreateTool}, 1, {}},
      {"create then selection", {cmd::kCreateTool, cmd::kSelectionTool}, 0, {}},
      {"note and navigate go to the frame", {cmd::kNoteTool, cmd::kNavigateTool}, 0,
       {cmd::kNoteTool, cmd::kNavigateTool}},
      {"the link tool checks the selection tool", {cmd::kCreateTool, cmd::kLinkTool}, 0,
       {cmd::kLinkTool}},
  };
  for (const Row& row : rows) {
    // A new fixture for each row keeps the mode and the sent commands of one row out of the next.
    PaletteFixture fixture;
    // Clicks run in order on one palette. In the last row create sets mode 1, then the link tool
    // brings it back to 0 and sends its number, so sent holds one entry.
    for (int control : row.clicks) QTest::mouseClick(fixture.button(control), Qt::LeftButton);
    EXPECT_EQ(fixture.palette->tool_mode(), row.mode) << row.name;
    EXPECT_EQ(fixture.button(cmd::kSelectionTool)->isChecked(), row.mode == 0) << row.name;
    EXPECT_EQ(fixture.button(cmd::kCreateTool)->isChecked(), row.mode == 1) << row.name;
    // Qt reports BitmapCursor for a cursor made from a picture, so this tells create mode's own
    // cursor from the plain arrow without comparing images.
    EXPECT_EQ(fixture.palette->cursor().shape(),
              row.mode == 1 ? Qt::BitmapCursor : Qt::ArrowCursor)
        << row.name;
    EXPECT_EQ(fixture.sent, row.sent) << row.name;
  }
}

TEST(ToolPalette, ControlsShowTheirTipsInTheStatusBar) {
  PaletteFixture fixture;
  struct Row {
    QWidget* control;
    const char* tip;
  };
  const Row rows[] = {
      {fixture.button(cmd::kSelectionTool), "Selection tool: select writing spaces"},
      {fixture.button(cmd::kNoteTool), "Note tool: create a writing space linked to the current space."},
      {fixture.button(cmd::kTunnelTool), "Tunnel tool: Store an incomplete link, or complete a link"},
      {fixture.palette->colour_button(), "Color tool: set the color of the selected writing space"},
  };
  for (const Row& row : rows) {
    // The event is built by hand and sent straight to the control, so the test does not depend on
    // where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(row.control, &enter);
    EXPECT_EQ(fixture.status, row.tip);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row.control, &leave);
    // The enter event has just put a tip in status, so an empty value here can only come from the
    // palette sending an empty text on leave.
    EXPECT_EQ(fixture.status, "");
  }
}

// The status bar takes a text only while shown, at most 255 characters of it.
TEST(ToolPalette, StatusTextRule) {
  testing::qt_application();
  QLabel bar;
  struct Row {
    const char* name;
    QString text;
    bool shown;
    bool changed;
    QString shows;
  };
  const QString long_text(300, 'x');
  const Row rows[] = {
      {"hidden: ignored", "Selection tool: select writing spaces", false, false, ""},
      {"shown", "Selection tool: select writing spaces", true, true,
       "Selection tool: select writing spaces"},
      {"the same text again", "Selection tool: select writing spaces", true, false,
       "Selection tool: select writing spaces"},
      {"cut to 255", long_text, true, true, long_text.left(255)},
      {"cleared", "", true, true, ""},
  };
  // The rows share one label and their order matters: "the same text again" returns false because
  // the row before it already set that text, and the last row has 255 characters to clear.
  for (const Row& row : rows) {
    EXPECT_EQ(apply_status_text(&bar, row.text, row.shown), row.changed) << row.name;
    EXPECT_EQ(bar.text(), row.shows) << row.name;
  }
}

TEST(ToolPalette, ColourMenuFollowsTheCommandTarget) {
  struct Row {
    const char* name;
    commands::TargetState target;
    QStringList items;
    QColor red_swatch;
  };
  commands::TargetState view;
  view.document_loaded = true;
  view.current_view = cmd::ViewKind::kMap;
  commands::TargetState editing;
  editing.document_loaded = true;
  editing.has_text_window = true;
  editing.text_window_editing = true;
  // Copied from editing with one flag turned off, so a different menu can be put down to that flag
  // alone: a text window that is merely read gets the space colours.
  commands::TargetState reading = editing;
  reading.text_window_editing = false;
  const QStringList space_items{"colorless", "--",      "black", "blue",  "cyan",
                                "green",     "magenta", "red",   "yellow", "grey"};
  const QStringList text_items{"black", "blue", "cyan", "green", "magenta", "red", "yellow", "grey"};
  const Row rows[] = {
      {"view", view, space_items, QColor(255, 0, 0)},
      {"text window editing", editing, text_items, QColor(255, 0, 0)},
      {"text window reading", reading, space_items, QColor(255, 0, 0)},
  };
  for (const Row& row : rows) {
    PaletteFixture fixture;
    // Set before the click so that the menu is built for this row's target. The row outlives the
    // fixture, so capturing it by reference holds.
    fixture.palette->target_state = [&row] { return row.target; };
    ColorMenuButton* colours = fixture.palette->colour_button();
    QTest::mouseClick(colours, Qt::LeftButton);
    // The menu is looked up as a child of the button while still open, so the click has to return
    // without waiting for a choice.
    QMenu* menu = colours->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr) << row.name;
    QStringList items;
    QAction* red = nullptr;
    for (QAction* action : menu->actions()) {
      // A separator has no text of its own, so it is written as "--" to make its place in the list
      // part of the comparison.
      items << (action->isSeparator() ? QStringLiteral("--") : action->text());
      if (action->text() == "red") red = action;
    }
    EXPECT_EQ(items, row.items) << row.name;
    ASSERT_NE(red, nullptr);
    // Red carries 266 in both the space and the text menu, so the number alone does not tell a
    // receiver which kind of colour was meant.
    EXPECT_EQ(red->data().toInt(), 266) << row.name;
    red->trigger();
    EXPECT_EQ(fixture.sent, std::vector<int>{266}) << row.name;
    menu->close();
  }
  // The text colours differ from the space colours: cyan, green, magenta, yellow, grey.
  EXPECT_EQ(kNamedColours[2].text.g, 160);
  EXPECT_EQ(kNamedColours[2].space.g, 255);
}

TEST(ToolPalette, ColourButtonPainting) {
  testing::qt_application();
  struct Row {
    const char* name;
    ColorMenuButton::Mode mode;
    uint32_t colour;
    QColor outline;  // at the inner rectangle's corner
    QColor centre;
  };
  const Row rows[] = {
      {"no colour: white outline", ColorMenuButton::kSpaceColours, 0, Qt::white, Qt::black},
      {"a colour: black outline", ColorMenuButton::kSpaceColours, colour_value(255, 0, 0),
       Qt::black, QColor(255, 0, 0)},
      {"text colours alike", ColorMenuButton::kTextColours, colour_value(0, 0, 255), Qt::black,
       QColor(0, 0, 255)},
  };
  for (const Row& row : rows) {
    ColorMenuButton button(cmd::kColourTool);
    // At 24 by 20 the last column is 23 and the last row 19, so the samples at (23, 10) and (12,
    // 19) lie on the right and bottom edges, and (12, 10) is in the middle.
    button.resize(24, 20);
    button.set_mode(row.mode);
    button.set_colour(row.colour);
    // grab paints the button into a picture without its ever being shown, so no window is needed.
    QImage picture = button.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(2, 2)), row.outline) << row.name;
    EXPECT_EQ(QColor(picture.pixel(12, 10)), row.centre) << row.name;
    EXPECT_EQ(QColor(picture.pixel(12, 19)), QColor(128, 128, 128)) << row.name;
    EXPECT_EQ(QColor(picture.pixel(23, 10)), QColor(128, 128, 128)) << row.name;
  }
  ColorMenuButton any(cmd::kColourTool);
  any.resize(24, 20);
  any.set_mode(ColorMenuButton::kAnyColour);
  // The fourth argument shows up as 0x02 in the top byte. Painting must ignore that byte: the
  // middle still comes out as plain (0, 196, 0).
  any.set_colour(colour_value(0, 196, 0, true));
  EXPECT_EQ(any.colour() >> 24, 0x02u);
  QImage picture = any.grab().toImage();
  EXPECT_EQ(QColor(picture.pixel(12, 10)), QColor(0, 196, 0));
  EXPECT_EQ(QColor(picture.pixel(1, 1)), Qt::white);
}

TEST(ToolPalette, TunnelShowsTheStoredLink) {
  PaletteFixture fixture;
  int16_t dwarfs = make_space(fixture.document, "7 Dwarfs", {PlaceKind::LastChild, 0});
  int16_t plain = make_space(fixture.document, "Forest", {PlaceKind::LastChild, 0});
  QToolButton* tunnel = fixture.button(cmd::kTunnelTool);

  // The expected label is one backslash followed by the name; the C++ literal doubles it.
  fixture.palette->store_incomplete_link(fixture.document, dwarfs, 77);
  EXPECT_TRUE(tunnel->isEnabled());
  EXPECT_EQ(tunnel->text(), "\\7 Dwarfs");
  ASSERT_TRUE(fixture.document.tunnel.has_value());
  EXPECT_EQ(fixture.document.tunnel->anchor, 77u);

  // Stored over the first link without clearing it, so the button must switch to the new source's
  // name.
  fixture.palette->store_incomplete_link(fixture.document, plain, 0);
  EXPECT_EQ(tunnel->text(), "Forest");
  testing::save_grab(*fixture.palette, "tool_palette_tunnel");

  delete_space(fixture.document, plain, true);
  // The palette was not given the document when it was made, so it is passed in here, after the
  // deletion, to bring the button into line with it.
  fixture.palette->refresh_tunnel(fixture.document);
  EXPECT_FALSE(tunnel->isEnabled());
  EXPECT_EQ(tunnel->text(), "");
  // Deleting the stored source clears the stored link itself.
  EXPECT_FALSE(fixture.document.tunnel.has_value());

  // A real link is stored first so that the next call, with space -1, has something to clear.
  fixture.palette->store_incomplete_link(fixture.document, dwarfs, 1);
  fixture.palette->store_incomplete_link(fixture.document, -1, 0);
  EXPECT_FALSE(fixture.document.tunnel.has_value());
  EXPECT_FALSE(tunnel->isEnabled());
  // Without a stored link the tunnel tool starts no drag and leaves the link tool unchecked.
  fixture.button(cmd::kLinkTool)->setChecked(true);
  // Enabled by hand because Qt drops clicks on a disabled button, and the click has to reach the
  // tool with no link stored.
  tunnel->setEnabled(true);
  QTest::mouseClick(tunnel, Qt::LeftButton);
  EXPECT_FALSE(fixture.palette->tunnel_dragging());
  EXPECT_FALSE(tunnel->isChecked());
  EXPECT_FALSE(fixture.button(cmd::kLinkTool)->isChecked());
}

TEST(ToolPalette, TunnelDragCompletesOnlyOverAWorkspaceWindow) {
  enum class Over { kPane, kPaneChild, kPalette, kOutside, kNothing };
  struct Row {
    const char* name;
    Over over;
    bool completed;
  };
  const Row rows[] = {
      {"a workspace window", Over::kPane, true},
      {"a control inside a workspace window", Over::kPaneChild, true},
      {"the palette", Over::kPalette, false},
      {"outside the workspace", Over::kOutside, false},
      {"no window", Over::kNothing, false},
  };
  for (const Row& row : rows) {
    PaletteFixture fixture;
    int16_t source = make_space(fixture.document, "Source", {PlaceKind::LastChild, 0});
    // The subwindow takes over the pane, and the pane owns the inner label, so these pointers are
    // good only while this row's fixture lives.
    auto* pane = new DropPane;
    auto* inner = new QLabel("inner", pane);
    QMdiSubWindow* target = fixture.workspace->addSubWindow(pane);
    target->setGeometry(40, 60, 200, 150);
    target->show();
    auto* other = fixture.workspace->addSubWindow(new QLabel("other"));
    other->show();
    // Another window is made active first, so that the target being active at the end can be
    // credited to the drop.
    fixture.workspace->setActiveSubWindow(other);
    auto* outside = new QLabel("outside");
    // The menu widget belongs to the main window but lies outside the workspace, which gives a
    // real widget that must refuse the drop.
    fixture.window.setMenuWidget(outside);
    fixture.palette->raise();
    fixture.palette->store_incomplete_link(fixture.document, source, 5);

    QToolButton* tunnel = fixture.button(cmd::kTunnelTool);
    // This is a full press and release, yet the drag must still be on afterwards: it lasts until
    // end_tunnel_drag, not until the button comes up.
    QTest::mouseClick(tunnel, Qt::LeftButton);
    ASSERT_TRUE(fixture.palette->tunnel_dragging()) << row.name;
    EXPECT_TRUE(tunnel->isChecked());
    EXPECT_EQ(fixture.palette->tunnel_line_start(), tunnel->mapToGlobal(tunnel->rect().center()));
    QPoint drop = pane->mapToGlobal(QPoint(30, 20));
    // The line's ends are global points, but pixels of the grabbed picture are counted from the
    // window's corner, hence the conversion.
    const QPoint middle = fixture.window.mapFromGlobal((fixture.palette->tunnel_line_start() + drop) / 2);
    fixture.palette->move_tunnel_drag(drop);
    // Moving the end back to the start shrinks the line to nothing at the midpoint while the drag
    // stays on, so the two pictures differ there by the line alone.
    const QImage without_line = [&] {
      fixture.palette->move_tunnel_drag(fixture.palette->tunnel_line_start());
      return fixture.window.grab().toImage();
    }();
    fixture.palette->move_tunnel_drag(drop);
    EXPECT_EQ(fixture.palette->tunnel_line_end(), drop);
    // The line inverts the pixels it covers.
    const QImage with_line = fixture.window.grab().toImage();
    bool inverted = false;
    // Halving whole coordinates and drawing a slanted line can each land a pixel off, so one
    // inverted pixel in the 3 by 3 block around the midpoint is enough.
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const QPoint at = middle + QPoint(dx, dy);
        // The mask leaves out alpha, which the complement would flip as well. A pixel F0F0F0
        // without the line must read 0F0F0F with it.
        inverted |= (with_line.pixel(at) & 0xFFFFFF) == (~without_line.pixel(at) & 0xFFFFFF);
      }
    }
    EXPECT_TRUE(inverted) << row.name;
    testing::save_grab(fixture.window, "tool_palette_tunnel_drag");

    // Stays null for kNothing, which stands for a drop with no widget under the pointer.
    QWidget* under = nullptr;
    switch (row.over) {
      case Over::kPane: under = pane; break;
      case Over::kPaneChild: under = inner; break;
      case Over::kPalette: under = tunnel; break;
      case Over::kOutside: under = outside; break;
      case Over::kNothing: break;
    }
    // The drop point is the same in every row and only the widget differs, so the outcome must
    // follow from that widget. For the inner label, itself no drop target, the palette has to find
    // the pane around it.
    fixture.palette->end_tunnel_drag(drop, under);
    EXPECT_FALSE(fixture.palette->tunnel_dragging()) << row.name;
    EXPECT_FALSE(tunnel->isChecked()) << row.name;
    EXPECT_EQ(pane->drops.size(), row.completed ? 1u : 0u) << row.name;
    // Checks both ways: a completed drop activates the target window, and a refused one must not
    // make it active.
    EXPECT_EQ(fixture.workspace->activeSubWindow() == target, row.completed) << row.name;
    // The palette never completes the link itself: the stored link is the view's to clear.
    EXPECT_TRUE(fixture.document.tunnel.has_value()) << row.name;
  }
}

}  // namespace
}  // namespace qm

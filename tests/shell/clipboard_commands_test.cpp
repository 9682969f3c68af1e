// Cut, Copy and Paste in the frame: a subtree of writing spaces with its links and pictures
// copied from a view of one document, pasted into a view of another and saved; Cut asking
// for the deletion only after its copy; damaged clipboard data; and a text window's copy read
// by a consumer of plain text and bitmaps.
#include "shell/clipboard_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include "commands/command_numbers.h"
#include "files/document_reader.h"
#include "files/document_writer.h"
#include "shell/file_commands.h"
#include "shell/frame_view_host.h"
#include "shell/menu_bar.h"
#include "shell/startup.h"
#include "desk_fixture.h"
#include "store/bytes.h"
#include "store/structure_edits.h"
#include "text/bitmap.h"
#include "text/ui/clipboard.h"
#include "text/ui/text_window.h"
#include "views/ui/view_frame.h"

namespace qm::testing {
namespace {

namespace c = commands;

// A 3 x 2 picture: red, green, blue over white, black, grey.
std::vector<uint8_t> small_picture() {
  // Pixels go in as red, green, blue triples, top row first: 3 * 2 * 3 = 18 values. The tests
  // compare the whole file built here with what comes back from the clipboard, so a single changed
  // byte fails them.
  return bitmap_file_24(3, 2, std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128});
}

// Adds styled text, editing windows and fake views to the desk. Two instances have separate
// documents but share the application's one clipboard, which is how a test passes data between
// them and why contents left by an earlier test can matter.
struct ClipboardTest : DeskTest {
  // A text in two runs (the second bold from character 4) with the picture at character 2.
  void give_styled_text(int16_t index, const std::string& text) {
    TextPaneState pane;
    pane.set_text(text);
    pane.editing = true;
    StyleRun plain;
    StyleRun bold;
    bold.first_character = 4;
    bold.face = kFaceBold;
    // The styles are one block: a two-byte big-endian count, then kStyleRunSize bytes for each
    // run. Both runs need their room before write_style_run fills them in by index.
    pane.styles.assign(2 + 2 * kStyleRunSize, 0);
    store_u16_be(pane.styles.data(), 2);
    write_style_run(pane.styles, 0, plain);
    write_style_run(pane.styles, 1, bold);
    PictureEntry picture;
    picture.anchor = 2;
    picture.display = {0, 0, 3, 2};
    // Pictures and their data are parallel lists: entry 0 here belongs to entry 0 of picture_data,
    // so both must be filled together.
    pane.pictures = {picture};
    pane.picture_data = {small_picture()};
    // A failed ASSERT leaves only this helper, not the calling test, and the macro compiles only
    // in a function returning void.
    ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, index, pane, 1, services));
  }
  // A text window on the space, in editing mode.
  BookFrameClass* edit(int16_t index) {
    BookFrameClass* window = open_text(index);
    if (window != nullptr) window->BOOKFRAMEPROC(c::kEditMode);
    return window;
  }
  FakePane* view_on(int16_t selected) {
    // Passing -1 opens the view with nothing selected. The frame is then told directly that this
    // window is active, so that the next command is aimed at it.
    QMdiSubWindow* window = open_fake(frame, c::ViewKind::kMap, selected);
    frame.window_activated(window);
    return dynamic_cast<FakePane*>(window->widget());
  }
  // Writes a link as "source>destination path" with a space after it, so an empty path still
  // leaves two spaces. The ends are looked up by id and creator instead of by index, so the titles
  // show which spaces the stored ids really reach.
  std::string links() const {
    std::string out;
    for (int16_t i = 0; i < document.links.count(); ++i) {
      LinkRecord record;
      std::string path;
      document.links.read(i, &record, &path, nullptr);
      out += document.spaces.title_of(record.source_id, record.source_creator) + ">" +
             document.spaces.title_of(record.destination_id, record.destination_creator) + " " + path + " ";
    }
    return out;
  }
};

// Walks depth first, one title to a line, indented two spaces per level: a grandchild of the top
// gets 2 * 2 = 4 spaces. A single string comparison then checks titles, nesting and sibling order
// together.
std::string tree(const Document& document, int16_t top, int depth = 0) {
  std::string out = std::string(depth * 2, ' ') + document.spaces.title_of(top) + "\n";
  for (int16_t child : document.spaces.children(top)) out += tree(document, child, depth + 1);
  return out;
}

// The result is empty both when the clipboard has no data at all and when it lacks this format, so
// callers need only isEmpty().
QByteArray clipboard_data(std::string_view format) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data ? data->data(clipboard_mime_type(format)) : QByteArray();
}

TEST(ClipboardCommands, ASubtreeCopiedFromOneDocumentIsPastedIntoAnotherAndSaved) {
  std::string saved_path;
  {
    // The inner scope destroys the source document and its frame before the paste, so the pasted
    // spaces can come only from the clipboard.
    ClipboardTest from;
    // Cleared first so that the formats found after the copy cannot be left over from another
    // test.
    QGuiApplication::clipboard()->clear();
    const int16_t root = from.document.spaces.root_index();
    const int16_t a = from.space("Alpha", root);
    const int16_t b = from.space("Beta", a);
    from.space("Gamma", b);
    const int16_t outside = from.space("Outside", root);
    from.give_styled_text(a, "Some styled text");
    ASSERT_TRUE(make_link(from.document, a, b, "down", "", -1, 0, 0, std::nullopt));
    // This link leaves the copied subtree for a space that is not copied, while the one before it
    // stays inside. The paste has to keep the first and report the second.
    ASSERT_TRUE(make_link(from.document, b, outside, "away", "", -1, 0, 0, std::nullopt));
    from.view_on(a);
    from.frame.command(c::kCopy);
    // A consumer of plain text gets the title of the copied top space, without those of Beta and
    // Gamma below it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Alpha");
    EXPECT_FALSE(clipboard_data(kWritingSpaceFormat).isEmpty());
    EXPECT_FALSE(clipboard_data(kSpacePicturesFormat).isEmpty());
    EXPECT_TRUE(menu_state_of(from.frame).clipboard_has_spaces);
  }

  ClipboardTest into;
  const int16_t root = into.document.spaces.root_index();
  const int16_t here = into.space("Here", root);
  into.view_on(here);
  into.frame.command(c::kPaste);
  // The copy becomes the next sibling of the selected space, not its child, and keeps its own
  // nesting.
  EXPECT_EQ(tree(into.document, root), into.document.spaces.title_of(root) + "\n  Here\n  Alpha\n    Beta\n      Gamma\n");
  EXPECT_EQ(into.links(), "Alpha>Beta down ");
  EXPECT_EQ(into.services.alert_dump(),
            "Advice: Paste: 1 link was left out: the writing space at its other end is not in this document.\n");
  // The clipboard keeps its data for further pastes.
  EXPECT_FALSE(clipboard_data(kWritingSpaceFormat).isEmpty());

  saved_path = into.path("pasted.qmw").toStdString();
  ASSERT_EQ(save_document(into.document, saved_path, {}), SaveResult::Saved);
  RecordingServices services;
  Preferences preferences;
  // A separate document with its own services, so the checks below see what the file holds and not
  // what the pasted document still has in memory.
  Document reread(services, preferences);
  open_document_file(reread, saved_path);
  const int16_t reread_root = reread.spaces.root_index();
  EXPECT_EQ(tree(reread, reread_root), reread.spaces.title_of(reread_root) + "\n  Here\n  Alpha\n    Beta\n      Gamma\n");
  ASSERT_EQ(reread.links.count(), 1);
  // Alpha's text, styles and picture came through the clipboard and the file.
  int16_t alpha = -1;
  for (int16_t i = 0; i < reread.spaces.count(); ++i) {
    if (reread.spaces.title_of(i) == "Alpha") alpha = i;
  }
  TextPaneState pane;
  ASSERT_TRUE(show_in_text_window(reread.pool, reread.spaces.record_at(alpha), {}, pane, services));
  // The text of a pane state ends in one extra character beyond what was stored; end() - 1 leaves
  // it out of the comparison.
  EXPECT_EQ(std::string(pane.text.begin(), pane.text.end() - 1), "Some styled text");
  EXPECT_EQ(style_run_count(pane.styles), 2);
  ASSERT_EQ(pane.picture_data.size(), 1u);
  EXPECT_EQ(pane.picture_data[0], small_picture());
}

TEST(ClipboardCommands, CutDeletesTheSpaceOnlyAfterItsCopy) {
  ClipboardTest t;
  const int16_t root = t.document.spaces.root_index();
  const int16_t a = t.space("Alpha", root);
  t.space("Omega", root);
  t.view_on(a);
  t.frame.command(c::kCut);
  EXPECT_EQ(t.index_of("Alpha"), -1);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Alpha");
  // Pasted back, the cut space returns with its contents.
  t.view_on(t.index_of("Omega"));
  t.frame.command(c::kPaste);
  // Alpha stood before Omega and returns after it, because the paste goes behind the space
  // selected in the view.
  EXPECT_EQ(tree(t.document, root), t.document.spaces.title_of(root) + "\n  Omega\n  Alpha\n");

  // With nothing to copy, nothing is deleted.
  QGuiApplication::clipboard()->clear();
  const int16_t before = t.document.spaces.count();
  // With no selected space the copy half of Cut produces nothing, and the deletion must then not
  // be asked for.
  t.view_on(-1);
  t.frame.command(c::kCut);
  EXPECT_EQ(t.document.spaces.count(), before);
  EXPECT_FALSE(clipboard_has_spaces(QGuiApplication::clipboard()));
}

TEST(ClipboardCommands, DamagedSpacesOnTheClipboardPasteNothing) {
  ClipboardTest t;
  const int16_t a = t.space("Alpha", t.document.spaces.root_index());
  t.view_on(a);
  t.frame.command(c::kCopy);
  QByteArray damaged = clipboard_data(kWritingSpaceFormat);
  // All but the final byte is still there, so a paste that added spaces while reading would change
  // the count checked below. The data has to be found whole before the document is touched.
  damaged.chop(1);  // the last link entry is cut short
  // The clipboard takes ownership in setMimeData, so the test must not delete this object. It
  // carries the one damaged format, which leaves the paste no text or picture to use instead.
  auto* data = new QMimeData;
  data->setData(clipboard_mime_type(kWritingSpaceFormat), damaged);
  QGuiApplication::clipboard()->setMimeData(data);
  const int16_t before = t.document.spaces.count();
  t.frame.command(c::kPaste);
  EXPECT_EQ(t.document.spaces.count(), before);
  EXPECT_EQ(t.services.alert_dump(), "Alert: Paste: The information to be pasted appears to be inconsistent.\n");
}

TEST(ClipboardCommands, ATextWindowInReadingModeCopiesItsWholeTextWithStylesAndPicture) {
  ClipboardTest t;
  const int16_t a = t.space("Alpha", t.document.spaces.root_index());
  t.give_styled_text(a, "Some\rstyled text");
  t.host.open_text_window(a);
  BookFrameClass* window = as_text_window(t.frame.active_text_window());
  ASSERT_NE(window, nullptr);
  // The test depends on reading mode, so it opens the window through the host and not through
  // edit(), and stops here if the mode is wrong.
  ASSERT_FALSE(window->editing());
  save_grab(*window->window(), "clipboard_text_window");
  t.frame.command(c::kCopy);

  // A plain text consumer gets the characters, a bitmap consumer the picture.
  const QClipboard* clipboard = QGuiApplication::clipboard();
  EXPECT_EQ(clipboard->text(), "Some\rstyled text");
  const QImage image = clipboard->image();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(3, 2));
  // Opposite corners reveal a mix-up of rows or colours: upside down, the top left pixel would be
  // white, and with red and blue exchanged it would be blue.
  EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(2, 1), QColor(128, 128, 128));
  const QByteArray bmp = clipboard->mimeData()->data("image/bmp");
  // In a BMP file the bits per pixel stand at offset 28, 14 bytes of file header plus 14 into the
  // info header. Reading those two bytes needs a size of at least 30.
  ASSERT_GE(bmp.size(), 30);
  EXPECT_EQ(load_u16_le(reinterpret_cast<const uint8_t*>(bmp.constData()) + 28), 24);

  // Another window of the system gets the styles and the picture at their places.
  const TextFromClipboard pasted = text_from_clipboard(clipboard, StyleRun{});
  ASSERT_EQ(pasted.kind, TextFromClipboard::Kind::Text);
  // Text taken from the clipboard has no extra closing character, so it is compared to its very
  // end.
  EXPECT_EQ(std::string(pasted.styled.text.begin(), pasted.styled.text.end()), "Some\rstyled text");
  EXPECT_EQ(style_run_count(pasted.styled.styles), 2);
  ASSERT_EQ(pasted.styled.pictures.size(), 1u);
  EXPECT_EQ(pasted.styled.pictures[0].anchor, 2);
  EXPECT_EQ(pasted.styled.picture_data[0], small_picture());

  // Paste is refused in reading mode: the text stays as it was.
  const int32_t length = window->pane()->state().length();
  t.frame.command(c::kPaste);
  EXPECT_EQ(window->pane()->state().length(), length);
}

TEST(ClipboardCommands, TextFromOtherProgramsAndBitmapsBecomePasteData) {
  ClipboardTest t;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QString::fromUtf8("one\r\ntwo\nthree \xE4\xB8\xAD"));
  TextFromClipboard text = text_from_clipboard(clipboard, StyleRun{});
  ASSERT_EQ(text.kind, TextFromClipboard::Kind::Text);
  // CR LF and a lone LF both become one CR. The last character takes three bytes in UTF-8 but is
  // replaced by one question mark and counted once.
  EXPECT_EQ(std::string(text.styled.text.begin(), text.styled.text.end()), "one\rtwo\rthree ?");
  EXPECT_EQ(text.unmapped, 1);
  EXPECT_EQ(unmapped_paste_message(text.unmapped),
            "1 pasted character has no place in the character set; it became \"?\".");

  // A bitmap without text becomes a picture on two spaces, at its own size.
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(QColor(0, 0, 255));
  // Setting an image replaces the text put there above; with text still present this would not be
  // the bitmap-only case.
  clipboard->setImage(image);
  StyleRun bold;
  bold.face = kFaceBold;
  bold.first_character = 9;
  // The style passed in is given to the two spaces that carry the picture, so a picture pasted
  // into bold text stands on bold spaces.
  const TextFromClipboard picture = text_from_clipboard(clipboard, bold);
  ASSERT_EQ(picture.kind, TextFromClipboard::Kind::Picture);
  EXPECT_EQ(std::string(picture.styled.text.begin(), picture.styled.text.end()), "  ");
  EXPECT_EQ(read_style_run(picture.styled.styles, 0, StyleRun{}).face, kFaceBold);
  EXPECT_EQ(picture.styled.pictures[0].display, (Rect16{0, 0, 5, 4}));
  const std::optional<DecodedBitmap> decoded = decode_bitmap(picture.styled.picture_data[0]);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 5);
  // One pixel is enough because the image was filled with a single colour.
  EXPECT_EQ((std::vector<uint8_t>(decoded->rgb.begin(), decoded->rgb.begin() + 3)), (std::vector<uint8_t>{0, 0, 255}));
}


// Puts the caret at `from` and extends the selection to `to` with the keys.
void select_with_keys(BookFrameClass* window, int from, int to) {
  QWidget* pane = window->pane();
  // Ctrl+Home gives a known start at 0, then one key press moves one character, a line end
  // included. Equal arguments select nothing and just place the caret: 6, 6 in "Above\rBelow"
  // stops before the B.
  QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < from; ++i) QTest::keyClick(pane, Qt::Key_Right);
  for (int i = from; i < to; ++i) QTest::keyClick(pane, Qt::Key_Right, Qt::ShiftModifier);
}

std::string pane_text(BookFrameClass* window) {
  const std::span<const uint8_t> text = window->pane()->model().text();
  return {text.begin(), text.end()};
}

TEST(ClipboardCommands, StyledTextWithItsPictureMovesBetweenEditingWindows) {
  ClipboardTest t;
  const int16_t root = t.document.spaces.root_index();
  const int16_t from = t.space("From", root);
  const int16_t into = t.space("Into", root);
  t.give_styled_text(from, "Some styled text");
  t.give_text(into, "Beforeafter");
  BookFrameClass* source = t.edit(from);
  // Nine characters take in the picture at 2 and cut through the bold run that starts at 4, so the
  // copy has to carry part of a run.
  select_with_keys(source, 0, 9);
  t.frame.command(c::kCopy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Some styl");

  BookFrameClass* target = t.edit(into);
  // Both windows must exist side by side: the source is needed again for the Cut at the end.
  ASSERT_NE(target, source);
  select_with_keys(target, 6, 6);
  t.frame.command(c::kPaste);
  EXPECT_EQ(pane_text(target), "BeforeSome stylafter");
  // The pasted runs stand at their places and the text after the paste keeps its own style.
  std::string runs;
  for (const StyleRun& run : target->pane()->model().runs()) {
    runs += std::to_string(run.first_character) + (run.face & kFaceBold ? "b " : " ");
  }
  // The nine characters went in at 6, so the copied runs move from 0 and 4 to 6 and 10, and the
  // target's own style resumes at 6 + 9 = 15.
  EXPECT_EQ(runs, "0 6 10b 15 ");
  ASSERT_EQ(target->pane()->model().pictures().size(), 1u);
  // The anchor moves with its text: 2 in the copied piece plus the insertion point 6.
  EXPECT_EQ(target->pane()->model().pictures()[0].anchor, 8);
  EXPECT_EQ(target->pane()->model().picture_data()[0], small_picture());
  save_grab(*target->window(), "clipboard_pasted_styled_text");

  // Text from another program: its line ends become the system's, and the status bar counts
  // what the character set could not hold.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\xE4\xB8\xAD!\r\n"));
  t.frame.command(c::kPaste);
  // The caret was not moved in between: the first paste left it behind its own text at 15, and
  // this one continues there.
  EXPECT_EQ(pane_text(target), "BeforeSome styl?!\rafter");
  EXPECT_EQ(t.frame.status_text(), "1 pasted character has no place in the character set; it became \"?\".");

  // Cut takes the selection away once it is on the clipboard.
  t.frame.window_activated(source->window());
  // The source still has its first nine characters selected from the start of the test, so "ed
  // text" is what remains.
  t.frame.command(c::kCut);
  EXPECT_EQ(pane_text(source), "ed text");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Some styl");
}

TEST(ClipboardCommands, APastedBitmapStandsOnTwoSpacesAtItsOwnSize) {
  ClipboardTest t;
  const int16_t space = t.space("Picture", t.document.spaces.root_index());
  t.give_text(space, "Above\rBelow");
  BookFrameClass* window = t.edit(space);
  select_with_keys(window, 6, 6);
  QImage image(40, 24, QImage::Format_RGB32);
  image.fill(QColor(200, 30, 30));
  QGuiApplication::clipboard()->setImage(image);
  t.frame.command(c::kPaste);
  EXPECT_EQ(pane_text(window), "Above\r  Below");
  ASSERT_EQ(window->pane()->model().pictures().size(), 1u);
  // The anchor is the first of the two inserted spaces, which is where the caret stood.
  EXPECT_EQ(window->pane()->model().pictures()[0].anchor, 6);
  EXPECT_EQ(window->pane()->model().pictures()[0].display, (Rect16{0, 0, 40, 24}));
  save_grab(*window->window(), "clipboard_pasted_bitmap");
}


TEST(ClipboardCommands, AMapViewShowsAndSelectsThePastedSpace) {
  ClipboardTest t;
  const int16_t root = t.document.spaces.root_index();
  const int16_t a = t.space("Alpha", root);
  t.space("Beta", a);
  // Copying by direct calls needs no view with Alpha selected, so the map opened below can start
  // with the root as its selection.
  const std::optional<CopiedSpaces> copied = copy_spaces(t.document, a);
  ASSERT_TRUE(put_writing_spaces(QGuiApplication::clipboard(), *copied, "Alpha"));
  QMdiSubWindow* map = open_map_view(t.frame, root);
  ASSERT_NE(map, nullptr);
  t.frame.window_activated(map);
  ASSERT_EQ(pane_of(map)->selected_space(), root);
  t.frame.command(c::kPaste);
  // After the selected root the copy becomes the root's first child, and is selected.
  EXPECT_EQ(tree(t.document, root), t.document.spaces.title_of(root) + "\n  Alpha\n    Beta\n  Alpha\n    Beta\n");
  const std::vector<int16_t> children = t.document.spaces.children(root);
  ASSERT_EQ(children.size(), 2u);
  // Root, Alpha and Beta already took indexes 0 to 2, so the copy's top space gets 3 although it
  // stands first among the children. Sibling order does not follow the index.
  EXPECT_EQ(children.front(), 3);
  EXPECT_EQ(pane_of(map)->selected_space(), 3);
  save_grab(*map, "clipboard_pasted_in_map");
}

TEST(ClipboardCommands, EveryStructureViewShowsAndSelectsThePastedSpaceUnderItsOwnFocus) {
  for (int command : {c::kNewChartView, c::kNewOutlineView, c::kNewTreemapView}) {
    SCOPED_TRACE(command);
    ClipboardTest t;
    const int16_t root = t.document.spaces.root_index();
    const int16_t a = t.space("Alpha", root);
    t.space("Beta", a);
    const int16_t gamma = t.space("Gamma", root);
    // The treemap is opened on the root and the other two on Gamma, yet all three must show the
    // root as their focus before the paste is tried.
    t.host.open_view(command, command == c::kNewTreemapView ? root : gamma);
    ViewFrame* view = as_view_frame(t.frame.workspace()->activeSubWindow());
    ASSERT_NE(view, nullptr);
    // A fixed size and a round of events come before the paste because the test later asks for the
    // rectangle of the pasted space.
    view->window()->setGeometry(0, 0, 480, 420);
    QApplication::processEvents();
    ASSERT_EQ(view->shown_space(), root);
    view->view_pane()->go_to_space(a);
    const std::optional<CopiedSpaces> copied = copy_spaces(t.document, a);
    ASSERT_TRUE(put_writing_spaces(QGuiApplication::clipboard(), *copied, "Alpha"));
    t.frame.command(c::kPaste);
    // The copy follows Alpha among the root's children; the view keeps the root as its focus.
    const std::vector<int16_t> children = t.document.spaces.children(root);
    ASSERT_EQ(children.size(), 3u);
    // Original and copy are both titled Alpha, so the place in the list tells them apart: Alpha,
    // the copy, Gamma.
    const int16_t pasted = children[1];
    EXPECT_EQ(t.document.spaces.title_of(pasted), "Alpha");
    EXPECT_EQ(view->selected_space(), pasted);
    EXPECT_EQ(view->shown_space(), root);
    // Being selected is not enough; the view must also have given the new space an area of its
    // own.
    EXPECT_FALSE(view->view_pane()->space_rect(pasted).isEmpty());
    save_grab(*view->window(), QStringLiteral("clipboard_pasted_in_view_%1").arg(command));
  }
}

}  // namespace
}  // namespace qm::testing

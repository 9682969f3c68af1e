// Undo and redo over the edit model: each row makes edits as an author does, undoes some of
// them and checks text, runs, pictures, links and the selection, then redoes them all and
// checks that the edited state comes back.
#include "text/edit_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

// The members are public because the rows' lambdas reach them through an EditHistoryTest
// reference, which the test's derived class could not do with protected ones. They are built in
// the order declared, so services and preferences stand before the document that takes them.
class EditHistoryTest : public ::testing::Test {
 public:
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  int16_t a = -1;
  int16_t b = -1;
  EditModel model;
  EditHistory history;

  // Runs before each test and again for each table row, so it has to clear the history as well:
  // steps kept from the row before would belong to contents that make_new has replaced.
  void SetUp() override {
    document.make_new();
    a = make_space(document, "A", {PlaceKind::LastChild, document.spaces.root_index()});
    b = make_space(document, "B", {PlaceKind::LastChild, document.spaces.root_index()});
    history.clear();
  }
  void load(std::string_view text, std::vector<PictureEntry> pictures = {}) {
    TextPaneState pane;
    pane.set_text(text);
    // Gives each picture a data entry, and reads the count before the next line moves the vector
    // away.
    pane.picture_data.assign(pictures.size(), std::vector<uint8_t>{'B', 'M'});
    pane.pictures = std::move(pictures);
    model.load(std::move(pane), document.spaces.record_at(a).identity(), StyleRun{});
  }
  // The edits as the pane makes them: begin, edit, record.
  void type(std::string_view characters) {
    // Records each character as an edit of its own; joining them into word-long steps is left to
    // the history.
    for (char c : characters) {
      history.begin(model);
      const uint8_t byte = static_cast<uint8_t>(c);
      model.replace_selection(document, std::span(&byte, 1));
      history.record(model, UndoKind::Typing);
    }
  }
  void erase(int32_t start, int32_t end) {
    history.begin(model);
    model.remove(document, start, end);
    history.record(model, UndoKind::Delete);
  }
  void bold(int32_t start, int32_t end) {
    // Selecting before begin lets the undo bring back this selection, as the style row expects
    // with [0,5].
    model.select(start, end);
    history.begin(model);
    model.toggle_face(document, kFaceBold);
    history.record(model, UndoKind::Style);
  }
  void move_picture(int32_t dx) {
    history.begin(model);
    model.move_picture(document, 0, dx);
    history.record(model, UndoKind::Picture);
  }
  // Lists the links in index order, so a link put back at another index fails the comparison just
  // as a wrong anchor does.
  std::string links() const {
    std::string out;
    for (int16_t i = 0; i < document.links.count(); ++i) {
      LinkRecord record;
      std::string path;
      document.links.read(i, &record, &path, nullptr);
      out += path + " " + std::to_string(record.anchor_start) + "+" + std::to_string(record.anchor_length) + " @" +
             std::to_string(record.arrival) + "; ";
    }
    return out;
  }
  std::string state() const {
    return model.dump() + " [" + std::to_string(model.selection_start()) + "," +
           std::to_string(model.selection_end()) + "] " + links();
  }
};

TEST_F(EditHistoryTest, UndoAndRedoBringBackEveryState) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<PictureEntry> pictures;
    std::function<void(EditHistoryTest&)> edits;
    int undos;
    std::string after_undos;
  };
  PictureEntry picture;
  picture.anchor = 1;
  picture.display = {4, 0, 14, 10};
  // A typing step ends after a word's blank: "one two three" undone once leaves 8 characters,
  // twice leaves 4. Moving the caret ends a step too, so the X typed at 1 is undone without the
  // "abc" before it.
  const Row rows[] = {
      {"typing is undone a word at a time", "", {}, [](EditHistoryTest& t) { t.type("one two three"); }, 1,
       "\"one two \" @0 f0 s12 --- c0 [8,8] "},
      {"two words", "", {}, [](EditHistoryTest& t) { t.type("one two three"); }, 2, "\"one \" @0 f0 s12 --- c0 [4,4] "},
      {"a caret move starts a new step", "", {},
       [](EditHistoryTest& t) {
         t.type("abc");
         t.model.select(1, 1);
         t.type("X");
       },
       1, "\"abc\" @0 f0 s12 --- c0 [1,1] "},
      {"a delete puts the selection back", "hello world", {},
       [](EditHistoryTest& t) {
         t.model.select(2, 7);
         t.erase(2, 7);
       },
       1, "\"hello world\" @0 f0 s12 --- c0 [2,7] "},
      {"a style change is undone with its runs", "hello world", {}, [](EditHistoryTest& t) { t.bold(0, 5); }, 1,
       "\"hello world\" @0 f0 s12 --- c0 [0,5] "},
      {"a picture move", "a\rb", {picture}, [](EditHistoryTest& t) { t.move_picture(9); }, 1,
       "\"a\\rb\" @0 f0 s12 --- c0 pic@1 4..14 [0,0] "},
      {"undoing a delete of a whole anchor brings its link back in its place", "hello world", {},
       [](EditHistoryTest& t) {
         // make_link takes the anchor's end, so 6 and 11 read back as 6+5. Deleting [5, 11) takes
         // the whole anchor and its link, and the undo must put the link back at index 0, before
         // "back".
         ASSERT_TRUE(make_link(t.document, t.a, t.b, "word", "", 6, 11, 0, std::nullopt));
         ASSERT_TRUE(make_link(t.document, t.b, t.a, "back", "", -1, 0, 8, std::nullopt));
         t.model.select(5, 11);
         t.erase(5, 11);
       },
       1, "\"hello world\" @0 f0 s12 --- c0 [5,11] word 6+5 @0; back -1+0 @8; "},
      {"anchors move back with undone typing", "hello world", {},
       [](EditHistoryTest& t) {
         ASSERT_TRUE(make_link(t.document, t.a, t.b, "word", "", 6, 11, 0, std::nullopt));
         t.model.select(0, 0);
         t.type("big ");
       },
       1, "\"hello world\" @0 f0 s12 --- c0 [0,0] word 6+5 @0; "},
  };
  for (const Row& row : rows) {
    SetUp();
    load(row.text, row.pictures);
    row.edits(*this);
    // Taken before the undos, selection included, since the redo must end in exactly this state.
    const std::string edited = state();
    for (int i = 0; i < row.undos; ++i) EXPECT_GE(history.undo(document, model), 0) << row.name;
    EXPECT_EQ(state(), row.after_undos) << row.name;
    while (history.can_redo()) history.redo(document, model);
    EXPECT_EQ(state(), edited) << row.name << ": redone";
  }
}

TEST_F(EditHistoryTest, UndoingEverythingGivesTheLoadedTextAndANewEditEndsRedo) {
  load("The end.");
  ASSERT_TRUE(make_link(document, a, b, "end", "", 4, 7, 0, std::nullopt));
  const std::string loaded = state();
  model.select(4, 4);
  type("very ");
  bold(0, 3);
  erase(4, 9);
  model.select(0, 0);
  type("So. ");
  while (history.can_undo()) history.undo(document, model);
  // The selection is left out, because the caret was moved to 4 after the loaded state was taken.
  EXPECT_EQ(model.dump() + " " + links(), "\"The end.\" @0 f0 s12 --- c0 end 4+3 @0; ");
  EXPECT_EQ(model.dump(), loaded.substr(0, model.dump().size()));
  EXPECT_TRUE(history.can_redo());
  // Typing after an undo drops the steps that could be redone and leaves a typing step on top.
  type("X");
  EXPECT_FALSE(history.can_redo());
  EXPECT_EQ(history.undo_kind(), UndoKind::Typing);
  EXPECT_EQ(undo_kind_name(history.undo_kind()), "Typing");
}

}  // namespace
}  // namespace qm

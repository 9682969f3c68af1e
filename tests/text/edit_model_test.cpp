// The edit model over a small document: space "A" holds the edited text, "B" links to and
// from it. Every row gives the text, runs and pictures before, one edit, and the model's dump
// and the links' anchors after.
#include "text/edit_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

// Sets the fields the rows vary; the others keep StyleRun's defaults. A run reaches to the next
// run's start.
StyleRun run_at(uint32_t first, uint8_t face = 0, int16_t size = 12) {
  StyleRun run;
  run.first_character = first;
  run.face = face;
  run.size = size;
  return run;
}

// Makes the picture ten wide, so a dump shows left..left + 10, as in pic@3 5..15 for left 5.
PictureEntry picture_at(int16_t anchor, int16_t left = 0) {
  PictureEntry picture;
  picture.anchor = anchor;
  picture.display = {left, 0, static_cast<int16_t>(left + 10), 10};
  return picture;
}

std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Table tests call SetUp again for each row, because anchors() lists every link in the document
// and would show those of the row before.
class EditModelTest : public ::testing::Test {
 protected:
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  int16_t a = -1;
  int16_t b = -1;

  void SetUp() override {
    document.make_new();
    a = make_space(document, "A", {PlaceKind::LastChild, document.spaces.root_index()});
    b = make_space(document, "B", {PlaceKind::LastChild, document.spaces.root_index()});
  }

  // The model on space A with the text, runs, pictures and the selection [s, e).
  EditModel model_of(std::string_view text, std::vector<StyleRun> runs, std::vector<PictureEntry> pictures = {},
                     int16_t s = 0, int16_t e = 0) {
    TextPaneState pane;
    pane.set_text(text);
    pane.styles = style_table_bytes(runs);
    pane.picture_data.resize(pictures.size());
    // The index goes in as the third byte, so each picture's data differs. This has to come before
    // pictures is moved from, since its size is read here.
    for (std::size_t i = 0; i < pictures.size(); ++i) pane.picture_data[i] = {'B', 'M', static_cast<uint8_t>(i)};
    pane.pictures = std::move(pictures);
    pane.selection_start = s;
    pane.selection_end = e;
    EditModel model;
    model.load(std::move(pane), document.spaces.record_at(a).identity(), StyleRun{});
    return model;
  }
  // A text link from A anchored at [start, start + length) and a link from B arriving at A.
  void link_from_a(int16_t start, int16_t length) {
    // make_link takes an end where the rows give a length. A failing ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_TRUE(make_link(document, a, b, "out", "", start, static_cast<int16_t>(start + length), 0, std::nullopt));
  }
  void link_to_a(int16_t arrival) {
    // Start -1 with end 0 gives the link no text anchor in B, so the edits to A can change only
    // its arrival.
    ASSERT_TRUE(make_link(document, b, a, "in", "", -1, 0, arrival, std::nullopt));
  }
  // "out start+length" and "in @arrival" for every link, in link order.
  std::string anchors() const {
    std::string out;
    for (int16_t i = 0; i < document.links.count(); ++i) {
      LinkRecord record;
      std::string path;
      document.links.read(i, &record, &path, nullptr);
      if (!out.empty()) out += " ";
      // Tells the two links apart by path: the outgoing one shows its anchor in A, the other its
      // arrival there. A deleted link is simply absent from the string.
      out += path == "out" ? "out " + std::to_string(record.anchor_start) + "+" + std::to_string(record.anchor_length)
                           : "in @" + std::to_string(record.arrival);
    }
    return out;
  }
};

TEST_F(EditModelTest, InsertKeepsRunsPicturesAndAnchorsInStep) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<StyleRun> runs;
    std::vector<PictureEntry> pictures;
    int16_t anchor_start, anchor_length, arrival;
    int32_t position;
    std::string inserted;
    // Tells insert whether an anchor ending exactly at the position takes in the new text. With
    // the anchor [1, 3) and one character at 3, true gives 1+3 and false leaves 1+2.
    bool extend;
    std::string dump;
    std::string anchors;
  };
  const std::vector<StyleRun> plain{run_at(0)};
  // Of two runs starting at the position, the first stays to cover the text and the second moves
  // on: both at 3, with two characters typed, they end at 3 and 5. A lone run at 3 moves, so the
  // character takes the style before it, but a run at 0 stays, as no style comes before it. An
  // arrival at the position stays as well.
  const Row rows[] = {
      {"typing takes the style of the character before", "abcdef", {run_at(0), run_at(3, kFaceBold)}, {}, 0, 1, 0, 3,
       "X", true, "\"abcXdef\" @0 f0 s12 --- c0 @4 f0 s12 b-- c0", "out 0+1 in @0"},
      {"typing at the start keeps the first run at 0", "abc", {run_at(0, kFaceItalic), run_at(2)}, {}, 0, 1, 0, 0,
       "X", true, "\"Xabc\" @0 f0 s12 -i- c0 @3 f0 s12 --- c0", "out 0+2 in @0"},
      {"a zero-length run at the position covers the typed text", "abcdef",
       {run_at(0), run_at(3, kFaceBold), run_at(3)}, {}, 0, 1, 0, 3, "XY", true,
       "\"abcXYdef\" @0 f0 s12 --- c0 @3 f0 s12 b-- c0 @5 f0 s12 --- c0", "out 0+1 in @0"},
      {"an anchor after the position moves, the arrival after it too", "abcdef", plain, {}, 4, 2, 5, 2, "XY", true,
       "\"abXYcdef\" @0 f0 s12 --- c0", "out 6+2 in @7"},
      {"an anchor around the position grows", "abcdef", plain, {}, 1, 3, 2, 2, "X", true,
       "\"abXcdef\" @0 f0 s12 --- c0", "out 1+4 in @2"},
      {"an anchor ending at the position grows with the extend flag", "abcdef", plain, {}, 1, 2, 0, 3, "X", true,
       "\"abcXdef\" @0 f0 s12 --- c0", "out 1+3 in @0"},
      {"and stays without it (Shift+Space)", "abcdef", plain, {}, 1, 2, 0, 3, " ", false,
       "\"abc def\" @0 f0 s12 --- c0", "out 1+2 in @0"},
      {"pictures at or after the position move", "a\rb\rc", plain, {picture_at(1), picture_at(3)}, 0, 1, 0, 2, "XX",
       true, "\"a\\rXXb\\rc\" @0 f0 s12 --- c0 pic@1 0..10 pic@5 0..10", "out 0+1 in @0"},
  };
  for (const Row& row : rows) {
    SetUp();
    // The outgoing link is made first so that anchors() lists it first, as the expected strings
    // do.
    link_from_a(row.anchor_start, row.anchor_length);
    link_to_a(row.arrival);
    EditModel model = model_of(row.text, row.runs, row.pictures);
    EXPECT_TRUE(model.insert(document, row.position, bytes(row.inserted), nullptr, row.extend)) << row.name;
    EXPECT_EQ(model.dump(), row.dump) << row.name;
    EXPECT_EQ(anchors(), row.anchors) << row.name;
    EXPECT_EQ(model.selection_start(), row.position + static_cast<int32_t>(row.inserted.size())) << row.name;
    EXPECT_TRUE(document.changed()) << row.name;
  }
}

TEST_F(EditModelTest, DeleteCollapsesRunsAndRemovesWhatItsCharactersHeld) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<StyleRun> runs;
    std::vector<PictureEntry> pictures;
    int16_t anchor_start, anchor_length, arrival;
    int32_t start, end;
    std::string dump;
    std::string anchors;
  };
  const std::vector<StyleRun> plain{run_at(0)};
  // Deleting [2, 5) pulls each run start inside to 2 and moves those from 5 on back by 3. Runs at
  // 3, 4 and 6 thus become 2, 2 and 3, and of the two at 2 the later survives. An anchor keeps the
  // characters it has left: [3, 7) loses 3 and 4 and becomes 2+2. With none left its link is
  // deleted, while an arrival in the range falls to the start.
  const Row rows[] = {
      {"runs inside the range go to its start, the last of them remains", "abcdefgh",
       {run_at(0), run_at(3, kFaceBold), run_at(4, kFaceItalic), run_at(6, kFaceUnderline)}, {}, 0, 1, 0, 2, 5,
       "\"abfgh\" @0 f0 s12 --- c0 @2 f0 s12 -i- c0 @3 f0 s12 --u c0", "out 0+1 in @0"},
      {"a run starting at the end wins over those inside", "abcdefgh", {run_at(0), run_at(3, kFaceBold), run_at(5)},
       {}, 0, 1, 0, 2, 5, "\"abfgh\" @0 f0 s12 --- c0 @2 f0 s12 --- c0", "out 0+1 in @0"},
      {"deleting from the start leaves a run at 0", "abcdef", {run_at(0, kFaceBold), run_at(2)}, {}, 4, 1, 0, 0, 2,
       "\"cdef\" @0 f0 s12 --- c0", "out 2+1 in @0"},
      {"a whole anchor deleted deletes its link, the arrival falls to the start", "abcdefgh", plain, {}, 3, 2, 4, 2,
       6, "\"abgh\" @0 f0 s12 --- c0", "in @2"},
      {"an anchor around the range shrinks", "abcdefgh", plain, {}, 1, 6, 7, 2, 4, "\"abefgh\" @0 f0 s12 --- c0",
       "out 1+4 in @5"},
      {"an anchor reaching into the range is cut at its start", "abcdefgh", plain, {}, 1, 3, 0, 2, 6,
       "\"abgh\" @0 f0 s12 --- c0", "out 1+1 in @0"},
      {"an anchor starting inside keeps its part after the range", "abcdefgh", plain, {}, 3, 4, 0, 2, 5,
       "\"abfgh\" @0 f0 s12 --- c0", "out 2+2 in @0"},
      {"deleting before a picture moves it, deleting its character removes it", "ab\rc\rd", plain,
       {picture_at(2), picture_at(4)}, 0, 1, 0, 1, 3, "\"ac\\rd\" @0 f0 s12 --- c0 pic@2 0..10", "out 0+1 in @0"},
  };
  for (const Row& row : rows) {
    SetUp();
    link_from_a(row.anchor_start, row.anchor_length);
    link_to_a(row.arrival);
    EditModel model = model_of(row.text, row.runs, row.pictures);
    EXPECT_TRUE(model.remove(document, row.start, row.end)) << row.name;
    EXPECT_EQ(model.dump(), row.dump) << row.name;
    EXPECT_EQ(anchors(), row.anchors) << row.name;
    EXPECT_EQ(model.selection_start(), row.start) << row.name;
    // Pictures and their data are kept in two parallel lists, so a removal must take an entry from
    // both.
    EXPECT_EQ(model.picture_data().size(), model.pictures().size()) << row.name;
  }
}

TEST_F(EditModelTest, ApplyStyleChangesTheSelectionOrLeavesTypingStyleAtTheCaret) {
  struct Row {
    const char* name;
    std::vector<StyleRun> runs;
    int16_t s, e;
    std::vector<StyleChange> changes;
    std::string dump;
  };
  StyleChange bold;
  bold.face_set = kFaceBold;
  StyleChange unbold;
  unbold.face_clear = kFaceBold;
  StyleChange italic;
  italic.face_set = kFaceItalic;
  // A change touches only the fields it sets. This one gives no face, so the run at 3 keeps its
  // italic while size and colour change.
  StyleChange red_18;
  red_18.colour = 5;
  red_18.size = 18;
  // A selection [2, 5) needs a run at 2 with the change and one at 5 giving the old style back; at
  // the text's end there is nothing to give back, hence no run at 8. At a caret both runs share
  // one position: the first is empty and waits for typing, the second styles the text after it.
  // The two equal runs at 5 are both needed, since typing there would otherwise go on bold.
  const Row rows[] = {
      {"a selection inside one run splits it in three", {run_at(0)}, 2, 5, {bold},
       "\"abcdefgh\" @0 f0 s12 --- c0 @2 f0 s12 b-- c0 @5 f0 s12 --- c0"},
      {"runs inside the selection get the change, those beyond keep theirs", {run_at(0), run_at(3, kFaceItalic), run_at(6)},
       1, 7, {red_18}, "\"abcdefgh\" @0 f0 s12 --- c0 @1 f0 s18 --- c5 @3 f0 s18 -i- c5 @6 f0 s18 --- c5 @7 f0 s12 --- c0"},
      {"a selection reaching the text's end adds no run after it", {run_at(0), run_at(4, kFaceItalic)}, 0, 8, {bold},
       "\"abcdefgh\" @0 f0 s12 b-- c0 @4 f0 s12 bi- c0"},
      {"a change at the caret leaves a pair there", {run_at(0)}, 3, 3, {bold},
       "\"abcdefgh\" @0 f0 s12 --- c0 @3 f0 s12 b-- c0 @3 f0 s12 --- c0"},
      {"ending bold at the end of a bold run leaves a plain pair where typing would go on bold",
       {run_at(0), run_at(3, kFaceBold), run_at(5)}, 5, 5, {unbold},
       "\"abcdefgh\" @0 f0 s12 --- c0 @3 f0 s12 b-- c0 @5 f0 s12 --- c0 @5 f0 s12 --- c0"},
      {"changes at one caret merge into the pair instead of piling up", {run_at(0)}, 3, 3, {bold, italic, unbold},
       "\"abcdefgh\" @0 f0 s12 --- c0 @3 f0 s12 -i- c0 @3 f0 s12 --- c0"},
  };
  for (const Row& row : rows) {
    SetUp();
    EditModel model = model_of("abcdefgh", row.runs, {}, row.s, row.e);
    // Setting up may already have marked the document, so the mark is cleared to show that
    // apply_style sets it.
    document.context.notifier.clear_changed();
    for (const StyleChange& change : row.changes) EXPECT_TRUE(model.apply_style(document, change)) << row.name;
    EXPECT_EQ(model.dump(), row.dump) << row.name;
    EXPECT_TRUE(document.changed()) << row.name << ": a style change marks the document changed when made";
  }
}

TEST_F(EditModelTest, TypingAfterAStyleChangeAtTheCaretTypesInThatStyle) {
  EditModel model = model_of("ab cd", {run_at(0)}, {}, 2, 2);
  // Leaves an empty bold run and a plain one, both at 2. The two typed characters go into the
  // first and push the second to 4.
  ASSERT_TRUE(model.toggle_face(document, kFaceBold));
  ASSERT_TRUE(model.replace_selection(document, bytes("XY")));
  EXPECT_EQ(model.dump(), "\"abXY cd\" @0 f0 s12 --- c0 @2 f0 s12 b-- c0 @4 f0 s12 --- c0");
  EXPECT_EQ(model.selection_style().run.face, kFaceBold) << "the caret after XY still types bold";
  // Typing elsewhere takes the style of the character before it.
  model.select(6, 6);
  ASSERT_TRUE(model.replace_selection(document, bytes("Z")));
  EXPECT_EQ(model.dump(), "\"abXY cZd\" @0 f0 s12 --- c0 @2 f0 s12 b-- c0 @4 f0 s12 --- c0");
  // Toggling bold on a selection that is bold clears it.
  model.select(2, 4);
  ASSERT_TRUE(model.toggle_face(document, kFaceBold));
  EXPECT_EQ(model.selection_style().face_everywhere, 0);
}

TEST_F(EditModelTest, LimitsBeepAndChangeNothing) {
  struct Row {
    const char* name;
    std::function<bool(Document&, EditModel&)> edit;
  };
  // The first row fills the text exactly: 8 characters and kMaxTextLength - 8 more fit, the next
  // does not. In the second, 6 characters remain beside the selection, so the new text is 6 too
  // long. In the third, kMaxStyleRuns - 1 runs leave room for one more, but styling [3, 5) needs
  // two, at 3 and at 5.
  const Row rows[] = {
      {"the 32,768th character",
       [](Document& d, EditModel& m) {
         const std::vector<uint8_t> many(static_cast<std::size_t>(kMaxTextLength) - 8, 'x');
         m.insert(d, 0, many);
         return static_cast<bool>(m.insert(d, 0, bytes("x")));
       }},
      {"replacing a selection by more than fits",
       [](Document& d, EditModel& m) {
         const std::vector<uint8_t> many(static_cast<std::size_t>(kMaxTextLength), 'x');
         m.select(0, 2);
         return static_cast<bool>(m.replace_selection(d, many));
       }},
      {"a style table at its run limit",
       [](Document& d, EditModel& m) {
         const std::vector<StyleRun> runs(kMaxStyleRuns - 1, run_at(0));
         TextPaneState pane;
         pane.set_text("abcdefgh");
         pane.styles = style_table_bytes(runs);
         m.load(std::move(pane), m.space(), StyleRun{});
         m.select(3, 5);
         StyleChange bold;
         bold.face_set = kFaceBold;
         return static_cast<bool>(m.apply_style(d, bold));
       }},
  };
  for (const Row& row : rows) {
    SetUp();
    EditModel model = model_of("abcdefgh", {run_at(0)});
    // services outlives the rows, so beeps are counted from here. Exactly one more is expected,
    // which also shows that the first row's filling insert made none.
    const int before = services.beeps;
    model.take_swaps();
    const bool changed = row.edit(document, model);
    EXPECT_FALSE(changed) << row.name;
    EXPECT_EQ(services.beeps, before + 1) << row.name;
  }
}

// Goes from a model through the pane state into the stored space, and from there into a second
// model. Q typed at 1 moves the run from 3 to 4 and the picture from 2 to 3, so the final dump
// shows that the edited state was stored and not the loaded one.
TEST_F(EditModelTest, StoresBackThroughThePaneStateAndComesBackTheSame) {
  EditModel model = model_of("ab\rcd", {run_at(0), run_at(3, kFaceUnderline)}, {picture_at(2, 5)});
  model.set_justification(Justification::Right);
  model.select(1, 1);
  model.replace_selection(document, bytes("Q"));
  TextPaneState pane = model.pane_state(true);
  ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, a, pane, 5, services));
  TextPaneState shown;
  ASSERT_TRUE(show_in_text_window(document.pool, document.spaces.record_at(a), document.text_defaults(), shown,
                                  services));
  EditModel again;
  again.load(std::move(shown), document.spaces.record_at(a).identity(), StyleRun{});
  EXPECT_EQ(again.dump(), "\"aQb\\rcd\" @0 f0 s12 --- c0 @4 f0 s12 --u c0 pic@3 5..15");
  EXPECT_EQ(again.justification(), Justification::Right);
  // The dump shows a picture's anchor and edges but not its data, so the bytes are compared
  // separately.
  EXPECT_EQ(again.picture_data(), model.picture_data());
}

}  // namespace
}  // namespace qm

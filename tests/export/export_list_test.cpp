/*
 * Checks which spaces an export visits for a given scope, and how the export dialog sets up and
 * stores its choices. The fixture builds one small tree with links before each of its tests, and
 * spaces are looked up by title, so the expected values hold titles instead of indexes. Lists of
 * indexes are turned back into titles for comparison, and messages are read from the recording
 * services. File name proposals need no document and are tested without the fixture.
 */
#include "export/export_list.h"

#include <gtest/gtest.h>

#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

// The document of every test:
//   Untitled
//     A
//       A1
//       A2
//         A2a
//     B
// with the links B>A1 and A1>A2a on the path "walk", and A2a>B on the path with no name.
class ExportListTest : public ::testing::Test {
 protected:
  RecordingServices services;
  Preferences preferences;
  // Declared after the two members above because members are built in order of declaration and
  // this one is built from them.
  Document document{services, preferences};

  // The links come after all the adds because at() gives -1 for a title that is not yet in the
  // tree.
  void SetUp() override {
    document.make_new();
    const int16_t root = document.spaces.root_index();
    const int16_t a = add("A", root);
    add("A1", a);
    add("A2a", add("A2", a));
    add("B", root);
    ASSERT_TRUE(make_link(document, at("B"), at("A1"), "walk", "", -1, 0, 0, std::nullopt));
    ASSERT_TRUE(make_link(document, at("A1"), at("A2a"), "walk", "", -1, 0, 0, std::nullopt));
    ASSERT_TRUE(make_link(document, at("A2a"), at("B"), "", "", -1, 0, 0, std::nullopt));
  }

  int16_t add(const char* title, int16_t parent) {
    return make_space(document, title, {PlaceKind::LastChild, parent});
  }
  int16_t at(const std::string& title) const {
    for (int16_t i = 0; i < document.spaces.count(); ++i) {
      if (document.spaces.title_of(i) == title) return i;
    }
    return -1;
  }
  // Keeps order and repeats, so a space visited twice shows twice; an empty list gives an empty
  // string.
  std::string titles(const std::vector<int16_t>& list) const {
    std::string out;
    for (int16_t index : list) out += (out.empty() ? "" : " ") + document.spaces.title_of(index);
    return out;
  }
};

// A path's list follows its links, not the tree: "walk" gives B A1 A2a although B is last in the
// tree. It begins where the path begins, so the path without a name gives A2a B even when asked
// from B.
TEST_F(ExportListTest, EachScopeListsItsSpacesInOrder) {
  struct Row {
    const char* name;
    int16_t scope;
    const char* space;
    const char* path;
    const char* expected;
  };
  const Row rows[] = {
      {"entire document", kScopeEntireDocument, "A2", "", "Untitled A A1 A2 A2a B"},
      {"this space", kScopeThisSpace, "A", "", "A"},
      {"within a branch", kScopeSpaceAndWithin, "A", "", "A A1 A2 A2a"},
      {"within a leaf", kScopeSpaceAndWithin, "B", "", "B"},
      {"within the top", kScopeSpaceAndWithin, "Untitled", "", "Untitled A A1 A2 A2a B"},
      {"a named path", kScopePath, "B", "walk", "B A1 A2a"},
      {"the path without a name", kScopePath, "B", "(---)", "A2a B"},
      {"a path no link has", kScopePath, "B", "nowhere", ""},
      {"an unknown scope", 999, "B", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<std::vector<int16_t>> list = build_export_list(document, row.scope, at(row.space), row.path);
    // An empty list is still a value, as for the unknown scope; no value at all is the sign of
    // failed memory.
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(titles(*list), row.expected);
  }
  EXPECT_EQ(services.alert_dump(), "");
}

TEST_F(ExportListTest, ADamagedTreeIsReportedAndTheWalkStops) {
  // A2a's next sibling made A: the walk A2a, A, A1, A2, A2a ... never ends on its own.
  TreeNode node = *document.spaces.node(at("A2a"));
  node.next_sibling = at("A");
  document.spaces.set_node(at("A2a"), node);

  std::optional<std::vector<int16_t>> list = build_export_list(document, kScopeEntireDocument, -1, "");
  ASSERT_TRUE(list.has_value());
  // With six spaces the walk stops at six entries, so A is listed twice and B is not reached.
  EXPECT_EQ(list->size(), static_cast<std::size_t>(document.spaces.count()));
  EXPECT_EQ(titles(*list), "Untitled A A1 A2 A2a A");
  EXPECT_EQ(services.alert_dump(),
            "Warning: Export: The structure of this files seems to be inconsistent; export data may not be "
            "correct.\n");
}

TEST_F(ExportListTest, NoMemoryForTheListExportsNothing) {
  for (int16_t scope : {kScopeEntireDocument, kScopeThisSpace, kScopeSpaceAndWithin, kScopePath}) {
    SCOPED_TRACE(scope);
    services.alerts.clear();
    document.context.gate.fail_growth(1);
    EXPECT_FALSE(build_export_list(document, scope, at("B"), "walk").has_value());
    EXPECT_EQ(services.alert_dump(), "Advice: Export: Out of memory.\n");
    // The checks above are EXPECTs, so a failed one still gets here and the next scope starts from
    // the same state.
    document.context.gate.fail_growth(0);
  }
}

TEST_F(ExportListTest, TheDialogOffersTheScopesThatFitTheCurrentSpace) {
  struct Row {
    const char* space;
    int16_t scope;
    bool this_space;
    bool within;
    bool path;
    std::vector<std::string> names;
  };
  // A2a ends a link of "walk" and starts the one without a name, and both are offered, so a link
  // counts at either of its ends. A1 has no spaces inside it, which turns "within" off.
  const Row rows[] = {
      {"Untitled", kScopeEntireDocument, false, true, false, {}},
      {"", kScopeEntireDocument, false, true, false, {}},  // no current space: the top space
      {"A", kScopeThisSpace, true, true, false, {}},
      {"A1", kScopeThisSpace, true, false, true, {"walk"}},
      {"A2a", kScopeThisSpace, true, false, true, {"walk", "(---)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.space);
    const ExportDialogState state = export_dialog_state(document, at(row.space));
    EXPECT_EQ(state.scope, row.scope);
    EXPECT_EQ(state.this_space_enabled, row.this_space);
    EXPECT_EQ(state.within_enabled, row.within);
    EXPECT_EQ(state.path_enabled, row.path);
    EXPECT_EQ(state.path_names, row.names);
    EXPECT_EQ(state.kind, kExportText);
  }
}

TEST_F(ExportListTest, OkStoresTheScopeInTheChosenFormatsRecord) {
  ExportDialogState state = export_dialog_state(document, at("A1"));
  state.scope = kScopePath;
  state.kind = kExportHtml;
  const std::string long_name(70, 'p');
  EXPECT_EQ(accept_export_dialog(document, state, long_name), kExportHtml);
  EXPECT_EQ(document.html_export.scope, kScopePath);
  EXPECT_EQ(document.html_export.path_name, std::string(64, 'p'));
  // Checked here because the second OK below changes this record.
  EXPECT_EQ(document.text_export, ExportOptions::text_defaults());

  state.scope = kScopeThisSpace;
  state.kind = kExportText;
  EXPECT_EQ(accept_export_dialog(document, state, "walk"), kExportText);
  EXPECT_EQ(document.text_export.scope, kScopeThisSpace);
  // The name "walk" was passed in but is not stored, since the chosen scope is not a path.
  EXPECT_EQ(document.text_export.path_name, "");
}

TEST(ProposedExportNameTest, TakesTheDocumentsPathWithTheExportsExtension) {
  struct Row {
    const char* path;
    const char* extension;
    const char* proposed;
  };
  // The last extension alone is replaced, and a dot in a directory name does not count as one. A
  // name without an extension is cut to eight characters, longdocumentname to longdocu, while
  // archive.tar stays whole at eleven.
  const Row rows[] = {
      {"/home/ann/story.qmw", "txt", "/home/ann/story.txt"},
      {"C:\\docs\\longdocumentname", "htm", "C:\\docs\\longdocu.htm"},
      {"dir.d/notes", "txt", "dir.d/notes.txt"},
      {"archive.tar.qmw", "txt", "archive.tar.txt"},
      {"", "txt", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(proposed_export_name(row.path, row.extension), row.proposed);
  }
}

}  // namespace
}  // namespace qm

// The find dialog as a reader drives it: each option's control reaching the search, an empty
// query with "--any keyword--" leaving the list alone, the keyword choice kept by name while
// keywords come and go, and result rows that keep naming their spaces across a deletion.
#include "navigation/ui/find_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>

#include "navigation/reading_fixture.h"
#include "support/qt_application.h"

namespace qm::testing {
namespace {

class FindDialogTest : public ReadingFixture {
 protected:
  void SetUp() override {
    qt_application();
    ReadingFixture::SetUp();
    space("Before");
    space("Cats");
    give_text("Cats", "the cat sat");
    space("Tales");  // no text at all
    space("Noted");
    give_text("Noted", "plain");
    space("Both");
    give_text("Both", "cat and dog");
    keyword("alpha", "Before");
    keyword("pets", "Cats");
    keyword("pets", "Tales");
    ASSERT_EQ(reading.notes.save_note(services, identity("Noted"), "a secret"), NoteSaveResult::Saved);
    dialog = std::make_unique<FindDialog>(nullptr, document, reading);
    dialog->space_chosen = [this](int16_t space, const std::string& query, bool ignore_case) {
      chosen.push_back(title(space) + " " + query + (ignore_case ? " ignoring case" : ""));
    };
  }
  void TearDown() override { dialog.reset(); }

  // Types the query, sets the checks and the keyword by its text, and clicks Find.
  void find(const QString& query, const QString& keyword, bool ignore_case, bool titles, bool notes) {
    dialog->query_field()->setText(query);
    dialog->keyword_box()->setCurrentIndex(dialog->keyword_box()->findText(keyword));
    dialog->check(kFindIgnoreCase)->setChecked(ignore_case);
    dialog->check(kFindTitles)->setChecked(titles);
    dialog->check(kFindMarginNotes)->setChecked(notes);
    QTest::mouseClick(dialog->button(kFindButton), Qt::LeftButton);
  }
  std::string listed() const {
    std::string out;
    for (int row = 0; row < dialog->results()->count(); ++row) {
      out += (out.empty() ? "" : ", ") + dialog->results()->item(row)->text().toStdString();
    }
    return out;
  }
  std::string keyword_items() const {
    std::string out;
    for (int k = 0; k < dialog->keyword_box()->count(); ++k) {
      out += (out.empty() ? "" : ", ") + dialog->keyword_box()->itemText(k).toStdString();
    }
    return out;
  }

  std::unique_ptr<FindDialog> dialog;
  std::vector<std::string> chosen;
};

TEST_F(FindDialogTest, EachControlReachesTheSearch) {
  EXPECT_EQ(dialog->windowTitle(), "Find Text");
  EXPECT_EQ(keyword_items(), "--any keyword--, alpha, pets");
  EXPECT_EQ(dialog->keyword_box()->currentText(), "--any keyword--");
  struct Case {
    const char* query;
    const char* keyword;
    bool ignore_case, titles, notes;
    const char* expected;
  };
  const Case cases[] = {
      {"cat", "--any keyword--", false, false, false, "Cats, Both"},
      {"CAT", "--any keyword--", false, false, false, ""},
      {"CAT", "--any keyword--", true, false, false, "Cats, Both"},
      {"Tales", "--any keyword--", false, false, false, ""},
      {"Tales", "--any keyword--", false, true, false, "Tales"},  // a space without text, by title
      {"secret", "--any keyword--", false, false, true, "Noted"},
      {"", "pets", false, false, false, "Cats, Tales"},
      {"cat", "pets", false, false, false, "Cats"},
      {"cat&dog|sat", "--any keyword--", false, false, false, "Cats, Both"},
      {"", "--any keyword--", false, false, false, "Cats, Both"},  // nothing happens: the list stays
  };
  for (const Case& row : cases) {
    find(row.query, row.keyword, row.ignore_case, row.titles, row.notes);
    EXPECT_EQ(listed(), row.expected) << row.query << " / " << row.keyword;
  }
  EXPECT_EQ(dialog->meter()->maximum(), document.spaces.count());
  EXPECT_EQ(dialog->meter()->value(), 0);
  dialog->resize(dialog->size());
  save_grab(*dialog, "find_dialog");
}

TEST_F(FindDialogTest, TheKeywordChoiceIsKeptByNameWhileKeywordsComeAndGo) {
  dialog->keyword_box()->setCurrentIndex(dialog->keyword_box()->findText("pets"));
  // The box notifies a choice the user makes.
  Q_EMIT dialog->keyword_box()->activated(dialog->keyword_box()->currentIndex());
  // "alpha" goes with the only space that holds it: "pets" moves up one index.
  ASSERT_TRUE(delete_space(document, index_of("Before"), false).done);
  EXPECT_EQ(keyword_items(), "--any keyword--, pets");
  EXPECT_EQ(dialog->keyword_box()->currentText(), "pets");
  find("", "pets", false, false, false);
  EXPECT_EQ(listed(), "Cats, Tales");
  // A keyword made before it in the order does not move the choice either.
  keyword("aardvark", "Both");
  EXPECT_EQ(dialog->keyword_box()->currentText(), "pets");
  QTest::mouseClick(dialog->button(kFindButton), Qt::LeftButton);
  EXPECT_EQ(listed(), "Cats, Tales");
  // Gone altogether: back to "--any keyword--".
  ASSERT_TRUE(delete_space(document, index_of("Cats"), false).done);
  ASSERT_TRUE(delete_space(document, index_of("Tales"), false).done);
  EXPECT_EQ(dialog->keyword_box()->currentText(), "--any keyword--");
}

TEST_F(FindDialogTest, AResultRowKeepsItsSpaceAcrossADeletion) {
  find("cat", "--any keyword--", true, false, false);
  ASSERT_EQ(listed(), "Cats, Both");
  ASSERT_TRUE(delete_space(document, index_of("Before"), false).done);
  dialog->results()->setCurrentRow(1);
  EXPECT_EQ(chosen, std::vector<std::string>{"Both cat ignoring case"});
  // The space of a row that is gone is never shown, nor any other in its place.
  ASSERT_TRUE(delete_space(document, index_of("Cats"), false).done);
  dialog->results()->setCurrentRow(0);
  EXPECT_EQ(chosen, std::vector<std::string>{"Both cat ignoring case"});
}

}  // namespace
}  // namespace qm::testing

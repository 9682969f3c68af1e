/*
 * Checks the template language from cutting a text into chunks to the finished page. The splitting
 * tests call the parsing functions alone, while the page tests run a TemplateProcessor over a
 * small fixed document, with a FakeSite whose URLs and texts name the space they came from. The
 * fixture's page() makes one such run into a string, and tables of template, space and expected
 * result drive it. Writers that fail on purpose show that a page ends at its first failed write.
 * The last test walks the containment order of a tree with a loop in it.
 */
#include "export/template_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/document_generator.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {
namespace {

using testing::RecordingServices;

// Page URLs that name the index, and a text that names the space, so that a page shows which
// space each part came from.
class FakeSite : public TemplateSite {
 public:
  explicit FakeSite(const SpaceStore& spaces) : spaces_(spaces) {}
  // Set to false, this makes write_text fail without writing, as if the text itself could not be
  // produced.
  bool text_written = true;
  std::string page_url(int16_t index) override { return "/P" + std::to_string(index) + ".htm"; }
  // The flag is tested first, so a refused text leaves the page untouched. A failing writer gives
  // false as well, and the processor cannot tell the two apart.
  bool write_text(int16_t index, PageWriter& out) override {
    return text_written && out.write("[text of " + spaces_.title_of(index) + "]");
  }

 private:
  // A reference, so titles are looked up at the time of the call and a renamed space shows its new
  // title.
  const SpaceStore& spaces_;
};

// Fails every write from the n-th on.
class FailingWriter : public PageWriter {
 public:
  explicit FailingWriter(int fail_from) : fail_from_(fail_from) {}
  std::string text;
  bool write(std::string_view bytes) override {
    // Calls are counted from 1 and failed ones count too: with fail_from 3, two writes get through
    // and all later ones fail. A failed write adds nothing to text.
    if (++writes_ >= fail_from_) return false;
    text.append(bytes);
    return true;
  }

 private:
  int fail_from_;
  int writes_ = 0;
};

// The document "Book & Co":
//   1 Alpha (text; basic links to Beta and Alpha One, a text link to Deep)
//     2 Alpha One
//     3 Alpha Two
//       4 Deep
//   5 Beta
// Spaces are made at 2000-01-01 00:00 by ANNE; the clock then stands ten days later.
class TemplateTest : public ::testing::Test {
 protected:
  static constexpr int16_t kAlpha = 1, kAlphaOne = 2, kAlphaTwo = 3, kDeep = 4, kBeta = 5;

  RecordingServices services;
  Preferences preferences;
  // Members are built in the order of declaration. The document takes the services and preferences
  // above it, and site below takes the document's spaces, so these lines cannot change places.
  Document document{services, preferences};
  ExportOptions options = ExportOptions::html_defaults();
  FakeSite site{document.spaces};

  void SetUp() override {
    // The clock and the creator must be set before the spaces are made, because the date and
    // creator rows expect 1 Jan 2000 and ANNE on them.
    services.clock = kGeneratorClock;
    preferences.set_creator("ANNE");
    document.make_new();
    document.spaces.set_document_title("Book & Co");
    const int16_t root = document.spaces.root_index();
    ASSERT_EQ(make_space(document, "Alpha", {PlaceKind::LastChild, root}), kAlpha);
    ASSERT_EQ(make_space(document, "Alpha One", {PlaceKind::LastChild, kAlpha}), kAlphaOne);
    ASSERT_EQ(make_space(document, "Alpha Two", {PlaceKind::LastChild, kAlpha}), kAlphaTwo);
    ASSERT_EQ(make_space(document, "Deep", {PlaceKind::LastChild, kAlphaTwo}), kDeep);
    // Beta is made last although it stands on the first level. That makes the indices 1 to 5
    // follow the containment order, in which Beta comes after Deep.
    ASSERT_EQ(make_space(document, "Beta", {PlaceKind::LastChild, root}), kBeta);
    TextPaneState pane;
    pane.editing = true;
    pane.set_text("Hello");
    ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, kAlpha, pane, kGeneratorClock, services));
    // The range -1, -1 makes a basic link, which belongs to the space as a whole; 0 to 5 ties a
    // link to the five characters of Hello. The basiclinks rows rely on this difference.
    ASSERT_TRUE(make_link(document, kAlpha, kBeta, "Tour", "", -1, -1, 0, std::nullopt));
    ASSERT_TRUE(make_link(document, kAlpha, kDeep, "Tour", "", 0, 5, 0, std::nullopt));
    ASSERT_TRUE(make_link(document, kAlpha, kAlphaOne, "", "", -1, -1, 0, std::nullopt));
    // Moving on ten days sets today, 11 Jan 2000, apart from the dates of creation and change.
    services.clock = kGeneratorClock + 10 * 86400;
  }

  // Builds a new processor for each call, so nothing carries over from one row to the next, and
  // changes made to options or the document beforehand take effect. A page that fails to process
  // is reported here, not at the caller.
  std::string page(const std::string& text, int16_t space) {
    TemplateProcessor processor(document, options, site);
    StringPageWriter out;
    EXPECT_TRUE(processor.process(Template(text), space, out));
    return out.text;
  }

  // Puts the whole record back with one field changed, which lets a test choose an age for a space
  // without editing its text.
  void set_modified(int16_t index, uint32_t time) {
    WritingSpace record = document.spaces.record_at(index);
    record.modified = time;
    document.spaces.put_space(index, record);
  }
};

TEST(TemplateSplitting, CutsTagsAtCircumflexesOutsideQuotesAndParentheses) {
  struct Row {
    const char* name;
    std::string text;
    std::string dump;
  };
  // The length counts both circumflexes: 9 characters of "^comment(", 244 of x and 2 of ")^" make
  // 255. One x more gives 256, and the tag is then copied as it stands.
  const std::string long_comment = "^comment(" + std::string(244, 'x') + ")^";  // 255 characters
  // In dump() a plain chunk shows its length, a keyword its name in lower case with its argument,
  // and a copied tag its full text. In "^if(^exists(parent)^)^x" the second and third circumflexes
  // stand inside the parentheses, so the fourth closes the tag. When nothing closes it, all the
  // rest becomes one copied chunk.
  const Row rows[] = {
      {"plain text", "<p>hello</p>", "plain 12\n"},
      {"two circumflexes", "a^^b", "plain 1\ncaret\nplain 1\n"},
      {"keyword between texts", "<b>^title^</b>", "plain 3\nkeyword title()\nplain 4\n"},
      {"names ignore case and blanks", "^ TITLE (Parent)^", "keyword title(Parent)\n"},
      {"quoted name", "^\"Title\"^^'text'^", "keyword title()\nkeyword text()\n"},
      {"unknown name is copied", "^titel^", "copied ^titel^\n"},
      {"no closing circumflex: the rest is one copied tag", "x ^title and more", "plain 2\ncopied ^title and more\n"},
      {"circumflex inside quotes", "^if(equal(title, \"a^b\"))^", "keyword if(equal(title, \"a^b\"))\n"},
      {"circumflex inside parentheses", "^if(^exists(parent)^)^x", "keyword if(^exists(parent)^)\nplain 1\n"},
      {"nested parentheses", "^if(not(exists(parent)))^", "keyword if(not(exists(parent)))\n"},
      {"a quote skips to its partner", "^'ti^tle'^", "copied ^'ti^tle'^\n"},
      {"a tag of 255 characters is read", long_comment, "keyword comment(" + std::string(244, 'x') + ")\n"},
      {"a tag of 256 characters is copied", "^comment(" + std::string(245, 'x') + ")^",
       "copied ^comment(" + std::string(245, 'x') + ")^\n"},
      {"an unclosed parenthesis runs to the end", "^title(a^b", "copied ^title(a^b\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Template(row.text).dump(), row.dump) << row.name;
  }
}

TEST(TemplateSplitting, ReadsTagBodiesAndArgumentLists) {
  struct BodyRow {
    std::string body;
    std::string name;
    std::string argument;
  };
  // The argument runs from the first opening parenthesis to the last closing one, so "a(b)c)"
  // gives "b)c". Without a closing one after the opening, the whole body stays the name, as in
  // "title(". An argument of 1024 characters is kept, and one of 1025 comes back empty instead of
  // being cut short.
  const BodyRow bodies[] = {
      {"title", "title", ""},
      {" TITLE (  parent)", "title", "parent"},
      {"\"Title\"", "title", ""},
      {"'title'(x)", "title", "x"},
      {"\"'url'\"(next)", "url", "next"},
      {"a(b)c)", "a", "b)c"},
      {"x)(y", "x)", ""},
      {"title(", "title(", ""},
      {"comment(" + std::string(1025, 'y') + ")", "comment", ""},
      {"comment(" + std::string(1024, 'y') + ")", "comment", std::string(1024, 'y')},
  };
  for (const BodyRow& row : bodies) {
    const TagBody body = read_tag_body(row.body);
    EXPECT_EQ(body.name, row.name) << row.body;
    EXPECT_EQ(body.argument, row.argument) << row.body;
  }

  struct ArgumentRow {
    std::string text;
    std::vector<std::string> arguments;
  };
  // Blanks before an argument are dropped and blanks after it are kept: "  a , b" gives "a " and
  // "b". A closing quote turns into one blank, so 'q'rest becomes "q rest", and a comma inside
  // quotes does not split. An empty text has no arguments, but ",x," has three, two of them empty.
  const ArgumentRow lists[] = {
      {"", {}},
      {"a,b", {"a", "b"}},
      {"  a , b", {"a ", "b"}},
      {"\"x,y\", z", {"x,y ", "z"}},
      {"'q'rest,z", {"q rest", "z"}},
      {"\"open, to the end", {"open, to the end"}},
      {",x,", {"", "x", ""}},
      {"'<OL>', \"<LI>\"", {"<OL> ", "<LI> "}},
  };
  for (const ArgumentRow& row : lists) {
    EXPECT_EQ(split_arguments(row.text), row.arguments) << row.text;
  }
}

TEST_F(TemplateTest, KeywordsWriteThePartsOfThePageSpace) {
  struct Row {
    const char* name;
    std::string text;
    int16_t space;
    std::string page;
  };
  // The list as written without arguments, down to its empty lines and the blank before the > of
  // the anchor, since pages are compared byte for byte.
  const std::string alpha_children =
      "\n<UL>\n"
      "\n\n     <LI><A HREF=\"/P2.htm\" >Alpha One</A></LI>\n"
      "\n\n     <LI><A HREF=\"/P3.htm\" >Alpha Two</A></LI>\n"
      "\n</UL>\n";
  // Relative names follow the order Alpha, Alpha One, Alpha Two, Deep, Beta, so the next of Deep
  // is Beta although they share no container. A name that leads to the top space or to nothing
  // writes nothing. Deep is the first child of the second child of Alpha, hence 1.2.1, and on the
  // third level it needs two steps up, "../../". In the <OL> row the first and last arguments
  // replace the list tags, each followed by the blank that its closing quote leaves.
  const Row rows[] = {
      {"title", "<h1>^title^</h1>", kAlpha, "<h1>Alpha</h1>"},
      {"title of parent, any case", "^TITLE(Parent)^", kAlphaOne, "Alpha"},
      {"an unknown relative name writes nothing", "[^title(uncle)^]", kAlphaOne, "[]"},
      {"the top space counts as none", "[^title(parent)^]", kAlpha, "[]"},
      {"title of the next in containment order", "^title(next)^,^title(next)^", kDeep, "Beta,Beta"},
      {"the last space has no next", "[^title(next)^]", kBeta, "[]"},
      {"next goes into the first contained space", "^title(next)^", kAlpha, "Alpha One"},
      {"previous is the space before in that order", "^title(previous)^", kBeta, "Deep"},
      {"previous of a first space is the top space", "[^title(previous)^]", kAlpha, "[]"},
      {"siblings and the first child",
       "^title(nextsibling)^ ^title(prevsibling)^ ^title(previoussibling)^ ^title(child)^", kAlphaTwo,
       " Alpha One Alpha One Deep"},
      {"cover", "^title(cover)^", kDeep, "Alpha"},
      {"doctitle is not converted", "^doctitle^", kAlpha, "Book & Co"},
      {"text", "<div>^text^</div>", kAlpha, "<div>[text of Alpha]</div>"},
      {"no text writes nothing", "<div>^text^</div>", kBeta, "<div></div>"},
      {"root on the first level", "[^root^]", kAlpha, "[]"},
      {"root two levels further down", "^root^", kDeep, "../../"},
      {"two circumflexes", "a^^b", kAlpha, "a^b"},
      {"unknown tags are copied", "^titel^ ^title", kAlpha, "^titel^ ^title"},
      {"version", "^version^|^version(major)^|^version(minor)^", kAlpha, "Quillmarch 2.0.0 |2|0"},
      {"comment", "a^comment(anything at all)^b", kAlpha, "ab"},
      {"url keywords", "^url^ ^url(parent)^ ^parenturl^ ^childurl^ ^nextsiblingurl^ ^prevsiblingurl^", kAlphaTwo,
       "/P3.htm /P1.htm /P1.htm /P4.htm  /P2.htm"},
      {"no parent url on the first level", "[^parenturl^][^url(parent)^][^previousurl^]", kAlpha, "[][][]"},
      {"next and previous urls", "^nexturl^ ^previousurl^ ^coverurl^", kAlphaOne, "/P3.htm /P1.htm /P1.htm"},
      {"no next url after the last space", "[^nexturl^]", kBeta, "[]"},
      {"path, file and host", "^path^ ^file^ [^host^]", kDeep, "/P4.htm P4.htm []"},
      {"dates", "^created^ / ^lastmodified^ / ^today^", kAlphaOne, "1 Jan 2000 / 1 Jan 2000 / 11 Jan 2000"},
      {"creator", "^creator^", kAlphaOne, "ANNE"},
      {"no creator for the top space", "[^creator^]", 0, "[]"},
      {"section number", "^sectionnumber^ ^sectionnumber^", kDeep, "1.2.1 1.2.1"},
      {"section number on the first level", "^sectionnumber^", kBeta, "2"},
      {"no section number for the top space", "[^sectionnumber^]", 0, "[]"},
      {"child links", "^childlinks^", kAlpha, alpha_children},
      {"child links with empty parentheses", "^childlinks()^", kAlpha, alpha_children},
      {"no children: nothing, not even the header", "[^childlinks^]", kBeta, "[]"},
      {"list markup from the arguments, empty ones kept", "^childlinks(\"<OL>\", , , \"</OL>\")^", kAlpha,
       "<OL> \n\n     <LI><A HREF=\"/P2.htm\" >Alpha One</A></LI>\n"
       "\n\n     <LI><A HREF=\"/P3.htm\" >Alpha Two</A></LI>\n</OL> "},
      {"basic links leave out the text link", "^basiclinks^", kAlpha,
       "\n<UL>\n\n\n     <LI><A HREF=\"/P5.htm\" >Beta</A></LI>\n"
       "\n\n     <LI><A HREF=\"/P2.htm\" >Alpha One</A></LI>\n\n</UL>\n"},
      {"no basic links", "[^basiclinks^]", kBeta, "[]"},
      {"ancestors, outermost first", "^ancestors^", kDeep,
       "\n\n<A HREF=\"/P1.htm\" >Alpha</A>:\n<A HREF=\"/P3.htm\" >Alpha Two</A>:\n"},
      {"no ancestors on the first level", "[^ancestors^]", kAlpha, "[]"},
      {"conditions write nothing", "[^equal(a,a)^^exists^^not(text)^^days(today, 1)^]", kAlpha, "[]"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(page(row.text, row.space), row.page) << row.name;
  }
}

TEST_F(TemplateTest, TitlesGetEntitiesAndListTitlesStayAsStored) {
  // The title is given with byte E9 and stored as Mac Roman 8E. The title keyword turns that into
  // &eacute; and & into &amp; but leaves < and > alone, while the lists write the stored bytes
  // without conversion.
  ASSERT_TRUE(rename_space(document, kBeta, "Caf\xE9 & <Bar>"));
  EXPECT_EQ(page("^title^", kBeta), "Caf&eacute; &amp; <Bar>");
  EXPECT_EQ(page("^title(nextsibling)^", kAlpha), "Caf&eacute; &amp; <Bar>");
  EXPECT_EQ(page("^basiclinks^", kAlpha),
            "\n<UL>\n\n\n     <LI><A HREF=\"/P5.htm\" >Caf\x8E & <Bar></A></LI>\n"
            "\n\n     <LI><A HREF=\"/P2.htm\" >Alpha One</A></LI>\n\n</UL>\n");
}

TEST_F(TemplateTest, ListsFollowTheOptions) {
  // Alpha has both basic links and children, so the empty result comes from the options alone.
  // They switch off the lists and also the conditions that ask for them, so a template does not
  // print a heading over a list that is left out.
  options.basic_links = 0;
  options.outline_links = 0;
  EXPECT_EQ(page("[^basiclinks^^childlinks^^if(basiclinks)^b^endif^^if(childlinks)^c^endif^]", kAlpha), "[]");
  options.basic_links = 1;
  options.outline_links = 1;
  EXPECT_EQ(page("[^if(basiclinks)^b^endif^^if(childlinks)^c^endif^]", kAlpha), "[bc]");
}

TEST_F(TemplateTest, ConditionsTakeTheValueOfTheirKeyword) {
  // Alpha One is three days old. Alpha Two is one second past seven days, 604,801 seconds against
  // 604,800, so it fails a limit of 7 and passes one of 8.
  set_modified(kAlphaOne, services.clock - 3 * 86400);
  set_modified(kAlphaTwo, services.clock - 7 * 86400 - 1);
  struct Row {
    const char* condition;
    int16_t space;
    bool holds;
  };
  // A text keyword holds when it would write something, so title(parent) fails on Alpha and
  // comment fails everywhere. The root keyword goes the other way: it holds on Alpha, where it
  // writes nothing, and fails one level down. Comparisons ignore case and need both operands. The
  // second operand is taken as plain text, which is why beginswith(al, title) and the comparison
  // with lastmodified in second place fail. Limits in days are strict: today is 0 days old, which
  // is not under 0.
  const Row rows[] = {
      {"exists(parent)", kAlphaOne, true},
      {"exists(parent)", kAlpha, false},  // the top space counts as none
      {"exists(nosuch)", kAlpha, false},
      {"EXISTS(Parent)", kAlphaOne, true},
      {"not(exists(parent))", kAlpha, true},
      {"not(not(exists(parent)))", kAlpha, false},
      {"^exists(parent)^", kAlphaOne, true},
      {"\"exists(parent)\"", kAlphaOne, true},
      {"text", kAlpha, true},
      {"text", kBeta, false},
      {"title", kAlpha, true},
      {"title(parent)", kAlpha, false},
      {"doctitle", kBeta, true},
      {"root", kAlpha, true},
      {"root", kAlphaOne, false},
      {"ancestors", kAlphaOne, true},  // its container is not the top space
      {"ancestors", kAlpha, false},
      {"basiclinks", kAlpha, true},
      {"basiclinks", kAlphaOne, false},
      {"childlinks", kAlphaTwo, true},
      {"childlinks", kDeep, false},
      {"url(parent)", kAlphaOne, true},
      {"url(parent)", kAlpha, false},
      {"parenturl", kAlpha, false},
      {"nexturl", kBeta, false},
      {"previousurl", kAlphaOne, true},
      {"sectionnumber", kAlpha, true},
      {"sectionnumber", 0, false},
      {"creator", kAlpha, true},
      {"comment(x)", kAlpha, false},
      {"version", kAlpha, true},
      {"nosuch", kAlpha, false},
      {"if(text)", kAlpha, false},
      {"equal(title, \"ALPHA\")", kAlpha, true},
      {"equal(title, Alph)", kAlpha, false},
      {"equal( 'a b' , a b )", kAlpha, true},
      {"equal(title)", kAlpha, false},
      {"equal()", kAlpha, false},
      {"contains(title, LPH)", kAlpha, true},
      {"contains(title, x)", kAlpha, false},
      {"beginswith(title, al)", kAlpha, true},
      {"beginswith(al, title)", kAlpha, false},
      {"endswith(title, \"HA\")", kAlpha, true},
      {"endswith(title, alphas)", kAlpha, false},
      {"equal(lastmodified, 3029529600)", kAlpha, true},  // stored at the generator's clock
      {"equal(\"3029529600\", lastmodified)", kBeta, false},
      {"days(lastmodified, 7)", kAlphaOne, true},
      {"days(lastmodified, 7)", kAlphaTwo, false},
      {"days(lastmodified, 8)", kAlphaTwo, true},
      {"days(today, 0)", kAlpha, false},
      {"days(today, 1)", kAlpha, true},
      {"days(lastmodified)", kAlphaOne, false},
  };
  for (const Row& row : rows) {
    // Showing T or F tests the else as well: a branch that was not skipped would give "TF".
    EXPECT_EQ(page(std::string("^if(") + row.condition + ")^T^else^F^endif^", row.space), row.holds ? "T" : "F")
        << row.condition << " on space " << row.space;
  }
}

TEST_F(TemplateTest, NestedSectionsGiveTheBranchesTheirConditionsSelect) {
  // A comment writes nothing and so counts as false; the document has a title, so doctitle is
  // true.
  const char* const truth[] = {"comment", "doctitle"};  // false, true
  for (int c1 = 0; c1 < 2; ++c1) {
    for (int c2 = 0; c2 < 2; ++c2) {
      for (int c3 = 0; c3 < 2; ++c3) {
        // Both branches of the outer section hold a complete inner one, so whichever is passed
        // over contains an else and an endif that must not end the skip. With c1 false and c3 true
        // the page is "efh.", and with c1 true and c2 false it is "acd.".
        const std::string text = std::string("^if(") + truth[c1] + ")^a^if(" + truth[c2] + ")^b^else^c^endif^d" +
                                 "^else^e^if(" + truth[c3] + ")^f^else^g^endif^h^endif^.";
        const std::string expected =
            c1 ? std::string("a") + (c2 ? "b" : "c") + "d." : std::string("e") + (c3 ? "f" : "g") + "h.";
        EXPECT_EQ(page(text, kAlpha), expected) << text;
      }
    }
  }
  struct Row {
    const char* name;
    const char* text;
    const char* page;
  };
  // An else that is reached while text is being shown means the branch before it was taken, so
  // everything up to the matching endif is skipped; that explains "xz" for an else without an if.
  // A stray endif has nothing to close and is passed by.
  const Row rows[] = {
      {"if without else, false", "a^if(comment)^b^endif^c", "ac"},
      {"if without else, true", "a^if(text)^b^endif^c", "abc"},
      {"an inner section is passed over whole", "^if(comment)^a^if(text)^b^else^c^endif^d^else^e^endif^", "e"},
      {"an endif with no open section is ignored", "x^endif^y", "xy"},
      {"an else with no open section skips to the next endif", "x^else^y^endif^z", "xz"},
      {"an unclosed false section hides the rest", "x^if(comment)^abc", "x"},
      {"an unclosed true section shows the rest", "x^if(text)^abc", "xabc"},
      {"only the section's own else ends the skip", "^if(comment)^^if(text)^a^else^b^endif^c^else^d^endif^e", "de"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(page(row.text, kAlpha), row.page) << row.name;
  }
  // Sections nested deeper than any template is written are still one pass each.
  std::string opened;
  std::string closed;
  for (int i = 0; i < 50000; ++i) {
    opened += "^if(text)^";
    closed += "^endif^";
  }
  // Here all 50,000 conditions hold and the sections are really entered. In the next check the
  // outer one fails, so the same sections have to be counted while skipping to find the right
  // else. One nested call for each section could exhaust the stack.
  EXPECT_EQ(page(opened + "x" + closed, kAlpha), "x");
  EXPECT_EQ(page("^if(comment)^" + opened + "x" + closed + "^else^y^endif^", kAlpha), "y");
}

TEST_F(TemplateTest, AFailedWriteEndsThePage) {
  TemplateProcessor processor(document, options, site);
  const Template text("<p>^title^</p>^text^<hr>");
  // Writes: "<p>", the title, "</p>", the text, "<hr>". Only a failed text is reported here.
  for (int fail_from = 1; fail_from <= 5; ++fail_from) {
    // Cleared in each round, so that the dump shows just the alerts of this run.
    services.alerts.clear();
    FailingWriter out(fail_from);
    EXPECT_FALSE(processor.process(text, kAlpha, out)) << fail_from;
    // The fourth write is the one made through write_text. The other four failures also make
    // process return false, but they raise no alert.
    EXPECT_EQ(services.alert_dump(), fail_from == 4 ? "Advice: HTML: File system error\n" : "") << fail_from;
  }
  services.alerts.clear();
  // Five writes never reach the 99th, so this run shows that the same template succeeds when
  // nothing fails.
  FailingWriter enough(99);
  EXPECT_TRUE(processor.process(text, kAlpha, enough));
  EXPECT_EQ(enough.text, "<p>Alpha</p>[text of Alpha]<hr>");

  // Now the writer works and the site refuses the text. The result is the same alert, and the
  // closing <hr> is missing because the page ends at that point.
  site.text_written = false;
  StringPageWriter out;
  EXPECT_FALSE(processor.process(text, kAlpha, out));
  EXPECT_EQ(out.text, "<p>Alpha</p>");
  EXPECT_EQ(services.alert_dump(), "Advice: HTML: File system error\n");
}

TEST(ContainmentOrder, WalksADamagedTreeOnceAndEnds) {
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  document.make_new();
  const int16_t a = make_space(document, "A", {PlaceKind::LastChild, 0});
  const int16_t b = make_space(document, "B", {PlaceKind::LastChild, a});
  const int16_t c = make_space(document, "C", {PlaceKind::LastChild, 0});
  // B's sibling list runs back into A: a loop in the child lists.
  TreeNode node = document.spaces.node_at(b);
  // From A the walk goes down to B, and B's sibling leads to A again. A walk that did not remember
  // the spaces it has visited would never reach C.
  node.next_sibling = a;
  document.spaces.set_node(b, node);

  const ContainmentOrder order(document.spaces);
  EXPECT_EQ(order.next(0), a);
  EXPECT_EQ(order.next(a), b);
  EXPECT_EQ(order.next(b), c);
  // After the last space the order comes round to 0, the top space, which templates treat as none;
  // that is how the last space has no next. Before the top space there is nothing, shown as -1.
  EXPECT_EQ(order.next(c), 0);
  EXPECT_EQ(order.previous(a), 0);
  EXPECT_EQ(order.previous(0), -1);
  EXPECT_EQ(order.section_number(b, 255), "1.1");
  EXPECT_EQ(order.section_number(c, 255), "2");
  // "1.1" has three characters and the limit is 2. A number that does not fit is left out whole,
  // because a cut one would name another section.
  EXPECT_EQ(order.section_number(b, 2), "");  // longer than the buffer
  EXPECT_EQ(order.depth(b), 2);
}

}  // namespace
}  // namespace qm

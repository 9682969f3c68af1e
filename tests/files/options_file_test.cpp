/*
 * Checks how settings text is turned into document options, preferences and export records, and
 * how those records are written back as text. The tests keep the records together in a Settings
 * bundle, hand its parts to the readers, and compare the result with an expected bundle or with
 * exact text. The whole-text readers reset part of the state before applying lines, so what a
 * bundle holds beforehand matters. Preferences also feed the starting values of a document's
 * options, which is why preferences are read first where both are involved. Single lines come
 * first, then whole texts and writers, and last real files on disk.
 */
#include "files/options_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace qm {
namespace {

using namespace std::string_literals;

// Everything a settings file can change, readable in a failure message: the two files'
// texts plus what neither writes.
std::string dump(const DocumentOptions& options, const Preferences& preferences, const ExportOptions& html) {
  // Builds on the two file writers, so a mismatch shows up as readable key lines. The fields added
  // below have no line in either file and would otherwise go unnoticed.
  std::string out = options_file_text(options, html) + preferences_file_text(preferences);
  out += "meter " + std::to_string(options.texture_meter) + " expand " + std::to_string(options.expand_windows);
  if (options.text_background) {
    const Colour& c = *options.text_background;
    out += " text background " + std::to_string(c.r) + ' ' + std::to_string(c.g) + ' ' + std::to_string(c.b);
  }
  // One mark for each font in table order: S for a family from the system, U for another. The FONT
  // lines carry only number and name, so two tables could look alike without it.
  for (const FontEntry& font : options.fonts.entries()) out += font.from_system ? " S" : " U";
  return out;
}

// All the state the readers can touch, one instance per case. The two export records start from
// different defaults, so a mix-up between them would show.
struct Settings {
  DocumentOptions options;
  Preferences preferences;
  ExportOptions html = ExportOptions::html_defaults();
  ExportOptions text_export = ExportOptions::text_defaults();

  // The qualification is needed: inside the struct the member's name hides the free function. The
  // text export record is not part of the dump and has to be compared separately.
  std::string dump() const { return qm::dump(options, preferences, html); }
};

// A state away from the defaults where a line could otherwise change nothing visible.
Settings line_base() {
  // Each value makes some row visible. A title size of 24 lets "TITLE_FONT none" show its 0, views
  // off lets "VIEWS yes" show, and WipeLeft lets an unknown effect show that it resets to None.
  // "old.bmp" and Centre prove that "WALLPAPER no" and "TEXT_JUSTIFY X" leave the old value alone.
  Settings s;
  s.options.title_font_size = 24;
  s.options.wallpaper = "old.bmp";
  s.options.text_justify = Justification::Centre;
  s.options.views = false;
  s.options.effect = TransitionEffect::WipeLeft;
  return s;
}

// Every row runs one line against a fresh base and applies the row's change to a second base.
// Equality of the two proves both that the named setting changed and that nothing else did, so a
// new row needs only its own effect.
TEST(OptionsLine, EachLineChangesExactlyWhatItNames) {
  struct Row {
    std::string line;
    // Tells which group the key belongs to, not whether its value was accepted: "VIEWS yess"
    // changes nothing and still counts as a document option. Blank and comment-only lines are
    // Skipped, and a key that is not known is Unknown.
    SettingsLine kind;
    std::function<void(Settings&)> change;  // applied to the base: the expected state
  };
  // Longer than the 128 characters an about address keeps, so its row expects the first 128.
  const std::string long_address(200, 'a');
  // Keys ignore case, tabs and spaces both separate, and a semicolon starts a comment. Numbers are
  // read leniently: "big" gives 0, "2 points" gives 2, and huge values stop at the 16-bit limits
  // 32767 and -32768. Colour parts are held within 0 to 255, so 300,-5,x becomes 255, 0, 0, but a
  // colour with only two parts is ignored. A title keeps inner double spaces, turns a tab into a
  // space and ends at a zero byte. Over-long text is cut, as "shtml12345" to "shtml123".
  const Row rows[] = {
      {"text_font 14 Courier New", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.text_font_size = 14; s.options.text_font_face = "Courier New"; }},
      {"TEXT_FONT\t9\tArial Narrow  ", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.text_font_size = 9; s.options.text_font_face = "Arial Narrow"; }},
      {"TEXT_FONT 10", SettingsLine::DocumentOption, [](Settings& s) { s.options.text_font_size = 10; }},
      {"TEXT_FONT big Arial", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.text_font_size = 0; s.options.text_font_face = "Arial"; }},
      {"TITLE_FONT none", SettingsLine::DocumentOption, [](Settings& s) { s.options.title_font_size = 0; }},
      {"TITLE_FONT NONE Gill Sans", SettingsLine::DocumentOption, [](Settings& s) { s.options.title_font_size = 0; }},
      {"TITLE_FONT 18 Gill Sans", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.title_font_size = 18; s.options.title_font_face = "Gill Sans"; }},
      {"LABEL_FONT -8 Tahoma", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.label_font_height = -8; s.options.label_font_face = "Tahoma"; }},
      {"WALLPAPER no", SettingsLine::DocumentOption, [](Settings&) {}},
      {"WALLPAPER /pics/my paper.bmp", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.wallpaper = "/pics/my paper.bmp"; }},
      {"GRAPHICS /home/ann/My Pictures", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.graphics = "/home/ann/My Pictures"; }},
      {"TEXT_JUSTIFY right", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.text_justify = Justification::Right; }},
      {"TEXT_JUSTIFY R", SettingsLine::DocumentOption, [](Settings& s) { s.options.text_justify = Justification::Right; }},
      {"TEXT_JUSTIFY l", SettingsLine::DocumentOption, [](Settings& s) { s.options.text_justify = Justification::Left; }},
      {"TEXT_JUSTIFY X", SettingsLine::DocumentOption, [](Settings&) {}},
      {"TITLE_JUSTIFY Right", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.title_justify = Justification::Right; }},
      {"VIEWS yes;comment", SettingsLine::DocumentOption, [](Settings& s) { s.options.views = true; }},
      {"VIEWS Yes,and more", SettingsLine::DocumentOption, [](Settings& s) { s.options.views = true; }},
      {"VIEWS yess", SettingsLine::DocumentOption, [](Settings&) {}},
      {"VIEWS", SettingsLine::DocumentOption, [](Settings&) {}},
      {"TEXT_GUARDS NO", SettingsLine::DocumentOption, [](Settings& s) { s.options.text_guards = false; }},
      {"EFFECT Dissolve", SettingsLine::DocumentOption, [](Settings& s) { s.options.effect = TransitionEffect::Dissolve; }},
      {"EFFECT sparkle", SettingsLine::DocumentOption, [](Settings& s) { s.options.effect = TransitionEffect::None; }},
      {"METER texture", SettingsLine::DocumentOption, [](Settings& s) { s.options.texture_meter = true; }},
      {"EXPAND_WINDOWS yes", SettingsLine::DocumentOption, [](Settings& s) { s.options.expand_windows = true; }},
      {"ENLARGE 2 points", SettingsLine::DocumentOption, [](Settings& s) { s.options.enlarge = 2; }},
      {"ENLARGE 99999999999999999999999", SettingsLine::DocumentOption, [](Settings& s) { s.options.enlarge = 32767; }},
      {"ENLARGE -99999999999999999999999", SettingsLine::DocumentOption, [](Settings& s) { s.options.enlarge = -32768; }},
      {"TITLE   The  Long Night  ; a note", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.title = "The  Long Night"; }},
      {"TITLE", SettingsLine::DocumentOption, [](Settings&) {}},
      {"TITLE ab\0cd"s, SettingsLine::DocumentOption, [](Settings& s) { s.options.title = "ab"; }},
      {"  title\tA\tB\r\n", SettingsLine::DocumentOption, [](Settings& s) { s.options.title = "A B"; }},
      {"ABOUT_ADDRESS " + long_address, SettingsLine::DocumentOption,
       [](Settings& s) { s.options.about_address = std::string(128, 'a'); }},
      {"YES go", SettingsLine::DocumentOption, [](Settings& s) { s.options.yes_text = "go"; }},
      {"BODY_COLOR 1 2 3", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.colours[ColourRole::Body] = {1, 2, 3}; }},
      {"LINK_COLOR 300,-5,x", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.colours[ColourRole::Link] = {255, 0, 0}; }},
      {"BODY_COLOR 1 2", SettingsLine::DocumentOption, [](Settings&) {}},
      {"TEXT_BACKGROUND_COLOR 255 255 224", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.text_background = Colour{255, 255, 224}; }},
      {"BITMAP pic.bmp Chapter 1", SettingsLine::DocumentOption,
       [](Settings& s) { s.options.pictures.add("pic.bmp", "Chapter 1"); }},
      {"BITMAP lonely.bmp", SettingsLine::DocumentOption, [](Settings&) {}},
      {"FONT 7 Gill Sans", SettingsLine::DocumentOption, [](Settings& s) { s.options.fonts.add(7, "Gill Sans", false); }},
      {"FONT 7", SettingsLine::DocumentOption, [](Settings&) {}},
      {"HTML_PARAGRAPHS no", SettingsLine::DocumentOption, [](Settings& s) { s.html.paragraphs = 1; }},
      {"HTML_TITLES yes", SettingsLine::DocumentOption, [](Settings& s) { s.html.export_titles = 1; }},
      {"HTML_BASICLINKS no", SettingsLine::DocumentOption, [](Settings& s) { s.html.basic_links = 0; }},
      {"HTML_EXT shtml12345", SettingsLine::DocumentOption, [](Settings& s) { s.html.page_extension = "shtml123"; }},
      {"HTML_URL http://example.org/book", SettingsLine::DocumentOption,
       [](Settings& s) { s.html.url = "http://example.org/book"; }},
      {"HTML_IMG_FORMAT 2", SettingsLine::DocumentOption, [](Settings& s) { s.html.image_format = 2; }},
      {"KEEP_OPEN NO", SettingsLine::Preference, [](Settings& s) { s.preferences.keep_open = false; }},
      {"animation No", SettingsLine::Preference, [](Settings& s) { s.preferences.animation = false; }},
      {"CREATOR Anna Maria", SettingsLine::Preference, [](Settings& s) { s.preferences.set_creator("Anna Ma"); }},
      {"HTML_COLOURS yes", SettingsLine::Unknown, [](Settings&) {}},
      {"ZEBRA 1 2 3", SettingsLine::Unknown, [](Settings&) {}},
      {"   ; only a comment", SettingsLine::Skipped, [](Settings&) {}},
      {"", SettingsLine::Skipped, [](Settings&) {}},
  };
  for (const Row& row : rows) {
    // Both sides start anew for each row, so no row depends on what an earlier one left behind.
    Settings actual = line_base();
    Settings expected = line_base();
    row.change(expected);
    EXPECT_EQ(apply_settings_line(row.line, actual.options, actual.preferences, actual.html), row.kind) << row.line;
    // Compared twice on purpose: the dump gives a readable failure, while the comparison after it
    // looks at the records directly and does not depend on how the writers format them.
    EXPECT_EQ(actual.dump(), expected.dump()) << row.line;
    EXPECT_TRUE(actual.options == expected.options && actual.preferences == expected.preferences &&
                actual.html == expected.html)
        << row.line;
  }
}

TEST(OptionsLine, ALineEndsAfter511Characters) {
  // The characters past 511 are not read as a line of their own.
  Settings s;
  // "TITLE " is 6 characters and the x's are 505, together exactly 511. KEEP_OPEN therefore starts
  // at character 512 and is dropped up to the newline, while VIEWS, on the next line, is read
  // normally.
  std::string text = "TITLE " + std::string(505, 'x') + "KEEP_OPEN no\nVIEWS no\n";
  apply_settings_text(text, s.options, s.preferences, s.html);
  EXPECT_EQ(s.options.title, std::string(505, 'x'));
  EXPECT_TRUE(s.preferences.keep_open);
  EXPECT_FALSE(s.options.views);
}

TEST(OptionsLine, AnyBytesAreSafe) {
  // The fixed seed produces the same inputs on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::vector<std::string> inputs = {
      std::string(5000, ';'), std::string(5000, ' '), std::string(3000, '\0'), "FONT", "BITMAP",
      "TEXT_FONT -", "FONT 99999999999999999999999999999999 X", "BODY_COLOR 99999999999999999999 -1 +",
      "TITLE_FONT", "\n\n\r\r,,,,", "TEXT_JUSTIFY ,",
  };
  for (int i = 0; i < 300; ++i) {
    // Lengths run from 0 to 1199, so inputs can be empty or hold lines past the 511-character
    // limit.
    std::string bytes(random() % 1200, '\0');
    // About a quarter of the bytes are drawn from newline, tab, space, semicolon and comma, which
    // breaks the noise into many lines and fields. The rest can take any value, zero included. The
    // modulus 5 must match the number of characters in the literal.
    for (char& c : bytes) c = static_cast<char>(random() % 4 == 0 ? "\n\t ;,"[random() % 5] : random() % 256);
    // Behind "FONT " the noise reaches the font line's parser; without it the first word is almost
    // always an unknown key. That gives 600 inputs besides the 11 listed above.
    inputs.push_back("FONT " + bytes);
    inputs.push_back(bytes);
  }
  for (const std::string& input : inputs) {
    Settings s;
    // The preferences reader runs on the same bundle afterwards, so it also meets the state that
    // arbitrary options text left.
    read_options_text("t", input, s.options, s.preferences, s.html, {"Arial"});
    read_preferences_text(input, s.options, s.preferences, s.html, s.text_export);
    // However many FONT or BITMAP lines the input holds, the tables must stay within their fixed
    // capacity.
    EXPECT_LE(s.options.fonts.size(), FontTable::kMaxEntries);
    EXPECT_LE(s.options.pictures.size(), PictureFileTable::kMaxEntries);
  }
}

// Settings away from every default, for the writer and the round trip.
Settings varied_settings() {
  Settings s;
  DocumentOptions& o = s.options;
  o.title = "Night Walk";
  o.wallpaper = "paper.bmp";
  o.effect = TransitionEffect::SlideBottom;
  o.graphics = "/home/ann/My Pictures";
  o.text_font_size = 14;
  o.text_font_face = "Courier New";
  o.title_font_size = 24;
  o.title_font_face = "Gill Sans";
  o.label_font_height = 36;
  o.label_font_face = "Tahoma";
  o.enlarge = -2;
  o.text_justify = Justification::Right;
  o.title_justify = Justification::Left;
  o.text_guards = false;
  o.views = false;
  o.browse_paths = true;
  o.show_status = false;
  o.show_textbar = false;
  o.typing = true;
  o.compass = true;
  o.use_text_link_styles = true;
  o.text_link_underline = true;
  o.text_link_bold = true;
  o.text_link_use_color = true;
  o.about_address = "ann@example.org";
  o.yes_text = "ja";
  o.no_text = "nein";
  o.pictures.add("OPEN", "Chapter 1");
  o.pictures.add("WOODS", "The Woods");
  o.fonts.add(3, "Garamond", false);
  // Marked as coming from the system, which the file does not record. The round trip therefore
  // expects this entry back with the flag cleared.
  o.fonts.add(4097, "Arial", true);
  o.colours[ColourRole::Body] = {10, 20, 30};
  o.colours[ColourRole::TextLinkText] = {0, 0, 255};
  s.html.url = "http://example.org/walk";
  s.html.template_path = "/usr/share/quillmarch/page.htm";
  s.html.page_extension = "html";
  s.html.image_extension = "jpg";
  s.html.image_format = 2;
  // This field runs opposite to its key: 1 is written as "HTML_PARAGRAPHS NO", and reading "no"
  // gives 1. The other HTML switches set here write 0 as NO and 1 as YES.
  s.html.paragraphs = 1;
  s.html.special_chars = 0;
  s.html.headings = 0;
  s.html.outline_links = 0;
  s.html.basic_links = 0;
  s.html.text_links = 0;
  s.html.export_titles = 1;
  return s;
}

// Compares the whole text, so key order, tabs, upper-case YES and NO, and the blank lines between
// groups are all fixed. Colours that varied_settings leaves alone appear with their default
// values, so changing a default colour changes this text too.
TEST(OptionsWriter, WritesTheLinesInTheirOrder) {
  Settings s = varied_settings();
  EXPECT_EQ(options_file_text(s.options, s.html),
            ";  Quillmarch for Windows Options for <Night Walk>\n"
            ";\n"
            "TITLE\tNight Walk\n"
            "WALLPAPER\tpaper.bmp\n"
            "EFFECT\tslide_bottom\n"
            "GRAPHICS\t/home/ann/My Pictures\n"
            "TEXT_FONT\t14\tCourier New\n"
            "TITLE_FONT\t24\tGill Sans\n"
            "LABEL_FONT\t36\tTahoma\n"
            "ENLARGE\t-2\n"
            "TEXT_JUSTIFY\tRight\n"
            "TITLE_JUSTIFY\tLeft\n"
            "TEXT_GUARDS\tNO\n"
            "VIEWS\tNO\n"
            "BROWSE_PATHS\tYES\n"
            "SHOW_STATUS\tNO\n"
            "SHOW_TEXTBAR\tNO\n"
            "TYPING\tYES\n"
            "COMPASS\tYES\n"
            "USE_TEXT_LINK_STYLES\tYES\n"
            "TEXT_LINK_UNDERLINE\tYES\n"
            "TEXT_LINK_BOLD\tYES\n"
            "TEXT_LINK_USE_COLOR\tYES\n"
            "ABOUT_ADDRESS\tann@example.org\n"
            "YES\tja\n"
            "NO\tnein\n"
            "BITMAP\tOPEN\tChapter 1\n"
            "BITMAP\tWOODS\tThe Woods\n"
            "\n"
            "FONT\t3\tGaramond\n"
            "FONT\t4097\tArial\n"
            "\n"
            "TITLE_COLOR\t196 98 0\n"
            "SELECTED_TITLE_COLOR\t255 128 0\n"
            "SHADOW_COLOR\t96 96 96\n"
            "BACKGROUND_COLOR\t128 128 128\n"
            "TEXT_LINK_COLOR\t255 0 128\n"
            "TEXT_LINK_TEXT_COLOR\t0 0 255\n"
            "LINK_COLOR\t196 64 64\n"
            "GUARD_LINK_COLOR\t228 114 0\n"
            "BODY_COLOR\t10 20 30\n"
            "\n"
            "HTML_TEMPLATE\t/usr/share/quillmarch/page.htm\n"
            "HTML_URL\thttp://example.org/walk\n"
            "HTML_EXT\thtml\n"
            "HTML_IMG_EXT\tjpg\n"
            "HTML_IMG_FORMAT\t2\n"
            "HTML_SPECIAL_CHARS\tNO\n"
            "HTML_HEADINGS\tNO\n"
            "HTML_OUTLINELINKS\tNO\n"
            "HTML_BASICLINKS\tNO\n"
            "HTML_TEXTLINKS\tNO\n"
            "HTML_PARAGRAPHS\tNO\n"
            "HTML_TITLES\tYES\n");
}

TEST(OptionsWriter, NewDocumentWritesNoWallpaperAndSkipsEmptyKeptKeys) {
  Preferences preferences;
  // No installed families are passed in, so the font table is empty and no FONT lines come out.
  DocumentOptions options = DocumentOptions::defaults(preferences, {});
  options.title = "Untitled";
  std::string text = options_file_text(options, ExportOptions::html_defaults());
  // NO stands for having no wallpaper. Read back, it leaves the wallpaper as it was, which works
  // because reading a document starts from the defaults.
  EXPECT_NE(text.find("\nWALLPAPER\tNO\n"), std::string::npos);
  EXPECT_NE(text.find("\nTITLE_FONT\t0\tArial\nLABEL_FONT\t-6\tArial\n"), std::string::npos);
  // The first newline ends the key's line, the second is the blank line after the pictures, and
  // the third the blank line after the fonts. Both blank lines are written even when their groups
  // are empty.
  EXPECT_NE(text.find("TEXT_LINK_USE_COLOR\tNO\n\n\n"), std::string::npos);  // no kept keys, pictures or fonts
  // An empty URL still gets its line, unlike an empty about address, which is left out altogether.
  EXPECT_NE(text.find("\nHTML_TEMPLATE\tTemplate\\basic.htm\nHTML_URL\t\n"), std::string::npos);
  EXPECT_NE(text.find("\nHTML_PARAGRAPHS\tYES\nHTML_TITLES\tNO\n"), std::string::npos);
  EXPECT_EQ(text.find("ABOUT_ADDRESS"), std::string::npos);
}

TEST(OptionsReader, ReadWriteReadKeepsEverySetting) {
  // Both values are tried because the stored number and the written word are opposite, so a single
  // value could hide a missing inversion on one side.
  for (int16_t paragraphs : {0, 1}) {
    Settings written = varied_settings();
    written.html.paragraphs = paragraphs;
    std::string text = options_file_text(written.options, written.html);

    Settings read;
    // The name passed in serves as the title only when the text gives none; here the file's TITLE
    // line wins, and the dump comparison checks it.
    read_options_text("other name", text, read.options, read.preferences, read.html, {"Arial", "Symbol"});
    // "Arial" is named by the file already; only "Symbol" is added, after the file's entries.
    Settings expected = written;
    // Rebuilt by hand because reading changes the table: Arial loses its system flag, since it now
    // comes from the file, and Symbol is appended under 4098, a number the file's entries do not
    // use.
    expected.options.fonts.clear();
    expected.options.fonts.add(3, "Garamond", false);
    expected.options.fonts.add(4097, "Arial", false);
    expected.options.fonts.add(4098, "Symbol", true);
    EXPECT_EQ(read.dump(), expected.dump());
    EXPECT_EQ(read.html.paragraphs, paragraphs);

    // Saving and reading again writes the same file: the font table is not doubled by the
    // installed families (only the from-system flag is not kept by the file).
    Settings again;
    // The saved text now names Garamond, Arial and Symbol. Both installed families are found in
    // it, nothing is added, and the table stays at three entries.
    std::string saved = options_file_text(read.options, read.html);
    read_options_text("other name", saved, again.options, again.preferences, again.html, {"Arial", "Symbol"});
    EXPECT_EQ(options_file_text(again.options, again.html), saved);
    EXPECT_EQ(again.options.fonts.size(), 3u);
  }
}

TEST(OptionsReader, StartsFromTheDefaultsOfANewDocument) {
  Settings s;
  // These three show what a document takes from the preferences: the text bar setting and the body
  // colour are carried over, while the text link text colour is not and keeps the document's own
  // value.
  s.preferences.prefer_textbar = false;
  s.preferences.colours[ColourRole::Body] = {1, 1, 1};
  s.preferences.colours[ColourRole::TextLinkText] = {2, 2, 2};
  // Left from the document read before.
  s.options.views = false;
  s.options.pictures.add("OLD", "Old");
  s.options.fonts.add(5, "Old Face", false);
  s.options.text_background = Colour{1, 2, 3};
  s.options.text_link_bold = true;
  s.options.colours[ColourRole::TextLinkText] = {7, 7, 7};
  s.options.colours[ColourRole::Link] = {7, 7, 7};
  s.html.url = "http://kept";

  // The text names only a title and one colour, so every other value checked below comes from the
  // reset, the preferences or the earlier state.
  read_options_text("story", "TITLE The Story\nLINK_COLOR 5 5 5\n", s.options, s.preferences, s.html, {"Arial"});
  EXPECT_EQ(s.options.title, "The Story");
  EXPECT_TRUE(s.options.views);
  EXPECT_FALSE(s.options.show_textbar);
  EXPECT_EQ(s.options.pictures.size(), 0u);
  // With no FONT lines the old entry is gone, and the one installed family is numbered 4096 and
  // marked as coming from the system.
  EXPECT_EQ(s.options.fonts.entries(), (std::vector<FontEntry>{{4096, "Arial", true}}));
  EXPECT_EQ(s.options.text_background, std::nullopt);
  EXPECT_EQ(s.options.colours[ColourRole::Body], (Colour{1, 1, 1}));
  EXPECT_EQ(s.options.colours[ColourRole::Link], (Colour{5, 5, 5}));
  // As last set: not taken from the defaults or the preferences.
  EXPECT_TRUE(s.options.text_link_bold);
  EXPECT_EQ(s.options.colours[ColourRole::TextLinkText], (Colour{7, 7, 7}));
  // Reading options applies HTML lines to the export record but does not reset it first, so a
  // value without a line survives from before.
  EXPECT_EQ(s.html.url, "http://kept");

  // No text at all still resets the options. The title falls back to the given name, and the link
  // colour set by the previous read returns to its default.
  read_options_text("story", std::nullopt, s.options, s.preferences, s.html, {"Arial"});
  EXPECT_EQ(s.options.title, "story");
  EXPECT_EQ(s.options.colours[ColourRole::Link], ColourSet::defaults()[ColourRole::Link]);
}

TEST(PreferencesReader, FollowsItsStepsInOrder) {
  Settings s;
  // The reader does not reset the title size, and the HTML defaults are derived from it: with 24
  // in place, export_titles comes out as 1.
  s.options.title_font_size = 24;
  s.options.text_guards = true;
  s.options.colours[ColourRole::Shadow] = {1, 1, 1};
  s.preferences.keep_open = false;
  s.preferences.colours[ColourRole::Shadow] = {1, 1, 1};
  s.html.url = "http://old";
  s.html.headings = 0;
  s.text_export.indent = 1;

  // Each line reaches a different record: TEXT_GUARDS the document options, BODY_COLOR both colour
  // sets, HTML_URL the export record and animation the preferences. No line names keep_open, so
  // its return to true below shows the reset.
  read_preferences_text("TEXT_GUARDS NO\nBODY_COLOR 9 8 7\nHTML_URL http://site\nanimation NO\n", s.options,
                        s.preferences, s.html, s.text_export);
  // The export records are reset first, so that an HTML line in the file still counts.
  ExportOptions html = ExportOptions::html_defaults(24);
  html.url = "http://site";
  EXPECT_EQ(s.html, html);
  EXPECT_EQ(s.html.export_titles, 1);
  EXPECT_EQ(s.text_export, ExportOptions::text_defaults());
  EXPECT_FALSE(s.options.text_guards);
  EXPECT_TRUE(s.preferences.keep_open);
  EXPECT_FALSE(s.preferences.animation);
  // Both colour sets start from the defaults; the file's colour lines end in both.
  EXPECT_EQ(s.options.colours[ColourRole::Shadow], ColourSet::defaults()[ColourRole::Shadow]);
  EXPECT_EQ(s.preferences.colours[ColourRole::Body], (Colour{9, 8, 7}));
  EXPECT_EQ(s.preferences.colours, s.options.colours);

  // A document whose options file has no BODY_COLOR line takes the preference colour.
  read_options_text("doc", "BACKGROUND_COLOR 0 0 0\n", s.options, s.preferences, s.html, {});
  EXPECT_EQ(s.options.colours[ColourRole::Body], (Colour{9, 8, 7}));
  EXPECT_TRUE(s.options.text_guards);

  // Without text the preferences end up fully at their defaults, so the body colour and the
  // animation setting read earlier are gone as well.
  read_preferences_text(std::nullopt, s.options, s.preferences, s.html, s.text_export);
  EXPECT_EQ(s.preferences, Preferences{});
}

TEST(PreferencesWriter, WritesFlagsInLowerCaseAndReadsThemBack) {
  Preferences preferences;
  preferences.keep_open = false;
  preferences.prefer_textbar = false;
  // The creator keeps 7 characters, the space included, so "Anna Maria" is written and read back
  // as "Anna Ma".
  preferences.set_creator("Anna Maria");
  preferences.colours[ColourRole::Body] = {1, 2, 3};
  std::string text = preferences_file_text(preferences);
  // Flags and creator are separated from their keys by a space, colours by a tab. The readers
  // accept either, so only this text pins down the difference.
  EXPECT_EQ(text,
            ";  Quillmarch for Windows   Preference Settings\n"
            "KEEP_OPEN no\n"
            "REMEMBER_WINDOWS yes\n"
            "PREFER_STATUS yes\n"
            "PREFER_TEXTBAR no\n"
            "ANIMATION yes\n"
            "CREATOR Anna Ma\n"
            "TITLE_COLOR\t196 98 0\n"
            "SELECTED_TITLE_COLOR\t255 128 0\n"
            "SHADOW_COLOR\t96 96 96\n"
            "BACKGROUND_COLOR\t128 128 128\n"
            "TEXT_LINK_COLOR\t255 0 128\n"
            "TEXT_LINK_TEXT_COLOR\t0 0 0\n"
            "LINK_COLOR\t196 64 64\n"
            "GUARD_LINK_COLOR\t228 114 0\n"
            "BODY_COLOR\t1 2 3\n");

  // Starts from default settings, so every value that differs from the defaults must have come
  // from the text.
  Settings s;
  read_preferences_text(text, s.options, s.preferences, s.html, s.text_export);
  EXPECT_EQ(s.preferences, preferences);
}

TEST(SettingsPaths, TitleAndOptionsPathFromADocumentPath) {
  struct Row {
    std::string_view path;
    std::string_view title;
    std::string_view options;
  };
  // Only the last dot of the last path part starts an extension. In "/a.b/story" the dot belongs
  // to a directory, so ".sni" is appended, while "old.tar.qmw" loses just ".qmw" and becomes
  // "old.tar.sni".
  const Row rows[] = {
      {"/home/ann/My Story.qmw", "My Story", "/home/ann/My Story.sni"},
      {"story", "story", "story.sni"},
      {"/a.b/story", "story", "/a.b/story.sni"},
      {"old.tar.qmw", "old.tar", "old.tar.sni"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(document_title_from_path(row.path), row.title);
    EXPECT_EQ(options_path_for(row.path), row.options);
  }
}

TEST(SettingsFiles, WriteThenReadThroughTheFileSystem) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / "qm_options_file_test";
  // The directory name is fixed, and a failed ASSERT leaves the test before its final cleanup, so
  // leftovers of an earlier run are cleared first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string options_path = (dir / "walk.sni").string();
  std::string preferences_path = (dir / "qmw.ini").string();

  Settings written = varied_settings();
  ASSERT_TRUE(write_options(options_path, written.options, written.html));
  written.preferences.set_creator("ann");
  ASSERT_TRUE(write_preferences(preferences_path, written.preferences));

  Settings read;
  // Preferences go first because reading them resets the HTML export record, and because the
  // options reader takes starting values from them.
  EXPECT_TRUE(read_preferences(preferences_path, read.options, read.preferences, read.html, read.text_export));
  EXPECT_EQ(read.preferences.creator.str(), "ann");
  read.html = written.html;
  EXPECT_TRUE(read_options(options_path, read.options, read.preferences, read.html, {}));
  EXPECT_EQ(read.options.title, "Night Walk");
  EXPECT_EQ(read.options.graphics, "/home/ann/My Pictures");

  // A missing file leaves the defaults, with the title from its name.
  Settings missing;
  // False reports that nothing was read, but the records are still filled in: the title comes from
  // the path without directory or extension.
  EXPECT_FALSE(read_options((dir / "gone.sni").string(), missing.options, missing.preferences, missing.html, {}));
  EXPECT_EQ(missing.options.title, "gone");
  // With no path there is no name to use, so the title becomes empty and replaces the "gone" left
  // by the call before.
  EXPECT_FALSE(read_options(std::nullopt, missing.options, missing.preferences, missing.html, {}));
  EXPECT_EQ(missing.options.title, "");
  // The path exists but is a directory, which counts as unreadable: the result is false, and the
  // preferences are at their defaults.
  EXPECT_FALSE(read_preferences(dir.string(), missing.options, missing.preferences, missing.html,
                                missing.text_export));
  EXPECT_EQ(missing.preferences, Preferences{});
  // The writer does not create a missing parent directory; it returns false instead.
  EXPECT_FALSE(write_options((dir / "no such dir" / "x.sni").string(), written.options, written.html));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qm

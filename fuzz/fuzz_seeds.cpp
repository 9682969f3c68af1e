// Writes the fuzzers' seed inputs: small documents built with the store's own operations or
// the synthetic generator and saved by the document writer, so that every section the reader knows starts out well formed,
// and options and preferences files as their writers make them, with a few hand-written lines.
// Usage: fuzz_seeds DIR  (writes DIR/document/*.qmw, DIR/options/*.txt, DIR/reading/*.rdg, DIR/template/*.htm,
// DIR/twee/*.twee, DIR/bitmap/*.bmp, DIR/twine/*.html and DIR/text/*.txt)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/bytes.h"
#include "files/document_writer.h"
#include "files/options_file.h"
#include "export/twee_export.h"
#include "navigation/reading_file.h"
#include "navigation/reading.h"
#include "platform/console_services.h"
#include "store/document.h"
#include "store/document_generator.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"
#include "files/document_reader.h"
#include "text/clipboard_formats.h"

namespace {

using namespace qm;

// Each builder makes its content in memory, turns it into file bytes and passes them to
// write_file; only the templates are copied straight from the resources folder. SeedDocument wraps
// a new document with its services and preferences, and the document and Twee builders fill it by
// hand or through generate_document. main makes the folders first, then runs the builders one
// after another and gathers their results in one flag that becomes the exit code. The order
// matters in one place: the clipboard seeds are cut from small.qmw, so that file has to be written
// before them. Clocks are set to constants, so that stored times do not follow the machine's.
constexpr uint32_t kSeedTime = 3900000000u;  // a fixed clock: the same seeds on every run

// The folder must exist already, since an output stream creates the file but not its parents. A
// file of the same name is emptied first, so a shorter seed leaves no tail of an older one.
bool write_file(const std::filesystem::path& path, const void* bytes, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  // Closing flushes the buffer, and a failed flush shows in the stream state only afterwards.
  // Testing before the close would miss a full disk on a file this small.
  out.close();
  if (!out) std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

// A 2 x 2 pixel, 24-bit bitmap file image.
std::vector<uint8_t> tiny_bitmap() {
  // A 14-byte file header, a 40-byte info header and the pixels. A row of 2 pixels takes 6 bytes
  // and is padded to a multiple of four, so two rows take 2 * 8 = 16 bytes and the image is 70
  // bytes long.
  std::vector<uint8_t> image(14 + 40 + 16, 0);
  uint8_t* p = image.data();
  p[0] = 'B';
  p[1] = 'M';
  store_u32_le(p + 2, static_cast<uint32_t>(image.size()));
  // The offset of the pixels from the start of the file, 54, which is also where the fill loop
  // below begins.
  store_u32_le(p + 10, 14 + 40);
  store_u32_le(p + 14, 40);
  store_u32_le(p + 18, 2);       // width
  store_u32_le(p + 22, 2);       // height
  store_u16_le(p + 26, 1);       // planes
  store_u16_le(p + 28, 24);      // bits per pixel
  store_u32_le(p + 34, 16);      // image size
  // Fills the pixels and the row padding with varied bytes that are the same on every run. The
  // cast keeps the low eight bits: i = 54 gives 1998, stored as 206.
  for (std::size_t i = 54; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 37);
  return image;
}

// A 4 x 2 pixel, 8-bit run-length encoded bitmap file image: a run, an absolute run, a row
// end, a move and the end mark.
std::vector<uint8_t> tiny_run_length_bitmap() {
  // Read in pairs: 1,1 is one pixel of colour 1; 0,3 announces three literal pixels 2,3,1, and a
  // zero pads them to an even length; 0,0 ends the row. Then 0,2,1,0 moves one pixel right and no
  // rows on, 3,1 draws three pixels of colour 1, and 0,1 ends the image. Both rows come to 4
  // pixels, so a change here must keep to the width set below.
  const uint8_t runs[] = {1, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 0, 3, 1, 0, 1};
  const std::size_t colours = 4;
  // Headers and a palette of four bytes a colour, 70 bytes in all. The runs are appended last, so
  // until then image.size() is also the offset at which they will start.
  std::vector<uint8_t> image(14 + 40 + colours * 4, 0);
  uint8_t* p = image.data();
  p[0] = 'B';
  p[1] = 'M';
  // The whole file is 70 + 18 = 88 bytes. The runs are added by hand because they are not in the
  // vector yet.
  store_u32_le(p + 2, static_cast<uint32_t>(image.size() + sizeof runs));
  store_u32_le(p + 10, static_cast<uint32_t>(image.size()));
  store_u32_le(p + 14, 40);
  store_u32_le(p + 18, 4);       // width
  store_u32_le(p + 22, 2);       // height
  store_u16_le(p + 26, 1);       // planes
  store_u16_le(p + 28, 8);       // bits per pixel
  store_u32_le(p + 30, 1);       // compression: 8-bit runs
  store_u32_le(p + 34, sizeof runs);
  store_u32_le(p + 46, colours);  // colours used
  // Sets only the first byte of each palette entry, the blue one, to 0, 80, 160 and 240, so that
  // the four colours differ.
  for (std::size_t c = 0; c < colours; ++c) image[54 + c * 4] = static_cast<uint8_t>(c * 80);
  // May move the vector's storage, so p must not be used after this.
  image.insert(image.end(), std::begin(runs), std::end(runs));
  return image;
}

// A two-byte big-endian count comes first, then kStyleRunSize bytes a run. The table is sized in
// full beforehand, because write_style_run fills a slot by its index. Two runs give the bytes 0, 2
// and then two slots; an empty list gives just a zero count.
std::vector<uint8_t> style_table(const std::vector<StyleRun>& runs) {
  std::vector<uint8_t> table(2 + runs.size() * kStyleRunSize, 0);
  store_u16_be(table.data(), static_cast<uint16_t>(runs.size()));
  for (std::size_t i = 0; i < runs.size(); ++i) write_style_run(table, static_cast<int>(i), runs[i]);
  return table;
}

// Holds one document under construction together with what it was built from. The helpers name
// spaces by index, and callers keep those indexes while they add more spaces, so adding a last
// child must not renumber the earlier ones.
class SeedDocument {
 public:
  SeedDocument() : services_(nullptr, false, 7), document_(services_, preferences_) {
    // Set before make_new, so that a time the new document takes from the services is already the
    // fixed one.
    services_.set_fixed_now(kSeedTime);
    document_.make_new();
  }

  Document& document() { return document_; }
  int16_t root() const { return document_.spaces.root_index(); }

  int16_t child(const std::string& title, int16_t parent) {
    return make_space(document_, title, {PlaceKind::LastChild, parent});
  }

  // Stores the text through a text pane, the way an edited window is stored, instead of writing to
  // the pool directly. pictures and picture_data run in parallel: entry i of one belongs to entry
  // i of the other, so pass them with equal lengths.
  void text(int16_t index, const std::string& display_text, std::vector<uint8_t> styles = {},
            std::vector<PictureEntry> pictures = {}, std::vector<std::vector<uint8_t>> picture_data = {}) {
    TextPaneState pane;
    pane.set_text(display_text);
    pane.editing = true;
    pane.styles = std::move(styles);
    pane.pictures = std::move(pictures);
    pane.picture_data = std::move(picture_data);
    store_from_text_window(document_.pool, document_.spaces, index, pane, kSeedTime, services_);
  }

  // With the defaults, anchor_start is -1 and the link is a basic one, tied to no stretch of text.
  // A text link gives the first character and the one after the last, and a picture link adds a
  // rectangle.
  void link(int16_t from, int16_t to, const std::string& path, const std::string& guard = "",
            int16_t anchor_start = -1, int16_t anchor_end = 0, std::optional<Rect16> hot = std::nullopt) {
    make_link(document_, from, to, path, guard, anchor_start, anchor_end, 0, hot);
  }

  // The first space creates the keyword and the others are assigned to it: for {cover, well},
  // create runs for cover and assign for well. An empty list creates nothing. While create returns
  // a negative index, the next space tries to create it again.
  void keyword(const std::string& name, const std::vector<int16_t>& spaces) {
    int16_t keyword = -1;
    for (int16_t index : spaces) {
      SpaceIdentity identity = document_.spaces.record_at(index).identity();
      if (keyword < 0) {
        keyword = document_.keywords.create(name, identity);
      } else {
        document_.keywords.assign(keyword, identity);
      }
    }
  }

  // Builds a window record with a fixed position and size. The window points to its space by id
  // and creator, not by index, so the space must exist before the record is made.
  static WindowRecord window(const WritingSpace& space, int16_t window_class, ViewType view, bool active) {
    WindowRecord record;
    record.left = 10;
    record.top = 20;
    record.width = 400;
    record.height = 300;
    record.window_class = window_class;
    record.view_type = static_cast<int16_t>(view);
    record.space_id = space.id;
    record.creator = space.creator;
    if (active) record.active = {1, 0};
    // The scale and zoom are filled in for a map only; other views keep the record's own defaults.
    if (view == ViewType::Map) {
      record.map_scale = 2;
      record.zoom = 1;
    }
    return record;
  }

  // When the writer returns no bytes, this reports it and leaves the path untouched, so a file
  // from an earlier run may still be there. The false result is what tells the caller.
  bool save(const std::filesystem::path& path, const std::vector<WindowRecord>& windows = {}) {
    std::optional<std::vector<uint8_t>> bytes = document_file_bytes(document_, windows, false);
    if (!bytes) {
      std::fprintf(stderr, "fuzz_seeds: the writer made nothing for %s\n", path.c_str());
      return false;
    }
    return write_file(path, bytes->data(), bytes->size());
  }

 private:
  // Members are built in the order they are declared, and the constructor hands the first two to
  // document_. Keep document_ last, so that they exist before it and are destroyed after it.
  ConsoleServices services_;
  Preferences preferences_;
  Document document_;
};

// Spaces nested three deep, texts with two style runs, a picture with a picture link, basic
// links with and without guard fields, a text link, keywords with reserved names, and a text
// window and a map view.
bool write_small(const std::filesystem::path& path) {
  SeedDocument seed;
  const int16_t root = seed.root();
  const int16_t cover = seed.child("Cover", root);
  const int16_t hall = seed.child("Hall", root);
  const int16_t garden = seed.child("Garden", hall);
  const int16_t well = seed.child("Well", garden);
  // Gets no text, link or keyword, so the file also holds a bare space.
  const int16_t empty = seed.child("Empty", root);
  (void)empty;

  StyleRun plain;
  plain.font_number = 0;
  plain.size = 12;
  StyleRun bold = plain;
  // Character 6 of "Begin here." is the h of "here"; with no later run, the bold, underlined red
  // style lasts to the end of the text.
  bold.first_character = 6;
  bold.face = kFaceBold | kFaceUnderline;
  bold.red = 0xffff;
  seed.text(cover, "Begin here.\rThen go on to the hall.", style_table({plain, bold}));
  seed.text(hall, "A long hall with a door at each end.");

  PictureEntry picture;
  // Character 4 is the g of "garden". The display rectangle below matches the 2 x 2 pixels of
  // tiny_bitmap.
  picture.anchor = 4;
  picture.display = {0, 0, 2, 2};
  seed.text(garden, "The garden \x85 and a picture.", {}, {picture}, {tiny_bitmap()});
  seed.text(well, "Deep.");

  seed.link(cover, hall, "Go");
  seed.link(cover, garden, "Walk", "garden | hall & !well");
  // Characters 2 up to but not including 6 of the hall's text are the word "long".
  seed.link(hall, well, "Down", "BACK!", 2, 6);
  seed.link(garden, well, "", "", 11, 12, Rect16{0, 0, 2, 2});
  // A 63-character path and a 120-character guard give the reader long fields. The link also
  // closes a loop, cover to hall to well and back to cover, for code that follows links.
  seed.link(well, cover, std::string(63, 'p'), std::string(120, 'g'));

  seed.keyword("red", {cover, well});
  seed.keyword(">next", {hall});
  seed.keyword("wipe_left", {garden});
  // The name is exactly 25 characters long, and its three spaces lie at different depths.
  seed.keyword("A name of twenty-five ch.", {cover, hall, garden});

  const Document& document = seed.document();
  // A text window, a map and an outline, each on a different space; only the map is marked active.
  return seed.save(path, {SeedDocument::window(document.spaces.record_at(cover), kWindowClassText, ViewType::Text, false),
                          SeedDocument::window(document.spaces.record_at(root), kWindowClassView, ViewType::Map, true),
                          SeedDocument::window(document.spaces.record_at(hall), kWindowClassView, ViewType::Outline, false)});
}

// A flat root with many children and a link from each to the next.
bool write_flat(const std::filesystem::path& path) {
  SeedDocument seed;
  std::vector<int16_t> spaces;
  for (int i = 0; i < 40; ++i) spaces.push_back(seed.child("Space " + std::to_string(i), seed.root()));
  // Written as i + 1 < size so that the unsigned subtraction size - 1, which would wrap round for
  // an empty list, is never needed. The 40 spaces get 39 links, and the last space has none going
  // out.
  for (std::size_t i = 0; i + 1 < spaces.size(); ++i) {
    // Paths alternate between two names, and every third link from the first has the guard "x".
    // Link 0 is "even" with a guard, link 1 "odd" without, link 3 "odd" with one.
    seed.link(spaces[i], spaces[i + 1], i % 2 ? "odd" : "even", i % 3 ? "" : "x");
  }
  seed.keyword("all", spaces);
  return seed.save(path);
}

// A chain of spaces each inside the one before.
bool write_chain(const std::filesystem::path& path) {
  SeedDocument seed;
  int16_t parent = seed.root();
  for (int i = 0; i < 30; ++i) {
    // The new space becomes the parent of the next, so thirty rounds give a tree thirty levels
    // deep below the root.
    parent = seed.child("Level " + std::to_string(i), parent);
    seed.text(parent, "Level " + std::to_string(i) + " text.");
  }
  return seed.save(path);
}

// A document of the synthetic generator, kept small enough to mutate quickly.
bool write_generated(const std::filesystem::path& path, GeneratorShape shape, uint64_t random_seed) {
  // The same shape and random_seed should lead to the same file, so callers pass a constant seed
  // for each shape. Settings not set here keep the generator's defaults.
  SeedDocument seed;
  GeneratorSettings settings;
  settings.spaces = 24;
  settings.links = 30;
  settings.keywords = 5;
  settings.text_bytes = 2400;
  settings.seed = random_seed;
  settings.shape = shape;
  if (!generate_document(seed.document(), settings)) {
    std::fprintf(stderr, "fuzz_seeds: the generator made nothing for %s\n", path.c_str());
    return false;
  }
  return seed.save(path);
}

// Readings over a generated document: one with a few visits, a bookmark and margin notes (one
// of them deleted again), one with a single visit.
bool write_reading_seeds(const std::filesystem::path& dir) {
  // Uses the generator's own clock instead of kSeedTime, so that visit times start at the moment
  // the document is dated from.
  ConsoleServices services(nullptr, false, 1);
  services.set_fixed_now(kGeneratorClock);
  Preferences preferences;
  Document document(services, preferences);
  GeneratorSettings settings;
  settings.spaces = 12;
  settings.links = 10;
  settings.keywords = 2;
  settings.text_bytes = 600;
  if (!generate_document(document, settings)) return false;
  const ReadingDocument about{"seed.qmw", "seed", kGeneratorClock};
  bool ok = true;
  {
    Reading reading;
    reading.start(services);
    // Visits records 1 to 4, leaving out the root at 0, each with a time one higher than the last.
    // The loop relies on the generator having made at least five records from the settings above.
    for (int16_t i = 1; i <= 4; ++i) reading.history.add_visit(document.spaces, document.spaces.record_at(i), kGeneratorClock + i);
    reading.bookmarks.toggle(services, document.spaces, reading.history, 2);
    reading.notes.save_note(services, document.spaces.record_at(1).identity(), "A note in the margin.");
    reading.notes.save_note(services, document.spaces.record_at(3).identity(), "Soon gone.");
    // Saving an empty text removes the note just made for record 3, so the file is written from a
    // note list that has been through a deletion and the note on record 1 is what remains.
    reading.notes.save_note(services, document.spaces.record_at(3).identity(), "");
    const std::vector<uint8_t> bytes = reading_file_bytes(reading, about, services);
    ok &= write_file(dir / "full.rdg", bytes.data(), bytes.size());
  }
  {
    // A fresh Reading in its own scope, so that no bookmark, note or visit of the first one
    // reaches this file.
    Reading reading;
    reading.start(services);
    reading.history.add_visit(document.spaces, document.spaces.record_at(1), kGeneratorClock);
    const std::vector<uint8_t> bytes = reading_file_bytes(reading, about, services);
    ok &= write_file(dir / "one-visit.rdg", bytes.data(), bytes.size());
  }
  return ok;
}

// A generated document written as a Twee story.
bool write_twee_seed(const std::filesystem::path& path) {
  SeedDocument seed;
  GeneratorSettings settings;
  settings.spaces = 20;
  settings.links = 30;
  settings.keywords = 4;
  settings.text_bytes = 2000;
  if (!generate_document(seed.document(), settings)) return false;
  const TweeExport story = export_twee(seed.document());
  return write_file(path, story.twee.data(), story.twee.size());
}

// Find queries over short texts: a case byte, the query, a zero byte, the text.
bool write_query_seeds(const std::filesystem::path& dir) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the length of each literal, zero bytes included; a plain C string would
  // end at its first zero. "\0xyc" is a zero byte and then xyc, because an octal escape stops at
  // the first character that is not an octal digit. The third query has one closing bracket too
  // many and the fourth one too few.
  const std::string_view seeds[] = {"\0cat&dog\0a cat and a dog"sv, "\1~(a|b)&C\0xyc"sv, "\0((a)|b)c)\0b)c"sv,
                                    "\0x&(a|b\0xb"sv};
  bool ok = true;
  int n = 0;
  for (const std::string_view seed : seeds) {
    ok &= write_file(dir / ("query-" + std::to_string(++n)), seed.data(), seed.size());
  }
  return ok;
}

bool write_new(const std::filesystem::path& path) {
  SeedDocument seed;
  return seed.save(path);
}

// Writes the string byte for byte, with no line-end translation, so the mix of \n and \r\n in the
// seeds below reaches the file as typed.
bool write_text(const std::filesystem::path& path, const std::string& text) {
  return write_file(path, text.data(), text.size());
}

// Options and preferences files: the writers' output for defaults and for a document whose
// tables are filled, and lines from the two formats' documented corners.
bool write_options_seeds(const std::filesystem::path& dir) {
  Preferences preferences;
  DocumentOptions options = DocumentOptions::defaults(preferences, {"Arial", "Courier New"});
  ExportOptions html = ExportOptions::html_defaults();
  // Written before the changes below, because filled.txt is made from the same two objects.
  bool ok = write_text(dir / "defaults.txt", options_file_text(options, html));

  options.title = "A Garden of Paths";
  options.wallpaper = "paper.bmp";
  options.effect = TransitionEffect::Dissolve;
  options.graphics = "pictures";
  options.title_font_size = 18;
  options.text_justify = Justification::Right;
  options.about_address = "someone@example.org";
  options.yes_text = "Ja";
  options.no_text = "Nein";
  // Adds rows to the picture and font tables, so that the writer puts out its table lines as well
  // as the single settings.
  options.pictures.add("GARDEN", "The garden");
  options.pictures.add("WELL1", "Well");
  options.fonts.add(3, "Courier New", false);
  options.colours[ColourRole::Body] = Colour{1, 2, 3};
  html.template_path = "Template/basic.htm";
  html.paragraphs = 1;
  ok &= write_text(dir / "filled.txt", options_file_text(options, html));

  preferences.set_creator("Anna Ma");
  preferences.keep_open = false;
  preferences.colours[ColourRole::Link] = Colour{9, 8, 7};
  ok &= write_text(dir / "preferences.txt", preferences_file_text(preferences));

  // Typed by hand because these lines are not what the writers would be asked for: a key in lower
  // case, a font line with no number, a trailing comment, a negative number followed by a word, a
  // single \r\n line end, tabs between fields, an unknown key, and 99999999999, which does not fit
  // in 32 bits.
  ok &= write_text(dir / "corners.txt",
                   "text_font 14 Courier New\n"
                   "TITLE_FONT none\n"
                   "WALLPAPER no\n"
                   "TEXT_JUSTIFY right\n"
                   "TITLE_JUSTIFY X\n"
                   "VIEWS yes ; a comment\n"
                   "EFFECT spin\n"
                   "KEEP_OPEN NO\n"
                   "CREATOR Anna Maria\n"
                   "METER texture\n"
                   "ENLARGE -3 points\n"
                   "TEXT_BACKGROUND_COLOR 255,255,200\r\n"
                   "\tBITMAP\tfile.bmp\tThe title\n"
                   "FONT 7\n"
                   "HTML_PARAGRAPHS no\n"
                   "HTML_UNKNOWN yes\n"
                   "LABEL_FONT 99999999999 Wide\n"
                   "; only a comment\n"
                   "\n");
  return ok;
}

// The clipboard formats of what the small document holds: its subtrees copied as writing
// spaces (four bytes of size, the spaces, their picture data), the garden's styled text after
// two bytes of text length, and its picture as a packed bitmap.
bool write_clipboard_seeds(const std::filesystem::path& small, const std::filesystem::path& dir) {
  std::ifstream in(small, std::ios::binary);
  // The extra brackets round the first iterator make this a variable; without them C++ would read
  // the line as a function declaration. A file that did not open gives an empty vector.
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ConsoleServices services(nullptr, false, 1);
  Preferences preferences;
  Document document(services, preferences);
  load_document_bytes(document, file);
  // Checks the load by its outcome: the small document has a root and five more spaces, so a count
  // of one or less makes the run fail.
  bool ok = document.spaces.count() > 1;
  for (int16_t index = 0; index < document.spaces.count(); ++index) {
    const std::optional<CopiedSpaces> copied = copy_spaces(document, index);
    // A space that cannot be copied is passed over and does not count as a failure.
    if (!copied) continue;
    const std::vector<uint8_t> spaces = encode_writing_spaces(*copied);
    const std::vector<uint8_t> pictures = encode_space_pictures(*copied);
    std::vector<uint8_t> seed(4);
    // The little-endian size tells where the spaces stop and the picture data begins: with 100
    // bytes of spaces the prefix is 64 00 00 00 and the pictures start at byte 104.
    store_u32_le(seed.data(), static_cast<uint32_t>(spaces.size()));
    seed.insert(seed.end(), spaces.begin(), spaces.end());
    seed.insert(seed.end(), pictures.begin(), pictures.end());
    const std::string name = "space-" + std::to_string(index) + ".bin";
    ok &= write_file(dir / "clipboard-spaces" / name, seed.data(), seed.size());

    TextPaneState pane;
    // The spaces seed is already written by now, so a space whose text cannot be shown only goes
    // without a text seed.
    if (!show_in_text_window(document.pool, document.spaces.record_at(index), {}, pane, services)) continue;
    const StyledText styled = styled_range(pane, 0, pane.length());
    std::vector<uint8_t> text(2);
    // The same two bytes that the styled-text target reads back as its text length, low byte
    // first: 300 characters are stored as 2C 01.
    store_u16_le(text.data(), static_cast<uint16_t>(pane.length()));
    const std::vector<uint8_t> bytes = encode_styled_text(styled);
    text.insert(text.end(), bytes.begin(), bytes.end());
    ok &= write_file(dir / "clipboard-text" / name, text.data(), text.size());
  }
  const std::vector<uint8_t> bitmap = tiny_bitmap();
  // A packed bitmap has no 14-byte file header, so the seed starts at the info header and is 70 -
  // 14 = 56 bytes long.
  ok &= write_file(dir / "dib" / "tiny-24.dib", bitmap.data() + 14, bitmap.size() - 14);
  return ok;
}

}  // namespace

// Returns 2 for wrong usage, 1 when the work fails and 0 on success, so a build script can tell a
// bad call from a bad run.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  // The folders come before the builders because write_file does not make them. A folder that is
  // already there is not an error, so the same DIR can be filled again.
  std::filesystem::create_directories(dir / "document", error);
  std::filesystem::create_directories(dir / "options", error);
  std::filesystem::create_directories(dir / "reading", error);
  std::filesystem::create_directories(dir / "template", error);
  std::filesystem::create_directories(dir / "twee", error);
  std::filesystem::create_directories(dir / "query", error);
  std::filesystem::create_directories(dir / "bitmap", error);
  std::filesystem::create_directories(dir / "twine", error);
  std::filesystem::create_directories(dir / "text", error);
  std::filesystem::create_directories(dir / "clipboard-text", error);
  std::filesystem::create_directories(dir / "clipboard-spaces", error);
  std::filesystem::create_directories(dir / "dib", error);
  if (error) {
    std::fprintf(stderr, "fuzz_seeds: cannot make %s: %s\n", dir.c_str(), error.message().c_str());
    return 1;
  }
  // Results are joined with &=, which evaluates its right side whatever ok holds, so one failed
  // seed does not stop the rest from being written.
  bool ok = write_new(dir / "document" / "new.qmw");
  ok &= write_small(dir / "document" / "small.qmw");
  // Reads back the file written just above, so it must stay after write_small.
  ok &= write_clipboard_seeds(dir / "document" / "small.qmw", dir);
  ok &= write_flat(dir / "document" / "flat.qmw");
  ok &= write_chain(dir / "document" / "chain.qmw");
  ok &= write_generated(dir / "document" / "generated-tree.qmw", GeneratorShape::Tree, 1);
  ok &= write_generated(dir / "document" / "generated-flat.qmw", GeneratorShape::Flat, 2);
  ok &= write_generated(dir / "document" / "generated-chain.qmw", GeneratorShape::Chain, 3);
  ok &= write_options_seeds(dir / "options");
  ok &= write_reading_seeds(dir / "reading");
  ok &= write_twee_seed(dir / "twee" / "generated.twee");
  ok &= write_query_seeds(dir / "query");
  const std::vector<uint8_t> bitmap = tiny_bitmap();
  ok &= write_file(dir / "bitmap" / "tiny-24.bmp", bitmap.data(), bitmap.size());
  const std::vector<uint8_t> runs = tiny_run_length_bitmap();
  ok &= write_file(dir / "bitmap" / "tiny-rle8.bmp", runs.data(), runs.size());
  // Covers named, decimal and hexadecimal entities, the last of them beyond 16 bits, an arrow link
  // whose > is itself an entity, a plain link, a passage that links back to the start and an empty
  // passage.
  ok &= write_text(dir / "twine" / "small.html",
                   "<html><body><tw-storydata name=\"A &amp; B\" startnode=\"1\" ifid=\"0\" format=\"Harlowe\" "
                   "zoom=\"1.5\"><style role=\"stylesheet\" type=\"text/twine-css\">p {}</style>"
                   "<script role=\"script\" type=\"text/twine-javascript\">x = 1;</script>"
                   "<tw-tag name=\"red\" color=\"red\"></tw-tag>"
                   "<tw-passagedata pid=\"1\" name=\"Start\" tags=\"red a\" position=\"100,200\">"
                   "Go [[north-&gt;North]] or [[South]] &#233;&#x1F600;</tw-passagedata>"
                   "<tw-passagedata pid=\"2\" name=\"North\">[[Start]]</tw-passagedata>"
                   "<tw-passagedata pid=\"3\" name=\"South\"></tw-passagedata></tw-storydata></body></html>\n");
  // Has \r\n line ends, blank lines, a tab and a two-byte UTF-8 letter. The word CHAPTER stands
  // twice because the text import target cuts at that delimiter.
  ok &= write_text(dir / "text" / "paragraphs.txt",
                   "CHAPTER I\r\nA first paragraph\tof the book.\r\n\r\nA second one, caf\xC3\xA9.\r\n\r\n"
                   "CHAPTER II\r\nThe end.\r\n");
  // The default templates, as they are.
  for (const char* name : {"basic.htm", "templ.htm"}) {
    // Overwriting lets a second run into the same DIR succeed. The call sets or clears error each
    // time, so it has to be looked at inside the loop.
    std::filesystem::copy_file(std::filesystem::path(QM_RESOURCES_DIR) / "Template" / name, dir / "template" / name,
                               std::filesystem::copy_options::overwrite_existing, error);
    ok &= !error;
  }
  return ok ? 0 : 1;
}

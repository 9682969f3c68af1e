// Builds the sample document that ships with Quillmarch from its plain-text source (tour.txt):
// the writing spaces with their texts, text links and basic links, keywords, colours, map
// positions and picture, then the document file, its options file, the page sound the source
// names and a saved reading holding the source's margin notes. Everything goes through the
// engine, so the sample is a document the program itself could have written.
//
// The source, one writing space per "==" heading ("===" for a space inside the last "=="):
//   title: <document title>        options: typing compass ...
//   == <space title>
//   map: <x> <y>                   centre relative to the containing space's, in map units
//   colour: <black|blue|...|grey>  keywords: a, b        effect: <effect name>
//   sound: <file.wav>              link: <destination> | <path> | <guard>
//   note: <margin note text>       text:   then the text up to the next heading
// In a text, blank lines part paragraphs, "*words*" are bold, "{words->Destination|path|guard}"
// is a text link on the words, and a paragraph "[picture]" holds the sample picture.
//
// Usage: build_sample <tour.txt> <output.qmw>; the options file, "chime.wav" and the reading
// ("<output>.rdg") are written beside it. The clock is fixed, so the same source always gives
// the same bytes.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "files/document_reader.h"
#include "files/document_writer.h"
#include "navigation/reading.h"
#include "navigation/reading_file.h"
#include "platform/console_services.h"
#include "store/bytes.h"
#include "store/character_sets.h"
#include "store/keywords.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"

namespace qm {
namespace {

// 2024-01-01 00:00:00 as a timestamp (seconds since 1904); every made thing takes the next second.
constexpr uint32_t kSampleClock = 3'786'825'600u;
// The size counts twice: the pixels drawn into the bitmap, and the rectangle the picture is shown
// in within its text.
constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 100;

// A link as the source names it, by destination title. It is resolved to a space index only in
// make_links, so a link may point to a space that comes later in the source. Anchors are a
// half-open range in SpaceSource::text.
struct LinkSource {
  std::string destination;
  std::string path;
  std::string guard;
  int anchor_start = -1;  // -1: a basic link
  int anchor_end = -1;
};

struct SpaceSource {
  std::string title;
  int level = 1;
  double map_x = 0, map_y = 0;
  // An index into kNamedColours; without a value the space keeps the colour it was made with.
  std::optional<int> colour;
  std::vector<std::string> keywords;
  // These go into the reading file, not the document.
  std::vector<std::string> notes;
  std::vector<LinkSource> links;
  std::string text;  // display set, paragraphs parted by carriage returns
  // The ranges stand in rising order, since they are recorded as the text grows; style_table
  // relies on that order.
  std::vector<std::pair<int, int>> bold;  // [start, end) character ranges
  int picture_at = -1;
  int line = 0;      // where its heading stands, for messages
};

struct TourSource {
  std::string title;
  std::vector<std::string> options;
  std::vector<SpaceSource> spaces;
};

// Spaces, tabs and carriage returns go from both ends, so a source with CRLF line ends reads the
// same as one with LF. Blank input gives an empty string.
std::string trim(std::string s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Parts are trimmed, and empty ones keep their place: "Map||guard" gives "Map", "" and "guard", so
// a guard can be given without a path.
std::vector<std::string> split(const std::string& s, char by) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, by);) parts.push_back(trim(part));
  // getline yields nothing after a final separator, so the empty last part is added by hand:
  // "a|b|" gives three parts, not two.
  if (!s.empty() && s.back() == by) parts.emplace_back();
  return parts;
}

// The display set is Windows-1252; the source is UTF-8 and keeps to the characters both share
// plus the few typographic ones the tour uses.
std::string to_display(const std::string& utf8) {
  // Each three-byte UTF-8 sequence becomes a single byte, the em dash for instance 0x97. Offsets
  // taken later into the text therefore count display characters, not UTF-8 bytes.
  static const std::map<std::string, char> kTypographic = {
      {"\xE2\x80\x94", '\x97'}, {"\xE2\x80\x93", '\x96'}, {"\xE2\x80\x99", '\x92'}, {"\xE2\x80\x98", '\x91'},
      {"\xE2\x80\x9C", '\x93'}, {"\xE2\x80\x9D", '\x94'}, {"\xE2\x80\xA6", '\x85'}};
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    bool matched = false;
    for (const auto& [from, to] : kTypographic) {
      if (utf8.compare(i, from.size(), from) == 0) {
        out += to;
        i += from.size();
        matched = true;
        break;
      }
    }
    if (!matched) out += utf8[i++];
  }
  return out;
}

// One paragraph's markup into the space's text: bold runs and text links.
bool add_paragraph(SpaceSource& space, const std::string& paragraph, std::string& problem) {
  // The separator goes in before any offset is taken, so the picture, bold and link positions
  // below already include it.
  if (!space.text.empty()) space.text += "\r\r";
  if (paragraph == "[picture]") {
    // The picture is anchored at the first of two blanks that hold its place in the text.
    space.picture_at = static_cast<int>(space.text.size());
    space.text += "  ";
    return true;
  }
  // The stars toggle this: -1 means outside a bold run, else it is the offset where the run began.
  // The stars themselves are not copied, so "a *big* cat" becomes "a big cat" with the range [2,
  // 5).
  int bold_from = -1;
  for (std::size_t i = 0; i < paragraph.size(); ++i) {
    const char c = paragraph[i];
    if (c == '*') {
      const int here = static_cast<int>(space.text.size());
      if (bold_from < 0) {
        bold_from = here;
      } else {
        space.bold.emplace_back(bold_from, here);
        bold_from = -1;
      }
    } else if (c == '{') {
      const std::size_t close = paragraph.find('}', i);
      const std::size_t arrow = paragraph.find("->", i);
      // An arrow beyond the closing brace belongs to some later link, so this one has none of its
      // own.
      if (close == std::string::npos || arrow == std::string::npos || arrow > close) {
        problem = "a link needs {words->Destination}";
        return false;
      }
      LinkSource link;
      const std::vector<std::string> target = split(paragraph.substr(arrow + 2, close - arrow - 2), '|');
      link.destination = target[0];
      if (target.size() > 1) link.path = target[1];
      if (target.size() > 2) link.guard = target[2];
      // With an empty text before it, "see {here->Map|next}" leaves "see here", the anchor [4, 8),
      // the destination "Map" and the path "next". The words are copied whole, so a star inside
      // them stays a plain character.
      link.anchor_start = static_cast<int>(space.text.size());
      space.text += paragraph.substr(i + 1, arrow - i - 1);
      link.anchor_end = static_cast<int>(space.text.size());
      space.links.push_back(link);
      // The loop's own increment then steps past the brace.
      i = close;
    } else {
      space.text += c;
    }
  }
  if (bold_from >= 0) {
    problem = "a bold run is not closed";
    return false;
  }
  return true;
}

// Reads line by line in three states: document fields before the first heading, space fields after
// a heading, and text after "text:" until the next heading. The first error ends the reading, with
// its message in problem.
std::optional<TourSource> read_source(std::istream& in, std::string& problem) {
  TourSource tour;
  SpaceSource* space = nullptr;
  bool in_text = false;
  std::string paragraph;
  int number = 0;
  // Passes the gathered lines to the current space as one paragraph. With nothing gathered it
  // succeeds, so several blank lines in a row count as one break.
  auto end_paragraph = [&]() {
    if (space == nullptr || paragraph.empty()) return true;
    const bool ok = add_paragraph(*space, paragraph, problem);
    paragraph.clear();
    return ok;
  };
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    // Trimming comes first, so headings and fields may be indented and a line of blanks ends a
    // paragraph.
    const std::string line = to_display(trim(raw));
    const auto fail = [&](const std::string& why) {
      problem = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    // Tested before the text state, because a heading is what ends a text. The last paragraph must
    // be flushed while space still points to the space it belongs to.
    if (line.rfind("==", 0) == 0) {
      if (!end_paragraph()) return fail(problem);
      // The number of equals signs gives the level: two make level 1, three make level 2, and four
      // or more are refused below.
      const std::size_t level = line.find_first_not_of('=');
      SpaceSource next;
      next.level = static_cast<int>(level) - 1;
      next.title = trim(line.substr(level));
      next.line = number;
      if (next.title.empty() || next.level > 2) return fail("a heading is \"== Title\" or \"=== Title\"");
      if (next.level == 2 && (tour.spaces.empty())) return fail("\"===\" needs a \"==\" before it");
      tour.spaces.push_back(next);
      // push_back may move the whole vector, so the pointer is taken anew after every push and the
      // old one is not used again.
      space = &tour.spaces.back();
      in_text = false;
      continue;
    }
    if (in_text) {
      if (line.empty()) {
        if (!end_paragraph()) return fail(problem);
      } else {
        // Lines of one paragraph are joined by a single space, so where the source wraps has no
        // effect on the document.
        paragraph += paragraph.empty() ? line : " " + line;
      }
      continue;
    }
    // Comments with "#" exist only outside texts; within a text such a line was already taken as
    // words above.
    if (line.empty() || line[0] == '#') continue;
    // Only the first colon parts name from value, so a note or title may contain colons of its
    // own.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return fail("expected \"name: value\"");
    const std::string name = line.substr(0, colon);
    const std::string value = trim(line.substr(colon + 1));
    if (space == nullptr) {
      if (name == "title") {
        tour.title = value;
      } else if (name == "options") {
        tour.options = split(value, ' ');
      } else {
        return fail("unknown document field \"" + name + "\"");
      }
      continue;
    }
    if (name == "text") {
      in_text = true;
    } else if (name == "map") {
      std::istringstream numbers(value);
      if (!(numbers >> space->map_x >> space->map_y)) return fail("map: takes two numbers");
    } else if (name == "colour") {
      // The position in the table is kept, not the name.
      for (std::size_t c = 0; c < kNamedColours.size(); ++c) {
        if (kNamedColours[c].name == value) space->colour = static_cast<int>(c);
      }
      if (!space->colour) return fail("unknown colour \"" + value + "\"");
    } else if (name == "keywords") {
      for (const std::string& keyword : split(value, ',')) space->keywords.push_back(keyword);
    } else if (name == "effect") {
      // An effect is stored as an ordinary keyword, so a misspelt one would pass unnoticed if it
      // were not checked here.
      if (!effect_number(value)) return fail("unknown effect \"" + value + "\"");
      space->keywords.push_back(value);
    } else if (name == "sound") {
      // The page sound is a keyword too: "sound: chime.wav" becomes "P:chime.wav".
      space->keywords.push_back("P:" + value);
    } else if (name == "note") {
      space->notes.push_back(value);
    } else if (name == "link") {
      const std::vector<std::string> parts = split(value, '|');
      LinkSource link;
      link.destination = parts[0];
      if (parts.size() > 1) link.path = parts[1];
      if (parts.size() > 2) link.guard = parts[2];
      // The anchors keep their -1, which makes this a basic link of the whole space.
      space->links.push_back(link);
    } else {
      return fail("unknown field \"" + name + "\"");
    }
  }
  // The last paragraph has no blank line or heading after it to end it. On failure add_paragraph
  // has already set the message.
  if (!end_paragraph()) return std::nullopt;
  if (tour.spaces.empty()) {
    problem = "the source has no writing space";
    return std::nullopt;
  }
  return tour;
}

// Low byte first, as both the bitmap and the WAVE format want it: 0x1234 is written as 34 12.
void append_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void append_u32(std::vector<uint8_t>& out, uint32_t v) {
  append_u16(out, static_cast<uint16_t>(v));
  append_u16(out, static_cast<uint16_t>(v >> 16));
}

// A compass rose on parchment, as a 24-bit bottom-up bitmap file.
std::vector<uint8_t> compass_picture() {
  // Bitmap rows are padded to a multiple of four bytes. At 160 pixels a row is 480 bytes and needs
  // no padding; a width of 161 would take 483 bytes and be rounded up to 484.
  const int row_bytes = (kPictureWidth * 3 + 3) / 4 * 4;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // The file size: 14 bytes of file header, 40 of info header, then the pixels, here 54 + 480 *
  // 100 = 48054.
  append_u32(out, static_cast<uint32_t>(54 + row_bytes * kPictureHeight));
  append_u32(out, 0);
  append_u32(out, 54);
  append_u32(out, 40);
  append_u32(out, kPictureWidth);
  append_u32(out, kPictureHeight);
  append_u16(out, 1);
  append_u16(out, 24);
  // Six zero fields of four bytes complete the info header: the 16 bytes written since its size
  // field began, plus 24, make the 40 it declares.
  for (int i = 0; i < 6; ++i) append_u32(out, 0);
  const double cx = kPictureWidth / 2.0, cy = kPictureHeight / 2.0, radius = 42;
  // A positive height means the bottom row is stored first, so the rows are drawn from the last to
  // the first.
  for (int row = kPictureHeight - 1; row >= 0; --row) {
    for (int x = 0; x < kPictureWidth; ++x) {
      // Distances are measured from pixel centres, which keeps the rose symmetric: x runs from
      // -79.5 to 79.5 about the middle.
      const double dx = x + 0.5 - cx, dy = row + 0.5 - cy;
      const double r = std::hypot(dx, dy);
      // The rose: four long points and four short ones, a diamond |dx|/a + |dy|/b <= 1 each way.
      const bool long_point = std::abs(dx) / 7 + std::abs(dy) / radius <= 1 || std::abs(dx) / radius + std::abs(dy) / 7 <= 1;
      // The same offsets on axes turned by 45 degrees, so the short points can use the same
      // diamond test on the diagonals.
      const double u = (dx + dy) / std::sqrt(2.0), v = (dx - dy) / std::sqrt(2.0);
      const bool short_point = std::abs(u) / 5 + std::abs(v) / 26 <= 1 || std::abs(u) / 26 + std::abs(v) / 5 <= 1;
      uint8_t red = 238, green = 226, blue = 196;  // parchment
      // Two rings, at radius 42 and a thinner one at 37. Later tests overwrite earlier colours, so
      // the points lie over the rings and the long points over the short.
      if (std::abs(r - radius) < 1.2 || std::abs(r - radius + 5) < 0.7) red = 120, green = 84, blue = 40;
      if (short_point) red = 170, green = 120, blue = 60;
      if (long_point) {
        // Row 0 is the top, so a negative dy is up. Comparing dx with dy keeps the upper halves of
        // the east and west points out of the north colour.
        const bool north = dy < 0 && std::abs(dx) < std::abs(dy);
        red = north ? 190 : 40;
        green = north ? 30 : 50;
        blue = north ? 30 : 90;
      }
      // A 24-bit bitmap stores its pixels as blue, green, red.
      out.push_back(blue);
      out.push_back(green);
      out.push_back(red);
    }
    out.resize(out.size() + static_cast<std::size_t>(row_bytes - kPictureWidth * 3), 0);
  }
  return out;
}

// A short, quiet two-note chime: 16-bit mono PCM at 22,050 samples a second.
std::vector<uint8_t> chime_sound() {
  constexpr int kRate = 22050;
  // Integer division gives 9922 samples, about 0.45 seconds.
  constexpr int kSamples = kRate * 45 / 100;
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36, plus two bytes a sample.
  append_u32(out, 36 + kSamples * 2);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  append_u32(out, 16);
  append_u16(out, 1);
  append_u16(out, 1);
  append_u32(out, kRate);
  append_u32(out, kRate * 2);
  append_u16(out, 2);
  append_u16(out, 16);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  append_u32(out, kSamples * 2);
  const double kPi = std::acos(-1.0);
  for (int i = 0; i < kSamples; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double first = std::sin(2 * kPi * 880 * t) * std::exp(-t * 9);
    // The second note enters after 0.12 seconds while the first is still dying away.
    const double second = t > 0.12 ? std::sin(2 * kPi * 1318.5 * (t - 0.12)) * std::exp(-(t - 0.12) * 8) : 0;
    // The volume rises from 0 to full over the first 2.5 milliseconds, about 55 samples, to soften
    // the attack.
    const double fade_in = std::min(1.0, t * 400);
    // The sum cannot pass 5000 * 1.8 = 9000, well within 16 bits. The cast to unsigned keeps the
    // bit pattern of negative samples.
    append_u16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(5000 * fade_in * (first + 0.8 * second)))));
  }
  return out;
}

// Binary mode keeps the bytes as they are. If the file cannot be opened, the stream is already
// failed and the result is false.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Swaps the file name and keeps the directory: "out/tour.qmw" with "chime.wav" gives
// "out/chime.wav". Without a slash the name alone is used.
std::string beside(const std::string& path, const std::string& name) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

// Turns a parsed source into files through one document kept in memory. An object is meant for one
// build, since its title index and clock carry on from the constructor.
class SampleBuilder {
 public:
  SampleBuilder() : services_(stderr), document_(services_, preferences_) {
    // The creator and the clock are set before make_new, so that both are in place when the empty
    // document is made.
    preferences_.set_creator("QMTOUR");
    tick();
    document_.make_new();
  }

  bool build(const TourSource& tour, const std::string& out_path) {
    document_.options.title = tour.title;
    document_.spaces.set_document_title(tour.title);
    for (const std::string& option : tour.options) {
      if (option == "typing") document_.options.typing = true;
      if (option == "compass") document_.options.compass = true;
    }
    // The order matters: links need every destination to exist, and their anchors refer to texts
    // stored by fill_spaces. The first stage to fail stops the rest.
    if (!make_spaces(tour) || !fill_spaces(tour) || !make_links(tour)) return false;

    const std::vector<WindowRecord> windows = window_records();
    SaveSettings settings;
    settings.save_as = true;
    if (save_document(document_, out_path, windows, settings) != SaveResult::Saved) return false;
    if (!write_file(beside(out_path, "chime.wav"), chime_sound())) return fail("cannot write chime.wav");
    // Comes after the document is saved, because the reading is stamped with that file's time.
    return save_notes(tour, out_path);
  }

 private:
  // The clock stands still between calls. The first call, in the constructor, gives kSampleClock +
  // 1 and the first space takes the second after it.
  void tick() { services_.set_fixed_now(kSampleClock + ++ticks_); }
  bool fail(const std::string& why) {
    std::cerr << "build_sample: " << why << "\n";
    return false;
  }
  int16_t index_of(const std::string& title) const {
    const auto found = indexes_.find(title);
    return found == indexes_.end() ? -1 : found->second;
  }

  bool make_spaces(const TourSource& tour) {
    // The latest "==" space, parent of the "===" spaces that follow it. read_source has made sure
    // that a "==" comes first.
    int16_t level_one = document_.spaces.root_index();
    for (const SpaceSource& space : tour.spaces) {
      // Links find their destinations by title alone, so titles must differ across the whole tour,
      // not just among siblings.
      if (indexes_.count(space.title) > 0) return fail("two spaces are titled \"" + space.title + "\"");
      tick();
      const int16_t parent = space.level == 1 ? document_.spaces.root_index() : level_one;
      const int16_t index = make_space(document_, space.title, {PlaceKind::LastChild, parent});
      if (index < 0) return fail("cannot make \"" + space.title + "\"");
      if (space.level == 1) level_one = index;
      indexes_[space.title] = index;
      // Map positions are fixed-point with 16 fraction bits: 1.5 map units become 98304.
      set_map_position(document_, index, static_cast<int32_t>(std::lround(space.map_x * 65536)),
                       static_cast<int32_t>(std::lround(space.map_y * 65536)));
    }
    return true;
  }

  bool fill_spaces(const TourSource& tour) {
    const TextDefaults defaults = document_.text_defaults();
    for (const SpaceSource& space : tour.spaces) {
      const int16_t index = index_of(space.title);
      const SpaceIdentity identity = document_.spaces.record_at(index).identity();
      if (space.colour) recolour_space(document_, index, space.colour);
      for (const std::string& keyword : space.keywords) {
        const std::string stored = CharacterSets::standard().to_stored(keyword);
        const int16_t known = document_.keywords.find(stored);
        // True when it fails: a keyword already in the document is assigned to this space, and a
        // new one is created with the space as its first holder.
        if (known >= 0 ? !document_.keywords.assign(known, identity) : document_.keywords.create(stored, identity) < 0) {
          return fail("cannot give \"" + space.title + "\" the keyword \"" + keyword + "\"");
        }
      }
      // Colour and keywords are done by now, so a space without text still gets them.
      if (space.text.empty()) continue;
      // Checked before offsets into the text are narrowed to int16_t, for the picture here and for
      // the anchors in make_links.
      if (space.text.size() > static_cast<std::size_t>(kMaxTextLength)) return fail("\"" + space.title + "\" is too long");
      // The text is stored the way an editing window's would be, so the pane is filled with what
      // such a window holds.
      TextPaneState pane;
      pane.editing = true;
      pane.set_text(space.text);
      pane.styles = style_table(space, defaults);
      if (space.picture_at >= 0) {
        PictureEntry picture;
        picture.anchor = static_cast<int16_t>(space.picture_at);
        picture.display = {0, 0, kPictureWidth, kPictureHeight};
        pane.pictures.push_back(picture);
        // The entry and its data are pushed together, so that both lists keep the same index.
        pane.picture_data.push_back(compass_picture());
      }
      tick();
      if (!store_from_text_window(document_.pool, document_.spaces, index, pane, services_.now(), services_)) {
        return fail("cannot store the text of \"" + space.title + "\"");
      }
    }
    return true;
  }

  // The default run, and a bold run over each bold range followed by a plain one.
  static std::vector<uint8_t> style_table(const SpaceSource& space, const TextDefaults& defaults) {
    std::vector<StyleRun> runs{default_style_run(defaults)};
    for (const auto& [start, end] : space.bold) {
      StyleRun bold = default_style_run(defaults);
      bold.first_character = static_cast<uint32_t>(start);
      bold.face = kFaceBold;
      // A bold run that starts where the last run starts replaces it, as when bold opens the text
      // or follows straight on another bold range.
      if (runs.back().first_character == bold.first_character) runs.pop_back();
      runs.push_back(bold);
      StyleRun plain = default_style_run(defaults);
      plain.first_character = static_cast<uint32_t>(end);
      // Bold that reaches the end of the text needs no plain run after it. In a text of 20
      // characters, bold over [4, 8) gives plain, bold from 4 and plain from 8.
      if (end < static_cast<int>(space.text.size())) runs.push_back(plain);
    }
    // A two-byte count, high byte first, then the runs at a fixed size each; 300 runs would begin
    // with the bytes 1 and 44.
    std::vector<uint8_t> table(2 + runs.size() * kStyleRunSize, 0);
    table[0] = static_cast<uint8_t>(runs.size() >> 8);
    table[1] = static_cast<uint8_t>(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) write_style_run(table, static_cast<int>(i), runs[i]);
    return table;
  }

  bool make_links(const TourSource& tour) {
    for (const SpaceSource& space : tour.spaces) {
      for (const LinkSource& link : space.links) {
        const int16_t destination = index_of(link.destination);
        if (destination < 0) {
          // The number is that of the space's heading, as links do not record their own line.
          return fail("line " + std::to_string(space.line) + ": no space \"" + link.destination + "\" to link to");
        }
        tick();
        // A basic link passes -1 for both anchors.
        if (!make_link(document_, index_of(space.title), destination, link.path, link.guard,
                       static_cast<int16_t>(link.anchor_start), static_cast<int16_t>(link.anchor_end), 0, std::nullopt)) {
          return fail("cannot link \"" + space.title + "\" to \"" + link.destination + "\"");
        }
      }
    }
    return true;
  }

  // The map of the whole tour on the left, the cover's text window beside it, active.
  std::vector<WindowRecord> window_records() const {
    WindowRecord map;
    map.window_class = kWindowClassView;
    map.view_type = static_cast<int16_t>(ViewType::Map);
    map.left = 0, map.top = 0, map.width = 290, map.height = 410;
    map.map_scale = 48;
    const WritingSpace& root = document_.spaces.record_at(document_.spaces.root_index());
    map.space_id = root.id;
    map.creator = root.creator;
    WindowRecord text;
    text.window_class = kWindowClassText;
    // The left edge equals the map's width, so the two windows meet without overlapping.
    text.left = 290, text.top = 0, text.width = 400, text.height = 410;
    text.active = {1, 0};
    const WritingSpace& cover = document_.spaces.record_at(document_.spaces.cover_index());
    text.space_id = cover.id;
    text.creator = cover.creator;
    return {map, text};
  }

  // The reading beside the document: the cover read, and the source's margin notes.
  bool save_notes(const TourSource& tour, const std::string& out_path) {
    Reading reading;
    reading.start(services_);
    const int16_t cover = document_.spaces.cover_index();
    // No tick is taken here, so the visit carries the time of the last thing made in the document.
    reading.history.add_visit(document_.spaces, document_.spaces.record_at(cover), services_.now());
    for (const SpaceSource& space : tour.spaces) {
      for (const std::string& note : space.notes) {
        // Notes are tied to a space's identity, not to its index in the store.
        const SpaceIdentity identity = document_.spaces.record_at(index_of(space.title)).identity();
        if (reading.notes.save_note(services_, identity, note) != NoteSaveResult::Saved) return fail("cannot keep a note");
      }
    }
    const std::string path = reading_path_for(out_path);
    // Stamped with the document file's time, so that opening the reading finds it unchanged.
    const ReadingDocument named = reading_document(document_, services_.file_modified_time(out_path));
    if (!save_reading(reading, named, path, services_)) {
      return fail("cannot write " + path);
    }
    return true;
  }

  // The document is built from the services and preferences, so they must be declared before it:
  // members are constructed in this order and destroyed in reverse.
  ConsoleServices services_;
  Preferences preferences_;
  Document document_;
  std::map<std::string, int16_t> indexes_;
  uint32_t ticks_ = 0;
};

}  // namespace
}  // namespace qm

// Exits with 2 for wrong usage, 1 when reading or building fails, and 0 when all the files are
// written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: build_sample <tour.txt> <output.qmw>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "build_sample: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string problem;
  const std::optional<qm::TourSource> tour = qm::read_source(in, problem);
  if (!tour) {
    std::cerr << argv[1] << ": " << problem << "\n";
    return 1;
  }
  qm::SampleBuilder builder;
  return builder.build(*tour, argv[2]) ? 0 : 1;
}

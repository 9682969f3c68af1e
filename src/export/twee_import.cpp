// The import runs in two passes over the passages: the first makes every writing space (so
// that any link can find its target, which may come later in the story), the second gives
// each space its text, links and keywords. Names resolve through one hash map of the full
// UTF-8 names, titles stay unique through UniqueTitles, so the import is linear in the story.
//
// Invariants:
//  - a link is made only to a space that was made; the markup of any other link stays in the
//    text as it was written, so nothing of the story is lost;
//  - a text link's anchor is exactly its visible text in the stored text;
//  - the first passage of a name is the one its links reach; later ones get unique titles.
#include "export/twee_import.h"


#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "export/text_import.h"
#include "store/character_sets.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"

namespace qm {

namespace {

// Twine's 100-pixel card is one map unit.
int32_t map_coordinate(double pixels) {
  const double units = std::round(pixels * kMapUnit / 100.0);
  const double lowest = std::numeric_limits<int32_t>::min();
  const double highest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(units, lowest, highest));
}

struct PlannedLink {
  int32_t start = 0;
  int32_t end = 0;
  int16_t destination = -1;
};

class StoryImport {
 public:
  StoryImport(Document& document, const TweeStory& story, std::string_view fallback_title)
      : document_(document), story_(story), fallback_title_(fallback_title) {}

  TweeImportReport run() {
    report_.problems = story_.problems;
    classify();
    name_story();
    if (story_.passages.empty()) return report_;
    for (int16_t k = 0; k < document_.keywords.count(); ++k) {
      if (const std::optional<KeywordEntry> entry = document_.keywords.keyword(k)) keyword_by_name_.emplace(entry->name, k);
    }
    choose_start();
    make_spaces();
    fill_spaces();
    report_left_out_tags();
    return report_;
  }

 private:
  // One passage as the import places it: from the story, or made up for it.
  struct Placed {
    const TweePassage* passage = nullptr;
    bool in_story_data = false;
    std::size_t story_index = kMadeUp;  // its place in the story's passages
    int16_t index = -1;
    int replaced = 0;  // characters of the name that became "?"
  };
  static constexpr std::size_t kMadeUp = static_cast<std::size_t>(-1);

  void problem(TweeProblemKind kind, std::string message) { report_.problems.push_back({kind, std::move(message)}); }

  std::string display(std::string_view utf8, int& replaced) {
    int count = 0;
    std::string out = display_text_from_utf8(utf8, &count);
    replaced += count;
    return out;
  }

  void classify() {
    const TweePassage* story_title = nullptr;
    const TweePassage* story_data = nullptr;
    for (const TweePassage& passage : story_.passages) {
      if (!is_story_data_passage(passage)) {
        regular_.push_back(&passage);
        continue;
      }
      if (passage.name == "StoryTitle" && story_title == nullptr) {
        story_title = &passage;
      } else if (passage.name == "StoryData" && story_data == nullptr) {
        story_data = &passage;
      } else {
        other_data_.push_back(&passage);
      }
    }
    story_title_ = story_title;
    story_data_ = story_data;
  }

  void name_story() {
    int ignored = 0;
    // The title is the first line of StoryTitle; the space keeps the whole text.
    const std::string_view title =
        story_title_ != nullptr ? trim_twee_blanks(std::string_view(story_title_->text).substr(0, story_title_->text.find('\n')))
                                : std::string_view();
    if (!title.empty()) {
      report_.title = display(title, ignored);
    } else {
      report_.title = std::string(fallback_title_);
    }
    document_.options.title = report_.title;
    document_.spaces.set_document_title(report_.title);
  }

  void choose_start() {
    // Every name reaches its first passage; the start passage is looked for among them.
    for (std::size_t i = 0; i < story_.passages.size(); ++i) by_name_.emplace(story_.passages[i].name, i);
    space_of_.assign(story_.passages.size(), -1);
    std::optional<std::string> named;
    if (story_data_ != nullptr) {
      const nlohmann::json data = nlohmann::json::parse(story_data_->text, nullptr, false);
      if (data.is_discarded() || !data.is_object()) {
        problem(TweeProblemKind::MalformedStoryData,
                "passage \"StoryData\" (" + story_data_->where + "): not a JSON object; kept as text");
      } else if (const auto start = data.find("start"); start != data.end() && start->is_string()) {
        named = start->get<std::string>();
      }
    }
    start_ = nullptr;
    if (named) {
      const auto found = by_name_.find(*named);
      if (found != by_name_.end() && !is_story_data_passage(story_.passages[found->second])) {
        start_ = &story_.passages[found->second];
      } else {
        problem(TweeProblemKind::MissingStart, "the start passage " + quoted_name(*named) +
                                                   " is not in the story; the cover is the passage \"Start\", or "
                                                   "else the first");
      }
    }
    if (start_ == nullptr) {
      const auto found = by_name_.find("Start");
      if (found != by_name_.end() && !is_story_data_passage(story_.passages[found->second])) {
        start_ = &story_.passages[found->second];
      }
    }
    if (start_ == nullptr && !regular_.empty()) start_ = regular_.front();
  }

  void make_spaces() {
    titles_.reserve(kStoryDataTitle);
    auto place = [this](const TweePassage* passage, bool in_story_data) {
      placed_.push_back({passage, in_story_data, static_cast<std::size_t>(passage - story_.passages.data())});
    };
    if (start_ != nullptr) place(start_, false);
    for (const TweePassage* passage : regular_) {
      if (passage != start_) place(passage, false);
    }
    // Made-up passages live as long as this import.
    made_up_.reserve(2);
    if (story_title_ == nullptr) {
      made_up_.push_back(TweePassage{"StoryTitle", {}, std::nullopt, windows_1252_to_utf8(report_.title), "(made)"});
    }
    if (story_data_ == nullptr) {
      // Its text is written once the start passage has its title.
      made_up_.push_back(TweePassage{"StoryData", {}, std::nullopt, {}, "(made)"});
    }
    if (story_title_ != nullptr) {
      place(story_title_, true);
    } else {
      placed_.push_back({&made_up_.front(), true});
    }
    if (story_data_ != nullptr) {
      place(story_data_, true);
    } else {
      placed_.push_back({&made_up_.back(), true});
    }
    for (const TweePassage* passage : other_data_) place(passage, true);

    const int16_t root = document_.spaces.root_index();
    int16_t container = -1;
    bool first = true;
    for (Placed& placed : placed_) {
      if (full_) break;
      if (placed.in_story_data && container < 0) {
        container = make(kStoryDataTitle, root, first);
        first = false;
        if (container < 0) break;
      }
      const TweePassage& passage = *placed.passage;
      const std::string wanted = display(passage.name, placed.replaced);
      const bool collides = titles_.taken(wanted);
      const std::string title = titles_.take(wanted);
      placed.index = make(title, placed.in_story_data ? container : root, first && !placed.in_story_data);
      first = false;
      if (placed.index < 0) break;
      ++report_.passages;
      const bool in_story = placed.story_index != kMadeUp;
      if (in_story) space_of_[placed.story_index] = placed.index;
      const std::string shown = windows_1252_to_utf8(title);
      const auto first_of_name = by_name_.find(passage.name);
      if (in_story && first_of_name != by_name_.end() && first_of_name->second != placed.story_index) {
        problem(TweeProblemKind::DuplicateName, "passage " + quoted_name(passage.name) + " (" + passage.where +
                                                    "): another passage has this name; links to it go to the first, "
                                                    "and this one is titled " +
                                                    quoted_name(shown));
      } else if (collides) {
        const std::string why = wanted.size() > kTitleLength ? "its name cut to 25 characters is another passage's title"
                                : wanted == kStoryDataTitle ? "its name is the title of the space that holds the story data"
                                                            : "its name is another passage's title";
        problem(TweeProblemKind::TitleCollision,
                "passage " + quoted_name(passage.name) + " (" + passage.where + "): " + why + "; titled " + quoted_name(shown));
      }
      if (passage.position) {
        WritingSpace record = document_.spaces.record_at(placed.index);
        record.map_x = map_coordinate(passage.position->x);
        record.map_y = map_coordinate(passage.position->y);
        document_.spaces.put_space(placed.index, record);
      }
    }
    if (story_data_ == nullptr) {
      // The start is named by its title, as the Twee export names it.
      nlohmann::ordered_json data = nlohmann::ordered_json::object();
      data["ifid"] = fresh_ifid(document_.services());
      if (start_ != nullptr && !placed_.empty() && placed_.front().index >= 0) {
        data["start"] = windows_1252_to_utf8(document_.spaces.title_of(placed_.front().index));
      }
      made_up_.back().text = data.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
  }

  // A space titled `title` as the last child of parent (the first, for the cover). -1 when
  // the document is full, reported once.
  int16_t make(std::string_view title, int16_t parent, bool cover) {
    const int16_t index =
        make_space(document_, title, {cover ? PlaceKind::FirstChild : PlaceKind::LastChild, parent});
    if (index < 0 && !full_) {
      full_ = true;
      problem(TweeProblemKind::DocumentFull,
              "the document cannot hold more writing spaces; the passages from " + quoted_name(windows_1252_to_utf8(title)) +
                  " on are left out");
    }
    return index;
  }

  // The space of the first passage of that name (blanks around it ignored), or -1. A target
  // is cut as names are cut when they are read.
  int16_t destination_of(std::string_view target) const {
    target = first_characters(target, kMaxNameBytes);
    auto found = by_name_.find(target);
    if (found == by_name_.end()) found = by_name_.find(trim_twee_blanks(target));
    return found == by_name_.end() ? -1 : space_of_[found->second];
  }

  // Appends UTF-8 text in the display set, counting the characters that became "?".
  static void append_display(std::string& out, std::string_view utf8, int& replaced) {
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; })) {
      out.append(utf8);
      return;
    }
    int count = 0;
    out += display_text_from_utf8(utf8, &count);
    replaced += count;
  }

  void fill_spaces() {
    int links_left = kMaxLinks - document_.links.count();
    for (const Placed& placed : placed_) {
      if (placed.index < 0) continue;
      const TweePassage& passage = *placed.passage;
      int replaced = placed.replaced;
      const PassageMarkup markup = find_links(passage.text);
      std::size_t counted_to = 0;
      long line = 1;
      for (std::size_t open : markup.unclosed) {
        line += std::count(passage.text.begin() + static_cast<std::ptrdiff_t>(counted_to),
                           passage.text.begin() + static_cast<std::ptrdiff_t>(open), '\n');
        counted_to = open;
        problem(TweeProblemKind::UnclosedLink, "passage " + quoted_name(passage.name) + " (" + passage.where + "), line " +
                                                   std::to_string(line) +
                                                   " of its text: \"[[\" is not closed on its line; kept as text");
      }
      std::string text;
      text.reserve(passage.text.size());
      std::vector<PlannedLink> links;
      std::size_t at = 0;
      for (const LinkMarkup& link : markup.links) {
        append_display(text, std::string_view(passage.text).substr(at, link.begin - at), replaced);
        const int16_t destination = destination_of(link.target);
        if (destination >= 0 && links_left > 0) {
          PlannedLink planned;
          planned.start = static_cast<int32_t>(text.size());
          append_display(text, link.text, replaced);
          planned.end = static_cast<int32_t>(text.size());
          planned.destination = destination;
          links.push_back(planned);
          --links_left;
        } else {
          append_display(text, std::string_view(passage.text).substr(link.begin, link.end - link.begin), replaced);
          if (destination < 0 && by_name_.count(trim_twee_blanks(first_characters(link.target, kMaxNameBytes))) == 0) {
            problem(TweeProblemKind::MissingPassage, "passage " + quoted_name(passage.name) + " (" + passage.where +
                                                         "): a link to " + quoted_name(link.target) +
                                                         ", a passage the story does not have; kept as text");
          } else if (destination >= 0 && !links_full_) {
            links_full_ = true;
            problem(TweeProblemKind::DocumentFull, "the document cannot hold more links; from passage " +
                                                       quoted_name(passage.name) + " on, links are kept as text");
          }
        }
        at = link.end;
      }
      append_display(text, std::string_view(passage.text).substr(at), replaced);
      std::replace(text.begin(), text.end(), '\n', '\r');
      if (text.size() > static_cast<std::size_t>(kMaxTextLength)) {
        text.resize(kMaxTextLength);
        problem(TweeProblemKind::TextCut, "passage " + quoted_name(passage.name) + " (" + passage.where +
                                              "): the text is longer than 32,767 characters and was cut there");
        links_left += static_cast<int>(
            std::erase_if(links, [](const PlannedLink& link) { return link.end > kMaxTextLength; }));
      }
      store(placed.index, text);
      for (const PlannedLink& link : links) {
        if (make_text_link(placed.index, link)) ++report_.links;
      }
      assign_tags(placed.index, passage, replaced);
      if (replaced > 0) {
        report_.replaced_characters += replaced;
        problem(TweeProblemKind::CharactersReplaced, "passage " + quoted_name(passage.name) + " (" + passage.where +
                                                         "): " + std::to_string(replaced) +
                                                         (replaced == 1 ? " character" : " characters") +
                                                         " that Windows-1252 cannot hold became \"?\"");
      }
    }
  }

  // A text link as make_link makes one (no path, no guard, arrival at the top), its stamp
  // and creator made once for the whole import.
  bool make_text_link(int16_t source, const PlannedLink& link) {
    if (!link_stamp_) {
      link_stamp_ = LinkRecord{};
      link_stamp_->link_id = document_.now();
      link_stamp_->creator.set(document_.creator());
    }
    LinkRecord record = *link_stamp_;
    const WritingSpace& from = document_.spaces.record_at(source);
    const WritingSpace& to = document_.spaces.record_at(link.destination);
    record.source_id = from.id;
    record.source_creator = from.creator;
    record.destination_id = to.id;
    record.destination_creator = to.creator;
    record.anchor_start = static_cast<int16_t>(link.start);
    record.anchor_length = static_cast<int16_t>(link.end - link.start);
    return document_.links.append(record, "", "");
  }

  void store(int16_t index, const std::string& text) {
    if (text.empty()) return;
    TextPaneState pane;
    pane.editing = true;
    pane.set_text(text);
    pane.justification = document_.default_justification();
    store_from_text_window(document_.pool, document_.spaces, index, pane, document_.now(), document_.services());
  }

  void assign_tags(int16_t index, const TweePassage& passage, int& replaced) {
    const SpaceIdentity space = document_.spaces.record_at(index).identity();
    const CharacterSets& sets = CharacterSets::standard();
    for (const std::string& tag : passage.tags) {
      const std::string name = sets.to_stored(display(tag, replaced)).substr(0, kTitleLength);
      // Tags differ by letter case ("Widget" and "widget" are two tags to a story format),
      // so keywords are matched here exactly, not as the keyword lookup matches them.
      const auto found = keyword_by_name_.find(name);
      if (found != keyword_by_name_.end()) {
        document_.keywords.assign(found->second, space);
      } else if (keywords_full_) {
        ++tags_left_out_;
      } else if (const int16_t made = document_.keywords.create(name, space); made >= 0) {
        keyword_by_name_.emplace(name, made);
        ++report_.tags;
      } else {
        // The table is full (its Advice was shown once): later new tags are only counted.
        keywords_full_ = true;
        first_left_out_tag_ = tag;
        ++tags_left_out_;
      }
    }
  }

  void report_left_out_tags() {
    if (tags_left_out_ == 0) return;
    problem(TweeProblemKind::DocumentFull,
            "the document cannot hold more keywords; " + std::to_string(tags_left_out_) +
                (tags_left_out_ == 1 ? " tag, " : " tags, the first ") + quoted_name(first_left_out_tag_) +
                (tags_left_out_ == 1 ? ", is" : ", are") + " left out");
  }

  Document& document_;
  const TweeStory& story_;
  std::string_view fallback_title_;
  TweeImportReport report_;
  std::vector<const TweePassage*> regular_;
  std::vector<const TweePassage*> other_data_;
  const TweePassage* story_title_ = nullptr;
  const TweePassage* story_data_ = nullptr;
  const TweePassage* start_ = nullptr;
  std::vector<TweePassage> made_up_;  // at most two, reserved so that pointers to them hold
  std::vector<Placed> placed_;
  std::unordered_map<std::string_view, std::size_t> by_name_;  // the first passage of every name
  std::vector<int16_t> space_of_;  // per story passage: its space, or -1 while it has none
  std::optional<LinkRecord> link_stamp_;
  std::unordered_map<std::string, int16_t> keyword_by_name_;  // stored-set names, exact
  UniqueTitles titles_;
  bool full_ = false;
  bool links_full_ = false;
  bool keywords_full_ = false;
  int tags_left_out_ = 0;  // new tags the full keyword table could not take
  std::string first_left_out_tag_;
};


}  // namespace

bool is_story_data_passage(const TweePassage& passage) {
  if (passage.name == "StoryTitle" || passage.name == "StoryData" || passage.name == "StorySettings" ||
      passage.name == "StoryIncludes") {
    return true;
  }
  return std::any_of(passage.tags.begin(), passage.tags.end(),
                     [](const std::string& tag) { return tag == "stylesheet" || tag == "script"; });
}

TweeImportReport import_twee_story(Document& document, const TweeStory& story, std::string_view fallback_title) {
  return StoryImport(document, story, fallback_title).run();
}

std::string UniqueTitles::take(std::string_view title) {
  const std::string base(title.substr(0, kTitleLength));
  if (taken_.insert(base).second) return base;
  int& next = next_suffix_[base];
  if (next < 2) next = 2;
  while (true) {
    const std::string suffix = " (" + std::to_string(next++) + ")";
    std::string candidate = base.substr(0, kTitleLength - std::min(kTitleLength, suffix.size())) + suffix;
    if (taken_.insert(candidate).second) return candidate;
  }
}

std::string fresh_ifid(Services& services) {
  // 15 random bits per call; nine calls cover the 128 bits.
  uint8_t bytes[16] = {};
  uint32_t pool = 0;
  int bits = 0;
  for (uint8_t& byte : bytes) {
    if (bits < 8) {
      pool = (pool << 15) | static_cast<uint32_t>(services.random() & 0x7FFF);
      bits += 15;
    }
    byte = static_cast<uint8_t>(pool >> (bits - 8));
    bits -= 8;
    pool &= (1u << bits) - 1;
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0F];
  }
  return out;
}


std::string twee_import_report_text(const TweeImportReport& report,
                                    const std::function<std::string(std::string_view)>& shown_problem) {
  std::string text;
  append_report_count(text, "passages", report.passages);
  append_report_count(text, "links", report.links);
  append_report_count(text, "tags", report.tags);
  append_report_count(text, "characters replaced by \"?\"", report.replaced_characters);
  append_report_count(text, "problems", static_cast<long long>(report.problems.size()));
  for (const TweeProblem& problem : report.problems) {
    text += "  ";
    text += shown_problem(problem.message);
    text += '\n';
  }
  return text;
}

void append_report_count(std::string& text, std::string_view what, long long count) {
  text += what;
  text += ": ";
  text += std::to_string(count);
  text += '\n';
}

}  // namespace qm

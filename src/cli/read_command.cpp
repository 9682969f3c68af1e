// qmw read: the reading engine driven by lines of text. The reader keeps the text window list
// the desktop would keep (at most 20, the oldest closed first) and carries out the moves link
// following decides. Output lines:
//   "@ INDEX TITLE"          an arrival, followed by the space's text, each line indented by two
//   "LEVEL: TITLE: TEXT"     an alert
//   "(beep)"                 a beep
//   "[K] ROW"                a link browser row, numbered from 1; after a request that needs the
//                            link list the next input line is the choice (anything else cancels)
// Numbers typed in commands are the numbers shown (history entries, bookmarks, rows from 1).
#include "cli/read_command.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "cli/command_session.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "store/character_sets.h"
#include "files/document_reader.h"
#include "navigation/reading_file.h"
#include "navigation/find.h"
#include "navigation/link_browser.h"
#include "navigation/link_following.h"
#include "navigation/path_order.h"
#include "navigation/reading.h"
#include "platform/console_services.h"
#include "store/document.h"
#include "store/text_storage.h"

namespace qm {

namespace {

// Part of the desktop's text window list: at most this many windows are open.
constexpr std::size_t kMaxTextWindows = 20;

// The characters that end a clicked word: space, tab, . , ; : " ( ) { } < > the digits 1
// and 3, carriage return, the four typographic quotes and "*".
bool is_word_delimiter(uint8_t c) {
  static constexpr std::string_view kDelimiters = " \t.,;:\"(){}<>13\r*\x91\x92\x93\x94";
  return kDelimiters.find(static_cast<char>(c)) != std::string_view::npos;
}

// The word around character `position` of a display-set text: back from the position while
// the character before is no delimiter, forward to the first delimiter at or after it.
std::string word_at(const std::string& text, int position) {
  const int length = static_cast<int>(text.size());
  position = std::clamp(position, 0, length);
  int start = position;
  while (start > 0 && !is_word_delimiter(static_cast<uint8_t>(text[start - 1]))) --start;
  int end = position;
  while (end < length && !is_word_delimiter(static_cast<uint8_t>(text[end]))) ++end;
  return text.substr(start, end - start).substr(0, kMaxResponse);
}

std::optional<int> parse_number(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stoi(text);
}

class Reader {
 public:
  Reader(const ReadSettings& settings, std::FILE* out)
      : settings_(settings),
        out_(out),
        services_(out, false, settings.seed.value_or(std::random_device{}())),
        document_(services_, preferences_),
        following_(document_, reading_) {
    if (settings.fixed_now != 0) services_.set_fixed_now(settings.fixed_now);
    services_.print_lines_through(terminal_text);
  }

  bool open() {
    // A reader never saves the document: its texts may stay in the file's pages.
    LoadSettings load;
    load.texts_in_place = true;
    const LoadResult loaded = open_document_file(document_, settings_.file, load);
    if (!loaded.loaded) return false;
    file_time_ = loaded.file_time;
    reading_.start(services_);
    if (!settings_.reading.empty()) open_reading_file(settings_.reading);
    if (windows_.empty()) apply(following_.cover(windows_, active_));
    return true;
  }

  void run(std::istream& input) {
    std::string line;
    while (next_line(input, line)) {
      if (!command(line, input)) break;
    }
  }

 private:
  static bool next_line(std::istream& input, std::string& line) {
    if (!std::getline(input, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

  void print(const std::string& line) { std::fprintf(out_, "%s\n", line.c_str()); }
  std::string shown_title(int16_t index) const { return terminal_text(document_.spaces.title_of(index)); }

  int16_t shown() const {
    if (active_ < 0 || active_ >= static_cast<int>(windows_.size())) return -1;
    return windows_[static_cast<std::size_t>(active_)];
  }
  std::string shown_text() const {
    const int16_t index = shown();
    if (!document_.spaces.valid(index)) return {};
    auto text = plain_text(document_.pool, document_.spaces.record_at(index));
    if (!text) return {};
    return std::string(text->begin(), text->end() - 1);
  }

  void apply(const Move& move) {
    switch (move.kind) {
      case MoveKind::Nothing: return;
      case MoveKind::Activate: active_ = move.window; break;
      case MoveKind::Show: windows_[static_cast<std::size_t>(move.window)] = move.space; active_ = move.window; break;
      case MoveKind::Open:
        if (windows_.size() >= kMaxTextWindows) windows_.erase(windows_.begin());
        windows_.push_back(move.space);
        active_ = static_cast<int>(windows_.size()) - 1;
        break;
    }
    print("@ " + std::to_string(move.space) + " " + shown_title(move.space));
    const std::string text = shown_text();
    std::size_t from = 0;
    while (from < text.size()) {
      std::size_t end = text.find('\r', from);
      if (end == std::string::npos) end = text.size();
      print("  " + terminal_text(std::string_view(text).substr(from, end - from)));
      from = end + 1;
    }
  }

  void follow(const FollowRequest& request, std::istream& input) {
    FollowResult result = following_.follow(windows_, active_, request);
    if (result.outcome == FollowOutcome::Offer) {
      std::vector<uint8_t> marks(static_cast<std::size_t>(document_.links.count()), 0);
      for (int16_t link : result.candidates) marks[static_cast<std::size_t>(link)] = 1;
      const std::vector<LinkRow> rows = link_browser_rows(document_, shown(), &marks, reading_.history, services_);
      print_rows(rows);
      std::string choice;
      if (!next_line(input, choice)) return;
      const std::optional<int> k = parse_number(choice);
      if (!k || *k < 1 || *k > static_cast<int>(rows.size())) return;
      result = following_.follow_chosen(windows_, active_, rows[static_cast<std::size_t>(*k - 1)].link);
    }
    if (result.outcome == FollowOutcome::Beep) print("(beep)");
    apply(result.move);
  }

  void print_rows(const std::vector<LinkRow>& rows) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
      print("[" + std::to_string(k + 1) + "] " + terminal_text(rows[k].text));
    }
  }

  void open_reading_file(const std::string& path) {
    const ReadingOpened opened = open_reading(reading_, reading_document(document_, file_time_), path, services_);
    if (!opened.go_to) return;
    apply(following_.go_to(windows_, active_, *opened.go_to));
    reading_.history.set_count(opened.history_count);
  }

  std::optional<std::string> display(const std::string& typed) {
    std::optional<std::string> converted = typed_display_text(typed);
    if (!converted) print("(beep)");  // a character the display set cannot hold is refused
    return converted;
  }

  // One line of input; false to stop reading.
  bool command(const std::string& line, std::istream& input) {
    if (line.empty() || line.front() != ':') {
      std::optional<std::string> response = display(line);
      if (!response) return true;
      FollowRequest request;
      request.response = response->substr(0, kMaxResponse);
      follow(request, input);
      return true;
    }
    const std::size_t space = line.find(' ');
    const std::string name = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
    const std::optional<int> number = parse_number(argument);
    const int16_t here = shown();

    if (name == "quit") return false;
    if (name == "click" && number) {
      FollowRequest request;
      request.response = word_at(shown_text(), *number);
      request.click = ClickPoint{0, 0};  // no layout here: picture links cannot be hit
      request.click_character = *number;
      follow(request, input);
    } else if (name == "back") {
      apply(following_.back(windows_, active_));
    } else if (name == "cover") {
      apply(following_.cover(windows_, active_));
    } else if (name == "up" || name == "prev" || name == "next" || name == "down") {
      const StructuralMove move = name == "up"     ? StructuralMove::Parent
                                  : name == "prev" ? StructuralMove::PreviousSibling
                                  : name == "next" ? StructuralMove::NextSibling
                                                   : StructuralMove::FirstChild;
      apply(following_.structural(windows_, active_, move));
    } else if (name == "links") {
      print_rows(link_browser_rows(document_, here, nullptr, reading_.history, services_));
    } else if (name == "follow" && number) {
      const std::vector<LinkRow> rows =
          link_browser_rows(document_, here, nullptr, [](std::string_view) { return false; });
      if (*number >= 1 && *number <= static_cast<int>(rows.size())) {
        LinkRecord record;
        if (document_.links.read(rows[static_cast<std::size_t>(*number - 1)].link, &record, nullptr, nullptr) ==
            LinkReadStatus::Done) {
          apply(following_.go_to(windows_, active_, record.destination()));
        }
      }
    } else if (name == "history") {
      for (const HistoryRow& row : following_.history_rows()) {
        print(std::to_string(row.entry + 1) + " " + terminal_text(row.title));
      }
    } else if (name == "rewind" && number) {
      apply(following_.rewind(windows_, active_, *number - 1));
    } else if (name == "visit" && number) {
      apply(following_.visit_entry(windows_, active_, *number - 1));
    } else if (name == "clear") {
      following_.clear_history();
    } else if (name == "mark") {
      reading_.bookmarks.toggle(services_, document_.spaces, reading_.history, here);
    } else if (name == "bookmarks") {
      for (const BookmarkMenuItem& item : reading_.bookmarks.menu_items()) {
        print(std::to_string(item.command - kFirstBookmarkCommand + 1) + " " + terminal_text(item.text));
      }
    } else if (name == "bookmark" && number) {
      apply(following_.use_bookmark(windows_, active_, *number - 1));
    } else if (name == "note") {
      std::optional<std::string> text = display(argument);
      if (text && document_.spaces.valid(here) && !document_.spaces.is_root(here)) {
        reading_.notes.save_note(services_, document_.spaces.record_at(here).identity(), *text);
      }
    } else if (name == "notes") {
      for (const MarginNote& note : reading_.notes.entries()) {
        const int16_t index = note.in_use != 0 ? document_.spaces.index_of(note.space) : -1;
        if (index < 0) continue;
        print(std::to_string(index) + " " + shown_title(index) + ": " + terminal_text(note.text));
      }
    } else if (name == "find") {
      std::optional<std::string> query = display(argument);
      if (!query) return true;
      FindOptions options;
      options.query = *query;
      if (auto matches = find_text(document_, &reading_.notes, options)) {
        for (const FindMatch& match : *matches) {
          print(std::to_string(match.index) + " " + terminal_text(match.title));
        }
      }
    } else if (name == "paths") {
      const PathBrowserNames names = path_browser_names(document_, here, reading_.current_path);
      for (std::size_t k = 0; k < names.names.size(); ++k) {
        print(std::string(static_cast<int>(k) == names.selected ? "* " : "  ") + terminal_text(names.names[k]));
      }
    } else if (name == "path") {
      std::optional<std::string> path = display(argument);
      if (!path) return true;
      const PathList list = path_list(document_, *path, here);
      for (std::size_t k = 0; k < list.items.size(); ++k) {
        print(std::string(static_cast<int>(k) == list.highlighted ? "* " : "  ") +
              std::to_string(list.items[k].index) + " " + terminal_text(list.items[k].text));
      }
    } else if (name == "save-reading" && !argument.empty()) {
      if (!save_reading(reading_, reading_document(document_, file_time_), argument, services_)) {
        tool_message("could not write \"" + argument + "\"");
      }
    } else if (name == "open-reading" && !argument.empty()) {
      open_reading_file(argument);
    } else {
      tool_message("not a command of the reader: " + line);
    }
    std::fflush(out_);
    return true;
  }

  const ReadSettings& settings_;
  std::FILE* out_;
  ConsoleServices services_;
  Preferences preferences_;
  Document document_;
  Reading reading_;
  LinkFollowing following_;
  std::vector<int16_t> windows_;
  int active_ = -1;
  std::optional<uint32_t> file_time_;
};

}  // namespace

int run_read(const ReadSettings& settings, std::istream& input, std::FILE* out) {
  Reader reader(settings, out);
  if (!reader.open()) return kExitFailure;
  reader.run(input);
  std::fflush(out);
  return kExitDone;
}

int run_read(const ReadSettings& settings) {
  if (settings.script.empty()) return run_read(settings, std::cin, stdout);
  std::ifstream script(settings.script, std::ios::binary);
  if (!script) {
    tool_message("cannot open the script \"" + settings.script + "\"");
    return kExitFailure;
  }
  return run_read(settings, script, stdout);
}

void register_read_command(CLI::App& app, int& status) {
  auto settings = std::make_shared<ReadSettings>();
  CLI::App* read = app.add_subcommand(
      "read", "Read a document in the terminal: type responses, or commands such as :click N, :back, :links, :quit");
  read->add_option("FILE", settings->file, "The document file")->required();
  read->add_option("--reading", settings->reading, "A reading file (.rdg) to open first");
  read->add_option("--script", settings->script, "Read the lines from this file instead of the keyboard");
  read->add_option("--seed", settings->seed, "Seed of the random source, for repeatable readings");
  read->callback([settings, &status] { status = run_read(*settings); });
}

}  // namespace qm

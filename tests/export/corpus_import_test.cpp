// Import and explode of real books: cut by paragraph and by chapter with a title delimiter, the
// pieces' titles, title delimiters, texts and deleted delimiters must account for every
// character of the book after the text conversion, apart from the blanks passed over between
// pieces; and no piece may be empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "export/text_export.h"
#include "export/text_import.h"
#include "store/text_storage.h"
#include "support/recording_services.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::RecordingServices;

struct MadePiece {
  std::string title;
  std::string text;  // display set, as the store gives it back
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Walks the source text along the pieces. Where a piece's title may or may not have come from
// before a title delimiter, or its delimiter may or may not have been deleted, both are tried;
// (piece, position) pairs that failed are remembered, so the walk stays linear in practice.
class Accounting {
 public:
  Accounting(std::string_view source, const std::vector<MadePiece>& pieces, const ExplodeSettings& settings)
      : source_(source), pieces_(pieces), settings_(settings) {}

  // An explicit stack rather than recursion: a book has thousands of pieces.
  bool holds() {
    struct State {
      std::size_t piece;
      std::vector<std::size_t> next;  // the positions the next piece may start at, to try
    };
    std::vector<State> stack;
    auto enter = [&](std::size_t piece, std::size_t at) {
      furthest_ = std::max(furthest_, piece);
      if (!failed_.insert({piece, at}).second) return;
      stack.push_back({piece, starts_after(piece, at)});
    };
    if (pieces_.empty()) return false;
    enter(0, 0);
    while (!stack.empty()) {
      State& state = stack.back();
      if (state.next.empty()) {
        stack.pop_back();
        continue;
      }
      const std::size_t at = state.next.back();
      state.next.pop_back();
      const std::size_t piece = state.piece + 1;
      if (piece == pieces_.size()) {
        std::size_t end = at;
        while (end < source_.size() && is_blank(source_[end])) ++end;
        if (end == source_.size()) return true;
        continue;
      }
      enter(piece, at);
    }
    return false;
  }
  std::size_t furthest_piece() const { return furthest_; }

 private:
  // Where the piece after this one may start, when this one starts at `at`; the likeliest last.
  std::vector<std::size_t> starts_after(std::size_t piece, std::size_t at) const {
    std::vector<std::size_t> next;
    const MadePiece& made = pieces_[piece];
    for (bool titled : {false, true}) {
      std::size_t start = at;
      if (titled) {
        if (settings_.title_delimiter.empty() || !title_stands_at(made.title, at)) continue;
        start = at + made.title.size() + settings_.title_delimiter.size();
      }
      const std::optional<std::size_t> text_end = text_stands_at(made.text, start);
      if (!text_end) continue;
      // Line feeds right after the text may be the text's own, dropped by the conversion.
      std::size_t with_line_feeds = *text_end;
      while (with_line_feeds < source_.size() && source_[with_line_feeds] == '\n') ++with_line_feeds;
      for (const auto& [end, deleted] : {std::pair{*text_end, false}, std::pair{*text_end, true},
                                         std::pair{with_line_feeds, false}, std::pair{with_line_feeds, true}}) {
        std::size_t after = end;
        if (deleted) {
          if (!settings_.delete_delimiter || settings_.delimiter.empty() ||
              source_.substr(after, settings_.delimiter.size()) != settings_.delimiter) {
            continue;
          }
          after += settings_.delimiter.size();
        }
        std::size_t skipped = after;
        while (skipped < source_.size() && is_blank(source_[skipped])) ++skipped;
        next.push_back(after);
        if (skipped != after) next.push_back(skipped);
      }
    }
    return next;
  }

  // The title, its carriage returns, line feeds and tabs having been made blanks, followed by
  // the title delimiter.
  bool title_stands_at(const std::string& title, std::size_t at) const {
    if (at + title.size() > source_.size()) return false;
    for (std::size_t i = 0; i < title.size(); ++i) {
      char c = source_[at + i];
      if (c == '\r' || c == '\n' || c == '\t') c = ' ';
      if (c != title[i]) return false;
    }
    return source_.substr(at + title.size(), settings_.title_delimiter.size()) == settings_.title_delimiter;
  }

  // Where the source stretch ends whose conversion (line feeds dropped, tabs five blanks) is
  // the text; nothing when there is none.
  std::optional<std::size_t> text_stands_at(const std::string& text, std::size_t at) const {
    std::size_t i = 0;
    while (i < text.size()) {
      if (at >= source_.size()) return std::nullopt;
      const char c = source_[at];
      if (c == '\n') {
        ++at;
      } else if (c == '\t') {
        if (text.compare(i, 5, "     ") != 0) return std::nullopt;
        i += 5;
        ++at;
      } else {
        if (c != text[i]) return std::nullopt;
        ++i;
        ++at;
      }
    }
    return at;
  }

  std::string_view source_;
  const std::vector<MadePiece>& pieces_;
  const ExplodeSettings& settings_;
  std::set<std::pair<std::size_t, std::size_t>> failed_;
  std::size_t furthest_ = 0;
};

ExplodeSettings by_paragraph() {
  ExplodeSettings settings;
  settings.name = "By paragraph";
  settings.several = true;
  settings.delimiter = "\r";
  return settings;
}

ExplodeSettings by_chapter() {
  ExplodeSettings settings;
  settings.name = "By chapter";
  settings.several = true;
  settings.delimiter = "CHAPTER";
  settings.title_delimiter = apply_escapes("/n");
  return settings;
}

class CorpusImportTest : public ::testing::Test {
 protected:
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};

  void SetUp() override {
    document.make_new();
    services.yes_no_answers = {true, true, true, true, true, true};
  }

  std::vector<MadePiece> pieces_of(int16_t made) const {
    std::vector<MadePiece> pieces;
    for (int16_t index : document.spaces.children(made)) {
      std::optional<std::vector<uint8_t>> text = plain_text(document.pool, document.spaces.record_at(index));
      pieces.push_back({document.spaces.title_of(index), text ? std::string(text->begin(), text->end() - 1) : ""});
    }
    return pieces;
  }

  void expect_accounted(std::string_view source, int16_t made, const ExplodeSettings& settings) {
    ASSERT_GE(made, 0);
    const std::vector<MadePiece> pieces = pieces_of(made);
    ASSERT_FALSE(pieces.empty());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_FALSE(pieces[i].text.empty()) << "piece " << i << " \"" << pieces[i].title << "\" is empty";
      EXPECT_LE(pieces[i].title.size(), 25u);
      EXPECT_LE(pieces[i].text.size(), static_cast<std::size_t>(kMaxTextLength));
    }
    Accounting accounting(source, pieces, settings);
    EXPECT_TRUE(accounting.holds()) << "the pieces stop accounting for the text at piece "
                                    << accounting.furthest_piece() << " of " << pieces.size();
  }
};

TEST_F(CorpusImportTest, BooksImportedAndExplodedAccountForEveryCharacter) {
  const fs::path books = fs::path(QM_CORPUS_DIR) / "text";
  if (!fs::is_directory(books)) GTEST_SKIP() << "no books at " << books << ": the corpus is not there";
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(books)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) GTEST_SKIP() << "no books in " << books;

  for (const fs::path& book : files) {
    SCOPED_TRACE(book.filename().string());
    document.make_new();
    services.alerts.clear();
    const int16_t root = document.spaces.root_index();
    std::optional<SplitSource> source = read_import_source(document, root, book.string());
    ASSERT_TRUE(source.has_value());
    for (const testing::RecordedAlert& alert : services.alerts) {
      EXPECT_EQ(alert.level, AlertLevel::Note) << to_string(alert);
    }

    for (const ExplodeSettings& settings : {by_paragraph(), by_chapter()}) {
      SCOPED_TRACE(settings.name);
      const int16_t made = split_text(document, root, *source, settings);
      expect_accounted(source->text, made, settings);
      EXPECT_GE(document.spaces.children(made).size(), 10u);
    }

    // Explode every chapter by paragraph: each chapter's stored text is accounted for by its
    // pieces, and stays as it was.
    const int16_t chapters = document.spaces.children(root).front();
    ASSERT_EQ(document.spaces.title_of(chapters), "By chapter");
    for (int16_t chapter : document.spaces.children(chapters)) {
      std::optional<SplitSource> text = read_explode_source(document, chapter);
      ASSERT_TRUE(text.has_value());
      if (std::count(text->text.begin(), text->text.end(), '\r') < 2) continue;
      ExplodeSettings settings = by_paragraph();
      settings.name = "Exploded";
      expect_accounted(text->text, split_text(document, chapter, *text, settings), settings);
      std::optional<SplitSource> again = read_explode_source(document, chapter);
      ASSERT_TRUE(again.has_value());
      EXPECT_EQ(again->text, text->text);
    }
    EXPECT_EQ(document.spaces.check_invariants(), "");
  }
}

}  // namespace
}  // namespace qm

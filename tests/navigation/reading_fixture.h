// A small document and a reading for the navigation tests: spaces made by title under the
// root, links and keywords between them by title, and the text windows link following is
// told about.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "navigation/link_following.h"
#include "navigation/reading.h"
#include "store/document.h"
#include "store/structure_edits.h"
#include "store/text_storage.h"
#include "support/recording_services.h"

namespace qm::testing {

class ReadingFixture : public ::testing::Test {
 protected:
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};
  Reading reading;
  LinkFollowing following{document, reading};

  void SetUp() override {
    document.make_new();
    reading.start(services);
  }

  int16_t root() const { return document.spaces.root_index(); }
  // A space titled `title`, the last child of `parent` (the root when -1).
  int16_t space(const std::string& title, int16_t parent = -1) {
    return make_space(document, title, {PlaceKind::LastChild, parent < 0 ? root() : parent});
  }
  int16_t index_of(const std::string& title) const {
    for (int16_t i = 0; i < document.spaces.count(); ++i) {
      if (document.spaces.title_of(i) == title) return i;
    }
    ADD_FAILURE() << "no space " << title;
    return -1;
  }
  SpaceIdentity identity(const std::string& title) const {
    return document.spaces.record_at(index_of(title)).identity();
  }
  std::string title(int16_t index) const { return index < 0 ? "-" : document.spaces.title_of(index); }
  // A link between two titled spaces (path and guard in the display set): a basic link when start is -1, a text link over
  // [start, start + length), a picture link when hot is given.
  void link(const std::string& from, const std::string& to, const std::string& guard = "",
            int16_t start = -1, int16_t length = 0, const std::string& path = "walk", int16_t arrival = 0,
            std::optional<Rect16> hot = std::nullopt) {
    ASSERT_TRUE(make_link(document, index_of(from), index_of(to), path, guard, start,
                          static_cast<int16_t>(start + length), arrival, hot));
  }
  void keyword(const std::string& name, const std::string& title) {
    int16_t k = document.keywords.find(name);
    if (k < 0) {
      ASSERT_GE(document.keywords.create(name, identity(title)), 0);
    } else {
      ASSERT_TRUE(document.keywords.assign(k, identity(title)));
    }
  }
  void give_text(const std::string& title, const std::string& text) {
    TextPaneState pane;
    pane.set_text(text);
    pane.editing = true;
    ASSERT_TRUE(store_from_text_window(document.pool, document.spaces, index_of(title), pane, services.now(),
                                       services));
  }
  void visit(const std::string& title) {
    reading.history.add_visit(document.spaces, document.spaces.record_at(index_of(title)), services.now());
  }
  // The history as its titles, "P Q R".
  std::string history() const {
    std::string out;
    for (const HistoryEntry& e : reading.history.entries()) out += (out.empty() ? "" : " ") + e.title_text();
    return out;
  }
};

}  // namespace qm::testing

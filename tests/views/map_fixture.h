// A small document built in code for the view tests: spaces placed at map positions given in
// quarter units, and links between them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "store/document.h"
#include "navigation/reading.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm {

// A quarter unit in 16.16 fixed point.
inline constexpr int32_t kQuarter = 0x4000;

class MapDocumentTest : public ::testing::Test {
 protected:
  testing::RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};

  void SetUp() override { document.make_new(); }
  int16_t root() const { return document.spaces.root_index(); }
  int16_t child(const std::string& title, int16_t parent) {
    return make_space(document, title, {PlaceKind::LastChild, parent});
  }
  // Stores a map position in quarter units.
  void place(int16_t space, int32_t x_quarters, int32_t y_quarters) {
    WritingSpace record = document.spaces.record_at(space);
    record.map_x = x_quarters * kQuarter;
    record.map_y = y_quarters * kQuarter;
    document.spaces.put_space(space, record);
  }
  int16_t placed(const std::string& title, int16_t parent, int32_t x_quarters, int32_t y_quarters) {
    const int16_t space = child(title, parent);
    place(space, x_quarters, y_quarters);
    return space;
  }
  void link(int16_t from, int16_t to, const std::string& path = "", const std::string& guard = "",
            int16_t anchor_start = -1, int16_t anchor_end = 0) {
    ASSERT_TRUE(make_link(document, from, to, path, guard, anchor_start, anchor_end, 0, std::nullopt));
  }
  std::string title(int16_t space) const { return space < 0 ? "-" : document.spaces.title_of(space); }
  // The titles of a parent's children in order, separated by blanks.
  std::string children(int16_t parent) const {
    std::string out;
    for (int16_t c : document.spaces.children(parent)) out += (out.empty() ? "" : " ") + title(c);
    return out;
  }
};

// A document for the rules the views share, with a reading started and keywords given.
class ViewDocumentTest : public MapDocumentTest {
 protected:
  Reading reading;
  void SetUp() override {
    MapDocumentTest::SetUp();
    document.spaces.set_document_title("Story");
    ASSERT_TRUE(reading.start(services));
  }
  // Assigns the first keyword of that name to the space, creating it when there is none.
  void give(const char* keyword, int16_t space) {
    const SpaceIdentity id = document.spaces.record_at(space).identity();
    const int16_t found = document.keywords.find(keyword);
    if (found < 0) {
      ASSERT_GE(document.keywords.create(keyword, id), 0);
    } else {
      ASSERT_TRUE(document.keywords.assign(found, id));
    }
  }
};

}  // namespace qm

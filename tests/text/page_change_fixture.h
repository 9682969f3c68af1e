// A small document for the page-change tests: spaces made by title under the root, with
// keywords given by name.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "store/document.h"
#include "store/structure_edits.h"
#include "support/recording_services.h"

namespace qm::testing {

class PageChangeDocument {
 public:
  RecordingServices services;
  Preferences preferences;
  Document document{services, preferences};

  PageChangeDocument() { document.make_new(); }

  int16_t space(const std::string& title) {
    services.clock += 1;  // a new identity each
    return make_space(document, title, {PlaceKind::LastChild, document.spaces.root_index()});
  }
  // Gives the space the keyword, creating it when the document has none of that name.
  void keyword(const std::string& name, int16_t space) {
    const SpaceIdentity identity = document.spaces.record_at(space).identity();
    for (int16_t k = 0; k < document.keywords.count(); ++k) {
      if (document.keywords.keyword(k)->name == name) {
        ASSERT_TRUE(document.keywords.assign(k, identity));
        return;
      }
    }
    ASSERT_GE(document.keywords.create(name, identity), 0);
  }
};

}  // namespace qm::testing

/*
 * Checks which alert level a message box title and its text lead to, and the caption that goes
 * with a level. The first test is driven by a table: a row holds a title, a message and the
 * expected level, and one loop passes them all through the lookup. The second test compares the
 * four captions directly and needs no table.
 */
#include "platform/services.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(AlertLevel, TakesTheLevelOfItsTitle) {
  struct Row {
    const char* title;
    const char* message;
    AlertLevel level;
  };
  const Row rows[] = {
      {"Set Tree Node", "Quillmarch attempted to save some data which was invalid.", AlertLevel::Alert},
      {"read link information", "A path name appears to be invalid.", AlertLevel::Alert},
      {"Style checking", "Format information about writing space <a> appears to be invalid.", AlertLevel::Advice},
      {"Create link", "Out of memory (1).", AlertLevel::Warning},
      {"Options", "anything", AlertLevel::Note},
      // Listed under both Advice and Warning: the message decides.
      {"Export", "Out of memory.", AlertLevel::Warning},
      {"Export", "Nothing to export.", AlertLevel::Advice},
      // Not listed: shortages of memory or disk are warnings, everything else advice.
      {"Format text", "Out of memory (1)", AlertLevel::Warning},
      {"Format Text", "Out of memory (2)", AlertLevel::Warning},
      {"Something new", "The disk is full.", AlertLevel::Warning},
      {"Something new", "That cannot be done.", AlertLevel::Advice},
  };
  // The rows share one expectation, so the failure text carries title and message to tell which
  // row failed. EXPECT, unlike ASSERT, lets the remaining rows run.
  for (const auto& row : rows) {
    EXPECT_EQ(alert_level_for(row.title, row.message), row.level) << row.title << ": " << row.message;
  }
}

TEST(AlertLevel, Captions) {
  EXPECT_EQ(alert_caption(AlertLevel::Alert), "Alert");
  EXPECT_EQ(alert_caption(AlertLevel::Advice), "Advice");
  EXPECT_EQ(alert_caption(AlertLevel::Warning), "Warning");
  EXPECT_EQ(alert_caption(AlertLevel::Note), "Note!");
}

}  // namespace
}  // namespace qm

// The meter's label menu: which commands set which mode and label, and the mode without a
// menu.
#include "commands/meter_menu.h"

#include <gtest/gtest.h>

namespace qm::commands {
namespace {

TEST(MeterMenu, CommandsSetModesAndModesGiveLabels) {
  struct Row {
    int command;
    std::optional<int> mode;
    std::optional<std::string_view> label;  // of that mode
  };
  const Row rows[] = {
      {1023, std::nullopt, std::nullopt},
      {1024, 1, "Texture"},
      {1025, 2, "System"},
      {1026, 3, "GDI"},
      {1027, 4, "User"},
      {1028, std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    EXPECT_EQ(meter_mode_of_command(row.command), row.mode);
    if (row.mode) {
      EXPECT_EQ(meter_label_of_mode(*row.mode), row.label);
    }
  }
  // Mode 0 has no word and is the one a refresh hides; mode 5 keeps its label, and no menu.
  EXPECT_EQ(meter_label_of_mode(0), std::nullopt);
  EXPECT_TRUE(meter_hidden_by_refresh(0));
  EXPECT_EQ(meter_label_of_mode(5), std::nullopt);
  EXPECT_FALSE(meter_hidden_by_refresh(5));
  for (int mode : {0, 1, 4, 6}) EXPECT_TRUE(meter_offers_label_menu(mode)) << mode;
  EXPECT_FALSE(meter_offers_label_menu(5));
}

}  // namespace
}  // namespace qm::commands

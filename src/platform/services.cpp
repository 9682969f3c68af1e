// Alert levels by title: every title the system uses, with the level it is shown at.
#include "platform/services.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace qm {

namespace {

constexpr std::array kAlertTitles = {"Save", "Paste", "Path list", "read link information",
                                     "Set Tree Node", "Status"};
constexpr std::array kAdviceTitles = {
    "Copy text", "Copy cell", "Export", "HTML", "HTML Export", "Load reading", "Import",
    "Explode", "Map view", "open", "Save as", "Text window", "creating text space",
    "link following", "Links", "Style checking", "Open", "Loading", "Open file", "Startup"};
// Some titles, such as "Export" and "Import", stand in kAdviceTitles too. Being in both tables
// leaves their level to the message, so removing one from either table fixes its level.
constexpr std::array kWarningTitles = {
    "Bookmark", "Book mark", "Create link", "Copy cell", "Export", "Load reading", "Import",
    "Map view", "Margin note", "Print", "Reading history", "creating text space",
    "Reading keywords", "Creating keyword", "Assigning keyword", "Creating views",
    "Reading writing spaces", "Building structure"};
constexpr std::array kNoteTitles = {"Options"};

template <typename Table>
bool listed(const Table& table, std::string_view title) {
  // Compares contents, not pointers, and case counts: "open" and "Open" need an entry each.
  return std::find(table.begin(), table.end(), title) != table.end();
}

bool mentions(std::string_view text, std::string_view word) {
  // Only the text's letters are lowered, so the word must be given in lower case. "Out of Memory"
  // mentions "memory".
  auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  return it != text.end();
}

bool speaks_of_shortage(std::string_view message) {
  return mentions(message, "memory") || mentions(message, "disk");
}

}  // namespace

std::string_view alert_caption(AlertLevel level) {
  switch (level) {
    case AlertLevel::Alert: return "Alert";
    case AlertLevel::Advice: return "Advice";
    case AlertLevel::Warning: return "Warning";
    case AlertLevel::Note: return "Note!";
  }
  return "Alert";
}

AlertLevel alert_level_for(std::string_view title, std::string_view message) {
  // These two tables are asked first, so their titles keep their level whatever the message says.
  if (listed(kAlertTitles, title)) return AlertLevel::Alert;
  if (listed(kNoteTitles, title)) return AlertLevel::Note;
  const bool advice = listed(kAdviceTitles, title);
  const bool warning = listed(kWarningTitles, title);
  if (advice && !warning) return AlertLevel::Advice;
  if (warning && !advice) return AlertLevel::Warning;
  // Reached when the title is in both tables or in none. "Export" with "The disk is full" gives
  // Warning, while "Export" with "No text" gives Advice.
  return speaks_of_shortage(message) ? AlertLevel::Warning : AlertLevel::Advice;
}

}  // namespace qm

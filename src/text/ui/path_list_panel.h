// The path browser panel PATHLIST_DIALOG at a text window's left: a combo box of the path
// names that touch the shown space (219), the spaces along the chosen path in path order
// (225, each item carrying its space's index) and a small button that hides the panel (239).
// The panel only lists; what a choice does is the text window's.
#pragma once

// The engine's headers come before Qt's: Qt's keyword macros must not reach them.
#include "navigation/path_order.h"
#include "navigation/reading.h"
#include "store/document.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QListWidget;
class QAbstractButton;

namespace qm {

class PathListPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPathNames = 219;
  static constexpr int kPathSpaces = 225;
  static constexpr int kHideButton = 239;
  // The panel keeps this width whatever the window's size.
  static constexpr int kPanelWidth = 100;
  // The most characters of a path name that become the current path.
  static constexpr std::size_t kCurrentPathLimit = 63;

  // `shown_space` gives the index of the space the window shows now (-1 for none).
  PathListPanel(Document& document, Reading& reading, std::function<int16_t()> shown_space, QWidget* parent);

  // The combo box gets the paths touching the shown space, with the current path selected,
  // and the list is filled for it.
  void refresh();
  // The list gets the spaces of the combo box's path; the shown space's item is highlighted.
  // With no path chosen the list is empty.
  void fill_list();

  // The stored name of the path chosen in the combo box; none when no path is chosen.
  std::optional<std::string> chosen_path() const;

  QComboBox* path_names() const { return names_; }
  QListWidget* path_spaces() const { return spaces_; }
  QAbstractButton* hide_button() const { return hide_; }

  // A double click on a space of the list: the current path has become the combo box's path.
  std::function<void(int16_t space)> space_chosen;
  // The small button: hide the panel.
  std::function<void()> hide_requested;

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void control_notified(int number, int notification);

  Document& document_;
  Reading& reading_;
  std::function<int16_t()> shown_space_;
  QComboBox* names_ = nullptr;
  QListWidget* spaces_ = nullptr;
  QAbstractButton* hide_ = nullptr;
};

}  // namespace qm

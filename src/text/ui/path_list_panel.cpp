// The panel's controls come from the control-text adapter, so its lists behave as every
// dialog's do; they sit where the panel's layout puts them, not at template places, since the
// panel's height follows the window.
#include "text/ui/path_list_panel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

#include "widgets/control_text.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

// The inside of the panel (pixels): the combo box 3 from the top and 16 high, the list from
// 20 down and at least 30 high, both 2 in from each side; the hide button under the list.
constexpr int kInset = 2;
constexpr int kComboTop = 3;
constexpr int kComboHeight = 16;
constexpr int kListTop = 20;
constexpr int kListLeast = 30;
constexpr int kButtonHeight = 12;
constexpr int kSmallFontPoints = 7;

}  // namespace

PathListPanel::PathListPanel(Document& document, Reading& reading, std::function<int16_t()> shown_space,
                             QWidget* parent)
    : QWidget(parent), document_(document), reading_(reading), shown_space_(std::move(shown_space)) {
  setObjectName(QStringLiteral("PATHLIST_DIALOG"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  QFont small = font();
  small.setPointSize(kSmallFontPoints);
  setFont(small);
  const ControlSink sink = [this](int number, int notification) { control_notified(number, notification); };
  names_ = qobject_cast<QComboBox*>(make_control({"HComb", "%ss", kPathNames, 0, 0, 0, 0}, this, sink));
  spaces_ = qobject_cast<QListWidget*>(make_control({"HList", "%ss%ni", kPathSpaces, 0, 0, 0, 0}, this, sink));
  hide_ = qobject_cast<QAbstractButton*>(make_control({"HButt", "441;<;", kHideButton, 0, 0, 0, 0}, this, sink));
  for (QWidget* control : {static_cast<QWidget*>(names_), static_cast<QWidget*>(spaces_), static_cast<QWidget*>(hide_)}) {
    control->setFont(small);
    control->setFocusPolicy(Qt::NoFocus);
  }
  resize(kPanelWidth, kListTop + kListLeast + kButtonHeight + 2 * kInset);
}

QSize PathListPanel::sizeHint() const { return {kPanelWidth, kListTop + kListLeast + kButtonHeight + 2 * kInset}; }

void PathListPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int inner = std::max(0, width() - 2 * kInset);
  names_->setGeometry(kInset, kComboTop, inner, kComboHeight);
  const int list_height = std::max(kListLeast, height() - kListTop - kButtonHeight - 2 * kInset);
  spaces_->setGeometry(kInset, kListTop, inner, list_height);
  hide_->setGeometry(kInset, kListTop + list_height + kInset, inner, kButtonHeight);
}

void PathListPanel::refresh() {
  const PathBrowserNames names = path_browser_names(document_, shown_space_(), reading_.current_path);
  names_->clear();
  for (const std::string& name : names.names) names_->addItem(display_to_qstring(name));
  names_->setCurrentIndex(names.selected);
  fill_list();
}

void PathListPanel::fill_list() {
  const QSignalBlocker quiet(spaces_);
  spaces_->clear();
  // With no path chosen the combo box's text is empty, which is not the unnamed path: that
  // one reads "(---)".
  if (names_->currentIndex() < 0) return;
  const PathList list = path_list(document_, qstring_to_display(names_->currentText()), shown_space_());
  for (const SpaceItem& item : list.items) append_entry(spaces_, display_to_qstring(item.text), item.index);
  spaces_->setCurrentRow(list.highlighted);
}

void PathListPanel::control_notified(int number, int notification) {
  switch (number) {
    case kPathNames:
      if (notification == kNotifySelectionChanged) fill_list();
      break;
    case kPathSpaces: {
      if (notification != kNotifyDoubleChoice) break;
      const std::optional<int32_t> space = current_entry_value(spaces_);
      if (!space || names_->currentIndex() < 0) break;
      const std::string name = qstring_to_display(names_->currentText()).substr(0, kCurrentPathLimit);
      reading_.current_path = stored_path_name(name);
      if (space_chosen) space_chosen(static_cast<int16_t>(*space));
      break;
    }
    case kHideButton:
      if (notification == kNotifyClicked && hide_requested) hide_requested();
      break;
    default: break;
  }
}

}  // namespace qm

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
  names_->clear();
  const std::optional<WritingSpace> shown = document_.spaces.space(shown_space_());
  int selected = -1;
  if (shown) {
    // Each item carries the name as stored: two paths that show alike ("(---)" and the
    // unnamed path) stay two paths.
    for (const std::string& name : path_names_touching(document_.links, shown->identity())) {
      if (selected < 0 && name == reading_.current_path) selected = names_->count();
      names_->addItem(display_to_qstring(displayed_path_name(name)),
                      QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    }
  }
  names_->setCurrentIndex(selected);
  fill_list();
}

std::optional<std::string> PathListPanel::chosen_path() const {
  if (names_->currentIndex() < 0) return std::nullopt;
  const QByteArray name = names_->currentData().toByteArray();
  return std::string(name.constData(), static_cast<std::size_t>(name.size()));
}

void PathListPanel::fill_list() {
  const QSignalBlocker quiet(spaces_);
  spaces_->clear();
  // With no path chosen the list stays empty: the unnamed path is an item of its own.
  const std::optional<std::string> path = chosen_path();
  if (!path) return;
  const PathList list = stored_path_list(document_, *path, shown_space_());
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
      const std::optional<std::string> path = chosen_path();
      if (!space || !path) break;
      reading_.current_path = path->substr(0, kCurrentPathLimit);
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

// The lists are the engine's roadmap; the box is drawn by the views' box drawing, so the
// roadmap's centre looks as it does on a map.
#include "navigation/ui/roadmap_dialog.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include "views/ui/box_drawing.h"
#include "widgets/control_text.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

// A horizontal arrow from x0 to x1 (x1 > x0) at y, its head at x1.
void draw_arrow(QPainter& painter, int x0, int x1, int y) {
  // Nothing is drawn when there is no room between the ends, for instance in a widget barely wider
  // than the box.
  if (x1 <= x0) return;
  // The shaft stops at the base of the head, so that it does not run under the point. The head is
  // filled with whatever brush the caller has set.
  painter.drawLine(x0, y, x1 - PreviewClass::kHeadLength, y);
  const int half = PreviewClass::kHeadWidth / 2;
  const QPoint head[3] = {{x1, y}, {x1 - PreviewClass::kHeadLength, y - half},
                          {x1 - PreviewClass::kHeadLength, y + half}};
  painter.drawPolygon(head, 3);
}

}  // namespace

PreviewClass::PreviewClass(const Document& document, QWidget* parent) : QWidget(parent), document_(document) {
  setObjectName(QString::number(kRoadmapPreview));
  setMinimumSize(sizeHint());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Any index is accepted, -1 included: paintEvent() checks it and then paints only the background.
void PreviewClass::set_space(int16_t space) {
  space_ = space;
  update();
}

QRect PreviewClass::box_rect() const {
  return {(width() - kBoxWidth) / 2, (height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight};
}

// Paints from back to front: background, arrows, box, then the text inside it. Each stage is
// wrapped in save() and restore(), so that its pen, brush or other painter settings do not reach
// the next.
void PreviewClass::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().button());
  if (!document_.spaces.valid(space_)) return;
  const QRect box = box_rect();
  painter.save();
  const QColor link = qcolour_of_role(document_, ColourRole::Link);
  painter.setPen(QPen(link, 1));
  painter.setBrush(link);
  const int middle = box.top() + box.height() / 2;
  draw_arrow(painter, 0, box.left() - kArrowGap, middle);
  // The start is left plus width because QRect::right() would lie one pixel further in. Both
  // arrows end kArrowGap short, the first before the box and the second before the widget's edge.
  draw_arrow(painter, box.left() + box.width(), width() - kArrowGap, middle);
  painter.restore();
  BoxLook look;
  look.box = box;
  look.strip = QRect(box.left(), box.top(), box.width(), kTitleBand);
  look.title_text = display_to_qstring(document_.spaces.title_of(space_));
  look.space = qcolour_of_space(document_, space_);
  painter.save();
  draw_box(painter, document_, look);
  painter.restore();
  // The text area keeps 3 pixels free at each side and 2 above and below. With a box 60 high and a
  // title band of 14, it would start 16 down and be 42 high, ending 2 above the box's lower edge.
  const QRect body(box.left() + 3, box.top() + kTitleBand + 2, box.width() - 6, box.height() - kTitleBand - 4);
  painter.save();
  draw_text_preview(painter, body, preview_text(document_, space_));
  painter.restore();
}

RoadmapDialog::RoadmapDialog(QWidget* owner, const Document& document, int16_t centre)
    : QDialog(owner), document_(document) {
  setObjectName(QStringLiteral("ROADMAP_DLG"));
  setWindowTitle(QStringLiteral("Roadmap"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  auto* layout = new QGridLayout(this);
  // The handler captures the number, not the list, because left_ and right_ are assigned only
  // after make_list returns. It picks the member when the double click arrives.
  const auto make_list = [this](int number) {
    auto* list = qobject_cast<QListWidget*>(make_control({"HList", "%ss%ni", number, 0, 0, 0, 0}, this,
                                                         [this, number](int, int notification) {
                                                           if (notification != kNotifyDoubleChoice) return;
                                                           item_chosen(number == kRoadmapLeft ? left_ : right_);
                                                         }));
    list->setObjectName(QString::number(number));
    list->setMinimumWidth(150);
    return list;
  };
  left_ = make_list(kRoadmapLeft);
  right_ = make_list(kRoadmapRight);
  preview_ = new PreviewClass(document, this);
  layout->addWidget(left_, 0, 0);
  layout->addWidget(preview_, 0, 1);
  layout->addWidget(right_, 0, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* locate = new QPushButton(QStringLiteral("Locate"), this);
  locate->setObjectName(QString::number(kRoadmapLocate));
  locate->setAutoDefault(false);
  connect(locate, &QPushButton::clicked, this, [this] {
    // OK and Locate both accept the dialog, so this flag is what tells run_roadmap() that the
    // space is wanted.
    locate_ = true;
    accept();
  });
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QString::number(kRoadmapOk));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(locate);
  buttons->addWidget(ok);
  layout->addLayout(buttons, 1, 0, 1, 3);
  // The lists and the preview must exist by now, as fill() uses all three.
  set_centre(centre);
}

QAbstractButton* RoadmapDialog::button(int number) const {
  return findChild<QAbstractButton*>(QString::number(number));
}

// The centre is kept as an identity and turned into an index at each call, so no index is held
// that could go out of date.
int16_t RoadmapDialog::centre() const { return centre_ ? document_.spaces.index_of(*centre_) : int16_t{-1}; }

// A refused space returns false and changes nothing: the former centre and its lists stay.
bool RoadmapDialog::set_centre(int16_t space) {
  if (!document_.spaces.valid(space) || document_.spaces.is_root(space)) return false;
  centre_ = document_.spaces.record_at(space).identity();
  fill();
  return true;
}

// Row n of each list and entry n of its identity vector belong together, so they are cleared and
// filled in step. The preview is set before the roadmap is asked for, so it follows the centre
// even when there is no roadmap and the lists stay empty.
void RoadmapDialog::fill() {
  left_->clear();
  right_->clear();
  left_spaces_.clear();
  right_spaces_.clear();
  const int16_t space = centre();
  preview_->set_space(space);
  const std::optional<Roadmap> map = roadmap(document_, space);
  if (!map) return;
  const auto fill_list = [this](QListWidget* list, const std::vector<SpaceItem>& items,
                                std::vector<SpaceIdentity>& spaces) {
    for (const SpaceItem& item : items) {
      append_entry(list, display_to_qstring(item.text), item.index);
      spaces.push_back(document_.spaces.record_at(item.index).identity());
    }
  };
  fill_list(left_, map->left, left_spaces_);
  fill_list(right_, map->right, right_spaces_);
}

void RoadmapDialog::item_chosen(QListWidget* list) {
  // This refers to the member vector itself, which set_centre() empties through fill(). The
  // identity is therefore turned into an index before that call, and `spaces` must not be read
  // after it.
  const std::vector<SpaceIdentity>& spaces = list == left_ ? left_spaces_ : right_spaces_;
  const int row = list->currentRow();
  if (row < 0 || static_cast<std::size_t>(row) >= spaces.size()) return;
  // A link may reach the root in a document from elsewhere: the root never becomes the centre.
  set_centre(document_.spaces.index_of(spaces[static_cast<std::size_t>(row)]));
}

int16_t run_roadmap(QWidget* owner, const Document& document, int16_t centre) {
  // With this check the constructor's set_centre() cannot refuse, so the dialog opens with a
  // centre.
  if (!document.spaces.valid(centre) || document.spaces.is_root(centre)) return -1;
  RoadmapDialog dialog(owner, document, centre);
  dialog.exec();
  // Double clicks may have moved the centre, so the result can differ from the space passed in.
  // Closing by OK or Escape gives -1.
  return dialog.locate_chosen() ? dialog.centre() : int16_t{-1};
}

}  // namespace qm

// The map view's bar MAPBAR: its controls at their places in dialog units of the 8-point
// "MS Sans Serif" base (1.5 by 1.625 pixels a unit), each sending its id as a command. The
// button pictures come from the icon resources when they are there, else the button shows a
// short text.
#include "views/ui/map_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QFile>

#include "views/map_geometry.h"
#include "views/ui/map_view.h"

namespace qm {

namespace {

QRect dialog_rect(int x, int y, int width, int height) {
  return QRect(x * 3 / 2, y * 13 / 8, width * 3 / 2, height * 13 / 8);
}

struct BarButton {
  int id;
  const char* picture;
  const char* fallback;
  const char* help;
  int x, y, width, height;
};

constexpr BarButton kButtons[] = {
    {502, "BUTUP1", "^", "Broaden focus", 10, 3, 12, 12},
    {422, "BUTLOC1", "o", "Locate selected space", 24, 3, 12, 12},
    {303, "Butmap", "M", "Open a map view", 216, 2, 14, 14},
    {302, "BUTTRE", "T", "Open a treemap view", 232, 2, 14, 14},
    {220, "BUTOUTL", "O", "Open an outline view", 248, 2, 14, 14},
    {501, "Butcht", "C", "Open a chart view", 264, 2, 14, 14},
    {238, "BUTDOC", "D", "Open a text window", 284, 2, 14, 14},
};

QIcon picture(const char* name) {
  for (const char* form : {":/icons/%1.svg", ":/icons/%1.png", ":/%1.svg"}) {
    QString path = QString::fromLatin1(form).arg(QLatin1String(name));
    if (QFile::exists(path)) return QIcon(path);
  }
  return {};
}

}  // namespace

MapBar::MapBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MAPBAR"));
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(10);
  setFont(font);
  for (const BarButton& b : kButtons) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::number(b.id));
    button->setGeometry(dialog_rect(b.x, b.y, b.width, b.height));
    button->setFocusPolicy(Qt::NoFocus);
    QIcon icon = picture(b.picture);
    if (icon.isNull()) button->setText(QString::fromLatin1(b.fallback));
    else button->setIcon(icon);
    button->setProperty("help", QString::fromLatin1(b.help));
    connect(button, &QPushButton::clicked, this, [this, id = b.id] { emit command(id); });
  }
  show_links_ = new QCheckBox(QStringLiteral("Show links"), this);
  show_links_->setObjectName(QStringLiteral("425"));
  show_links_->setGeometry(dialog_rect(43, 2, 46, 12));
  show_links_->setProperty("help", QStringLiteral("Show or hide links"));
  show_links_->setFocusPolicy(Qt::NoFocus);
  connect(show_links_, &QCheckBox::clicked, this, [this] { emit command(425); });
  show_text_ = new QCheckBox(QStringLiteral("Show text"), this);
  show_text_->setObjectName(QStringLiteral("224"));
  show_text_->setGeometry(dialog_rect(94, 2, 43, 12));
  show_text_->setProperty("help", QStringLiteral("Show or hide text in writing spaces"));
  show_text_->setFocusPolicy(Qt::NoFocus);
  connect(show_text_, &QCheckBox::clicked, this, [this] { emit command(224); });
  auto* label = new QLabel(QStringLiteral("Scale"), this);
  label->setObjectName(QStringLiteral("226"));
  label->setGeometry(dialog_rect(140, 4, 26, 10));
  scale_list_ = new QComboBox(this);
  scale_list_->setObjectName(QStringLiteral("402"));
  scale_list_->setGeometry(dialog_rect(167, 3, 40, 12));
  scale_list_->setProperty("help", QStringLiteral("Change the scale of this view"));
  scale_list_->setFocusPolicy(Qt::NoFocus);
  for (const MapScaleEntry& scale : kMapScaleList)
    scale_list_->addItem(QString::fromLatin1(scale.name.data(), static_cast<qsizetype>(scale.name.size())), scale.value);
  scale_list_->setCurrentIndex(map_scale_position(kNormalMapScale));
  connect(scale_list_, &QComboBox::activated, this, [this] { emit command(402); });
}

QWidget* MapBar::control(int id) const {
  return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QSize MapBar::sizeHint() const { return dialog_rect(0, 0, 324, 18).size(); }

}  // namespace qm

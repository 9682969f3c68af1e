// The eight roles shown, in the order of the dialog's rows; the two unnamed entries and the
// text-link text colour (a button of the document options) are carried untouched.
#include "shell/colour_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "shell/dialog_controls.h"
#include "widgets/colour_button.h"

namespace qm {

namespace {

// label is the dialog number of the caption; the role's colour button has the number label + 1.
struct ShownRole {
  ColourRole role;
  int label;
  const char* caption;
};

// The order here sets the places in the grid, two roles to a grid row. Eight entries fill grid
// rows 0 to 3; a ninth would land on row 4, where the OK and Cancel buttons are.
constexpr std::array<ShownRole, 8> kShownRoles = {{
    {ColourRole::SelectedTitle, kColourHighlightLabel, "Highlight"},
    {ColourRole::Title, kColourFrameLabel, "Frame"},
    {ColourRole::Shadow, kColourShadowLabel, "Shadow"},
    {ColourRole::TextLink, kColourTextLinkLabel, "Text link"},
    {ColourRole::Background, kColourBackgroundLabel, "Map Background"},
    {ColourRole::Link, kColourLinkLabel, "Link"},
    {ColourRole::GuardLink, kColourGuardLinkLabel, "Guard link"},
    {ColourRole::Body, kColourBodyLabel, "Body"},
}};

}  // namespace

uint32_t colour_button_value(const Colour& colour) { return colour_value(colour.r, colour.g, colour.b, true); }

Colour colour_from_button(uint32_t value) {
  // Red is in the lowest byte, and the top byte is dropped: 0x00336699 gives r 0x99, g 0x66, b
  // 0x33.
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
          static_cast<uint8_t>((value >> 16) & 0xFF)};
}

// The caller's set is held by reference and the defaults by pointer, so both must outlive the
// dialog. opened_ is a copy taken before any button can change the set.
ColourDialog::ColourDialog(QWidget* owner, ColourSet& colours, const ColourSet* defaults, std::function<void()> rebuild)
    : QDialog(owner), colours_(colours), opened_(colours), defaults_(defaults), rebuild_(std::move(rebuild)) {
  setObjectName(QStringLiteral("COLOR_DLG"));
  setWindowTitle(QStringLiteral("Colors"));
  auto* layout = new QGridLayout(this);
  // The chooser offers the set's own colours as its custom colours.
  const std::array<uint32_t, 8> custom = {
      colour_button_value(colours[ColourRole::Background]), colour_button_value(colours[ColourRole::Title]),
      colour_button_value(colours[ColourRole::SelectedTitle]), colour_button_value(colours[ColourRole::Shadow]),
      colour_button_value(colours[ColourRole::Link]), colour_button_value(colours[ColourRole::TextLink]),
      colour_button_value(colours[ColourRole::GuardLink]), colour_button_value(colours[ColourRole::Body])};
  int row = 0;
  for (const ShownRole& shown : kShownRoles) {
    // The sixth role has row 5, so its caption goes to grid row 2, column 2, and its button to
    // column 3.
    layout->addWidget(numbered(new QLabel(QString::fromLatin1(shown.caption), this), shown.label), row / 2,
                      (row % 2) * 2);
    auto* button = numbered(new ColorMenuButton(shown.label + 1, this), shown.label + 1);
    button->set_mode(ColorMenuButton::kAnyColour);
    button->set_custom_colours(custom);
    button->setFixedSize(36, 20);
    connect(button, &ColorMenuButton::command, this, [this] { store_buttons(); });
    layout->addWidget(button, row / 2, (row % 2) * 2 + 1);
    ++row;
  }
  QHBoxLayout* buttons = ok_and_cancel(this);
  if (defaults_ != nullptr) {
    QPushButton* reset = dialog_button(this, kColourResetButton, "Reset");
    connect(reset, &QPushButton::clicked, this, [this] {
      // Copies the whole set, including the entries without a button. The buttons must be
      // refreshed too, or the next store would write their old colours back. Cancel can still undo
      // a reset, since opened_ is untouched.
      colours_ = *defaults_;
      show_colours();
      if (rebuild_) rebuild_();
    });
    buttons->addWidget(reset);
  }
  layout->addLayout(buttons, 4, 0, 1, 4);
  show_colours();
}

// Gives nullptr for a role outside kShownRoles. show_colours and store_buttons use the result
// unchecked because they ask only for roles from that table, once the constructor has made the
// buttons.
ColorMenuButton* ColourDialog::button(ColourRole role) const {
  for (const ShownRole& shown : kShownRoles) {
    if (shown.role == role) return control_of<ColorMenuButton>(this, shown.label + 1);
  }
  return nullptr;
}

void ColourDialog::show_colours() {
  for (const ShownRole& shown : kShownRoles) button(shown.role)->set_colour(colour_button_value(colours_[shown.role]));
}

void ColourDialog::store_buttons() {
  // A change of one button writes all eight, so the buttons must already show the set's colours.
  for (const ShownRole& shown : kShownRoles) colours_[shown.role] = colour_from_button(button(shown.role)->colour());
  if (rebuild_) rebuild_();
}

void ColourDialog::accept() {
  store_buttons();
  QDialog::accept();
}

void ColourDialog::reject() {
  // The set is restored before the rebuild, so that the windows are drawn from the old colours.
  colours_ = opened_;
  if (rebuild_) rebuild_();
  QDialog::reject();
}

bool run_colour_dialog(QWidget* owner, ColourSet& colours, const ColourSet* defaults, const std::function<void()>& rebuild) {
  ColourDialog dialog(owner, colours, defaults, rebuild);
  // The set is settled when exec returns, so a caller given false has nothing to undo.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace qm

// The ribbon RULER_DIALOG: filled once, shows the style at the caret, and turns each choice
// into a change of the selection through RibbonTarget. A face the font table does not name
// is entered into it first; a full table refuses the face (with a beep) rather than apply
// another one.
#include "text/ui/ribbon.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>

#include "commands/command_numbers.h"
#include "store/document.h"
#include "store/font_for_face.h"
#include "store/text_storage.h"
#include "text/ruler_rules.h"
#include "widgets/colour_button.h"
#include "widgets/control_text.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

// Places and sizes are in dialog units, which the bar turns into pixels. The font box ends at 185
// + 90 = 275 and the leading label starts at 298; the colour button fills the gap from 278 to 294.
// A control moved here must leave that gap free.
const BarTemplate& ribbon_template() {
  namespace r = ribbon;
  static const BarTemplate kTemplate{
      "RULER_DIALOG",
      356,
      16,
      {
          {"HButt", "441;;", r::kEdit, 0, 0, 5, 16},
          {"HStat", "[];[192,192,192];", r::kJustifyBacking, 8, 1, 54, 14},
          {"HButt", "444;;left1:left2:left3:left4", r::kLeftJustify, 10, 2, 16, 12},
          {"HButt", "444;;center1:center2:center3:center4", r::kCentre, 27, 2, 16, 12},
          {"HButt", "444;;right1:right2:right3:right4", r::kRightJustify, 44, 2, 16, 12},
          {"HStat", "[];[192,192,192];Size", r::kSizeLabel, 66, 4, 16, 8},
          {"HComb", "%180%ni", r::kSize, 83, 1, 28, 100},
          {"HButt", "333i;;bold1:bold2:bold3:bold4", r::kBold, 114, 2, 16, 12},
          {"HButt", "333w;;ital1:ital2:ital3:ital4", r::kItalic, 131, 2, 16, 12},
          {"HButt", "333w;;ul1:ul2:ul3:ul4", r::kUnderline, 148, 2, 16, 12},
          {"HStat", "[];[192,192,192];Font", r::kFontLabel, 168, 4, 16, 8},
          {"HComb", "%120%ss", r::kFont, 185, 1, 90, 120},
          {"HStat", "[];[192,192,192];Leading", r::kLeadingLabel, 298, 4, 28, 8},
          {"HComb", "%150%ss%ni", r::kLeading, 327, 1, 26, 100},
      },
  };
  return kTemplate;
}
// The colour button is not a widget-library control; it stands here in the bar.
constexpr int kColourX = 278, kColourY = 2, kColourCx = 16, kColourCy = 12;

constexpr int kJustificationButtons[] = {ribbon::kLeftJustify, ribbon::kCentre, ribbon::kRightJustify};
constexpr int kFaceButtons[] = {ribbon::kBold, ribbon::kItalic, ribbon::kUnderline};

// Gives null when the number belongs to no control or to one that is not a combo box.
QComboBox* combo(const Ribbon& ribbon, int number) { return qobject_cast<QComboBox*>(ribbon.control(number)); }
QAbstractButton* button(const Ribbon& ribbon, int number) {
  return qobject_cast<QAbstractButton*>(ribbon.control(number));
}

// A value the box has no entry for shows as the box's blank text.
void show_entry(QComboBox* box, const std::optional<int32_t>& value) {
  if (box == nullptr) return;
  // A listed value is selected and the blank text stays unused. A size of 13 with no entry would
  // show as "13" with nothing selected, and no value at all shows as blank.
  if (value && select_entry_by_value(box, *value)) return;
  // The blank text first: taking it away from a box showing none would choose the first entry.
  box->setPlaceholderText(value ? QString::number(*value) : QString());
  box->setCurrentIndex(-1);
}

}  // namespace

QStringList scalable_font_faces() {
  QStringList faces;
  for (const QString& family : QFontDatabase::families()) {
    if (!QFontDatabase::isScalable(family) || QFontDatabase::isPrivateFamily(family)) continue;
    // A family that several foundries make is listed once per foundry, as "Name [Foundry]";
    // the document keeps the face by its name alone.
    QString face = family;
    // For "Abc [X]" the index is 3 and the face becomes "Abc"; a name that begins with the bracket
    // would leave nothing, so it is kept whole.
    const qsizetype foundry = face.indexOf(QStringLiteral(" ["));
    if (foundry > 0 && face.endsWith(QLatin1Char(']'))) face.truncate(foundry);
    // "Abc [X]" and "Abc [Y]" both end as "Abc"; the check for duplicates comes after the cut so
    // that the face is offered once, at its first place.
    if (exact_display(face) && !faces.contains(face)) faces.append(face);
  }
  return faces;
}

Ribbon::Ribbon(Document& document, const QStringList& faces, QWidget* parent)
    : QWidget(parent), document_(document) {
  setObjectName(QStringLiteral("RULER_DIALOG"));
  setAutoFillBackground(true);
  bar_ = make_bar(ribbon_template(), this,
                  [this](int number, int notification) { RIBBONPROC(number, notification); });
  fit_bar_to_parent(bar_);
  setFont(bar_->font());

  // The colour button is a child of the bar, so it can only be made after the bar, and it must
  // exist before the loop over the bar's children below, which gives it the same focus policy and
  // event filter as the others.
  colour_ = new ColorMenuButton(ribbon::kColour, bar_);
  colour_->setGeometry(bar_dialog_units().to_pixels(kColourX, kColourY, kColourCx, kColourCy));
  colour_->set_mode(ColorMenuButton::kTextColours);
  // The number sent is that of the chosen colour, which RIBBONPROC() recognises by its range.
  connect(colour_, &ColorMenuButton::command, this, [this](int number) { RIBBONPROC(number, kNotifyClicked); });

  // A button group is exclusive unless told otherwise, so a click on one justification button
  // releases the one that was down. The face buttons stay out of it, since bold, italic and
  // underline combine freely.
  auto* justification = new QButtonGroup(this);
  for (int number : kJustificationButtons) justification->addButton(button(*this, number));
  for (int number : kFaceButtons) button(*this, number)->setCheckable(true);
  for (QAbstractButton* b : justification->buttons()) b->setCheckable(true);

  // The text keeps the keyboard: a choice in the ribbon never takes it from the pane.
  for (QWidget* child : bar_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->setFocusPolicy(Qt::NoFocus);
    child->installEventFilter(this);
  }
  fill(faces);
}

void Ribbon::fill(const QStringList& faces) {
  setProperty(kControlProperty, kRibbonControl);
  QComboBox* leading = combo(*this, ribbon::kLeading);
  for (int value = kLeastLeading; value <= kMostLeading; ++value) {
    append_entry(leading, QString::fromStdString(leading_text(value)), value);
  }
  // Chosen by value and not by row: the rows begin at kLeastLeading, so the first row need not be
  // leading 0.
  select_entry_by_value(leading, 0);
  QComboBox* size = combo(*this, ribbon::kSize);
  for (int16_t points : kRibbonSizes) append_entry(size, QString::number(points), points);
  select_entry_by_value(size, kRibbonStartSize);
  QComboBox* font = combo(*this, ribbon::kFont);
  font->addItems(faces);
  font->setCurrentIndex(-1);  // the face shows once there is a style to show
  set_justification_buttons(0);
}

// The colour button is not in the bar's template, so it is answered for before the bar is asked.
QWidget* Ribbon::control(int number) const {
  if (number == ribbon::kColour) return colour_;
  return bar_control(bar_, number);
}

int Ribbon::leading() const { return current_entry_value(control(ribbon::kLeading)).value_or(0); }

// Only the width comes from the template's dialog units; the height is a fixed number of pixels.
QSize Ribbon::sizeHint() const {
  const BarTemplate& bar = ribbon_template();
  return QSize(bar_dialog_units().to_pixels(0, 0, bar.cx, bar.cy).width(), kRibbonHeight);
}

// With a null target show_style() returns at once, so the controls keep what they showed last.
void Ribbon::set_target(RibbonTarget* target) {
  target_ = target;
  show_style();
}

void Ribbon::set_justification_buttons(int value) {
  const std::optional<Justification> justification = justification_of_value(value);
  if (!justification) return;
  const int pressed = justification_button(*justification);
  // An exclusive group does not let its pressed button be released directly. Going from left (0)
  // to right (32), the left button ignores setChecked(false) and comes up only when the right one
  // is checked.
  for (int number : kJustificationButtons) button(*this, number)->setChecked(number == pressed);
}

void Ribbon::show_face(const std::optional<int16_t>& font_number) {
  QComboBox* box = combo(*this, ribbon::kFont);
  const QString face = font_number ? display_to_qstring(document_.options.face_of(*font_number)) : QString();
  // The empty face, which stands for a mixed selection, is never searched for. A face of the
  // document that the box does not list still shows, as blank text, without being added to the
  // list.
  const int index = face.isEmpty() ? -1 : box->findText(face, Qt::MatchExactly);
  if (index < 0) box->setPlaceholderText(face);
  box->setCurrentIndex(index);
}

void Ribbon::show_style() {
  if (target_ == nullptr) return;
  const SelectionStyle style = target_->selection_style();
  const StyleRun& run = style.run;
  show_entry(combo(*this, ribbon::kSize), style.mixed_size ? std::nullopt : std::optional<int32_t>(run.size));
  show_face(style.mixed_font ? std::nullopt : std::optional<int16_t>(run.font_number));
  for (int number : kFaceButtons) {
    QAbstractButton* face = button(*this, number);
    const bool on = (style.face_everywhere & face_bit_of_button(number)) != 0;
    if (face->isChecked() != on) face->setChecked(on);
  }
  // The run's colour parts are wider than a byte and the shift keeps the high one: 0xFF00 becomes
  // 0xFF. With mixed colours the button keeps the colour it had.
  if (!style.mixed_colour) colour_->set_colour(colour_value(run.red >> 8, run.green >> 8, run.blue >> 8));
  set_justification_buttons(justification_value(target_->justification()));
  show_entry(combo(*this, ribbon::kLeading), target_->leading());
}

void Ribbon::apply(const StyleChange& change) {
  if (target_ != nullptr) target_->apply_style(change);
}

// Commands are sorted by number: first the colour range, then justification and faces, and last
// the edit button and the boxes. The boxes act only on a changed selection, so their other
// notifications change nothing.
void Ribbon::RIBBONPROC(int number, int notification) {
  if (number >= commands::kFirstColour && number < commands::kFirstColour + kTextColourCount) {
    // With 261 as the first colour, command 263 gives index 2. The style change carries this
    // index, while the button is given the colour's three parts.
    const int index = number - commands::kFirstColour;
    const TextColour rgb = text_colour(index);
    StyleChange change;
    change.colour = index;
    apply(change);
    colour_->set_colour(colour_value(rgb.red, rgb.green, rgb.blue));
    return;
  }
  // Here the notification is not an event but the justification value itself, 0, 16 or 32. Only
  // the buttons follow it; the target is not told.
  if (number == ribbon::kSetJustification) {
    set_justification_buttons(notification);
    return;
  }
  if (const std::optional<Justification> justification = justification_of_button(number)) {
    set_justification_buttons(justification_value(*justification));
    if (target_ != nullptr) target_->set_justification(*justification);
    return;
  }
  if (const uint8_t bit = face_bit_of_button(number)) {
    // A checkable button switches before its click is reported, so this is already the new state.
    // Clicking bold while it is up gives true and puts its bit in face_set; clicking it again puts
    // the bit in face_clear.
    const bool on = button(*this, number)->isChecked();
    StyleChange change;
    (on ? change.face_set : change.face_clear) = bit;
    apply(change);
    return;
  }
  switch (number) {
    case ribbon::kEdit:
      if (target_ != nullptr) target_->toggle_editing();
      break;
    case ribbon::kLeading:
      if (target_ != nullptr && notification == kNotifySelectionChanged) target_->set_leading(leading());
      break;
    case ribbon::kSize:
      if (notification != kNotifySelectionChanged) break;
      // With no entry selected there is no size to apply, so the text keeps its own.
      if (const std::optional<int32_t> size = current_entry_value(control(ribbon::kSize))) {
        StyleChange change;
        change.size = static_cast<int16_t>(*size);
        apply(change);
      }
      break;
    case ribbon::kFont: {
      if (notification != kNotifySelectionChanged) break;
      const std::optional<std::string> face = exact_display(combo(*this, ribbon::kFont)->currentText());
      // This may add the face to the document's font table, so it runs before the change is built:
      // the change names the font by number, not by face.
      const std::optional<int> font_number = face ? font_number_for_face(document_, *face) : std::nullopt;
      if (font_number) {
        StyleChange change;
        change.font_number = static_cast<int16_t>(*font_number);
        apply(change);
        show_face(static_cast<int16_t>(*font_number));
      } else {
        // The box already displays the refused face; showing the target's style again puts back
        // the one the text really has.
        show_style();
      }
      break;
    }
    default:
      break;
  }
}

// Watches the bar's direct children, where the constructor installed it. Entering a control sends
// its text and leaving sends an empty one; the event itself is passed on, so the controls still
// react to the mouse.
bool Ribbon::eventFilter(QObject* watched, QEvent* event) {
  if (status && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
    const std::string_view text = event->type() == QEvent::Enter
                                      ? ribbon_status_text(control_number(qobject_cast<QWidget*>(watched)))
                                      : std::string_view();
    status(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qm

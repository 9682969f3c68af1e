// The document options dialog. Controls are made with their item numbers; the size boxes are
// editable lists of the offered sizes; a face that is not installed is still offered, so a
// document's own face is never changed by opening the dialog. Sizes and the magnification are
// kept so that no text comes out smaller than 1 point.
#include "shell/options_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "files/options_file.h"
#include "shell/colour_dialog.h"
#include "shell/dialog_controls.h"
#include "shell/file_commands.h"
#include "shell/frame.h"
#include "shell/table_dialogs.h"
#include "shell/window_walks.h"
#include "text/ui/text_window.h"
#include "widgets/colour_button.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

namespace items = options_items;

// Longest title in characters, applied both to typing and to a title already stored: a longer one
// is cut when the dialog shows it, and OK then stores the cut text.
constexpr int kMaxDocumentTitle = 64;

// The number is the control's only handle afterwards: accept() and the show functions look it up
// by number, so it must be unique within the dialog.
QCheckBox* check_box(QWidget* parent, int number, const char* caption, bool checked) {
  auto* box = numbered(new QCheckBox(QString::fromLatin1(caption), parent), number);
  box->setChecked(checked);
  return box;
}

// The list is not editable, so setCurrentText() can only select a face that is in it. A face
// missing from the installed families is therefore put at the front first; otherwise another entry
// would stay selected and OK would store that one. The extra place in the reserve is for this
// name.
QComboBox* face_box(QWidget* parent, int number, const std::vector<std::string>& families, const std::string& face) {
  auto* box = numbered(new QComboBox(parent), number);
  QStringList names;
  names.reserve(static_cast<qsizetype>(families.size()) + 1);
  for (const std::string& family : families) names.push_back(display_to_qstring(family));
  const QString current = display_to_qstring(face);
  if (!names.contains(current)) names.push_front(current);
  box->addItems(names);
  box->setCurrentText(current);
  return box;
}

// The box must be made editable before the validator and the text are set, since both act on its
// line edit. A size outside the offered list, such as 11, is thus still shown as it is. The
// validator admits 0, which font_size_from_box() raises to 1.
QComboBox* size_box(QWidget* parent, int number, int size) {
  auto* box = numbered(new QComboBox(parent), number);
  box->setEditable(true);
  for (int offered : kOfferedFontSizes) box->addItem(QString::number(offered));
  box->setValidator(new QIntValidator(0, std::numeric_limits<int16_t>::max(), box));
  box->setEditText(QString::number(size));
  return box;
}

// Three radio buttons for left, centre and right, numbered from `first`.
QGroupBox* justification_buttons(QWidget* parent, int first, Justification justification) {
  // Button i gets the number `first` + i and stands for the Justification whose value is i: with
  // `first` 645, left is 645, centre 646 and right 647. The item numbers must stay consecutive and
  // the captions in the order of the enum, because justification_of() turns the position back into
  // the value.
  auto* group = new QGroupBox(parent);
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(2, 2, 2, 2);
  auto* exclusive = new QButtonGroup(group);
  const char* captions[] = {"Left", "Center", "Right"};
  for (int i = 0; i < 3; ++i) {
    auto* button = numbered(new QRadioButton(QString::fromLatin1(captions[i]), group), first + i);
    button->setChecked(static_cast<int>(justification) == i);
    exclusive->addButton(button, i);
    row->addWidget(button);
  }
  return group;
}

// Reads back what justification_buttons() made, by the same numbering: with `first` 419 and button
// 421 checked, i is 2 and the result is Right. With no button checked, the stored value is kept.
Justification justification_of(const QWidget* dialog, int first, Justification previous) {
  for (int i = 0; i < 3; ++i) {
    auto* button = control_of<QRadioButton>(dialog, first + i);
    if (button != nullptr && button->isChecked()) return static_cast<Justification>(i);
  }
  return previous;
}

}  // namespace

// Zero and negative numbers become 1 and large ones 32767, so "0" gives 1 and "40000" gives 32767.
// An empty box, or digits too many for an int, counts as no number and gives `previous`.
int16_t font_size_from_box(const QString& text, int16_t previous) {
  bool is_number = false;
  const int value = text.trimmed().toInt(&is_number, 10);
  if (!is_number) return previous;
  return static_cast<int16_t>(std::clamp<int>(value, 1, std::numeric_limits<int16_t>::max()));
}

// The limits keep the sum of text size and magnification between 1 and the largest int16_t. For 12
// point text the range is -11 to 32755, so -20 becomes -11 and the text comes out at 1 point. A
// text size below 1 counts as 1 for the lower limit, which is then 0.
int16_t clamped_enlarge(int value, int16_t text_font_size) {
  const int smallest = 1 - std::max<int>(text_font_size, 1);
  return static_cast<int16_t>(std::clamp<int>(value, smallest, std::numeric_limits<int16_t>::max() - text_font_size));
}

DocumentOptionsDialog::DocumentOptionsDialog(QuillmarchMDIFrame& frame) : QDialog(&frame), frame_(frame) {
  setObjectName(QStringLiteral("OPTIONS"));
  setWindowTitle(QStringLiteral("Document Options"));
  // A reference to the live options, but the controls only take their values from it; nothing goes
  // back before accept(), which is what lets Cancel drop the edits made here.
  const DocumentOptions& options = frame.document().options;
  const std::vector<std::string> families = frame.services().installed_font_families();

  auto* layout = new QGridLayout(this);
  // Only the last widget of each grid row advances `row`. A control added at the end of a row has
  // to take over the increment, or the next row lands on top of this one.
  int row = 0;
  layout->addWidget(new QLabel(QStringLiteral("Title"), this), row, 0);
  auto* title = numbered(new QLineEdit(this), items::kTitle);
  title->setMaxLength(kMaxDocumentTitle);
  title->setValidator(new DisplaySetValidator(title));
  title->setText(display_to_qstring(options.title).left(kMaxDocumentTitle));
  layout->addWidget(title, row++, 1, 1, 3);

  layout->addWidget(check_box(this, items::kAllowViews, "Allow View Windows", options.views), row, 0, 1, 2);
  layout->addWidget(check_box(this, items::kShowStatus, "Show Status Bar", options.show_status), row++, 2, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("Label Font"), this), row, 0);
  layout->addWidget(face_box(this, items::kLabelFont, families, options.label_font_face), row, 1);
  layout->addWidget(new QLabel(QStringLiteral("Transition Effect"), this), row, 2);
  auto* effect = numbered(new QComboBox(this), items::kEffect);
  // Items are added in the order of the enum values, so the item's index is the effect itself;
  // accept() casts the index straight back.
  for (int i = 0; i < kTransitionEffectCount; ++i) {
    const std::string_view name = transition_effect_name(static_cast<TransitionEffect>(i));
    // The length is passed along because a string_view need not end in a null character.
    effect->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  }
  effect->setCurrentIndex(static_cast<int>(options.effect));
  layout->addWidget(effect, row++, 3);

  layout->addWidget(new QLabel(QStringLiteral("Open text windows with..."), this), row, 0);
  layout->addWidget(check_box(this, items::kPathBrowser, "Path Browser", options.browse_paths), row, 1);
  layout->addWidget(check_box(this, items::kControlStrip, "control strip", options.show_textbar), row++, 2);

  auto* show_title = check_box(this, items::kShowTitle, "Show space title", options.title_font_size > 0);
  layout->addWidget(show_title, row++, 0, 1, 2);
  layout->addWidget(numbered(new QLabel(QStringLiteral("Title font"), this), items::kTitleFontLabel), row, 0);
  layout->addWidget(face_box(this, items::kTitleFont, families, options.title_font_face), row, 1);
  layout->addWidget(numbered(new QLabel(QStringLiteral("Size"), this), items::kTitleSizeLabel), row, 2);
  // A title size of 0 means that no title is shown. The box then offers 24 instead of 0, ready for
  // when the title is switched on.
  layout->addWidget(size_box(this, items::kTitleSize, options.title_font_size > 0 ? options.title_font_size : kShownTitleSize),
                    row++, 3);
  layout->addWidget(justification_buttons(this, items::kTitleLeft, options.title_justify), row++, 1, 1, 3);

  layout->addWidget(new QLabel(QStringLiteral("Standard Text Font"), this), row, 0);
  layout->addWidget(face_box(this, items::kTextFont, families, options.text_font_face), row, 1);
  layout->addWidget(new QLabel(QStringLiteral("Size"), this), row, 2);
  layout->addWidget(size_box(this, items::kTextSize, options.text_font_size), row++, 3);
  layout->addWidget(justification_buttons(this, items::kTextLeft, options.text_justify), row++, 1, 1, 3);

  layout->addWidget(check_box(this, items::kCompass, "Compass in control strip", options.compass), row++, 0, 1, 2);
  auto* highlight = check_box(this, items::kHighlightLinks, "Highlight text links:", options.use_text_link_styles);
  layout->addWidget(highlight, row, 0);
  auto* styles = new QHBoxLayout;
  styles->addWidget(check_box(this, items::kUnderline, "underline", options.text_link_underline));
  styles->addWidget(check_box(this, items::kBold, "bold", options.text_link_bold));
  auto* link_colour = numbered(new ColorMenuButton(items::kLinkColour, this), items::kLinkColour);
  link_colour->set_mode(ColorMenuButton::kAnyColour);
  link_colour->set_colour(colour_button_value(options.colours[ColourRole::TextLinkText]));
  link_colour->setFixedSize(36, 20);
  styles->addWidget(link_colour);
  styles->addWidget(check_box(this, items::kUseColour, "Color", options.text_link_use_color));
  styles->addStretch();
  layout->addLayout(styles, row++, 1, 1, 3);

  layout->addWidget(new QLabel(QStringLiteral("Magnify text by"), this), row, 0);
  auto* magnify = numbered(new QLineEdit(QString::number(options.enlarge), this), items::kMagnify);
  // Only the int16_t range is checked while typing. The real lower limit depends on the standard
  // text size, which can still change while the dialog is open, so clamped_enlarge() applies it in
  // accept().
  magnify->setValidator(new QIntValidator(std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), magnify));
  layout->addWidget(magnify, row, 1);
  layout->addWidget(new QLabel(QStringLiteral("points"), this), row++, 2);

  auto* more = new QHBoxLayout;
  QPushButton* html = dialog_button(this, items::kHtmlExport, "HTML Export...");
  // The HTML dialog is a hook on the frame that may be empty. The button is disabled then, and the
  // click tests the hook again before calling it.
  html->setEnabled(static_cast<bool>(frame.html_options_dialog));
  connect(html, &QPushButton::clicked, this, [this] {
    if (frame_.html_options_dialog) frame_.html_options_dialog(frame_, this);
  });
  more->addWidget(html);
  QPushButton* colours = dialog_button(this, items::kColours, "Colors...");
  connect(colours, &QPushButton::clicked, this, [this] { open_colours(); });
  more->addWidget(colours);
  QPushButton* pictures = dialog_button(this, items::kPictures, "Pictures and Graphics...");
  connect(pictures, &QPushButton::clicked, this, [this] {
    GraphicsOptionsDialog dialog(this, frame_.document());
    // Here the windows are repainted once, after the sub-dialog is accepted, while the colours
    // dialog is handed a callback for repainting.
    if (dialog.exec() == QDialog::Accepted) redraw_in_new_colours(frame_);
  });
  more->addWidget(pictures);
  QPushButton* fonts = dialog_button(this, items::kFontSubstitution, "Font substitution...");
  connect(fonts, &QPushButton::clicked, this, [this] {
    FontSubstitutionDialog dialog(this, frame_.document().options.fonts, frame_.services());
    dialog.exec();
  });
  more->addWidget(fonts);
  layout->addLayout(more, row++, 0, 1, 4);

  layout->addLayout(ok_and_cancel(this, "CANCEL"), row++, 0, 1, 4);

  // Connected only after the boxes have their starting state; earlier, setting "Show space title"
  // would have overwritten the document's own size with 24. Later, each switch from off to on does
  // reset it: 18, unchecked and checked again, becomes 24.
  connect(show_title, &QCheckBox::toggled, this, [this](bool checked) {
    if (checked) item_as<QComboBox>(items::kTitleSize)->setEditText(QString::number(kShownTitleSize));
    show_title_controls(checked);
  });
  connect(highlight, &QCheckBox::toggled, this, [this](bool checked) { show_link_style_controls(checked); });
  // The starting states sent no signal to these handlers, so the dependent controls are shown or
  // hidden by hand once.
  show_title_controls(show_title->isChecked());
  show_link_style_controls(highlight->isChecked());
}

// The lookup behind item_as(), which also yields null when the control is of another type.
// accept() and the show functions use the result unchecked, so each number they name needs a
// control of the matching type made in the constructor.
QWidget* DocumentOptionsDialog::item(int number) const { return control_of<QWidget>(this, number); }

void DocumentOptionsDialog::show_title_controls(bool shown) {
  for (int number : {items::kTitleFont, items::kTitleSize, items::kTitleLeft, items::kTitleCentre, items::kTitleRight,
                     items::kTitleFontLabel, items::kTitleSizeLabel}) {
    QWidget* control = item(number);
    control->setVisible(shown);
    // The three radio buttons share one group box, which has no number of its own. It is reached
    // through the left button, so that no empty frame is left behind.
    if (number == items::kTitleLeft) control->parentWidget()->setVisible(shown);
  }
}

// The controls are hidden, not reset: accept() still reads them, so the chosen link styles survive
// while highlighting is off.
void DocumentOptionsDialog::show_link_style_controls(bool shown) {
  for (int number : {items::kUnderline, items::kBold, items::kLinkColour, items::kUseColour}) item(number)->setVisible(shown);
}

void DocumentOptionsDialog::open_colours() {
  Document& document = frame_.document();
  // The dialog gets the document's own colour set together with the default set from the
  // preferences, and a callback that repaints the open windows.
  ColourDialog dialog(this, document.options.colours, &document.preferences.colours,
                      [this] { redraw_in_new_colours(frame_); });
  dialog.exec();
}

// Stores everything in the live options first, then writes the file, then updates the windows, as
// both later steps read the options back from the document. A failed write only brings the
// warning: the settings stay in force and the dialog closes.
void DocumentOptionsDialog::accept() {
  DocumentOptions& options = frame_.document().options;
  auto checked = [this](int number) { return item_as<QAbstractButton>(number)->isChecked(); };
  options.title = qstring_to_display(item_as<QLineEdit>(items::kTitle)->text());
  // The root shows the document's title.
  frame_.document().spaces.set_document_title(options.title);
  options.views = checked(items::kAllowViews);
  options.show_status = checked(items::kShowStatus);
  options.label_font_face = qstring_to_display(item_as<QComboBox>(items::kLabelFont)->currentText());
  // A combo box without a selection reports -1, which is taken as the first effect.
  options.effect = static_cast<TransitionEffect>(std::max(0, item_as<QComboBox>(items::kEffect)->currentIndex()));
  options.browse_paths = checked(items::kPathBrowser);
  options.show_textbar = checked(items::kControlStrip);
  if (checked(items::kShowTitle)) {
    // If the size is unreadable and the title was off before, falling back on the stored 0 would
    // switch it off again, so 24 is used.
    options.title_font_size = font_size_from_box(item_as<QComboBox>(items::kTitleSize)->currentText(),
                                                 options.title_font_size > 0 ? options.title_font_size : kShownTitleSize);
    options.title_font_face = qstring_to_display(item_as<QComboBox>(items::kTitleFont)->currentText());
    options.title_justify = justification_of(this, items::kTitleLeft, options.title_justify);
  } else {
    // Size 0 is the off state. Face and justification are left as stored and come back when the
    // title is next switched on.
    options.title_font_size = 0;
  }
  options.text_font_face = qstring_to_display(item_as<QComboBox>(items::kTextFont)->currentText());
  options.text_font_size = font_size_from_box(item_as<QComboBox>(items::kTextSize)->currentText(), options.text_font_size);
  options.text_justify = justification_of(this, items::kTextLeft, options.text_justify);
  options.compass = checked(items::kCompass);
  options.use_text_link_styles = checked(items::kHighlightLinks);
  options.text_link_underline = checked(items::kUnderline);
  options.text_link_bold = checked(items::kBold);
  options.text_link_use_color = checked(items::kUseColour);
  options.colours[ColourRole::TextLinkText] = colour_from_button(item_as<ColorMenuButton>(items::kLinkColour)->colour());
  bool is_number = false;
  const int enlarge = item_as<QLineEdit>(items::kMagnify)->text().trimmed().toInt(&is_number, 10);
  // This has to follow the storing of the text size, whose new value sets the limit. Even an
  // unchanged magnification is clamped again: -8 suits 12 points, but with the text cut to 7
  // points it becomes -6.
  options.enlarge = clamped_enlarge(is_number ? enlarge : options.enlarge, options.text_font_size);
  write_document_options(frame_);
  apply_document_options(frame_);
  QDialog::accept();
}

// The path is derived from the document's path, so the document must have been saved once;
// document_options_command() sees to that. The HTML export settings go into the same file and are
// passed along.
bool write_document_options(QuillmarchMDIFrame& frame) {
  Document& document = frame.document();
  const std::string path = options_path_for(document.path);
  if (write_options(path, document.options, document.html_export)) return true;
  frame.services().show_alert(AlertLevel::Warning, "Options",
                              "Quillmarch was unable to write the options file \"" + path + "\".");
  return false;
}

// Colours do not alter line breaks, so text windows are only repainted, not laid out again as in
// apply_document_options().
void redraw_in_new_colours(QuillmarchMDIFrame& frame) {
  UPDATE_VIEWS(frame);
  for (QMdiSubWindow* window : frame.text_windows()) {
    if (BookFrameClass* text_window = as_text_window(window)) text_window->pane()->viewport()->update();
  }
}

void apply_document_options(QuillmarchMDIFrame& frame) {
  frame.set_status_bar_shown(frame.document().options.show_status);
  // New fonts, sizes or a strip switched on or off change how the text fits, so a repaint alone
  // would show the old line breaks.
  for (QMdiSubWindow* window : frame.text_windows()) {
    BookFrameClass* text_window = as_text_window(window);
    if (text_window == nullptr) continue;
    text_window->update_strip();
    text_window->lay_out();
    text_window->pane()->lay_out_text();
  }
  UPDATE_VIEWS(frame);
  // The root carries the document's title, which accept() may just have changed, so the windows on
  // it are named again.
  WINNAMER(frame, frame.document().spaces.root_index());
  frame.set_frame_title();
}

void document_options_command(QuillmarchMDIFrame& frame) {
  if (!frame.document_loaded()) return;
  if (frame.document().path.empty()) {
    frame.services().show_alert(AlertLevel::Note, "Options", "Quillmarch needs to save this file before editing options.");
    // The path is tested again after the save, because without one there is no place for the
    // options file.
    if (!save_as_command(frame) || frame.document().path.empty()) return;
  }
  DocumentOptionsDialog dialog(frame);
  dialog.exec();
}

}  // namespace qm

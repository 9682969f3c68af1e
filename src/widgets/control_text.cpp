// Control texts to Qt widgets. The parsers are forgiving: a text that does not follow a form
// is shown as a caption rather than refused, since every text comes from our own templates.
#include "widgets/control_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QPixmap>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVariant>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "widgets/display_text.h"
#include "widgets/named_pictures.h"

namespace qm {

namespace {

// Empty fields are kept and there is at least one part, even for an empty text, so callers may
// take front() unchecked. "443;Back;" gives "443", "Back" and "".
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// False for an empty text, so an empty field is not taken for a number.
bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    // isdigit is undefined for negative values, which a plain char above 127 may be; hence the
    // cast.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Takes exactly three numbers from 0 to 255 without blanks: "192,192,192" is a colour, "192,
// 192,192" is not.
std::optional<QColor> parse_colour(std::string_view inner) {
  std::vector<std::string> parts = split(inner, ',');
  if (parts.size() != 3) return std::nullopt;
  int rgb[3];
  for (int i = 0; i < 3; ++i) {
    // The limit of three digits also keeps std::stoi from throwing on a number too large for an
    // int.
    if (!all_digits(parts[i]) || parts[i].size() > 3) return std::nullopt;
    rgb[i] = std::stoi(parts[i]);
    if (rgb[i] > 255) return std::nullopt;
  }
  return QColor(rgb[0], rgb[1], rgb[2]);
}

void set_number(QWidget* widget, int number) { widget->setProperty(kControlProperty, number); }

// Sends 768 when the edit loses the focus.
class FocusLostFilter : public QObject {
 public:
  // The parent is the watched edit itself, so the filter lives as long as the edit does.
  FocusLostFilter(QObject* parent, int number, ControlSink sink)
      : QObject(parent), number_(number), sink_(std::move(sink)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut && sink_) sink_(number_, kNotifyFocusLost);
    // The base class returns false, so the edit still handles the event itself.
    return QObject::eventFilter(watched, event);
  }

 private:
  int number_;
  ControlSink sink_;
};

// Keeps a bar as wide as its parent.
class FitToParentFilter : public QObject {
 public:
  // Owned by the bar but watching the bar's parent: when the bar is deleted the filter goes too,
  // and Qt takes it off the parent.
  FitToParentFilter(QWidget* bar) : QObject(bar), bar_(bar) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Fitting resizes the bar and not the watched parent, so this does not set itself off again.
    if (event->type() == QEvent::Resize) fit_bar_to_parent(bar_);
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* bar_;
};

// Check boxes and radio buttons are tested first because their "HC" and "HR" codes stand in the
// picture list; tested later, they would be looked up as picture names. A text without pictures
// gives a push button.
QWidget* make_button(const ControlTemplate& control, QWidget* parent, const ControlSink& sink) {
  ButtonText text = parse_button_text(control.text);
  QString caption = display_to_qstring(text.caption);
  QAbstractButton* button = nullptr;
  if (text.check_box()) {
    button = new QCheckBox(caption, parent);
  } else if (text.radio_button()) {
    // A trailing "/" in "Tall/" marks the first of a group of radio buttons.
    QString shown = caption.endsWith('/') ? caption.chopped(1) : caption;
    button = new QRadioButton(shown, parent);
    button->setAutoExclusive(true);
  } else if (!text.pictures.empty()) {
    auto* tool = new QToolButton(parent);
    tool->setIcon(picture_icon(text.pictures));
    tool->setAutoRaise(false);
    if (!caption.trimmed().isEmpty()) {
      tool->setText(caption);
      tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    button = tool;
  } else {
    button = new QPushButton(caption, parent);
  }
  // Copied because the handler outlives `control`, which is only a reference to the caller's
  // template.
  int number = control.number;
  // `clicked` is not emitted by setChecked(), so setting a check box from code sends no command.
  QObject::connect(button, &QAbstractButton::clicked, button, [sink, number] {
    if (sink) sink(number, kNotifyClicked);
  });
  return button;
}

// A date becomes a date-time edit; text and both kinds of number become a line edit. Enter and
// cleared are reported by line edits only, the loss of focus by both.
QWidget* make_edit(const ControlTemplate& control, QWidget* parent, const ControlSink& sink) {
  EditText text = parse_edit_text(control.text);
  int number = control.number;
  QWidget* widget = nullptr;
  if (text.kind == EditKind::kDate) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setDisplayFormat(date_format_of(text.picture));
    widget = edit;
  } else {
    auto* edit = new QLineEdit(parent);
    // The picture and kind are kept as properties because a QLineEdit has no place of its own for
    // them.
    edit->setProperty("qm_picture", QString::fromStdString(text.picture));
    edit->setProperty("qm_edit_kind", static_cast<int>(text.kind));
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [sink, number] {
      if (sink) sink(number, kNotifyEnter);
    });
    // Erasing the last character of the field tells the owner it was cleared.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [sink, number](const QString& now) {
      // textEdited comes only from the user's changes, so emptying the field with setText() sends
      // nothing.
      if (sink && now.isEmpty()) sink(number, kNotifyCleared);
    });
    // A text field holds display-set text only: what the set cannot hold is refused.
    if (text.kind == EditKind::kText) edit->setValidator(new DisplaySetValidator(edit));
    widget = edit;
  }
  widget->installEventFilter(new FocusLostFilter(widget, number, sink));
  return widget;
}

// Both widgets report a new selection under the same number, but not on the same occasions: a
// combo only when the user picks, a list also when code moves its current row.
QWidget* make_list(const ControlTemplate& control, QWidget* parent, const ControlSink& sink,
                   bool combo) {
  ListText text = parse_list_text(control.text);
  int number = control.number;
  QWidget* widget = nullptr;
  if (combo) {
    auto* box = new QComboBox(parent);
    // `activated` also comes when the user picks the entry that was already current, so a handler
    // must not take it as proof of a change.
    QObject::connect(box, &QComboBox::activated, box, [sink, number](int) {
      if (sink) sink(number, kNotifySelectionChanged);
    });
    widget = box;
  } else {
    auto* list = new QListWidget(parent);
    // Emitted for changes made by code too, such as select_entry_by_value(); a handler that fills
    // or selects in the same list must expect to be called again.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [sink, number](int) {
      if (sink) sink(number, kNotifySelectionChanged);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [sink, number] {
      if (sink) sink(number, kNotifyDoubleChoice);
    });
    widget = list;
  }
  widget->setProperty("qm_entry_width", text.width);
  return widget;
}

// A caption is tried as a picture name only if it has no brackets and no blanks and such a file
// exists; everything else is shown as text. No sink is taken, since a label sends no commands.
QWidget* make_static(const ControlTemplate& control, QWidget* parent) {
  StaticText text = parse_static_text(control.text);
  auto* label = new QLabel(parent);
  QString caption = display_to_qstring(text.caption);
  if (!text.bracketed && !caption.isEmpty() && !caption.contains(' ') &&
      QFile::exists(picture_file(text.caption))) {
    QPixmap picture(picture_file(text.caption));
    // A file that exists but cannot be loaded falls through, and its name is shown as the caption.
    if (!picture.isNull()) {
      label->setPixmap(picture);
      label->setProperty("qm_picture", caption);
      return label;
    }
  }
  label->setText(caption);
  QPalette palette = label->palette();
  if (text.background) {
    palette.setColor(QPalette::Window, *text.background);
    // A label does not paint its background by itself; without this the palette colour would not
    // show.
    label->setAutoFillBackground(true);
  }
  label->setPalette(palette);
  return label;
}

}  // namespace

// A null widget gives -1 as well, so the result of a failed search can be passed straight in.
int control_number(const QWidget* widget) {
  if (!widget) return -1;
  QVariant value = widget->property(kControlProperty);
  return value.isValid() ? value.toInt() : -1;
}

bool ButtonText::check_box() const {
  // rfind with position 0 looks only at the start of the name, so this is a prefix test. Only the
  // first picture name decides.
  return !pictures.empty() && pictures.front().rfind("HC", 0) == 0;
}

bool ButtonText::radio_button() const {
  return !pictures.empty() && pictures.front().rfind("HR", 0) == 0;
}

// The text counts as coded only with a ";" after three digits and at most one "w" or "i".
// "443;Back;Backup:Backdn" gives digits "443", caption "Back" and two pictures. Any other text,
// such as "Save;As", becomes the caption whole, semicolon included.
ButtonText parse_button_text(std::string_view text) {
  ButtonText button;
  std::vector<std::string> fields = split(text, ';');
  // A view into `fields`, which must stay unchanged while `code` is in use.
  std::string_view code = fields.front();
  bool coded = fields.size() >= 2 && code.size() >= 3 && all_digits(code.substr(0, 3)) &&
               (code.size() == 3 || (code.size() == 4 && (code[3] == 'w' || code[3] == 'i')));
  if (!coded) {
    button.caption = std::string(text);
    return button;
  }
  button.digits = std::string(code.substr(0, 3));
  if (code.size() == 4) button.suffix = code[3];
  button.caption = fields[1];
  if (fields.size() >= 3) {
    for (std::string& name : split(fields[2], ':')) {
      // Splitting an empty field yields one empty name; dropping it leaves "443;Back;" without
      // pictures, and so an ordinary push button.
      if (!name.empty()) button.pictures.push_back(std::move(name));
    }
  }
  return button;
}

// "%120%ss%ni" gives width 120, a text and an integer. With "%ss%ni" the character after "%" is no
// digit, so the width stays 0 and the whole text is searched for field codes.
ListText parse_list_text(std::string_view text) {
  ListText list;
  size_t at = 0;
  if (text.size() >= 2 && text[0] == '%' && std::isdigit(static_cast<unsigned char>(text[1]))) {
    at = 1;
    int width = 0;
    // The bound ends the loop after six significant digits, so the width stays at or below 999999
    // and the int cannot overflow.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && width < 100000) {
      width = width * 10 + (text[at] - '0');
      ++at;
    }
    list.width = width;
  }
  std::string_view rest = text.substr(at);
  list.has_text = rest.find("%ss") != std::string_view::npos;
  list.has_integer = rest.find("%ni") != std::string_view::npos;
  return list;
}

// "%nl*,##0" gives a 32-bit number with the picture "*,##0". Text with none of the three codes,
// "%ss" included, is a text field.
EditText parse_edit_text(std::string_view text) {
  EditText edit;
  if (text.rfind("%ni", 0) == 0) {
    edit.kind = EditKind::kInteger16;
  } else if (text.rfind("%nl", 0) == 0) {
    edit.kind = EditKind::kInteger32;
  } else if (text.rfind("%aD", 0) == 0) {
    edit.kind = EditKind::kDate;
  } else {
    edit.kind = EditKind::kText;
  }
  // All field codes are three characters long, so the picture starts at the fourth; a bare code
  // leaves it empty.
  if (text.size() > 3 && text[0] == '%') edit.picture = std::string(text.substr(3));
  return edit;
}

// The sign is set aside first so that only digits are counted when grouping: -1234567 becomes
// "1234567", then "1,234,567", and the minus is put back last.
QString format_number(int64_t value, std::string_view picture) {
  QString digits = QString::number(value < 0 ? -value : value);
  if (picture.find(',') != std::string_view::npos) {
    // Going from right to left keeps the positions still to come valid after each insertion. Three
    // digits or fewer start at 0 or below and get no comma.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ',');
  }
  return value < 0 ? QStringLiteral("-") + digits : digits;
}

// Commas are dropped wherever they stand, so "1,234" reads as 1234 and "1,2" as 12. An empty field
// is not a number.
std::optional<int64_t> read_number(const QString& text, EditKind kind) {
  QString plain = text;
  plain.remove(',');
  plain.remove(' ');
  bool ok = false;
  qlonglong value = plain.toLongLong(&ok);
  if (!ok) return std::nullopt;
  int64_t low = kind == EditKind::kInteger16 ? std::numeric_limits<int16_t>::min()
                                              : std::numeric_limits<int32_t>::min();
  int64_t high = kind == EditKind::kInteger16 ? std::numeric_limits<int16_t>::max()
                                               : std::numeric_limits<int32_t>::max();
  // 40000 is refused for a 16-bit field and accepted for a 32-bit one.
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The year has to lie between 1900 and 67435 to fit its 16 bits: 1999 is stored as 99. Bytes 6 to
// 9 keep the zeros they were initialised with.
std::array<uint8_t, 10> encode_edit_date(const EditDate& date) {
  std::array<uint8_t, 10> bytes{};
  uint16_t year = static_cast<uint16_t>(date.year - 1900);
  std::memcpy(bytes.data(), &year, 2);
  bytes[2] = static_cast<uint8_t>(date.month);
  bytes[3] = static_cast<uint8_t>(date.day);
  bytes[4] = static_cast<uint8_t>(date.hour);
  bytes[5] = static_cast<uint8_t>(date.minute);
  return bytes;
}

// The reverse of encode_edit_date() on the same machine. The last four bytes are ignored, and
// month, day and time are passed on without a range check.
EditDate decode_edit_date(const std::array<uint8_t, 10>& bytes) {
  uint16_t year = 0;
  std::memcpy(&year, bytes.data(), 2);
  return EditDate{1900 + year, bytes[2], bytes[3], bytes[4], bytes[5]};
}

// Qt writes months as "M" and minutes as "m", while the picture uses "m" for both. An "m" before
// the first "h" is therefore a month and any later one minutes, so the date has to come before the
// time.
QString date_format_of(std::string_view picture) {
  // The picture's letters: m month, d day, yy year, h hour, mm minutes after an hour, ap.
  QString format;
  bool after_hour = false;
  for (size_t i = 0; i < picture.size(); ++i) {
    char c = picture[i];
    if (c == 'h') after_hour = true;
    if (c == 'm' && !after_hour) {
      format += 'M';
    } else {
      format += QChar(c);
    }
  }
  return format.isEmpty() ? QStringLiteral("M/d/yy h:mm ap") : format;
}

// Takes brackets off the front one by one. In "[];[192,192,192];Size" the first pair only marks
// the text as bracketed, the second sets the background, and "Size" remains. With several colours
// the last one wins.
StaticText parse_static_text(std::string_view text) {
  StaticText result;
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == '[') {
    size_t close = rest.find(']');
    if (close == std::string_view::npos) break;
    std::string_view inner = rest.substr(1, close - 1);
    std::optional<QColor> colour = parse_colour(inner);
    // Brackets holding something other than a colour belong to the caption: "[x] Size" is kept
    // whole and does not count as bracketed.
    if (!inner.empty() && !colour) break;
    if (colour) result.background = colour;
    result.bracketed = true;
    rest.remove_prefix(close + 1);
    if (!rest.empty() && rest.front() == ';') rest.remove_prefix(1);
  }
  result.caption = std::string(rest);
  return result;
}

QRect DialogUnits::to_pixels(int x, int y, int cx, int cy) const {
  // Adding half the divisor rounds to the nearest pixel: 5 units at base 6 are 7.5 pixels and
  // become (30 + 2) / 4 = 8.
  auto scale = [](int units, int base, int per) { return (units * base + per / 2) / per; };
  return QRect(scale(x, base_x, 4), scale(y, base_y, 8), scale(cx, base_x, 4),
               scale(cy, base_y, 8));
}

namespace {

QFont bar_font() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSize(8);
  return font;
}

}  // namespace

// Measures the same font that make_bar() sets on its bars, so that places and captions scale
// together.
DialogUnits bar_dialog_units() {
  QFontMetrics metrics(bar_font());
  const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = metrics.horizontalAdvance(sample);
  DialogUnits units;
  // The sample has 52 letters, so width / 26 is twice the average; adding 1 and halving rounds it.
  // A width of 312 gives 12, then 13 / 2 = 6. The lower limit of 1 keeps controls from shrinking
  // to nothing.
  units.base_x = std::max(1, (width / 26 + 1) / 2);
  units.base_y = std::max(1, metrics.height());
  return units;
}

// Chooses the widget by control class, then sets number and name in one place for every kind, so
// that control_number() and bar_control() work on any control.
QWidget* make_control(const ControlTemplate& control, QWidget* parent, const ControlSink& sink) {
  QWidget* widget = nullptr;
  std::string_view kind = control.control_class;
  if (kind == "HButt") {
    widget = make_button(control, parent, sink);
  } else if (kind == "HEdit" || kind == "HEdit_QM") {
    widget = make_edit(control, parent, sink);
  } else if (kind == "HComb") {
    widget = make_list(control, parent, sink, true);
  } else if (kind == "HList") {
    widget = make_list(control, parent, sink, false);
  } else if (kind == "HStat") {
    widget = make_static(control, parent);
  } else {
    widget = new QLabel(display_to_qstring(control.text), parent);
  }
  set_number(widget, control.number);
  widget->setObjectName(QStringLiteral("control%1").arg(control.number));
  return widget;
}

void make_dialog_controls(std::span<const ControlTemplate> controls, QWidget* dialog, const ControlSink& sink) {
  const DialogUnits units = bar_dialog_units();
  for (const ControlTemplate& control : controls) {
    QWidget* widget = make_control(control, dialog, sink);
    // Replaces the name make_control() gave: control 443 is "control443" on a bar but "443" on a
    // dialog.
    widget->setObjectName(QString::number(control.number));
    widget->setGeometry(units.to_pixels(control.x, control.y, control.cx, control.cy));
  }
}

QWidget* make_bar(const BarTemplate& bar, QWidget* parent, const ControlSink& sink) {
  auto* widget = new QWidget(parent);
  widget->setObjectName(QString::fromUtf8(bar.name.data(), static_cast<int>(bar.name.size())));
  widget->setFont(bar_font());
  DialogUnits units = bar_dialog_units();
  QRect size = units.to_pixels(0, 0, bar.cx, bar.cy);
  widget->resize(size.size());
  for (const ControlTemplate& control : bar.controls) {
    QWidget* child = make_control(control, widget, sink);
    // Set before the combo's size hint is asked for below, since that height depends on the font.
    child->setFont(widget->font());
    QRect place = units.to_pixels(control.x, control.y, control.cx, control.cy);
    // A combo's template height includes its dropped-down list; closed it is one line high.
    if (qobject_cast<QComboBox*>(child)) place.setHeight(std::min(place.height(), child->sizeHint().height()));
    child->setGeometry(place);
  }
  return widget;
}

// May be called any number of times. The first call also installs the filter that calls it again
// at each resize of the parent; a bar without a parent is left alone.
void fit_bar_to_parent(QWidget* bar) {
  if (!bar || !bar->parentWidget()) return;
  QWidget* parent = bar->parentWidget();
  // Without this mark every resize would install one more filter, as the filter itself calls this
  // function.
  if (!bar->property("qm_fitting").toBool()) {
    bar->setProperty("qm_fitting", true);
    parent->installEventFilter(new FitToParentFilter(bar));
  }
  // Only the width changes; the bar keeps its position and height.
  bar->setGeometry(bar->x(), bar->y(), parent->width(), bar->height());
}

// Searches nested children too and returns the first match, so numbers should be unique within a
// bar. Widgets without a number report -1, which makes -1 useless as a search key.
QWidget* bar_control(const QWidget* bar, int number) {
  if (!bar) return nullptr;
  for (QWidget* child : bar->findChildren<QWidget*>()) {
    if (control_number(child) == number) return child;
  }
  return nullptr;
}

// The value goes under Qt::UserRole, which is also the role addItem(), currentData() and
// findData() use for a combo, so the functions below read what is stored here. Other widgets are
// ignored.
void append_entry(QWidget* list_or_combo, const QString& text, int32_t value) {
  if (auto* combo = qobject_cast<QComboBox*>(list_or_combo)) {
    combo->addItem(text, QVariant(value));
  } else if (auto* list = qobject_cast<QListWidget*>(list_or_combo)) {
    // Giving the list as parent appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, QVariant(value));
  }
}

// An entry added without a value reads as 0, not as nullopt.
std::optional<int32_t> current_entry_value(const QWidget* list_or_combo) {
  if (auto* combo = qobject_cast<const QComboBox*>(list_or_combo)) {
    if (combo->currentIndex() < 0) return std::nullopt;
    return combo->currentData().toInt();
  }
  if (auto* list = qobject_cast<const QListWidget*>(list_or_combo)) {
    if (!list->currentItem()) return std::nullopt;
    return list->currentItem()->data(Qt::UserRole).toInt();
  }
  return std::nullopt;
}

// Where several entries hold the value the first is taken; where none does, the selection stays as
// it was.
bool select_entry_by_value(QWidget* list_or_combo, int32_t value) {
  if (auto* combo = qobject_cast<QComboBox*>(list_or_combo)) {
    int index = combo->findData(QVariant(value));
    if (index < 0) return false;
    // This does not emit `activated`, so a combo's sink hears nothing of it, whereas
    // setCurrentRow() below notifies a list's sink if the row changes.
    combo->setCurrentIndex(index);
    return true;
  }
  if (auto* list = qobject_cast<QListWidget*>(list_or_combo)) {
    for (int row = 0; row < list->count(); ++row) {
      if (list->item(row)->data(Qt::UserRole).toInt() == value) {
        list->setCurrentRow(row);
        return true;
      }
    }
  }
  return false;
}

}  // namespace qm

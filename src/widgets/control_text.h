// The control-text adapter: the system declares every dialog control and bar by a control
// class (HStat, HButt, HEdit, HComb, HList, HEdit_QM) and a control text such as
// "443;Back;Backup:Backdn" or "%nl*,##0". This module parses those texts, makes the matching Qt
// widgets, and builds bars from templates placed in dialog units of 8-point "MS Sans Serif"
// (measured on its metric twin, Liberation Sans).
#pragma once

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/named_pictures.h"

class QAbstractButton;
class QComboBox;
class QListWidget;
class QWidget;

namespace qm {

// Every control made here carries its control number in this property; tool tips read it.
inline constexpr const char* kControlProperty = "qm_control";

// The control number of a widget (kControlProperty), or -1 when it has none.
int control_number(const QWidget* widget);

// "HButt": "Cancel", or three digits, maybe "w" or "i", ";", the caption, ";" and picture names
// joined by ":". "HC1".."HC4" make a check box, "HR1".."HR3" a radio button; other names are
// the application's pictures (up, down, disabled, checked in that order).
struct ButtonText {
  std::string digits;  // "443", empty for a plain caption
  char suffix = 0;     // 'w', 'i' or 0
  std::string caption;
  std::vector<std::string> pictures;
  bool check_box() const;
  bool radio_button() const;
};
ButtonText parse_button_text(std::string_view text);

// "HComb", "HList": maybe "%" and a number (the width of the entry text, in dialog units),
// then the fields "%ss" (text) and "%ni" (an integer kept with each entry).
struct ListText {
  int width = 0;  // 0 when none is given
  bool has_text = false;
  bool has_integer = false;
};
ListText parse_list_text(std::string_view text);

// "HEdit", "HEdit_QM": "%ss" a text; "%ni" / "%nl" a 16- / 32-bit number with an optional
// picture ("%nl*,##0": thousands separated); "%aD" a date with its picture
// ("%aDm/d/yy h:mm ap").
enum class EditKind : int8_t { kText, kInteger16, kInteger32, kDate };
struct EditText {
  EditKind kind = EditKind::kText;
  std::string picture;  // what follows the field code
};
EditText parse_edit_text(std::string_view text);

// The number picture applied: "*,##0" groups thousands with commas; other pictures show the
// plain number.
QString format_number(int64_t value, std::string_view picture);
// The number typed into a numeric edit: commas and blanks ignored; nullopt when it is not a
// number or does not fit the field (16 or 32 bits).
std::optional<int64_t> read_number(const QString& text, EditKind kind);

// The 10-byte date a "%aD" edit holds: year since 1900 (16 bits, host order), month 1-12, day,
// hour, minute (a byte each), four zero bytes.
struct EditDate {
  int year = 1900;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
};
std::array<uint8_t, 10> encode_edit_date(const EditDate& date);
EditDate decode_edit_date(const std::array<uint8_t, 10>& bytes);
// A date picture as a Qt date-time format: "m/d/yy h:mm ap" -> "M/d/yy h:mm ap".
QString date_format_of(std::string_view picture);

// "HStat": a caption; a picture or icon name; or brackets before the caption, "[];" and a
// colour: "[];[192,192,192];Size" is "Size" on a light grey background.
struct StaticText {
  std::optional<QColor> background;
  std::string caption;
  bool bracketed = false;  // brackets were given (even empty ones): never a picture
};
StaticText parse_static_text(std::string_view text);

// Dialog units of the bars' font: x units are a quarter of the average character width, y
// units an eighth of the character height.
struct DialogUnits {
  int base_x = 6;
  int base_y = 13;
  QRect to_pixels(int x, int y, int cx, int cy) const;
};
// The base units of 8-point "MS Sans Serif", measured on the face that stands in for it.
DialogUnits bar_dialog_units();

// One control of a template: its class, control text, number and place in dialog units.
struct ControlTemplate {
  std::string_view control_class;  // "HButt", "HStat", "HEdit", "HEdit_QM", "HComb", "HList"
  std::string_view text;           // display set
  int number = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
};

struct BarTemplate {
  std::string_view name;  // "TOOLBARX", "MAPBAR", ...
  int cx = 0, cy = 0;     // dialog units
  std::vector<ControlTemplate> controls;
};

// Where controls send their commands: (control number, notification). Buttons notify 0 when
// clicked; combos and lists 1 when the selection changed and 2 on a double choice; edits 257
// on Enter, 258 when the user erased their last character and 768 when they lose the focus.
using ControlSink = std::function<void(int number, int notification)>;

inline constexpr int kNotifyClicked = 0;
inline constexpr int kNotifySelectionChanged = 1;
inline constexpr int kNotifyDoubleChoice = 2;
inline constexpr int kNotifyEnter = 257;
inline constexpr int kNotifyCleared = 258;
inline constexpr int kNotifyFocusLost = 768;

// Makes the widget of one control, child of `parent`, with its number set; unknown classes
// give a plain label with the text. Pictures come from ":/icons/<name>.svg".
QWidget* make_control(const ControlTemplate& control, QWidget* parent, const ControlSink& sink);

// Makes a dialog's controls on the dialog itself, at their places in dialog units of the
// bars' font, each named by its item number, as every dialog's controls are found.
void make_dialog_controls(std::span<const ControlTemplate> controls, QWidget* dialog, const ControlSink& sink);

// Makes a bar from its template: a widget of the template's size whose controls sit at their
// places; the bar's font is the bars' font. Never fails.
QWidget* make_bar(const BarTemplate& bar, QWidget* parent, const ControlSink& sink);

// Fits a bar to its parent's width (on each resize of the parent).
void fit_bar_to_parent(QWidget* bar);

// The control of a bar by number, or nullptr.
QWidget* bar_control(const QWidget* bar, int number);

// Entries of a combo or list made from "%ss%ni": the text and the integer kept with it.
void append_entry(QWidget* list_or_combo, const QString& text, int32_t value);
// The integer of the current entry, or nullopt when none is selected.
std::optional<int32_t> current_entry_value(const QWidget* list_or_combo);
// Selects the entry with that integer; false when no entry holds it.
bool select_entry_by_value(QWidget* list_or_combo, int32_t value);


}  // namespace qm

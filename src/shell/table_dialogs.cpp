// The table dialogs. Lines are kept as the user sees them, "first\tsecond"; the tables are
// only changed on OK, so Cancel (or closing the dialog) leaves them as they were. Refusals
// (a font number outside 0 to 4095, a full font table, a 101st picture file) are Advice alerts.
#include "shell/table_dialogs.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/dialog_controls.h"
#include "store/text_storage.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

// Edits two tables through a shared list-and-fields helper, PairList, which knows nothing of fonts
// or pictures and asks its dialog's callback before a line is entered. Each dialog copies its
// table into the list when it opens, and its accept() empties the table's editable part and
// rebuilds it from the lines. Lines loaded at opening bypass the callback, which runs for ADD and
// CHANGE. The graphics dialog also scans for picture files that cannot be opened and offers their
// titles for assignment.
constexpr int kMaxPathField = 260;
constexpr int kMaxFontName = 63;
constexpr int kMaxTitle = 25;  // the longest title a writing space keeps

QString line_of(const QString& first, const QString& second) { return first + QLatin1Char('\t') + second; }

// Splits at the first tab: "12\tArial" gives "12" and "Arial", and a further tab stays in the
// second part. A line without a tab becomes the first part, with an empty second.
std::pair<QString, QString> parts_of(const QString& line) {
  const qsizetype tab = line.indexOf(QLatin1Char('\t'));
  if (tab < 0) return {line, QString()};
  return {line.left(tab), line.mid(tab + 1)};
}

// The validator acts on typing; text put in with setText is not checked by it. The field owns the
// validator.
QLineEdit* display_field(QWidget* parent, int number, int length) {
  auto* field = numbered(new QLineEdit(parent), number);
  field->setMaxLength(length);
  field->setValidator(new DisplaySetValidator(field));
  return field;
}

}  // namespace

PairList::PairList(QDialog* dialog, int first_length, int second_length,
                   std::function<bool(const QString&, const QString&, bool)> may_add)
    : QObject(dialog), may_add_(std::move(may_add)) {
  list_ = numbered(new QListWidget(dialog), kTableList);
  list_->setUniformItemSizes(true);
  first_ = display_field(dialog, kTableFirstField, first_length);
  second_ = display_field(dialog, kTableSecondField, second_length);
  buttons_ = new QWidget(dialog);
  auto* row = new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 0, 0, 0);
  QPushButton* add_button = dialog_button(buttons_, kTableAddButton, "ADD");
  QPushButton* change_button = dialog_button(buttons_, kTableChangeButton, "CHANGE");
  QPushButton* delete_button = dialog_button(buttons_, kTableDeleteButton, "DELETE");
  row->addWidget(add_button);
  row->addWidget(change_button);
  row->addWidget(delete_button);
  connect(add_button, &QPushButton::clicked, this, [this] { add(false); });
  connect(change_button, &QPushButton::clicked, this, [this] { add(true); });
  connect(delete_button, &QPushButton::clicked, this, [this] { remove_selected(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row_number) {
    // Row -1 comes when the selection is cleared or the last line goes. There is no item to read
    // then, and the fields keep their text.
    if (row_number < 0) return;
    const auto [a, b] = parts_of(list_->item(row_number)->text());
    first_->setText(a);
    second_->setText(b);
  });
}

void PairList::append(const QString& first, const QString& second) { list_->addItem(line_of(first, second)); }

std::vector<std::pair<QString, QString>> PairList::lines() const {
  std::vector<std::pair<QString, QString>> result;
  result.reserve(static_cast<std::size_t>(list_->count()));
  for (int i = 0; i < list_->count(); ++i) result.push_back(parts_of(list_->item(i)->text()));
  return result;
}

void PairList::add(bool replacing) {
  if (replacing && list_->currentRow() < 0) return;
  // Both texts are copied before remove_selected: deleting the line can move the selection to a
  // neighbour, whose parts would then overwrite the fields.
  const QString a = first_->text();
  const QString b = second_->text();
  if (may_add_ && !may_add_(a, b, replacing)) return;
  if (replacing) remove_selected();
  list_->addItem(line_of(a, b));
  // A changed line moves to the end: changing A in A, B, C gives B, C, A. Selecting it copies its
  // parts back into the fields.
  list_->setCurrentRow(list_->count() - 1);
}

void PairList::remove_selected() {
  const int row = list_->currentRow();
  if (row < 0) return;
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete list_->takeItem(row);
}

FontSubstitutionDialog::FontSubstitutionDialog(QWidget* owner, FontTable& fonts, Services& services)
    : QDialog(owner), fonts_(fonts), services_(services) {
  setObjectName(QStringLiteral("OPTL"));
  setWindowTitle(QStringLiteral("Font Substitution"));
  lines_ = new PairList(this, 5, kMaxFontName,
                        [this](const QString& number, const QString&, bool replacing) { return may_add(number, replacing); });
  // The list is filled in one go: a table of a thousand entries opens at once.
  QStringList shown;
  for (const FontEntry& entry : fonts.entries()) {
    // Entries of installed families are not listed, but they are counted, since they take up room
    // in the same table; may_add adds them to the number of lines.
    if (entry.from_system) {
      ++system_entries_;
      continue;
    }
    shown.push_back(QStringLiteral("%1\t%2").arg(entry.number).arg(display_to_qstring(entry.face)));
  }
  lines_->list()->addItems(shown);

  auto* layout = new QGridLayout(this);
  layout->addWidget(lines_->list(), 0, 0, 1, 4);
  layout->addWidget(new QLabel(QStringLiteral("Number"), this), 1, 0);
  layout->addWidget(lines_->first(), 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("Name"), this), 1, 2);
  layout->addWidget(lines_->second(), 1, 3);
  layout->addWidget(lines_->buttons(), 2, 0, 1, 4);
  layout->addLayout(ok_and_cancel(this), 3, 0, 1, 4);
}

bool FontSubstitutionDialog::may_add(const QString& number, bool replacing) {
  bool is_number = false;
  // Spaces around the number are accepted, and base 10 refuses "0x10". The text must be a whole
  // number: "12a" fails as an empty field does.
  const int value = number.trimmed().toInt(&is_number, 10);
  if (!is_number || value < 0 || value > kLargestUserFontNumber) {
    services_.show_alert(AlertLevel::Advice, "Font substitution", "A font number lies between 0 and 4095.");
    return false;
  }
  // CHANGE is exempt because it removes a line before adding one. With 1,000 system entries and
  // the limit of 1,023 named in the alert, 23 lines fit and the next ADD is refused.
  if (!replacing && system_entries_ + static_cast<std::size_t>(lines_->list()->count()) >= FontTable::kMaxEntries) {
    services_.show_alert(AlertLevel::Advice, "Font substitution", "The font table is full: it holds 1,023 fonts.");
    return false;
  }
  return true;
}

void FontSubstitutionDialog::accept() {
  // The old user entries go first, so that the lines replace them instead of being added to them;
  // the system entries are left for the installed families.
  fonts_.remove_user_entries();
  for (const auto& [number, face] : lines_->lines()) {
    bool is_number = false;
    const int value = number.trimmed().toInt(&is_number, 10);
    // The range is tested again because lines loaded from the table never passed may_add. One
    // outside it is skipped, which also keeps the cast to int16_t within range.
    if (!is_number || value < 0 || value > kLargestUserFontNumber) continue;
    fonts_.add(static_cast<int16_t>(value), qstring_to_display(face), false);
  }
  QDialog::accept();
}

std::vector<std::string> unassigned_pictures(const Document& document, const PictureFileTable& table,
                                             std::string_view graphics_directory, Services& services) {
  std::vector<std::string> titles;
  const int16_t count = document.spaces.count();
  services.placard_show("Scanning for pictures");
  services.placard_range(count);
  for (int16_t index = 0; index < count; ++index) {
    // The placard moves at every tenth space: for 25 spaces it is set to 0, 10 and 20.
    if (index % 10 == 0) services.placard_position(index);
    const WritingSpace& record = document.spaces.record_at(index);
    if (record.picture_table == 0 || record.picture_table_length <= 0) continue;
    // The division rounds down, so an incomplete entry at the end of the table is not counted.
    const int pictures = static_cast<int>(static_cast<std::size_t>(record.picture_table_length) / kPictureEntrySize);
    const std::string title = document.spaces.title_of(index);
    for (int picture = 0; picture < pictures; ++picture) {
      QFile file(QString::fromStdString(picture_file_path(table, graphics_directory, title, picture)));
      // A title is added once for each picture that fails, so a space with three such pictures
      // appears three times. The file closes at the end of each pass.
      if (!file.open(QIODevice::ReadOnly)) titles.push_back(title);
    }
  }
  services.placard_close();
  return titles;
}

GraphicsOptionsDialog::GraphicsOptionsDialog(QWidget* owner, Document& document) : QDialog(owner), document_(document) {
  setObjectName(QStringLiteral("OPTWL"));
  setWindowTitle(QStringLiteral("Graphics Options"));
  const DocumentOptions& options = document.options;
  wallpaper_ = numbered(new QLineEdit(QString::fromStdString(options.wallpaper), this), kWallpaperField);
  wallpaper_->setMaxLength(kMaxPathField);
  graphics_ = numbered(new QLineEdit(QString::fromStdString(options.graphics), this), kGraphicsDirectoryField);
  graphics_->setMaxLength(kMaxPathField);
  lines_ = new PairList(this, kMaxTitle, kMaxPathField,
                        [this](const QString&, const QString&, bool replacing) {
                          // lines_ is still null while PairList is being constructed; the callback
                          // may use it because it runs on a button click, after the assignment.
                          if (replacing || static_cast<std::size_t>(lines_->list()->count()) < PictureFileTable::kMaxEntries)
                            return true;
                          document_.services().show_alert(AlertLevel::Advice, "Graphics Options",
                                                          "A document assigns at most 100 picture files.");
                          return false;
                        });
  for (const PictureFileEntry& entry : options.pictures.entries())
    lines_->append(display_to_qstring(entry.space_title), QString::fromStdString(entry.file_name));
  unassigned_ = numbered(new QListWidget(this), kUnassignedList);
  // The list must exist by now, as the scan adds to it. The scan uses the document's stored
  // options, so later edits in the fields do not alter its result.
  scan_for_pictures();

  // Picking an unassigned title prepares an ADD: the title goes into the first field and the file
  // name is cleared. Dropping the other list's selection makes CHANGE and DELETE do nothing, and
  // PairList ignores row -1, so the title stays in the field.
  connect(unassigned_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    lines_->first()->setText(unassigned_->item(row)->text());
    lines_->second()->clear();
    lines_->list()->setCurrentRow(-1);
  });
  // Keeps at most one of the two lists selected. The test for row 0 or more stops the -1 sent by
  // the handler above from clearing the title just picked.
  connect(lines_->list(), &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) unassigned_->setCurrentRow(-1);
  });

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("WALLPAPER"), this), 0, 0);
  layout->addWidget(wallpaper_, 0, 1, 1, 3);
  layout->addWidget(new QLabel(QStringLiteral("GRAPHICS DIRECTORY"), this), 1, 0);
  layout->addWidget(graphics_, 1, 1, 1, 3);
  layout->addWidget(new QLabel(QStringLiteral("Writing Space\tFile Name"), this), 2, 0, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("UNASSIGNED PICTURES"), this), 2, 2, 1, 2);
  layout->addWidget(lines_->list(), 3, 0, 1, 2);
  layout->addWidget(unassigned_, 3, 2, 1, 2);
  layout->addWidget(lines_->first(), 4, 0);
  layout->addWidget(lines_->second(), 4, 1);
  layout->addWidget(lines_->buttons(), 5, 0, 1, 2);
  layout->addLayout(ok_and_cancel(this), 6, 0, 1, 4);
}

void GraphicsOptionsDialog::scan_for_pictures() {
  QStringList titles;
  for (const std::string& title :
       unassigned_pictures(document_, document_.options.pictures, document_.options.graphics, document_.services()))
    titles.push_back(display_to_qstring(title));
  unassigned_->addItems(titles);
}

void GraphicsOptionsDialog::accept() {
  DocumentOptions& options = document_.options;
  // The wallpaper is read again from its file when the windows repaint; a file that is not a
  // bitmap gives none.
  options.wallpaper = wallpaper_->text().toStdString();
  options.graphics = graphics_->text().toStdString();
  options.pictures.clear();
  // The arguments are swapped against the line's order: the table takes the file name first, then
  // the title, which goes back to the display set.
  for (const auto& [title, file] : lines_->lines()) options.pictures.add(file.toStdString(), qstring_to_display(title));
  QDialog::accept();
}

}  // namespace qm

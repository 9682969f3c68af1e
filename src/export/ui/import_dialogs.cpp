// The EXPLODER dialog is built from its control template through the control-text adapter;
// every rule of its fields (the enabling, the corrections on leaving a size field, OK) is the
// engine's, applied to the ExploderDialog state the controls show.
#include "export/ui/import_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "widgets/control_text.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

// The template in dialog units.
const BarTemplate& exploder_template() {
  // Built on the first call and kept for the run, so the returned reference stays valid. The
  // labels numbered 720 to 723 have no named constant because nothing here addresses them after
  // the panel is made.
  static const BarTemplate kTemplate{
      "EXPLODER",
      244,
      170,
      {
          {"HStat", "[];", kExploderSource, 8, 6, 228, 10},
          {"HEdit", "%nl*,##0", kExploderSize, 8, 20, 60, 12},
          {"HStat", "[];bytes", kExploderBytes, 72, 22, 40, 10},
          {"HButt", "000;One writing space;HR1", kExploderOne, 8, 38, 110, 11},
          {"HButt", "000;Several writing spaces;HR1", kExploderSeveral, 8, 50, 110, 11},
          {"HStat", "[];Minimum:", 720, 126, 38, 44, 10},
          {"HEdit", "%nl*,##0", kExploderMinimum, 172, 36, 64, 12},
          {"HStat", "[];Maximum:", 721, 126, 52, 44, 10},
          {"HEdit", "%nl*,##0", kExploderMaximum, 172, 50, 64, 12},
          {"HButt", "000;Divide spaces at:;HC1", kExploderDivide, 8, 68, 110, 11},
          {"HButt", "000;Paragraph;HR1", kExploderParagraph, 20, 81, 90, 11},
          {"HButt", "000;Symbol or string;HR1", kExploderSymbol, 20, 93, 90, 11},
          {"HEdit", "%ss", kExploderDelimiter, 114, 92, 70, 12},
          {"HStat", "[];Title delimiter:", 722, 20, 108, 90, 10},
          {"HEdit", "%ss", kExploderTitleDelimiter, 114, 106, 70, 12},
          {"HButt", "000;Delete delimiter;HC1", kExploderDelete, 20, 122, 110, 11},
          {"HStat", "[];Name of new writing space", 723, 8, 138, 140, 10},
          {"HEdit", "%ss", kExploderName, 8, 150, 150, 12},
          {"HButt", "OK", kExploderOk, 186, 128, 50, 14},
          {"HButt", "Cancel", kExploderCancel, 186, 148, 50, 14},
      }};
  return kTemplate;
}

// Text that read_number cannot read gives `otherwise`. Callers pass the value already in the
// state, so a field with unreadable text keeps its last number instead of turning into zero.
int32_t number_in(const QLineEdit* edit, int32_t otherwise) {
  const std::optional<int64_t> value = read_number(edit->text(), EditKind::kInteger32);
  return value ? static_cast<int32_t>(*value) : otherwise;
}

}  // namespace

// `settings_` starts as a copy of `kept`, so settings() gives the kept settings until OK replaces
// them. `state_` is what the controls show and edit; `kept_` stays as it was, for accept_exploder
// to work from.
ExploderBox::ExploderBox(QWidget* owner, const ExplodeSettings& kept, const SplitSource& source)
    : QDialog(owner), kept_(kept), state_(open_exploder(kept, source.name, source.text)), settings_(kept) {
  setObjectName(QStringLiteral("EXPLODER"));
  setWindowTitle(source.explode ? QStringLiteral("Explode") : QStringLiteral("Import"));
  // While minimised the dialog shows the application's icon.
  setWindowIcon(QApplication::windowIcon());
  panel_ = make_bar(exploder_template(), this, [this](int number, int notification) {
    EXPLODERPROC(number, notification);
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel_);
  setFixedSize(panel_->size());

  // Two groups of radio buttons in one panel: each group keeps its own choice.
  auto* spaces = new QButtonGroup(this);
  // Without the groups, radio buttons under one parent exclude each other, and choosing
  // "Paragraph" would clear "One writing space".
  spaces->addButton(button(kExploderOne));
  spaces->addButton(button(kExploderSeveral));
  auto* divide_at = new QButtonGroup(this);
  divide_at->addButton(button(kExploderParagraph));
  divide_at->addButton(button(kExploderSymbol));

  // The size is shown for information only; read_controls does not take it back.
  edit(kExploderSize)->setEnabled(false);
  // The longest title a writing space holds.
  edit(kExploderName)->setMaxLength(static_cast<int>(kPieceTitleLength));
  // The field cuts its text to the maximum length, so the state's name is cut to the same limit
  // before it is shown. A shorter or empty name passes unchanged.
  state_.name = state_.name.substr(0, kPieceTitleLength);
  for (int number : {kExploderDelimiter, kExploderTitleDelimiter}) {
    edit(number)->setMaxLength(static_cast<int>(kTitleSearchLength));
  }
  if (auto* ok = qobject_cast<QPushButton*>(button(kExploderOk))) ok->setDefault(true);
  // Last, because it fills controls that must already exist and have their length limits.
  show_state();
}

QWidget* ExploderBox::control(int number) const { return bar_control(panel_, number); }
// A number of another kind of control gives nullptr, as an unknown one does: edit(kExploderOk) is
// null, since that control is a button. The methods below use the result unchecked, so their
// numbers must match the template.
QLineEdit* ExploderBox::edit(int number) const { return qobject_cast<QLineEdit*>(control(number)); }
QAbstractButton* ExploderBox::button(int number) const { return qobject_cast<QAbstractButton*>(control(number)); }

// Takes over what the user can change, disabled controls included. The source name, the length and
// the enabling flags stay as the engine set them. "Symbol or string" is not read, being the
// opposite of `paragraph`.
void ExploderBox::read_controls() {
  state_.several = button(kExploderSeveral)->isChecked();
  state_.divide = button(kExploderDivide)->isChecked();
  state_.paragraph = button(kExploderParagraph)->isChecked();
  state_.minimum = number_in(edit(kExploderMinimum), state_.minimum);
  state_.maximum = number_in(edit(kExploderMaximum), state_.maximum);
  state_.name = qstring_to_display(edit(kExploderName)->text());
  state_.delimiter = qstring_to_display(edit(kExploderDelimiter)->text());
  state_.title_delimiter = qstring_to_display(edit(kExploderTitleDelimiter)->text());
  state_.delete_delimiter = button(kExploderDelete)->isChecked();
}

// Apart from show_state so that leaving a size field rewrites these two fields and leaves the
// others alone.
void ExploderBox::show_sizes() {
  edit(kExploderMinimum)->setText(format_number(state_.minimum, "*,##0"));
  edit(kExploderMaximum)->setText(format_number(state_.maximum, "*,##0"));
}

void ExploderBox::show_state() {
  qobject_cast<QLabel*>(control(kExploderSource))->setText(display_to_qstring(state_.source_name));
  edit(kExploderSize)->setText(format_number(state_.length, "*,##0"));
  button(kExploderOne)->setEnabled(state_.one_space_enabled);
  // The checked button of an exclusive group ignores setChecked(false); checking its partner is
  // what clears it. So with One checked and `several` true, this line changes nothing and the next
  // one moves the choice.
  button(kExploderOne)->setChecked(!state_.several);
  button(kExploderSeveral)->setChecked(state_.several);
  button(kExploderDivide)->setChecked(state_.divide);
  button(kExploderParagraph)->setChecked(state_.paragraph);
  button(kExploderSymbol)->setChecked(!state_.paragraph);
  button(kExploderDelete)->setChecked(state_.delete_delimiter);
  show_sizes();
  edit(kExploderName)->setText(display_to_qstring(state_.name));
  edit(kExploderDelimiter)->setText(display_to_qstring(state_.delimiter));
  edit(kExploderTitleDelimiter)->setText(display_to_qstring(state_.title_delimiter));
  // The flags come from the engine, through open_exploder and then update_exploder_enabling; this
  // method only applies them.
  for (int number : {kExploderMinimum, kExploderMaximum, kExploderDivide}) {
    control(number)->setEnabled(state_.sizes_enabled);
  }
  for (int number : {kExploderDelimiter, kExploderTitleDelimiter, kExploderParagraph, kExploderSymbol,
                     kExploderDelete}) {
    control(number)->setEnabled(state_.delimiter_enabled);
  }
}

// Controls not listed here, such as the name, the delimiters and "Paragraph", need no action of
// their own: their values are picked up by the next read_controls.
void ExploderBox::EXPLODERPROC(int number, int notification) {
  switch (number) {
    case kExploderOne:
    case kExploderSeveral:
    case kExploderDivide:
      if (notification != kNotifyClicked) return;
      // Reading comes first, since show_state rewrites every field and would otherwise put old
      // values over text just typed.
      read_controls();
      update_exploder_enabling(state_);
      show_state();
      return;
    case kExploderMinimum:
    case kExploderMaximum:
      // Corrected on leaving the field, not while typing, when a half-typed maximum could be below
      // the minimum.
      if (notification != kNotifyFocusLost) return;
      read_controls();
      correct_piece_sizes(state_.minimum, state_.maximum, state_.length);
      show_sizes();
      return;
    case kExploderOk:
      // Read again here because Enter can press the default button while a field still has the
      // focus and its new text is not yet in the state.
      read_controls();
      // Stored before accept() ends the modal loop, so the caller finds the result in settings().
      settings_ = accept_exploder(state_, kept_);
      accept();
      return;
    case kExploderCancel:
      reject();
      return;
    default: return;
  }
}

bool run_exploder_modal(ExploderBox& box) { return box.exec() == QDialog::Accepted; }

namespace {

// The dialog and the split, once the source is read.
int16_t split_source(SplitContext& context, const SplitSource& source) {
  // A copy, so that forcing `several` for Explode does not reach the kept settings when the dialog
  // is cancelled.
  ExplodeSettings shown = *context.kept;
  // Explode offers "Several writing spaces" whatever was last chosen.
  if (source.explode) shown.several = true;
  ExploderBox box(context.owner, shown, source);
  // An empty `run_dialog` counts as Cancel.
  if (!context.run_dialog || !context.run_dialog(box)) return -1;
  *context.kept = box.settings();
  // Set only once the dialog has been answered. Override cursors stack, so this call needs exactly
  // one restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int16_t made = split_text(*context.document, context.current, source, box.settings());
  QApplication::restoreOverrideCursor();
  return made;
}

}  // namespace

int16_t import_text(SplitContext& context) {
  Document& document = *context.document;
  if (!document.spaces.valid(context.current)) {
    // Without a space to hold the text the engine refuses (with its Advice) before any file
    // is asked for.
    read_import_source(document, context.current, std::string());
    return -1;
  }
  const QString chosen = context.choose_text_file ? context.choose_text_file() : QString();
  if (chosen.isEmpty()) return -1;
  // A file that exists but cannot be opened (no permission, a folder) is said so, rather
  // than ending the command without a word.
  QFile file(chosen);
  // Opening is only a test. The file is closed again below, and the engine reads it by its path.
  if (!file.open(QIODevice::ReadOnly)) {
    document.services().show_alert(AlertLevel::Advice, "Import",
                                   "Quillmarch could not read \"" + qstring_to_display(chosen) + "\".");
    return -1;
  }
  file.close();
  // encodeName turns the path into the bytes the file system uses, which can differ from the
  // display text used for alerts and the dialog.
  std::optional<SplitSource> source =
      read_import_source(document, context.current, QFile::encodeName(chosen).toStdString());
  if (!source) return -1;
  // The dialog names the file as the desktop shows its name.
  source->name = qstring_to_display(QFileInfo(chosen).fileName());
  return split_source(context, *source);
}

int16_t explode_space(SplitContext& context) {
  // The text comes from the current space, so no file is asked for; from here on both commands
  // share split_source.
  const std::optional<SplitSource> source = read_explode_source(*context.document, context.current);
  if (!source) return -1;
  return split_source(context, *source);
}

}  // namespace qm

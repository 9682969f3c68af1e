// The export dialogs built from their templates through the control-text adapter. Radio
// buttons of one template share their parent, so each set of them (the scopes, the formats,
// the paragraphs, the image formats) is kept apart in a button group of its own.
#include "export/ui/export_dialogs.h"

#include "export/html_export.h"
#include "export/text_export.h"
#include "navigation/path_order.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <new>
#include <optional>
#include <utility>

#include "widgets/control_text.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

// Builds the export dialog and its two options dialogs from control templates, and carries an
// accepted export through to the files. Each dialog keeps its choices in a record: item() changes
// the record on a click and redraw() sets the buttons from it, so the record counts and not the
// widgets. Text fields are the exception and are read only at OK. The options dialogs edit a copy
// and hand it over at OK. run_export() shows the main dialog, lists the spaces for the scope in
// the document's record, asks for a file and calls the text or HTML export.
constexpr std::string_view kExportTitle = "Export";

// Dialog units, as the templates place their controls.
const BarTemplate& export_dialog_template() {
  // Built once, on the first call, and shared by later dialogs. The last four numbers of a control
  // are left, top, width and height: Cancel starts at 164 and is 52 wide, which leaves a margin of
  // 8 in the width of 224. A control that is added or widened has to fit the same way, because
  // make_body() fixes the dialog's size.
  static const BarTemplate kTemplate{
      "EXPORT_DIALOG",
      224,
      112,
      {
          {"HButt", "683;Entire Document;HR1", kScopeEntireDocument, 8, 8, 140, 12},
          {"HButt", "684;This writing space;HR1", kScopeThisSpace, 8, 22, 140, 12},
          {"HButt", "685;This writing space\nand spaces within it;HR1", kScopeSpaceAndWithin, 8, 36, 140, 20},
          {"HButt", "686;Writing spaces on path:;HR1", kScopePath, 8, 58, 140, 12},
          {"HComb", "%ss%ni", kExportPathCombo, 20, 72, 128, 60},
          {"HButt", "692;Text;HR1", kExportTextButton, 160, 8, 56, 12},
          {"HButt", "693;HTML;HR1", kExportHtmlButton, 160, 22, 56, 12},
          {"HButt", "Options...", kExportOptionsButton, 160, 40, 56, 14},
          {"HButt", "OK", kExportOkButton, 104, 92, 52, 14},
          {"HButt", "Cancel", kExportCancelButton, 164, 92, 52, 14},
      }};
  return kTemplate;
}

const BarTemplate& text_options_template() {
  // Number titles and Indent start at 20 instead of 8 to stand under Export titles; redraw()
  // enables the two together through title_options_enabled().
  static const BarTemplate kTemplate{
      "EXPORT_TOPTIONS",
      200,
      118,
      {
          {"HButt", "101;Export text;HC1", kTextOptionExportText, 8, 8, 120, 12},
          {"HButt", "102;Export titles;HC1", kTextOptionExportTitles, 8, 22, 120, 12},
          {"HButt", "103;Number titles;HC1", kTextOptionNumberTitles, 20, 36, 108, 12},
          {"HButt", "104;Indent;HC1", kTextOptionIndent, 20, 50, 108, 12},
          {"HStat", "Insert text after each space:", 0, 8, 66, 184, 10},
          {"HEdit", "%ss", kTextOptionAfterEachSpace, 8, 78, 184, 12},
          {"HButt", "OK", kExportOkButton, 80, 98, 52, 14},
          {"HButt", "Cancel", kExportCancelButton, 140, 98, 52, 14},
      }};
  return kTemplate;
}

const BarTemplate& html_options_template() {
  // The template's path is shown in a label, not an edit field, so it changes through Browse and
  // not by typing.
  static const BarTemplate kTemplate{
      "EXPORT_HOPTIONS",
      260,
      196,
      {
          {"HStat", "URL (Web Site)", 0, 8, 8, 244, 10},
          {"HEdit", "%ss", kHtmlOptionUrl, 8, 20, 244, 12},
          {"HStat", "[];", kHtmlOptionTemplate, 8, 40, 186, 12},
          {"HButt", "Browse...", kHtmlOptionBrowse, 200, 38, 52, 14},
          {"HButt", "204;Text Links;HC1", kHtmlOptionTextLinks, 8, 60, 120, 12},
          {"HButt", "205;Basic Links;HC1", kHtmlOptionBasicLinks, 8, 74, 120, 12},
          {"HButt", "206;Hierarchical Links;HC1", kHtmlOptionHierarchicalLinks, 8, 88, 120, 12},
          {"HButt", "207;Detect headings and lists;HC1", kHtmlOptionHeadings, 8, 102, 120, 12},
          {"HButt", "208;standard text;HR1", kHtmlOptionStandardText, 140, 60, 112, 12},
          {"HButt", "209;poetry, lists, etc.;HR1", kHtmlOptionPoetry, 140, 74, 112, 12},
          {"HStat", "Create links to:", 0, 140, 92, 112, 10},
          {"HButt", "210;.GIF Files;HR1", kHtmlOptionGif, 140, 104, 112, 12},
          {"HButt", "211;.JPG Files;HR1", kHtmlOptionJpg, 140, 118, 112, 12},
          {"HButt", "212;Don't export images;HC1", kHtmlOptionNoImages, 8, 138, 160, 12},
          {"HButt", "OK", kExportOkButton, 140, 174, 52, 14},
          {"HButt", "Cancel", kExportCancelButton, 200, 174, 52, 14},
      }};
  return kTemplate;
}

// Lays the template out as the dialog's body; its controls tell `item` of every click.
QWidget* make_body(QDialog& dialog, const BarTemplate& layout, const std::function<void(int)>& item) {
  // The callback is captured by value, because the controls call it long after the reference
  // passed in here has ended.
  QWidget* body = make_bar(layout, &dialog, [item](int number, int notification) {
    // Other notifications are dropped, so item() does not run on every one a control sends.
    if (notification == kNotifyClicked || notification == kNotifySelectionChanged) item(number);
  });
  dialog.setFixedSize(body->size());
  if (auto* ok = qobject_cast<QPushButton*>(bar_control(&dialog, kExportOkButton))) ok->setDefault(true);
  return body;
}

// Keeps the radio buttons apart from the template's other radio buttons.
void group_buttons(QDialog& dialog, std::initializer_list<int> numbers) {
  // Needs the controls to exist already, so it is called after make_body(). A button group is
  // exclusive by default and its exclusivity covers its own members only; as a child of the dialog
  // it is deleted with it.
  auto* group = new QButtonGroup(&dialog);
  for (int number : numbers) {
    if (auto* button = qobject_cast<QAbstractButton*>(bar_control(&dialog, number))) group->addButton(button);
  }
}

void set_checked(const QWidget* dialog, int number, bool checked) {
  // A number with no button behind it is passed over without a message.
  if (auto* button = qobject_cast<QAbstractButton*>(bar_control(dialog, number))) button->setChecked(checked);
}

void set_enabled(const QWidget* dialog, int number, bool enabled) {
  if (QWidget* control = bar_control(dialog, number)) control->setEnabled(enabled);
}

// An exclusive group shows none checked only when its check is taken off with exclusivity
// suspended.
void clear_group_of(const QWidget* dialog, int number) {
  auto* button = qobject_cast<QAbstractButton*>(bar_control(dialog, number));
  if (!button || !button->group()) return;
  button->group()->setExclusive(false);
  button->setChecked(false);
  button->group()->setExclusive(true);
}

// Paths are kept as file system bytes and converted with Qt's file name encoding, not with the
// display set conversion used for titles and other texts. Mixing the two would change names that
// hold characters outside ASCII.
QString file_name_text(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
std::string file_name_bytes_of(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The same file, as far as the file system tells: both resolved when they exist.
bool same_file(const QString& a, const QString& b) {
  const QFileInfo first(a), second(b);
  // canonicalFilePath() follows symbolic links but returns an empty string for a file that does
  // not exist, so two missing files would look the same; the existence test keeps them out of this
  // comparison. The absolute paths compared below need no file.
  if (first.exists() && second.exists()) return first.canonicalFilePath() == second.canonicalFilePath();
  return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}


}  // namespace

bool is_documents_own_file(const Document& document, const QString& chosen) {
  // A document without a path has no file that an export could overwrite.
  if (document.path.empty()) return false;
  const QString own = file_name_text(document.path);
  const QFileInfo info(own);
  // completeBaseName() drops only the last suffix, so a document "tale.one.abc" gives
  // "tale.one.sni" in the same directory.
  const QString options = info.dir().filePath(info.completeBaseName() + ".sni");
  return same_file(chosen, own) || same_file(chosen, options);
}

// ---- EXPORT_DIALOG ----

ExportDialog::ExportDialog(QWidget* owner, Document& document, int16_t current_space, ExportFileChooser chooser)
    : QDialog(owner), document_(document), chooser_(std::move(chooser)) {
  setObjectName(QStringLiteral("EXPORT_DIALOG"));
  setWindowTitle(QStringLiteral("Export"));
  // Set before the controls exist, because item() and redraw() work on this state.
  state_ = export_dialog_state(document, current_space);
  make_body(*this, export_dialog_template(), [this](int number) { item(number); });
  group_buttons(*this, {kScopeEntireDocument, kScopeThisSpace, kScopeSpaceAndWithin, kScopePath});
  group_buttons(*this, {kExportTextButton, kExportHtmlButton});

  combo_ = qobject_cast<QComboBox*>(bar_control(this, kExportPathCombo));
  // The entries carry the index of their stored name: two paths that show alike ("(---)" for
  // the empty name and a path of that name) stay two paths.
  const SpaceStore& spaces = document.spaces;
  // The current space's record is read only when the state allows that space as a scope. Otherwise
  // the list of paths and the combo stay empty.
  if (state_.this_space_enabled) {
    stored_paths_ = path_names_touching(document.links, spaces.record_at(current_space).identity());
  }
  for (std::size_t i = 0; i < stored_paths_.size(); ++i) {
    // The value stored with the entry is the index into stored_paths_, so that list must not be
    // reordered or shortened while the dialog is open.
    append_entry(combo_, display_to_qstring(displayed_path_name(stored_paths_[i])), static_cast<int32_t>(i));
  }
  if (combo_->count() > 0) combo_->setCurrentIndex(0);

  set_enabled(this, kScopeThisSpace, state_.this_space_enabled);
  set_enabled(this, kScopeSpaceAndWithin, state_.within_enabled);
  set_enabled(this, kScopePath, state_.path_enabled);
  redraw();
}

void ExportDialog::redraw() {
  for (int scope : {kScopeEntireDocument, kScopeThisSpace, kScopeSpaceAndWithin, kScopePath}) {
    // Qt ignores false for the checked button of an exclusive group. The check moves only through
    // the one call that passes true, which also clears the old button.
    set_checked(this, scope, state_.scope == scope);
  }
  set_checked(this, state_.kind == kExportHtml ? kExportHtmlButton : kExportTextButton, true);
  combo_->setVisible(state_.scope == kScopePath);
}

void ExportDialog::item(int number) {
  switch (number) {
    case kScopeEntireDocument:
    case kScopeThisSpace:
    case kScopeSpaceAndWithin:
    case kScopePath:
      state_.scope = static_cast<int16_t>(number);
      redraw();
      return;
    case kExportTextButton:
    case kExportHtmlButton:
      state_.kind = number == kExportHtmlButton ? kExportHtml : kExportText;
      redraw();
      return;
    case kExportOptionsButton:
      if (state_.kind == kExportHtml) {
        // The options dialog gets the document's own record, so what its OK stores there stays
        // even when this dialog is cancelled afterwards.
        run_html_options(this, document_.html_export, document_.services(), chooser_);
      } else {
        run_text_options(this, document_.text_export);
      }
      return;
    case kExportOkButton: {
      const std::optional<int32_t> entry = current_entry_value(combo_);
      // Set only for the path scope and a valid entry. The stored name is taken by index because
      // the text shown in the combo cannot tell two paths that look alike apart.
      if (state_.scope == kScopePath && entry && *entry >= 0 && *entry < static_cast<int32_t>(stored_paths_.size())) {
        chosen_stored_path_ = stored_paths_[static_cast<std::size_t>(*entry)];
      }
      // Must be set before the dialog closes: run_export() goes by this kind and not by the value
      // exec() returns.
      result_kind_ = accept_export_dialog(document_, state_, qstring_to_display(combo_->currentText()));
      accept();
      return;
    }
    case kExportCancelButton:
      // Zero is neither the text nor the HTML kind, so run_export() stops there.
      result_kind_ = 0;
      reject();
      return;
    default:
      return;
  }
}

// ---- EXPORT_TOPTIONS ----

ExportTextOptions::ExportTextOptions(QWidget* owner, ExportOptions& record)
    : QDialog(owner), record_(record), copy_(record) {
  setObjectName(QStringLiteral("EXPORT_TOPTIONS"));
  setWindowTitle(QStringLiteral("Text Export Options"));
  make_body(*this, text_options_template(), [this](int number) { item(number); });
  field_ = qobject_cast<QLineEdit*>(bar_control(this, kTextOptionAfterEachSpace));
  // QLineEdit applies the limit to typed text and to text set by code, so the stored value on the
  // next line is held to the field's width too.
  field_->setMaxLength(static_cast<int>(ExportOptions::kAfterEachSpaceWidth));
  field_->setText(display_to_qstring(copy_.after_each_space));
  redraw();
}

void ExportTextOptions::redraw() {
  // The field is not touched here, so a click on a check box does not undo what has been typed in
  // it.
  set_checked(this, kTextOptionExportText, copy_.export_text != 0);
  set_checked(this, kTextOptionExportTitles, copy_.export_titles != 0);
  set_checked(this, kTextOptionNumberTitles, copy_.number_titles != 0);
  set_checked(this, kTextOptionIndent, copy_.indent != 0);
  set_enabled(this, kTextOptionNumberTitles, title_options_enabled(copy_));
  set_enabled(this, kTextOptionIndent, title_options_enabled(copy_));
}

void ExportTextOptions::item(int number) {
  // Any value other than zero counts as on and turns into 0; from there the flag only alternates
  // between 1 and 0.
  auto flip = [](int16_t& flag) { flag = flag != 0 ? 0 : 1; };
  switch (number) {
    case kTextOptionExportText: flip(copy_.export_text); break;
    case kTextOptionExportTitles: flip(copy_.export_titles); break;
    case kTextOptionNumberTitles: flip(copy_.number_titles); break;
    case kTextOptionIndent: flip(copy_.indent); break;
    case kExportOkButton:
      // The typed text is taken from the field at this point, since copy_ still holds the text the
      // dialog opened with. Cancel skips this call and leaves the record as it was.
      accept_text_options(record_, copy_, qstring_to_display(field_->text()));
      accept();
      return;
    case kExportCancelButton:
      reject();
      return;
    default:
      return;
  }
  redraw();
}

bool run_text_options(QWidget* owner, ExportOptions& record) {
  ExportTextOptions dialog(owner, record);
  return dialog.exec() == QDialog::Accepted;
}

// ---- EXPORT_HOPTIONS ----

ExportHtmlOptions::ExportHtmlOptions(QWidget* owner, ExportOptions& record, Services& services,
                                     ExportFileChooser chooser)
    : QDialog(owner), record_(record), copy_(record), services_(services), chooser_(std::move(chooser)) {
  setObjectName(QStringLiteral("EXPORT_HOPTIONS"));
  setWindowTitle(QStringLiteral("HTML Export Options"));
  make_body(*this, html_options_template(), [this](int number) { item(number); });
  // Two groups, so that choosing an image format does not take the check off the paragraph style.
  group_buttons(*this, {kHtmlOptionStandardText, kHtmlOptionPoetry});
  group_buttons(*this, {kHtmlOptionGif, kHtmlOptionJpg});
  url_ = qobject_cast<QLineEdit*>(bar_control(this, kHtmlOptionUrl));
  url_->setMaxLength(static_cast<int>(ExportOptions::kUrlWidth));
  url_->setText(display_to_qstring(copy_.url));
  template_ = qobject_cast<QLabel*>(bar_control(this, kHtmlOptionTemplate));
  template_->setFrameShape(QFrame::Panel);
  template_->setFrameShadow(QFrame::Sunken);
  redraw();
}

void ExportHtmlOptions::redraw() {
  template_->setText(file_name_text(copy_.template_path));
  set_checked(this, kHtmlOptionTextLinks, copy_.text_links != 0);
  set_checked(this, kHtmlOptionBasicLinks, copy_.basic_links != 0);
  set_checked(this, kHtmlOptionHierarchicalLinks, copy_.outline_links != 0);
  set_checked(this, kHtmlOptionHeadings, copy_.headings != 0);
  // Only the chosen button is set; the exclusive group takes the check off the other.
  set_checked(this, copy_.paragraphs != 0 ? kHtmlOptionPoetry : kHtmlOptionStandardText, true);
  // A BMP record names neither of the two formats.
  if (copy_.image_format == kImageGif || copy_.image_format == kImageJpg) {
    set_checked(this, copy_.image_format == kImageJpg ? kHtmlOptionJpg : kHtmlOptionGif, true);
  } else {
    clear_group_of(this, kHtmlOptionGif);
  }
  set_checked(this, kHtmlOptionNoImages, copy_.no_images != 0);
}

void ExportHtmlOptions::item(int number) {
  auto flip = [](int16_t& flag) { flag = flag != 0 ? 0 : 1; };
  switch (number) {
    case kHtmlOptionTextLinks: flip(copy_.text_links); break;
    case kHtmlOptionBasicLinks: flip(copy_.basic_links); break;
    case kHtmlOptionHierarchicalLinks: flip(copy_.outline_links); break;
    case kHtmlOptionHeadings: flip(copy_.headings); break;
    case kHtmlOptionStandardText: copy_.paragraphs = 0; break;
    case kHtmlOptionPoetry: copy_.paragraphs = 1; break;
    case kHtmlOptionGif: copy_.image_format = kImageGif; break;
    case kHtmlOptionJpg: copy_.image_format = kImageJpg; break;
    case kHtmlOptionNoImages: flip(copy_.no_images); break;
    case kHtmlOptionBrowse: {
      // Without a chooser, Browse does nothing.
      if (!chooser_) return;
      const QString chosen =
          chooser_(ExportFile::Template, file_name_text(services_.application_directory()));
      // An empty name means the chooser was cancelled, and the template in the copy stays.
      // Otherwise only the copy changes, and the redraw below shows its path.
      if (!chosen.isEmpty()) take_browsed_template(copy_, file_name_bytes_of(chosen), services_);
      break;
    }
    case kExportOkButton:
      // The address is copied over before the record is accepted; in the other order the typed
      // address would be lost.
      copy_.url = qstring_to_display(url_->text());
      accept_html_options(record_, copy_);
      accept();
      return;
    case kExportCancelButton:
      reject();
      return;
    default:
      return;
  }
  redraw();
}

bool run_html_options(QWidget* owner, ExportOptions& record, Services& services, const ExportFileChooser& chooser) {
  ExportHtmlOptions dialog(owner, record, services, chooser);
  return dialog.exec() == QDialog::Accepted;
}

// ---- The export file dialog and the export ----

QString choose_export_file(Document& document, int16_t kind, const ExportFileChooser& chooser) {
  if (!chooser) return {};
  const bool html = kind == kExportHtml;
  const std::string extension = html ? "htm" : "txt";
  const QString proposed = file_name_text(proposed_export_name(document.path, extension));
  Services& services = document.services();
  // Asks again after a refused name or a "no" to replacing, until a name passes every test or the
  // chooser returns nothing. The same name is proposed each time.
  for (;;) {
    QString chosen = chooser(html ? ExportFile::Html : ExportFile::Text, proposed);
    if (chosen.isEmpty()) return {};
    // Done before the tests below so that they see the final name: "story" becomes "story.txt" in
    // a text export, while "story.v2" already has a dot and is kept.
    if (!QFileInfo(chosen).fileName().contains(QLatin1Char('.'))) chosen += "." + QString::fromStdString(extension);
    // A text export would write over the document or its options file.
    if (is_documents_own_file(document, chosen)) {
      services.show_alert(AlertLevel::Advice, kExportTitle, kOwnFileRefusal);
      continue;
    }
    // Comes after the test for the document's own files, so nobody is asked about replacing a file
    // that would be refused anyway.
    if (QFileInfo::exists(chosen) &&
        !services.ask_yes_no(qstring_to_display(chosen + " already exists.\nDo you want to replace it?"))) {
      continue;
    }
    return chosen;
  }
}

void run_export(QWidget* owner, Document& document, int16_t current_space, const ExportFileChooser& chooser) {
  ExportDialog dialog(owner, document, current_space, chooser);
  dialog.exec();
  const int kind = dialog.result_kind();
  if (kind != kExportText && kind != kExportHtml) return;
  // A reference to the document's record, taken after the dialog has closed, so the scope read
  // below is the one the record holds by then.
  const ExportOptions& record = kind == kExportHtml ? document.html_export : document.text_export;
  // A current space that is not valid gives way to the root, so the list always starts from an
  // existing index.
  const int16_t space = document.spaces.valid(current_space) ? current_space : document.spaces.root_index();

  std::optional<std::vector<int16_t>> list;
  if (record.scope == kScopePath) {
    // The path by its stored name, as the combo's entry carries it.
    try {
      // The dialog is still alive here as a local variable, though closed, so the stored name can
      // be read from it.
      list = path_order(document, dialog.chosen_stored_path());
    } catch (const std::bad_alloc&) {
      document.services().show_alert(AlertLevel::Advice, kExportTitle, "Out of memory.");
      return;
    }
  } else {
    list = build_export_list(document, record.scope, space, {});
  }
  // Without a list the export ends before a file is asked for.
  if (!list) return;

  const QString chosen = choose_export_file(document, static_cast<int16_t>(kind), chooser);
  if (chosen.isEmpty()) return;
  if (kind == kExportText) {
    export_text(document, record, *list, file_name_bytes_of(chosen));
    return;
  }
  // The pages go below the directory of the file chosen; its name is not used.
  const QString root = QFileInfo(chosen).absolutePath();
  // Creates missing parent directories as well, and does no harm when the directory is already
  // there.
  QDir().mkpath(root);
  export_html(document, record, *list, file_name_bytes_of(root));
}

}  // namespace qm

// The report box and the file work of the Twine commands. Problem messages are UTF-8 and
// shown as they are; counts are plain numbers.
#include "export/ui/twine_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "widgets/display_text.h"

namespace qm {

namespace {

QString quoted_path(const QString& path) { return QStringLiteral("\"%1\"").arg(path); }

// Both failures in read_story_files, a file that will not open and one that breaks off while being
// read, end in this one alert.
void refuse_unreadable(Services& services, const QString& path) {
  services.show_alert(AlertLevel::Advice, kImportTwineTitle,
                      "Quillmarch could not read " + qstring_to_display(quoted_path(path)) + ".");
}

}  // namespace

TwineReportBox::TwineReportBox(QWidget* owner, const QString& caption, const QString& report)
    : QDialog(owner) {
  setObjectName(QStringLiteral("TwineReport"));
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  report_ = new QPlainTextEdit(this);
  report_->setObjectName(QStringLiteral("report"));
  report_->setReadOnly(true);
  // Set after setReadOnly, which replaces the interaction flags with its own choice.
  report_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  report_->setLineWrapMode(QPlainTextEdit::NoWrap);
  report_->setPlainText(report);
  layout->addWidget(report_);
  // Made without a parent: addLayout below hands it to the dialog's layout, which then owns it.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  copy_ = new QPushButton(QStringLiteral("Copy"), this);
  connect(copy_, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(report_->toPlainText()); });
  buttons->addWidget(copy_);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  // Enter presses OK unless another button has the focus.
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(ok_);
  layout->addLayout(buttons);
  resize(480, 300);
}

void show_report_modal(TwineReportBox& box) { box.exec(); }

// The story is filled as the loop goes and is not rolled back: with three paths and the second
// unreadable, it holds the first file and the third is never opened. An empty list gives true and
// leaves the story as it was.
bool read_story_files(Services& services, const QStringList& paths, TweeStory& story) {
  for (const QString& path : paths) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      refuse_unreadable(services, path);
      return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, only fewer bytes, so the error state is what tells
    // a broken read from a short or empty file.
    if (file.error() != QFileDevice::NoError) {
      refuse_unreadable(services, path);
      return false;
    }
    // Kept in a variable because the view passed below points into its bytes.
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    read_story_file(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    std::string_view(name.constData(), static_cast<std::size_t>(name.size())), story);
  }
  return true;
}

std::optional<TweeExportReport> write_twee_file(Document& document, const QString& path) {
  const TweeExport exported = export_twee(document);
  // Written whole to a temporary file and then put in place: a failed write leaves an older
  // file of that name as it was.
  QSaveFile file(path);
  // The order matters: each step runs only if the one before succeeded, and a short write counts
  // as failure. Without the commit, QSaveFile discards the temporary file when it goes out of
  // scope.
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.write(exported.twee.data(), static_cast<qint64>(exported.twee.size())) ==
                           static_cast<qint64>(exported.twee.size()) &&
                       file.commit();
  if (!written) {
    document.services().show_alert(AlertLevel::Warning, kExportTweeTitle,
                                   "Quillmarch could not write " + qstring_to_display(quoted_path(path)) + ".");
    return std::nullopt;
  }
  return exported.report;
}

}  // namespace qm

// The preferences dialog. Only the colours dialog changes anything before OK: the default
// colour set it edits is the one new documents and "Reset" take their colours from.
#include "shell/preferences_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/colour_dialog.h"
#include "shell/dialog_controls.h"
#include "shell/file_commands.h"
#include "shell/frame.h"
#include "shell/options_dialogs.h"
#include "widgets/display_text.h"

namespace qm {

namespace {

namespace items = preferences_items;

}  // namespace

// The controls take copies of the frame's preferences, and accept() carries them back by item
// number.
PreferencesDialog::PreferencesDialog(QuillmarchMDIFrame& frame) : QDialog(&frame), frame_(frame) {
  setObjectName(QStringLiteral("PREFERENCES"));
  setWindowTitle(QStringLiteral("Preferences"));
  const Preferences& preferences = frame.preferences();
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Author name:"), this), 0, 0);
  auto* author = numbered(new QLineEdit(display_to_qstring(preferences.creator.view()), this), items::kAuthorName);
  // Limits typing to what the creator field of the preferences can hold.
  author->setMaxLength(static_cast<int>(Creator::kCapacity));
  author->setValidator(new DisplaySetValidator(author));
  layout->addWidget(author, 0, 1);
  struct Flag {
    int number;
    const char* caption;
    bool value;
  };
  int row = 1;
  // One table row makes one check box. A new flag needs its row here and a matching line in
  // accept(), or its value is shown but not stored. `row` starts below the author name at 1 and
  // ends at 6, where the buttons go.
  for (const Flag& flag : {Flag{items::kRememberWindows, "Remember window positions", preferences.remember_windows},
                           Flag{items::kKeepOpen, "Keep windows open", preferences.keep_open},
                           Flag{items::kShowStatus, "Show status bar", preferences.prefer_status},
                           Flag{items::kControlStrip, "Open text windows with control strip", preferences.prefer_textbar},
                           Flag{items::kAnimation, "Use Animation", preferences.animation}}) {
    auto* box = numbered(new QCheckBox(QString::fromLatin1(flag.caption), this), flag.number);
    box->setChecked(flag.value);
    layout->addWidget(box, row++, 0, 1, 2);
  }
  QHBoxLayout* buttons = ok_and_cancel(this);
  QPushButton* colours = dialog_button(this, items::kColours, "Colors...");
  connect(colours, &QPushButton::clicked, this, [this] {
    // The default set is itself being edited, so there is no further set to hand over and the
    // second colour argument is null. The callback repaints the open windows.
    ColourDialog dialog(this, frame_.preferences().colours, nullptr, [this] { redraw_in_new_colours(frame_); });
    dialog.exec();
  });
  // Position 0 puts the button ahead of those that ok_and_cancel() made.
  buttons->insertWidget(0, colours);
  layout->addLayout(buttons, row, 0, 1, 2);
}

QWidget* PreferencesDialog::item(int number) const { return control_of<QWidget>(this, number); }

// The values are stored in memory before the file is written. If writing fails, they still hold
// for this run, the warning names the path, and the dialog closes all the same.
void PreferencesDialog::accept() {
  Preferences& preferences = frame_.preferences();
  preferences.set_creator(qstring_to_display(control_of<QLineEdit>(this, items::kAuthorName)->text()));
  auto checked = [this](int number) { return control_of<QCheckBox>(this, number)->isChecked(); };
  preferences.remember_windows = checked(items::kRememberWindows);
  preferences.keep_open = checked(items::kKeepOpen);
  preferences.prefer_status = checked(items::kShowStatus);
  preferences.prefer_textbar = checked(items::kControlStrip);
  preferences.animation = checked(items::kAnimation);
  if (!write_preferences_file(frame_.preferences_path, preferences)) {
    frame_.services().show_alert(AlertLevel::Warning, "Preferences",
                                 "Quillmarch was unable to write the preferences file \"" + frame_.preferences_path + "\".");
  }
  QDialog::accept();
}

// Unlike the document options, this needs no loaded document, since the preferences belong to the
// frame.
void preferences_command(QuillmarchMDIFrame& frame) {
  PreferencesDialog dialog(frame);
  dialog.exec();
}

}  // namespace qm

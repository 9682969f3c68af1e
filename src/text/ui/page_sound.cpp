#include "text/ui/page_sound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <optional>
#include <string>

#include "store/document.h"
#include "text/page_sound_name.h"

// The sounds are compiled into the static UI library; naming their initialiser here makes the
// linker keep them.
static void load_sounds_once() {
  static const bool loaded = [] {
    Q_INIT_RESOURCE(sounds);
    return true;
  }();
  (void)loaded;
}

namespace qm {

namespace {

class EffectOutput : public SoundOutput {
 public:
  void play(const QUrl& sound) override {
    // Made on the first sound, so that a program that plays none never opens the audio device;
    // without any audio output the page is silent and no sound effect is made (its sample
    // cache can then hang the program's exit waiting for a device that never answers).
    if (!effect_) {
      if (QMediaDevices::audioOutputs().isEmpty()) return;
      effect_ = std::make_unique<QSoundEffect>();
    }
    effect_->stop();
    effect_->setSource(sound);
    effect_->play();  // plays once loaded when loading takes a while
  }
  void stop() override {
    if (effect_) effect_->stop();
  }

 private:
  std::unique_ptr<QSoundEffect> effect_;
};

// The file in the folder: the name as it stands, else the one entry whose name differs only
// in letter case (documents made where names ignore case name their sounds in any case).
QString file_in(const QDir& folder, const QString& name) {
  const QFileInfo exact(folder.filePath(name));
  if (exact.isFile()) return exact.absoluteFilePath();
  const QFileInfo wanted(folder.filePath(name));
  const QDir holder = wanted.dir();
  if (!holder.exists()) return {};
  for (const QFileInfo& entry : holder.entryInfoList(QDir::Files | QDir::Hidden)) {
    if (entry.fileName().compare(wanted.fileName(), Qt::CaseInsensitive) == 0) return entry.absoluteFilePath();
  }
  return {};
}

}  // namespace

PageSounds::PageSounds(std::unique_ptr<SoundOutput> output)
    : output_(output ? std::move(output) : std::make_unique<EffectOutput>()) {}

PageSounds::~PageSounds() = default;

QUrl PageSounds::sound_for(const Document& document, int16_t space) {
  const std::optional<std::string> name = page_sound_name(document, space);
  if (!name) return {};
  const QString file = QString::fromStdString(*name);
  if (!document.path.empty()) {
    const QString beside = file_in(QFileInfo(QString::fromStdString(document.path)).absoluteDir(), file);
    if (!beside.isEmpty()) return QUrl::fromLocalFile(beside);
  }
  load_sounds_once();
  const QString resource = QStringLiteral(":/sounds/") + file;
  if (QFileInfo(resource).isFile()) return QUrl(QStringLiteral("qrc") + resource);
  return {};
}

void PageSounds::play(const Document& document, int16_t space) {
  const QUrl sound = sound_for(document, space);
  if (sound.isEmpty()) {
    output_->stop();
  } else {
    output_->play(sound);
  }
}

void PageSounds::stop() { output_->stop(); }

}  // namespace qm

// Page sounds: at every page change the new space's sound starts and the program goes on at
// once; a new sound stops the one playing, and a page whose sound file cannot be found is
// silent (and stops the one playing too). Sound files are looked up beside the document,
// then among the program's own sounds, which hold the default "qmwlink.wav".
#pragma once

#include <QUrl>
#include <cstdint>
#include <memory>

namespace qm {

class Document;

// Where page sounds are played; the program's output is Qt Multimedia's, made on first use.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Starts the sound (a local file or a "qrc:" resource), stopping any sound playing.
  virtual void play(const QUrl& sound) = 0;
  virtual void stop() = 0;
};

class PageSounds {
 public:
  // With no output given, sounds go to a QSoundEffect.
  explicit PageSounds(std::unique_ptr<SoundOutput> output = nullptr);
  ~PageSounds();
  PageSounds(const PageSounds&) = delete;
  PageSounds& operator=(const PageSounds&) = delete;

  // Starts the sound of a page change to the space.
  void play(const Document& document, int16_t space);
  void stop();

  // The sound a page change to the space plays; an empty URL when it is silent.
  static QUrl sound_for(const Document& document, int16_t space);

 private:
  std::unique_ptr<SoundOutput> output_;
};

}  // namespace qm

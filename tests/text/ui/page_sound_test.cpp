// Which sound a page change plays: the space's sound file beside the document (its name in any
// letter case), else the program's own, else nothing; played through an output the test
// listens to, so no audio device is needed. And the program's own click is short and quiet.
#include "store/keywords.h"  // before Qt: the engine keeps its names clear of Qt's macros
#include "text/ui/page_sound.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <vector>

#include "../page_change_fixture.h"
#include "support/qt_application.h"

namespace qm {
namespace {

// Records what it is asked to play: the URL, or "stop".
class ListeningOutput : public SoundOutput {
 public:
  // The list is held by reference because PageSounds takes ownership of the output through a
  // unique_ptr, leaving the test no other way to read what was heard. A test must therefore
  // declare its list before its PageSounds, so that the list is destroyed last.
  explicit ListeningOutput(std::vector<QString>& heard) : heard_(heard) {}
  void play(const QUrl& sound) override { heard_.push_back(sound.toString()); }
  void stop() override { heard_.push_back(QStringLiteral("stop")); }

 private:
  std::vector<QString>& heard_;
};

// Makes the folder first, since opening a QFile for writing does not create missing folders. Four
// bytes are enough for content because the listening output records a URL and decodes nothing. A
// failed ASSERT leaves this helper but not the test that called it.
void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("RIFF");
}

TEST(PageSounds, TheSoundFileIsFoundBesideTheDocumentThenInTheProgram) {
  testing::qt_application();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString dir = folder.path();
  touch(dir + "/bell.wav");
  touch(dir + "/Chime.WAV");
  touch(dir + "/snd/gong.wav");
  touch(dir + "/own/qmwlink.wav");
  const QString own = QStringLiteral("qrc:/sounds/qmwlink.wav");
  // Expected URLs are built and turned into text the same way as the recorded ones, so escaped
  // characters in the temporary path cannot make equal URLs compare unequal.
  auto file = [](const QString& path) { return QUrl::fromLocalFile(path).toString(); };
  struct Row {
    const char* name;
    const char* keyword;  // none when empty
    QString document;     // the document's path; empty for a new document
    QString heard;
  };
  // The row with "..\\bell.wav" starts from snd/story.qmw, so the name leads to the bell.wav that
  // really exists one folder up; silence there proves the folder limit and not a missing file. A
  // keyword without a usable file gives "stop", while no keyword at all falls through to
  // qmwlink.wav, first beside the document and then in the program.
  const Row rows[] = {
      {"the space's sound beside the document", "P:bell", dir + "/story.qmw", file(dir + "/bell.wav")},
      {"P:bell.snd plays bell.wav as well", "P:bell.snd", dir + "/story.qmw", file(dir + "/bell.wav")},
      {"its name in another letter case", "P:chime", dir + "/story.qmw", file(dir + "/Chime.WAV")},
      {"in a folder beside the document", "P:snd\\gong", dir + "/story.qmw", file(dir + "/snd/gong.wav")},
      {"a missing file is silent", "P:missing", dir + "/story.qmw", "stop"},
      {"a file outside the document's folder is silent", "P:..\\bell.wav", dir + "/snd/story.qmw", "stop"},
      {"a new document has nothing beside it", "P:bell", "", "stop"},
      {"no sound keyword: the program's own click", "", dir + "/story.qmw", own},
      {"no sound keyword in a new document", "", "", own},
      {"a click of the document's own beside it", "", dir + "/own/story.qmw", file(dir + "/own/qmwlink.wav")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::PageChangeDocument fixture;
    fixture.document.path = row.document.toStdString();
    const int16_t space = fixture.space("Page");
    // An empty string adds no keyword at all, which is a different case from a keyword whose file
    // is missing.
    if (*row.keyword) fixture.keyword(row.keyword, space);
    std::vector<QString> heard;
    PageSounds sounds(std::make_unique<ListeningOutput>(heard));
    sounds.play(fixture.document, space);
    // Comparing the whole list also checks that one page change makes exactly one request: no
    // "stop" comes before a sound that starts.
    EXPECT_EQ(heard, std::vector<QString>{row.heard});
  }
}

TEST(PageSounds, EachPageChangeStartsItsOwnSoundInTurn) {
  testing::qt_application();
  QTemporaryDir folder;
  touch(folder.path() + "/bell.wav");
  testing::PageChangeDocument fixture;
  fixture.document.path = (folder.path() + "/story.qmw").toStdString();
  const int16_t bell = fixture.space("Bell");
  const int16_t quiet = fixture.space("Quiet");
  const int16_t plain = fixture.space("Plain");
  fixture.keyword("P:bell", bell);
  // No file called nothing.wav is made, so this space has a sound keyword that leads nowhere.
  fixture.keyword("P:nothing", quiet);
  std::vector<QString> heard;
  PageSounds sounds(std::make_unique<ListeningOutput>(heard));
  sounds.play(fixture.document, bell);
  sounds.play(fixture.document, quiet);  // silent: the bell stops
  sounds.play(fixture.document, plain);
  // The bell has played before; it must start again, so a repeated sound may not be skipped as
  // already known.
  sounds.play(fixture.document, bell);
  const QString bell_file = QUrl::fromLocalFile(folder.path() + "/bell.wav").toString();
  EXPECT_EQ(heard, (std::vector<QString>{bell_file, "stop", "qrc:/sounds/qmwlink.wav", bell_file}));
}

TEST(PageSounds, TheProgramsOwnClickIsAShortQuietWave) {
  testing::qt_application();
  testing::PageChangeDocument fixture;
  // The space -1 stands for no space, and no keyword or document path is set here, so the choice
  // falls to the program's own sound.
  const QUrl own = PageSounds::sound_for(fixture.document, -1);
  ASSERT_EQ(own.scheme(), "qrc");
  // QFile reaches Qt resources by a leading colon, not by the qrc scheme: the URL path
  // /sounds/qmwlink.wav becomes :/sounds/qmwlink.wav.
  QFile file(QStringLiteral(":") + own.path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // A plain PCM wave has 44 bytes before its samples: 12 for RIFF, 24 for the format chunk and 8
  // for the data chunk's head. This must be an ASSERT, because the reads below use fixed offsets
  // up to byte 43.
  ASSERT_GE(bytes.size(), 44);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  // Wave numbers are little-endian: the bytes 0x10 0x00 read as 16. In u32 each half becomes
  // unsigned before the shift, so a set top bit does not land in a signed int.
  auto u16 = [&](int at) { return data[at] | data[at + 1] << 8; };
  auto u32 = [&](int at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
  EXPECT_EQ(bytes.left(4), "RIFF");
  EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1);   // PCM
  EXPECT_EQ(u16(22), 1);   // mono
  EXPECT_EQ(u16(34), 16);  // bits
  const uint32_t rate = u32(24);
  ASSERT_EQ(bytes.mid(36, 4), "data");
  const uint32_t size = u32(40);
  // The samples must end the file exactly, with no chunk after them. This also keeps the peak loop
  // inside the bytes.
  ASSERT_EQ(static_cast<qsizetype>(44 + size), bytes.size());
  // Mono 16-bit samples take two bytes each, so 4410 bytes at a rate of 22050 would last 2205 /
  // 22050 = 0.1 seconds.
  const double seconds = size / 2.0 / rate;
  EXPECT_GT(seconds, 0.05);
  EXPECT_LT(seconds, 0.2);
  int peak = 0;
  // The cast to int16_t brings the sign back before the absolute value is taken: the bytes 0x00
  // 0xFF read as 65280, become -256 and count as 256.
  for (uint32_t i = 0; i < size / 2; ++i) peak = std::max(peak, std::abs(int16_t(u16(44 + 2 * static_cast<int>(i)))));
  EXPECT_GT(peak, 1000);
  // A quarter of full scale is 8191 in whole numbers; the lower bound above rules out a file of
  // near silence.
  EXPECT_LT(peak, 32767 / 4);
}

}  // namespace
}  // namespace qm

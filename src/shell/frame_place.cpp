/*
 * Carries the frame's place from one run to the next through a small INI file. At start-up
 * place_frame reads it, fits the stored rectangle onto one of the screens and sets it, or falls
 * back to a first size; keep_frame_place writes the place back when the frame's closed signal
 * comes. The reader takes the file whole or not at all, so one bad number gives the first size.
 * Reader and writer share the group and key names, which must change together.
 */
#include "shell/frame_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>

#include "shell/frame.h"
#include "shell/startup.h"

namespace qm {

namespace {

constexpr int kSmallest = 100;
constexpr int kLargest = 32767;

const QString kGroup = QStringLiteral("frame");

// A missing key reads as an empty string, which toInt refuses, so absent and non-numeric values
// both give nullopt.
std::optional<int> read_int(const QSettings& settings, const QString& key) {
  bool ok = false;
  const int value = settings.value(key).toString().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// Moves [start, start + length) as little as can be to lie within [low, high).
int shifted_into(int start, int length, int low, int high) {
  // With start 1800, length 700 and range 0 to 1920 the end, 2500, is too far, so start becomes
  // 1220. The low edge is applied last and wins when the length does not fit.
  if (start + length > high) start = high - length;
  return std::max(start, low);
}

}  // namespace

QString frame_place_path(const std::string& preferences_path) {
  const QFileInfo preferences(QFile::decodeName(QByteArray::fromStdString(preferences_path)));
  return preferences.absoluteDir().filePath(QStringLiteral("qmwframe.ini"));
}

std::optional<FramePlace> read_frame_place(const QString& path) {
  if (!QFileInfo(path).isFile()) return std::nullopt;
  QSettings settings(path, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return std::nullopt;
  settings.beginGroup(kGroup);
  const std::optional<int> x = read_int(settings, "x"), y = read_int(settings, "y");
  const std::optional<int> width = read_int(settings, "width"), height = read_int(settings, "height");
  const std::optional<int> maximised = read_int(settings, "maximised");
  if (!x || !y || !width || !height || !maximised) return std::nullopt;
  if (*width < kSmallest || *height < kSmallest || *width > kLargest || *height > kLargest) return std::nullopt;
  // Negative positions are valid: a screen may lie left of or above the primary.
  if (std::abs(*x) > kLargest || std::abs(*y) > kLargest) return std::nullopt;
  return FramePlace{QRect(*x, *y, *width, *height), *maximised != 0};
}

bool write_frame_place(const QString& path, const FramePlace& place) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSettings settings(path, QSettings::IniFormat);
  settings.beginGroup(kGroup);
  settings.setValue("x", place.geometry.x());
  settings.setValue("y", place.geometry.y());
  settings.setValue("width", place.geometry.width());
  settings.setValue("height", place.geometry.height());
  // Stored as a number because read_int would refuse the text "true".
  settings.setValue("maximised", place.maximised ? 1 : 0);
  settings.endGroup();
  // Forces the write now, so that the status below tells whether it succeeded.
  settings.sync();
  return settings.status() == QSettings::NoError;
}

QRect place_on_screens(const QRect& remembered, const std::vector<QRect>& screens) {
  if (screens.empty()) return remembered;
  QRect screen = screens.front();
  // Only a strictly larger overlap replaces the choice, so a tie keeps the earlier screen and no
  // overlap keeps the first.
  int64_t best = 0;
  for (const QRect& candidate : screens) {
    const QRect common = candidate.intersected(remembered);
    const int64_t area = common.isEmpty() ? 0 : int64_t{common.width()} * common.height();
    if (area > best) {
      best = area;
      screen = candidate;
    }
  }
  const int width = std::min(remembered.width(), screen.width());
  const int height = std::min(remembered.height(), screen.height());
  // left() + width() is one past the last pixel, the open end shifted_into expects; QRect::right()
  // would be one less.
  const int x = shifted_into(remembered.x(), width, screen.left(), screen.left() + screen.width());
  const int y = shifted_into(remembered.y(), height, screen.top(), screen.top() + screen.height());
  return QRect(x, y, width, height);
}

std::vector<QRect> available_screens() {
  std::vector<QRect> screens;
  if (QScreen* primary = QGuiApplication::primaryScreen()) screens.push_back(primary->availableGeometry());
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen != QGuiApplication::primaryScreen()) screens.push_back(screen->availableGeometry());
  }
  return screens;
}

FramePlace frame_place_of(const QWidget& frame) {
  const bool maximised = frame.isMaximized();
  // While maximised, geometry() is the enlarged rectangle; normalGeometry() is the one the frame
  // returns to.
  return {maximised ? frame.normalGeometry() : frame.geometry(), maximised};
}

bool place_frame(QuillmarchMDIFrame& frame, const std::vector<QRect>& screens) {
  const std::optional<FramePlace> place = read_frame_place(frame_place_path(frame.preferences_path));
  if (!place) {
    const int screen_width = screens.empty() ? 700 : screens.front().width();
    frame.resize(initial_frame_size(screen_width));
    return false;
  }
  // Set even for a maximised frame, so that it has this place to return to.
  frame.setGeometry(place_on_screens(place->geometry, screens));
  return place->maximised;
}

void keep_frame_place(QuillmarchMDIFrame& frame) {
  // The path is worked out at closing, from the preferences_path of that moment.
  QObject::connect(&frame, &QuillmarchMDIFrame::closed, &frame, [&frame] {
    write_frame_place(frame_place_path(frame.preferences_path), frame_place_of(frame));
  });
}

}  // namespace qm

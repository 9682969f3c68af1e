// The frame remembers its place: its last size, position and maximised state are written when
// it closes to a small file of its own beside the preferences ("qmwframe.ini" next to "qmw.ini",
// which keeps only its own keys) and restored at the next start, moved onto a screen that
// exists. Without such a file (the first start, or a damaged one) the frame takes its first
// size, 700 by 480 pixels, where the system puts it.
#pragma once

#include <QRect>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace qm {

class QuillmarchMDIFrame;

struct FramePlace {
  QRect geometry;  // the frame's normal (not maximised) place, in screen pixels
  bool maximised = false;
  bool operator==(const FramePlace&) const = default;
};

// The place file beside a preferences file: "qmwframe.ini" in the same directory.
QString frame_place_path(const std::string& preferences_path);

// The place a file holds; nothing when it is missing or does not hold a usable place (every
// number present, width and height from 100 to 32,767).
std::optional<FramePlace> read_frame_place(const QString& path);
// Writes the place, making the directory when needed; false when it could not be written.
bool write_frame_place(const QString& path, const FramePlace& place);

// A remembered place brought onto the screens there are now (their available areas, the
// primary first): the screen it overlaps most, else the primary; larger than that screen it
// is made as large as the screen; then moved, as little as can be, to lie wholly on it.
// With no screens the place is kept.
QRect place_on_screens(const QRect& remembered, const std::vector<QRect>& screens);

// The available areas of the screens of this session, the primary first.
std::vector<QRect> available_screens();

// Where the frame stands now: its normal place and whether it is maximised.
FramePlace frame_place_of(const QWidget& frame);

// At start-up, before the frame is shown: the remembered place onto the screens, or the
// first size. True when the frame is to be shown maximised.
bool place_frame(QuillmarchMDIFrame& frame, const std::vector<QRect>& screens);
// Writes the frame's place beside its preferences each time it closes.
void keep_frame_place(QuillmarchMDIFrame& frame);

}  // namespace qm

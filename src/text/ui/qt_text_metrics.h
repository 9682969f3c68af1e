// The screen's answer to the layout's questions about fonts: the faces of the font table
// stand on the Liberation faces that share their metrics (Times New Roman on Liberation
// Serif, Arial on Liberation Sans, Courier New on Liberation Mono), sized in pixels, and
// measured with QFontMetrics once per font.
#pragma once

#include <QFont>
#include <QString>
#include <map>
#include <string_view>
#include <tuple>

#include "text/text_metrics.h"

namespace qm {

// The installed family that shows a face of the font table.
QString screen_family(std::string_view face);

// The Qt font of a description: the character height becomes the pixel size, so that a
// 12-point run is 12 pixels high on every screen, as laid out.
QFont qt_font(const FontDescription& font);

class QtTextMetrics : public TextMetrics {
 public:
  FontMeasure measure(const FontDescription& font) override;

 private:
  std::map<std::tuple<std::string, int, int, bool, bool>, FontMeasure> measured_;
};

}  // namespace qm

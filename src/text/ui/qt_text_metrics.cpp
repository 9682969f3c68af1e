/*
 * Font descriptions of the layout become Qt fonts here, and their sizes come back in the layout's
 * terms. measure() first looks in measured_; on a miss it builds the font with qt_font(), which
 * takes its family from screen_family(), and reads the heights and one width per byte value from
 * QFontMetrics. The filled record is kept under all five parts of the description, so a later call
 * with the same font asks Qt nothing.
 */
#include "text/ui/qt_text_metrics.h"

#include <QFontMetrics>
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "widgets/display_text.h"

namespace qm {

namespace {

struct FaceTwin {
  std::string_view face;
  const char* family;
};
// The faces stand in lower case because screen_family() lowers the name asked for and compares it
// whole.
constexpr std::array<FaceTwin, 7> kTwins = {{
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
}};

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

QString screen_family(std::string_view face) {
  const std::string name = lower(face);
  for (const FaceTwin& twin : kTwins) {
    if (name == twin.face) return QString::fromLatin1(twin.family);
  }
  return display_to_qstring(face);
}

QFont qt_font(const FontDescription& font) {
  QFont q(screen_family(font.face));
  // Qt refuses a pixel size of zero or less, so such sizes become 1.
  q.setPixelSize(std::max(font.size, 1));
  q.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
  q.setItalic(font.italic);
  q.setUnderline(font.underline);
  // Widths are measured one character at a time; kerning would make a drawn run differ from their
  // sum.
  q.setKerning(false);
  q.setHintingPreference(QFont::PreferFullHinting);
  return q;
}

FontMeasure QtTextMetrics::measure(const FontDescription& font) {
  auto key = std::make_tuple(font.face, font.size, font.weight, font.italic, font.underline);
  if (auto found = measured_.find(key); found != measured_.end()) return found->second;
  const QFont q = qt_font(font);
  const QFontMetrics metrics(q);
  FontMeasure m;
  m.ascent = metrics.ascent();
  m.descent = metrics.descent();
  // The part of the font's height above the letters' own height.
  m.internal_leading = std::max(0, metrics.ascent() + metrics.descent() - q.pixelSize());
  m.external_leading = std::max(0, metrics.leading());
  const int space = metrics.horizontalAdvance(QChar(u' '));
  for (int c = 0; c < 256; ++c) {
    // A tab counts as one space wide; the other codes below 32 get no width here.
    if (c == '\t') {
      m.widths[static_cast<std::size_t>(c)] = static_cast<int16_t>(space);
    } else if (c >= 32) {
      const char byte = static_cast<char>(c);
      const QString character = display_to_qstring(std::string_view(&byte, 1));
      m.widths[static_cast<std::size_t>(c)] = static_cast<int16_t>(metrics.horizontalAdvance(character));
    }
  }
  measured_.emplace(std::move(key), m);
  return m;
}

}  // namespace qm

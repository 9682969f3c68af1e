#include "text/text_layout.h"

#include <algorithm>

namespace qm {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kSpace = ' ';

// The line's left by the pane's justification: w is the width of the line's text, indent the
// first-line indent when the line begins a paragraph (else 0).
int32_t justified_left(Justification justification, const PaneRect& area, int32_t indent, int32_t w) {
  switch (justification) {
    case Justification::Right:
      return area.left + area.width() - w;
    case Justification::Centre:
      return area.left + indent + (area.width() - indent - w) / 2;
    case Justification::Left:
      break;
  }
  return area.left + indent;
}

// The run in effect at every position from 0 through the length: runs are taken in their
// order while their first character is not after the position, as the walk over the text
// takes them (a run stored out of order holds back those after it).
std::vector<int32_t> runs_by_position(std::span<const StyleRun> runs, int32_t length) {
  std::vector<int32_t> run_at(static_cast<std::size_t>(length) + 1);
  std::size_t r = 0;
  for (int32_t g = 0; g <= length; ++g) {
    while (r + 1 < runs.size() && runs[r + 1].first_character <= static_cast<uint32_t>(g)) ++r;
    run_at[static_cast<std::size_t>(g)] = static_cast<int32_t>(r);
  }
  return run_at;
}

// The picture anchored at every character, or -1: the first entry in table order with that
// anchor. Anchors outside the text stand for no character.
std::vector<int16_t> pictures_by_position(std::span<const PictureEntry> pictures, int32_t length) {
  std::vector<int16_t> picture_at(static_cast<std::size_t>(length), -1);
  for (std::size_t i = pictures.size(); i-- > 0;) {
    const int16_t anchor = pictures[i].anchor;
    if (anchor >= 0 && anchor < length) picture_at[static_cast<std::size_t>(anchor)] = static_cast<int16_t>(i);
  }
  return picture_at;
}

}  // namespace

int32_t picture_width(const PictureEntry& picture) {
  return std::max<int32_t>(0, int32_t{picture.display.right} - picture.display.left);
}

int32_t picture_height(const PictureEntry& picture) {
  return std::max<int32_t>(0, int32_t{picture.display.bottom} - picture.display.top);
}

const LayoutLine& TextLayout::line(int i) const {
  static const LayoutLine kNoLine{};
  if (i < 0 || static_cast<std::size_t>(i) >= lines_.size()) return kNoLine;
  return lines_[static_cast<std::size_t>(i)];
}

int32_t TextLayout::line_end(int i) const {
  if (i >= 0 && i < line_count()) return lines_[static_cast<std::size_t>(i) + 1].start;
  return text_length_;
}

int TextLayout::line_of_position(int32_t position) const {
  const int count = line_count();
  if (count == 0) return 0;
  // The first line of lines 1 .. count - 1 that starts after the position, less one.
  const auto first = lines_.begin() + 1;
  const auto last = lines_.begin() + count;
  const auto after = std::upper_bound(first, last, position,
                                      [](int32_t p, const LayoutLine& line) { return p < line.start; });
  return static_cast<int>(after - lines_.begin()) - 1;
}

int32_t TextLayout::edge(int32_t position) const {
  if (position < 0 || static_cast<std::size_t>(position) >= edges_.size()) return 0;
  return edges_[static_cast<std::size_t>(position)];
}

void TextLayout::fit_to(int32_t length, std::size_t picture_count) {
  edges_.resize(static_cast<std::size_t>(std::max(length, 0)), 0);
  std::size_t keep = 0;
  while (keep + 1 < lines_.size() && lines_[keep].start < length) ++keep;
  lines_.resize(keep + 1);
  lines_[keep].start = length;
  lines_[keep].picture = -1;
  for (LayoutLine& line : lines_) {
    if (line.picture >= 0 && static_cast<std::size_t>(line.picture) >= picture_count) line.picture = -1;
  }
  text_length_ = length;
}

void TextLayout::lay_out(const LayoutText& source, const RunFonts& fonts, const TextArea& area) {
  const std::span<const uint8_t> text = source.text;
  const int32_t length = static_cast<int32_t>(std::min<std::size_t>(text.size(), kMaxTextLength));
  if (area.rect.width() < 2 || source.runs.empty() || fonts.size() < source.runs.size()) {
    fit_to(length, source.pictures.size());
    return;
  }
  area_ = area;
  justification_ = source.justification;
  text_length_ = length;
  lines_.clear();
  edges_.assign(static_cast<std::size_t>(length), 0);

  const std::span<const StyleRun> runs = source.runs;
  const std::vector<int32_t> run_at = runs_by_position(runs, length);
  const std::vector<int16_t> picture_at = pictures_by_position(source.pictures, length);
  const auto picture_of = [&](int32_t g) { return g < length ? picture_at[static_cast<std::size_t>(g)] : -1; };
  const int32_t available = area.rect.width() - 2;
  const int leading = area.leading;

  // The height and descent of a line from start up to next: the largest among the run in
  // effect at its start and every run that starts before next.
  const auto line_metrics = [&](int32_t start, int32_t next) {
    std::size_t r = static_cast<std::size_t>(run_at[static_cast<std::size_t>(start)]);
    int32_t height = fonts.measure(r).line_height(leading);
    int32_t descent = fonts.measure(r).descent;
    while (r + 1 < runs.size() && runs[r + 1].first_character < static_cast<uint32_t>(next)) {
      ++r;
      height = std::max(height, fonts.measure(r).line_height(leading));
      descent = std::max(descent, fonts.measure(r).descent);
    }
    return std::pair{height, descent};
  };
  const auto previous_baseline = [&] { return lines_.empty() ? 0 : lines_.back().baseline; };

  int32_t indent = area.first_line_indent;  // the indent in force on the current line
  int32_t start = 0;                        // the current line's first character
  int32_t width = 0;                        // its width through the character before g
  int32_t break_at = -1;                    // the last space that fitted, or -1
  int32_t break_width = 0;

  // Ends the current line before `next` and starts the next line there.
  const auto close_line = [&](int32_t next, int32_t next_indent) {
    const auto [height, descent] = line_metrics(start, next);
    LayoutLine line;
    line.start = start;
    line.baseline = previous_baseline() + height;
    line.descent = descent;
    const bool begins_paragraph = start == 0 || text[static_cast<std::size_t>(start) - 1] == kCarriageReturn;
    const int32_t w = next > start ? edges_[static_cast<std::size_t>(next) - 1] : 0;
    line.left = justified_left(justification_, area.rect, begins_paragraph ? area.first_line_indent : 0, w);
    lines_.push_back(line);
    indent = next_indent;
    start = next;
    width = 0;
    break_at = -1;
  };

  int32_t g = 0;
  while (g < length) {
    const uint8_t c = text[static_cast<std::size_t>(g)];
    const int16_t picture = picture_of(g);
    if (picture >= 0) {
      if (g > start) close_line(g, area.first_line_indent);
      const PictureEntry& entry = source.pictures[static_cast<std::size_t>(picture)];
      LayoutLine line;
      line.start = g;
      line.left = area.rect.left;
      line.baseline = previous_baseline() + (lines_.empty() ? 0 : lines_.back().descent) + picture_height(entry);
      line.picture = picture;
      lines_.push_back(line);
      edges_[static_cast<std::size_t>(g)] = picture_width(entry);
      start = g + 1;
      width = 0;
      break_at = -1;
      ++g;
      continue;
    }
    const bool last = g == length - 1;
    if (c == 0) {
      edges_[static_cast<std::size_t>(g)] = width;
      if (last) close_line(length, area.first_line_indent);
      ++g;
      continue;
    }
    const FontMeasure& font = fonts.measure(static_cast<std::size_t>(run_at[static_cast<std::size_t>(g)]));
    const int32_t w = c == kCarriageReturn ? width + 1 : width + font.widths[c];
    const int32_t room = available - indent;
    if (w >= room) {
      // The line overflows at g: it ends after the last space that fitted, else before g
      // (a word longer than the line is cut), else after g when not even g fits alone.
      int32_t end = g;
      int32_t line_width = width;
      if (break_at >= 0) {
        end = break_at + 1;
        line_width = break_width;
      } else if (g == start) {
        end = g + 1;
        line_width = w;
        edges_[static_cast<std::size_t>(g)] = w;
      }
      while (end < length && text[static_cast<std::size_t>(end)] == kSpace && picture_of(end) < 0) {
        edges_[static_cast<std::size_t>(end)] = line_width;
        ++end;
      }
      close_line(end, 0);
      g = end;
      continue;
    }
    edges_[static_cast<std::size_t>(g)] = w;
    width = w;
    if (c == kSpace) {
      break_at = g;
      break_width = w;
    }
    if (c == kCarriageReturn || picture_of(g + 1) >= 0) close_line(g + 1, area.first_line_indent);
    if (last) close_line(length, area.first_line_indent);
    ++g;
  }

  // The entry after the last line: where the caret stands after the text.
  const auto [height, descent] = line_metrics(length, length);
  LayoutLine end;
  end.start = length;
  end.left = area.rect.left;
  end.baseline = previous_baseline() + height;
  end.descent = descent;
  lines_.push_back(end);
}

std::string TextLayout::dump(std::span<const uint8_t> text) const {
  std::string out;
  const auto row = [&](const std::string& name, const LayoutLine& line) {
    out += name + ": start " + std::to_string(line.start) + " left " + std::to_string(line.left) + " baseline " +
           std::to_string(line.baseline) + " descent " + std::to_string(line.descent);
  };
  for (int i = 0; i < line_count(); ++i) {
    const LayoutLine& entry = line(i);
    row(std::to_string(i), entry);
    if (entry.picture >= 0) {
      out += " picture " + std::to_string(entry.picture);
    } else {
      out += " \"";
      for (int32_t p = entry.start; p < line_end(i) && static_cast<std::size_t>(p) < text.size(); ++p) {
        const uint8_t c = text[static_cast<std::size_t>(p)];
        if (c == kCarriageReturn) {
          out += "\\r";
        } else if (c == 0) {
          out += "\\0";
        } else {
          out += static_cast<char>(c);
        }
      }
      out += '"';
    }
    out += '\n';
  }
  row("end", line(line_count()));
  out += '\n';
  return out;
}

}  // namespace qm

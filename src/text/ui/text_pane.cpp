// The text pane `QuillmarchClass`: the shown space's text laid out for the pane's width,
// painted by paint_text_pane, scrolled by whole lines, and read by the mouse and the keys.
// Reading mode keeps one pending click: a word pressed, framed in the link colour while the
// pointer stays on it and followed when the button comes up within the slack; or a press in
// the path zone, which shows or hides the path list when it comes up there.
#include "text/ui/text_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "commands/command_numbers.h"
#include "store/keywords.h"
#include "text/text_hit_test.h"
#include "text/text_scroll.h"
#include "text/ui/page_change.h"
#include "text/ui/page_sound.h"
#include "widgets/bitmap_image.h"
#include "text/ui/text_drawing.h"
#include "widgets/named_pictures.h"

namespace qm {

namespace {

QColor qcolour(const Colour& colour) { return QColor(colour.r, colour.g, colour.b); }

Rect16 rect16(const PaneRect& rect) {
  auto cut = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
  return {cut(rect.left), cut(rect.top), cut(rect.right), cut(rect.bottom)};
}

}  // namespace

QuillmarchClass::QuillmarchClass(BookFrameClass& frame, TextWindowHost& host)
    : QAbstractScrollArea(&frame), frame_(frame), host_(host) {
  setObjectName(QStringLiteral("QuillmarchClass"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll bar keeps its place beside the pane; when every line fits it is disabled, so
  // that the text's width never depends on its own length.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // The cursor follows the pointer over the zones along the edges.
  viewport()->setMouseTracking(true);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &QuillmarchClass::scroll_bar_action);
  // The new page comes in by the space's effect, then the space's sound plays.
  page_change = [this](QImage before, QImage after, int16_t space) {
    const SpaceIdentity shown = host_.document().spaces.record_at(space).identity();
    play_page_change(page_animator_, viewport(), std::move(before), std::move(after),
                     page_effect_for(host_.document(), space), [this, shown] {
                       viewport()->update();
                       const int16_t index = host_.document().spaces.index_of(shown);
                       PageSounds* sounds = host_.page_sounds();
                       if (sounds && host_.document().spaces.valid(index)) sounds->play(host_.document(), index);
                     });
  };
  picture_image = [](const std::vector<uint8_t>& data) { return bitmap_image(data); };
  update_scroll_range();
}

QuillmarchClass::~QuillmarchClass() = default;

int16_t QuillmarchClass::shown_index() const { return frame_.shown_space(); }

bool QuillmarchClass::load_space(int16_t index) {
  Document& document = host_.document();
  if (!document.spaces.valid(index)) return false;
  const bool visible = isVisible() && viewport()->width() > 0;
  QImage before = visible ? paint_page(viewport()->size()) : QImage();
  TextPaneState loaded;
  if (!show_in_text_window(document.pool, document.spaces.record_at(index), document.text_defaults(), loaded,
                           document.services())) {
    return false;
  }
  const bool editing = state_.editing;
  state_ = std::move(loaded);
  state_.editing = editing;
  images_.clear();
  for (const std::vector<uint8_t>& data : state_.picture_data) images_.push_back(picture_image ? picture_image(data) : QImage());
  images_.resize(state_.pictures.size());
  click_ = {};
  first_visible_ = 0;
  collect_links();
  lay_out_text();
  if (visible && page_change) {
    page_change(std::move(before), paint_page(viewport()->size()), index);
  } else {
    viewport()->update();
  }
  return true;
}

void QuillmarchClass::collect_links() {
  const Document& document = host_.document();
  link_ranges_.clear();
  anchors_.clear();
  picture_links_.clear();
  const int16_t index = shown_index();
  if (!document.spaces.valid(index)) return;
  const SpaceIdentity identity = document.spaces.record_at(index).identity();
  if (document.options.use_text_link_styles) link_ranges_ = text_link_ranges(document.links, identity);
  for (int16_t link : document.links.indexes_from(identity)) {
    LinkRecord record;
    if (document.links.read(link, &record, nullptr, nullptr) != LinkReadStatus::Done) continue;
    if (record.anchor_start < 0) continue;
    if (record.hot.top != -1) {
      picture_links_.push_back({record.anchor_start, record.hot});
      continue;
    }
    if (record.anchor_length <= 0) continue;
    anchors_.push_back({record.anchor_start, record.anchor_start + record.anchor_length});
  }
}

void QuillmarchClass::set_title(std::string title) {
  state_.title = std::move(title);
  viewport()->update();
}

void QuillmarchClass::links_changed() {
  collect_links();
  viewport()->update();
}

void QuillmarchClass::lay_out_text() {
  const Document& document = host_.document();
  const DocumentOptions& options = document.options;
  runs_ = style_runs(state_.styles, default_style_run(document.text_defaults()));
  const RunFontRules rules{options.fonts, options.text_font_face, options.enlarge};
  const RunFonts fonts(runs_, rules, metrics_);
  const QSize size = viewport()->size();
  const PaneGeometry geometry{size.width(), size.height(), options.title_font_size, RulerMargins{}, 0};
  const std::span<const uint8_t> text(state_.text.data(), static_cast<std::size_t>(state_.length()));
  layout_.lay_out(LayoutText{text, runs_, state_.pictures, state_.justification}, fonts, text_area(geometry));
  update_scroll_range();
  lines_per_page_ = std::max(1, last_drawn_line(layout_, first_visible_) - first_visible_ - 1);
  viewport()->update();
}

void QuillmarchClass::update_scroll_range() {
  const ScrollRange range = scroll_range(layout_, 0);
  QScrollBar* bar = verticalScrollBar();
  const bool was = scrolling_;
  scrolling_ = true;
  bar->setRange(0, range.maximum);
  bar->setSingleStep(1);
  bar->setPageStep(std::max(1, lines_per_page_));
  first_visible_ = std::clamp(first_visible_, 0, range.maximum);
  bar->setValue(first_visible_);
  bar->setEnabled(range.shown);
  scrolling_ = was;
}

void QuillmarchClass::scroll_bar_action(int action) {
  QScrollBar* bar = verticalScrollBar();
  ScrollRequest request;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: request = ScrollRequest::LineDown; break;
    case QAbstractSlider::SliderSingleStepSub: request = ScrollRequest::LineUp; break;
    case QAbstractSlider::SliderPageStepAdd: request = ScrollRequest::PageDown; break;
    case QAbstractSlider::SliderPageStepSub: request = ScrollRequest::PageUp; break;
    case QAbstractSlider::SliderToMinimum: request = ScrollRequest::Top; break;
    case QAbstractSlider::SliderToMaximum: request = ScrollRequest::Bottom; break;
    default: return;  // the thumb: its position is the line
  }
  bar->setSliderPosition(
      scroll_target(layout_, first_visible_, request, lines_per_page_, bar->sliderPosition(), bar->maximum()));
}

void QuillmarchClass::scroll_to_line(int line) {
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(std::clamp(line, 0, bar->maximum()));
}

void QuillmarchClass::show_position(int32_t position) {
  scroll_to_line(show_position_target(layout_, first_visible_, position, verticalScrollBar()->maximum()));
}

void QuillmarchClass::scrollContentsBy(int, int) {
  const int to = verticalScrollBar()->value();
  const int from = first_visible_;
  if (to == from) return;
  first_visible_ = to;
  if (scrolling_) return;
  // The title band stays; the text area's pixels move and only what they uncover is painted.
  const PaneRect& area = layout_.area().rect;
  const int32_t distance = scroll_distance(layout_, from, to);
  const QRect moving(0, area.top, viewport()->width(), std::max(0, viewport()->height() - area.top));
  if (std::abs(distance) < moving.height()) {
    viewport()->scroll(0, -distance, moving);
  } else {
    viewport()->update();
  }
}

QImage QuillmarchClass::paint_page(const QSize& size) {
  QImage page(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  QPainter painter(&page);
  paint_contents(painter, size, first_visible_, false);
  return page;
}

void QuillmarchClass::paint_contents(QPainter& painter, const QSize& size, int first_visible, bool full) {
  const Document& document = host_.document();
  const DocumentOptions& options = document.options;
  const QColor background = options.text_background ? qcolour(*options.text_background) : QColor(Qt::white);
  painter.fillRect(QRect(QPoint(0, 0), size), background);
  const RunFontRules rules{options.fonts, options.text_font_face, options.enlarge};
  TextPaint paint;
  paint.layout = &layout_;
  paint.text = std::span<const uint8_t>(state_.text.data(), static_cast<std::size_t>(state_.length()));
  paint.runs = runs_;
  paint.font_rules = &rules;
  paint.pictures = state_.pictures;
  paint.picture_images = images_;
  paint.first_visible = first_visible;
  paint.link_ranges = link_ranges_;
  paint.link_style = {options.text_link_use_color, options.colours[ColourRole::TextLinkText],
                      options.text_link_underline, options.text_link_bold};
  paint.editing = state_.editing;
  paint.selection_start = state_.selection_start;
  paint.selection_end = state_.selection_end;
  paint.link_colour = qcolour(options.colours[ColourRole::Link]);
  paint.background = background;
  paint.title = state_.title;
  paint.title_font_height = options.title_font_size;
  paint.title_face = options.title_font_face;
  paint.title_justify = options.title_justify;
  const int16_t index = shown_index();
  if (document.spaces.valid(index)) {
    if (std::optional<int> colour = document.keywords.colour_of(document.spaces.record_at(index).identity())) {
      const Rgb rgb = colour_rgb(*colour);
      paint.space_colour = Colour{rgb.r, rgb.g, rgb.b};
    }
  }
  paint.pane_width = size.width();
  paint.pane_height = size.height();
  const int drawn = paint_text_pane(painter, paint);
  if (full && first_visible == first_visible_) lines_per_page_ = std::max(1, drawn - 1);
  if (link_boxes_) {
    paint_link_boxes(painter, layout_, first_visible, anchors_);
    paint_picture_link_boxes(painter, first_visible);
  }
}

void QuillmarchClass::paint_picture_link_boxes(QPainter& painter, int first_visible) const {
  painter.save();
  painter.setPen(QPen(QColor(64, 0, 0), 1));
  painter.setBrush(Qt::NoBrush);
  for (const PictureLink& link : picture_links_) {
    const std::optional<PaneRect> hot =
        picture_link_rect(layout_, state_.pictures, first_visible, link.anchor_start, link.hot);
    if (!hot || hot->width() <= 0 || hot->height() <= 0) continue;
    painter.drawRect(hot->left, hot->top, hot->width() - 1, hot->height() - 1);
  }
  painter.restore();
}

void QuillmarchClass::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const bool full = event->rect().contains(viewport()->rect());
  paint_contents(painter, viewport()->size(), first_visible_, full);
  if (click_.active && click_.armed) {
    painter.setPen(qcolour(host_.document().options.colours[ColourRole::Link]));
    painter.setBrush(Qt::NoBrush);
    const PaneRect& word = click_.word;
    painter.drawRect(word.left, word.top, std::max(0, word.width() - 1), std::max(0, word.height() - 1));
  }
  if (full) verticalScrollBar()->setPageStep(lines_per_page_);
}

void QuillmarchClass::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  first_visible_ = 0;
  lay_out_text();
}

FollowRequest QuillmarchClass::click_request(const QPoint& point) const {
  FollowRequest request;
  const std::span<const uint8_t> text(state_.text.data(), static_cast<std::size_t>(state_.length()));
  const TextHit hit = point_to_position(layout_, text, state_.pictures, first_visible_, state_.editing, point.x(),
                                        point.y());
  // The text is in the display set already: the word goes as it stands.
  const int32_t start = std::clamp<int32_t>(hit.word_start, 0, static_cast<int32_t>(text.size()));
  const int32_t end = std::clamp<int32_t>(hit.word_end, start, static_cast<int32_t>(text.size()));
  request.response.assign(reinterpret_cast<const char*>(text.data()) + start,
                          std::min<std::size_t>(static_cast<std::size_t>(end - start), kMaxResponse));
  request.click = {point.x(), point.y()};
  request.click_character = hit.position;
  for (std::size_t i = 0; i < state_.pictures.size(); ++i) {
    if (std::optional<PaneRect> box = picture_rect(layout_, state_.pictures, first_visible_, static_cast<int>(i))) {
      request.pictures.push_back({state_.pictures[i].anchor, rect16(*box)});
    }
  }
  std::stable_sort(request.pictures.begin(), request.pictures.end(),
                   [](const PictureBox& a, const PictureBox& b) { return a.anchor < b.anchor; });
  return request;
}

void QuillmarchClass::follow(const FollowRequest& request) {
  Document& document = host_.document();
  const int16_t source = shown_index();
  if (!document.spaces.valid(source)) return;
  const std::vector<int16_t> windows = text_window_spaces(host_);
  const int position = frame_.position();
  if (position < 0) return;
  LinkFollowing following(document, host_.reading());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  FollowResult result = following.follow(windows, position, request);
  QApplication::restoreOverrideCursor();
  if (result.outcome == FollowOutcome::Offer) {
    std::vector<uint8_t> marks(static_cast<std::size_t>(std::max<int>(0, document.links.count())), 0);
    for (int16_t link : result.candidates) {
      if (link >= 0 && static_cast<std::size_t>(link) < marks.size()) marks[static_cast<std::size_t>(link)] = 1;
    }
    const int16_t chosen = host_.choose_link(this, source, marks);
    if (chosen < 0) return;
    result = following.follow_chosen(text_window_spaces(host_), position, chosen);
  }
  switch (result.outcome) {
    case FollowOutcome::Followed:
    case FollowOutcome::WentBack: host_.carry_out(result.move); break;
    case FollowOutcome::Beep: document.services().beep(); break;
    case FollowOutcome::Nothing:
    case FollowOutcome::Offer: break;
  }
}

void QuillmarchClass::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  click_ = {};
  switch (pane_zone(at.x(), at.y())) {
    case PaneZone::Editing: return;  // the editing zone comes with editing mode
    case PaneZone::Path:
      click_.active = true;
      click_.kind = PaneZone::Path;
      click_.armed = true;
      click_.point = at;
      return;
    case PaneZone::Text: break;
  }
  if (state_.editing && !event->modifiers().testFlag(Qt::ControlModifier)) return;
  const std::span<const uint8_t> text(state_.text.data(), static_cast<std::size_t>(state_.length()));
  const TextHit hit = point_to_position(layout_, text, state_.pictures, first_visible_, state_.editing, at.x(), at.y());
  click_.active = true;
  click_.armed = true;
  click_.point = at;
  click_.position = hit.position;
  click_.word = hit.word_rect;
  viewport()->update(QRect(hit.word_rect.left, hit.word_rect.top, hit.word_rect.width(), hit.word_rect.height()));
}

void QuillmarchClass::update_cursor(const QPoint& at) {
  const std::string_view name =
      pane_cursor(at.x(), at.y(), state_.editing, frame_.path_list_shown(), layout_.area().rect.left);
  if (name == cursor_name_) return;
  cursor_name_ = std::string(name);
  if (cursor_name_.empty()) {
    viewport()->setCursor(Qt::ArrowCursor);
  } else {
    viewport()->setCursor(named_cursor(cursor_name_));
  }
}

void QuillmarchClass::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  update_cursor(at);
  if (!click_.active) return;
  if (click_.kind == PaneZone::Path) {
    click_.armed = pane_zone(at.x(), at.y()) == PaneZone::Path && viewport()->rect().contains(at);
    return;
  }
  const bool inside = click_.word.contains(at.x(), at.y());
  if (inside == click_.armed) return;
  click_.armed = inside;
  const PaneRect& word = click_.word;
  viewport()->update(QRect(word.left, word.top, word.width(), word.height()));
}

void QuillmarchClass::mouseReleaseEvent(QMouseEvent* event) {
  if (!click_.active || event->button() != Qt::LeftButton) return;
  const PendingClick click = click_;
  click_ = {};
  const QPoint at = event->position().toPoint();
  if (click.kind == PaneZone::Path) {
    if (pane_zone(at.x(), at.y()) == PaneZone::Path && viewport()->rect().contains(at)) frame_.toggle_path_list();
    update_cursor(at);
    return;
  }
  viewport()->update(QRect(click.word.left, click.word.top, click.word.width(), click.word.height()));
  if (!word_click_counts(click.word, at.x(), at.y())) return;
  follow(click_request(click.point));
}

void QuillmarchClass::mouseDoubleClickEvent(QMouseEvent*) {
  // A double click sets no pending click: its first click has done its work.
}

void QuillmarchClass::wheelEvent(QWheelEvent* event) {
  const int lines = wheel_lines(event->angleDelta().y(), wheel_remainder_);
  if (lines != 0) scroll_to_line(first_visible_ - lines);
  event->accept();
}

void QuillmarchClass::keyPressEvent(QKeyEvent* event) {
  const DocumentOptions& options = host_.document().options;
  const bool control = event->modifiers().testFlag(Qt::ControlModifier);
  const int maximum = verticalScrollBar()->maximum();
  namespace c = commands;
  switch (event->key()) {
    case Qt::Key_Control:
      if (!link_boxes_) {
        link_boxes_ = true;
        viewport()->update();
      }
      return;
    case Qt::Key_PageDown:
      scroll_to_line(reading_page_target(layout_, first_visible_, lines_per_page_, maximum));
      return;
    case Qt::Key_Space:
      if (state_.editing) break;
      scroll_to_line(reading_page_target(layout_, first_visible_, lines_per_page_, maximum));
      return;
    case Qt::Key_PageUp:
      scroll_to_line(page_key_target(layout_, first_visible_, false, lines_per_page_, maximum));
      return;
    case Qt::Key_Home:
      if (control) scroll_to_line(0);
      else host_.command(c::kCoverPage);
      return;
    case Qt::Key_End:
      if (control) scroll_to_line(maximum);
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (options.compass) {
        const int key = event->key();
        host_.command(key == Qt::Key_Left    ? strip::kCompassLeft
                      : key == Qt::Key_Right ? strip::kCompassRight
                      : key == Qt::Key_Up    ? strip::kCompassUp
                                             : strip::kCompassDown);
      }
      return;
    case Qt::Key_Backspace: host_.command(c::kPreviousPage); return;
    case Qt::Key_Dollar: host_.command(c::kCoverPage); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: host_.command(strip::kSubmitResponse); return;
    case Qt::Key_Tab:
      if (options.typing && frame_.strip()->typing_field()) frame_.strip()->typing_field()->setFocus();
      return;
    default: break;
  }
  if (ask_to_edit(*event)) return;
  // Other keys go on to the typing field as they are, so that a reader can type a response
  // without clicking into it.
  QLineEdit* field = frame_.strip()->typing_field();
  if (options.typing && field != nullptr && !field->isHidden()) {
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat());
    QApplication::sendEvent(field, &copy);
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

bool QuillmarchClass::ask_to_edit(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.size() != 1 || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    return false;
  }
  Document& document = host_.document();
  if (!letter_asks_to_edit(text.front().unicode(), state_.editing, document.options.typing)) return false;
  const int16_t index = shown_index();
  if (!document.spaces.valid(index) || document.spaces.is_root(index)) return false;
  // Typing the letter itself comes with editing.
  if (document.services().ask_yes_no(kEditQuestion)) frame_.set_editing_mode(true);
  return true;
}

void QuillmarchClass::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control && link_boxes_) {
    link_boxes_ = false;
    viewport()->update();
    return;
  }
  QLineEdit* field = frame_.strip()->typing_field();
  if (host_.document().options.typing && field != nullptr && !field->isHidden()) {
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat());
    QApplication::sendEvent(field, &copy);
    return;
  }
  QAbstractScrollArea::keyReleaseEvent(event);
}

void QuillmarchClass::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  if (link_boxes_) {
    link_boxes_ = false;
    viewport()->update();
  }
}

}  // namespace qm

// The text pane `QuillmarchClass`: the shown space's text laid out for the pane's width,
// painted by paint_text_pane, scrolled by whole lines, and read by the mouse and the keys.
// Reading mode keeps one pending click: a word pressed, framed in the link colour while the
// pointer stays on it and followed when the button comes up within the slack; or a press in
// the path zone, which shows or hides the path list when it comes up there.
#include "text/ui/text_window.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "commands/command_numbers.h"
#include "store/character_sets.h"
#include "store/keywords.h"
#include "text/edit_caret.h"
#include "text/text_hit_test.h"
#include "text/text_scroll.h"
#include "text/ui/page_change.h"
#include "text/ui/page_sound.h"
#include "widgets/bitmap_image.h"
#include "text/ui/text_drawing.h"
#include "views/ui/screen_line.h"
#include "widgets/named_pictures.h"

namespace qm {

namespace {

// QColor takes the three bytes as they are; with no alpha given, the colour is fully opaque.
QColor qcolour(const Colour& colour) { return QColor(colour.r, colour.g, colour.b); }

// Narrows a pane rectangle to 16-bit edges. Values outside the range are held at its limits
// instead of wrapping, so a left edge of 40000 becomes 32767 and one of -40000 becomes -32768, and
// a far-off box keeps its side of the pane.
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
  // Qt does not clear the viewport before a paint, so the painting must cover every pixel it is
  // asked for. paint_contents therefore starts by filling the whole size with the background.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // The cursor follows the pointer over the zones along the edges.
  viewport()->setMouseTracking(true);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &QuillmarchClass::scroll_bar_action);
  // The new page comes in by the space's effect, then the space's sound plays.
  page_change = [this](QImage before, QImage after, int16_t space) {
    // The space is remembered by identity, not by index: the effect takes time, and the index may
    // stand for another space when it ends. The index is looked up again then, and a space no
    // longer found plays no sound.
    const SpaceIdentity shown = host_.document().spaces.record_at(space).identity();
    play_page_change(page_animator_, viewport(), std::move(before), std::move(after),
                     page_effect_for(host_.document(), space), [this, shown] {
                       viewport()->update();
                       const int16_t index = host_.document().spaces.index_of(shown);
                       PageSounds* sounds = host_.page_sounds();
                       if (sounds && host_.document().spaces.valid(index)) sounds->play(host_.document(), index);
                     });
  };
  // This is a replaceable function. Where it is called, an empty one is allowed for and gives a
  // null image for the picture.
  picture_image = [](const std::vector<uint8_t>& data) { return bitmap_image(data); };
  auto_scroll_timer_.setInterval(kAutoScrollMs);
  connect(&auto_scroll_timer_, &QTimer::timeout, this, &QuillmarchClass::auto_scroll);
  update_scroll_range();
}

QuillmarchClass::~QuillmarchClass() = default;

int16_t QuillmarchClass::shown_index() const { return frame_.shown_space(); }

// Shows the space at index in place of the current one. It returns false, with the pane left as it
// was, when the index is not valid or the text cannot be read. collect_links and the painting ask
// the frame which space is shown, so the frame must already name this one when the call is made.
bool QuillmarchClass::load_space(int16_t index) {
  Document& document = host_.document();
  if (!document.spaces.valid(index)) return false;
  const bool visible = isVisible() && viewport()->width() > 0;
  // The old page must be painted before model_.load replaces its text, because the page change
  // needs both images. A hidden pane or one without width skips the effect.
  QImage before = visible ? paint_page(viewport()->size()) : QImage();
  // The text is read into a local state first, so that a failed read leaves the model, the history
  // and the layout untouched.
  TextPaneState loaded;
  if (!show_in_text_window(document.pool, document.spaces.record_at(index), document.text_defaults(), loaded,
                           document.services())) {
    return false;
  }
  model_.load(std::move(loaded), document.spaces.record_at(index).identity(),
              default_style_run(document.text_defaults()));
  history_.clear();
  anchor_ = model_.selection_start();
  images_.clear();
  for (const std::vector<uint8_t>& data : model_.picture_data()) {
    images_.push_back(picture_image ? picture_image(data) : QImage());
  }
  // The image list is indexed alongside the model's pictures, so it is brought to the same length
  // even when the picture data holds fewer or more entries.
  images_.resize(model_.pictures().size());
  // A pending click or a drag holds positions and rectangles of the old text, which mean nothing
  // in the new one.
  click_ = {};
  drag_ = Drag::None;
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

// Sorts the shown space's links into what the painting needs: text ranges drawn in the link style,
// when that option is on; text anchors boxed while Ctrl is held; and areas on pictures, boxed
// likewise. It works from the link records, so it must run again when the links or the shown space
// change.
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
    // A negative start means there is no place in the text to mark, so the link gets no box.
    if (record.anchor_start < 0) continue;
    // A top of -1 marks a link without a picture area. Any other value makes it a picture link,
    // whose anchor length is not looked at.
    if (record.hot.top != -1) {
      picture_links_.push_back({record.anchor_start, record.hot});
      continue;
    }
    if (record.anchor_length <= 0) continue;
    // The range is kept as start and end: a start of 10 with a length of 5 gives 10 and 15.
    anchors_.push_back({record.anchor_start, record.anchor_start + record.anchor_length});
  }
}

void QuillmarchClass::set_title(std::string title) {
  model_.set_title(std::move(title));
  viewport()->update();
}

void QuillmarchClass::links_changed() {
  collect_links();
  viewport()->update();
}

// Breaks the text into lines for the viewport's present size, then fits the scroll bar and the
// page length to the result. It has to run after any change of text, runs, pictures, size or
// editing mode that moves lines, since hit tests, caret and painting all read layout_.
void QuillmarchClass::lay_out_text() {
  const Document& document = host_.document();
  const DocumentOptions& options = document.options;
  const RunFontRules rules{options.fonts, options.text_font_face, options.enlarge};
  const RunFonts fonts(model_.runs(), rules, metrics_);
  const QSize size = viewport()->size();
  // The model's leading counts in editing mode alone; reading mode passes 0. That is why
  // set_editing lays the text out again when the leading is not 0.
  const PaneGeometry geometry{size.width(), size.height(), options.title_font_size, model_.margins(),
                              editing_ ? model_.leading() : 0};
  layout_.lay_out(LayoutText{model_.text(), model_.runs(), model_.pictures(), model_.justification()}, fonts,
                  text_area(geometry));
  update_scroll_range();
  lines_per_page_ = std::max(1, last_drawn_line(layout_, first_visible_) - first_visible_ - 1);
  viewport()->update();
}

// Fits the scroll bar to the layout and keeps first_visible_ within it. The bar counts in lines,
// not pixels, so a single step is 1 and its value is the first visible line.
void QuillmarchClass::update_scroll_range() {
  const ScrollRange range = scroll_range(layout_, 0);
  QScrollBar* bar = verticalScrollBar();
  const bool was = scrolling_;
  // setRange and setValue can call scrollContentsBy at once. The flag lets that method record the
  // new line without moving pixels, which would shift a picture of the old layout. The earlier
  // value is put back at the end, so the flag survives a nested call.
  scrolling_ = true;
  bar->setRange(0, range.maximum);
  bar->setSingleStep(1);
  bar->setPageStep(std::max(1, lines_per_page_));
  first_visible_ = std::clamp(first_visible_, 0, range.maximum);
  bar->setValue(first_visible_);
  bar->setEnabled(range.shown);
  scrolling_ = was;
}

// Qt sends actionTriggered after it has moved the slider position but before the value follows.
// Setting the position here therefore replaces Qt's own step with the line that scroll_target
// works out.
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

// Scrolling by code goes through the bar's value, and the bar calls scrollContentsBy, which
// updates first_visible_. Callers may pass a line out of range: auto_scroll at the top asks for -1
// and gets 0.
void QuillmarchClass::scroll_to_line(int line) {
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(std::clamp(line, 0, bar->maximum()));
}

void QuillmarchClass::show_position(int32_t position) {
  scroll_to_line(show_position_target(layout_, first_visible_, position, verticalScrollBar()->maximum()));
}

// The pixel distances Qt passes are ignored, because the bar counts lines and lines may differ in
// height. The real distance comes from the layout, between the old first line and the new one.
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
  // Pixels are moved only while some of them stay in view. With a moving part 560 high, a distance
  // of 48 shifts it up by 48 and leaves a strip of 48 to paint; at 560 or more nothing can be
  // reused and the whole pane is repainted.
  if (std::abs(distance) < moving.height()) {
    viewport()->scroll(0, -distance, moving);
  } else {
    viewport()->update();
  }
}

// Paints the page off the screen for the page change. The image is at least 1 by 1, since a
// painter cannot work on an empty image, and full is false so that this painting leaves
// lines_per_page_ alone.
QImage QuillmarchClass::paint_page(const QSize& size) {
  QImage page(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  QPainter painter(&page);
  paint_contents(painter, size, first_visible_, false);
  return page;
}

// Draws what the screen and the off-screen page images share: background, title, text, pictures
// and link boxes. The caret, the drag outlines and the frame of a pressed word are added by
// paintEvent, so they do not show in a page change.
void QuillmarchClass::paint_contents(QPainter& painter, const QSize& size, int first_visible, bool full) {
  const Document& document = host_.document();
  const DocumentOptions& options = document.options;
  const QColor background = options.text_background ? qcolour(*options.text_background) : QColor(Qt::white);
  painter.fillRect(QRect(QPoint(0, 0), size), background);
  const RunFontRules rules{options.fonts, options.text_font_face, options.enlarge};
  TextPaint paint;
  paint.layout = &layout_;
  paint.text = model_.text();
  paint.runs = model_.runs();
  // paint holds the addresses of rules and layout_, so both must outlive the call to
  // paint_text_pane below.
  paint.font_rules = &rules;
  paint.pictures = model_.pictures();
  paint.picture_images = images_;
  paint.first_visible = first_visible;
  paint.link_ranges = link_ranges_;
  paint.link_style = {options.text_link_use_color, options.colours[ColourRole::TextLinkText],
                      options.text_link_underline, options.text_link_bold};
  paint.editing = editing_;
  paint.selection_start = model_.selection_start();
  paint.selection_end = model_.selection_end();
  paint.selected_picture = editing_ ? model_.selected_picture() : -1;
  paint.link_colour = qcolour(options.colours[ColourRole::Link]);
  paint.background = background;
  paint.title = model_.title();
  paint.title_font_height = options.title_font_size;
  paint.title_face = options.title_font_face;
  paint.title_justify = options.title_justify;
  const int16_t index = shown_index();
  if (document.spaces.valid(index)) {
    // The title of a space may take its colour from a keyword; without one, space_colour is left
    // as TextPaint sets it up.
    if (std::optional<int> colour = document.keywords.colour_of(document.spaces.record_at(index).identity())) {
      const Rgb rgb = colour_rgb(*colour);
      paint.space_colour = Colour{rgb.r, rgb.g, rgb.b};
    }
  }
  paint.pane_width = size.width();
  paint.pane_height = size.height();
  const int drawn = paint_text_pane(painter, paint);
  // The page length is corrected from the lines really drawn, but only by a whole repaint from the
  // current first line; a narrow strip must not change how far a page key goes. 25 lines drawn
  // give a page of 24, and 0 or 1 give 1.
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
        picture_link_rect(layout_, model_.pictures(), first_visible, link.anchor_start, link.hot);
    if (!hot || hot->width() <= 0 || hot->height() <= 0) continue;
    // A one-pixel outline in Qt covers one pixel more than the width and height given. Drawing 19
    // for an area 20 wide keeps the line inside the area.
    painter.drawRect(hot->left, hot->top, hot->width() - 1, hot->height() - 1);
  }
  painter.restore();
}

void QuillmarchClass::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  // event->rect() is the rectangle around everything to be painted. It covers the viewport on a
  // whole repaint, not after a scroll that uncovers a strip.
  const bool full = event->rect().contains(viewport()->rect());
  paint_contents(painter, viewport()->size(), first_visible_, full);
  if (editing_) paint_editing(painter);
  // Drawn last, so that the frame lies over the text. armed is kept up to date by mouseMoveEvent,
  // which repaints the word whenever it changes.
  if (click_.active && click_.armed && click_.kind == PaneZone::Text) {
    painter.setPen(qcolour(host_.document().options.colours[ColourRole::Link]));
    painter.setBrush(Qt::NoBrush);
    const PaneRect& word = click_.word;
    painter.drawRect(word.left, word.top, std::max(0, word.width() - 1), std::max(0, word.height() - 1));
  }
  // The count may have been corrected by this painting, so the bar's page step is brought into
  // line with it.
  if (full) verticalScrollBar()->setPageStep(lines_per_page_);
}

// Draws the marks of editing mode over the finished page: the caret, a moving picture's outline
// and the area marked on a picture. The painter is saved and restored because the mode set here
// would spoil later drawing.
void QuillmarchClass::paint_editing(QPainter& painter) {
  painter.save();
  // The caret shows only while the pane has the keyboard and nothing is selected. focusInEvent and
  // focusOutEvent repaint for this reason.
  if (hasFocus() && !model_.has_selection()) {
    if (const std::optional<PaneRect> caret =
            caret_rect(layout_, first_visible_, model_.selection_start(), model_.selection_end(), true, 1)) {
      painter.fillRect(caret->left, caret->top, caret->width(), caret->height(), Qt::black);
    }
  }
  // The outline of a moving picture and a picture's area are drawn inverted, as on the
  // screen of old.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  // White combined by exclusive or turns each colour value into 255 less itself, so (200, 10, 0)
  // becomes (55, 245, 255). The outline thus stands out on light and dark pictures alike.
  painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  if (drag_ == Drag::PictureMove && !picture_box_.isEmpty()) {
    painter.drawRect(picture_box_.translated(picture_move_distance(), 0).adjusted(0, 0, -1, -1));
  }
  // While the area is being drawn it follows the pointer; after the release, the stored rectangle
  // is shown.
  const QRect area = drag_ == Drag::PictureArea ? picture_area_now() : picture_area_;
  if (!area.isEmpty()) painter.drawRect(area.adjusted(0, 0, -1, -1));
  painter.restore();
}

void QuillmarchClass::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new width breaks the lines elsewhere, so the old line number no longer stands for the same
  // text. The pane starts again from the top.
  first_visible_ = 0;
  lay_out_text();
}

// Gathers what link following needs to know about a click: the word under it, the point, the
// character position and the boxes of the pictures that now have a place on the pane.
// mouseReleaseEvent calls it with the point of the press.
FollowRequest QuillmarchClass::click_request(const QPoint& point) const {
  FollowRequest request;
  const std::span<const uint8_t> text = model_.text();
  const TextHit hit = point_to_position(layout_, text, model_.pictures(), first_visible_, editing_, point.x(),
                                        point.y());
  // The text is in the display set already: the word goes as it stands.
  const int32_t start = std::clamp<int32_t>(hit.word_start, 0, static_cast<int32_t>(text.size()));
  // Both ends are held inside the text, and the end never lies before the start, because the
  // pointer arithmetic below has no check of its own. An empty word gives an empty response.
  const int32_t end = std::clamp<int32_t>(hit.word_end, start, static_cast<int32_t>(text.size()));
  request.response.assign(reinterpret_cast<const char*>(text.data()) + start,
                          std::min<std::size_t>(static_cast<std::size_t>(end - start), kMaxResponse));
  request.click = {point.x(), point.y()};
  request.click_character = hit.position;
  for (std::size_t i = 0; i < model_.pictures().size(); ++i) {
    if (std::optional<PaneRect> box = picture_rect(layout_, model_.pictures(), first_visible_, static_cast<int>(i))) {
      request.pictures.push_back({model_.pictures()[i].anchor, rect16(*box)});
    }
  }
  // A stable sort keeps pictures with the same anchor in the order the model has them.
  std::stable_sort(request.pictures.begin(), request.pictures.end(),
                   [](const PictureBox& a, const PictureBox& b) { return a.anchor < b.anchor; });
  return request;
}

// Builds the same kind of request without the mouse, from the selection or from the word at the
// caret. The click point is made up from the layout, and no picture boxes are added.
FollowRequest QuillmarchClass::navigate_request() const {
  const std::span<const uint8_t> text = model_.text();
  int32_t start = model_.selection_start();
  int32_t end = model_.selection_end();
  // Without a selection the word is grown from the caret to the nearest blank on both sides. In
  // "go north now" with the caret at 5, start moves back to 3 and end on to 8, giving "north".
  // Punctuation is no boundary and stays in the word.
  if (start == end) {
    while (start > 0 && text[static_cast<std::size_t>(start - 1)] != ' ') --start;
    while (end < model_.length() && text[static_cast<std::size_t>(end)] != ' ') ++end;
  }
  FollowRequest request;
  request.response.assign(reinterpret_cast<const char*>(text.data()) + start,
                          std::min<std::size_t>(static_cast<std::size_t>(end - start), kMaxResponse));
  const TextPoint from = position_to_point(layout_, first_visible_, start, CharacterSide::Before);
  const TextPoint to = position_to_point(layout_, first_visible_, end, CharacterSide::Before);
  // The point lies midway between the two ends, at half the height of the first one's line. Line
  // bottoms count from the top of the text area: with the area at 40, a bottom of 48 and a height
  // of 16, y is 80.
  request.click = {(from.x + to.x) / 2, layout_.area().rect.top + from.bottom - from.height / 2};
  request.click_character = start;
  return request;
}

// Carries a request through link following. The outcome may be a move for the host to carry out, a
// beep, nothing, or an offer of several links; for an offer the reader chooses, and the chosen
// link is followed in a second call.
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
  // The wait cursor is taken off before any choice is offered, so that the reader does not choose
  // under an hourglass. Each override needs its own restore.
  QApplication::restoreOverrideCursor();
  if (result.outcome == FollowOutcome::Offer) {
    // One byte for each link number, set to 1 for the candidates. With 5 links and candidates 1
    // and 3 the marks are 0, 1, 0, 1, 0; a number outside the table is passed over.
    std::vector<uint8_t> marks(static_cast<std::size_t>(std::max<int>(0, document.links.count())), 0);
    for (int16_t link : result.candidates) {
      if (link >= 0 && static_cast<std::size_t>(link) < marks.size()) marks[static_cast<std::size_t>(link)] = 1;
    }
    const int16_t chosen = host_.choose_link(this, source, marks);
    // A negative answer means no link was chosen, and nothing is followed.
    if (chosen < 0) return;
    // The list of text windows is asked for anew, since it may have changed while the choice was
    // open.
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

TextPaneState QuillmarchClass::state() const { return model_.pane_state(editing_); }

void QuillmarchClass::set_editing(bool editing) {
  editing_ = editing;
  // Composed characters are wanted only where they can be typed, so the input method is switched
  // with the mode.
  setAttribute(Qt::WA_InputMethodEnabled, editing);
  drag_ = Drag::None;
  auto_scroll_timer_.stop();
  picture_area_ = QRect();
  if (!editing) model_.select_picture(-1);
  // The anchor is kept apart from the model's selection and has to be set again here, or the next
  // Shift selection could grow from an old place.
  anchor_ = model_.selection_start();
  if (editing && model_.leading() != 0) lay_out_text();
  viewport()->update();
}

// Writes the edited text to the store and returns true only when it was written. False covers both
// a failure and nothing to do: reading mode, no changes, or the root space, which is not stored
// from here. After a failure dirty_ stays set, so a later call tries again.
bool QuillmarchClass::commit_text() {
  if (!editing_ || !dirty_) return false;
  Document& document = host_.document();
  const int16_t index = shown_index();
  if (!document.spaces.valid(index) || document.spaces.is_root(index)) return false;
  TextPaneState pane = model_.pane_state(true);
  // The stored runs carry their fonts' measures, as the runs of a shown text do.
  const DocumentOptions& options = document.options;
  const RunFontRules rules{options.fonts, options.text_font_face, options.enlarge};
  // The measures go into pane, the local copy that is stored; the model's own runs are only read.
  RunFonts(model_.runs(), rules, metrics_).store_run_metrics(pane.styles);
  if (!store_from_text_window(document.pool, document.spaces, index, pane, document.now(), document.services())) {
    return false;
  }
  dirty_ = false;
  return true;
}

// Reads the space again from the store without a page change and keeps the reader's place. Edits
// not yet committed are lost and the undo history is emptied, so callers that want to keep them
// must commit first.
void QuillmarchClass::reload_space(int16_t index) {
  Document& document = host_.document();
  if (!document.spaces.valid(index)) return;
  TextPaneState loaded;
  if (!show_in_text_window(document.pool, document.spaces.record_at(index), document.text_defaults(), loaded,
                           document.services())) {
    return;
  }
  // The line is noted before the new layout and asked for again after it. If the text has become
  // shorter, scroll_to_line stops at the last line the bar allows.
  const int first = first_visible_;
  model_.load(std::move(loaded), document.spaces.record_at(index).identity(),
              default_style_run(document.text_defaults()));
  history_.clear();
  dirty_ = false;
  images_.clear();
  for (const std::vector<uint8_t>& data : model_.picture_data()) {
    images_.push_back(picture_image ? picture_image(data) : QImage());
  }
  collect_links();
  lay_out_text();
  scroll_to_line(first);
  viewport()->update();
}

void QuillmarchClass::sync_images() {
  // Equal counts are taken to mean that the images still fit. A change that may swap one picture
  // for another must clear images_ first, as undo and redo do in edit_command.
  if (images_.size() == model_.pictures().size()) return;
  images_.clear();
  for (const std::vector<uint8_t>& data : model_.picture_data()) {
    images_.push_back(picture_image ? picture_image(data) : QImage());
  }
  images_.resize(model_.pictures().size());
}

// The common end of an edit. The caller calls history_.begin before changing the model and then
// passes the result here. A success is recorded as an undo step, laid out and shown; an edit that
// did nothing leaves no step, and the swaps the model collected are taken and dropped.
void QuillmarchClass::edited(const EditResult& result, UndoKind kind) {
  if (!result) {
    model_.take_swaps();
    return;
  }
  history_.record(model_, kind);
  dirty_ = true;
  anchor_ = model_.selection_start();
  sync_images();
  // The layout must be new before show_caret, which looks up the caret's line in it.
  lay_out_text();
  show_caret();
  viewport()->update();
  if (edits_changed) edits_changed();
}

void QuillmarchClass::show_caret() { show_position(moving_end()); }

// The end of the selection that Shift and the keys move: for 10 to 20 with the anchor at 10 it is
// 20, with the anchor at 20 it is 10. Without a selection both are the caret.
int32_t QuillmarchClass::moving_end() const {
  return anchor_ == model_.selection_start() ? model_.selection_end() : model_.selection_start();
}

// Selects from anchor to moving, in either order, and scrolls the moving end into view. The model
// knows just a start and an end, so anchor_ remembers which of them stays put; equal values set a
// plain caret.
void QuillmarchClass::set_selection(int32_t anchor, int32_t moving) {
  const int32_t before_start = model_.selection_start();
  const int32_t before_end = model_.selection_end();
  anchor_ = std::clamp(anchor, 0, model_.length());
  model_.select(anchor_, moving);
  if (before_start != model_.selection_start() || before_end != model_.selection_end()) viewport()->update();
  show_position(std::clamp(moving, 0, model_.length()));
  if (edits_changed) edits_changed();
}

// Replaces the selection with text that is already in the display set; callers convert typed
// characters with typed_display_text first. Empty text returns before history_.begin, so no undo
// step is opened for it.
void QuillmarchClass::type_text(std::string_view display) {
  if (!editing_ || display.empty()) return;
  history_.begin(model_);
  const auto* bytes = reinterpret_cast<const uint8_t*>(display.data());
  edited(model_.replace_selection(host_.document(), std::span(bytes, display.size())), UndoKind::Typing);
}

void QuillmarchClass::apply_style(const StyleChange& change) {
  if (!editing_) return;
  history_.begin(model_);
  edited(model_.apply_style(host_.document(), change), UndoKind::Style);
  // The change may come from a control that took the keyboard; typing should go on in the text.
  setFocus();
}

void QuillmarchClass::toggle_face(uint8_t bit) {
  if (!editing_) return;
  history_.begin(model_);
  edited(model_.toggle_face(host_.document(), bit), UndoKind::Style);
}

// Returns true when the command belonged to the pane, even if it changed nothing, such as an undo
// with no step left or a colour out of range. False leaves the command to the caller.
bool QuillmarchClass::edit_command(int number) {
  namespace c = commands;
  if (!editing_) return false;
  Document& document = host_.document();
  switch (number) {
    case c::kClear:
      if (!model_.has_selection()) return false;
      history_.begin(model_);
      edited(model_.remove(document, model_.selection_start(), model_.selection_end()), UndoKind::Clear);
      return true;
    case c::kSelectAll:
      set_selection(0, model_.length());
      return true;
    case c::kUndo:
    case c::kRedo: {
      const int32_t from = number == c::kUndo ? history_.undo(document, model_) : history_.redo(document, model_);
      if (from < 0) return true;
      dirty_ = true;
      // An undone step can exchange one picture for another with the count unchanged, which
      // sync_images would not notice. Emptying the list makes it build the images again.
      images_.clear();
      sync_images();
      anchor_ = model_.selection_start();
      lay_out_text();
      show_caret();
      viewport()->update();
      if (edits_changed) edits_changed();
      return true;
    }
    default: break;
  }
  if (c::is_colour_command(number)) {
    const int colour = c::colour_index(number);
    if (colour < 0 || colour >= kTextColourCount) return true;
    StyleChange change;
    change.colour = colour;
    apply_style(change);
    return true;
  }
  return false;
}

// The right button drags out a link from a selection or a picture area. The left button edits the
// text in editing mode, or else leaves a pending click that mouseReleaseEvent completes. Ctrl with
// the left button follows a word in editing mode just as a plain click does in reading mode.
void QuillmarchClass::mousePressEvent(QMouseEvent* event) {
  setFocus();
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    if (editing_ && (model_.has_selection() || !picture_area_.isEmpty())) start_link_drag(at);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  click_ = {};
  const bool control = event->modifiers().testFlag(Qt::ControlModifier);
  if (editing_ && !control && pane_zone(at.x(), at.y()) == PaneZone::Text) {
    editing_press(*event, at);
    return;
  }
  switch (pane_zone(at.x(), at.y())) {
    case PaneZone::Editing:
      click_.active = true;
      click_.kind = PaneZone::Editing;
      click_.armed = true;
      click_.point = at;
      return;
    case PaneZone::Path:
      click_.active = true;
      click_.kind = PaneZone::Path;
      click_.armed = true;
      click_.point = at;
      return;
    case PaneZone::Text: break;
  }
  if (editing_ && !control) return;
  // Nothing is followed yet. The position and the word's rectangle are kept so that moves can arm
  // and disarm the click, and this repaint brings up the frame.
  const TextHit hit = point_to_position(layout_, model_.text(), model_.pictures(), first_visible_, editing_, at.x(), at.y());
  click_.active = true;
  click_.armed = true;
  click_.point = at;
  click_.position = hit.position;
  click_.word = hit.word_rect;
  viewport()->update(QRect(hit.word_rect.left, hit.word_rect.top, hit.word_rect.width(), hit.word_rect.height()));
}

// Decides what a press in the text starts, testing pictures first, then the margin left of the
// text, then the text itself. The first press on a picture selects it; a further press on the
// selected one starts a move or an area.
void QuillmarchClass::editing_press(QMouseEvent& event, const QPoint& at) {
  const bool shift = event.modifiers().testFlag(Qt::ShiftModifier);
  const int picture = picture_at_point(layout_, model_.pictures(), first_visible_, at.x(), at.y());
  if (picture >= 0) {
    const std::optional<PaneRect> box = picture_rect(layout_, model_.pictures(), first_visible_, picture);
    // The box as it stood at the press is kept: picture_move_distance limits the move by it,
    // picture_area_now clips to it, and end_link_drag measures the link's area from it.
    picture_box_ = box ? QRect(box->left, box->top, box->width(), box->height()) : QRect();
    drag_point_ = at;
    pointer_ = at;
    drag_picture_ = static_cast<int16_t>(picture);
    if (picture == model_.selected_picture()) {
      // Shift moves the picture sideways; a plain press draws the area a link will leave from.
      drag_ = shift ? Drag::PictureMove : Drag::PictureArea;
      if (!shift) picture_area_ = QRect(at, at);
    } else {
      model_.select_picture(static_cast<int16_t>(picture));
      picture_area_ = QRect();
      set_selection(model_.pictures()[static_cast<std::size_t>(picture)].anchor,
                    model_.pictures()[static_cast<std::size_t>(picture)].anchor);
    }
    viewport()->update();
    return;
  }
  if (model_.selected_picture() >= 0 || !picture_area_.isEmpty()) {
    model_.select_picture(-1);
    picture_area_ = QRect();
    viewport()->update();
  }
  const TextHit hit = point_to_position(layout_, model_.text(), model_.pictures(), first_visible_, true, at.x(), at.y());
  drag_point_ = at;
  pointer_ = at;
  if (at.x() < layout_.area().rect.left) {
    // A press left of the text selects the whole line. The line is remembered so that a drag up or
    // down can keep it selected.
    const TextSpan line = line_at(layout_, hit.position);
    line_anchor_ = line;
    drag_ = Drag::Lines;
    set_selection(line.start, line.end);
    return;
  }
  drag_ = Drag::Text;
  if (shift) {
    // Extending: a point before the selection keeps its end, any other keeps its start.
    if (hit.position < model_.selection_start()) {
      set_selection(model_.selection_end(), hit.position);
    } else {
      set_selection(model_.selection_start(), hit.position);
    }
    return;
  }
  set_selection(hit.position, hit.position);
}

void QuillmarchClass::editing_drag(const QPoint& at) {
  const PaneRect& area = layout_.area().rect;
  // The pointer may be above or below the text area, so its height is held inside before the hit
  // test. With an area from 40 to 600, a y of 620 counts as 599, the last pixel row.
  const QPoint inside(at.x(), std::clamp(at.y(), area.top, std::max(area.top, area.bottom - 1)));
  const TextHit hit =
      point_to_position(layout_, model_.text(), model_.pictures(), first_visible_, true, inside.x(), inside.y());
  if (drag_ == Drag::Lines) {
    const TextSpan line = line_at(layout_, hit.position);
    // The line first pressed stays selected in both directions. If it runs from 20 to 30, a drag
    // up to a line starting at 0 gives 0 to 30, and a drag down to one ending at 50 gives 20 to
    // 50.
    if (line.start < line_anchor_.start) {
      set_selection(line_anchor_.end, line.start);
    } else {
      set_selection(line_anchor_.start, std::max(line.end, line_anchor_.end));
    }
    return;
  }
  set_selection(anchor_, hit.position);
}

// A pointer held still outside the text sends no move events, so the timer scrolls a line at a
// time and extends the selection from the last known pointer_. It stops itself when the drag is
// over or the pointer is back inside.
void QuillmarchClass::auto_scroll() {
  if (drag_ != Drag::Text && drag_ != Drag::Lines) {
    auto_scroll_timer_.stop();
    return;
  }
  const PaneRect& area = layout_.area().rect;
  if (pointer_.y() < area.top) {
    scroll_to_line(first_visible_ - 1);
  } else if (pointer_.y() >= area.bottom) {
    scroll_to_line(first_visible_ + 1);
  } else {
    auto_scroll_timer_.stop();
    return;
  }
  editing_drag(pointer_);
}

void QuillmarchClass::update_cursor(const QPoint& at) {
  std::string_view name =
      pane_cursor(at.x(), at.y(), editing_, frame_.path_list_shown(), layout_.area().rect.left);
  const bool over_selected_picture =
      editing_ && model_.selected_picture() >= 0 &&
      picture_at_point(layout_, model_.pictures(), first_visible_, at.x(), at.y()) == model_.selected_picture();
  // The sideways arrow shows during a move, and also beforehand when Shift is held over the
  // selected picture. Its name is stored as well, so that the comparison below sees a change when
  // the pointer leaves.
  if (drag_ == Drag::PictureMove || (over_selected_picture && QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)) {
    cursor_name_ = "SizeHor";
    viewport()->setCursor(Qt::SizeHorCursor);
    return;
  }
  // The cursor is set only when its name changes, which saves looking it up again on every move of
  // the pointer.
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
  // Stored before the drag is handled: the timer, the moving outline and the picture area all read
  // pointer_.
  pointer_ = at;
  switch (drag_) {
    case Drag::None: break;
    case Drag::Text:
    case Drag::Lines: {
      const PaneRect& area = layout_.area().rect;
      const bool outside = at.y() < area.top || at.y() >= area.bottom;
      // A running timer is not started again. Every move would otherwise begin its interval anew,
      // and a pointer kept moving outside the text would hold the scrolling back.
      if (outside && !auto_scroll_timer_.isActive()) auto_scroll_timer_.start(kAutoScrollMs);
      if (!outside) auto_scroll_timer_.stop();
      editing_drag(at);
      return;
    }
    case Drag::PictureMove:
    case Drag::PictureArea:
      viewport()->update();
      return;
    case Drag::Link:
      if (auto* line = static_cast<ScreenLine*>(link_line_)) line->follow(event->globalPosition().toPoint());
      return;
  }
  if (!click_.active) return;
  if (click_.kind != PaneZone::Text) {
    click_.armed = pane_zone(at.x(), at.y()) == click_.kind && viewport()->rect().contains(at);
    return;
  }
  const bool inside = click_.word.contains(at.x(), at.y());
  // Only a change of state needs a repaint; moves within the word or wholly outside it cost
  // nothing.
  if (inside == click_.armed) return;
  click_.armed = inside;
  const PaneRect& word = click_.word;
  viewport()->update(QRect(word.left, word.top, word.width(), word.height()));
}

// How far the pressed picture has been pulled sideways, for the outline while it moves and for the
// edit when it is released. With a picture from 100 to 150 in an area from 40 to 400, the distance
// is held between -60 and 250.
int32_t QuillmarchClass::picture_move_distance() const {
  const PaneRect& area = layout_.area().rect;
  int32_t dx = pointer_.x() - drag_point_.x();
  // The picture stays within the text area: its left edge at or right of the area's left,
  // its right edge at or left of the area's right.
  dx = std::max<int32_t>(dx, area.left - picture_box_.left());
  dx = std::min<int32_t>(dx, area.right - (picture_box_.left() + picture_box_.width()));
  return dx;
}

QRect QuillmarchClass::picture_area_now() const {
  // From the press to the pointer, the pointer's pixel outside it.
  const QRect area(QPoint(std::min(drag_point_.x(), pointer_.x()), std::min(drag_point_.y(), pointer_.y())),
                   QSize(std::abs(pointer_.x() - drag_point_.x()), std::abs(pointer_.y() - drag_point_.y())));
  // Clipped to the picture, so a drag that runs over its edge marks no more than the picture
  // itself. A press released without moving gives an empty rectangle, which clears the area.
  return area.intersected(picture_box_);
}

void QuillmarchClass::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // A link drag belongs to the right button, so releasing another button does not end it.
  if (drag_ == Drag::Link) {
    if (event->button() == Qt::RightButton) end_link_drag(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const Drag drag = std::exchange(drag_, Drag::None);
  auto_scroll_timer_.stop();
  // Set before the distance or the area is worked out, so that the place of the release counts and
  // not that of the last move.
  pointer_ = at;
  if (drag == Drag::PictureMove) {
    history_.begin(model_);
    edited(model_.move_picture(host_.document(), drag_picture_, picture_move_distance()), UndoKind::Picture);
    update_cursor(at);
    return;
  }
  if (drag == Drag::PictureArea) {
    picture_area_ = picture_area_now();
    viewport()->update();
    return;
  }
  if (drag != Drag::None) return;
  if (!click_.active) return;
  // The click is copied and cleared before it is acted on, because following a link or switching
  // the mode can change what the pane shows.
  const PendingClick click = click_;
  click_ = {};
  if (click.kind != PaneZone::Text) {
    const bool still = pane_zone(at.x(), at.y()) == click.kind && viewport()->rect().contains(at);
    if (still && click.kind == PaneZone::Path) frame_.toggle_path_list();
    if (still && click.kind == PaneZone::Editing) frame_.toggle_editing_mode();
    update_cursor(at);
    return;
  }
  viewport()->update(QRect(click.word.left, click.word.top, click.word.width(), click.word.height()));
  // The release decides: too far from the word, and the click is dropped. Otherwise the request is
  // made from the point of the press, so a slight slip of the hand does not pick the neighbouring
  // word.
  if (!word_click_counts(click.word, at.x(), at.y())) return;
  follow(click_request(click.point));
}

void QuillmarchClass::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click sets no pending click: its first click has done its work. In editing mode
  // it selects the word, or left of the text the paragraph.
  if (!editing_ || event->button() != Qt::LeftButton || event->modifiers().testFlag(Qt::ControlModifier)) return;
  const QPoint at = event->position().toPoint();
  if (pane_zone(at.x(), at.y()) != PaneZone::Text) return;
  if (picture_at_point(layout_, model_.pictures(), first_visible_, at.x(), at.y()) >= 0) return;
  // With no drag set, moves made before the button comes up leave the word or paragraph selected.
  drag_ = Drag::None;
  const TextHit hit = point_to_position(layout_, model_.text(), model_.pictures(), first_visible_, true, at.x(), at.y());
  if (at.x() < layout_.area().rect.left) {
    const TextSpan paragraph = paragraph_at(model_.text(), hit.position);
    set_selection(paragraph.start, paragraph.end);
  } else {
    set_selection(hit.word_start, hit.word_end);
  }
}

// Starts the line that the user pulls from the selection or the picture area to a link's
// destination. It is placed in screen coordinates because the pointer may leave this pane.
void QuillmarchClass::start_link_drag(const QPoint& at) {
  QPoint from;
  if (!picture_area_.isEmpty()) {
    from = picture_area_.center();
  } else {
    const TextPoint start = position_to_point(layout_, first_visible_, model_.selection_start(), CharacterSide::Before);
    const TextPoint end = position_to_point(layout_, first_visible_, model_.selection_end(), CharacterSide::Before);
    const int32_t top = layout_.area().rect.top;
    // The middle of the selection on one line. With ends at x 100 and 200, bottoms of 48, heights
    // of 16 and the area at 40, it is (150, 80). For ends on different lines this point could miss
    // the selected text, so the pointer's place is taken instead.
    from = QPoint((start.x + end.x) / 2, top + (start.bottom - start.height / 2 + end.bottom - end.height / 2) / 2);
    if (start.bottom != end.bottom) from = at;
  }
  link_line_ = new ScreenLine(viewport()->mapToGlobal(from), this);
  static_cast<ScreenLine*>(link_line_)->follow(viewport()->mapToGlobal(at));
  drag_ = Drag::Link;
  // The grab brings moves and the release to the viewport even when the pointer is over another
  // window. end_link_drag must release it.
  viewport()->grabMouse();
}

void QuillmarchClass::end_link_drag(const QPoint& global) {
  drag_ = Drag::None;
  viewport()->releaseMouse();
  if (link_line_ != nullptr) {
    link_line_->close();
    link_line_->deleteLater();
    link_line_ = nullptr;
  }
  TextWindowHost::DraggedLink link;
  link.source = shown_index();
  if (!host_.document().spaces.valid(link.source)) return;
  if (!picture_area_.isEmpty() && model_.selected_picture() >= 0) {
    const PictureEntry& picture = model_.pictures()[static_cast<std::size_t>(model_.selected_picture())];
    // The area is stored relative to the picture's top left corner, so that it holds wherever the
    // picture is shown. A picture at (100, 60) with an area at (120, 70), 30 wide and 20 high,
    // gives 20, 10, 50, 30.
    const QRect area = picture_area_.translated(-picture_box_.topLeft());
    link.start = picture.anchor;
    link.end = picture.anchor;
    // Right and bottom are the left and top plus the size, since QRect's own right() and bottom()
    // are one less.
    link.hot = HotRect{static_cast<int16_t>(area.left()), static_cast<int16_t>(area.top()),
                       static_cast<int16_t>(area.left() + area.width()), static_cast<int16_t>(area.top() + area.height())};
  } else {
    link.start = static_cast<int16_t>(model_.selection_start());
    link.end = static_cast<int16_t>(model_.selection_end());
  }
  // The text goes to the store first: the link is made against the stored text.
  frame_.commit_text();
  host_.drop_dragged_link(this, link, global);
}

void QuillmarchClass::wheelEvent(QWheelEvent* event) {
  // wheel_remainder_ is kept from one event to the next. A positive result scrolls towards the
  // top, hence the subtraction.
  const int lines = wheel_lines(event->angleDelta().y(), wheel_remainder_);
  if (lines != 0) scroll_to_line(first_visible_ - lines);
  event->accept();
}

// Handles a key in editing mode and returns true when it was used up, including keys with nothing
// to do, such as Down on the last line. On false, keyPressEvent hands the key to the base class.
bool QuillmarchClass::editing_key(QKeyEvent& event) {
  Document& document = host_.document();
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const bool control = modifiers.testFlag(Qt::ControlModifier);
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  const int maximum = verticalScrollBar()->maximum();
  const std::span<const uint8_t> text = model_.text();
  const int32_t length = model_.length();
  const int32_t start = model_.selection_start();
  const int32_t end = model_.selection_end();
  // Shift moves the selection's moving end; without it the caret moves and the selection goes.
  auto move_to = [&](int32_t to) {
    if (shift) {
      // The anchor is trusted only while it is one end of the present selection; otherwise the
      // selection grows from its start.
      set_selection(anchor_ == start || anchor_ == end ? anchor_ : start, to);
    } else {
      set_selection(to, to);
    }
  };
  const int32_t moving = shift ? moving_end() : -1;
  switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
      history_.begin(model_);
      EditResult result;
      if (end > start) {
        result = model_.remove(document, start, end);
      } else if (event.key() == Qt::Key_Backspace) {
        // At the start of the text there is nothing to remove: result stays empty, and edited
        // drops the step instead of recording it.
        if (start > 0) result = model_.remove(document, start - 1, start);
      } else if (start < length) {
        result = model_.remove(document, start, start + 1);
      }
      edited(result, UndoKind::Delete);
      return true;
    }
    case Qt::Key_Left: {
      const int32_t from = shift ? moving : start;
      move_to(control ? word_left(text, from) : std::max(0, from - 1));
      return true;
    }
    case Qt::Key_Right: {
      // Right with a selection puts the caret at its end: from 10 to 20 it goes to 20, not 21.
      // Left, by contrast, steps on from the start and goes to 9.
      if (!shift && end > start && !control) {
        move_to(end);
        return true;
      }
      const int32_t from = shift ? moving : end;
      if (from >= length) {
        if (!shift) move_to(length);
        return true;
      }
      move_to(control ? word_right(text, from) : std::min(length, from + 1));
      return true;
    }
    case Qt::Key_Up: move_to(line_up(layout_, shift ? moving : start)); return true;
    case Qt::Key_Down:
      if (const std::optional<int32_t> below = line_down(layout_, shift ? moving : end)) move_to(*below);
      return true;
    // Home goes to the start of the whole text, while End goes to the end of the line.
    case Qt::Key_Home: move_to(0); return true;
    case Qt::Key_End: move_to(line_end_position(layout_, shift ? moving : end)); return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
      // Paging moves the view alone; the caret and the selection stay where they are.
      scroll_to_line(page_key_target(layout_, first_visible_, event.key() == Qt::Key_PageDown, lines_per_page_, maximum));
      return true;
    case Qt::Key_Escape: return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (control) {
        toggle_face(kFaceItalic);
      } else {
        type_text("     ");
      }
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: type_text("\r"); return true;
    case Qt::Key_Space:
      if (control) return false;
      if (shift) {
        // A blank that does not lengthen a link ending at the caret.
        history_.begin(model_);
        const uint8_t blank = ' ';
        edited(model_.replace_selection(document, std::span(&blank, 1), false), UndoKind::Typing);
      } else {
        type_text(" ");
      }
      return true;
    default: break;
  }
  if (control) {
    switch (event.key()) {
      case Qt::Key_B: toggle_face(kFaceBold); return true;
      case Qt::Key_U: toggle_face(kFaceUnderline); return true;
      case Qt::Key_I: toggle_face(kFaceItalic); return true;
      case Qt::Key_Z:
        edit_command(shift ? commands::kRedo : commands::kUndo);
        return true;
      case Qt::Key_Y: edit_command(commands::kRedo); return true;
      default: return false;
    }
  }
  if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString typed = event.text();
  // Keys without text and control characters are not typed; returning false leaves them to the
  // base class.
  if (typed.isEmpty() || typed.front().unicode() < 32) return false;
  const std::optional<std::string> display = typed_display_text(typed.toUtf8().toStdString());
  if (!display) {
    // The display set cannot hold it: refused, never replaced.
    document.services().beep();
    return true;
  }
  type_text(*display);
  return true;
}

void QuillmarchClass::keyPressEvent(QKeyEvent* event) {
  const DocumentOptions& options = host_.document().options;
  const bool control = event->modifiers().testFlag(Qt::ControlModifier);
  const int maximum = verticalScrollBar()->maximum();
  namespace c = commands;
  // Holding Ctrl shows the boxes around links in both modes. Repeats of the held key change
  // nothing, and the boxes go on release or when the focus is lost.
  if (event->key() == Qt::Key_Control) {
    if (!link_boxes_) {
      link_boxes_ = true;
      viewport()->update();
    }
    return;
  }
  if (editing_) {
    if (editing_key(*event)) return;
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Space:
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
      // The arrow keys are used up even when the compass is off, so they do not reach the typing
      // field or the base class.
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
  // Asked before the typing field gets the key, since a letter that starts editing must not also
  // be typed there.
  if (ask_to_edit(*event)) return;
  // Other keys go on to the typing field as they are, so that a reader can type a response
  // without clicking into it.
  QLineEdit* field = frame_.strip()->typing_field();
  if (options.typing && field != nullptr && !field->isHidden()) {
    // The field gets its own event directly and the focus stays with the pane. sendEvent finishes
    // before it returns, so an event on the stack is enough.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat());
    QApplication::sendEvent(field, &copy);
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// Offers editing when the reader types a letter in reading mode. It returns true when the key is
// used up, which includes the answer no. A combination with Ctrl, Alt or Meta, a text of other
// than one character, or the root space does not ask.
bool QuillmarchClass::ask_to_edit(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.size() != 1 || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    return false;
  }
  Document& document = host_.document();
  if (!letter_asks_to_edit(text.front().unicode(), editing_, document.options.typing)) return false;
  const int16_t index = shown_index();
  if (!document.spaces.valid(index) || document.spaces.is_root(index)) return false;
  if (!document.services().ask_yes_no(kEditQuestion)) return true;
  // Yes: editing begins with the letter itself.
  frame_.set_editing_mode(true);
  // The mode is checked again because the switch goes through the frame; the letter is typed only
  // if editing has really begun.
  if (editing_) {
    if (const std::optional<std::string> letter = typed_display_text(text.toUtf8().toStdString())) type_text(*letter);
  }
  return true;
}

void QuillmarchClass::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control && link_boxes_) {
    link_boxes_ = false;
    viewport()->update();
    return;
  }
  // The field was sent the press of such keys, so it is sent their release too.
  QLineEdit* field = frame_.strip()->typing_field();
  if (!editing_ && host_.document().options.typing && field != nullptr && !field->isHidden()) {
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat());
    QApplication::sendEvent(field, &copy);
    return;
  }
  QAbstractScrollArea::keyReleaseEvent(event);
}

void QuillmarchClass::inputMethodEvent(QInputMethodEvent* event) {
  // Dead keys and composed characters arrive whole as the commit string.
  if (!editing_ || event->commitString().isEmpty()) {
    event->accept();
    return;
  }
  const std::optional<std::string> display = typed_display_text(event->commitString().toUtf8().toStdString());
  if (!display) {
    host_.document().services().beep();
  } else {
    type_text(*display);
  }
  event->accept();
}

QVariant QuillmarchClass::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled: return editing_;
    case Qt::ImCursorRectangle: {
      const std::optional<PaneRect> caret =
          caret_rect(layout_, first_visible_, model_.selection_start(), model_.selection_start(), true, 1);
      if (!caret) return QRect();
      // The caret is in viewport coordinates, while Qt expects the answer in those of the widget,
      // hence the shift by the viewport's position.
      return QRect(caret->left, caret->top, caret->width(), caret->height()).translated(viewport()->pos());
    }
    case Qt::ImCursorPosition: return model_.selection_start();
    case Qt::ImAnchorPosition: return anchor_;
    default: return QAbstractScrollArea::inputMethodQuery(query);
  }
}

void QuillmarchClass::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (editing_) viewport()->update();
}

void QuillmarchClass::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // Once the focus is gone, the release of Ctrl goes to another widget and keyReleaseEvent would
  // not hear of it, so the boxes are taken off here.
  if (link_boxes_) link_boxes_ = false;
  viewport()->update();
}

}  // namespace qm

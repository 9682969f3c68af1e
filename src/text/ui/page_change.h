// Playing a page change on a text pane: an overlay over the pane shows the page it showed,
// then each step of the effect (text/page_effects.h), driven by the shared animator so that
// the GUI thread never waits. A key, a click or the wheel during the effect ends it at its
// last frame (the input is used up by that); so does resizing the pane.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "text/page_effects.h"
#include "widgets/animator.h"

namespace qm {

// Plays the effect (0..9) from `before` to `after`, both pictures of the whole pane; the
// overlay covers the pane at after's size. `done` is called once when the effect is over
// (run out or ended early), while the overlay still shows `after`; the overlay goes right
// after. Effect "none", an unknown effect, a hidden pane or a null `after` call `done` at once
// and show nothing. A page change started while one runs ends that one first. When the pane
// goes away during the effect, the effect ends and `done` is not called.
void play_page_change(Animator& animator, QWidget* pane, QImage before, QImage after, int effect,
                      std::function<void()> done);

}  // namespace qm

// The click-activation rule of the workspace frames.
#pragma once

namespace qm {

// The click-activation rule shared by the text window frame and the four view frames: one
// application-wide word holds the frame last seen. A click inside the client area of a frame
// that is not that word only brings the frame forward; the click itself is discarded.
class ClickActivation {
 public:
  void cursor_set(const void* frame) { last_seen_ = frame; }
  // A frame was activated; `losing` is the frame that lost the activation (none: itself).
  void activated(const void* frame, const void* losing) { last_seen_ = losing ? losing : frame; }
  void deactivated() { last_seen_ = nullptr; }
  // True when a click should activate the frame and be discarded.
  bool discard_click(const void* frame, bool inside_client) const {
    return inside_client && frame != last_seen_;
  }

 private:
  const void* last_seen_ = nullptr;
};

}  // namespace qm

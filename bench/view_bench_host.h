// The view host of the view benches: a bare workspace that answers every question of a view
// with "nothing", no animation and no dialogs.
#pragma once

#include "navigation/reading.h"
#include "store/document.h"
#include "views/ui/map_view.h"

#include <QMdiArea>
#include <algorithm>
#include <vector>

namespace qm {

class BenchHost : public ViewHost {
 public:
  BenchHost(Document& document, Reading& reading, QMdiArea& area) : document_(document), reading_(reading), area_(area) {}
  Document& document() override { return document_; }
  Reading& reading() override { return reading_; }
  QMdiArea* workspace() override { return &area_; }
  int16_t current_space() override { return -1; }
  bool create_tool_current() override { return false; }
  bool use_animation() override { return false; }
  void open_text_window(int16_t) override {}
  void open_view(int, int16_t) override {}
  void show_status(const QString&) override {}
  void release_link_tool() override {}
  void show_colour(std::optional<int>) override {}
  bool tunnel_contains(const QPoint&) override { return false; }
  QMdiSubWindow* add_window(QWidget* frame) override { return area_.addSubWindow(frame); }
  void space_retitled(int16_t) override {}
  void delete_current_space() override {}

 private:
  Document& document_;
  Reading& reading_;
  QMdiArea& area_;
};

// The median of the frame times in milliseconds (0 without any).
inline double median_ms(std::vector<double>& frames) {
  if (frames.empty()) return 0;
  std::nth_element(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2), frames.end());
  return frames[frames.size() / 2];
}

}  // namespace qm

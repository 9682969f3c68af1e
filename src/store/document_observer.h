// Change notification: the one path by which the store tells the desktop what changed, so
// that views repaint and windows retitle. The engine's tests use a recording observer.
#pragma once

#include <cstdint>
#include <vector>

namespace qm {

class DocumentObserver {
 public:
  virtual ~DocumentObserver() = default;
  virtual void space_added(int16_t /*index*/) {}
  virtual void space_removed(int16_t /*index*/) {}
  virtual void space_renamed(int16_t /*index*/) {}
  virtual void space_moved(int16_t /*index*/) {}
  virtual void space_recoloured(int16_t /*index*/) {}
  virtual void links_changed() {}
  virtual void keywords_changed() {}
  virtual void changed_flag_flipped(bool /*changed*/) {}
};

// The document changed flag and the observers told of every change. Each table of a
// document holds a reference to its document's notifier.
class ChangeNotifier {
 public:
  bool changed() const { return changed_; }
  // Set by every change of a record, node, link or keyword.
  void mark_changed() {
    if (!changed_) {
      changed_ = true;
      for (auto* o : observers_) o->changed_flag_flipped(true);
    }
  }
  // Cleared by saving and by a fresh load.
  void clear_changed() {
    if (changed_) {
      changed_ = false;
      for (auto* o : observers_) o->changed_flag_flipped(false);
    }
  }

  void add_observer(DocumentObserver* observer) { observers_.push_back(observer); }
  void remove_observer(DocumentObserver* observer) { std::erase(observers_, observer); }

  template <typename Event>
  void notify(Event&& event) {
    for (auto* o : observers_) event(*o);
  }

 private:
  bool changed_ = false;
  std::vector<DocumentObserver*> observers_;
};

}  // namespace qm

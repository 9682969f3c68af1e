// What every table of one open document shares: the platform seam for its alerts, the
// document changed flag with its observers, and the growth gate through which the tables
// grow, so that a failed allocation is a reported, recoverable result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/services.h"
#include "store/document_observer.h"

namespace qm {

// The format's limit on writing spaces, links and keywords: their counts are 16-bit.
inline constexpr int kMaxRecords = 32767;

// Every table growth asks the gate first. In a running program the gate always allows and a
// growth fails only when the allocation itself throws; tests make chosen growths fail.
class GrowthGate {
 public:
  // Makes the n-th growth from now (1 = the next one) fail; 0 turns failing off.
  void fail_growth(int nth) { fail_at_ = nth; }
  // Makes every growth from now fail until fail_growth(0).
  void fail_every_growth(bool on) { fail_all_ = on; }

  bool allow() {
    if (fail_all_) return false;
    if (fail_at_ > 0 && --fail_at_ == 0) return false;
    return true;
  }

 private:
  int fail_at_ = 0;
  bool fail_all_ = false;
};

struct StoreContext {
  explicit StoreContext(Services& services) : services(services) {}
  Services& services;
  ChangeNotifier notifier;
  GrowthGate gate;
};

// Resizes a table through the gate; false, with the table unchanged, when it cannot grow.
template <typename T, typename Allocator>
bool grow_table(GrowthGate& gate, std::vector<T, Allocator>& table, std::size_t new_size) {
  if (new_size > table.size() && !gate.allow()) return false;
  try {
    table.resize(new_size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace qm

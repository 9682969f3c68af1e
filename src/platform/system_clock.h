// The machine's clock and file times as the seam gives them: timestamps count local seconds
// from 1904-01-01. Shared by every implementation of the seam that runs on a real machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/services.h"

namespace qm {

uint32_t system_now();
LocalTime system_local_time(uint32_t timestamp);
uint64_t system_tick_count();
std::optional<uint32_t> system_file_modified_time(const std::string& path);

}  // namespace qm

#include "text/page_sound_name.h"

#include <algorithm>

#include "store/character_sets.h"
#include "store/document.h"

namespace qm {

namespace {

// Whether the relative path stays inside the folder it is taken from.
bool stays_inside(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") return false;
    start = end + 1;
  }
  // A drive letter ("C:") names another disk.
  return path.find(':') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> page_sound_name(const Document& document, int16_t space) {
  if (!document.spaces.valid(space)) return std::string(kDefaultPageSound);
  const std::optional<std::string> sound = document.keywords.sound_of(document.spaces.record_at(space).identity());
  if (!sound) return std::string(kDefaultPageSound);
  std::string name = stored_to_utf8(*sound);
  std::replace(name.begin(), name.end(), '\\', '/');
  // "P:.wav" and the like name no file.
  const std::size_t last = name.rfind('/');
  const std::string_view file = std::string_view(name).substr(last == std::string::npos ? 0 : last + 1);
  if (file.empty() || file == ".wav" || !stays_inside(name)) return std::nullopt;
  return name;
}

}  // namespace qm

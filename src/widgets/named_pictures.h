// Named pictures and cursors of the program ("Butmap", "Arrow2", "UpCursor", ...): SVG pictures
// compiled into the program as resources, drawn at their nominal sizes.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The resource path of a named picture or cursor ("Butmap", "Arrow2", "QuillmarchIcon"), an
// SVG drawn to its nominal size.
QString picture_file(std::string_view name);

// The icon of a named picture set ("norm1:norm2:norm3:norm2"): first normal, second pressed
// and checked, third disabled.
QIcon picture_icon(const std::vector<std::string>& pictures);

// A named cursor ("UpCursor", "CreateToolCursor", "HandCursor", ...) drawn from its picture,
// with its hot spot; the arrow for a name we do not have.
QCursor named_cursor(std::string_view name);

}  // namespace qm

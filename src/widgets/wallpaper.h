// The wallpaper: the picture the document options name, tiled behind the structure views
// and the text windows, lined up with the scroll position so that it scrolls with the pane.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

namespace qm {

class Document;

// The wallpaper named by the document options, decoded once per file (again when the file
// changes); null when none is named or the picture cannot be read.
QImage wallpaper_image(const Document& document);
// Covers the area with copies of the tile at its own size, the first at
// x = -(offset.x modulo width), y = -(offset.y modulo height); nothing for a null tile.
void tile_wallpaper(QPainter& painter, const QRect& area, const QImage& tile, QPoint offset = {});

}  // namespace qm

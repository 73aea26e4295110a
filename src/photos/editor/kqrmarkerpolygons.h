#pragma once

#include <QPolygonF>

// The point lists of the filled markers, in marker units (x right, y down), each in its
// own box starting at (0, 0). Needs only QtGui, so the icon painter can draw from it too.
namespace KQRMarkerPolygons
{
// Types 1 to 4, 9 to 22, 27 to 30 and 34; an empty list for every other type.
QPolygonF points(int type);
} // namespace KQRMarkerPolygons

#pragma once

#include <QList>
#include <QMap>

// One photo of a report as the printouts need it: its row in entry_photo, its kind
// (1 progress, 2 deficiency, 3 obstruction, 4 construction measure, 5 building material)
// and the pixel size of its stored picture.
class CPhoto
{
public:
    CPhoto() = default;
    CPhoto(int id_, int type_, int width_, int height_) : id(id_), type(type_), width(width_), height(height_)
    {
    }

    // A square photo counts as a landscape.
    bool isPortrait() const { return width < height; }

    int id = 0;
    int type = 0;
    int width = 0;
    int height = 0;
};

// Groups of photos; ascending key order is the printing order.
using CPhotoMap = QMap<int, QList<CPhoto>>;

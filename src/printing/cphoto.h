#pragma once

#include <QList>
#include <QMap>

// A photo of the annex: its entry_photo id, its kind (1..5) and the stored picture's size.
class CPhoto
{
public:
    int id = 0;
    int type = 0;
    int width = 0;
    int height = 0;

    bool isPortrait() const { return width < height; }
};

using CPhotoMap = QMap<int, QList<CPhoto>>;

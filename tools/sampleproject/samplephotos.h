#pragma once

#include <QImage>
#include <QString>

// Pictures for the sample project, drawn here: a building site at a given stage, and a
// close-up of a deficiency.
class SamplePhotos
{
public:
    // stage 0..1: from the excavation to the finished shell.
    static QImage buildingSite(double stage, int variant, const QString &caption);
    static QImage deficiency(int variant, const QString &caption);
    // JPEG bytes and the thumbnail (at most 240 x 240) of a picture.
    static QByteArray jpeg(const QImage &image, int quality = 85);
    static QImage thumbnail(const QImage &image);
};

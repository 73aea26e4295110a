#pragma once

#include <QDateTime>
#include <QString>

// What the program takes from a picture file's Exif data: its orientation and the moment it
// was taken. File names of any script work: the reader gets the name in the file system's
// own encoding, not Latin-1.
class KQRImageExif
{
public:
    // The orientation as the Exif reader writes it ("right - top", ...); empty when the file
    // has no Exif data or no orientation entry.
    static QString orientationText(const QString &path);
    // The orientation 1-8 the picture asks to be shown in: a TIFF's own orientation tag, for
    // every other file its Exif orientation; 1 when it names none.
    static int orientation(const QString &path);
    // DateTimeOriginal ("yyyy:MM:dd hh:mm:ss"); invalid when missing or of another form.
    static QDateTime dateTimeOriginal(const QString &path);
};

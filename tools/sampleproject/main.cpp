// Builds the sample project document for the program's "Musterprojekt öffnen".
#include "sampledata.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Wrong usage exits with 2, and a failed write exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: werkolog_sampleproject <file.wl2>\n");
        return 2;
    }
    // Command-line arguments arrive in the local 8-bit encoding.
    const QString path = QString::fromLocal8Bit(argv[1]);
    QString error;
    if (!SampleData::write(path, &error)) {
        std::fprintf(stderr, "sample project not written: %s\n", qPrintable(error));
        // Deletes the partly written file so that a failed run leaves no incomplete document.
        QFile::remove(path);
        return 1;
    }
    return 0;
}

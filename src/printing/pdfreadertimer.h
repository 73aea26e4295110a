#pragma once

#include <QObject>
#include <QString>

// Opens a PDF a moment after it was written, then deletes itself.
class PDFReaderTimer : public QObject
{
    Q_OBJECT
public:
    explicit PDFReaderTimer(const QString &path) : path(path) {}
    // Fires sl_openPDF once after msec milliseconds.
    void start(int msec = 100);

    QString path;

public slots:
    void sl_openPDF();
};

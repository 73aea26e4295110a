#pragma once

#include <QString>
#include <QUrl>

// Opens files and URLs in the desktop's programs. Never builds a shell command.
class Opener
{
public:
    virtual ~Opener() = default;
    virtual bool openUrl(const QUrl &url) = 0;

    static bool open(const QUrl &url) { return instance()->openUrl(url); }
    static bool openLocalFile(const QString &path) { return open(QUrl::fromLocalFile(path)); }

    static Opener *instance();
    static void setInstance(Opener *o); // not owned; nullptr restores the desktop opener
};

// For tests: records what would have been opened.
class RecordingOpener : public Opener
{
public:
    RecordingOpener() { Opener::setInstance(this); }
    ~RecordingOpener() override;
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

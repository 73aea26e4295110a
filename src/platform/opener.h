#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

// Opens files and URLs in the desktop's programs. Never builds a shell command.
class Opener
{
public:
    virtual ~Opener() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    // As openUrl, but also learns of a program that starts and then gives up (a desktop
    // without a browser): failed runs once, later, while context exists. Here only the
    // immediate answer counts.
    virtual void openUrlReported(const QUrl &url, QObject *context, const std::function<void()> &failed);

    static bool open(const QUrl &url) { return instance()->openUrl(url); }
    static void open(const QUrl &url, QObject *context, const std::function<void()> &failed)
    {
        instance()->openUrlReported(url, context, failed);
    }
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

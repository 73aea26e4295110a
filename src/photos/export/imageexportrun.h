#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class KQRDocument;
#include <QProgressDialog>
class QWidget;

// One photo to write: its id and kind name the file, the image id gives the picture.
struct ImageExportItem {
    int photoId = 0;
    QString reportNumber;
    int kind = 0;
    int imageId = 0;
};

// The export loop both export commands use: names, replace-or-keep, progress with cancel,
// an error per failed photo, and the closing count.
class ImageExportRun : public QObject
{
    Q_OBJECT

public:
    // Answers the replace-or-keep question for a file name: true replaces; *forAll answers the rest.
    using Asker = std::function<bool(const QString &name, bool *forAll)>;

    ImageExportRun(KQRDocument *document, QWidget *parent);
    ~ImageExportRun() override;

    void setAsker(Asker asker) { m_asker = std::move(asker); }

    // Writes the items in their order into folder; returns the number of files written.
    int run(const QList<ImageExportItem> &items, const QString &folder, int format);

    int exportedCount() const { return m_exported; }
    bool wasCancelled() const { return m_cancelled; }
    QProgressDialog *progressDialog() const { return m_progress; }

    // The closing message of a run; rowsSeen false means the selection held no photos.
    static void showClosingMessage(QWidget *parent, bool rowsSeen, int exported);

signals:
    // After each attempted photo (written or failed), before cancel is looked at.
    void stepped(int step);

private:
    bool ask(const QString &name, bool *forAll);

    KQRDocument *m_document;
    QWidget *m_parent;
    Asker m_asker;
    QPointer<QProgressDialog> m_progress;
    int m_exported = 0;
    bool m_cancelled = false;
};

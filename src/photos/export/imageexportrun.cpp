#include "photos/export/imageexportrun.h"

#include "document/kqrdocument.h"
#include "photos/export/imageexportnames.h"
#include "photos/export/kqrfileexistsdialog.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>

ImageExportRun::ImageExportRun(KQRDocument *document, QWidget *parent)
    : QObject(nullptr), m_document(document), m_parent(parent)
{
}

ImageExportRun::~ImageExportRun()
{
    delete m_progress;
}

bool ImageExportRun::ask(const QString &name, bool *forAll)
{
    const QString text =
        tr("Es existiert bereits eine Datei\n%1\nim Zielordner.\nMöchten Sie die Datei ersetzen?").arg(name);
    if (m_asker)
        return m_asker(name, forAll);
    QWidget *parent = (m_progress && m_progress->isVisible()) ? static_cast<QWidget *>(m_progress) : m_parent;
    KQRFileExistsDialog dialog(parent, tr("Bilder Export"), text);
    const bool replace = dialog.exec() == QDialog::Accepted;
    *forAll = dialog.forAllStatus();
    return replace;
}

int ImageExportRun::run(const QList<ImageExportItem> &items, const QString &folder, int format)
{
    m_exported = 0;
    m_cancelled = false;
    const QString extension = ImageExportNames::extensionOfFormat(format);
    const QString documentPath = m_document ? m_document->getFilepath() : QString();

    delete m_progress;
    m_progress = new QProgressDialog(tr("Bilder werden exportiert..."), tr("Abbrechen"), 0, items.size(),
                                     m_parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    m_progress->setWindowTitle(tr("Bilder Export"));
    // Pending events run between photos; the window must not start a second export meanwhile.
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setValue(0);

    bool replaceAll = false;
    bool keepAll = false;
    int step = 0;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (const ImageExportItem &item : items) {
        const QString name = ImageExportNames::createFilename4ImageExport(documentPath, item.reportNumber,
                                                                          item.photoId, item.kind);
        const QString path = ImageExportNames::pathInFolder(folder, name, extension);
        if (!path.isEmpty() && !replaceAll && QFileInfo::exists(path)) {
            if (keepAll)
                continue;
            bool forAll = false;
            if (!ask(name, &forAll)) {
                keepAll = forAll;
                continue;
            }
            replaceAll = forAll;
        }
        if (path.isEmpty() || !m_document || m_document->exportImage(item.imageId, path) != 0) {
            Prompter::critical(m_parent, tr("Bilder Export"),
                               tr("Fehler beim Export der Datei\n%1").arg(path.isEmpty() ? name : path));
        } else {
            ++m_exported;
        }
        ++step;
        emit stepped(step);
        // A photo written as stored takes a millisecond or two: the progress and the pending
        // events (a cancel among them) are looked at after the first photo and then a few
        // dozen times a second, not after each one.
        if (step == 1 || sinceEvents.elapsed() >= 30) {
            m_progress->setValue(step);
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        if (m_progress->wasCanceled()) {
            m_cancelled = true;
            break;
        }
    }
    m_progress->setValue(items.size());
    return m_exported;
}

void ImageExportRun::showClosingMessage(QWidget *parent, bool rowsSeen, int exported)
{
    QString text;
    if (!rowsSeen)
        text = tr("Die Auswahl enthielt keine Bilder.");
    else if (exported < 1)
        text = tr("Es wurden keine Bilder exportiert.");
    else
        text = tr("%1 Bilder wurden exportiert.").arg(exported);
    Prompter::information(parent, tr("Bilder Export"), text);
}

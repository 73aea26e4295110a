#include "app/kqrmainwindow.h"

#include "sync/kqrdropboxsync.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>

namespace
{
const char *const openIcon = ":/KQRMainWindow/Resources/icon-datei-oeffnen.png";

// A file name as a menu entry: "&" in it is shown, not taken as a shortcut marker.
QString menuText(const QString &path)
{
    return QFileInfo(path).fileName().replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

void KQRMainWindow::addRecentFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Already the newest and listed once (every save of the same document): nothing to write.
    if (recentFileList.value(0) == absolute && recentFileList.count(absolute) == 1)
        return;
    recentFileList.removeAll(absolute);
    recentFileList.prepend(absolute);
    QSettings().setValue(recentFileListSettingsKey, recentFileList);
    updateGuiRecentFileList();
}

void KQRMainWindow::updateGuiRecentFileList()
{
    ui.menuFileRecent->clear();
    for (const QString &path : qAsConst(recentFileList)) {
        QAction *a = ui.menuFileRecent->addAction(QIcon(QString::fromLatin1(openIcon)), menuText(path));
        a->setData(path);
        connect(a, &QAction::triggered, this, &KQRMainWindow::slot_actionRecentFile_triggered);
    }
}

void KQRMainWindow::updateGuiSyncFileList()
{
    ui.menuSyncFiles->clear();
    const QList<QString> paths = m_dropboxSync->list().getSyncFilePathList();
    ui.menuSyncFiles->menuAction()->setVisible(!paths.isEmpty());
    for (const QString &path : paths) {
        QAction *a = ui.menuSyncFiles->addAction(QIcon(QString::fromLatin1(openIcon)), menuText(path));
        a->setData(path);
        connect(a, SIGNAL(triggered(bool)), this, SLOT(slot_actionSyncFile_triggered()));
    }
}

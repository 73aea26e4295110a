#include "app/kqrmainwindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>

namespace
{
const char *const openIcon = ":/KQRMainWindow/Resources/icon-datei-oeffnen.png";
}

void KQRMainWindow::addRecentFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recentFileList.removeAll(absolute);
    recentFileList.prepend(absolute);
    QSettings().setValue(recentFileListSettingsKey, recentFileList);
    updateGuiRecentFileList();
}

void KQRMainWindow::updateGuiRecentFileList()
{
    ui.menuFileRecent->clear();
    for (const QString &path : qAsConst(recentFileList)) {
        QAction *a =
            ui.menuFileRecent->addAction(QIcon(QString::fromLatin1(openIcon)), QFileInfo(path).fileName());
        a->setData(path);
        connect(a, &QAction::triggered, this, &KQRMainWindow::slot_actionRecentFile_triggered);
    }
}

void KQRMainWindow::readSyncFileList()
{
    syncFileList.clear();
    QSettings settings;
    settings.beginGroup(syncFileListSettingsKey);
    const int n = settings.beginReadArray(QStringLiteral("syncFiles"));
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        QVariantMap times;
        times.insert(QStringLiteral("localSyncTime"), settings.value(QStringLiteral("localSyncTime")));
        times.insert(QStringLiteral("dropboxSyncTime"), settings.value(QStringLiteral("dropboxSyncTime")));
        syncFileList.append(
            qMakePair(settings.value(QStringLiteral("filePath")).toString(), QVariant(times)));
    }
    settings.endArray();
}

void KQRMainWindow::updateGuiSyncFileList()
{
    ui.menuSyncFiles->clear();
    ui.menuSyncFiles->menuAction()->setVisible(!syncFileList.isEmpty());
    // The entries open through the synchronisation commands, which this build lacks.
    const bool available = metaObject()->indexOfSlot("slot_actionSyncFile_triggered()") >= 0;
    for (const auto &entry : qAsConst(syncFileList)) {
        QAction *a = ui.menuSyncFiles->addAction(QIcon(QString::fromLatin1(openIcon)),
                                                 QFileInfo(entry.first).fileName());
        a->setData(entry.first);
        a->setEnabled(available);
        if (available)
            connect(a, SIGNAL(triggered(bool)), this, SLOT(slot_actionSyncFile_triggered()));
    }
}

bool KQRMainWindow::isInSyncFilelist(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const auto &entry : qAsConst(syncFileList))
        if (entry.first == absolute)
            return true;
    return false;
}

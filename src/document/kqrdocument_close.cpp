// Closing the open document.
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/lifecycle/wholenesscheck.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFile>

bool KQRDocument::closeDocument()
{
    if (!state_valid)
        return false;
    stopIndexes();
    forgetWholeness();
    // A few milliseconds at most: only small files' digests are read after a save.
    work_behind_save.wait();
    emit documentClosed(this);
    state_valid = false;

    for (const QString &path : qAsConst(image_temp_paths))
        QFile::remove(path);
    image_temp_paths.clear();
    for (const QString &path : qAsConst(thumbnail_temp_paths))
        QFile::remove(path);
    thumbnail_temp_paths.clear();
    // Only our own folder, and only when it is empty: never its parents.
    if (!temp_directory.isEmpty())
        QDir().rmdir(temp_directory);
    temp_directory.clear();
    upload_images.clear();
    upload_thumbnails.clear();

    detachConnection();
    dropWorkingCopyFill();

    // The lock goes last, so nobody else takes the working copy before it is gone.
    const bool removed = !QFile::exists(filepath_working_copy) || QFile::remove(filepath_working_copy);
    working_copy_lock.unlock();
    real_name_lock.unlock();
    if (removed)
        return true;
    Prompter::warning(
        DocumentHost::instance()->messageParent(), tr("Dateifehler"),
        tr("Löschen der Datei\n%1\n fehlgeschlagen.").arg(QDir::toNativeSeparators(filepath_working_copy)));
    return false;
}

/*
 * Runs the Prompter's file dialogs so that each one starts in a folder remembered per dialog kind
 * in QSettings under the "fileDialogPaths" group, and remembers the folder of the chosen path
 * afterwards. A kind that has not remembered a folder yet starts from fallbackPath: the
 * "currentDirectory" setting, then the documents folder, then the home folder. The kindless
 * getDirectory and setDirectory pair keeps an in-memory directory and writes it to
 * "currentDirectory". Every dialog method follows the same order: build the start path, run the
 * dialog, then remember the result.
 */
#include "platform/kqrfiledialoghelper.h"

#include "platform/prompter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

const QString KQRFileDialogHelper::groupSettingsKey = QStringLiteral("fileDialogPaths");
const QString KQRFileDialogHelper::currentDirectorySettingsKey = QStringLiteral("currentDirectory");
// This stays null until the kindless setDirectory stores a path; getDirectory tests isNull, not
// isEmpty.
QString KQRFileDialogHelper::directory;

// FD_NONE and any unknown number give an empty key; with it, setDirectory stores nothing and
// getDirectory uses the fallback.
QString KQRFileDialogHelper::keyOf(int kind)
{
    switch (kind) {
    case FD_DB_OPEN:
        return QStringLiteral("DBOpenPath");
    case FD_DB_SAVE:
        return QStringLiteral("DBSavePath");
    case FD_DOCUMENT_ADD:
        return QStringLiteral("documentAddPath");
    case FD_IMPORT_EXPORT:
        return QStringLiteral("importExportPath");
    case FD_IMAGE_ADD:
        return QStringLiteral("imageAddPath");
    case FD_IMAGE_ADD_DIRECTORY:
        return QStringLiteral("imageAddDirectoryPath");
    case FD_MASTERDATA_EXPORT:
        return QStringLiteral("masterDataExportPath");
    default:
        return QString();
    }
}

QString KQRFileDialogHelper::fallbackPath()
{
    QSettings settings;
    // A stored "currentDirectory" wins even when that folder no longer exists; the documents
    // folder is used only if it exists as a folder.
    if (settings.contains(currentDirectorySettingsKey))
        return settings.value(currentDirectorySettingsKey).toString();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QDir KQRFileDialogHelper::getDirectory(KQRFileDialogType kind)
{
    const QString fallback = fallbackPath();
    const QString key = keyOf(kind);
    QString path = fallback;
    if (!key.isEmpty()) {
        QSettings settings;
        settings.beginGroup(groupSettingsKey);
        // A kind that has not remembered a folder yet gets the fallback.
        path = settings.value(key, fallback).toString();
    }
    return QDir(QDir::toNativeSeparators(path));
}

void KQRFileDialogHelper::setDirectory(const QString &path, KQRFileDialogType kind)
{
    if (path.isEmpty())
        return;
    const QString key = keyOf(kind);
    if (key.isEmpty())
        return;
    const QFileInfo info(path);
    // For FD_IMAGE_ADD_DIRECTORY the chosen path is the folder itself and is stored whole; for the
    // other kinds "/home/u/a.pdf" stores "/home/u".
    const QString value = kind == FD_IMAGE_ADD_DIRECTORY ? info.absoluteFilePath() : info.absolutePath();
    QSettings settings;
    settings.beginGroup(groupSettingsKey);
    settings.setValue(key, value);
}

QDir KQRFileDialogHelper::getDirectory()
{
    if (!directory.isNull())
        return QDir(directory);
    return QDir(fallbackPath());
}

void KQRFileDialogHelper::setDirectory(const QString &path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // A file stores its folder and an existing folder is stored as given; for a path that is
    // neither, directory keeps its previous value, and that value is what gets written.
    if (info.isFile())
        directory = info.absolutePath();
    else if (info.isDir())
        directory = path;
    QSettings().setValue(currentDirectorySettingsKey, directory);
}

QString KQRFileDialogHelper::startPath(const QString &startName, KQRFileDialogType kind)
{
    const QDir dir = getDirectory(kind);
    // A null start name opens the folder itself; a relative name is joined to the folder, and an
    // absolute name comes back unchanged.
    if (startName.isNull())
        return dir.absolutePath();
    return dir.absoluteFilePath(startName);
}

bool KQRFileDialogHelper::mayReplaceCompleted(QWidget *parent, const QString &caption, const QString &chosen,
                                              const QString &completed)
{
    const QFileInfo info(completed);
    // No question is asked when nothing was appended or the completed name is free; isSymLink also
    // catches a dangling link, which exists() reports as missing.
    if (completed == chosen || (!info.exists() && !info.isSymLink()))
        return true;
    // The very question of Qt's own save dialog, from Qt's catalogue.
    const QString text =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg(info.fileName());
    // Only an explicit Yes allows the write, and No is the default button.
    return Prompter::warning(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

QString KQRFileDialogHelper::getSaveFileName(QWidget *parent, const QString &caption,
                                             const QString &startName, const QString &filter,
                                             QString *selectedFilter, QFileDialog::Options options,
                                             KQRFileDialogType kind)
{
    const QString result = Prompter::instance()->getSaveFileName(parent, caption, startPath(startName, kind),
                                                                 filter, selectedFilter, options);
    // An empty result, where nothing was chosen, leaves the remembered folder unchanged, because
    // setDirectory ignores empty paths.
    setDirectory(result, kind);
    return result;
}

QString KQRFileDialogHelper::getOpenFileName(QWidget *parent, const QString &caption,
                                             const QString &startName, const QString &filter,
                                             QString *selectedFilter, QFileDialog::Options options,
                                             KQRFileDialogType kind)
{
    const QString result = Prompter::instance()->getOpenFileName(parent, caption, startPath(startName, kind),
                                                                 filter, selectedFilter, options);
    setDirectory(result, kind);
    return result;
}

QStringList KQRFileDialogHelper::getOpenFileNames(QWidget *parent, const QString &caption,
                                                  const QString &startName, const QString &filter,
                                                  QString *selectedFilter, QFileDialog::Options options,
                                                  KQRFileDialogType kind)
{
    // The prompter has no multi-file dialog: the real one shows Qt's; a test prompter
    // answers with the paths separated by newlines.
    const QString start = startPath(startName, kind);
    QStringList result;
    // The real widget prompter is told apart by its type; any other prompter goes through the
    // single-file call.
    if (dynamic_cast<WidgetPrompter *>(Prompter::instance()))
        result = QFileDialog::getOpenFileNames(parent, caption, start, filter, selectedFilter, options);
    else
        result = Prompter::instance()
                     ->getOpenFileName(parent, caption, start, filter, selectedFilter, options)
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Only the first chosen file decides the remembered folder.
    if (!result.isEmpty())
        setDirectory(result.first(), kind);
    return result;
}

QString KQRFileDialogHelper::getExistingDirectory(QWidget *parent, const QString &caption,
                                                  const QString &startName, QFileDialog::Options options,
                                                  KQRFileDialogType kind)
{
    const QString result =
        Prompter::instance()->getExistingDirectory(parent, caption, startPath(startName, kind), options);
    setDirectory(result, kind);
    return result;
}

QString KQRFileDialogHelper::getExistingDirectory(QWidget *parent, const QString &caption,
                                                  QFileDialog::Options options, KQRFileDialogType kind)
{
    // This overload starts in the remembered folder itself, with no start name.
    const QString result = Prompter::instance()->getExistingDirectory(
        parent, caption, getDirectory(kind).absolutePath(), options);
    setDirectory(result, kind);
    return result;
}

#include "photos/export/imageexportnames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace ImageExportNames
{

const QString ImageExportPathKey = QStringLiteral("fileDialogPaths/imageExportPath");

namespace
{

QString tr(const char *text)
{
    return QCoreApplication::translate("KQRMainWindow", text);
}

// Outside text must not turn into a sub-folder or a name the file system refuses.
QString cleaned(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    return text;
}

QString numberPart(const QString &number)
{
    int digits = 0;
    while (digits < number.size() && number.at(digits).isDigit() && number.at(digits).unicode() < 0x80)
        ++digits;
    if (digits == 0)
        return QString();
    if (number.size() - digits < 2)
        return number;
    return number.at(digits).isSpace() ? number.left(digits) : number.left(digits + 1);
}

QString kindPart(int kind)
{
    switch (kind) {
    case 1:
        return tr("Leistungsstand");
    case 2:
        return tr("Mängel");
    case 3:
        return tr("Behinderungen");
    case 4:
        return tr("Baumaßnahmen");
    case 5:
        return tr("Baustoffe");
    default:
        return QString();
    }
}

} // namespace

QString createFilename4ImageExport(const QString &documentPath, const QString &reportNumber, int photoId,
                                   int photoKind)
{
    QString name;
    const QString base = QFileInfo(documentPath).completeBaseName();
    if (!base.isEmpty())
        name += cleaned(base) + QLatin1Char('_');
    name += tr("Bericht") + QLatin1Char('_');
    name += cleaned(numberPart(reportNumber)) + QLatin1Char('_');
    const QString kind = kindPart(photoKind);
    if (!kind.isEmpty())
        name += kind + QLatin1Char('_');
    name += QStringLiteral("%1").arg(photoId, 4, 10, QLatin1Char('0'));
    return name;
}

QString extensionOfFormat(int format)
{
    switch (format) {
    case 2:
        return QStringLiteral(".jpg");
    case 3:
        return QStringLiteral(".tif");
    case 4:
        return QStringLiteral(".bmp");
    default:
        return QStringLiteral(".png");
    }
}

QString pathInFolder(const QString &folder, const QString &name, const QString &extension)
{
    const QString fileName = name + extension;
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        fileName.contains(QLatin1Char('/')) || fileName.contains(QChar(0)))
        return QString();
    return folder + QLatin1Char('/') + fileName;
}

QString readImageExportPathFromSettings(const QString &start)
{
    QString fallback = start;
    QSettings settings;
    if (fallback.isEmpty()) {
        fallback = settings.contains(QStringLiteral("currentDirectory"))
                       ? settings.value(QStringLiteral("currentDirectory")).toString()
                       : QDir::homePath();
    }
    return QDir::toNativeSeparators(settings.value(ImageExportPathKey, fallback).toString());
}

void saveImageExportPathToSettings(const QString &folder)
{
    if (folder.isEmpty())
        return;
    QSettings().setValue(ImageExportPathKey, folder);
}

QString exportStartFolder(const QString &documentPath)
{
    return readImageExportPathFromSettings(documentPath.isEmpty() ? QString()
                                                                  : QFileInfo(documentPath).absolutePath());
}

} // namespace ImageExportNames

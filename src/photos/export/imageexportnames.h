#pragma once

#include <QString>

// Names and folders shared by the report export and the photo window's export.
namespace ImageExportNames
{

// "<document>_Bericht_<number>_<kind>_<id>" without folder and extension. Characters that cannot
// stand in a file name are replaced in the document and number parts.
QString createFilename4ImageExport(const QString &documentPath, const QString &reportNumber, int photoId,
                                   int photoKind);

// ".png", ".jpg", ".tif" or ".bmp" for the format numbers 1 to 4; ".png" for any other.
QString extensionOfFormat(int format);

// folder + "/" + name + extension, or an empty string when the result would not lie directly in folder.
QString pathInFolder(const QString &folder, const QString &name, const QString &extension);

extern const QString ImageExportPathKey; // "fileDialogPaths/imageExportPath"

// The stored export folder; else start; for an empty start "currentDirectory", else home.
QString readImageExportPathFromSettings(const QString &start);
void saveImageExportPathToSettings(const QString &folder);
// Where an export's folder choice starts: the stored export folder, else the document's folder.
QString exportStartFolder(const QString &documentPath);

} // namespace ImageExportNames

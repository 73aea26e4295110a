#pragma once

#include <QString>

// Writes the sample project: a few weeks of daily reports of one building site with
// companies, workforce, notes, deficiencies and photos, marked as the sample project.
class SampleData
{
public:
    // False with a reason in *error when the file could not be written.
    static bool write(const QString &path, QString *error);
};

#pragma once

#include <QString>

// Where the program's own files are. Built, they lie beside the program (scripts, dictionaries,
// sample project and translations one folder up, the report templates in "reports" next to it);
// installed, the program is <prefix>/bin/werkolog and its files are in <prefix>/share/werkolog.
// Both are looked for, the built layout first.
class ProgramFolders
{
public:
    // name: "Scripts", "Dictionaries", "Projects", "Translations", "reports".
    // The folder that exists; without one the built layout's path, so messages name it.
    static QString folder(const QString &name);
    // The installed layout's data folder: <prefix>/share/werkolog for <prefix>/bin/werkolog.
    static QString installedDataFolder();
};

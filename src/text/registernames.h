#pragma once

#include <QStringList>

// Titles of the report editor's tabs in tab order, as the editor last built them. The
// completion lists name their fields by these titles.
extern QStringList _registerNames;

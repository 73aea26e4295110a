#pragma once

#include <QString>

// The folder of the program's scripts: "../Scripts" beside the program, cleaned;
// WERKOLOG_SCRIPTS_DIR overrides it.
QString scriptsFolder();

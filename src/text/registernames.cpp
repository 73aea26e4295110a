/*
 * Defines the one shared list of tab titles; it starts out empty.
 */
#include "text/registernames.h"

QStringList _registerNames;

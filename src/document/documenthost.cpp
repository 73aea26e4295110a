/*
 * Defines the modified flag and returns the registered host, or a built-in default one when none
 * is set.
 */
#include "document/documenthost.h"

bool doc_modified = false;

namespace
{
DocumentHost *g_host = nullptr;
}

DocumentHost *DocumentHost::instance()
{
    static DocumentHost fallback;
    return g_host ? g_host : &fallback;
}

void DocumentHost::setInstance(DocumentHost *host)
{
    g_host = host;
}

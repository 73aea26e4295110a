#include "document/lifecycle/documentopenhooks.h"

namespace
{
DocumentOpenHooks::Migrations &migrationsHook()
{
    static DocumentOpenHooks::Migrations hook;
    return hook;
}
} // namespace

void DocumentOpenHooks::setMigrations(Migrations migrations)
{
    migrationsHook() = std::move(migrations);
}

void DocumentOpenHooks::runMigrations(KQRDocument *document, bool photoLinksAdded)
{
    if (migrationsHook())
        migrationsHook()(document, photoLinksAdded);
}

#include "document/lifecycle/documentopenhooks.h"

#include "document/migrations/kqrdocumentmigrations.h"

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
    // The open shows the notice about an upgraded format itself, after the migrations.
    if (migrationsHook())
        migrationsHook()(document, photoLinksAdded);
    else
        KQRDocumentMigrations::migrateAfterOpen(document, photoLinksAdded);
}

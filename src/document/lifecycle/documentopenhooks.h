#pragma once

#include <functional>

class KQRDocument;

// Work the open hands on once the document is open: the data migrations of older contents.
class DocumentOpenHooks
{
public:
    // Converts old contents after the open; photoLinksAdded tells that this open's schema
    // upgrade added the photo-link columns.
    using Migrations = std::function<void(KQRDocument *document, bool photoLinksAdded)>;

    // Replaces the migrations (tests, tools); nullptr restores the document's own.
    static void setMigrations(Migrations migrations);
    static void runMigrations(KQRDocument *document, bool photoLinksAdded);
};

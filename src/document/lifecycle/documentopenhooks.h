#pragma once

#include <functional>

class KQRDocument;

// Work the open hands on to other parts of the document layer once the document is open.
class DocumentOpenHooks
{
public:
    // Converts old contents after the open; photoLinksAdded tells that this open's schema
    // upgrade added the photo-link columns.
    using Migrations = std::function<void(KQRDocument *document, bool photoLinksAdded)>;

    static void setMigrations(Migrations migrations);
    static void runMigrations(KQRDocument *document, bool photoLinksAdded);
};

#pragma once

#include "document/kqrdocument.h"

#include <QString>

#include <memory>

// A document attached to a working copy a test has built, detached when the test ends.
// Empty (get() is null) when the working copy could not be attached.
class AttachedDocument
{
public:
    AttachedDocument() = default;
    AttachedDocument(const AttachedDocument &) = delete;
    AttachedDocument &operator=(const AttachedDocument &) = delete;
    ~AttachedDocument()
    {
        if (doc)
            doc->detachConnection();
    }

    KQRDocument *operator->() const { return doc.get(); }
    KQRDocument *get() const { return doc.get(); }

protected:
    void attach(const QString &workingCopy)
    {
        doc = std::make_unique<KQRDocument>();
        if (!doc->attachConnection(workingCopy))
            doc.reset();
    }

private:
    std::unique_ptr<KQRDocument> doc;
};

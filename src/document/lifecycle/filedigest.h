#pragma once

#include "document/lifecycle/fileidentity.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>

// The SHA-256 of a file's bytes. The damage check's answer depends on the bytes alone, so a file
// holding the bytes of one found whole before is whole too.
namespace FileDigest
{
// Read on the calling thread; with helpers, a few more threads share the reading (for a file
// the window waits for; behind it, one thread is enough). Empty when the file could not be
// read, was not in the state given before and after the reading, or the reading was stopped.
// meanwhile runs on the calling thread once the helpers read.
QByteArray of(const QString &path, const FileIdentity &state, const std::atomic<bool> *stopping = nullptr,
              bool withHelpers = true, const std::function<void()> &meanwhile = {});

// Digests of document files found whole, by the damage check or as written from a working
// copy known whole; the newest few, in the user's settings.
QSet<QByteArray> knownWhole();
extern const QString KnownWholeKey; // "wholeDocuments"
void rememberWhole(const QByteArray &digest);
} // namespace FileDigest

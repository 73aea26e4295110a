// libFuzzer target for the cloud service's JSON answers: the input is read as an answer and its
// values are fetched; of an answer that is proper JSON, a copy (written out and read back) must
// equal it. The reader is lenient with broken text, which need not survive a copy.

#include "sync/cloud/qdropboxjson.h"

#include <QJsonDocument>
#include <QString>

// Qt's own JSON reader, the judge of proper JSON here, leaks on a key given twice; its frames
// are not always unwound, so what Qt allocates itself is let go. A leak of this reader is still
// found: its objects are allocated here.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt5Core.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t length)
{
    if (length > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(bytes), int(length));
    QDropboxJson json(text);
    if (!json.isValid())
        return 0;
    json.getArray();
    for (const char *name : {"a", "size", "bytes", "modified", "path", "is_dir", "contents", "_anonArray"}) {
        const QString key = QLatin1String(name);
        for (const bool force : {false, true}) {
            json.getString(key, force);
            json.getInt(key, force);
            json.getUInt(key, force);
            json.getDouble(key, force);
            json.getBool(key, force);
            json.getArray(key, force);
            json.getTimestamp(key, force);
        }
        if (QDropboxJson *sub = json.getJson(key))
            sub->strContent();
    }
    QJsonParseError error;
    const QJsonDocument proper =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(bytes), int(length)), &error);
    if (error.error != QJsonParseError::NoError || !proper.isObject())
        return 0;
    // An empty object is written as no text at all, which reads back as invalid.
    const QDropboxJson copy(json);
    if ((!copy.isValid() && !json.strContent().isEmpty()) || copy.compare(json) != 0)
        __builtin_trap();
    return 0;
}

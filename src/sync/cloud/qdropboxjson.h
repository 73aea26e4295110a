#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QDropboxJson;

// One value of a JSON object: its source text, or for type 'J' a nested object.
// The owning QDropboxJson frees whichever pointer is set.
struct qdropboxjson_entry {
    char type = '?';
    QString *value = nullptr;
    QDropboxJson *json = nullptr;
};

// Small reader and writer for the cloud service's JSON answers. Values keep their
// source text; the type is decided from that text and the getters convert on demand.
class QDropboxJson : public QObject
{
    Q_OBJECT
public:
    explicit QDropboxJson(QObject *parent = nullptr);
    explicit QDropboxJson(const QString &strJson, QObject *parent = nullptr);
    QDropboxJson(const QDropboxJson &other);
    ~QDropboxJson() override;

    QDropboxJson &operator=(const QDropboxJson &other);

    void parseString(QString strJson);
    int parseSubJson(const QString &strJson, int start, qdropboxjson_entry *jsonEntry);
    char interpretType(const QString &value) const;

    bool isValid() const { return valid; }
    bool isAnonymousArray() const { return anonymousArray; }
    void _init();

    bool hasKey(const QString &key) const;
    int type(const QString &key) const;

    QString getString(const QString &key, bool force = false) const;
    qint64 getInt(const QString &key, bool force = false) const;
    quint64 getUInt(const QString &key, bool force = false) const;
    double getDouble(const QString &key, bool force = false) const;
    bool getBool(const QString &key, bool force = false) const;
    QStringList getArray(const QString &key, bool force = false) const;
    QStringList getArray() const;
    QDropboxJson *getJson(const QString &key) const;
    QDateTime getTimestamp(const QString &key, bool force = false) const;

    void setString(const QString &key, const QString &value);
    void setInt(const QString &key, qint64 value);
    void setUInt(const QString &key, quint64 value);
    void setDouble(const QString &key, double value);
    void setBool(const QString &key, bool value);
    void setTimestamp(const QString &key, const QDateTime &value);
    void setJson(const QString &key, const QDropboxJson &value);

    static QString translateDay(int day);
    static QString translateMonth(int month);
    static QString translateDay(const QString &day);
    static QString translateMonth(const QString &month);

    int compare(const QDropboxJson &other) const;
    QString strContent() const;

    void emptyList();
    void clear();

private:
    // The stored text when the key exists and force is set or the type matches.
    const QString *convertible(const QString &key, bool force, char ownType) const;
    void setText(const QString &key, const QString &text, char ownType);
    void store(const QString &key, const QString &text, char type);
    void removeEntry(const QString &key);

    bool valid = false;
    QMap<QString, qdropboxjson_entry> valueMap;
    bool anonymousArray = false;
    // How deep this object sits inside the text being parsed.
    int nesting = 0;
};

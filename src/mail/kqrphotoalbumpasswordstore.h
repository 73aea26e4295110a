#pragma once

#include <QHash>
#include <QString>

// Where the upload dialog keeps the FTP password it is asked to remember. Never the
// settings file: the real store is the desktop's keyring; tests install their own.
class KQRPhotoAlbumPasswordStore
{
public:
    virtual ~KQRPhotoAlbumPasswordStore() = default;

    // False when no keyring can be used; *reason then says why, for the user.
    virtual bool isAvailable(QString *reason) = 0;
    // An empty password when none is kept; false (with *error) when the keyring failed.
    virtual bool readPassword(const QString &key, QString *password, QString *error) = 0;
    virtual bool writePassword(const QString &key, const QString &password, QString *error) = 0;
    // Removing a password that is not there succeeds.
    virtual bool deletePassword(const QString &key, QString *error) = 0;

    // The store in use: the keyring unless a test installed another one.
    static KQRPhotoAlbumPasswordStore *instance();
    static void setInstance(KQRPhotoAlbumPasswordStore *store); // not owned; nullptr restores the keyring
};

// The desktop keyring (Secret Service or KWallet) through QtKeychain.
class KQRPhotoAlbumKeychainStore : public KQRPhotoAlbumPasswordStore
{
public:
    static const QString serviceName; // "Werkolog"

    bool isAvailable(QString *reason) override;
    bool readPassword(const QString &key, QString *password, QString *error) override;
    bool writePassword(const QString &key, const QString &password, QString *error) override;
    bool deletePassword(const QString &key, QString *error) override;
};

// For tests: keeps passwords in memory, or plays a machine without a keyring.
class KQRPhotoAlbumMemoryStore : public KQRPhotoAlbumPasswordStore
{
public:
    explicit KQRPhotoAlbumMemoryStore(bool available = true) : available(available)
    {
        KQRPhotoAlbumPasswordStore::setInstance(this);
    }
    ~KQRPhotoAlbumMemoryStore() override { KQRPhotoAlbumPasswordStore::setInstance(nullptr); }

    bool isAvailable(QString *reason) override
    {
        if (!available && reason)
            *reason = QStringLiteral("Kein Schlüsselbund");
        return available;
    }
    bool readPassword(const QString &key, QString *password, QString *) override
    {
        *password = available ? passwords.value(key) : QString();
        return available;
    }
    bool writePassword(const QString &key, const QString &password, QString *) override
    {
        if (available)
            passwords.insert(key, password);
        return available;
    }
    bool deletePassword(const QString &key, QString *) override
    {
        passwords.remove(key);
        return available;
    }

    bool available;
    QHash<QString, QString> passwords;
};

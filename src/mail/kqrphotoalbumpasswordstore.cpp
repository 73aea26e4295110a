#include "mail/kqrphotoalbumpasswordstore.h"

#include <qt5keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

const QString KQRPhotoAlbumKeychainStore::serviceName = QStringLiteral("Werkolog");

static KQRPhotoAlbumPasswordStore *current = nullptr;

KQRPhotoAlbumPasswordStore *KQRPhotoAlbumPasswordStore::instance()
{
    static KQRPhotoAlbumKeychainStore keychain;
    return current ? current : &keychain;
}

void KQRPhotoAlbumPasswordStore::setInstance(KQRPhotoAlbumPasswordStore *store)
{
    current = store;
}

namespace
{
// Runs a keychain job to its end. The keyring may ask the user to unlock it, so the
// window keeps painting meanwhile; a keyring that never answers counts as an error.
QKeychain::Error runJob(QKeychain::Job &job, QString *error)
{
    job.setAutoDelete(false);
    // Never the plain-text fallback of the library: a password goes to a keyring or nowhere.
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool timedOut = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (timedOut) {
        if (error)
            *error = QCoreApplication::translate("KQRPhotoAlbumPasswordStore",
                                                 "Der Schlüsselbund antwortet nicht.");
        return QKeychain::OtherError;
    }
    if (job.error() != QKeychain::NoError && error)
        *error = job.errorString();
    return job.error();
}
} // namespace

bool KQRPhotoAlbumKeychainStore::isAvailable(QString *reason)
{
    // Reading an entry that may not exist tells whether a keyring answers at all.
    QKeychain::ReadPasswordJob job(serviceName);
    job.setKey(QStringLiteral("probe"));
    QString error;
    const QKeychain::Error result = runJob(job, &error);
    if (result == QKeychain::NoError || result == QKeychain::EntryNotFound)
        return true;
    if (reason)
        *reason = error;
    return false;
}

bool KQRPhotoAlbumKeychainStore::readPassword(const QString &key, QString *password, QString *error)
{
    QKeychain::ReadPasswordJob job(serviceName);
    job.setKey(key);
    const QKeychain::Error result = runJob(job, error);
    *password = result == QKeychain::NoError ? job.textData() : QString();
    return result == QKeychain::NoError || result == QKeychain::EntryNotFound;
}

bool KQRPhotoAlbumKeychainStore::writePassword(const QString &key, const QString &password, QString *error)
{
    QKeychain::WritePasswordJob job(serviceName);
    job.setKey(key);
    job.setTextData(password);
    return runJob(job, error) == QKeychain::NoError;
}

bool KQRPhotoAlbumKeychainStore::deletePassword(const QString &key, QString *error)
{
    QKeychain::DeletePasswordJob job(serviceName);
    job.setKey(key);
    const QKeychain::Error result = runJob(job, error);
    return result == QKeychain::NoError || result == QKeychain::EntryNotFound;
}

// Uploads a photo album of 50, 100 and 200 photos through the upload dialog to a local FTP
// server (pyftpdlib on 127.0.0.1) and times it against the fair floor of the same transfer:
// one `curl -T` run sending the very files the dialog sent, in the same order, over one
// connection. Runs alternate, so both see the same machine; figures are min / median / max.
// "transfer" is the dialog's FTP part alone (connect to the end report), "total" adds the
// layout script that writes pages, pictures and thumbnails.
// Usage: bench_ftpupload [runs]   (default 5; needs python3-pyftpdlib and curl)
#include "../tests/common/ftpserverfixture.h"
#include "../tests/common/reportfixture.h"
#include "../tests/common/testenv.h"
#include "benchcommon.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "mail/ftp/kqrftphandler.h"
#include "mail/kqrphotoalbumpasswordstore.h"
#include "mail/kqrphotoalbumuploaddialog.h"
#include "mail/kqrphotoalbumuploadsuccessdialog.h"
#include "platform/memoryreuse.h"
#include "platform/opener.h"
#include "platform/scriptedprompter.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>

namespace
{

using BenchCommon::peakKiB;
using BenchCommon::spread;

constexpr int PhotosPerReport = 5;
constexpr int PhotosPerPage = 20;
const QString User = QStringLiteral("werk");
const QString Password = QStringLiteral("geheim");

// The server's files, relative to its root, in the order the dialog sends them (pages first,
// then the image folder); folders left out.
QStringList filesOf(const QString &root)
{
    QStringList pages, images;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(root).relativeFilePath(it.next());
        (rel.contains(QLatin1Char('/')) ? images : pages) << rel;
    }
    pages.sort();
    images.sort();
    return pages + images;
}

qint64 bytesOf(const QString &root, const QStringList &files)
{
    qint64 bytes = 0;
    for (const QString &f : files)
        bytes += QFileInfo(root + QLatin1Char('/') + f).size();
    return bytes;
}

void emptyFolder(const QString &path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

// Answers the success dialog the moment it shows and notes when that was.
class SuccessCloser : public QObject
{
public:
    QElapsedTimer *clock = nullptr;
    qint64 shownAt = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *s = qobject_cast<KQRPhotoAlbumUploadSuccessDialog *>(watched)) {
                shownAt = clock->nsecsElapsed();
                QTimer::singleShot(0, s->closeButton(), &QPushButton::click);
            }
        }
        return false;
    }
};

struct Run {
    double totalMs = 0;
    double transferMs = 0;
};

// One upload of the given reports' photos through the dialog; false when it did not succeed.
bool uploadOnce(KQRDocument &doc, QList<int> reports, SuccessCloser &closer, Run &run)
{
    KQRPhotoAlbumUploadDialog d(nullptr, &doc, reports);
    d.form.fotoLayout_->setCurrentIndex(0);
    d.fotoLayoutSelection(0);
    d.form.host_->setText(QStringLiteral("127.0.0.1"));
    d.form.userID_->setText(User);
    d.form.password_->setText(Password);
    d.form.filename_->setText(QStringLiteral("album.html"));
    d.form.spinBoxPhotosPerPage->setValue(PhotosPerPage);

    QElapsedTimer clock;
    closer.clock = &clock;
    closer.shownAt = -1;
    qint64 connectAt = -1;
    QObject::connect(d.ftpHandler.data(), &KQRFtpHandler::ftpConnectStarted,
                     [&](int) { connectAt = connectAt < 0 ? clock.nsecsElapsed() : connectAt; });
    clock.start();
    d.upload_clicked();
    QElapsedTimer limit;
    limit.start();
    while (d.result() != QDialog::Accepted && !d.form.upload_->isEnabled() && limit.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (d.result() != QDialog::Accepted || closer.shownAt < 0 || connectAt < 0)
        return false;
    run.totalMs = closer.shownAt / 1e6;
    run.transferMs = (closer.shownAt - connectAt) / 1e6;
    return true;
}

// The floor: curl sends the same files to the same names over one connection.
bool curlOnce(int port, const QString &local, const QStringList &files, double &ms)
{
    QStringList args{QStringLiteral("--silent"), QStringLiteral("--show-error"),
                     QStringLiteral("--ftp-create-dirs"), QStringLiteral("--user"),
                     User + QLatin1Char(':') + Password};
    for (const QString &f : files)
        args << QStringLiteral("-T") << local + QLatin1Char('/') + f
             << QStringLiteral("ftp://127.0.0.1:%1/%2").arg(port).arg(f);
    QProcess curl;
    curl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    curl.start(QStringLiteral("curl"), args);
    if (!curl.waitForFinished(600000) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        return false;
    ms = clock.nsecsElapsed() / 1e6;
    return true;
}

// A document of count photos, five to a report over the five photo lists, each a stored-size
// camera photo with its thumbnail; returns the report ids.
QList<int> buildDocument(KQRDocument &doc, const TestEnv &env, int count)
{
    QList<int> reports;
    if (!doc.createDocument())
        return reports;
    QSqlDatabase db = *KQRDocument::database();
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM entry"));
    ReportFixture fixture(db);
    using Append = int (KQRDocument::*)(int, const QDate &, const QString &, int);
    static const Append appends[] = {&KQRDocument::appendEntryPhoto1, &KQRDocument::appendEntryPhoto2,
                                     &KQRDocument::appendEntryPhoto3, &KQRDocument::appendEntryPhoto4,
                                     &KQRDocument::appendEntryPhoto5};
    static KQRSqlTableModel *(KQRDocument::*const models[])(int) = {
        &KQRDocument::modelEntryPhoto1, &KQRDocument::modelEntryPhoto2, &KQRDocument::modelEntryPhoto3,
        &KQRDocument::modelEntryPhoto4, &KQRDocument::modelEntryPhoto5};
    const QString jpg = env.file(QStringLiteral("photo.jpg"));
    for (int r = 0; r < count / PhotosPerReport; ++r) {
        const int entry = fixture.report({{"number", QString::number(r + 1)}});
        if (entry <= 0)
            return {};
        for (int i = 0; i < PhotosPerReport; ++i) {
            const int n = r * PhotosPerReport + i;
            QFile file(jpg);
            if (!file.open(QIODevice::WriteOnly) || file.write(BenchCommon::photoJpeg(n, n % 4 == 0)) < 0)
                return {};
            file.close();
            const int image = doc.createImage(jpg);
            if (image <= 0)
                return {};
            (doc.*appends[i])(entry, QDate(2014, 3, 4).addDays(r), QStringLiteral("Foto %1").arg(n + 1),
                              image);
        }
        for (auto model : models)
            if (!(doc.*model)(entry)->submitAll())
                return {};
        reports << entry;
    }
    // Saved and opened again, so the document's models see what was written beside them.
    const QString path = env.file(QStringLiteral("album.wl2"));
    if (doc.saveDocument(path) != 0 || !doc.closeDocument() || doc.openDocument(path) != 0)
        return {};
    return reports;
}

} // namespace

int main(int argc, char **argv)
{
    MemoryReuse::keepFreedMemory();
    TestEnv env;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    if (qEnvironmentVariableIsEmpty("WERKOLOG_SCRIPTS_DIR"))
        qputenv("WERKOLOG_SCRIPTS_DIR", QByteArrayLiteral(WERKOLOG_BUILD_SCRIPTS_DIR));

    if (qEnvironmentVariableIsEmpty("WERKOLOG_SOURCE_DIR"))
        qputenv("WERKOLOG_SOURCE_DIR", QByteArrayLiteral(WERKOLOG_SOURCE_DIR));
    FtpServerFixture server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "the local FTP server did not start (package python3-pyftpdlib)\n");
        return 1;
    }
    // The local server has no TLS, and neither has curl's run below: the user allowed it.
    QSettings().setValue(KQRFtpHandler::plainHostsSettingsKey(), QStringList{QStringLiteral("127.0.0.1")});
    const QString serverRoot = server.root();
    const int port = server.port();
    const QString sent = env.file(QStringLiteral("sent"));

    ScriptedPrompter prompter;
    RecordingOpener opener;
    KQRPhotoAlbumMemoryStore keyring;
    SuccessCloser closer;
    app.installEventFilter(&closer);

    KQRDocument doc;
    const QList<int> allReports = buildDocument(doc, env, 200);
    if (allReports.size() != 200 / PhotosPerReport) {
        std::fprintf(stderr, "could not build the document\n");
        return 1;
    }
    std::printf("album upload to pyftpdlib on 127.0.0.1, %d photos a page, %d runs; ms min / median / max\n",
                PhotosPerPage, runs);
    std::printf("%7s %6s %9s | %-26s %-26s %-26s | %s\n", "photos", "files", "MiB", "dialog total",
                "dialog transfer", "curl -T (floor)", "transfer ÷ curl (median)");

    for (int photos : {50, 100, 200}) {
        const QList<int> reports = allReports.mid(0, photos / PhotosPerReport);
        QList<double> total, transfer, floor;
        QStringList files;
        qint64 bytes = 0;
        for (int i = 0; i < runs; ++i) {
            emptyFolder(serverRoot);
            prompter.clear();
            Run run;
            if (!uploadOnce(doc, reports, closer, run)) {
                std::fprintf(stderr, "upload of %d photos failed: %s\n", photos, qPrintable(prompter.dump()));
                return 1;
            }
            total << run.totalMs;
            transfer << run.transferMs;
            if (files.isEmpty()) {
                // What the dialog sent, kept aside for curl.
                files = filesOf(serverRoot);
                bytes = bytesOf(serverRoot, files);
                emptyFolder(sent);
                for (const QString &f : files) {
                    QDir().mkpath(QFileInfo(sent + QLatin1Char('/') + f).path());
                    QFile::copy(serverRoot + QLatin1Char('/') + f, sent + QLatin1Char('/') + f);
                }
            }
            emptyFolder(serverRoot);
            double ms = 0;
            if (!curlOnce(port, sent, files, ms) || filesOf(serverRoot) != files) {
                std::fprintf(stderr, "curl upload of %d photos failed\n", photos);
                return 1;
            }
            floor << ms;
        }
        auto median = [](QList<double> v) {
            std::sort(v.begin(), v.end());
            return v.at(v.size() / 2);
        };
        std::printf("%7d %6d %9.1f | %-26s %-26s %-26s | %.2f\n", photos, int(files.size()),
                    bytes / 1048576.0, qPrintable(spread(total, 0)), qPrintable(spread(transfer, 0)),
                    qPrintable(spread(floor, 0)), median(transfer) / median(floor));
    }
    std::printf("peak memory of this process %.1f MiB\n", peakKiB() / 1024.0);
    doc.closeDocument();
    return 0;
}

#pragma once

#include "../script/scripttestbase.h"

#include "document/kqrsqltablemodel.h"
#include "mail/kqrphotoalbumuploaddialog.h"

#include <QImage>

// A document with one full report (the script tests' fixture) and photos of its own pictures.
struct AlbumFixture : ScriptTestBase {
    int report = -1;

    // Before each test: the shipped scripts and a fresh report without photos.
    void openAlbumDocument()
    {
        reset();
        useShippedScripts();
        report = openFullReport();
        QVERIFY(report > 0);
    }

    // n photos, spread over the five photo lists, each with a picture of its own.
    QList<int> addPhotos(int n)
    {
        using Append = int (KQRDocument::*)(int, const QDate &, const QString &, int);
        static const Append appends[] = {&KQRDocument::appendEntryPhoto1, &KQRDocument::appendEntryPhoto2,
                                         &KQRDocument::appendEntryPhoto3, &KQRDocument::appendEntryPhoto4,
                                         &KQRDocument::appendEntryPhoto5};
        QList<int> images;
        for (int i = 0; i < n; ++i) {
            QImage img(16, 12, QImage::Format_RGB32);
            img.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
            const QString jpg = env->file(QString("p%1.jpg").arg(i));
            img.save(jpg);
            const int image = doc->createImage(jpg);
            images << image;
            (doc.get()->*appends[i % 5])(report, QDate(2014, 3, 4), QString("Foto %1").arg(i), image);
        }
        for (int kind = 1; kind <= 5; ++kind)
            doc->modelEntryPhoto(report, kind)->submitAll();
        return images;
    }

    std::unique_ptr<KQRPhotoAlbumUploadDialog> dialog()
    {
        QList<int> ids{report};
        return std::make_unique<KQRPhotoAlbumUploadDialog>(nullptr, doc.get(), ids);
    }

    // Every field filled; the layout a custom script that is not there, so a run stops
    // right after the names were worked out and the settings saved.
    static void fill(KQRPhotoAlbumUploadDialog &d, const QString &target,
                     const QString &host = "ftp.example.org")
    {
        d.form.fotoLayout_->setCurrentIndex(3);
        d.layoutFile = "/nonexistent/layout.js";
        d.form.host_->setText(host);
        d.form.userID_->setText("bauleiter");
        d.form.password_->setText("Geheim-4711");
        d.form.filename_->setText(target);
    }
};

#pragma once

#include "ui_kqrupdatedialog.h"

#include <QDialog>

class QNetworkAccessManager;
class QNetworkReply;

// Asks the maker's server for the newest version and announces a newer one.
class KQRUpdateDialog : public QDialog
{
    Q_OBJECT
public:
    static const QString showDialogSettingsKey;         // "updateCheck/showDialog"
    static const QString lastCheckedVersionSettingsKey; // "updateCheck/lastCheckedVersion"
    // What a version list can be at most; a longer answer is cut there and the reply ended.
    static constexpr int maxVersionFileBytes = 8 * 1024;
    // The whole check, however slowly the server answers.
    static constexpr int maxCheckMilliseconds = 30000;

    explicit KQRUpdateDialog(QWidget *parent = nullptr);

    // Starts one check and returns at once; silent reports nothing but a newer version.
    void check4NewVersion(bool silent);
    // 1 a later, -1 a earlier, 0 equal; -2 a empty, -3 b empty, -4 a invalid, -5 b invalid.
    static int compareVersions(const QString &a, const QString &b);
    void setSilent(bool silent);
    void setUpdateText(const QString &text);
    void cleanup(QNetworkReply *reply);

    // The update server's base address (endpoint "update").
    static QString serverUrl();
    QString availableVersion() const { return available; }

    Ui_KQRUpdateDialogClass ui;

signals:
    // The answer to the last check was handled (for tests and callers that wait).
    void checkFinished();

public slots:
    void onNetworkReplyVersionFile(QNetworkReply *reply);
    void chbxDoNotShowAgainStateChanged(int state);
    void on_pbUpdate_clicked();
    void on_pbClose_clicked();

private:
    void handleReply(QNetworkReply *reply);
    void showUpdate();

    QNetworkAccessManager *manager = nullptr;
    bool silent = false;
    QString available;
};

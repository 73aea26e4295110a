#pragma once

#include <QFile>
#include <QObject>
#include <QScriptable>
#include <QSet>
#include <QTextStream>

#include <memory>

class QScriptEngine;

// What the scripts of one task may touch: the private temp folder, the paths the user chose
// in this task's dialogs, and (reading only) the scripts folder. Lives as a child of the engine.
class KQRScriptAccess : public QObject
{
    Q_OBJECT
public:
    explicit KQRScriptAccess(QScriptEngine *engine);
    static KQRScriptAccess *of(QScriptEngine *engine);

    void grant(const QString &path);
    bool mayWrite(const QString &path) const;
    bool mayRead(const QString &path) const;

private:
    QSet<QString> granted;
};

class KQRScriptIoStream : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    KQRScriptIoStream(const QString &name, int mode, bool allowed, QObject *parent);
    ~KQRScriptIoStream() override;
    bool valid() const { return stream != nullptr; }

    Q_INVOKABLE void write(const QString &text);
    Q_INVOKABLE QString read(int n);
    Q_INVOKABLE QString readAll();
    Q_INVOKABLE QString readLine();
    Q_INVOKABLE bool seek(int pos);
    Q_INVOKABLE int pos();
    Q_INVOKABLE bool atEnd();
    // Writes out what is buffered; false when any write to the file has failed.
    Q_INVOKABLE bool flush();

private:
    QFile *file;
    std::unique_ptr<QTextStream> stream;
};

class KQRScriptIoAPI : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    explicit KQRScriptIoAPI(KQRScriptAccess *access) : access(access) {}
    static void setupScriptEngine(QScriptEngine *engine);

    Q_INVOKABLE QObject *openFileStream(const QString &name, int mode);

private:
    KQRScriptAccess *access;
};

class KQRScriptGuiAPI : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    explicit KQRScriptGuiAPI(KQRScriptAccess *access) : access(access) {}
    static void setupScriptEngine(QScriptEngine *engine);

    Q_INVOKABLE int warning(const QString &title, const QString &text, int buttons);
    Q_INVOKABLE int information(const QString &title, const QString &text, int buttons);
    Q_INVOKABLE int critical(const QString &title, const QString &text, int buttons);
    Q_INVOKABLE int question(const QString &title, const QString &text, int button);
    Q_INVOKABLE QString getOpenFileName(const QString &filter);
    Q_INVOKABLE QString getOpenFileName2(const QString &filter, const QString &folder);
    Q_INVOKABLE QString getSaveFileName(const QString &filter);
    Q_INVOKABLE QString getSaveFileName2(const QString &filter, const QString &folder);
    Q_INVOKABLE void shellExec(const QString &path);

private:
    QString chosen(const QString &path);
    KQRScriptAccess *access;
};

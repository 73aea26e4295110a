/*
 * Gives scripts two globals, "io" and "gui", each holding an "api" object and a "flags" table of
 * numeric codes. One KQRScriptAccess per engine holds the grants that both APIs consult. The gui
 * file dialogs add every chosen path to it, and io streams may then open those paths, anything in
 * the temp folder, or (reading only) the scripts folder. A stream is created with the access
 * decision already made, and it exposes a readable or writable QTextStream only when that decision
 * allowed it and the file opened.
 */
#include "script/kqrscriptio.h"

#include "platform/kqrfiledialoghelper.h"
#include "platform/opener.h"
#include "platform/prompter.h"
#include "platform/tempfolder.h"
#include "printlib/scriptenv/scriptenv.h"
#include "script/scriptsfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QScriptEngine>

namespace
{
// The real location of path: symlinks and ".." resolved, also for a file not yet there.
QString realPath(const QString &path)
{
    // Resolves through canonical paths so "a/../b" and symlinks can't slip past the folder prefix
    // checks.
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    // For a missing file only the parent folder is resolved: "/tmp/x/../new.txt" with "/tmp"
    // present gives "/tmp/new.txt". If the parent is missing too, canonicalPath is empty and so is
    // the result.
    const QString dir = info.absoluteDir().canonicalPath();
    if (dir.isEmpty())
        return QString();
    return dir + '/' + info.fileName();
}

bool inside(const QString &real, const QString &folder)
{
    const QString base = QFileInfo(folder).canonicalFilePath();
    // The trailing '/' keeps "/tmp/ab" from counting as inside "/tmp/a", and it also means the
    // folder itself is never inside. An empty path or folder is never inside.
    return !real.isEmpty() && !base.isEmpty() && real.startsWith(base + '/');
}
} // namespace

KQRScriptAccess::KQRScriptAccess(QScriptEngine *engine) : QObject(engine)
{
}

KQRScriptAccess *KQRScriptAccess::of(QScriptEngine *engine)
{
    // Only direct children are searched, and a new instance is parented to the engine, so every
    // API set up on one engine shares a single grant set.
    auto *a = engine->findChild<KQRScriptAccess *>(QString(), Qt::FindDirectChildrenOnly);
    return a ? a : new KQRScriptAccess(engine);
}

void KQRScriptAccess::grant(const QString &path)
{
    // A path whose folder can't be resolved is not recorded, so it is never granted.
    const QString real = realPath(path);
    if (!real.isEmpty())
        granted.insert(real);
}

bool KQRScriptAccess::mayWrite(const QString &path) const
{
    const QString real = realPath(path);
    // Granted paths match exactly after resolving: granting a file grants neither its folder nor
    // its siblings.
    return granted.contains(real) || inside(real, TempFolder::path());
}

bool KQRScriptAccess::mayRead(const QString &path) const
{
    // Reading allows everything writing allows, plus the scripts folder.
    return mayWrite(path) || inside(realPath(path), scriptsFolder());
}

// --- io

KQRScriptIoStream::KQRScriptIoStream(const QString &name, int mode, bool allowed, QObject *parent)
    : QObject(parent), file(new QFile(name, this))
{
    // The mode int goes straight into QIODevice::OpenMode, which is why io.flags uses the
    // QIODevice flag values. If access is refused or the open fails, stream stays null and every
    // method below becomes a no-op.
    if (allowed && file->open(QIODevice::OpenMode(mode)))
        stream = std::make_unique<QTextStream>(file);
}

KQRScriptIoStream::~KQRScriptIoStream()
{
    stream.reset(); // writes out what is buffered before the file closes
}

void KQRScriptIoStream::write(const QString &text)
{
    if (stream)
        *stream << text;
}

QString KQRScriptIoStream::read(int n)
{
    // With no stream this returns an empty string, the same as reading at the end of a file.
    return stream ? stream->read(n) : QString();
}

QString KQRScriptIoStream::readAll()
{
    return stream ? stream->readAll() : QString();
}

QString KQRScriptIoStream::readLine()
{
    return stream ? stream->readLine() : QString();
}

bool KQRScriptIoStream::seek(int pos)
{
    return stream && stream->seek(pos);
}

int KQRScriptIoStream::pos()
{
    // -1 marks a stream that never opened.
    return stream ? int(stream->pos()) : -1;
}

bool KQRScriptIoStream::atEnd()
{
    // A stream that never opened counts as at its end, so script read loops stop at once.
    return !stream || stream->atEnd();
}

bool KQRScriptIoStream::flush()
{
    if (!stream)
        return false;
    stream->flush();
    // The status is checked after flushing, because flush itself reports nothing.
    return stream->status() == QTextStream::Ok;
}

void KQRScriptIoAPI::setupScriptEngine(QScriptEngine *engine)
{
    // The api object has no QObject parent; ScriptOwnership hands its lifetime to the engine's
    // garbage collector, and the streams it opens are its children.
    auto *api = new KQRScriptIoAPI(KQRScriptAccess::of(engine));
    QScriptValue flags = engine->newObject();
    // These numbers equal QIODevice::ReadOnly, WriteOnly, ReadWrite, Append, Truncate and Text, so
    // scripts can OR them together.
    flags.setProperty("ReadOnly", 1);
    flags.setProperty("WriteOnly", 2);
    flags.setProperty("ReadWrite", 3);
    flags.setProperty("Append", 4);
    flags.setProperty("Truncate", 8);
    flags.setProperty("Text", 16);
    QScriptValue io = engine->newObject();
    print::scriptenv::installObjectView(engine);
    io.setProperty("api", print::scriptenv::scriptObject(engine, api, QScriptEngine::ScriptOwnership));
    io.setProperty("flags", flags);
    engine->globalObject().setProperty("io", io);
}

QObject *KQRScriptIoAPI::openFileStream(const QString &name, int mode)
{
    // Any writing bit needs write permission: ReadWrite (3) contains WriteOnly (2), so it is
    // checked with mayWrite.
    const bool writes = mode & (QIODevice::WriteOnly | QIODevice::Append | QIODevice::Truncate);
    const bool allowed = writes ? access->mayWrite(name) : access->mayRead(name);
    auto *s = new KQRScriptIoStream(name, mode, allowed, this);
    // The script gets null for a refused or unopened file. The stream object stays a child of the
    // api object.
    return s->valid() ? s : nullptr;
}

// --- gui

void KQRScriptGuiAPI::setupScriptEngine(QScriptEngine *engine)
{
    auto *api = new KQRScriptGuiAPI(KQRScriptAccess::of(engine));
    QScriptValue flags = engine->newObject();
    // The script codes are QMessageBox's own button values, passed through unchanged as button
    // sets.
    flags.setProperty("Ok", int(QMessageBox::Ok));
    flags.setProperty("Cancel", int(QMessageBox::Cancel));
    flags.setProperty("Yes", int(QMessageBox::Yes));
    flags.setProperty("No", int(QMessageBox::No));
    QScriptValue gui = engine->newObject();
    gui.setProperty("api", print::scriptenv::scriptObject(engine, api, QScriptEngine::ScriptOwnership));
    gui.setProperty("flags", flags);
    engine->globalObject().setProperty("gui", gui);
}

int KQRScriptGuiAPI::warning(const QString &title, const QString &text, int buttons)
{
    // The button set comes straight from the script's OR of gui.flags values. No default button is
    // set, and the pressed button's code is returned.
    return Prompter::instance()->message(Prompter::Warning, nullptr, title, text,
                                         QMessageBox::StandardButtons(buttons), QMessageBox::NoButton);
}

int KQRScriptGuiAPI::information(const QString &title, const QString &text, int buttons)
{
    return Prompter::instance()->message(Prompter::Information, nullptr, title, text,
                                         QMessageBox::StandardButtons(buttons), QMessageBox::NoButton);
}

int KQRScriptGuiAPI::critical(const QString &title, const QString &text, int buttons)
{
    return Prompter::instance()->message(Prompter::Critical, nullptr, title, text,
                                         QMessageBox::StandardButtons(buttons), QMessageBox::NoButton);
}

int KQRScriptGuiAPI::question(const QString &title, const QString &text, int button)
{
    // One button only: a combination of codes is no single button and shows none of them.
    const bool single = button > 0 && (button & (button - 1)) == 0;
    // Example: Yes (0x4000) has one bit set and is shown; Yes|No (0x14000) fails the power-of-two
    // test and becomes NoButton.
    return Prompter::instance()->message(Prompter::Question, nullptr, title, text,
                                         single ? QMessageBox::StandardButton(button) : QMessageBox::NoButton,
                                         QMessageBox::NoButton);
}

QString KQRScriptGuiAPI::chosen(const QString &path)
{
    // An empty path means the dialog was cancelled, so nothing is granted.
    if (!path.isEmpty())
        access->grant(path);
    return path;
}

QString KQRScriptGuiAPI::getOpenFileName(const QString &filter)
{
    // An empty folder leaves the dialog's starting folder to KQRFileDialogHelper.
    return getOpenFileName2(filter, QString());
}

QString KQRScriptGuiAPI::getOpenFileName2(const QString &filter, const QString &folder)
{
    // The chosen file becomes readable and writable for the rest of this engine's task.
    return chosen(KQRFileDialogHelper::getOpenFileName(nullptr, tr("Datei öffnen"), folder, filter, nullptr,
                                                       {}, KQRFileDialogHelper::FD_NONE));
}

QString KQRScriptGuiAPI::getSaveFileName(const QString &filter)
{
    return getSaveFileName2(filter, QString());
}

QString KQRScriptGuiAPI::getSaveFileName2(const QString &filter, const QString &folder)
{
    // Returning through chosen grants the path, so the script can then create the file with io.
    return chosen(KQRFileDialogHelper::getSaveFileName(nullptr, tr("Datei speichern"), folder, filter,
                                                       nullptr, {}, KQRFileDialogHelper::FD_NONE));
}

void KQRScriptGuiAPI::shellExec(const QString &path)
{
    // Only what the task may read, and as a file URL, so "#", "?" or "%" in a name stay part of it.
    if (access->mayRead(path))
        Opener::openLocalFile(path);
}

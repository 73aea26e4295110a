/*
 * Implements the cell editor of an attached document: a line edit holding only a file name, with
 * tool buttons laid over its right edge to attach, open and remove. Attaching copies the chosen
 * file into the document's attachment folder under a numbered name. The number comes from a
 * counter file in that folder, and numbers whose file or ".part" file already exists are passed
 * over. Large files are copied in pieces into a ".part" file that is renamed only when it is
 * whole. While a file dialog or a copy runs, file_dialog_open makes event() swallow everything and
 * tells the delegate's filter to keep the editor open. Removing only clears the cell and remembers
 * the name; the file stays on disk.
 */
#include "editor/cells/kqrfilelineedit.h"

#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "platform/kqrfiledialoghelper.h"
#include "platform/opener.h"
#include "platform/prompter.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>

namespace
{
// Kept in the attachment folder itself, beside the numbered copies.
const QString CounterFile = QStringLiteral("counter.txt");
// Numbers passed over at most when they are taken; past them the copy fails as for any name.
constexpr int NamesTried = 10000;
}

// A read-only editor gets no attach or remove button, so completer and remover stay null.
// resizeEvent relies on remover existing whenever completer does, and both are made under the same
// condition.
KQRFileLineEdit::KQRFileLineEdit(QWidget *parent, bool readOnly) : QLineEdit(parent)
{
    if (!readOnly) {
        completer = makeButton(tr("Dokument auswählen"),
                               QStringLiteral(":/KQRMainWindow/Resources/icon-dokument-hinzufuegen.png"),
                               QStringLiteral("+"));
        connect(completer, &QToolButton::clicked, this, &KQRFileLineEdit::completer_clicked);
    } else {
        // The read-only editor takes the Midlight brush in all three color groups, so it stays
        // grey whether active, inactive or disabled.
        QPalette p = palette();
        const QBrush grey = p.brush(p.currentColorGroup(), QPalette::Midlight);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setBrush(group, backgroundRole(), grey);
        setPalette(p);
    }
    opener = makeButton(tr("Dokument öffnen"),
                        QStringLiteral(":/KQRMainWindow/Resources/icon-dokument-oeffnen.png"),
                        QStringLiteral("\u2197"));
    connect(opener, &QToolButton::clicked, this, &KQRFileLineEdit::opener_clicked);
    if (!readOnly) {
        remover = makeButton(tr("Dokument entfernen"),
                             QStringLiteral(":/KQRMainWindow/Resources/icon-dokument-loeschen.png"),
                             QStringLiteral("\u00D7"));
        connect(remover, &QToolButton::clicked, this, &KQRFileLineEdit::remover_clicked);
    }
    // Both variants are read-only: the text changes only through the buttons' slots, never by
    // typing.
    setReadOnly(true);
}

// Buttons are children of the line edit and are placed by resizeEvent. When the icon resource
// yields no sizes, the fallback character is shown instead.
QToolButton *KQRFileLineEdit::makeButton(const QString &tip, const QString &icon, const QString &fallback)
{
    auto *button = new QToolButton(this);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::ArrowCursor);
    button->setStyleSheet(QStringLiteral("border: none"));
    const QIcon pic(icon);
    if (pic.availableSizes().isEmpty())
        button->setText(fallback);
    else
        button->setIcon(pic);
    button->setIconSize(QSize(16, 16));
    return button;
}

QString KQRFileLineEdit::attachmentFolder(const QString &documentPath)
{
    return KQRDocument::attachmentFolder(documentPath);
}

// "plan.pdf" passes; "", "..", "../plan.pdf", "sub/plan.pdf" and "a\b" fail. The last check
// refuses any name that QFileInfo would still split into a path.
bool KQRFileLineEdit::isBareFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    return QFileInfo(name).fileName() == name;
}

// "C:/x/Plan.final.pdf" with 7 gives "Plan.final_00007.pdf", since completeBaseName keeps
// everything before the last dot. A file without a suffix gives "README_00007." with a trailing
// dot.
QString KQRFileLineEdit::attachmentName(const QString &chosenFile, int number)
{
    const QFileInfo info(chosenFile);
    // In one pass: a name holding "%3" or the like must not take the later parts.
    return QStringLiteral("%1_%2.%3")
        .arg(info.completeBaseName(), QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')),
             info.suffix());
}

// While a dialog or copy is running, every event to the line edit counts as handled and never
// reaches QLineEdit. Event filters still see it, because they run before event().
bool KQRFileLineEdit::event(QEvent *e)
{
    if (file_dialog_open)
        return true;
    return QLineEdit::event(e);
}

void KQRFileLineEdit::keyPressEvent(QKeyEvent *e)
{
    // In a table Tab goes on to the next cell, so the buttons are never reached by it: Alt+Down
    // attaches or opens, as it opens the other fields' pop-ups, and Delete removes.
    const bool alt = (e->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
    if (alt && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up)) {
        // A filled cell opens its attachment. An empty one starts attaching, but only in an editor
        // that has the attach button.
        if (!text().isEmpty())
            opener_clicked();
        else if (completer)
            completer_clicked();
        return;
    }
    // Delete needs no modifier, an editable editor and a name to remove; every other key goes to
    // QLineEdit.
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier && remover && !text().isEmpty()) {
        remover_clicked();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// Runs each time the editor appears: any selection of the name is dropped, and the buttons are
// matched to the text setEditorData put in.
void KQRFileLineEdit::showEvent(QShowEvent *e)
{
    QLineEdit::showEvent(e);
    deselect();
    updateButtons();
}

// At most one of attach and open is visible: a name shows open and remove, an empty cell shows
// attach.
void KQRFileLineEdit::updateButtons()
{
    const bool filled = !text().isEmpty();
    opener->setVisible(filled);
    if (remover)
        remover->setVisible(filled);
    if (completer)
        completer->setVisible(!filled);
}

// Buttons are 14 pixels wide and inset by the frame width f, and the right text margin keeps the
// text from running under them. With w 200 and f 1: remover and completer at x 185, opener at 169,
// margin 34; read-only: opener at 185, margin 16.
void KQRFileLineEdit::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    const int w = width();
    const int h = height();
    const int f = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, opener);
    for (QToolButton *b : {completer, opener, remover})
        if (b)
            b->resize(14, h - 2 * f);
    const QMargins margins = textMargins();
    if (completer) {
        // Remover and completer share the rightmost slot, which works only because updateButtons
        // never shows both at once.
        remover->move(w - 14 - f, f);
        opener->move(w - 29 - 2 * f, f);
        completer->move(w - 14 - f, f + 1);
        setTextMargins(margins.left(), margins.top(), 30 + 4 * f, margins.bottom());
    } else {
        opener->move(w - 14 - f, f + 1);
        setTextMargins(margins.left(), margins.top(), 14 + 2 * f, margins.bottom());
    }
}

// Returns the last number given, 0 when none was given yet, or -1 on failure. The number is a
// QString of digits in the Qt 4.8 stream format, the same one save_counter writes.
int KQRFileLineEdit::read_counter(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QDataStream in(&file);
        in.setVersion(QDataStream::Qt_4_8);
        QString digits;
        in >> digits;
        bool ok = false;
        const int value = digits.toInt(&ok, 10);
        // A garbage or negative counter starts the numbering again; the copy never overwrites.
        return ok && value > 0 ? value : 0;
    }
    // A counter that exists but cannot be read is an error. A missing one is created empty, which
    // also shows that the folder is writable; if it cannot be created, -1 is returned without a
    // warning.
    if (file.exists()) {
        Prompter::warning(this, tr("Fehler"), tr("Der Zähler konnte nicht gelesen werden."));
        return -1;
    }
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.close();
    return 0;
}

void KQRFileLineEdit::save_counter(const QString &path, int value)
{
    QFile file(path);
    // Truncate keeps a shorter number from leaving old bytes behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Prompter::warning(this, tr("Fehler"), tr("Der Zähler konnte nicht gespeichert werden."));
        return;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_4_8);
    out << QString::number(value);
}

void KQRFileLineEdit::completer_clicked()
{
    KQRDocument *document = KQRDocument::theDocument;
    if (!document)
        return;
    // The attachment folder is derived from the document's path, so an unsaved project has nowhere
    // to keep copies.
    if (document->getFilepath().isEmpty()) {
        Prompter::information(
            nullptr, tr("Dokument speichern"),
            tr("Bitte speichern Sie zunächst das Projekt, anschließend können Sie Dokumente "
               "hizufügen."));
        return;
    }
    // Set around the modal dialog, so neither event() nor the delegate's filter closes the editor
    // while the focus is in the dialog.
    file_dialog_open = true;
    const QString chosen =
        KQRFileDialogHelper::getOpenFileName(nullptr, tr("Dokument auswählen"), QString(), QString(), nullptr,
                                             {}, KQRFileDialogHelper::FD_DOCUMENT_ADD);
    file_dialog_open = false;
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty()) {
        setFocus();
        return;
    }
    const QString folder = attachmentFolder(document->getFilepath());
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        Prompter::warning(this, tr("Fehler"),
                          tr("Der Ordner für das Speichern der Dokumente konnte nicht erstellt "
                             "werden."));
        setFocus();
        return;
    }
    const QString counter = folder + QLatin1Char('/') + CounterFile;
    const int n = read_counter(counter);
    // Below zero the counter could not be read or made; any warning has already been shown.
    if (n < 0) {
        setFocus();
        return;
    }
    // A number already taken (a counter file lost or written back, a copy cut off by a crash)
    // is passed over: nothing is overwritten, and the next attachment does not fail on it again.
    int number = n + 1;
    const auto taken = [&folder](const QString &name) {
        const QString path = folder + QLatin1Char('/') + name;
        return QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".part"));
    };
    // Example: counter 4 with "Plan_00005.pdf" and "Plan_00006.pdf.part" present gives 7. If all
    // NamesTried numbers are taken, the last one is still tried and the copy refuses it, since it
    // never overwrites.
    for (int tried = 0; tried < NamesTried && taken(attachmentName(chosen, number)); ++tried)
        ++number;
    const QString name = attachmentName(chosen, number);
    bool cancelled = false;
    if (copyChosen(chosen, folder + QLatin1Char('/') + name, &cancelled)) {
        // The counter advances only after a successful copy, so a failed or cancelled copy uses up
        // no number.
        save_counter(counter, number);
        setText(name);
        // A new attachment replaces the cleared name, so no earlier removal stays pending.
        removed_name.clear();
        updateButtons();
        doc_modified = true;
    } else if (!cancelled) {
        Prompter::warning(this, tr("Fehler"), tr("Die gewählte Datei konnte nicht kopiert werden."));
    }
    setFocus();
}

// Files below ProgressFrom are copied in one QFile::copy call, with no progress window.
bool KQRFileLineEdit::copyChosen(const QString &chosen, const QString &target, bool *cancelled)
{
    // QFile::copy never overwrites an existing file.
    if (QFileInfo(chosen).size() < ProgressFrom)
        return QFile::copy(chosen, target);
    // A film or a scanned plan of hundreds of megabytes would hold the window for seconds: it is
    // copied in pieces behind a progress window, into a name of its own that takes the target's
    // name only when whole (a rename never overwrites either).
    QFile in(chosen);
    // An existing target is refused up front, the same way QFile::copy refuses it.
    if (!in.open(QIODevice::ReadOnly) || QFileInfo::exists(target))
        return false;
    QFile out(target + QStringLiteral(".part"));
    // NewOnly fails when a ".part" file of that name is left over; completer_clicked passes over
    // such numbers beforehand.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const qint64 size = in.size();
    // The scale runs to 1000, but the value is kept at 999 at most while copying. Reaching the
    // maximum would by default reset and hide the dialog.
    QProgressDialog progress(tr("Das Dokument wird kopiert ..."), tr("Abbrechen"), 0, 1000, this);
    progress.setWindowTitle(tr("Dokument auswählen"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // The editor stays open while the progress window has the focus, as for the file dialog.
    file_dialog_open = true;
    QByteArray piece;
    qint64 copied = 0;
    bool ok = true;
    while (ok && copied < size && !progress.wasCanceled()) {
        // Pieces of 4 MiB: after the first piece of a 100 MiB file the bar stands at 40.
        piece = in.read(qint64(4) << 20);
        // An empty read before the end, or a short write, ends the loop as a failure.
        ok = !piece.isEmpty() && out.write(piece) == piece.size();
        copied += piece.size();
        progress.setValue(int(qMin<qint64>(999, copied * 1000 / qMax<qint64>(1, size))));
    }
    *cancelled = progress.wasCanceled();
    // Comparing copied with the size read at the start also fails a file that changed length
    // during the copy. Flushing happens before close so write errors are caught.
    ok = ok && !*cancelled && copied == size && out.flush();
    out.close();
    // The rename happens only after close and with no device error, so the target name only ever
    // holds a complete copy.
    ok = ok && out.error() == QFileDevice::NoError && out.rename(target);
    file_dialog_open = false;
    // On any failure or cancel only the ".part" file is deleted; the target was never written.
    if (!ok)
        out.remove();
    return ok;
}

// The path is built only when a saved document and a name both exist. Callers still check the name
// with isBareFileName before touching the file.
QString KQRFileLineEdit::attachmentPath() const
{
    KQRDocument *document = KQRDocument::theDocument;
    if (!document || document->getFilepath().isEmpty() || text().isEmpty())
        return QString();
    return attachmentFolder(document->getFilepath()) + QLatin1Char('/') + text();
}

void KQRFileLineEdit::opener_clicked()
{
    const QString path = attachmentPath();
    if (path.isEmpty()) {
        setFocus();
        return;
    }
    const QFileInfo info(path);
    // Only a bare name that points to an existing file is opened; anything else gets the not-found
    // warning.
    if (isBareFileName(text()) && info.isFile()) {
        // The desktop may find no program for the file, also only after a while; the cell
        // editor may be gone by then, so the warning goes to its window.
        QPointer<QWidget> owner(window());
        const QString name = text();
        Opener::open(QUrl::fromLocalFile(info.absoluteFilePath()), owner, [owner, name] {
            Prompter::warning(owner, tr("Fehler"),
                              tr("Das Dokument %1 konnte nicht geöffnet werden. Es ist kein Programm "
                                 "eingerichtet, das Dateien dieser Art öffnet.")
                                  .arg(name));
        });
        return;
    }
    Prompter::warning(this, tr("Fehler"), tr("Dokument wurde nicht gefunden"));
    setFocus();
}

// Removing never deletes a file here. A valid attachment has its name kept in removed_name; any
// other name is just cleared with nothing kept, so no file is queued for it.
void KQRFileLineEdit::remover_clicked()
{
    const QString path = attachmentPath();
    if (path.isEmpty()) {
        setFocus();
        return;
    }
    if (isBareFileName(text()) && QFileInfo(path).isFile()) {
        removed_name = text();
        clear();
        updateButtons();
        return;
    }
    clear();
    setFocus();
}

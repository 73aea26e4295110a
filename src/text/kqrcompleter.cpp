/*
 * A QCompleter for one field of one table, whose entries come from the application's settings
 * under "<language group>/<table>/<field>" along with the field's enabled flag, register index and
 * table and column ids. The constructor reads the stored state into entries and their shortened
 * display forms, and the display forms feed a QStringListModel. A line edit parent adds its text
 * on editingFinished through appendEntry, which rereads the stored list first and writes it back
 * at once. Entries deleted with the Delete key in the popup stay in m_deleted and are filtered out
 * of rereads until a write succeeds. Every write sets completer_modified, which the exchange uses
 * to decide on an export.
 */
#include "text/kqrcompleter.h"

#include "platform/settingsfile.h"

#include "document/completerstore.h"
#include "text/editor/completereditor.h"
#include "text/kqrcompleterlineedit.h"
#include "text/kqrcompletertextedit.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QKeyEvent>
#include <QSettings>
#include <QStringListModel>

namespace
{
const int DisplayLength = 60;
} // namespace

int KQRCompleter::storedArraySize(QSettings &settings)
{
    // The stored size is capped by the highest element group present: size 5 with groups 1 to 3
    // gives 3, so reads never run past stored elements. Non-numeric groups count as 0.
    const int size = settings.value(QStringLiteral("values/size"), 0).toInt();
    settings.beginGroup(QStringLiteral("values"));
    int highest = 0;
    for (const QString &g : settings.childGroups())
        highest = qMax(highest, g.toInt());
    settings.endGroup();
    return qBound(0, size, highest);
}

KQRCompleter::KQRCompleter(int registerIndex, const QString &tableTitle, const int &tableId,
                           const QString &fieldTitle, const int &columnId, QObject *parent)
    : QCompleter(parent), tableId(tableId), columnId(columnId), m_registerIndex(registerIndex),
      m_tableTitle(tableTitle),
      m_fieldTitle(fieldTitle.isEmpty() ? CompleterStore::SimpleFieldTitle : fieldTitle)
{
    CompleterEditor::resetToDefaults(true);
    readSettings();

    // The model shows the display forms; entries keeps the full texts at the same rows.
    m_model = new QStringListModel(displayEntries, this);
    setModel(m_model);
    setCaseSensitivity(Qt::CaseInsensitive);
    setCompletionMode(QCompleter::PopupCompletion);
    // Emitted with the source index before the text: remember which entry was chosen.
    connect(this, QOverload<const QModelIndex &>::of(&QCompleter::activated), this,
            [this](const QModelIndex &index) { m_chosenRow = index.row(); });

    // Only a line edit parent adds its text on editingFinished; both kinds of parent learn whether
    // the completer is enabled.
    if (auto *lineEdit = qobject_cast<KQRCompleterLineEdit *>(parent)) {
        connect(lineEdit, &QLineEdit::editingFinished, this, &KQRCompleter::updateFromWidget);
        lineEdit->enableCompleter(enabled);
    } else if (auto *textEdit = qobject_cast<KQRCompleterTextEdit *>(parent)) {
        textEdit->enableCompleter(enabled);
    }
    // The filter on the popup catches the Delete key; see eventFilter.
    popup()->installEventFilter(this);
}

KQRCompleter::~KQRCompleter()
{
    // Writes only unsaved changes, such as popup deletions, so an unchanged completer does not
    // overwrite lists changed elsewhere.
    writeSettings(true);
}

QString KQRCompleter::displayForm(const QString &text)
{
    // Line breaks are shown as " | " and whitespace is collapsed before the cut: "a\nb" becomes "a
    // | b".
    QString d = text;
    d.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    return d.simplified().left(DisplayLength);
}

namespace
{
// The group of one field's list: "<language group>/<table>/<field>".
QString listGroup(const QString &languageGroup, const QString &tableTitle, const QString &fieldTitle)
{
    return languageGroup + QLatin1Char('/') + tableTitle + QLatin1Char('/') + fieldTitle;
}

// Every write of the settings goes to the disk: a value that stays is not written.
void setIfDifferent(QSettings &settings, const QString &key, int value)
{
    const QVariant stored = settings.value(key);
    // Compared as text, since a value read back from the settings file may come back as a string.
    if (!stored.isValid() || stored.toString() != QString::number(value))
        settings.setValue(key, value);
}
} // namespace

void KQRCompleter::readEntries(QSettings &settings, const QSet<QString> &deleted, QStringList *entries,
                               QStringList *displayEntries)
{
    const int size = storedArraySize(settings);
    settings.beginReadArray(QStringLiteral("values"));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const QString text = settings.value(QStringLiteral("centry")).toString();
        // Blank entries and entries deleted in the popup are dropped, so entries may hold fewer
        // texts than the stored size.
        if (text.simplified().isEmpty() || deleted.contains(text))
            continue;
        *entries << text;
        if (displayEntries)
            *displayEntries << displayForm(text);
    }
    settings.endArray();
}

void KQRCompleter::readStoredList()
{
    QSettings settings;
    readStoredList(settings, CompleterStore::languageGroup(settings));
}

void KQRCompleter::readStoredList(QSettings &settings, const QString &languageGroup)
{
    entries.clear();
    displayEntries.clear();
    settings.beginGroup(listGroup(languageGroup, m_tableTitle, m_fieldTitle));
    readEntries(settings, m_deleted, &entries, &displayEntries);
    settings.endGroup();
}

void KQRCompleter::readSettings()
{
    QSettings settings;
    readSettings(settings);
}

void KQRCompleter::readSettings(QSettings &settings)
{
    const QString languageGroup = CompleterStore::languageGroup(settings);
    settings.beginGroup(languageGroup);
    settings.beginGroup(m_tableTitle);
    // -1 marks a missing id; only whether an id is present is recorded, not its value.
    hasStoredTableId = settings.value(QStringLiteral("tableID"), -1).toInt() != -1;
    settings.beginGroup(m_fieldTitle);
    enabled = settings.value(QStringLiteral("enabled"), true).toBool();
    // A stored register index overrides the one passed to the constructor.
    m_registerIndex = settings.value(QStringLiteral("regIdx"), m_registerIndex).toInt();
    hasStoredColumnId = settings.value(QStringLiteral("columnID"), -1).toInt() != -1;
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
    readStoredList(settings, languageGroup);
}

bool KQRCompleter::writeList(QSettings &settings, const QString &languageGroup, const QString &tableTitle,
                             int tableId, const QString &fieldTitle, bool enabled, int registerIndex,
                             int columnId, const QStringList &entries)
{
    settings.beginGroup(languageGroup);
    settings.beginGroup(tableTitle);
    // Ids and flags are written every time, then the whole list; the result tells whether the
    // settings reached the disk.
    settings.setValue(QStringLiteral("tableID"), tableId);
    settings.beginGroup(fieldTitle);
    settings.setValue(QStringLiteral("enabled"), enabled);
    settings.setValue(QStringLiteral("regIdx"), registerIndex);
    settings.setValue(QStringLiteral("columnID"), columnId);
    // Removed first, so no stale tail of a longer list stays behind.
    settings.remove(QStringLiteral("values"));
    settings.beginWriteArray(QStringLiteral("values"));
    for (int i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("centry"), entries.at(i));
    }
    settings.endArray();
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
    return SettingsFile::syncedWhole(settings);
}

void KQRCompleter::writeSettings(bool onlyIfModified)
{
    if (onlyIfModified && !modified)
        return;
    QSettings settings;
    const bool written = writeList(settings, CompleterStore::languageGroup(settings), m_tableTitle, tableId,
                                   m_fieldTitle, enabled, m_registerIndex, columnId, entries);
    // Set whether or not the write succeeded, which marks the lists for the next exchange export.
    completer_modified = true;
    if (written) {
        // Written: a later destruction must not write this state over newer lists.
        modified = false;
        m_deleted.clear();
    }
}

void KQRCompleter::storeIds(QSettings &settings, int registerIndex, const QString &tableTitle, int tableId,
                            const QString &fieldTitle, int columnId, bool rewriteRegisterIndex)
{
    const QString field = fieldTitle.isEmpty() ? CompleterStore::SimpleFieldTitle : fieldTitle;
    const QString languageGroup = CompleterStore::languageGroup(settings);
    const QString list = listGroup(languageGroup, tableTitle, field);
    // The list is rewritten only when either id is missing, keeping its stored enabled flag,
    // register index and entries while adding the ids.
    const bool idsStored =
        settings.value(languageGroup + QLatin1Char('/') + tableTitle + QStringLiteral("/tableID"), -1)
                .toInt() != -1 &&
        settings.value(list + QStringLiteral("/columnID"), -1).toInt() != -1;
    if (!idsStored) {
        settings.beginGroup(list);
        const bool enabled = settings.value(QStringLiteral("enabled"), true).toBool();
        const int storedRegister = settings.value(QStringLiteral("regIdx"), registerIndex).toInt();
        QStringList entries;
        readEntries(settings, QSet<QString>(), &entries, nullptr);
        settings.endGroup();
        writeList(settings, languageGroup, tableTitle, tableId, field, enabled, storedRegister, columnId,
                  entries);
    }
    if (rewriteRegisterIndex)
        setIfDifferent(settings, list + QStringLiteral("/regIdx"), registerIndex);
}

void KQRCompleter::resetCompleterRegIdx(int index, QSettings &settings)
{
    setIfDifferent(settings,
                   listGroup(CompleterStore::languageGroup(settings), m_tableTitle, m_fieldTitle) +
                       QStringLiteral("/regIdx"),
                   index);
}

void KQRCompleter::appendEntry(const QString &text)
{
    const QString t = text.trimmed();
    if (t.simplified().isEmpty())
        return;
    // Others (the list editor, an import) may have changed the stored list meanwhile.
    readStoredList();
    // A text already present is not moved; the model is only refreshed with the reread list.
    if (entries.contains(t)) {
        m_model->setStringList(displayEntries);
        return;
    }
    modified = true;
    // New texts go first, so the latest entry leads the list.
    entries.prepend(t);
    displayEntries.prepend(displayForm(t));
    m_model->setStringList(displayEntries);
    // Written at once rather than left to the destructor.
    writeSettings(false);
}

void KQRCompleter::updateFromWidget()
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(parent()))
        appendEntry(lineEdit->text());
}

QString KQRCompleter::getMultiLineEntry(const QString &display) const
{
    // Maps a chosen display form back to its full text: the row remembered from activated wins
    // when its display form matches, else the first row with that display form, else the display
    // itself. Two entries with equal display forms therefore resolve to the row actually chosen.
    if (m_chosenRow >= 0 && m_chosenRow < entries.size() && displayEntries.at(m_chosenRow) == display)
        return entries.at(m_chosenRow);
    const int i = displayEntries.indexOf(display);
    if (i >= 0 && i < entries.size())
        return entries.at(i);
    return display;
}

void KQRCompleter::enableParent()
{
    if (auto *lineEdit = qobject_cast<KQRCompleterLineEdit *>(parent()))
        lineEdit->enableCompleter(enabled);
    else if (auto *textEdit = qobject_cast<KQRCompleterTextEdit *>(parent()))
        textEdit->enableCompleter(enabled);
}

void KQRCompleter::updateStatus()
{
    readSettings();
    m_model->setStringList(displayEntries);
    // The remembered row may no longer match the reread list.
    m_chosenRow = -1;
    enableParent();
}

void KQRCompleter::setActive(bool on)
{
    enabled = on;
    popup()->setEnabled(on);
}

void KQRCompleter::deleteCurrentPopupEntry()
{
    QAbstractItemView *view = popup();
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    auto *proxy = qobject_cast<QAbstractProxyModel *>(completionModel());
    // The popup shows the filtered completion model; mapToSource gives the row in m_model and in
    // entries.
    const int row = proxy ? proxy->mapToSource(current).row() : -1;
    if (row < 0 || row >= entries.size())
        return;
    const int shownRow = current.row();
    // Remembered so that rereads before the next successful write do not bring the entry back.
    m_deleted.insert(entries.at(row));
    entries.removeAt(row);
    displayEntries.removeAt(row);
    m_model->removeRows(row, 1);
    m_chosenRow = -1;
    modified = true;
    const int count = completionModel()->rowCount();
    if (count == 0) {
        view->setCurrentIndex(QModelIndex());
        return;
    }
    // The selection stays at the same visible row, or moves to the last row when the deleted row
    // was last.
    view->setCurrentIndex(completionModel()->index(qMin(shownRow, count - 1), 0));
}

bool KQRCompleter::eventFilter(QObject *watched, QEvent *event)
{
    // Delete in the popup removes the highlighted entry and is consumed; all other events go to
    // QCompleter, which drives the popup.
    if (event->type() == QEvent::KeyPress && qobject_cast<QAbstractItemView *>(watched) &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteCurrentPopupEntry();
        return true;
    }
    return QCompleter::eventFilter(watched, event);
}

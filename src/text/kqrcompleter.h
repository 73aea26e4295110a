#pragma once

#include <QCompleter>
#include <QSet>
#include <QStringList>

class QStringListModel;

// The texts entered earlier into one field, kept per interface language in the settings
// and offered newest first in a popup.
class QSettings;

class KQRCompleter : public QCompleter
{
    Q_OBJECT

public:
    KQRCompleter(int registerIndex, const QString &tableTitle, const int &tableId, const QString &fieldTitle,
                 const int &columnId, QObject *parent = nullptr);
    ~KQRCompleter() override;

    // One line of at most 60 characters for the popup.
    static QString displayForm(const QString &text);
    // Entries of the list the settings are positioned at; a stored size from an imported file
    // never counts beyond the elements that are there.
    static int storedArraySize(QSettings &settings);
    // Gives a list the ids the exchange with the mobile app knows it by, where they are not
    // stored yet, as a completer of that field would; with rewriteRegisterIndex its register
    // too. Builds no completer: the window does this for every list of the open report.
    static void storeIds(QSettings &settings, int registerIndex, const QString &tableTitle, int tableId,
                         const QString &fieldTitle, int columnId, bool rewriteRegisterIndex);

    int registerIndex() const { return m_registerIndex; }
    QString tableTitle() const { return m_tableTitle; }
    QString fieldTitle() const { return m_fieldTitle; }
    const QStringList &entryList() const { return entries; }
    const QStringList &displayEntryList() const { return displayEntries; }
    bool isModified() const { return modified; }

    void readSettings();
    void readSettings(QSettings &settings);
    void writeSettings(bool onlyIfModified);
    void resetCompleterRegIdx(int index, QSettings &settings);

    // The full text for a display text; the entry chosen in the popup wins over an
    // earlier one with the same display text.
    QString getMultiLineEntry(const QString &display) const;
    void updateStatus();
    void setActive(bool on);

    int tableId;
    int columnId;
    bool enabled = true;
    bool hasStoredTableId = false;
    bool hasStoredColumnId = false;

public slots:
    void appendEntry(const QString &text);
    void updateFromWidget();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readStoredList();
    void readStoredList(QSettings &settings, const QString &languageGroup);
    // The stored list of the group the settings are positioned at, blank texts and the
    // deleted ones left out.
    static void readEntries(QSettings &settings, const QSet<QString> &deleted, QStringList *entries,
                            QStringList *displayEntries);
    // The list's group as writeSettings leaves it; false where the settings could not be written.
    static bool writeList(QSettings &settings, const QString &languageGroup, const QString &tableTitle,
                          int tableId, const QString &fieldTitle, bool enabled, int registerIndex,
                          int columnId, const QStringList &entries);
    void enableParent();
    void deleteCurrentPopupEntry();

    int m_registerIndex;
    QString m_tableTitle;
    QString m_fieldTitle;
    bool modified = false;
    QStringList entries;
    QStringList displayEntries;
    // Entries removed with the Delete key and not yet written, so a merge with the
    // stored list does not bring them back.
    QSet<QString> m_deleted;
    QStringListModel *m_model;
    int m_chosenRow = -1;
};

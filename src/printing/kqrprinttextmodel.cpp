/*
 * Holds the user's wording of the print texts. m_templates keeps the defaults in index order for
 * text(i), and m_rows holds the (template, user text) pairs that the table shows and edits. The
 * constructor first gives each default itself as its text, then overlays the stored rows with
 * readSettings. writeSettings replaces the whole stored group. setData checks the placeholders and
 * may ask through Prompter, then sets the modified flag that the editor dialog consults before
 * closing.
 */
#include "printing/kqrprinttextmodel.h"

#include "document/completerstore.h"

#include "platform/prompter.h"
#include "printing/cwktexts.h"

#include <QBrush>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>

const QString KQRPrintTextModel::GroupPattern = QStringLiteral("printTexts_%1");
const QString KQRPrintTextModel::VersionKey = QStringLiteral("version");
const QString KQRPrintTextModel::ValuesKey = QStringLiteral("values");
const QString KQRPrintTextModel::TemplateKey = QStringLiteral("centry");
const QString KQRPrintTextModel::UserTextKey = QStringLiteral("transEntry");

KQRPrintTextModel::KQRPrintTextModel(const QStringList &defaults, QObject *parent)
    : QAbstractTableModel(parent), m_templates(defaults)
{
    initSettings(defaults);
    readSettings();
}

QString KQRPrintTextModel::settingsGroup()
{
    // Each interface language has its own group, so wording stored for one language never applies
    // to another.
    return GroupPattern.arg(CompleterStore::interfaceLanguage());
}

QString KQRPrintTextModel::text(int i) const
{
    // An index outside the defaults gives an empty string.
    if (i < 0 || i >= m_templates.size())
        return QString();
    const QString &templ = m_templates.at(i);
    // This is a linear scan, and the first row with the same template wording wins. With no such
    // row, the default wording itself is returned.
    for (const Row &row : m_rows) {
        if (row.first == templ)
            return row.second;
    }
    return templ;
}

void KQRPrintTextModel::initSettings(const QStringList &defaults)
{
    beginResetModel();
    m_rows.clear();
    for (const QString &t : defaults)
        m_rows.append(Row(t, t));
    endResetModel();
}

bool KQRPrintTextModel::readSettings()
{
    m_modified = false;
    QSettings settings;
    settings.beginGroup(settingsGroup());
    // A missing version (-1), or a stored version of 2 or lower, is ignored. The rows stay as
    // initSettings left them and the result is false.
    if (settings.value(VersionKey, -1).toInt() <= 2)
        return false;
    const int size = settings.beginReadArray(ValuesKey);
    if (size <= 0) {
        settings.endArray();
        return false;
    }

    // The rows from before reading are kept so that defaults without a stored entry can be put
    // back.
    const QVector<Row> previous = m_rows;
    QStringList pending;
    for (const Row &row : previous)
        pending.append(row.first);

    beginResetModel();
    m_rows.clear();
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const QString templ = settings.value(TemplateKey).toString();
        const QString userText = settings.value(UserTextKey).toString();
        if (!pending.contains(templ))
            continue; // no longer a default text, or already taken by an equal one
        // removeAll drops every copy, so a wording that appears twice among the defaults ends up
        // with one row.
        pending.removeAll(templ);
        m_rows.append(Row(templ, userText));
    }
    settings.endArray();

    // Defaults without a stored version keep their row, roughly at their old place.
    for (const QString &templ : qAsConst(pending)) {
        for (int p = 0; p < previous.size(); ++p) {
            if (previous.at(p).first != templ)
                continue;
            // The old position is clamped to the current size. Example: previous rows [A, B, C]
            // with only C stored gives [C]. A goes back at 0, giving [A, C], and B at 1, giving
            // [A, B, C].
            m_rows.insert(qMin(p, m_rows.size()), previous.at(p));
            break;
        }
    }
    endResetModel();
    return true;
}

bool KQRPrintTextModel::writeSettings()
{
    QSettings settings;
    settings.beginGroup(settingsGroup());
    // The whole group is cleared first, so rows that no longer exist leave no stored entries
    // behind.
    settings.remove(QString());
    // StoredVersion 3 is the lowest version that readSettings accepts.
    settings.setValue(VersionKey, StoredVersion);
    settings.beginWriteArray(ValuesKey, m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(TemplateKey, m_rows.at(i).first);
        settings.setValue(UserTextKey, m_rows.at(i).second);
    }
    settings.endArray();
    settings.endGroup();
    m_modified = false;
    return true;
}

QMap<QString, QString> KQRPrintTextModel::entries() const
{
    QMap<QString, QString> map;
    // When templates are equal, the later row's text overwrites the earlier one in the map.
    for (const Row &row : m_rows)
        map.insert(row.first, row.second);
    return map;
}

QMap<QString, QString> KQRPrintTextModel::getValues()
{
    const CWkTexts *texts = CWkTexts::self();
    // Without a model in CWkTexts, the map is empty.
    return texts->model ? texts->model->entries() : QMap<QString, QString>();
}

QStringList KQRPrintTextModel::placeholders(const QString &text)
{
    // The greedy digit run makes "%12" one token, not "%1" followed by "2".
    static const QRegularExpression re(QStringLiteral("(%[0-9]+)"));
    QStringList tokens;
    int pos = 0;
    while (pos < text.size()) {
        const QRegularExpressionMatch m = re.match(text, pos);
        if (!m.hasMatch())
            break;
        tokens.append(m.captured(1));
        // The search resumes one past the match start. Example: "%1%2" gives "%1" at 0, and the
        // next search from 1 finds "%2".
        pos = m.capturedStart() + 1;
    }
    return tokens;
}

bool KQRPrintTextModel::placeholdersMatch(const QString &templ, const QString &edited)
{
    // The lists are compared as multisets: each template token must be found and removed once, and
    // any leftover is an extra. "%2 %1" matches "%1 %2", but "%1 %1" fails because %2 is missing.
    QStringList left = placeholders(edited);
    for (const QString &token : placeholders(templ)) {
        const int at = left.indexOf(token);
        if (at < 0)
            return false;
        left.removeAt(at);
    }
    return left.isEmpty();
}

int KQRPrintTextModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int KQRPrintTextModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant KQRPrintTextModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() > 1)
        return QVariant();
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return index.column() == 0 ? row.first : row.second;
    case Qt::ForegroundRole:
        // The template column is drawn black and the user text red.
        return QBrush(index.column() == 0 ? Qt::black : Qt::red);
    default:
        return QVariant();
    }
}

bool KQRPrintTextModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the user text column takes edits, matching flags(), and only through the edit role.
    if (!index.isValid() || index.column() != 1 || role != Qt::EditRole || index.row() >= m_rows.size())
        return false;
    Row &row = m_rows[index.row()];
    const QString edited = value.toString();
    if (!placeholdersMatch(row.first, edited)) {
        const int chosen = Prompter::instance()->choose(
            Prompter::Warning, nullptr, tr("Fehler in Parametern"),
            tr("Anzahl oder Format der Parameter stimmt nicht!\nMöchten Sie den Text trotzdem ändern?"),
            QString(), {tr("Text ändern"), tr("Abbrechen")}, -1);
        // Only the first button, "Text ändern", keeps the edit; any other answer leaves the row
        // unchanged.
        if (chosen != 0)
            return false;
    }
    row.second = edited;
    m_modified = true;
    emit dataChanged(index, index);
    return true;
}

QVariant KQRPrintTextModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section;
    if (section == 0)
        return tr("Vorlage");
    if (section == 1)
        return tr("Druckausgabe");
    return QVariant();
}

Qt::ItemFlags KQRPrintTextModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 1)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

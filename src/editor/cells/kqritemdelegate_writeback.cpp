// Writing an edited cell back, with the rules by which one cell changes others.
#include "document/documenthost.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/cells/cwkcompanycombobox.h"
#include "editor/cells/kqrfilelineedit.h"
#include "editor/cells/kqritemdelegate.h"
#include "editor/cells/kqrtexteditcombobox.h"
#include "platform/prompter.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QSpinBox>
#include <QTextEdit>
#include <QTime>

namespace
{
using K = KQREditorKinds;

const QString Id = QStringLiteral("id");
const QString EntryId = QStringLiteral("entry_id");
const QString CompanyId = QStringLiteral("company_id");
const QString ImageCount = QStringLiteral("image_cnt");
const QString Description = QStringLiteral("description");

// The row of the document model behind an index of the view's model.
int sourceRow(const QModelIndex &index)
{
    if (auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        return proxy->mapToSource(index).row();
    return index.row();
}

void warnInvalidValue()
{
    Prompter::warning(nullptr, KQRItemDelegate::tr("Warnung"),
                      KQRItemDelegate::tr("Sie haben eine ungültigen Wert eingegeben."));
}

QVariant timeValue(const QTime &time)
{
    return time.isValid() ? QVariant(time) : QVariant();
}
} // namespace

// Collapses each run of spaces into one space and keeps tabs and line breaks as they are, so "a
// b" becomes "a b". An empty text becomes a single space, which means a non-empty input never
// gives an empty result. The writers that use it test blankness with trimmed().
QString KQRItemDelegate::check_text(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral(" ");
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Compares against the result built so far, not the input, so only the first space of a
        // run gets through.
        if (c == QLatin1Char(' ') && result.endsWith(QLatin1Char(' ')))
            continue;
        result.append(c);
    }
    return result;
}

// Looks for an exact match of the raw text against the description of any row, without collapsing
// spaces. fetch_all runs before rowCount is read, so the scan covers whatever it loads. A null
// model or an empty text counts as no duplicate.
bool KQRItemDelegate::checkDfcyDescription(const QString &text, KQRSqlTableModel *model) const
{
    if (!model || text.isEmpty())
        return false;
    model->fetch_all();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->data(row, Description, Qt::EditRole).toString() == text)
            return true;
    return false;
}

// Formats signed minutes as h:mm: 135 gives "2:15" and -65 gives "-1:05". Zero gives an empty
// string, so a zero duration shows as a blank field and a stored zero looks untouched to
// writeDuration.
QString KQRItemDelegate::minutesText(int minutes)
{
    if (minutes == 0)
        return QString();
    const int m = qAbs(minutes);
    return QStringLiteral("%1%2:%3")
        .arg(minutes < 0 ? QStringLiteral("-") : QString())
        .arg(m / 60)
        .arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString KQRItemDelegate::numberText(const QVariant &value)
{
    // Uses two decimals in the current locale, so 7.5 shows as "7,50" under a German locale; null
    // or invalid gives an empty string. writeNumber compares the editor text with this to tell
    // whether the field was left as shown.
    return !value.isValid() || value.isNull() ? QString() : QLocale().toString(value.toDouble(), 'f', 2);
}

bool KQRItemDelegate::parseDuration(const QString &text, int *minutes)
{
    // Accepts only "hours:minutes" with two non-negative decimal integers. SkipEmptyParts makes
    // ":30" and "2:" fail the count test. Minutes above 59 are not refused, so "1:75" gives 60 +
    // 75 = 135.
    const QStringList parts = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return false;
    bool okHours = false;
    bool okMinutes = false;
    const qlonglong hours = parts.at(0).toLongLong(&okHours, 10);
    const qlonglong mins = parts.at(1).toLongLong(&okMinutes, 10);
    if (!okHours || !okMinutes || hours < 0 || mins < 0)
        return false;
    // For example, "7:20" gives 7 * 60 + 20 = 440 minutes.
    const qlonglong total = hours * 60 + mins;
    // Hours too large for the stored minutes are refused, not wrapped.
    if (hours > std::numeric_limits<int>::max() / 60 || total > std::numeric_limits<int>::max())
        return false;
    *minutes = int(total);
    return true;
}

// Picks a writer by the column's editor kind. Kinds outside 1 to 55, the read-only and count
// kinds, and a model that has no KQRSqlTableModel behind it all go to the plain write. Kinds that
// the switch does not handle try, in order, a company combo box, the text-kind handler, a
// QTextEdit with collapsed spaces, and finally the plain write.
void KQRItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    KQRSqlTableModel *table = kqrModel(index.model());
    const int kind = editorType(index.column());
    if (!table || kind < 1 || kind > 55 || kind == K::PERSON_COUNT || kind == K::NO_EDITOR ||
        kind == K::DOCUMENT_PATH_READONLY || kind == K::READONLY_LINE_EDITOR || kind == K::IMAGE_COUNT) {
        writePlainEditor(editor, model, index);
        return;
    }
    // Read before any writer runs, so the hours case can compare the stored value after the write
    // against the one before it.
    const QVariant old = index.data(Qt::EditRole);

    switch (kind) {
    case K::BREAKS_MINUTES:
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            // Left as shown, the breaks stay as stored (the box holds whole minutes from 0 on,
            // and nothing for a text) and the record's hours are not counted again.
            if (spin->text() == spin->property(ShownText).toString())
                return;
            // An emptied field clears the breaks; what cannot be read keeps the old value.
            const bool cleared = spin->cleanText().isEmpty();
            // Reached only when the text differs from what was shown. A cleared box stores no
            // breaks, and input the box does not accept is refused with a warning.
            if (!cleared && !spin->hasAcceptableInput()) {
                warnInvalidValue();
                return;
            }
            const int minutes = cleared ? 0 : spin->value();
            // Zero minutes are stored as null, the same value a cleared field gives.
            model->setData(index, minutes == 0 ? QVariant() : QVariant(minutes), Qt::EditRole);
            emit const_cast<KQRItemDelegate *>(this)->timeRecordingTimeChangedByUser(index, false);
        }
        return;
    case K::MATERIAL_QUANTITY:
    case K::READONLY_DECIMAL_EDITOR:
        writeNumber(editor, model, index);
        return;
    case K::TIME_RECORDING_HOURS:
        // writeNumber also returns true when the field was left as shown, so the signal depends on
        // the stored number actually changing, for example from 7.5 to 8.
        if (writeNumber(editor, model, index) && index.data(Qt::EditRole).toDouble() != old.toDouble())
            emit const_cast<KQRItemDelegate *>(this)->hoursChangedByUser(index);
        return;
    case K::EQUIPMENT_OPERATING_TIME:
    case K::EQUIPMENT_DOWNTIME:
        writeDuration(editor, model, index, table, kind);
        return;
    case K::DFCY_DESCRIPTION:
        writeDescription(editor, model, index, table);
        return;
    case K::DOCUMENT_PATH:
        writeDocument(editor, model, index, table);
        return;
    case K::BOOL_EDITOR:
        // Only a real check box is read as one.
        if (auto *box = qobject_cast<QCheckBox *>(editor))
            model->setData(index, box->isChecked(), Qt::EditRole);
        else
            writePlainEditor(editor, model, index);
        return;
    case K::DFCY_CHOOSER:
        writeChooser(editor, model, index, table);
        return;
    default:
        break;
    }
    // Any company combo box goes to writeCompany whatever its kind, but only after the kinds in
    // the switch above.
    if (qobject_cast<CWkCompanyComboBox *>(editor)) {
        writeCompany(editor, model, index, table, kind);
        return;
    }
    // A true result means that handler has already written the cell.
    if (setTextKindModelData(editor, model, index, table, kind))
        return;
    if (auto *text = qobject_cast<QTextEdit *>(editor)) {
        model->setData(index, check_text(text->toPlainText()), Qt::EditRole);
        return;
    }
    writePlainEditor(editor, model, index);
}

// Writes through the editor's user property, unless the editor carries a ShownValue property that
// still equals that property. Editors without ShownValue are always written.
void KQRItemDelegate::writePlainEditor(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    // Still holding what it was filled with, the editor was not touched: written back, a number
    // with decimals or a text where a number belongs would become what the spin box showed.
    const QVariant shown = editor->property(ShownValue);
    const QMetaProperty user = editor->metaObject()->userProperty();
    if (shown.isValid() && user.isValid() && user.read(editor) == shown)
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool KQRItemDelegate::writeNumber(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Returns false when the editor is not a line edit, when the text cannot be read, or when the
    // model refuses the value. It returns true when the field was left as shown and nothing was
    // written.
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return false;
    // Left as shown, the value keeps its own decimals: 7:20 hours are not cut to 7,33.
    if (edit->text() == numberText(index.data(Qt::EditRole)))
        return true;
    // An emptied field stores null, not zero.
    if (edit->text().isEmpty())
        return model->setData(index, QVariant(), Qt::EditRole);
    bool ok = false;
    const double value = QLocale().toDouble(edit->text(), &ok);
    if (!ok) {
        warnInvalidValue();
        return false;
    }
    return model->setData(index, value, Qt::EditRole);
}

// Writes one of a pair of entry and exit times and keeps operating_time in step with the pair. The
// same time written again changes nothing and recomputes nothing.
void KQRItemDelegate::writeEquipmentTime(const QTime &time, QAbstractItemModel *model,
                                         const QModelIndex &index, KQRSqlTableModel *table, int kind) const
{
    const QTime old = index.data(Qt::EditRole).toTime();
    if (old == time)
        return;
    model->setData(index, timeValue(time), Qt::EditRole);
    if (!old.isValid() && !time.isValid())
        return;
    // The derived fields are set only when the view edits the table directly, because index.row()
    // is then also the table's row.
    if (model != table)
        return;
    const int row = index.row();
    const QString other =
        kind == K::EQUIPMENT_ENTRY_TIME ? QStringLiteral("exit_time") : QStringLiteral("entry_time");
    const QTime otherTime = table->data(row, other, Qt::EditRole).toTime();
    // With only one of the two times present, nothing is computed yet.
    if (!otherTime.isValid())
        return;
    if (!time.isValid()) {
        // Clearing either time clears the pair and what was computed from it.
        table->setData(row, other, QVariant());
        table->setData(row, QStringLiteral("operating_time"), QVariant());
        return;
    }
    const QTime entry = kind == K::EQUIPMENT_ENTRY_TIME ? time : otherTime;
    const QTime exit = kind == K::EQUIPMENT_ENTRY_TIME ? otherTime : time;
    // Example: entry 22:00 and exit 06:00 give secsTo = -57600. Adding 86400 makes 28800 seconds,
    // which is stored as 480 minutes.
    int seconds = entry.secsTo(exit);
    if (seconds < 0)
        seconds += 86400; // the exit lies on the next day
    // Integer division drops any leftover seconds.
    table->setData(row, QStringLiteral("operating_time"), seconds / 60);
}

void KQRItemDelegate::writeDuration(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index,
                                    KQRSqlTableModel *table, int kind) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    // Left as shown, the duration stays as stored: the field shows whole minutes, nothing for
    // a text, and reads a time below zero back without its sign.
    if (edit->text() == edit->property(ShownText).toString())
        return;
    // A null stored duration reads as 0 here, matching the blank that minutesText shows for zero.
    const int old = index.data(Qt::EditRole).toInt();
    // Only an operating time edited directly on the table clears entry_time and exit_time.
    // Downtime never touches them.
    auto clearTimes = [&] {
        if (kind != K::EQUIPMENT_OPERATING_TIME || model != table)
            return;
        table->setData(index.row(), QStringLiteral("entry_time"), QVariant());
        table->setData(index.row(), QStringLiteral("exit_time"), QVariant());
    };
    if (edit->text().isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        // Clearing a duration that was already empty keeps the times, so opening and leaving an
        // empty cell does not wipe them.
        if (old != 0)
            clearTimes();
        return;
    }
    int minutes = 0;
    if (!parseDuration(edit->text(), &minutes)) {
        warnInvalidValue();
        return;
    }
    // A typed value equal to the stored minutes is not written, and the times stay.
    if (minutes == old)
        return;
    model->setData(index, minutes, Qt::EditRole);
    // A typed operating time replaces the times it was computed from.
    clearTimes();
}

// When a description duplicates another, it is still written, but the cell is reopened for
// editing. origDescription, reopenedCell and reopenedModel remember the text before the first
// refused attempt and the cell it belongs to. clearReopenedDescription ends that state once the
// text is unique or blank.
void KQRItemDelegate::writeDescription(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index,
                                       KQRSqlTableModel *table) const
{
    auto *edit = qobject_cast<QTextEdit *>(editor);
    if (!edit)
        return;
    const QString plain = edit->toPlainText();
    // Left as it was shown, it is not written (a duplicate still pending asks again).
    const QVariant shown = edit->property(ShownText);
    if (origDescription.isEmpty() && shown.isValid() && shown.toString() == plain)
        return;
    const QString text = check_text(plain);
    const QString old = index.data(Qt::EditRole).toString();
    const int row = sourceRow(index);

    // check_text turns an emptied text into " ", hence trimmed(). Blanking a description that had
    // text unlinks the photos of this row's entry that point at this row's id, and sets the row's
    // image count to 0.
    if (text.trimmed().isEmpty()) {
        if (!old.trimmed().isEmpty()) {
            KQRDocument *document = table->getDocument();
            const int entryId = table->data(row, EntryId, Qt::EditRole).toInt();
            if (KQRSqlTableModel *photos = document ? document->modelEntryPhoto2(entryId) : nullptr)
                photos->removeRelationsFromPhotoModel(table->data(row, Id, Qt::EditRole).toInt());
            const int countColumn = table->fieldIndex(ImageCount);
            if (countColumn >= 0)
                model->setData(index.sibling(index.row(), countColumn), 0, Qt::EditRole);
        }
        clearReopenedDescription();
    } else if (plain != old || !origDescription.isEmpty()) {
        if (checkDfcyDescription(plain, table)) {
            Prompter::warning(
                editor, tr("Mängeltabelle"),
                tr("Es existiert bereits ein Mangel mit dieser Beschreibung.\nBitte ändern Sie die "
                   "Beschreibung."));
            // A repeated refusal in the same cell keeps the text remembered at the first refusal
            // rather than the duplicate written since then.
            if (origDescription.isEmpty() || reopenedCell != QPersistentModelIndex(index)) {
                origDescription = old;
                reopenedCell = QPersistentModelIndex(index);
                reopenedModel = model;
            }
            reopenWhenClosed(editor, index);
        } else {
            clearReopenedDescription();
        }
    } else {
        clearReopenedDescription();
    }
    // Reached by every branch that did not return early, including a duplicate, so the cell always
    // holds the collapsed text.
    model->setData(index, text, Qt::EditRole);
    learnText(editor, text);
}

void KQRItemDelegate::writeDocument(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index,
                                    KQRSqlTableModel *table) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    const QString old = index.data(Qt::EditRole).toString();
    // Nothing attached or removed: an empty cell may be stored as NULL, and writing "" over it
    // would change the row, in a finished report too.
    if (edit->text() == old)
        return;
    // The edited text is written here, before any file removal is queued below.
    model->setData(index, edit->text(), Qt::EditRole);
    // The removed file goes at the next save, and only now that the cell no longer names it.
    auto *file = qobject_cast<KQRFileLineEdit *>(editor);
    KQRDocument *document = table->getDocument();
    // Removal is queued only when the file widget reports that it removed exactly the old name,
    // the name is a bare file name, and the document has a path. The removed file's path is built
    // as the attachment folder of the document path plus "/" plus that name.
    if (file && document && !old.isEmpty() && old != edit->text() && file->removedName() == old &&
        KQRFileLineEdit::isBareFileName(old) && !document->getFilepath().isEmpty())
        document->addFileToDocumentFilesToRemove(KQRFileLineEdit::attachmentFolder(document->getFilepath()) +
                                                 QLatin1Char('/') + old);
}

void KQRItemDelegate::writeCompany(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index,
                                   KQRSqlTableModel *table, int kind) const
{
    auto *combo = qobject_cast<CWkCompanyComboBox *>(editor);
    // Index 0 and no selection (-1) both leave the cell as it was.
    if (!combo || combo->currentIndex() <= 0)
        return;
    const int newId = combo->currentData(Qt::UserRole).toInt();
    const int old = index.data(Qt::EditRole).toInt();
    KQRDocument *document = table->getDocument();
    const int row = sourceRow(index);
    if (newId != old && document) {
        // relation_id links a photo to its deficiency. The deficiency takes the new company, and
        // when it has two or more images, updateCompany4PhotoModel runs for its photos with this
        // photo's row passed along.
        if (kind == K::DFCY_PHOTO_COMPANY_PICKER) {
            // The deficiency and its other photos follow the photo.
            const int relation = table->data(row, QStringLiteral("relation_id"), Qt::EditRole).toInt();
            KQRSqlTableModel *dfcy = relation > 0 ? deficiencyModel(document, table, row) : nullptr;
            const int dfcyRow = dfcy ? dfcy->rowById(relation) : -1;
            if (dfcyRow >= 0) {
                dfcy->setData(dfcyRow, CompanyId, newId);
                if (dfcy->data(dfcyRow, ImageCount, Qt::EditRole).toInt() >= 2)
                    table->updateCompany4PhotoModel(relation, newId, row);
            }
        } else if (kind == K::DFCY_COMPANY_PICKER) {
            const int entryId = table->data(row, EntryId, Qt::EditRole).toInt();
            if (KQRSqlTableModel *photos = document->modelEntryPhoto2(entryId))
                photos->updateCompany4PhotoModel(table->data(row, Id, Qt::EditRole).toInt(), newId, -1);
        }
    }
    // Written even when the id is unchanged or no document is found; only the updates to other
    // rows depend on those.
    model->setData(index, newId, Qt::EditRole);
}

void KQRItemDelegate::writeChooser(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index,
                                   KQRSqlTableModel *table) const
{
    auto *chooser = qobject_cast<KQRTextEditComboBox *>(editor);
    if (!chooser)
        return;
    // currentId is -1 when the text matches no list entry or the link was dropped.
    const int id = chooser->currentId();
    const QString text = chooser->currentText();
    const int row = sourceRow(index);
    KQRDocument *document = chooser->document() ? chooser->document() : table->getDocument();
    KQRSqlTableModel *dfcy = deficiencyModel(document, table, row);
    const int old = index.data(Qt::EditRole).toInt();
    const int photoCompany = table->data(row, CompanyId, Qt::EditRole).toInt();

    // Lowers a deficiency's image count by one, but never below zero: 3 becomes 2, 1 becomes 0, 0
    // stays 0. An id with no row is ignored.
    auto decrease = [dfcy](int dfcyId) {
        const int r = dfcy ? dfcy->rowById(dfcyId) : -1;
        if (r < 0)
            return;
        const int count = dfcy->data(r, ImageCount, Qt::EditRole).toInt();
        dfcy->setData(r, ImageCount, count < 2 ? 0 : count - 1);
    };

    if (id == -1) {
        // An empty text with no link simply stores -1.
        if (text.trimmed().isEmpty()) {
            model->setData(index, -1, Qt::EditRole);
            return;
        }
        // A new description: a new deficiency of the photo's report, linked to the photo.
        int entryId = DocumentHost::instance()->photoWindowEntryId(2);
        // The entry comes from DocumentHost first, and from the row's entry_id when that is not
        // positive.
        if (entryId <= 0)
            entryId = table->data(row, EntryId, Qt::EditRole).toInt();
        const int newRow = document && dfcy ? document->appendEntryDfcy(entryId) : -1;
        // If no deficiency row could be made, the photo is stored unlinked as -1.
        if (newRow < 0) {
            model->setData(index, -1, Qt::EditRole);
            return;
        }
        dfcy->setData(newRow, Description, text);
        dfcy->setData(newRow, CompanyId, photoCompany);
        // The new deficiency starts with this photo as its only image and with the photo's
        // company.
        dfcy->setData(newRow, ImageCount, 1);
        model->setData(index, dfcy->data(newRow, Id, Qt::EditRole).toInt(), Qt::EditRole);
        return;
    }
    if (text.trimmed().isEmpty()) {
        // Emptying a linked description unlinks the photo, takes one image from the old
        // deficiency, and resets the chooser to no link.
        decrease(old);
        model->setData(index, -1, Qt::EditRole);
        chooser->setCurrentId(-1);
        return;
    }
    // Compares against the cell's display text, so it decides whether the deficiency is renamed
    // below.
    const bool sameText = text == index.data(Qt::DisplayRole).toString();
    const int dfcyRow = dfcy ? dfcy->rowById(id) : -1;
    // Relinking moves one image count from the old deficiency to the new one, where a count of
    // zero or less becomes 1. A new deficiency without a company (0) takes the photo's company and
    // passes it to its other photos; otherwise the photo takes the deficiency's company.
    if (id != old) {
        decrease(old);
        if (dfcyRow >= 0) {
            const int count = dfcy->data(dfcyRow, ImageCount, Qt::EditRole).toInt();
            dfcy->setData(dfcyRow, ImageCount, count <= 0 ? 1 : count + 1);
            const int dfcyCompany = dfcy->data(dfcyRow, CompanyId, Qt::EditRole).toInt();
            if (dfcyCompany != photoCompany) {
                if (dfcyCompany == 0) {
                    dfcy->setData(dfcyRow, CompanyId, photoCompany);
                    if (dfcy->data(dfcyRow, ImageCount, Qt::EditRole).toInt() >= 2)
                        table->updateCompany4PhotoModel(id, photoCompany, row);
                } else {
                    table->setData(row, CompanyId, dfcyCompany);
                }
            }
        }
        model->setData(index, id, Qt::EditRole);
    }
    // Typing over a linked description renames that deficiency.
    if (!sameText && dfcyRow >= 0)
        dfcy->setData(dfcyRow, Description, text);
}

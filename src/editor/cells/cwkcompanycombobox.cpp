/*
 * Picks a person or company in an editor cell; choosing entry 0 opens a quick-add dialog supplied
 * through the static companyDialog callback. selected() is the common handler behind the three
 * slots. Any other index just marks the document modified. A newly entered person or company is
 * formatted, inserted as an item, appended to the document's person or company model, and tagged
 * with the new row's id as item data. The box also opens its list as soon as it is shown, and
 * widens the popup to fit its entries.
 */
#include "editor/cells/cwkcompanycombobox.h"

#include "document/documenthost.h"
#include "document/kqrcompanyformat.h"
#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

// Empty until it is set; without it, choosing entry 0 does nothing at all.
std::function<CWkQuickCompany(QWidget *, int)> CWkCompanyComboBox::companyDialog;

CWkCompanyComboBox::CWkCompanyComboBox(QWidget *parent) : QComboBox(parent)
{
    // The style's menu-like list reads "&" as a shortcut marker once it has to shorten an
    // entry ("GmbH & Co. KG" lost its "&"); names are shown as they are.
    setItemDelegate(new QStyledItemDelegate(this));
}

void CWkCompanyComboBox::showEvent(QShowEvent *event)
{
    QComboBox::showEvent(event);
    // A double click on the cell shows the list without a second click.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(this, &press);
}

void CWkCompanyComboBox::showPopup()
{
    // As wide as the widest entry, however narrow the column, beside the scroll bar if any.
    int width = view()->sizeHintForColumn(0) + 2 * view()->frameWidth();
    // The scroll bar shows only when there are more entries than maxVisibleItems, so only then is
    // its width added.
    if (count() > maxVisibleItems())
        width += view()->verticalScrollBar()->sizeHint().width();
    view()->setMinimumWidth(width);
    QComboBox::showPopup();
}

void CWkCompanyComboBox::slot_selectedPersonChanged(int index)
{
    selected(index, 0);
}

void CWkCompanyComboBox::slot_selectedCompanyChanged(int index)
{
    selected(index, 1);
}

void CWkCompanyComboBox::slot_selectedEntryChanged(int index)
{
    selected(index, 2);
}

// which picks the dialog layout and what may be added: 0 adds a person only, 1 a company only, and
// 2 either one, depending on the mode chosen in the dialog.
void CWkCompanyComboBox::selected(int index, int which)
{
    if (index != 0) {
        doc_modified = true;
        return;
    }
    if (!document || !companyDialog)
        return;
    const int layout = which == 0 ? personLayout : which == 1 ? companyLayout : bothLayout;
    // companyDialogActive is true only while the dialog call runs.
    companyDialogActive = true;
    const CWkQuickCompany result = companyDialog(this, layout);
    companyDialogActive = false;

    if (result.accepted) {
        const bool person = which == 0 || (which == 2 && result.mode == addPerson);
        const bool company = which == 1 || (which == 2 && result.mode == addCompany);
        if (person) {
            const QString text = KQRCompanyFormat::getCompanyFormat2(result.company, result.name, result.type,
                                                                     QStringLiteral(" "));
            // For kind 17 a new person goes right after entry 0, at index 1; otherwise it goes at
            // the end.
            const int pos = kind == 17 ? 1 : count();
            // The item data starts as -1 and is replaced by the new row's id only when the model
            // and the row exist.
            insertItem(pos, text, -1);
            setCurrentIndex(pos);
            KQRSqlTableModel *persons = document->modelCompany1();
            const int row = document->appendCompany1(result.type);
            if (persons && row >= 0) {
                // The id is read from the new row before submitting, then stored as the entry's
                // user data.
                const int id = persons->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
                persons->setData(row, QStringLiteral("lastname"), result.name);
                persons->setData(row, QStringLiteral("company"), result.company);
                persons->submitAllReported();
                setItemData(pos, id, Qt::UserRole);
            }
        } else if (company) {
            // Kinds 2 and 53 show companies in the first format, and all other kinds in the
            // second.
            const QString text = kind == 2 || kind == 53
                                     ? KQRCompanyFormat::getCompanyFormat1(result.company, result.name,
                                                                           result.type, QStringLiteral(" "))
                                     : KQRCompanyFormat::getCompanyFormat2(result.company, result.name,
                                                                           result.type, QStringLiteral(" "));
            addItem(text, -1);
            const int pos = count() - 1;
            setCurrentIndex(pos);
            KQRSqlTableModel *companies = document->modelCompany2();
            const int row = document->appendCompany2();
            if (companies && row >= 0) {
                const int id = companies->data(row, QStringLiteral("id"), Qt::EditRole).toInt();
                companies->setData(row, QStringLiteral("lastname"), result.name);
                companies->setData(row, QStringLiteral("company"), result.company);
                companies->setData(row, QStringLiteral("type"), result.type);
                companies->submitAllReported();
                setItemData(pos, id, Qt::UserRole);
            }
        }
    } else {
        // On cancel the shown text is blanked: the box is editable just long enough to clear its
        // edit text, and then clear() is emitted.
        setEditable(true);
        clearEditText();
        emit clear();
        setEditable(false);
    }
    // The document counts as modified after a cancel too.
    doc_modified = true;
}

void CWkCompanyComboBox4ProjectData::showEvent(QShowEvent *event)
{
    // Calls the plain QComboBox handler, so this variant does not open its list when shown.
    QComboBox::showEvent(event);
}

/*
 * Builds a dialog with five radio buttons for the report modes and a from/to pair of line edits
 * for mode 5, plus two static helpers that work on the document's all-reports model. Mode numbers
 * are one-based button positions: the button at list index i is mode i + 1, and setSelectedMode
 * and getSelectedMode translate in both directions. The dialog itself never filters reports; it
 * only keeps checks and text. chosenIds takes a mode and a range and filters the fetched rows,
 * while numberRange scans the same rows for the smallest and largest report numbers.
 */
#include "editor/selector/kqrentryselectorwidget.h"

#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

KQREntrySelectorWidget::KQREntrySelectorWidget(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("KQREntrySelectorWidgetClass"));
    setWindowTitle(tr("Bautagesberichte auswählen"));
    resize(364, 226);

    auto *vbox = new QVBoxLayout(this);
    vbox->setObjectName(QStringLiteral("vboxLayout"));
    vbox->setSpacing(6);
    vbox->setContentsMargins(11, 11, 11, 11);
    m_label = new QLabel(tr("Bitte wählen Sie hier die Bautagesberichte aus:"), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setWordWrap(true);
    vbox->addWidget(m_label);

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto *inner = new QVBoxLayout(group);
    inner->setObjectName(QStringLiteral("vboxLayout1"));
    inner->setSpacing(6);
    inner->setContentsMargins(11, 11, 11, 11);
    // The order of these texts fixes the mode numbers: index 0 is mode 1 (all) through index 4,
    // mode 5 (number range). The switch in chosenIds depends on this same order.
    const QStringList texts = {tr("Alle Bautagesberichte"), tr("Alle abgeschlossenen Bautagesberichte"),
                               tr("Alle Entwürfe"), tr("Aktuellen Bautagesbericht"),
                               tr("Bestimmte Bautagesberichte (Bautagesbericht-Nr.):")};
    for (int i = 0; i < texts.size(); ++i) {
        auto *b = new QRadioButton(texts.at(i), group);
        // Object names run from radioButtonEntry1 to radioButtonEntry5, so they match the mode
        // number, not the list index.
        b->setObjectName(QStringLiteral("radioButtonEntry%1").arg(i + 1));
        inner->addWidget(b);
        m_buttons << b;
    }
    auto *range = new QHBoxLayout;
    range->setObjectName(QStringLiteral("hboxLayout"));
    auto *fromLabel = new QLabel(tr("Von:"), group);
    fromLabel->setObjectName(QStringLiteral("label_2"));
    m_from = new QLineEdit(group);
    m_from->setObjectName(QStringLiteral("lineEditEntry5From"));
    fromLabel->setBuddy(m_from);
    auto *toLabel = new QLabel(tr("Bis:"), group);
    toLabel->setObjectName(QStringLiteral("label_3"));
    m_to = new QLineEdit(group);
    m_to->setObjectName(QStringLiteral("lineEditEntry5To"));
    toLabel->setBuddy(m_to);
    range->addWidget(fromLabel);
    range->addWidget(m_from);
    range->addWidget(toLabel);
    range->addWidget(m_to);
    inner->addLayout(range);
    vbox->addWidget(group);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("hboxLayout1"));
    buttons->addStretch();
    auto *ok = new QPushButton(QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-ok.png")),
                               tr("OK"), this);
    ok->setObjectName(QStringLiteral("pushButtonOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(
        QIcon(QStringLiteral(":/KQRMainWindow/Resources/icon-allgemein-cancel.png")), tr("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    vbox->addLayout(buttons);

    // The slots are found through the object names pushButtonOk and pushButtonCancel. If either
    // button is renamed, its slot is left unconnected without any warning.
    QMetaObject::connectSlotsByName(this);
}

void KQREntrySelectorWidget::setLabelText(const QString &text)
{
    m_label->setText(text);
}

void KQREntrySelectorWidget::setSelectedMode(int mode)
{
    // Out-of-range modes, such as 0 or 6, change nothing, so a button checked earlier stays
    // checked.
    if (mode >= 1 && mode <= m_buttons.size()) {
        m_buttons.at(mode - 1)->setChecked(true);
        // The keyboard enters the modes where the choice is, not at the first of them.
        m_buttons.at(mode - 1)->setFocus();
    }
}

int KQREntrySelectorWidget::getSelectedMode() const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i)->isChecked())
            return i + 1;
    }
    return 0;
}

void KQREntrySelectorWidget::setSelectionMode5From(int number)
{
    m_from->setText(QString::number(number));
}

void KQREntrySelectorWidget::setSelectionMode5To(int number)
{
    m_to->setText(QString::number(number));
}

int KQREntrySelectorWidget::getSelectionMode5From() const
{
    // toInt gives 0 for empty or non-numeric text. For example, "12a" reads as 0, so a caller
    // cannot tell an empty field from a typed 0.
    return m_from->text().trimmed().toInt();
}

int KQREntrySelectorWidget::getSelectionMode5To() const
{
    return m_to->text().trimmed().toInt();
}

void KQREntrySelectorWidget::on_pushButtonOk_clicked()
{
    accept();
}

void KQREntrySelectorWidget::on_pushButtonCancel_clicked()
{
    reject();
}

bool KQREntrySelectorWidget::numberRange(KQRDocument *document, int &smallest, int &largest)
{
    // These are starting values. smallest falls to the least number found and largest rises from
    // 1. For example, numbers 3 and 7 give 3 and 7, but a single report numbered 0 gives 0 and 1.
    smallest = 99999;
    largest = 1;
    KQRSqlTableModel *model = document ? document->modelEntryAll() : nullptr;
    if (!model)
        return false;
    // The SQL model may hold only its first batch. Fetching until nothing is left makes rowCount
    // cover every report.
    while (model->canFetchMore())
        model->fetchMore();
    for (int row = 0; row < model->rowCount(); ++row) {
        const int n = document->entryNumberInt(row);
        smallest = qMin(smallest, n);
        largest = qMax(largest, n);
    }
    return smallest < 99999;
}

QList<int> KQREntrySelectorWidget::chosenIds(KQRDocument *document, int mode, int from, int to,
                                             int currentRow)
{
    QList<int> ids;
    KQRSqlTableModel *model = document ? document->modelEntryAll() : nullptr;
    if (!model)
        return ids;
    while (model->canFetchMore())
        model->fetchMore();
    const QString id = QStringLiteral("id");
    for (int row = 0; row < model->rowCount(); ++row) {
        bool take = false;
        switch (mode) {
        case 1:
            take = true;
            break;
        case 2:
        case 3:
            // The lock state is compared with (mode == 2), so mode 2 takes locked rows and mode 3
            // takes unlocked ones. For example, a locked row in mode 3 gives true == false, and
            // the row is not taken.
            take = KQRDocumentSchema::reportLocked(model, row) == (mode == 2);
            break;
        case 4:
            // A currentRow of -1 matches no row, so mode 4 then returns an empty list.
            take = row == currentRow;
            break;
        case 5: {
            const int n = document->entryNumberInt(row);
            // Both ends are inclusive. A from larger than to takes nothing.
            take = n >= from && n <= to;
            break;
        }
        // Any other mode takes no rows. This includes 0, which getSelectedMode returns when no
        // button is checked.
        default:
            break;
        }
        if (take)
            ids << model->data(row, id, Qt::EditRole).toInt();
    }
    return ids;
}

// Painting the cells by kind.
#include "document/kqrallentrytablemodel.h"
#include "document/kqrdocument.h"
#include "document/kqrdocumentschema.h"
#include "document/kqrsqltablemodel.h"
#include "editor/cells/kqritemdelegate.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QTime>

namespace
{
using K = KQREditorKinds;

// Disabled takes precedence over inactive. Cells whose text is drawn by hand use this group for
// their pen colour.
QPalette::ColorGroup penGroup(const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    if (!(option.state & QStyle::State_Active))
        return QPalette::Inactive;
    return QPalette::Active;
}

QBrush grey(const QStyleOptionViewItem &option)
{
    // Midlight of the current colour group marks cells that cannot be edited and rows of locked
    // reports.
    return option.palette.brush(option.palette.currentColorGroup(), QPalette::Midlight);
}

// Multi-line texts and the chooser's description are drawn line by line; kind 12 is left to
// the style.
bool drawsOwnText(int kind)
{
    return kind == K::DFCY_CHOOSER || (KQRItemDelegate::isMultiLineKind(kind) && kind != K::PROGRESS_TEXT);
}

// The style's item without its text (and, when asked, without its icon); the caller draws the text.
void drawEmptyItem(QPainter *painter, QStyleOptionViewItem option, bool noIcon)
{
    // The option is taken by value, so clearing its text and icon leaves the caller's copy intact.
    option.text.clear();
    if (noIcon) {
        option.icon = QIcon();
        option.decorationSize = QSize(0, 0);
        // The decoration feature is cleared along with the icon so the style reserves no space for
        // it.
        option.features &= ~QStyleOptionViewItem::HasDecoration;
    }
    const QWidget *widget = option.widget;
    // Uses the view's own style when the option names a widget, otherwise the application style.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
}
} // namespace

QSize KQRItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

QString KQRItemDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // Doubles always show two decimals in the default QLocale; for example, 2.5 gives "2.50" where
    // the decimal point is a dot. All other types go to the base class.
    if (value.type() == QVariant::Double)
        return QLocale().toString(value.toDouble(), 'f', 2);
    return QStyledItemDelegate::displayText(value, locale);
}

QString KQRItemDelegate::shownText(const QModelIndex &index) const
{
    static const QString blank = QStringLiteral(" ");
    const int kind = editorType(index.column());
    // Like paint(), any TIME_EDITOR time whose hour and minute are both zero reads as blank,
    // including 00:00:10 from an emptied edit.
    if (kind == K::TIME_EDITOR) {
        const QTime time = index.data(Qt::EditRole).toTime();
        if (!time.isValid() || (time.hour() == 0 && time.minute() == 0))
            return blank;
    }
    if (kind == K::EQUIPMENT_OPERATING_TIME || kind == K::EQUIPMENT_DOWNTIME) {
        const int minutes = index.data(Qt::EditRole).toInt();
        // For example, 90 reads "1:30" and -45 reads "-0:45".
        return minutes == 0 ? blank : minutesText(minutes);
    }
    if (kind == K::IMAGE_COUNT) {
        KQRSqlTableModel *table = kqrModel(index.model());
        // Image counts are blank whenever the row's image_cnt is zero, whatever the display role
        // holds.
        if (table && table->data(index.row(), QStringLiteral("image_cnt"), Qt::EditRole).toInt() == 0)
            return blank;
    }
    const QVariant value = index.data(Qt::DisplayRole);
    // A check box says its state itself.
    if (!value.isValid() || value.isNull() || value.type() == QVariant::Bool)
        return blank;
    // Uses the same test as paint(), so kinds drawn by hand report their raw stored text.
    const QString text = drawsOwnText(kind) ? value.toString() : displayText(value, QLocale());
    return text.isEmpty() ? blank : text;
}

void KQRItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // Top-left alignment is the default, which the image count and break minutes branches
    // override.
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
    const int kind = editorType(index.column());
    KQRSqlTableModel *table = kqrModel(index.model());
    const QPalette::ColorGroup group = penGroup(option);

    if (kind == K::TIME_EDITOR) {
        const QTime time = index.data(Qt::EditRole).toTime();
        if (!time.isValid() || (time.hour() == 0 && time.minute() == 0)) {
            // Midnight, an empty cell and an emptied time edit all read as "no time".
            painter->fillRect(option.rect,
                              option.palette.brush(option.palette.currentColorGroup(), QPalette::Base));
            return;
        }
    }
    if (kind == K::EQUIPMENT_OPERATING_TIME || kind == K::EQUIPMENT_DOWNTIME) {
        const int minutes = index.data(Qt::EditRole).toInt();
        // The "hh:mm" placeholder in the Light colour appears only while editors are enabled; a
        // read-only zero is left empty on grey.
        const bool placeholder = minutes == 0 && editorsEnabled;
        const QString text =
            minutes == 0 ? (editorsEnabled ? QStringLiteral("hh:mm") : QString()) : minutesText(minutes);
        if (!editorsEnabled)
            painter->fillRect(option.rect, grey(option));
        QStyleOptionViewItem item = opt;
        // The style draws background and selection without text; the minutes are then drawn
        // centred by hand.
        initStyleOption(&item, index);
        drawEmptyItem(painter, item, false);
        painter->save();
        const QPalette::ColorRole role = placeholder                               ? QPalette::Light
                                         : (option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                   : QPalette::Text;
        painter->setPen(option.palette.color(group, role));
        painter->drawText(option.rect, Qt::AlignCenter, text);
        painter->restore();
        return;
    }
    if (kind == K::IMAGE_COUNT) {
        if (table && table->data(index.row(), QStringLiteral("image_cnt"), Qt::EditRole).toInt() == 0) {
            QStyleOptionViewItem item = opt;
            initStyleOption(&item, index);
            drawEmptyItem(painter, item, true);
            return;
        }
        // A non-zero count is centred with a 12×12 icon to its right.
        opt.displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
        opt.decorationAlignment = Qt::AlignHCenter | Qt::AlignTop;
        opt.decorationPosition = QStyleOptionViewItem::Right;
        opt.decorationSize = QSize(12, 12);
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    // Rows of the entry table grey out only when their report is locked. This branch returns
    // before the editorsEnabled grey and every kind test below.
    if (table && table->tableName() == QLatin1String("entry")) {
        KQRDocument *document = table->getDocument();
        KQRSqlTableModel *all = document ? document->modelEntryAll() : nullptr;
        if (KQRDocumentSchema::reportLocked(all, index.row()))
            painter->fillRect(option.rect, grey(option));
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    // The grey goes down first, and the branches below then draw over it.
    if (!editorsEnabled || kind == K::NO_EDITOR || kind == K::DOCUMENT_PATH_READONLY)
        painter->fillRect(option.rect, grey(option));
    if (kind == K::BREAKS_MINUTES) {
        // Break minutes are aligned right.
        opt.displayAlignment = Qt::AlignRight | Qt::AlignTop;
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    if (drawsOwnText(kind)) {
        QStyleOptionViewItem item = opt;
        initStyleOption(&item, index);
        drawEmptyItem(painter, item, false);
        painter->save();
        painter->setPen(option.palette.color(
            group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        // Line by line as stored: no wrapping, no eliding.
        painter->drawText(option.rect, Qt::AlignTop, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    // All remaining kinds use the style's painting with top-left alignment.
    QStyledItemDelegate::paint(painter, opt, index);
}

#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSlider>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

// Checks on a shown window as a user meets it: widgets that cover or cut off one another,
// texts that do not fit their room, and what the accessibility interface tells a screen
// reader about each control. Each check returns one readable line per fault found.
namespace WidgetAudit
{
// "dialog/tabWidget/entrydataConcern" with class names where objects are unnamed.
inline QString pathOf(const QWidget *w)
{
    QStringList parts;
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        parts.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                : p->objectName());
        if (p->isWindow())
            break;
    }
    return parts.join(QLatin1Char('/'));
}

inline QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Text as shown: mnemonic markers gone, "&&" kept as one "&".
inline QString shownText(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x01), QLatin1Char('&'));
    return text;
}

// A label's text without markup, as a screen shows it.
inline QString plainLabelText(const QLabel *label)
{
    const QString text = label->text();
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// A separator line: drawn as a thin line across the middle of its box, it covers nothing.
inline bool isSeparator(const QWidget *w)
{
    const auto *frame = qobject_cast<const QFrame *>(w);
    return frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

inline QList<QWidget *> shownChildren(const QWidget *parent)
{
    QList<QWidget *> out;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow() && w->isVisible())
            out << w;
    }
    return out;
}

inline bool isViewportOf(const QWidget *w)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
    return area && area->viewport() == w;
}

// Every shown widget of the window, the window first.
inline QList<QWidget *> shownWidgets(QWidget *root)
{
    QList<QWidget *> out{root};
    for (int i = 0; i < out.size(); ++i)
        out << shownChildren(out.at(i));
    return out;
}

// Widgets that cover a sibling, and widgets that reach outside their parent and are cut off.
// The contents of a scroll area's viewport scroll by design, and what floats over a viewport
// (a scroll area's own buttons) is meant to lie on it.
inline QStringList overlaps(QWidget *root)
{
    QStringList found;
    for (QWidget *parent : shownWidgets(root)) {
        // Pages that resize with their scroll area are meant to fit the window it opens with.
        if (auto *area = qobject_cast<QScrollArea *>(parent);
            area && area->widgetResizable() && area->widget() && area->widget()->isVisible()) {
            const QSize need = area->widget()->minimumSizeHint().expandedTo(area->widget()->minimumSize());
            const QSize room = area->maximumViewportSize();
            if (need.width() > room.width() || need.height() > room.height() ||
                area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
                found << QStringLiteral("%1 needs %2x%3 and scrolls in %4x%5")
                             .arg(pathOf(area->widget()))
                             .arg(need.width())
                             .arg(need.height())
                             .arg(room.width())
                             .arg(room.height());
        }
        const QList<QWidget *> children = shownChildren(parent);
        const bool scrolled = isViewportOf(parent);
        // A tab bar's scroll buttons share a pixel by Qt's own layout.
        if (qobject_cast<QTabBar *>(parent))
            continue;
        for (int i = 0; i < children.size(); ++i) {
            QWidget *a = children.at(i);
            if (a->width() <= 0 || a->height() <= 0 || isSeparator(a))
                continue;
            if (!scrolled && !parent->rect().contains(a->geometry()))
                found << QStringLiteral("%1 (%2) is cut off by its parent (%3)")
                             .arg(pathOf(a), rectText(a->geometry()), rectText(parent->rect()));
            for (int j = i + 1; j < children.size(); ++j) {
                QWidget *b = children.at(j);
                if (b->width() <= 0 || b->height() <= 0 || isViewportOf(a) || isViewportOf(b) ||
                    isSeparator(b))
                    continue;
                // A dialog's size grip lies over its corner by Qt's design.
                if (qobject_cast<QSizeGrip *>(a) || qobject_cast<QSizeGrip *>(b))
                    continue;
                if (a->geometry().intersects(b->geometry()))
                    found << QStringLiteral("%1 (%2) and %3 (%4) cover each other")
                                 .arg(pathOf(a), rectText(a->geometry()), pathOf(b), rectText(b->geometry()));
            }
        }
    }
    return found;
}

inline int textWidth(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

inline QString clippedLabel(QLabel *label)
{
    if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
        return QString();
    const QRect room = label->contentsRect();
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            return QStringLiteral("needs %1 px height, has %2").arg(needed).arg(label->height());
        return QString();
    }
    const QSize needed =
        label->sizeHint() - QSize(label->width() - room.width(), label->height() - room.height());
    if (needed.width() > room.width() + 0 || needed.height() > room.height() + 2)
        return QStringLiteral("needs %1x%2, has %3x%4")
            .arg(needed.width())
            .arg(needed.height())
            .arg(room.width())
            .arg(room.height());
    return QString();
}

inline QString clippedButton(QAbstractButton *button)
{
    const QString text = shownText(button->text());
    if (text.isEmpty())
        return QString();
    const QFontMetrics fm = button->fontMetrics();
    int needed = textWidth(fm, text);
    int room = 0;
    if (auto *push = qobject_cast<QPushButton *>(button)) {
        QStyleOptionButton opt;
        opt.initFrom(push);
        opt.text = push->text();
        opt.icon = push->icon();
        opt.iconSize = push->iconSize();
        opt.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, push).width();
        if (!push->icon().isNull())
            needed += push->iconSize().width() + 4;
    } else if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        const bool check = qobject_cast<QCheckBox *>(button);
        const QRect contents = button->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, button);
        room = contents.width();
        if (contents.height() < fm.height() - 1)
            return QStringLiteral("needs %1 px height, has %2").arg(fm.height()).arg(contents.height());
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
    } else if (auto *tool = qobject_cast<QToolButton *>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return QString();
        // The text itself within the button's frame; a sign drawn as the button's picture may
        // reach its edges.
        const bool sign = !text.contains(QRegularExpression(QStringLiteral("\\w")));
        room = tool->width() -
               (sign ? 0 : 2 * tool->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool));
        if (!tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            needed += tool->iconSize().width() + 4;
    } else {
        return QString();
    }
    if (needed > room)
        return QStringLiteral("needs %1 px, has %2").arg(needed).arg(room);
    return QString();
}

inline QStringList clippedSections(QHeaderView *header)
{
    QStringList found;
    QAbstractItemModel *model = header->model();
    if (!model)
        return found;
    const QFontMetrics fm = header->fontMetrics();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical) || header->sectionSize(logical) == 0)
            continue;
        const QString text = model->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        if (header->orientation() == Qt::Horizontal) {
            int needed = textWidth(fm, text) + 2 * margin;
            // The style takes the sort arrow's room from the sorted section's label.
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
                needed += header->height() / 2 + 2 * margin;
            if (needed > header->sectionSize(logical))
                found << QStringLiteral("section \"%1\" needs %2 px, has %3")
                             .arg(text)
                             .arg(needed)
                             .arg(header->sectionSize(logical));
        } else if (textWidth(fm, text) + 2 * margin > header->width()) {
            found << QStringLiteral("row \"%1\" needs %2 px, has %3")
                         .arg(text)
                         .arg(textWidth(fm, text) + 2 * margin)
                         .arg(header->width());
        }
    }
    return found;
}

inline QStringList clippedTabs(QTabBar *bar)
{
    QStringList found;
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = shownText(bar->tabText(i));
        int needed = textWidth(bar->fontMetrics(), text) + space;
        if (!bar->tabIcon(i).isNull())
            needed += bar->iconSize().width() + 4;
        if (bar->tabRect(i).width() < needed - 2)
            found << QStringLiteral("tab \"%1\" needs %2 px, has %3")
                         .arg(text)
                         .arg(needed)
                         .arg(bar->tabRect(i).width());
    }
    return found;
}

inline bool isControl(const QWidget *w);
inline bool isInnerPart(const QWidget *w);

// A field laid out smaller than it can show a line of text (two for multi-line fields): the
// window gave its layout less room than the layout's minimum.
inline QString squeezed(QWidget *w)
{
    const QFontMetrics fm = w->fontMetrics();
    int need = 0;
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w))
        need = fm.height() + 2;
    else if (auto *text = qobject_cast<QTextEdit *>(w))
        need = 2 * fm.lineSpacing() + 2 * text->frameWidth() + 2 * int(text->document()->documentMargin());
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        need = 2 * fm.lineSpacing() + 2 * plain->frameWidth() + 8;
    if (w->height() < need)
        return QStringLiteral("squeezed to %1 px height, needs %2").arg(w->height()).arg(need);
    return QString();
}

// Fields of a fixed format (dates, times, numbers) show their whole value.
inline QString cutValue(QWidget *w)
{
    QLineEdit *edit = qobject_cast<QLineEdit *>(w);
    int reserved = 0;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
        edit = spin->findChild<QLineEdit *>();
    } else if (!edit || !(w->inherits("KQRDateEdit") || w->inherits("KQRTimeEdit"))) {
        return QString();
    } else {
        for (QWidget *child : shownChildren(w))
            reserved = qMax(reserved, w->width() - child->x());
    }
    if (!edit || edit->text().isEmpty())
        return QString();
    const QMargins margins = edit->textMargins();
    const int frame = edit->hasFrame() ? 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const int room = edit->width() - frame - 4 - qMax(reserved, margins.right()) - margins.left();
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
    if (needed > room)
        return QStringLiteral("value \"%1\" needs %2 px, has %3").arg(edit->text()).arg(needed).arg(room);
    return QString();
}

// Labels, buttons, group titles, tabs and header sections whose text does not fit; controls
// squeezed below their least size; fields that cut their value.
inline QStringList clippedTexts(QWidget *root)
{
    QStringList found;
    for (QWidget *w : shownWidgets(root)) {
        QString fault;
        QString text;
        if (!qobject_cast<QLabel *>(w) && isControl(w) && !isInnerPart(w)) {
            for (const QString &f : {squeezed(w), cutValue(w)})
                if (!f.isEmpty())
                    found << pathOf(w) + QStringLiteral(": ") + f;
        }
        if (auto *label = qobject_cast<QLabel *>(w)) {
            text = plainLabelText(label);
            fault = clippedLabel(label);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = shownText(button->text());
            fault = clippedButton(button);
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            text = box->title();
            if (box->width() < box->minimumSizeHint().width())
                fault = QStringLiteral("needs %1 px, has %2")
                            .arg(box->minimumSizeHint().width())
                            .arg(box->width());
        } else if (auto *header = qobject_cast<QHeaderView *>(w)) {
            for (const QString &s : clippedSections(header))
                found << pathOf(w) + QStringLiteral(": ") + s;
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (const QString &s : clippedTabs(bar))
                found << pathOf(w) + QStringLiteral(": ") + s;
        }
        if (!fault.isEmpty())
            found << QStringLiteral("%1 \"%2\": %3").arg(pathOf(w), text, fault);
    }
    return found;
}

// The label whose buddy the widget is, among its siblings.
inline QLabel *buddyLabel(const QWidget *w)
{
    if (!w->parentWidget())
        return nullptr;
    for (QLabel *label : w->parentWidget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->buddy() == w)
            return label;
    return nullptr;
}

// A label's text as it names a field: no mnemonic, no closing colon.
inline QString labelName(QString text)
{
    text = shownText(text).simplified();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// Controls a user works with: they need a role, a name and a way there by keyboard.
inline bool isControl(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w))
        return !qobject_cast<const QAbstractSpinBox *>(w->parentWidget()) &&
               !qobject_cast<const QComboBox *>(w->parentWidget());
    if (qobject_cast<const QHeaderView *>(w))
        return false;
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
           qobject_cast<const QAbstractSlider *>(w);
}

// Qt's own parts of composed widgets, which speak through their owner.
inline bool isInnerPart(const QWidget *w)
{
    for (const QWidget *p = w; p && !p->isWindow(); p = p->parentWidget()) {
        const QString name = p->objectName();
        if (name.startsWith(QLatin1String("qt_")) && name != QLatin1String("qt_scrollarea_viewport") &&
            name != QLatin1String("qt_scrollarea_vcontainer") &&
            name != QLatin1String("qt_scrollarea_hcontainer") &&
            name != QLatin1String("qt_tabwidget_stackedwidget"))
            return true;
    }
    if (w->inherits("QTableCornerButton"))
        return true;
    // Scroll bars and the header views of tables: read through their view.
    return qobject_cast<const QAbstractSlider *>(w) &&
           qobject_cast<const QAbstractScrollArea *>(w->parentWidget() ? w->parentWidget()->parentWidget()
                                                                       : nullptr);
}

inline QString roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::CheckBox:
        return QStringLiteral("CheckBox");
    case QAccessible::RadioButton:
        return QStringLiteral("RadioButton");
    case QAccessible::Button:
        return QStringLiteral("Button");
    case QAccessible::ComboBox:
        return QStringLiteral("ComboBox");
    case QAccessible::EditableText:
        return QStringLiteral("EditableText");
    case QAccessible::StaticText:
        return QStringLiteral("StaticText");
    default:
        return QString::number(int(role), 16);
    }
}

// The letter Alt takes to a control: the one after a single "&".
inline QChar mnemonicOf(const QString &text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        ++i;
    }
    return QChar();
}

// Alt with one letter for two controls of one window does not work the control: it only moves
// the focus between them.
inline QStringList mnemonicClashes(QWidget *root)
{
    QMap<QChar, QStringList> owners;
    for (QWidget *w : shownWidgets(root)) {
        QString text;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
            text = label->text();
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            text = group->title();
        else if (auto *bar = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < bar->count(); ++i)
                if (!mnemonicOf(bar->tabText(i)).isNull())
                    owners[mnemonicOf(bar->tabText(i))] << pathOf(w) + QLatin1Char(':') + bar->tabText(i);
        const QChar letter = mnemonicOf(text);
        if (!letter.isNull())
            owners[letter] << pathOf(w);
    }
    QStringList found;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        if (it.value().size() > 1)
            found << QStringLiteral("Alt+%1 belongs to %2")
                         .arg(it.key().toUpper(), it.value().join(QStringLiteral(", ")));
    return found;
}

// Every control: the role it shows, a name that is or names its visible text or label, and
// Tab to reach it; every label: its shown text as its name.
inline QStringList accessibilityFaults(QWidget *root)
{
    QStringList found;
    for (QWidget *w : shownWidgets(root)) {
        if (isInnerPart(w))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface)
            continue;
        const QString name = iface->text(QAccessible::Name);
        const QString where = pathOf(w);
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // A label shows "&" as a mnemonic only when it has a buddy.
            QString text = plainLabelText(label).simplified();
            if (label->buddy())
                text = shownText(text);
            if (!text.isEmpty() && !name.simplified().contains(text, Qt::CaseInsensitive))
                found << QStringLiteral("%1: label shows \"%2\" but is named \"%3\"").arg(where, text, name);
            continue;
        }
        if (!isControl(w))
            continue;
        QAccessible::Role expected = iface->role();
        if (qobject_cast<QRadioButton *>(w))
            expected = QAccessible::RadioButton;
        else if (qobject_cast<QCheckBox *>(w))
            expected = QAccessible::CheckBox;
        else if (qobject_cast<QComboBox *>(w))
            expected = QAccessible::ComboBox;
        if (iface->role() != expected)
            found << QStringLiteral("%1: role %2 where %3 shows")
                         .arg(where, roleName(iface->role()), roleName(expected));
        if (qobject_cast<QComboBox *>(w) && w->accessibleName().isEmpty() && !buddyLabel(w))
            found << QStringLiteral("%1: a drop-down without a label is named by its value").arg(where);
        // Over the accessibility bus a drop-down's value is lost: a list that takes no typing
        // gives its shown entry as its text.
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && !combo->isEditable()) {
            QAccessibleTextInterface *shown = iface->textInterface();
            if (!shown)
                found << QStringLiteral("%1: a drop-down without a text").arg(where);
            else if (shown->text(0, shown->characterCount()) != combo->currentText())
                found << QStringLiteral("%1: a drop-down shows \"%2\" but its text is \"%3\"")
                             .arg(where, combo->currentText(), shown->text(0, shown->characterCount()));
        }
        // A button showing a picture without words tells a mouse user what it does on hovering.
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->icon().isNull()) {
            auto *tool = qobject_cast<QToolButton *>(w);
            const bool words = (!tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly) &&
                               shownText(button->text()).contains(QRegularExpression(QStringLiteral("\\w")));
            if (!words && button->toolTip().trimmed().isEmpty())
                found << QStringLiteral("%1: a picture without words and no tool tip").arg(where);
        }
        if (name.trimmed().isEmpty()) {
            found << QStringLiteral("%1: no name").arg(where);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            // A tool button showing its picture only keeps its text for the tool tip.
            auto *tool = qobject_cast<QToolButton *>(w);
            const bool pictureOnly =
                tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull();
            const QString text = pictureOnly ? QString() : shownText(button->text()).simplified();
            // A button showing only signs ("->") is named by what it does.
            const bool signs = !text.contains(QRegularExpression(QStringLiteral("\\w")));
            if (!text.isEmpty() && !signs && !name.contains(text, Qt::CaseInsensitive))
                found << QStringLiteral("%1: button shows \"%2\" but is named \"%3\"").arg(where, text, name);
        } else if (QLabel *label = buddyLabel(w)) {
            const QString text = labelName(label->text());
            if (!text.isEmpty() && !name.contains(text, Qt::CaseInsensitive))
                found << QStringLiteral("%1: labelled \"%2\" but named \"%3\"").arg(where, text, name);
        }
        // Tool bar buttons repeat menu commands, which the keyboard reaches through the menu
        // bar; a field's drop-down button opens from the field with Alt+Down.
        // Of an exclusive group Tab reaches the checked button, arrows the others.
        bool groupReached = false;
        if (auto *choice = qobject_cast<QAbstractButton *>(w);
            choice && choice->isCheckable() && choice->autoExclusive())
            for (QAbstractButton *r :
                 w->parentWidget()->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
                groupReached = groupReached || (r->autoExclusive() && (r->focusPolicy() & Qt::TabFocus));
        // Read-only samples that take no focus are shown, not worked with.
        const auto *line = qobject_cast<QLineEdit *>(w);
        const bool display = line && line->isReadOnly() && w->focusPolicy() == Qt::NoFocus;
        const bool otherPath = groupReached || display || qobject_cast<QToolBar *>(w->parentWidget()) ||
                               (qobject_cast<QLineEdit *>(w->parentWidget()) &&
                                (w->parentWidget()->focusPolicy() & Qt::TabFocus));
        if (w->isEnabled() && !otherPath && !(w->focusPolicy() & Qt::TabFocus) && !(w->focusProxy()))
            found << QStringLiteral("%1: Tab does not reach it (focus policy %2)")
                         .arg(where)
                         .arg(int(w->focusPolicy()));
    }
    found << mnemonicClashes(root);
    return found;
}
} // namespace WidgetAudit

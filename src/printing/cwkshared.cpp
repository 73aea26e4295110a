/*
 * Static helpers: SQL error texts handed to SqlErrorReport, company address formats read from one
 * model row, list conversions, clipping of stored file names, window geometry on the available
 * screen area, and a cursor stack. set_busy_cursor, set_cursor and restore_cursor share
 * g_cursorStack. Each set pushes one entry saying whether it pushed a busy cursor, its own
 * override cursor, or nothing, and each restore pops one entry and undoes only that.
 * disable_updates and enable_updates add a cursor push and pop to switching a widget's painting
 * off and on, so they must be paired too.
 */
#include "printing/cwkshared.h"

#include "document/kqrcompanyformat.h"
#include "document/kqrsqltablemodel.h"
#include "document/sqlerrorreport.h"
#include "platform/busycursor.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QVector>
#include <QWidget>

namespace
{
// What each open set_* pushed, so restore_cursor() pops only its own cursor.
enum class Pushed { Busy, Own, Nothing };
// One stack for the whole program, so sets and restores must nest: a restore pops the most recent
// entry whoever pushed it, and a restore on an empty stack does nothing.
QVector<Pushed> g_cursorStack;

// Override cursors need a widget application; with no application instance, or a non-widget one,
// this is false and set_cursor and restore_cursor leave Qt's override stack alone.
bool haveGui()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The closure keeps the model pointer and row, so the model must outlive the returned lookup; each
// field name is read as a string with the edit role.
KQRCompanyFormat::FieldLookup rowLookup(const KQRSqlTableModel *model, int row)
{
    return [model, row](const QString &field) { return model->data(row, field, Qt::EditRole).toString(); };
}
} // namespace

QString CWkShared::sql_error_message(const QSqlError &error, const QString &className,
                                     const QString &functionName, int line)
{
    return SqlErrorReport::text(error, className, functionName, line);
}

void CWkShared::check_sql_error(const QSqlError &error, const QString &className, const QString &functionName,
                                int line)
{
    SqlErrorReport::show(error, className, functionName, line);
}

QString CWkShared::getCompanyFormat1(const KQRSqlTableModel *model, int row, const QString &separator)
{
    if (!model || row < 0)
        return QString();
    return KQRCompanyFormat::getCompanyFormat1(rowLookup(model, row), separator);
}

QString CWkShared::getCompanyFormat2(const KQRSqlTableModel *model, int row, const QString &separator)
{
    if (!model || row < 0)
        return QString();
    return KQRCompanyFormat::getCompanyFormat2(rowLookup(model, row), separator);
}

QList<int> CWkShared::strlist2intlist(const QStringList &list)
{
    QList<int> result;
    result.reserve(list.size());
    for (const QString &s : list)
        result << s.toInt(); // not a number gives 0
    return result;
}

QStringList CWkShared::intlist2strlist(const QList<int> &list)
{
    QStringList result;
    result.reserve(list.size());
    for (int i : list)
        result << QString::number(i);
    return result;
}

// Worked case "Plan_EG_12.pdf": base "Plan_EG_12", the scan skips '2' and '1' and stops at '_'
// (index 7 > 0), so the base becomes "Plan_EG". An all-digit base, or "_12" where the underscore
// is at index 0, is kept whole. A base ending in '_' with no digits after it also loses that '_',
// and a name without suffix still gets a trailing '.'.
QString CWkShared::clip_docnumber(const QString &fileName)
{
    if (fileName.isEmpty())
        return QString();
    const QFileInfo info(fileName);
    QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    int i = base.size() - 1;
    while (i >= 0 && base.at(i).isDigit())
        --i;
    if (i > 0 && base.at(i) == QLatin1Char('_'))
        base.truncate(i);
    return base + QLatin1Char('.') + suffix;
}

// Example: available 1920x1040 at (0,40), size 800x600, widthPercent 50, heightPercent -1: width
// 960, height stays 600; centred top-left is (0+480, 40+220). Without centring the rectangle stays
// at (0,0) and only its size counts.
QRect CWkShared::sized_geometry(const QRect &available, const QSize &size, int widthPercent,
                                int heightPercent, bool center)
{
    QSize result = size;
    if (widthPercent >= 0)
        result.setWidth(int(widthPercent * available.width() * 0.01));
    if (heightPercent >= 0)
        result.setHeight(int(heightPercent * available.height() * 0.01));
    QRect geometry(QPoint(), result);
    if (center) {
        // The screen's origin counts: panels at the top or left and second screens.
        geometry.moveTopLeft(available.topLeft() + QPoint((available.width() - result.width()) / 2,
                                                          (available.height() - result.height()) / 2));
    }
    return geometry;
}

// A window with a parent defers to the parent's window, so a dialog follows the screen of the
// window that opened it; with no screen at all a fixed 1024x768 area is returned.
QRect CWkShared::available_geometry(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    if (window && window->parentWidget())
        window = window->parentWidget()->window();
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

namespace
{
// Resizes only when sized and moves only when center, so display_center changes only the position.
void apply(QWidget *widget, const QRect &geometry, bool sized, bool center)
{
    if (sized)
        widget->resize(geometry.size());
    if (center)
        widget->move(geometry.topLeft());
}
} // namespace

void CWkShared::display_center(QWidget *widget)
{
    if (!widget)
        return;
    // Both percentages are -1, so the widget keeps its current size and is only centred.
    apply(widget, sized_geometry(available_geometry(widget), widget->size(), -1, -1, true), false, true);
}

void CWkShared::resize_width(QWidget *widget, int widthPercent, bool center)
{
    if (!widget)
        return;
    apply(widget, sized_geometry(available_geometry(widget), widget->size(), widthPercent, -1, center), true,
          center);
}

void CWkShared::resize(QWidget *widget, int widthPercent, int heightPercent, bool center)
{
    if (!widget)
        return;
    apply(widget,
          sized_geometry(available_geometry(widget), widget->size(), widthPercent, heightPercent, center),
          true, center);
}

void CWkShared::idle()
{
    QCoreApplication::processEvents();
}

// Handles pending events except user input, so the new cursor shows without clicks or keys being
// processed during the busy work.
void CWkShared::set_busy_cursor()
{
    BusyCursor::set();
    g_cursorStack.append(Pushed::Busy);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CWkShared::set_cursor(const QCursor &cursor)
{
    // The wait shape goes through BusyCursor exactly as set_busy_cursor does and is recorded as
    // Busy; this branch skips the event processing.
    if (cursor.shape() == Qt::WaitCursor) {
        BusyCursor::set();
        g_cursorStack.append(Pushed::Busy);
        return;
    }
    Pushed pushed = Pushed::Nothing;
    if (haveGui()) {
        const QCursor *top = QApplication::overrideCursor();
        // When the requested shape already tops the override stack, nothing is pushed, yet Nothing
        // is still recorded so the matching restore_cursor pops without undoing someone else's
        // cursor.
        if (!top || top->shape() != cursor.shape()) {
            QApplication::setOverrideCursor(cursor);
            pushed = Pushed::Own;
        }
    }
    g_cursorStack.append(pushed);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CWkShared::restore_cursor()
{
    if (g_cursorStack.isEmpty())
        return;
    // Only the popped entry decides the undo: Busy goes back through BusyCursor, Own pops one
    // override, Nothing changes no cursor.
    switch (g_cursorStack.takeLast()) {
    case Pushed::Busy:
        BusyCursor::restore();
        break;
    case Pushed::Own:
        if (haveGui())
            QApplication::restoreOverrideCursor();
        break;
    case Pushed::Nothing:
        break;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Pair with enable_updates on the same widget; each call also pushes one busy cursor entry that
// enable_updates pops.
void CWkShared::disable_updates(QWidget *widget)
{
    if (widget)
        widget->setUpdatesEnabled(false);
    set_busy_cursor();
}

void CWkShared::enable_updates(QWidget *widget)
{
    if (widget)
        widget->setUpdatesEnabled(true);
    restore_cursor();
}

#pragma once

#include <QCursor>
#include <QList>
#include <QRect>
#include <QSqlError>
#include <QString>
#include <QStringList>

class KQRSqlTableModel;
class QWidget;

// Small static helpers used all over the program.
class CWkShared
{
public:
    CWkShared() = delete;

    // Shows one critical box with the texts of a failed statement; nothing when the
    // error is not set.
    static void check_sql_error(const QSqlError &error, const QString &className, const QString &functionName,
                                int line);
    // The text check_sql_error shows; empty when there is nothing to show.
    static QString sql_error_message(const QSqlError &error, const QString &className,
                                     const QString &functionName, int line);

    // The company address formats over a row of a company table model (fields read with the
    // edit role by column name); "" for a null model or a negative row.
    static QString getCompanyFormat1(const KQRSqlTableModel *model, int row, const QString &separator);
    static QString getCompanyFormat2(const KQRSqlTableModel *model, int row, const QString &separator);

    static QList<int> strlist2intlist(const QStringList &list);
    static QStringList intlist2strlist(const QList<int> &list);

    // "Plan_EG_12.pdf" -> "Plan_EG.pdf": the stored name of an attached document
    // without its storage counter and folder.
    static QString clip_docnumber(const QString &fileName);

    // Geometry of a widget of the given size sized to percentages of the available
    // area (a percentage < 0 keeps that extent) and, when asked, centred in it.
    static QRect sized_geometry(const QRect &available, const QSize &size, int widthPercent,
                                int heightPercent, bool center);
    // The available area of the screen that shows the widget (or its parent window).
    static QRect available_geometry(const QWidget *widget);
    static void display_center(QWidget *widget);
    static void resize_width(QWidget *widget, int widthPercent, bool center);
    static void resize(QWidget *widget, int widthPercent, int heightPercent, bool center);

    static void idle();
    // Every set_* is paired with one restore_cursor(); a shape that already shows is
    // not pushed twice.
    static void set_busy_cursor();
    static void set_cursor(const QCursor &cursor);
    static void restore_cursor();
    static void disable_updates(QWidget *widget);
    static void enable_updates(QWidget *widget);
};

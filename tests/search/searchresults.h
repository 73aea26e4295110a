#pragma once

#include "app/search/kqrsearchwidget.h"

#include <QStringList>
#include <QTreeWidget>

// A wait for the search index fails only when it hangs: its threads yield to every other
// program, and on a busy computer take many times as long as on an idle one.
constexpr int IndexHangMs = 300000;

// A search through the panel as the user starts it, and its result tree as lines: "Bericht x=n
// #id" for each report, "  section=count" for each of its sections.
inline QStringList searchResults(KQRSearchWidget *widget, const QString &text, bool caseSensitive, bool wholeWord)
{
    widget->ui.lineEditSearchText->setText(text);
    widget->ui.checkBoxCaseSensitivity->setChecked(caseSensitive);
    widget->ui.checkBoxWholeWord->setChecked(wholeWord);
    widget->ui.treeWidgetResult->clear();
    widget->search();
    QStringList lines;
    QTreeWidget *t = widget->ui.treeWidgetResult;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        QTreeWidgetItem *report = t->topLevelItem(i);
        t->expandItem(report);
        lines << QStringLiteral("%1=%2 #%3")
                     .arg(report->text(0), report->text(1), report->data(0, Qt::UserRole).toString());
        for (int c = 0; c < report->childCount(); ++c)
            lines << QStringLiteral("  %1=%2").arg(report->child(c)->text(0), report->child(c)->text(1));
    }
    return lines;
}

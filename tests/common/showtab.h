#pragma once

#include <QTabWidget>
#include <QWidget>

// Shows the tab that holds the widget, as a user does before working in it: the report
// editor's section tables get the report's rows when their tab is shown.
inline void showTabOf(QWidget *widget)
{
    for (QWidget *w = widget; w && w->parentWidget(); w = w->parentWidget()) {
        for (QWidget *up = w->parentWidget(); up; up = up->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(up); tabs && tabs->indexOf(w) >= 0) {
                tabs->setCurrentIndex(tabs->indexOf(w));
                return;
            }
        }
    }
}

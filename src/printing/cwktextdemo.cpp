/*
 * A line edit that is read-only and takes no focus, showing its text; any selection made in it is
 * dropped at once through clear_selection.
 */
#include "printing/cwktextdemo.h"

CWkTextDemo::CWkTextDemo(const QString &text, QWidget *parent) : QLineEdit(text, parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(text);
    connect(this, &QLineEdit::selectionChanged, this, &CWkTextDemo::clear_selection);
}

void CWkTextDemo::clear_selection()
{
    if (hasSelectedText())
        deselect();
}

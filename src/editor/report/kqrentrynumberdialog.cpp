/*
 * Builds the number form and hands its two spin boxes to the shared number fields.
 */
#include "editor/report/kqrentrynumberdialog.h"

KQREntryNumberDialog::KQREntryNumberDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    form.setupUi(this);
    setFields(form.spinBoxNumber, form.spinBoxLetter);
}

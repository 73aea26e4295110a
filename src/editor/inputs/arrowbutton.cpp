#include "editor/inputs/arrowbutton.h"

#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

void placeArrowButton(QLineEdit *edit, QToolButton *button)
{
    const int fw = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    button->setGeometry(edit->width() - 14 - fw, fw + 1, 14, edit->height() - 1 - 2 * fw);
}

#pragma once

class QLineEdit;
class QToolButton;

class QKeyEvent;
class QSize;
class QString;

// Places a field's small arrow button inside the right end of its frame.
void placeArrowButton(QLineEdit *edit, QToolButton *button);
// Keeps the field's text clear of its arrow button, names the button and leaves it out of the
// Tab chain: the field opens it with Alt+Down.
void setUpArrowButton(QLineEdit *edit, QToolButton *button, const QString &name);
// Alt+Down (or Alt+Up) in the field: clicks the arrow button, with the flag set while the
// click runs so the pop-up can tell a key from the mouse.
bool arrowKeyOpens(QKeyEvent *event, QToolButton *button, bool *openingByKey);
// The least size of a field that shows the sample text whole beside its arrow button.
QSize fieldSizeFor(const QLineEdit *edit, const QString &sample);

#pragma once

class QLineEdit;
class QToolButton;

// Places a field's small arrow button inside the right end of its frame.
void placeArrowButton(QLineEdit *edit, QToolButton *button);

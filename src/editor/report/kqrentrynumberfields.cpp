/*
 * Sizes the number spin box to the digit count of the document's first report, and converts
 * between the spin boxes and the stored number text and letter character. setFields must run
 * before any other call.
 */
#include "editor/report/kqrentrynumberfields.h"

#include "document/kqrdocument.h"
#include "document/kqrsqltablemodel.h"
#include "editor/report/qspinboxletter.h"

int KQREntryNumberFields::digitCount()
{
    KQRDocument *document = KQRDocument::theDocument;
    if (!document)
        return 3;
    KQRSqlTableModel *all = document->modelEntryAll();
    if (!all || all->rowCount() == 0)
        return -1;
    return document->entryNumberDigits(0);
}

void KQREntryNumberFields::setFields(QSpinBox *number, QSpinBoxLetter *letter)
{
    spinNumber = number;
    spinLetter = letter;
    digits = digitCount();
    spinNumber->setMinimum(1);
    // Three digits or fewer, -1 included, allow 999; four allow 9999; more allow 99999.
    spinNumber->setMaximum(digits <= 3 ? 999 : digits == 4 ? 9999 : 99999);
    spinLetter->setRange(0, 26);
}

void KQREntryNumberFields::setEntryNumber(const QString &number)
{
    if (!KQRDocument::theDocument)
        return;
    QString text = number;
    // A text longer than the digit count loses its last character: with three digits, "0123"
    // becomes "012", which is 12.
    if (text.size() > digits)
        text.chop(1);
    spinNumber->setValue(int(text.toUInt()));
}

QString KQREntryNumberFields::getEntryNumber() const
{
    // Zero-padded to the digit count, so 7 with three digits gives "007"; a count of -1 pads
    // nothing.
    return QStringLiteral("%1").arg(spinNumber->value(), qMax(digits, 0), 10, QLatin1Char('0'));
}

void KQREntryNumberFields::setEntryLetter(char letter)
{
    // Letters map a=1 to z=26 by subtracting 96 from the character code, and 0 means no letter.
    spinLetter->setValue(letter == 0 ? 0 : int(uchar(letter)) - 96);
}

char KQREntryNumberFields::getEntryLetter() const
{
    return spinLetter->value() == 0 ? char(0) : char(spinLetter->value() + 96);
}

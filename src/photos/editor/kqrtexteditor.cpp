/*
 * Builds the text dialog's widgets in code and keeps the text, font and colour controls in step
 * with the text. The style buttons, the font and size combos and the colour button each reach one
 * apply helper. That helper merges a character format over the whole text and into the format for
 * later typing. The slots then set modified and emit a signal, so the caller can follow each
 * change as it happens. The public setters let a caller preload a placed text before exec, and OK
 * turns the size into a scaled pixel size for the whole text.
 */
#include "kqrtexteditor.h"

#include "document/completerstore.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace
{
// Holds for one run of the program: only the first CreateSymbol dialog shows the symbol hint,
// until resetSymbolHintForTests clears this flag.
bool symbolHintShown = false;

QString resource(const QString &name)
{
    return QStringLiteral(":/KQRMainWindow/Resources/") + name;
}

QPushButton *styleButton(QWidget *parent, const char *name, const QString &tip)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(24, 24);
    b->setCheckable(true);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

QPixmap colourSwatch(const QColor &c)
{
    QPixmap pm(16, 16);
    pm.fill(c);
    return pm;
}
} // namespace

// Puts the style row in grid row 1, the text field in row 8 and the OK/Cancel row in row 9.
// connectSlotsByName links the on_<objectName>_clicked slots to the buttons by object name, so
// renaming a button cuts it off from its slot.
void Ui_KQRPlainTextEditorClass::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("KQRPlainTextEditorClass"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setModal(true);
    dialog->resize(452, 198);
    dialog->setSizeGripEnabled(true);
    dialog->setWindowIcon(QIcon(resource(QStringLiteral("icon-texte.png"))));
    dialog->setWindowTitle(QStringLiteral("Text bearbeiten"));

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    comboBoxFont = new QFontComboBox(dialog);
    comboBoxFont->setObjectName(QStringLiteral("comboBoxFont"));
    comboBoxFont->setAccessibleName(QStringLiteral("Schriftart"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(16);
    comboBoxFont->setCurrentFont(arial);
    comboBoxSize = new QComboBox(dialog);
    comboBoxSize->setObjectName(QStringLiteral("comboBoxSize"));
    comboBoxSize->setMaximumWidth(50);
    comboBoxSize->setAccessibleName(QStringLiteral("Schriftgröße"));
    pushButtonTextBold = styleButton(dialog, "pushButtonTextBold", QStringLiteral("Text fett"));
    pushButtonTextBold->setIconSize(QSize(16, 16));
    pushButtonTextItalic = styleButton(dialog, "pushButtonTextItalic", QStringLiteral("Text kursiv"));
    pushButtonTextUnderline =
        styleButton(dialog, "pushButtonTextUnderline", QStringLiteral("Text unterstrichen"));
    pushButtonTextColor = new QPushButton(dialog);
    pushButtonTextColor->setObjectName(QStringLiteral("pushButtonTextColor"));
    pushButtonTextColor->setFixedSize(24, 24);
    pushButtonTextColor->setAccessibleName(QStringLiteral("Textfarbe"));
    pushButtonTextColor->setToolTip(pushButtonTextColor->accessibleName());
    horizontalLayout_2->addWidget(comboBoxFont);
    horizontalLayout_2->addWidget(comboBoxSize);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_2->addWidget(pushButtonTextBold);
    horizontalLayout_2->addWidget(pushButtonTextItalic);
    horizontalLayout_2->addWidget(pushButtonTextUnderline);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_2->addWidget(pushButtonTextColor);
    gridLayout->addLayout(horizontalLayout_2, 1, 0);

    textEdit = new QPlainTextEdit(dialog);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setFont(QFont(QStringLiteral("Arial")));
    textEdit->setToolTip(QStringLiteral("Hier den Text eingeben"));
    textEdit->setAccessibleName(QStringLiteral("Text"));
    gridLayout->addWidget(textEdit, 8, 0);

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonOk = new QPushButton(QIcon(resource(QStringLiteral("icon-allgemein-ok.png"))),
                                   QStringLiteral("OK"), dialog);
    pushButtonOk->setObjectName(QStringLiteral("pushButtonOk"));
    pushButtonOk->setFixedHeight(24);
    pushButtonCancel = new QPushButton(QIcon(resource(QStringLiteral("icon-allgemein-cancel.png"))),
                                       QStringLiteral("Abbrechen"), dialog);
    pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    pushButtonCancel->setFixedHeight(24);
    horizontalLayout->addWidget(pushButtonOk);
    horizontalLayout->addWidget(pushButtonCancel);
    gridLayout->addLayout(horizontalLayout, 9, 0);

    QWidget::setTabOrder(textEdit, comboBoxFont);
    QWidget::setTabOrder(comboBoxFont, comboBoxSize);
    QWidget::setTabOrder(comboBoxSize, pushButtonTextBold);
    QWidget::setTabOrder(pushButtonTextBold, pushButtonTextItalic);
    QWidget::setTabOrder(pushButtonTextItalic, pushButtonTextUnderline);
    QWidget::setTabOrder(pushButtonTextUnderline, pushButtonTextColor);
    QWidget::setTabOrder(pushButtonTextColor, pushButtonOk);
    QWidget::setTabOrder(pushButtonOk, pushButtonCancel);
    QMetaObject::connectSlotsByName(dialog);
}

// The mode's title replaces the one setupUi set. The text field's textChanged is connected only
// after the first applyColour, and modified is cleared at the end, so only changes made after
// construction count.
KQRTextEditor::KQRTextEditor(QColor colourArg, int modeArg, QWidget *parent)
    : QDialog(parent), colour(colourArg), editorMode(modeArg)
{
    form.setupUi(this);

    if (editorMode == CreateSymbol)
        setWindowTitle(QStringLiteral("Symbol erstellen"));
    else if (editorMode == EditText)
        setWindowTitle(QStringLiteral("Text bearbeiten"));
    else if (editorMode == EnterText)
        setWindowTitle(QStringLiteral("Text eingeben"));

    const int language = CompleterStore::interfaceLanguage();
    const QString suffix =
        (language == 54 || language == 111) ? QStringLiteral(".spanisch.png") : QStringLiteral(".png");
    form.pushButtonTextBold->setIcon(QPixmap(resource(QStringLiteral("icon-texteditor-fett") + suffix)));
    form.pushButtonTextItalic->setIcon(QPixmap(resource(QStringLiteral("icon-texteditor-kursiv") + suffix)));
    form.pushButtonTextUnderline->setIcon(
        QPixmap(resource(QStringLiteral("icon-texteditor-unterstrichen") + suffix)));

    connect(form.pushButtonTextBold, &QPushButton::toggled, this, &KQRTextEditor::slotTextBold);
    connect(form.pushButtonTextItalic, &QPushButton::toggled, this, &KQRTextEditor::slotTextItalic);
    connect(form.pushButtonTextUnderline, &QPushButton::toggled, this, &KQRTextEditor::slotTextUnderline);

    if (colour.isValid())
        applyColour(colour);

    // The hint box is modal and opens from the constructor, before the dialog itself is shown.
    if (editorMode == CreateSymbol && !symbolHintShown) {
        symbolHintShown = true;
        Prompter::information(
            this, QStringLiteral("Eigenes Symbol erstellen"),
            QStringLiteral(
                "So geben Sie im Texteditor ein Symbol ein:\n"
                "Klicken Sie in den Textbereich des Texteditors.\n"
                "Öffnen Sie die Zeichenübersicht über das Symbol links neben dem Datum in der "
                "Menüleiste.\n"
                "Wählen Sie ein Zeichen aus.\n"
                "Durch einen Doppelklick auf das Zeichen übernehmen Sie das Zeichen in den "
                "Texteditor.\n\n"
                "Aktivieren der Zeichenübersicht:\n"
                "Öffnen Sie die Systemeinstellungen, wählen das Kontrollfeld 'Sprache und Text' und "
                "gehen zum Reiter 'Eingabequellen'.\n"
                "Aktivieren Sie das obere Kästchen 'Tastatur-/Zeichenübersicht' und rechts unten das "
                "Kästchen 'Eingabequellen in der Menüleiste anzeigen'.\n"));
    }

    connect(form.comboBoxFont, &QComboBox::textActivated, this, &KQRTextEditor::slotTextFontFamily);

    for (int size : QFontDatabase::standardSizes())
        form.comboBoxSize->addItem(QString::number(size));
    // findText gives -1 when the application's point size is not among the standard sizes, which
    // leaves the combo with no selection.
    form.comboBoxSize->setCurrentIndex(
        form.comboBoxSize->findText(QString::number(QApplication::font().pointSize())));
    connect(form.comboBoxSize, &QComboBox::textActivated, this, &KQRTextEditor::slotTextSize);

    connect(form.textEdit, &QPlainTextEdit::textChanged, this, &KQRTextEditor::slotTextChanged);
    form.textEdit->setFocus();

    updateFontUi(form.textEdit->font());
    modified = false;
}

void KQRTextEditor::resetSymbolHintForTests()
{
    symbolHintShown = false;
}

// Merging into both the whole document and the edit's current format makes the existing text and
// anything typed next take the change.
void KQRTextEditor::mergeFormat(const QTextCharFormat &format)
{
    QTextCursor cursor = form.textEdit->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    form.textEdit->mergeCurrentCharFormat(format);
}

// The palette's Text colour also colours an empty field, and on_pushButtonOk_clicked reads it back
// as the text's final colour.
void KQRTextEditor::applyColour(const QColor &c)
{
    QTextCharFormat format;
    format.setForeground(QBrush(c, Qt::SolidPattern));
    mergeFormat(format);
    QPalette pal = form.textEdit->palette();
    pal.setColor(QPalette::All, QPalette::Text, c);
    form.textEdit->setPalette(pal);
    form.pushButtonTextColor->setIcon(QIcon(colourSwatch(c)));
}

// FontPropertiesSpecifiedOnly copies only the properties set on change, so a fresh QFont with just
// its weight set changes only the weight. resolve fills the other properties from the edit's
// current font, which updates the widget font the same way.
void KQRTextEditor::applyFont(const QFont &change)
{
    QTextCharFormat format;
    format.setFont(change, QTextCharFormat::FontPropertiesSpecifiedOnly);
    mergeFormat(format);
    form.textEdit->setFont(change.resolve(form.textEdit->font()));
}

void KQRTextEditor::applyWeight(bool bold)
{
    QFont f;
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    applyFont(f);
}

void KQRTextEditor::applyItalic(bool on)
{
    QFont f;
    f.setItalic(on);
    applyFont(f);
}

void KQRTextEditor::applyUnderline(bool on)
{
    QFont f;
    f.setUnderline(on);
    applyFont(f);
}

void KQRTextEditor::applyFamily(const QString &family)
{
    QFont f;
    f.setFamily(family);
    applyFont(f);
}

void KQRTextEditor::applySize(double size)
{
    QFont f;
    f.setPointSizeF(size);
    applyFont(f);
}

void KQRTextEditor::setText(const QString &text)
{
    form.textEdit->insertPlainText(text);
}

// A size not in the list clears the combo's selection. Sizes below 1 update the combo but not the
// text; 0, for example, leaves the font as it was.
void KQRTextEditor::setTextFontSize(int points)
{
    form.comboBoxSize->setCurrentIndex(form.comboBoxSize->findText(QString::number(points)));
    if (points >= 1)
        applySize(points);
}

void KQRTextEditor::setTextFontFamily(const QString &family)
{
    form.comboBoxFont->setCurrentIndex(form.comboBoxFont->findText(family));
    applyFamily(family);
}

void KQRTextEditor::setTextColor(QColor c)
{
    if (!c.isValid())
        return;
    colour = c;
    applyColour(c);
}

// setChecked emits toggled when the state changes, which also runs slotTextBold, so the text is
// marked modified and textBold is emitted. When the button already has this state, only
// applyWeight runs.
void KQRTextEditor::setTextBold(bool on)
{
    form.pushButtonTextBold->setChecked(on);
    applyWeight(on);
}

// Same as setTextBold: a change of the button's state also runs slotTextItalic.
void KQRTextEditor::setTextItalic(bool on)
{
    form.pushButtonTextItalic->setChecked(on);
    applyItalic(on);
}

// Same as setTextBold: a change of the button's state also runs slotTextUnderline.
void KQRTextEditor::setTextUnderline(bool on)
{
    form.pushButtonTextUnderline->setChecked(on);
    applyUnderline(on);
}

void KQRTextEditor::slotTextBold(bool on)
{
    applyWeight(on);
    modified = true;
    emit textBold(on);
}

void KQRTextEditor::slotTextItalic(bool on)
{
    applyItalic(on);
    modified = true;
    emit textItalic(on);
}

void KQRTextEditor::slotTextUnderline(bool on)
{
    applyUnderline(on);
    modified = true;
    emit textUnderline(on);
}

void KQRTextEditor::slotTextFontFamily(const QString &family)
{
    applyFamily(family);
    modified = true;
    emit fontFamilyChanged(family);
}

// Text that is not a positive number, such as an empty string read as 0, changes nothing. The
// signal carries the size as a whole number.
void KQRTextEditor::slotTextSize(const QString &text)
{
    const double size = text.toDouble();
    if (!(size > 0))
        return;
    applySize(size);
    modified = true;
    emit fontSizeChanged(text.toInt());
}

void KQRTextEditor::slotTextChanged()
{
    modified = true;
    emit textDocumentChanged(form.textEdit->document());
}

// QFontInfo gives the family actually in use, so the combo shows the font that was matched rather
// than the one requested. The blockers keep the buttons' toggled signals from reaching the slots,
// so syncing the buttons neither re-applies a style nor marks the text modified.
void KQRTextEditor::updateFontUi(const QFont &font)
{
    form.comboBoxFont->setCurrentIndex(form.comboBoxFont->findText(QFontInfo(font).family()));
    form.comboBoxSize->setCurrentIndex(form.comboBoxSize->findText(QString::number(font.pointSize())));
    const QSignalBlocker b1(form.pushButtonTextBold), b2(form.pushButtonTextItalic),
        b3(form.pushButtonTextUnderline);
    form.pushButtonTextBold->setChecked(font.weight() > QFont::Normal);
    form.pushButtonTextItalic->setChecked(font.style() != QFont::StyleNormal);
    form.pushButtonTextUnderline->setChecked(font.underline());
}

// Cancelling the colour dialog gives an invalid colour and changes nothing. colorChanged hands out
// the address of the member colour, which the next pick overwrites.
void KQRTextEditor::on_pushButtonTextColor_clicked()
{
    const QColor c = QColorDialog::getColor(colour, this, QStringLiteral("Textfarbe wählen"),
                                            QColorDialog::DontUseNativeDialog);
    if (!c.isValid())
        return;
    applyColour(c);
    colour = c;
    emit colorChanged(&colour);
    modified = true;
}

// The cursor ends after the whole text, so the format read is that of the last character; without
// a point size there, the edit's own font size is used. The size is at least 3 points before
// scaling, and the result is at least 1 pixel: 16 points at factor 2.5 give 40 px, and 2 points at
// factor 1 give 3 px.
void KQRTextEditor::on_pushButtonOk_clicked()
{
    QTextCursor cursor = form.textEdit->textCursor();
    cursor.select(QTextCursor::Document);
    QTextCharFormat format = cursor.charFormat();
    double size = format.fontPointSize();
    if (!(size > 0))
        size = form.textEdit->font().pointSizeF();
    // The canvas and the stored picture count in picture pixels, so the scaled size
    // becomes a pixel size and replaces the point size of the whole text.
    const int pixels = qMax(1, qRound(fontScaleFactor * qMax(3.0, size)));
    format.clearProperty(QTextFormat::FontPointSize);
    format.setProperty(QTextFormat::FontPixelSize, pixels);
    format.setForeground(QBrush(form.textEdit->palette().color(QPalette::Text), Qt::SolidPattern));
    cursor.setCharFormat(format);
    form.textEdit->setCurrentCharFormat(format);

    // These branches call QDialog::reject directly, so the edit-mode question in the overridden
    // reject is not asked.
    if (form.textEdit->document()->isEmpty())
        QDialog::reject();
    else if (modified)
        accept();
    else
        QDialog::reject();
}

// Goes through the overridden reject rather than QDialog's own.
void KQRTextEditor::on_pushButtonCancel_clicked()
{
    reject();
}

// Answering No keeps the dialog open with its text; in the other modes the dialog closes at once.
void KQRTextEditor::reject()
{
    if (editorMode == EditText && modified) {
        const auto answer =
            Prompter::question(this, QStringLiteral("Änderungen verwerfen"),
                               QStringLiteral("Möchten Sie die Änderungen tatsächlich verwerfen?"),
                               QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    QDialog::reject();
}

/*
 * Implements a scene text item whose content is edited only through a modal text dialog. While the
 * dialog runs, its style signals write into the item's fields, and each document change is cloned
 * into the scene. On accept the item adopts the scene's last clone. On cancel the fields return to
 * their saved values and the clone is dropped.
 */
#include "photos/editor/kqrgraphicstextitem.h"

#include "photos/editor/kqrimageeditorgraphicsscene.h"
#include "photos/editor/kqrtexteditor.h"

#include <QTextDocument>

KQRGraphicsTextItem::KQRGraphicsTextItem(QGraphicsItem *parent) : QGraphicsTextItem(parent)
{
}

void KQRGraphicsTextItem::adoptDocument(QTextDocument *document)
{
    if (!document)
        return;
    // A document adopted earlier belongs to this item; the text control deletes only its own.
    QTextDocument *adopted = nullptr;
    // Only a previous document parented to this item is deleted, and only after the new one is
    // set, so the item never points at a freed document; passing the current document again
    // deletes nothing.
    if (QTextDocument *previous = this->document(); previous != document && previous->parent() == this)
        adopted = previous;
    document->setParent(this);
    setDocument(document);
    delete adopted;
}

void KQRGraphicsTextItem::slotTextColor(QColor *color)
{
    // A null colour leaves the colour as it was.
    if (color)
        m_color = *color;
}

void KQRGraphicsTextItem::slotTextDocumentChanged(QTextDocument *document)
{
    if (editorScene)
        editorScene->cloneActualTextDocument(document);
}

void KQRGraphicsTextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *)
{
    // The text is never edited in place on the canvas, only through the dialog.
    editText();
}

void KQRGraphicsTextItem::editText()
{
    // Symbols never open the dialog.
    if (m_symbol)
        return;
    // The dialog gets the current colour and only the plain text; the formatting comes from the
    // style fields, not from the document.
    KQRTextEditor dialog(m_color, 2, nullptr);
    if (document() && !document()->isEmpty())
        dialog.setText(document()->toPlainText());

    const QColor savedColor = m_color;
    const bool savedBold = m_bold;
    const bool savedItalic = m_italic;
    const bool savedUnderlined = m_underlined;
    const QString savedFamily = m_fontFamily;
    const int savedSize = m_fontSize;

    dialog.setTextBold(m_bold);
    dialog.setTextItalic(m_italic);
    dialog.setTextUnderline(m_underlined);
    dialog.setTextColor(m_color);
    dialog.setTextFontFamily(m_fontFamily);
    if (editorScene)
        dialog.setFontScaleFactor(editorScene->defaultMarkerScaleFactor());
    dialog.setTextFontSize(m_fontSize);

    connect(&dialog, &KQRTextEditor::textDocumentChanged, this,
            &KQRGraphicsTextItem::slotTextDocumentChanged);
    connect(&dialog, &KQRTextEditor::textBold, this, &KQRGraphicsTextItem::slotTextBold);
    connect(&dialog, &KQRTextEditor::textItalic, this, &KQRGraphicsTextItem::slotTextItalic);
    connect(&dialog, &KQRTextEditor::textUnderline, this, &KQRGraphicsTextItem::slotTextUnderline);
    connect(&dialog, &KQRTextEditor::colorChanged, this, &KQRGraphicsTextItem::slotTextColor);
    connect(&dialog, &KQRTextEditor::fontFamilyChanged, this, &KQRGraphicsTextItem::slotTextFontFamily);
    connect(&dialog, &KQRTextEditor::fontSizeChanged, this, &KQRGraphicsTextItem::slotTextFontSize);

    // Any clone left over is dropped, so only changes made in this dialog can be adopted.
    if (editorScene)
        editorScene->resetActualTextDocument();
    if (dialog.exec() == QDialog::Accepted) {
        // If the dialog never reported a document, the item keeps its old text.
        if (editorScene && editorScene->getActualTextDocument())
            adoptDocument(editorScene->takeActualTextDocument());
        setSelected(false);
        return;
    }
    // A cancel undoes whatever the slots changed during the dialog.
    m_color = savedColor;
    m_bold = savedBold;
    m_italic = savedItalic;
    m_underlined = savedUnderlined;
    m_fontFamily = savedFamily;
    m_fontSize = savedSize;
    if (editorScene)
        editorScene->resetActualTextDocument();
}

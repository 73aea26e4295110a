#pragma once

#include <QColor>
#include <QGraphicsTextItem>
#include <QPointer>

class KQRImageEditorGraphicsScene;
class QTextDocument;

// A text or a symbol drawn on the picture. The style fields record how the text was entered
// and seed the text dialog when it is edited again; a symbol cannot be edited.
class KQRGraphicsTextItem : public QGraphicsTextItem
{
    Q_OBJECT

public:
    explicit KQRGraphicsTextItem(QGraphicsItem *parent = nullptr);

    void setScene(KQRImageEditorGraphicsScene *scene) { editorScene = scene; }
    KQRImageEditorGraphicsScene *editorSceneLink() const { return editorScene; }

    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    bool bold() const { return m_bold; }
    void setBold(bool on) { m_bold = on; }
    bool italic() const { return m_italic; }
    void setItalic(bool on) { m_italic = on; }
    bool underlined() const { return m_underlined; }
    void setUnderlined(bool on) { m_underlined = on; }
    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString &family) { m_fontFamily = family; }
    int fontSize() const { return m_fontSize; }
    void setFontSize(int size) { m_fontSize = size; }
    bool isSymbol() const { return m_symbol; }
    void setSymbol(bool on) { m_symbol = on; }

    // Makes document the item's text; the item owns it from now on.
    void adoptDocument(QTextDocument *document);

    // Runs the text dialog on this item as a double-click does.
    void editText();

public slots:
    void slotTextFontFamily(const QString &family) { m_fontFamily = family; }
    void slotTextFontSize(int size) { m_fontSize = size; }
    void slotTextColor(QColor *color);
    void slotTextBold(bool on) { m_bold = on; }
    void slotTextItalic(bool on) { m_italic = on; }
    void slotTextUnderline(bool on) { m_underlined = on; }
    void slotTextDocumentChanged(QTextDocument *document);

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QPointer<KQRImageEditorGraphicsScene> editorScene;
    QColor m_color;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underlined = false;
    QString m_fontFamily;
    int m_fontSize = 0;
    bool m_symbol = false;
};

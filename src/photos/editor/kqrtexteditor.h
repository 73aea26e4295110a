#pragma once

#include <QColor>
#include <QDialog>

class QFontComboBox;
class QComboBox;
class QPushButton;
class QPlainTextEdit;
class QTextCharFormat;
class QTextDocument;
class QGridLayout;
class QHBoxLayout;

// The widgets of the text dialog, named as the form names them.
struct Ui_KQRPlainTextEditorClass {
    QGridLayout *gridLayout = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QFontComboBox *comboBoxFont = nullptr;
    QComboBox *comboBoxSize = nullptr;
    QPushButton *pushButtonTextBold = nullptr;
    QPushButton *pushButtonTextItalic = nullptr;
    QPushButton *pushButtonTextUnderline = nullptr;
    QPushButton *pushButtonTextColor = nullptr;
    QPlainTextEdit *textEdit = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *pushButtonOk = nullptr;
    QPushButton *pushButtonCancel = nullptr;

    void setupUi(QDialog *dialog);
};

// Small modal dialog for typing a text for the photo editor, editing a placed text or
// entering an own symbol. It places nothing itself: it reports every change through its
// signals. On OK the whole text gets its size times the font scale factor, as a pixel size
// (the canvas and the stored picture are in picture pixels), and the dialog is accepted only
// when there is a text that was changed.
class KQRTextEditor : public QDialog
{
    Q_OBJECT
public:
    enum Mode { EnterText = 1, EditText = 2, CreateSymbol = 3 };

    KQRTextEditor(QColor colour, int mode, QWidget *parent = nullptr);

    void setText(const QString &text);
    void setFontScaleFactor(double factor) { fontScaleFactor = factor; }
    void setTextFontSize(int points);
    void setTextFontFamily(const QString &family);
    void setTextColor(QColor colour);
    void setTextBold(bool on);
    void setTextItalic(bool on);
    void setTextUnderline(bool on);
    QPlainTextEdit *getTextEdit() const { return form.textEdit; }

    bool isModified() const { return modified; }
    int mode() const { return editorMode; }

    // Tests reset the once-a-run information of the symbol mode.
    static void resetSymbolHintForTests();

signals:
    void textDocumentChanged(QTextDocument *document);
    void fontFamilyChanged(const QString &family);
    void fontSizeChanged(int size);
    // Points at the dialog's colour; receivers copy it at once.
    void colorChanged(QColor *colour);
    void textBold(bool on);
    void textItalic(bool on);
    void textUnderline(bool on);

public slots:
    // Cancel, Escape and the close control: in edit mode a changed text is only dropped
    // after the user agrees.
    void reject() override;

private slots:
    void slotTextFontFamily(const QString &family);
    void slotTextSize(const QString &text);
    void slotTextBold(bool on);
    void slotTextItalic(bool on);
    void slotTextUnderline(bool on);
    void slotTextChanged();
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonTextColor_clicked();

private:
    void mergeFormat(const QTextCharFormat &format);
    void updateFontUi(const QFont &font);
    void applyColour(const QColor &c);
    // Applies the properties set on change to the whole text, to later typing and to the edit.
    void applyFont(const QFont &change);
    void applyWeight(bool bold);
    void applyItalic(bool on);
    void applyUnderline(bool on);
    void applyFamily(const QString &family);
    void applySize(double size);

    Ui_KQRPlainTextEditorClass form;
    QColor colour;
    bool modified = false;
    int editorMode = 0;
    double fontScaleFactor = 1.0;
};
